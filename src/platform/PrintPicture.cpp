/*
 * Turns a picture text such as "@n15.3" or "@s20" into a Picture and formats a Decimal by it.
 * Picture::parse reads the type letter after '@' and hands numeric pictures to parseNumeric, which
 * gathers fill, width, decimals and the blank-zero mark. formatPicture dispatches on the parsed
 * type: numbers go through formatNumber, which rounds the raw value with fixedDigits and then
 * signs and pads it, and texts are cut or padded. A picture that is not understood leaves the type
 * null and gives the plain form.
 */
#include "platform/PrintPicture.h"

#include <algorithm>

namespace platform {

namespace {

// Reads digits from i on and leaves i at the first character not read; no digit gives 0. Digits
// stop being taken once n reaches 1000, so "123456" gives 1234 with i left on '5'.
int readNumber(const QString& s, qsizetype& i)
{
    int n = 0;
    while (i < s.size() && s[i].isDigit() && n < 1000)
        n = n * 10 + s[i++].digitValue();
    return n;
}

void parseNumeric(const QString& s, qsizetype i, Picture& p)
{
    // Currency and sign marks before the width are accepted and not shown.
    while (i < s.size() && !s[i].isDigit() && s[i] != QLatin1Char('.')) {
        // A '*' anywhere among the leading marks sets the star fill; '_' in "@N_14.2" and every
        // other mark is skipped.
        if (s[i++] == QLatin1Char('*'))
            p.fill = QLatin1Char('*');
    }
    // This runs after the marks, so "@n*012" ends with the zero fill.
    if (i < s.size() && s[i] == QLatin1Char('0')) { // "@n012": zero fill then the width
        p.fill = QLatin1Char('0');
        ++i;
    }
    // No digits here gives width 0, as wide as the value needs.
    p.width = readNumber(s, i);
    // Decimals need a digit right after the '.' or '`': "@n15.3" gives width 15 and 3 places,
    // while "@n15." keeps 0 places.
    if (i + 1 < s.size() && (s[i] == QLatin1Char('.') || s[i] == QLatin1Char('`')) && s[i + 1].isDigit()) {
        ++i;
        // The cap bounds the zeros fixedDigits pads after the stored digits.
        p.places = std::min(readNumber(s, i), 9);
    }
    // A 'b' in either case anywhere after the decimals asks for a blank zero.
    p.blankZero = s.mid(i).contains(QLatin1Char('b'), Qt::CaseInsensitive);
}

// |raw| thousandths in `places` decimals, rounded half away from zero.
QString fixedDigits(std::int64_t raw, int places)
{
    // Subtracting in unsigned arithmetic gives the magnitude even for the most negative int64,
    // whose signed negation would overflow.
    const std::uint64_t magnitude = raw < 0 ? 0 - std::uint64_t(raw) : std::uint64_t(raw);
    // Asking for at least the stored places needs no rounding: raw 12345 shows as "12.345"
    // followed by places - Decimal::Places zeros.
    if (places >= Decimal::Places) {
        const QString frac = QString::number(magnitude % 1000).rightJustified(3, QLatin1Char('0'));
        return QString::number(magnitude / 1000) + QLatin1Char('.') + frac +
               QString(places - Decimal::Places, QLatin1Char('0'));
    }
    // div drops the unwanted thousandths; adding half of it rounds the magnitude half up, which is
    // away from zero once the sign is put back. Raw -2500 at 0 places: (2500 + 500) / 1000 = 3,
    // shown as "-3".
    std::uint64_t div = 1;
    for (int k = places; k < Decimal::Places; ++k)
        div *= 10;
    const std::uint64_t rounded = (magnitude + div / 2) / div;
    std::uint64_t unit = 1;
    for (int k = 0; k < places; ++k)
        unit *= 10;
    // Whole part, then the fraction zero-padded to `places`: rounded 123 with unit 10 gives
    // "12.3".
    QString text = QString::number(rounded / unit);
    if (places > 0)
        text += QLatin1Char('.') + QString::number(rounded % unit).rightJustified(places, QLatin1Char('0'));
    return text;
}

QString formatNumber(Decimal value, const Picture& p)
{
    // With width 0 this is an empty string.
    if (p.blankZero && value.isZero())
        return QString(p.width, QLatin1Char(' '));
    const QString digits = fixedDigits(value.raw(), p.places);
    // A negative value that rounds to zero shows no sign.
    const bool negative = value.raw() < 0 && std::any_of(digits.begin(), digits.end(), [](QChar c) {
                              return c.isDigit() && c != QLatin1Char('0');
                          });
    const QString sign = negative ? QStringLiteral("-") : QString();
    // Width 0 never overflows; width 4 with "-12.5" gives "####".
    if (p.width > 0 && sign.size() + digits.size() > p.width)
        return QString(p.width, QLatin1Char('#'));
    // With blanks the sign stays by the digits ("  -1.5"); any other fill goes between sign and
    // digits, so width 7 with '0' gives "-0001.5".
    if (p.fill == QLatin1Char(' '))
        return QString(sign + digits).rightJustified(p.width, QLatin1Char(' '));
    return sign + digits.rightJustified(p.width - sign.size(), p.fill);
}

} // namespace

Picture Picture::parse(const QString& picture)
{
    Picture p;
    const QString s = picture.trimmed();
    // A blank, one-character or '@'-less picture returns the default Picture: null type, plain
    // output.
    if (s.size() < 2 || s[0] != QLatin1Char('@'))
        return p;
    // The letter is compared and stored in lower case, so "@N" and "@n" are the same picture.
    const QChar type = s[1].toLower();
    if (type == QLatin1Char('n')) {
        p.type = type;
        parseNumeric(s, 2, p);
    } else if (type == QLatin1Char('s')) {
        p.type = type;
        qsizetype i = 2;
        // Only the digits right after "@s" are read; anything after them is ignored.
        p.width = readNumber(s, i);
    }
    return p;
}

QString formatPicture(Decimal value, const QString& picture)
{
    // This overload parses the picture anew on every call.
    return formatPicture(value, Picture::parse(picture));
}

QString formatPicture(Decimal value, const Picture& picture)
{
    if (picture.type == QLatin1Char('n'))
        return formatNumber(value, picture);
    const QString plain = value.toPlain();
    if (picture.type == QLatin1Char('s') && picture.width > 0)
        return plain.left(picture.width).leftJustified(picture.width, QLatin1Char(' '));
    return plain;
}

} // namespace platform
