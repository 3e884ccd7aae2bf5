/*
 * Parses the fixed-column lines of the calculation file, turns each into a QRASH rule bound to
 * this table's data columns or row numbers, and applies the rules to the grid. readRashFile keeps
 * only the lines of the requested form and table. resolveRash looks each rule up through the
 * RashSources callbacks, collects rule-data messages, and sorts column rules (TIPRASH 1) before
 * row rules (TIPRASH 2), each by target. calcTabl runs them in that order, so row sums see columns
 * already calculated. An overflow is reported and leaves the target cell as it was.
 */
#include "entry/RashRules.h"

#include "platform/TxtFile.h"

#include <QFileInfo>
#include <algorithm>

using namespace platform;

namespace entry {

namespace {

// Columns first..last (1-based) read as a number, as far as the line reaches; nullopt when
// they are not one.
std::optional<int> numberAt(const QString& line, int first, int last)
{
    // mid clips at the line's end, so a short line gives a shorter or empty field; an empty field
    // fails toInt and gives nullopt.
    const QString field = line.mid(first - 1, last - first + 1).trimmed();
    bool ok = false;
    const int v = field.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

QString columnProblem(int rule, int column)
{
    return QStringLiteral("Расчет по контролю гр") + QString::number(rule) + QStringLiteral(": графа ") +
           QString::number(column) + QStringLiteral(" не является графой данных таблицы");
}

// Column rule: the target and the terms are shifted by the table offset sm to become 1-based data
// column indexes. With sm 4, column 7 becomes index 3 and term -9 becomes -5. The target is not
// range-checked here; calcTabl skips out-of-grid targets.
QRASH resolveColumnRule(const RashLine& line, int sm, const RashSources& src, QStringList& problems)
{
    QRASH q;
    q.TIPRASH = 1;
    q.IDCONTR = line.number;
    const std::optional<dict::ContrGr> rule = src.columnRule ? src.columnRule(line.number) : std::nullopt;
    if (!rule)
        return q;
    q.GS = rule->S - sm;
    // A zero term ends the list. A term outside 1..GridColumns after the shift is reported and
    // dropped, and the rest keep their sign.
    for (int t : rule->S1) {
        if (t == 0)
            break;
        const int index = std::abs(t) - sm; // moved toward 0, sign kept below
        if (index < 1 || index > GridColumns) {
            problems << columnProblem(line.number, t);
            continue;
        }
        q.GS1.push_back(t > 0 ? index : -index);
    }
    return q;
}

// Row rule: the target and the terms are looked up by row id and replaced by their row NUMBER. An
// unknown rule is reported, but a target in another table silently returns the rule without target
// or terms being set.
QRASH resolveRowRule(const RashLine& line, int table, const RashSources& src, QStringList& problems)
{
    QRASH q;
    q.TIPRASH = 2;
    q.IDCONTR = line.number;
    const std::optional<dict::ContrStr> rule = src.rowRule ? src.rowRule(line.number) : std::nullopt;
    if (!rule) {
        problems << QStringLiteral("Нет строкового контроля ") + QString::number(line.number);
        return q;
    }
    const auto target = src.row ? src.row(rule->UNICODSTR) : std::nullopt;
    if (!target || target->CODTABL != Decimal(table))
        return q;
    q.GS = target->NUMBER;
    for (int t : rule->S1) {
        if (t == 0)
            break;
        const auto term = src.row(std::abs(t));
        if (!term)
            break; // a missing row ends the term list
        // A term from another table is reported and skipped, while a term whose row is not found
        // stops the list.
        if (term->CODTABL != Decimal(table)) {
            problems << QStringLiteral("Расчет по контролю c") + QString::number(line.number) +
                            QStringLiteral(": строка ") + term->CODSTR.trimmed() +
                            QStringLiteral(" из другой таблицы");
            continue;
        }
        q.GS1.push_back(t > 0 ? term->NUMBER : -term->NUMBER);
    }
    return q;
}

const QT* rowByNumber(const GridRows& grid, int number)
{
    for (const QT& r : grid)
        if (r.NUMBER == number)
            return &r;
    return nullptr;
}

QString overflowProblem(const QRASH& rule)
{
    return QStringLiteral("Расчет ") + QString::number(rule.IDCONTR) +
           QStringLiteral(": сумма не помещается в графу");
}

// Every grid row gets its GS column set to the signed sum of its term columns. An overflow in one
// row is reported and leaves that row's target unchanged, and the other rows are still computed.
void calcColumnRule(GridRows& grid, const QRASH& rule, QStringList& problems)
{
    for (QT& row : grid) {
        try {
            Decimal sum;
            // A negative term subtracts column -t: term -3 subtracts DATA[2].
            for (int t : rule.GS1)
                sum = t > 0 ? sum + row.DATA[t - 1] : sum - row.DATA[-t - 1];
            row.DATA[rule.GS - 1] = sum;
        } catch (const DecimalOverflow&) {
            problems << overflowProblem(rule);
        }
    }
}

// Sums the term rows column by column over the first a columns, clamped to the grid, then writes
// the sums into each row numbered GS. A term number with no grid row adds nothing. Any overflow
// abandons the rule with no row changed.
void calcRowRule(GridRows& grid, const QRASH& rule, int a, QStringList& problems)
{
    std::array<Decimal, GridColumns> sums{};
    const int columns = std::clamp(a, 0, GridColumns);
    try {
        for (int t : rule.GS1) {
            const QT* term = rowByNumber(grid, std::abs(t));
            if (!term)
                continue;
            for (int k = 0; k < columns; ++k)
                sums[k] = t > 0 ? sums[k] + term->DATA[k] : sums[k] - term->DATA[k];
        }
    } catch (const DecimalOverflow&) {
        problems << overflowProblem(rule);
        return;
    }
    for (QT& row : grid)
        if (row.NUMBER == rule.GS)
            std::copy(sums.begin(), sums.begin() + columns, row.DATA.begin());
}

} // namespace

// Column 12 (index 11) decides the kind before any number is read; a line shorter than 12 has no
// kind.
std::optional<RashLine> parseRashLine(const QString& line)
{
    // A line may end early (a number not padded, trailing blanks cut by an editor): the fixed
    // columns that are there are read.
    if (line.size() < 12)
        return std::nullopt;
    RashLine r;
    const QChar kind = line.at(11);
    if (kind == QLatin1Char('g'))
        r.kind = 1;
    else if (kind == QLatin1Char('s'))
        r.kind = 2;
    else
        return std::nullopt;
    const auto form = numberAt(line, 1, 4);
    const auto table = numberAt(line, 6, 10);
    const auto number = numberAt(line, 13, 17);
    if (!form || !table || !number)
        return std::nullopt;
    r.form = *form;
    r.table = *table;
    r.number = *number;
    return r;
}

std::vector<RashLine> readRashFile(const QString& path, int form, int table)
{
    std::vector<RashLine> lines;
    // An absent file means no calculations, not an error.
    if (!QFileInfo::exists(path))
        return lines;
    for (const QString& text : readLines(path)) {
        const auto line = parseRashLine(text);
        if (line && line->form == form && line->table == table)
            lines.push_back(*line);
    }
    return lines;
}

ResolvedRash resolveRash(const std::vector<RashLine>& lines, int table, int sm, const RashSources& sources)
{
    ResolvedRash out;
    for (const RashLine& line : lines) {
        out.rules.push_back(line.kind == 1 ? resolveColumnRule(line, sm, sources, out.problems)
                                           : resolveRowRule(line, table, sources, out.problems));
    }
    // stable_sort keeps file order among rules with the same kind and target, so when two rules
    // fill one target, the later line runs later and its result stands.
    std::stable_sort(out.rules.begin(), out.rules.end(), [](const QRASH& a, const QRASH& b) {
        return a.TIPRASH != b.TIPRASH ? a.TIPRASH < b.TIPRASH : a.GS < b.GS;
    });
    // The same message can come from several lines; each is kept once.
    out.problems.removeDuplicates();
    return out;
}

QStringList calcTabl(GridRows& grid, const std::vector<QRASH>& rules, int a)
{
    QStringList problems;
    for (const QRASH& rule : rules) {
        // Column targets outside the grid and row targets of 0 or below are not run.
        if (rule.TIPRASH == 1 && rule.GS >= 1 && rule.GS <= GridColumns)
            calcColumnRule(grid, rule, problems);
        else if (rule.TIPRASH == 2 && rule.GS > 0)
            calcRowRule(grid, rule, a, problems);
    }
    problems.removeDuplicates();
    return problems;
}

// A column counts as calculated if any column rule targets it, whether or not that rule could run.
bool isCalculatedColumn(const std::vector<QRASH>& rules, int column)
{
    return std::any_of(rules.begin(), rules.end(),
                       [&](const QRASH& r) { return r.TIPRASH == 1 && r.GS == column; });
}

bool isCalculatedRow(const std::vector<QRASH>& rules, int rowNumber)
{
    return std::any_of(rules.begin(), rules.end(),
                       [&](const QRASH& r) { return r.TIPRASH == 2 && r.GS == rowNumber; });
}

} // namespace entry
