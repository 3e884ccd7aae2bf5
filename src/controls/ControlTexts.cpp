#include "controls/ControlTexts.h"

#include "controls/CompareCode.h"
#include "platform/FieldText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace controls {

namespace ControlTexts {

namespace {

QString fixed4(const QString& number)
{
    return number.left(4).leftJustified(4, QLatin1Char(' '));
}

// A number as a text writes it, in digits of its own: the texts of failed rules are made for
// thousands of errors a run, and each number is copied once, into the text.
class Number
{
public:
    explicit Number(std::int64_t v)
    {
        m_at = backwards(End, v < 0 ? 0 - std::uint64_t(v) : std::uint64_t(v));
        if (v < 0)
            m_digits[--m_at] = u'-';
    }
    // The plain form of Decimal::toPlain(). A value of up to 15 digits, or of 16 whose last is
    // a 0, needs no rounding to 15 significant digits and is written here; others go through it.
    explicit Number(platform::Decimal value)
    {
        const std::int64_t raw = value.raw();
        const std::uint64_t magnitude = raw < 0 ? 0 - std::uint64_t(raw) : std::uint64_t(raw);
        constexpr std::uint64_t Digits15 = 1'000'000'000'000'000, Digits16 = 10 * Digits15;
        if (magnitude >= Digits16 || (magnitude >= Digits15 && magnitude % 10 != 0)) {
            m_long = value.toPlain();
            return;
        }
        m_at = End;
        std::uint64_t fraction = magnitude % platform::Decimal::Scale;
        if (fraction != 0) {
            int places = platform::Decimal::Places;
            for (; fraction % 10 == 0; --places)
                fraction /= 10;
            for (int i = 0; i < places; ++i, fraction /= 10)
                m_digits[--m_at] = char16_t(u'0' + fraction % 10);
            m_digits[--m_at] = u'.';
        }
        m_at = backwards(m_at, magnitude / platform::Decimal::Scale);
        if (raw < 0)
            m_digits[--m_at] = u'-';
    }
    Number(const Number&) = delete;
    Number& operator=(const Number&) = delete;

    QStringView view() const
    {
        return m_long.isNull() ? QStringView(m_digits + m_at, End - m_at) : QStringView(m_long);
    }

private:
    static constexpr qsizetype End = 32;
    // The digits of v ending before `at`, two at a time; where they begin.
    qsizetype backwards(qsizetype at, std::uint64_t v)
    {
        for (; v >= 100; v /= 100) {
            const unsigned two = unsigned(v % 100);
            m_digits[--at] = char16_t(u'0' + two % 10);
            m_digits[--at] = char16_t(u'0' + two / 10);
        }
        if (v >= 10) {
            m_digits[--at] = char16_t(u'0' + v % 10);
            v /= 10;
        }
        m_digits[--at] = char16_t(u'0' + v);
        return at;
    }

