/*
 * Implements Decimal, a signed 64-bit count of thousandths, and the double helpers declared beside
 * it. Text and double input, and every number text, pass through DigitForm, whose digit arithmetic
 * rounds without binary fractions. rawOfDigits then turns a form rounded to three places into
 * thousandths. Arithmetic works on the raw counts with __int128 intermediates, and every
 * out-of-range result throws DecimalOverflow through overflow().
 */
#include "platform/Decimal.h"

#include <QByteArray>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace platform {

namespace {

// Fifteen is the number of decimal digits a double keeps through a round trip, so the forms of
// doubles and all number texts stop there.
constexpr int SignificantDigits = 15;

// A decimal number as its digits: value = ±digits × 10^exp. All rounding and number
// texts work on this form, so that no step goes through binary fractions.
struct DigitForm
{
    bool negative = false;
    std::string digits; // no leading zeros; empty means zero
    int exp = 0;

    // A form left without digits is zero, so its sign and power are reset and zero has only one
    // shape.
    void normalize()
    {
        auto first = digits.find_first_not_of('0');
        digits.erase(0, first == std::string::npos ? digits.size() : first);
        if (digits.empty()) {
            negative = false;
            exp = 0;
        }
    }

    // Keeps the digits of power minExp and up; cut or half away from zero.
    void roundAt(int minExp, bool cut)
    {
        const int drop = minExp - exp;
        if (drop <= 0 || digits.empty())
            return;
        const int n = int(digits.size());
        // The first dropped digit decides the rounding; past the digit count it is an implied
        // zero. Example: digits 1449 at exp -3 (1.449) with minExp -2 give drop 1, and '9' rounds
        // up, so 144 becomes 145, that is 1.45.
        const bool up = !cut && drop <= n && digits[n - drop] >= '5';
        digits.resize(drop >= n ? 0 : n - drop);
        exp = minExp;
        if (up)
            increment();
        normalize();
    }

    // Rounds at the power where the first sig digits end: 19 digits with sig 15 round at exp + 4.
    void roundSignificant(int sig)
    {
        const int n = int(digits.size());
        if (n > sig)
            roundAt(exp + (n - sig), false);
    }

    void increment()
    {
        int i = int(digits.size()) - 1;
        for (; i >= 0 && digits[i] == '9'; --i)
            digits[i] = '0';
        if (i >= 0)
            ++digits[i];
        else
            digits.insert(digits.begin(), '1');
    }

    // Trailing fraction zeros go first; then the point sits intLen digits in, or after '0' and
    // padding zeros. Example: digits 12500 at exp -3 trim to 125 at exp -1 and give "12.5"; digits
    // 5 at exp -3 give intLen -2 and "0.005".
    QString text(char point) const
    {
        if (digits.empty())
            return QStringLiteral("0");
        std::string d = digits;
        int e = exp;
        while (e < 0 && d.back() == '0') {
            d.pop_back();
            ++e;
        }
        std::string out = negative ? "-" : "";
        if (e >= 0) {
            out += d;
            out.append(std::size_t(e), '0');
        } else {
            const int intLen = int(d.size()) + e;
            if (intLen > 0)
                out += d.substr(0, intLen) + point + d.substr(intLen);
            else
                out += std::string("0") + point + std::string(std::size_t(-intLen), '0') + d;
        }
        return QString::fromLatin1(out.data(), qsizetype(out.size()));
    }
};

DigitForm digitsOfRaw(std::int64_t raw)
{
    DigitForm f;
    f.negative = raw < 0;
    // Magnitude in unsigned so that INT64_MIN has one too.
    const std::uint64_t mag = f.negative ? 0 - std::uint64_t(raw) : std::uint64_t(raw);
    f.digits = std::to_string(mag);
    f.exp = -Decimal::Places;
    f.normalize();
    return f;
}

// The 15-significant-digit decimal form of a finite double.
DigitForm digitsOfDouble(double v)
{
    char buf[64];
    // Precision 14 in scientific form gives 15 digits, as in "1.45000000000000e+00". With the
    // point skipped they are 145000000000000, and the exponent minus 14, here -14, is the power of
    // the last digit.
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, SignificantDigits - 1);
    std::string s(buf, res.ptr);
    DigitForm f;
    std::size_t pos = 0;
    if (s[pos] == '-') {
        f.negative = true;
        ++pos;
    }
    const std::size_t e = s.find('e');
    for (std::size_t i = pos; i < e; ++i)
        if (s[i] != '.')
            f.digits += s[i];
    f.exp = std::stoi(s.substr(e + 1)) - (SignificantDigits - 1);
    f.normalize();
    return f;
}

