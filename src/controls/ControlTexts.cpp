#include "controls/ControlTexts.h"

#include "controls/CompareCode.h"
#include "platform/FieldText.h"

#include <algorithm>
#include <cstdint>

namespace controls {

namespace ControlTexts {

namespace {

QString fixed4(const QString& number)
{
    return number.left(4).leftJustified(4, QLatin1Char(' '));
}

// The texts of failed rules are made for thousands of errors a run: each is written into a
// buffer of the text's full length and becomes one string, numbers written on the way.
class Writer
{
public:
    void put(QStringView text)
    {
        const qsizetype n = std::min<qsizetype>(text.size(), m_limit - m_size);
        std::copy_n(text.utf16(), n, m_buffer + m_size);
        m_size += n;
    }
    void put(char16_t c)
    {
        if (m_size < m_limit)
            m_buffer[m_size++] = c;
    }
    void putInt(std::int64_t v)
    {
        char16_t digits[24];
        char16_t* end = digits + 24;
        char16_t* p = backwards(end, v < 0 ? 0 - std::uint64_t(v) : std::uint64_t(v));
        if (v < 0)
            *--p = u'-';
        put(QStringView(p, end - p));
    }
    // The plain form of Decimal::toPlain(). A value of up to 15 digits, or of 16 whose last is
    // a 0, needs no rounding to 15 significant digits and is written here; others go through it.
    void putPlain(platform::Decimal value)
    {
        const std::int64_t raw = value.raw();
        const std::uint64_t magnitude = raw < 0 ? 0 - std::uint64_t(raw) : std::uint64_t(raw);
        constexpr std::uint64_t Digits15 = 1'000'000'000'000'000, Digits16 = 10 * Digits15;
        if (magnitude >= Digits16 || (magnitude >= Digits15 && magnitude % 10 != 0))
            return put(value.toPlain());
        char16_t digits[32];
        char16_t* end = digits + 32;
        char16_t* p = end;
        std::uint64_t fraction = magnitude % platform::Decimal::Scale;
        if (fraction != 0) {
            int places = platform::Decimal::Places;
            for (; fraction % 10 == 0; --places)
                fraction /= 10;
            for (int i = 0; i < places; ++i, fraction /= 10)
                *--p = char16_t(u'0' + fraction % 10);
            *--p = u'.';
        }
        p = backwards(p, magnitude / platform::Decimal::Scale);
        if (raw < 0)
            *--p = u'-';
        put(QStringView(p, end - p));
    }
    void putBracketed(platform::Decimal value)
    {
        put(u'(');
        putPlain(value);
        put(u')');
    }

    // "т1000с1.1": a table and a row code.
    void putTableRow(platform::Decimal table, const QString& rowCode)
    {
        put(u'т');
        putPlain(table);
        put(u'с');
        put(rowCode);
    }
    // The bracketed sum and the terms end every text.
    QString finish(platform::Decimal sum, const QString& terms)
    {
        putBracketed(sum);
        put(terms);
        return text();
    }

    qsizetype size() const { return m_size; }
    // Nothing past `at` is written any more (at most the full text's length).
    void limit(qsizetype at) { m_limit = std::min<qsizetype>(at, TextLength); }
    void cut(qsizetype at) { m_size = std::min(m_size, at); }
    QString text() const { return QString(reinterpret_cast<const QChar*>(m_buffer), m_size); }

private:
    static char16_t* backwards(char16_t* p, std::uint64_t v)
    {
        do {
            *--p = char16_t(u'0' + v % 10);
            v /= 10;
        } while (v);
        return p;
    }

    char16_t m_buffer[TextLength];
    qsizetype m_size = 0;
    qsizetype m_limit = TextLength;
};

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
    Writer w;
    w.putTableRow(table, rowCode);
    w.put(u' ');
    w.limit(w.size() + ColumnTermsCut);
    w.put(u'г');
    w.putInt(column);
    w.putBracketed(v.target);
    w.put(CompareCode::errorSign(v.code, RuleKind::Column));
    return w.finish(v.sum, terms);
}

QString rowRuleText(platform::Decimal table, int column, const QString& rowCode, const Values& v,
                    const QString& terms)
{
    const bool notFilled = v.code == CompareCode::NotFilled;
    Writer w;
    if (notFilled)
        w.put(u"не заполнять ");
    w.put(u'т');
    w.putPlain(table);
    w.put(u'г');
    w.putInt(column);
    w.put(u'с');
    w.put(rowCode);
    w.putBracketed(v.target);
    if (notFilled)
        w.put(u';');
    else
        w.put(CompareCode::errorSign(v.code, RuleKind::Row));
    return w.finish(v.sum, terms);
}

QString tableRuleText(platform::Decimal table, const QString& rowCode, int column, const Values& v,
                      const QString& terms)
{
    Writer w;
    w.putTableRow(table, rowCode);
    w.put(u'г');
    w.putInt(column);
    w.put(u' ');
    w.putBracketed(v.target);
    w.put(CompareCode::errorSign(v.code, RuleKind::InterTable));
    w.cut(TableHeadCut);
    return w.finish(v.sum, terms);
}

} // namespace ControlTexts

} // namespace controls
