/*
 * Builds the column checks of a table and runs them on grid rows. columnRulesOf keeps the form's
 * rules for one table and resolves rules that are bound to a row. ruleDataProblems reports rules
 * whose target or term columns are not data columns. checkRow applies each rule that fits the row:
 * it adds or subtracts the term columns and compares the sum with the target column. Absolute
 * column numbers become data indexes by subtracting the table offset sm.
 */
#include "entry/EntryChecks.h"

#include <cstdlib>

using namespace platform;

namespace entry {

namespace {

constexpr int MessageLength = 70;
constexpr int RuleTerms = 24;

// The data-column index of an absolute column, 0 when it is not a data column of the grid.
int dataIndex(int column, int sm)
{
    // For example, with sm 4, column 5 gives index 1 and column 4 gives 0, and any column past sm
    // + GridColumns also gives 0.
    const int index = column - sm;
    return index >= 1 && index <= GridColumns ? index : 0;
}

// Reads a rule as "target sign sum" and is true when that does not hold. For example, code 2 (">")
// with target 10 and sum 10 fails, because sum >= target. Any code outside 1..5 never fails.
bool fails(int code, Decimal target, Decimal sum)
{
    switch (code) {
    case 1:
        return target != sum;
    case 2:
        return sum >= target;
    case 3:
        return sum > target;
    case 4:
        return sum <= target;
    case 5:
        return sum < target;
    default:
        return false;
    }
}

Decimal sumOf(const QT& row, const QC& rule, int sm)
{
    Decimal sum;
    for (int t : rule.S1) {
        const int index = dataIndex(std::abs(t), sm);
        if (index == 0)
            continue;
        // Positive terms add their column and negative ones subtract it. With sm 4, the terms {5,
        // -6} give DATA[0] - DATA[1].
        sum = t > 0 ? sum + row.DATA[index - 1] : sum - row.DATA[index - 1];
    }
    return sum;
}

QString failureText(const QC& rule, Decimal target, Decimal sum, int a)
{
    QString s = QStringLiteral("|гр") + QString::number(rule.S) + QLatin1Char('(') + target.toPlain() +
                QLatin1Char(')') + compareSign(rule.SNAK) + QLatin1Char('(') + sum.toPlain() +
                QLatin1Char(')');
    // At most `a` terms are listed, even when the rule has more.
    for (int i = 0; i < int(rule.S1.size()) && i < a; ++i)
        s += (i == 0 ? QStringLiteral("гр") : QStringLiteral("+гр")) + QString::number(rule.S1[i]);
    return s;
}

} // namespace

std::vector<QC> columnRulesOf(const std::vector<dict::ContrGr>& rules, Decimal table,
                              const std::function<std::optional<dict::stroka>(int)>& row)
{
    std::vector<QC> out;
    for (const dict::ContrGr& r : rules) {
        if (r.CODTABL != table)
            continue;
        QC q;
        q.UNICOD = r.UNICOD;
        q.CODSTR = r.CODSTR;
        q.S = r.S;
        q.SNAK = r.SNAK;
        q.UNICODSTR = r.UNICODSTR;
        // Terms are read up to the first zero, and never more than 24 of them.
        for (int i = 0; i < RuleTerms && r.S1[i] != 0; ++i)
            q.S1.push_back(r.S1[i]);
        // For a rule bound to a row, the rule is dropped when there is no lookup, no such row, or
        // the row belongs to another table. Otherwise the row's code replaces the rule's row code.
        if (q.UNICODSTR != 0) {
            const auto s = row ? row(q.UNICODSTR) : std::nullopt;
            if (!s || s->CODTABL != table)
                continue;
            q.CODSTR = s->CODSTR;
        }
        out.push_back(std::move(q));
    }
    return out;
}

QStringList ruleDataProblems(const std::vector<QC>& rules, int sm)
{
    QStringList problems;
    for (const QC& rule : rules) {
        bool bad = dataIndex(rule.S, sm) == 0;
        for (int t : rule.S1)
            bad = bad || dataIndex(std::abs(t), sm) == 0;
        if (bad)
            problems << QStringLiteral("Исправьте номер графы в графовом контроле") +
                            QString::number(rule.UNICOD);
    }
    // A rule number that occurs twice gives the same line twice, and those are merged into one.
    problems.removeDuplicates();
    return problems;
}

bool ruleAppliesTo(const QC& rule, const QString& rowCode)
{
    const QString code = rule.CODSTR.trimmed();
    if (code.isEmpty() || code == rowCode.trimmed())
        return true;
    bool ok = false;
    const double v = code.toDouble(&ok);
    // A code that parses as the number 0, such as "0" or "0.0", also applies to every row.
    return ok && v == 0;
}

QString compareSign(int code)
{
    static const char* const signs[] = {"=", ">", ">=", "<", "<="};
    return code >= 1 && code <= 5 ? QString::fromLatin1(signs[code - 1]) : QString();
}

RowCheck checkRow(const QT& row, const std::vector<QC>& rules, int sm, int a, bool silent)
{
    RowCheck check;
    for (const QC& rule : rules) {
        // Rules with an unknown compare code, and rules for other rows, are skipped before any sum
        // is taken.
        if (rule.SNAK < 1 || rule.SNAK > 5 || !ruleAppliesTo(rule, row.CODSTR))
            continue;
        const int target = dataIndex(rule.S, sm);
        if (target == 0)
            continue;
        const Decimal sum = sumOf(row, rule, sm);
        const Decimal value = row.DATA[target - 1];
        if (!fails(rule.SNAK, value, sum))
            continue;
        check.failed = true;
        if (silent)
            break;
        // Each failure's text is appended, then the whole message is cut to 70 characters, so
        // later failures can vanish from the text while still getting their marks.
        check.message = QString(check.message + failureText(rule, value, sum, a)).left(MessageLength);
        for (int t : rule.S1)
            if (const int index = dataIndex(std::abs(t), sm))
                check.marks[index] = QStringLiteral("?");
        // The target mark is written after the term marks, so when a column is both a term and the
        // target, the target mark is the one kept.
        check.marks[target] = QStringLiteral("?") + compareSign(rule.SNAK) + sum.toPlain();
    }
    return check;
}

} // namespace entry