[[noreturn]] void overflow(const char* what)
{
    throw DecimalOverflow(std::string("decimal overflow: ") + what);
}

std::int64_t checkedMul(std::int64_t a, std::int64_t b, const char* what)
{
    std::int64_t r;
    if (__builtin_mul_overflow(a, b, &r))
        overflow(what);
    return r;
}

std::int64_t pow10(int n)
{
    std::int64_t r = 1;
    for (int i = 0; i < n; ++i)
        r = checkedMul(r, 10, "power of ten");
    return r;
}

// num / den rounded half away from zero; den != 0.
std::int64_t divideRounded(__int128 num, __int128 den, const char* what)
{
    const bool neg = (num < 0) != (den < 0);
    const __int128 n = num < 0 ? -num : num;
    const __int128 d = den < 0 ? -den : den;
    __int128 q = n / d;
    if ((n % d) * 2 >= d)
        ++q;
    if (neg)
        q = -q;
    if (q > std::numeric_limits<std::int64_t>::max() || q < std::numeric_limits<std::int64_t>::min())
        overflow(what);
    return std::int64_t(q);
}

// A DigitForm already rounded to 3 places, as thousandths.
std::int64_t rawOfDigits(const DigitForm& f)
{
    std::int64_t mag = 0;
    for (char c : f.digits) {
        if (__builtin_add_overflow(checkedMul(mag, 10, "value too large"), c - '0', &mag))
            overflow("value too large");
    }
    mag = checkedMul(mag, pow10(f.exp + Decimal::Places), "value too large");
    return f.negative ? -mag : mag;
}

} // namespace

Decimal Decimal::fromInt(std::int64_t v)
{
    return fromRaw(checkedMul(v, Scale, "integer too large"));
}

// Each fraction digit lowers exp by one. A second separator, any other character or no digit at
// all returns zero with ok false. Example: "-0,0005" gives digits 5 at exp -4, and roundAt(-3)
// rounds the dropped 5 up to raw -1.
Decimal Decimal::parse(const QString& text, bool* ok)
{
    if (ok)
        *ok = false;
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        negative = t[i++] == u'-';
    DigitForm f;
    f.negative = negative;
    bool point = false, anyDigit = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= u'0' && c <= u'9') {
            f.digits += char(c.unicode());
            anyDigit = true;
            if (point)
                --f.exp;
        } else if ((c == u'.' || c == u',') && !point) {
            point = true;
        } else {
            return Decimal();
        }
    }
    if (!anyDigit)
        return Decimal();
    f.normalize();
    f.roundAt(-Places, false);
    const Decimal d = fromRaw(rawOfDigits(f));
    if (ok)
        *ok = true;
    return d;
}

// Example: 12345 with 4 places is 1.2345; divided by 10 it is 1234.5, which rounds to raw 1235.
Decimal Decimal::fromScaled(std::int64_t value, int places)
{
    if (places < 0)
        return fromRaw(checkedMul(checkedMul(value, pow10(-places), "scaled value"), Scale, "scaled value"));
    if (places <= Places)
        return fromRaw(checkedMul(value, pow10(Places - places), "scaled value"));
    return fromRaw(divideRounded(value, pow10(places - Places), "scaled value"));
}

