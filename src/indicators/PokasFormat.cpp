/*
 * Turns indicator values into cell texts and builds the columns of the result list.
 * formatPokasNumber parses a picture (adding the leading '@' when it is missing), sends 'n'
 * pictures through numberInPicture and gives other types the plain number. FormatPokasValue adds
 * adaptive precision and the decimal comma on top of it. cellValue and cellIsEmptyOrZero read such
 * texts back by turning the comma into a point. BuildQtabFormat gives the default list columns,
 * and applyStoredFormat puts over them what parseListFormat reads from a stored format.
 */
#include "indicators/PokasFormat.h"

#include "platform/Decimal.h"
#include "platform/PrintPicture.h"

#include <QRegularExpression>
#include <cmath>

namespace indicators {

namespace {

platform::Picture pictureOf(const QString& picture)
{
    const QString p = picture.trimmed();
    return platform::Picture::parse(p.startsWith(QLatin1Char('@')) ? p : QLatin1Char('@') + p);
}

QString numberInPicture(double value, const platform::Picture& p)
{
    // The value is rounded before the blank-zero test, so a value that rounds to 0 in the
    // picture's places is blank too.
    const double rounded = platform::roundDouble(value, p.places);
    if (p.blankZero && rounded == 0)
        return QString();
    const QString digits = QString::number(std::fabs(rounded), 'f', p.places);
    // The minus sign is kept only when a non-zero digit shows, so -0.001 in two places gives
    // "0.00" and not "-0.00".
    const bool negative = rounded < 0 && digits.contains(QRegularExpression(QStringLiteral("[1-9]")));
    const QString text = (negative ? QStringLiteral("-") : QString()) + digits;
    // A text wider than the picture becomes a row of '#'. For example, 123.456 in width 5 with two
    // places gives "123.46", six characters, so the result is "#####".
    if (p.width > 0 && text.size() > p.width)
        return QString(p.width, QLatin1Char('#'));
    // With a fill other than blank, the digits are padded to the width less one place for the
    // sign. For example, -3.5 in width 6, one place and fill '0' gives "-003.5".
    if (p.fill != QLatin1Char(' ') && p.width > 0)
        return (negative ? QStringLiteral("-") : QString()) +
               digits.rightJustified(p.width - negative, p.fill);
    return text;
}

bool readsAsZero(const QString& text)
{
    // The text is read with a decimal point, as numberInPicture writes it.
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && v == 0;
}

// Skips a group "(...)", a quoted text or a "#n#" mark starting at i; returns the position after it.
qsizetype skipGroup(const QString& f, qsizetype i)
{
    // A quote or '#' closes on the same character. An unclosed group runs to the end of the text.
    const QChar close = f[i] == QLatin1Char('(') ? QLatin1Char(')') : f[i];
    const qsizetype end = f.indexOf(close, i + 1);
    return end < 0 ? f.size() : end + 1;
}

bool isJustification(QChar c)
{
    return QStringLiteral("LRCDlrcd").contains(c);
}

} // namespace

QString formatPokasNumber(double value, const QString& picture)
{
    const platform::Picture p = pictureOf(picture);
    if (p.type == QLatin1Char('n'))
        return numberInPicture(value, p);
    // For 's' pictures with a width, the plain number is cut from the left to that width.
    const QString plain = platform::plainNumber(value);
    if (p.type == QLatin1Char('s') && p.width > 0)
        return plain.left(p.width);
    return plain;
}

QString FormatPokasValue(double value, const QString& picture, bool adaptive, bool series)
{
    // Zero is always blank, whatever the picture says.
    if (value == 0)
        return QString();
    QString text = formatPokasNumber(value, picture);
    // When the picture shows only zeros, places are added until value×scale has a whole part. For
    // example, 0.0004 gives n7.2 "0.00"; at scale 100 the whole part is 0, so n7.3 is used; at
    // scale 1000 it is still 0, so n7.4 gives "0.0004"; at scale 10000 the whole part is 4 and the
    // loop stops.
    if (adaptive && readsAsZero(text)) {
        static const QStringList plain = {QStringLiteral("n7.2"), QStringLiteral("n7.3"),
                                          QStringLiteral("n7.4"), QStringLiteral("n8.5"),
                                          QStringLiteral("n9.6")};
        static const QStringList ofSeries = {QStringLiteral("n_7.2"), QStringLiteral("n_7.3"),
                                             QStringLiteral("n_7.4")};
        const QStringList& steps = series ? ofSeries : plain;
        text = formatPokasNumber(value, steps[0]);
        double scale = 100;
        for (int i = 1; i < steps.size() && std::trunc(value * scale) == 0; ++i, scale *= 10)
            text = formatPokasNumber(value, steps[i]);
    }
    text = text.trimmed();
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        text[point] = QLatin1Char(',');
        // Everything past six characters after the comma is cut.
        text.truncate(point + 1 + 6);
    }
    return text;
}

QString pokasCellText(double value, const QString* fraction, const QString& picture, bool adaptive,
                      bool series)
{
    if (fraction)
        return QStringLiteral("  ") + *fraction;
    return FormatPokasValue(value, picture, adaptive, series);
}

