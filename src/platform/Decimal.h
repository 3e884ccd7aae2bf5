#pragma once
// Fixed-point report values: a signed 64-bit count of thousandths.
// Parsing never goes through double; rounding is half away from zero;
// every arithmetic step checks for overflow and throws DecimalOverflow.

#include <QString>
#include <compare>
#include <cstdint>
#include <stdexcept>

namespace platform {

class DecimalOverflow : public std::overflow_error
{
public:
    using std::overflow_error::overflow_error;
};

class Decimal
{
public:
    static constexpr int Places = 3; // thousandths
    static constexpr std::int64_t Scale = 1000;

    constexpr Decimal() = default;
    constexpr Decimal(int v) : m_raw(std::int64_t(v) * Scale) {}
    static Decimal fromInt(std::int64_t v); // checked
    static constexpr Decimal fromRaw(std::int64_t thousandths)
    {
        Decimal d;
        d.m_raw = thousandths;
        return d;
    }
    // Exact parse of "-12.345", "12,5", " 7 ", "1e-3" is refused; more than 3 fraction
    // digits are rounded half away from zero. ok=false on anything that is not a number;
    // a number beyond the range throws DecimalOverflow rather than reading as 0.
    static Decimal parse(const QString& text, bool* ok = nullptr);
    // Scaled integer with the given places (a DECIMAL(n,p) column) and back.
    static Decimal fromScaled(std::int64_t value, int places);
    std::int64_t toScaled(int places) const; // rounds half away from zero

    constexpr std::int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / Scale; }
    static Decimal fromDouble(double v); // rounds on the 15-significant-digit form
    bool isZero() const { return m_raw == 0; }

    Decimal round(int places) const; // places 0..3, half away from zero
    // Digits before the point as a DECIMAL(n,p) column allows: |value| < 10^(n-p).
    bool fits(int digits, int places) const;

    Decimal operator-() const;
    Decimal operator+(Decimal o) const;
    Decimal operator-(Decimal o) const;
    Decimal operator*(Decimal o) const; // result rounded to 3 places
    Decimal operator/(Decimal o) const; // result rounded to 3 places; throws on 0
    Decimal& operator+=(Decimal o) { return *this = *this + o; }
    Decimal& operator-=(Decimal o) { return *this = *this - o; }
    constexpr auto operator<=>(const Decimal&) const = default;

    // Plain form: at most 15 significant digits, '-' when negative, '.' and only the
    // fraction digits needed ("12", "12.5", "-0.5", "0.001").
    QString toPlain() const;
    // Spreadsheet form: decimal comma, cut (not rounded) to `places` fraction digits,
    // trailing zeros dropped, no comma without a fraction ("1,23", "12"). Zero, and a value
    // that cuts to zero, is "0"; whether zeros are written at all is the caller's choice.
    QString toSheet(int places) const;

private:
    std::int64_t m_raw = 0;
};

// Rounds a double to `places` on its 15-significant-digit decimal form, half away
// from zero, so that 1.45 becomes 1.5 (binary 1.4499999... would not).
double roundDouble(double value, int places);
// The plain number text of a double (15 significant digits, no exponent, trailing zeros cut).
QString plainNumber(double value);
// The spreadsheet text of a double: its 15-significant-digit form cut to `places`,
// with a decimal comma (as Decimal::toSheet).
QString sheetNumber(double value, int places);

} // namespace platform