std::int64_t Decimal::toScaled(int places) const
{
    if (places >= Places)
        return checkedMul(m_raw, pow10(places - Places), "scaled value");
    return divideRounded(m_raw, pow10(Places - places), "scaled value");
}

Decimal Decimal::fromDouble(double v)
{
    if (!std::isfinite(v))
        overflow("not a finite number");
    DigitForm f = digitsOfDouble(v);
    f.roundAt(-Places, false);
    return fromRaw(rawOfDigits(f));
}

// Example: raw 1450 at 1 place uses unit 100, and 14.5 rounds to 15, giving raw 1500. Negative
// places use larger units and round to tens and above.
Decimal Decimal::round(int places) const
{
    if (places >= Places)
        return *this;
    const std::int64_t unit = pow10(Places - places);
    return fromRaw(checkedMul(divideRounded(m_raw, unit, "rounding"), unit, "rounding"));
}

// Rounding first, as the column would store the value, makes 99.995 at 2 places 100.00, which
// fails fits(4, 2). An overflow in rounding or in the limit counts as not fitting.
bool Decimal::fits(int digits, int places) const
{
    const int whole = digits - places;
    if (whole < 0)
        return false;
    // 10^16 thousandths is beyond int64: every value has fewer than 16 whole digits.
    if (whole + Places > 18)
        return true;
    try {
        const std::int64_t r = round(places).m_raw;
        const std::int64_t limit = pow10(whole + Places);
        return r < limit && r > -limit;
    } catch (const DecimalOverflow&) {
        return false;
    }
}

Decimal Decimal::operator-() const
{
    if (m_raw == std::numeric_limits<std::int64_t>::min())
        overflow("negation");
    return fromRaw(-m_raw);
}

Decimal Decimal::operator+(Decimal o) const
{
    std::int64_t r;
    if (__builtin_add_overflow(m_raw, o.m_raw, &r))
        overflow("addition");
    return fromRaw(r);
}

Decimal Decimal::operator-(Decimal o) const
{
    std::int64_t r;
    if (__builtin_sub_overflow(m_raw, o.m_raw, &r))
        overflow("subtraction");
    return fromRaw(r);
}

// Two raws multiply to six fraction places, and dividing by Scale rounds back to three: 1.5 times
// 1.5 is 2250000, which gives raw 2250.
Decimal Decimal::operator*(Decimal o) const
{
    return fromRaw(divideRounded(__int128(m_raw) * o.m_raw, Scale, "multiplication"));
}

// Scaling the dividend keeps three places: 1 / 3 is 1000000 / 3000, which gives raw 333.
Decimal Decimal::operator/(Decimal o) const
{
    if (o.m_raw == 0)
        throw DecimalOverflow("decimal division by zero");
    return fromRaw(divideRounded(__int128(m_raw) * Scale, o.m_raw, "division"));
}

QString Decimal::toPlain() const
{
    DigitForm f = digitsOfRaw(m_raw);
    f.roundSignificant(SignificantDigits);
    return f.text('.');
}

QString Decimal::toSheet(int places) const
{
    DigitForm f = digitsOfRaw(m_raw);
    f.roundSignificant(SignificantDigits);
    f.roundAt(-std::max(places, 0), true);
    return f.text(',');
}

// Example: 1.45 at one place drops 13 of its 15 digits, the first of them a 5, so 14 becomes 15
// and "1.5" is read back as a double.
double roundDouble(double value, int places)
{
    if (!std::isfinite(value))
        return value;
    DigitForm f = digitsOfDouble(value);
    f.roundAt(-places, false);
    const double r = f.text('.').toLatin1().toDouble();
    return f.digits.empty() ? 0.0 : r;
}

QString plainNumber(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    return digitsOfDouble(value).text('.');
}

QString sheetNumber(double value, int places)
{
    if (!std::isfinite(value))
        return QString::number(value);
    DigitForm f = digitsOfDouble(value);
    f.roundAt(-std::max(places, 0), true);
    return f.text(',');
}

} // namespace platform
