#include "controls/ControlTexts.h"

#include "controls/CompareCode.h"
#include "platform/FieldText.h"

namespace controls {

namespace ControlTexts {

namespace {

QString fixed4(const QString& number)
{
    return number.left(4).leftJustified(4, QLatin1Char(' '));
}

QString bracketed(platform::Decimal value)
{
    return QLatin1Char('(') + value.toPlain() + QLatin1Char(')');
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
    const QString head =
        QStringLiteral("т") + table.toPlain() + QStringLiteral("с") + rowCode + QLatin1Char(' ');
    const QString rest = QStringLiteral("г") + QString::number(column) + bracketed(v.target) +
                         CompareCode::errorSign(v.code, RuleKind::Column) + bracketed(v.sum) + terms;
    return QString(head + rest.left(ColumnTermsCut)).left(TextLength);
}

QString rowRuleText(platform::Decimal table, int column, const QString& rowCode, const Values& v,
                    const QString& terms)
{
    const QString cell = QStringLiteral("т") + table.toPlain() + QStringLiteral("г") +
                         QString::number(column) + QStringLiteral("с") + rowCode + bracketed(v.target);
    QString text;
    if (v.code == CompareCode::NotFilled)
        text = QStringLiteral("не заполнять ") + cell + QLatin1Char(';') + bracketed(v.sum) + terms;
    else
        text = cell + CompareCode::errorSign(v.code, RuleKind::Row) + bracketed(v.sum) + terms;
    return text.left(TextLength);
}

QString tableRuleText(platform::Decimal table, const QString& rowCode, int column, const Values& v,
                      const QString& terms)
{
    const QString head = QStringLiteral("т") + table.toPlain() + QStringLiteral("с") + rowCode +
                         QStringLiteral("г") + QString::number(column) + QStringLiteral(" ") +
                         bracketed(v.target) + CompareCode::errorSign(v.code, RuleKind::InterTable);
    return QString(head.left(TableHeadCut) + bracketed(v.sum) + terms).left(TextLength);
}

} // namespace ControlTexts

} // namespace controls