    char16_t m_digits[End];
    qsizetype m_at = End;
    QString m_long;
};

// The first n characters of `from` at `to`; where they end. The pieces of a text are mostly a
// few characters long, fewer than a call to copy them would cost.
char16_t* copied(const char16_t* from, qsizetype n, char16_t* to)
{
    if (n > 16)
        return std::copy_n(from, n, to);
    for (; n >= 4; n -= 4, from += 4, to += 4)
        std::memcpy(to, from, 4 * sizeof(char16_t));
    for (; n > 0; --n)
        *to++ = *from++;
    return to;
}

// Pieces of a text put one after another into one string made at its final length: `head`
// cut at the full text's length, the others after it cut at `restLength` characters and at
// the full text's length.
QString joined(QStringView head, std::initializer_list<QStringView> rest, qsizetype restLength)
{
    const qsizetype h = std::min<qsizetype>(head.size(), TextLength);
    qsizetype wanted = 0;
    for (const QStringView piece : rest)
        wanted += piece.size();
    qsizetype room = std::min({wanted, restLength, TextLength - h});
    QString text(h + room, Qt::Uninitialized);
    char16_t* out = copied(head.utf16(), h, reinterpret_cast<char16_t*>(text.data()));
    for (const QStringView piece : rest) {
        const qsizetype n = std::min(piece.size(), room);
        out = copied(piece.utf16(), n, out);
        room -= n;
    }
    return text;
}

} // namespace

QString columnRuleCode(int number)
{
    return QStringLiteral("гр") + QString::number(number);
}

QString rowRuleCode(const QString& number)
{
    return QLatin1Char('c') + fixed4(number);
}

QString tableRuleCode(const QString& number)
{
    return QStringLiteral("мт") + fixed4(number);
}

QString targetRowCode(const QString& code)
{
    return platform::cutRight(code.left(5));
}

QString columnTerms(const std::vector<int>& columns)
{
    QString text;
    for (size_t k = 0; k < columns.size(); ++k) {
        const int column = columns[k];
        if (column < 0)
            text += QLatin1Char('-');
        else if (k > 0)
            text += QLatin1Char('+');
        text += QStringLiteral("г") + QString::number(column < 0 ? -qint64(column) : column);
    }
    return text;
}

QString rowTerms(const std::vector<Term>& terms, bool notFilled)
{
    QString text;
    for (size_t k = 0; k < terms.size(); ++k) {
        const Term& t = terms[k];
        if (k == 0)
            text += t.negative ? QStringLiteral("-c") : QStringLiteral("c");
        else if (notFilled)
            text += QLatin1Char(',');
        else
            text += t.negative ? QLatin1Char('-') : QLatin1Char('+');
        text += t.rowCode;
    }
    return text;
}

QString tableTerms(const std::vector<Term>& terms)
{
    QString text;
    for (size_t k = 0; k < terms.size(); ++k) {
        const Term& t = terms[k];
        if (t.negative)
            text += QLatin1Char('-');
        else if (k > 0)
            text += QLatin1Char('+');
        if (k == 0 || t.table != terms[k - 1].table)
            text += QStringLiteral("т") + t.table.toPlain();
        text += QStringLiteral("с") + t.rowCode + QStringLiteral("г") + QString::number(t.column);
    }
    return text;
}

QString columnRuleText(platform::Decimal table, const QString& rowCode, int column, const Values& v,
                       const QString& terms)
{
    return columnRuleText(columnRowHead(table, rowCode), columnRuleParts(column, v.code, terms), v.target,
                          v.sum);
}

QString rowRuleText(platform::Decimal table, int column, const QString& rowCode, const Values& v,
                    const QString& terms)
{
    return rowRuleText(rowRuleParts(table, rowCode, v.code, terms), column, v.target, v.sum);
}

RowRuleParts rowRuleParts(platform::Decimal table, const QString& rowCode, int code, const QString& terms)
{
    const bool notFilled = code == CompareCode::NotFilled;
    const QString sign = notFilled ? QStringLiteral(";") : CompareCode::errorSign(code, RuleKind::Row);
    return {(notFilled ? QStringLiteral("не заполнять т") : QStringLiteral("т")) + table.toPlain() +
                QStringLiteral("г"),
            QStringLiteral("с") + rowCode + QLatin1Char('('), QLatin1Char(')') + sign + QLatin1Char('('),
            QLatin1Char(')') + terms};
}

QString rowRuleText(const RowRuleParts& parts, int column, platform::Decimal target, platform::Decimal sum)
{
    const Number c(column), t(target), s(sum);
    return joined({}, {parts.head, c.view(), parts.row, t.view(), parts.sign, s.view(), parts.terms},
                  TextLength);
}

ColumnRuleParts columnRuleParts(int column, int code, const QString& terms)
{
    return {QStringLiteral("г") + QString::number(column) + QLatin1Char('('),
            QLatin1Char(')') + CompareCode::errorSign(code, RuleKind::Column) + QLatin1Char('('),
            QLatin1Char(')') + terms};
}

QString columnRowHead(platform::Decimal table, const QString& rowCode)
{
    return QStringLiteral("т") + table.toPlain() + QStringLiteral("с") + rowCode + QLatin1Char(' ');
}

QString columnRuleText(const QString& rowHead, const ColumnRuleParts& parts, platform::Decimal target,
                       platform::Decimal sum)
{
    const Number t(target), s(sum);
    return joined(rowHead, {parts.column, t.view(), parts.sign, s.view(), parts.terms}, ColumnTermsCut);
}

QString tableRuleText(platform::Decimal table, const QString& rowCode, int column, const Values& v,
                      const QString& terms)
{
    // The head is cut where it reaches the sign.
    const Number t(table), c(column), target(v.target), sum(v.sum);
    const QString head = joined({},
                                {u"т", t.view(), u"с", rowCode, u"г", c.view(), u" (", target.view(), u")",
                                 CompareCode::errorSign(v.code, RuleKind::InterTable)},
                                TableHeadCut);
    return joined(head, {u"(", sum.view(), u")", terms}, TextLength);
}

} // namespace ControlTexts

} // namespace controls