void PutQtabCell(QTAB& row, int n, const QString& text)
{
    // Columns outside 1..CellColumns are dropped without notice.
    if (n >= 1 && n <= CellColumns)
        row.DATA[n - 1] = text;
}

std::optional<double> cellValue(const QString& text)
{
    QString t = text.trimmed();
    // Comma becomes point, so "12,5" reads as 12.5. A fraction such as "12/40" does not parse and
    // gives nothing.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

bool cellIsEmptyOrZero(const QString& text)
{
    if (text.trimmed().isEmpty())
        return true;
    const std::optional<double> v = cellValue(text);
    // Non-blank text that is not a number, such as a fraction, counts as not empty.
    return v && *v == 0;
}

std::vector<ListColumn> BuildQtabFormat(Breakdown breakdown, const PokasColumns& columns, int A,
                                        const std::vector<int>& seriesYears, bool twoYears, int year)
{
    std::vector<ListColumn> out = {{9, QStringLiteral("N")}};
    switch (breakdown) {
    case Breakdown::Districts:
        out.push_back({45, QStringLiteral("РЕГИОН")});
        break;
    case Breakdown::Rows:
        out.push_back({45, QStringLiteral("Название")});
        break;
    case Breakdown::Institutions:
    case Breakdown::LegalEntities:
        out.push_back({55, QStringLiteral("ЛПУ")});
        break;
    case Breakdown::Kinds:
        out.push_back({45, QStringLiteral("ВИД")});
        break;
    }
    // A series gets one column of width 40 per year, and the indicator's own columns are not used.
    if (!seriesYears.empty()) {
        for (int y : seriesYears)
            out.push_back({40, QString::number(y) + QStringLiteral("г.")});
        return out;
    }
    // Two-year mode uses two cells per indicator column, so at most half of CellColumns are shown.
    const int shown = std::min(A, twoYears ? CellColumns / 2 : CellColumns);
    for (int c = 1; c <= shown; ++c) {
        // The width is four list units per character. L=0 means 9 characters (36 units); L=12
        // gives 48.
        const int w = 4 * (columns.L[c - 1] == 0 ? 9 : columns.L[c - 1]);
        // The last indicator column, or its current-year half in two-year mode, is widened to 40.
        const int last = c == shown ? 40 : w;
        const QString caption = columns.NAMEL[c - 1].trimmed();
        if (twoYears) {
            out.push_back({w, QString::number(year - 1) + caption});
            out.push_back({last, caption});
        } else {
            out.push_back({last, caption});
        }
    }
    return out;
}

std::optional<std::vector<ListColumn>> parseListFormat(const QString& f)
{
    std::vector<ListColumn> out;
    qsizetype i = 0;
    const qsizetype n = f.size();
    while (i < n) {
        ListColumn c;
        const qsizetype start = i;
        while (i < n && f[i].isDigit())
            ++i;
        // Each column starts with 1 to 4 digits of width and a justification letter. For example,
        // "9L|_FM~N~L@s10@45L|..." gives width 9 and caption "N", and its next column starts at
        // "45L".
        if (i == start || i - start > 4 || i >= n || !isJustification(f[i]))
            return std::nullopt;
        c.width = f.mid(start, i - start).toInt();
        ++i;
        bool picture = false;
        while (i < n && !picture) {
            const QChar ch = f[i];
            if (QStringLiteral("('#").contains(ch)) {
                i = skipGroup(f, i);
            } else if (ch == QLatin1Char('~')) {
                const qsizetype end = f.indexOf(QLatin1Char('~'), i + 1);
                if (end < 0)
                    return std::nullopt;
                c.caption = f.mid(i + 1, end - i - 1);
                i = end + 1;
                if (i < n && isJustification(f[i]))
                    ++i;
            } else if (ch == QLatin1Char('@')) {
                const qsizetype end = f.indexOf(QLatin1Char('@'), i + 1);
                if (end < 0)
                    return std::nullopt;
                i = end + 1;
                picture = true;
            } else {
                ++i;
            }
        }
        // A column without an "@...@" picture makes the whole format unreadable. A caption after
        // the picture is not read.
        if (!picture)
            return std::nullopt;
        // What follows the picture (colours, styles) belongs to the same column.
        while (i < n && !f[i].isDigit())
            i = QStringLiteral("('#").contains(f[i]) ? skipGroup(f, i) : i + 1;
        out.push_back(c);
    }
    if (out.empty())
        return std::nullopt;
    return out;
}

std::vector<ListColumn> applyStoredFormat(std::vector<ListColumn> built, const QString& stored)
{
    const std::optional<std::vector<ListColumn>> parsed = parseListFormat(stored);
    if (!parsed)
        return built;
    // Only as many columns as both lists have are replaced. Extra parsed columns are ignored, and
    // extra built columns keep their defaults.
    for (std::size_t i = 0; i < built.size() && i < parsed->size(); ++i)
        built[i] = (*parsed)[i];
    return built;
}

} // namespace indicators
