// Evaluation of one report against the plan of its form.

#include "controls/ControlEngine.h"

#include "controls/CompareCode.h"
#include "controls/ControlPlanData.h"
#include "controls/ControlTexts.h"
#include "platform/FieldText.h"

#include <algorithm>
#include <cstdint>

namespace controls {

using platform::Decimal;
using Data = ControlPlan::Data;

namespace {

constexpr int IdBase = 32768; // row ids are shorts; a term's |id| reaches 32768
// The sum is a decimal of 15 digits with 2 places: |sum| < 10^13, held in thousandths.
constexpr std::int64_t SumLimit = 10'000'000'000'000'000;

inline std::int64_t round2(std::int64_t x)
{
    const std::int64_t r = x % 10;
    if (r >= 5)
        return x + (10 - r);
    if (r <= -5)
        return x - (10 + r);
    return x - r;
}

inline bool inSumRange(std::int64_t x)
{
    return x < SumLimit && x > -SumLimit;
}

// x rounded to 2 places into `out`; false when the rounded value leaves the sum's range
// (9999999999999.995 rounds up to 10^13: an overflow, not a value).
inline bool rounded2(std::int64_t x, std::int64_t& out)
{
    if (!inSumRange(x))
        return false;
    out = round2(x);
    return inSumRange(out);
}

// sum ± v rounded to 2 places; false when the result leaves the sum's range.
inline bool addTerm(std::int64_t& sum, std::int64_t v, bool negative)
{
    if (v >= 2 * SumLimit || v <= -2 * SumLimit)
        return false;
    return rounded2(negative ? sum - v : sum + v, sum);
}

inline std::int64_t rawAt(const ReportRowView& row, int position)
{
    return position >= 1 && position <= row.size ? row.DATA[position - 1].raw() : 0;
}

QString overflowMessage(const QString& code)
{
    return QStringLiteral("Переполнение суммы в контроле ") + code;
}

} // namespace

ReportView::ReportView(const dict::ReportRows& rows)
{
    addRows(rows);
}

void ReportView::add(int id, Decimal table, const Decimal* values, int count)
{
    m_rows.push_back({id, table, values, values ? std::max(count, 0) : 0});
}

struct ControlEngine::Run
{
    const Data& d;
    const ReportView& report;
    platform::Diagnostics& diagnostics;
    const std::vector<int>& index;
    int lowest;
    std::vector<ControlError> errors;
    std::vector<std::int64_t> sums;
    std::vector<char> overflowed; // per column of a row rule

    const ReportRowView* find(int id) const
    {
        const std::int64_t at = std::int64_t(id) - lowest;
        if (at < 0 || at >= std::int64_t(index.size()))
            return nullptr;
        const int i = index[size_t(at)];
        return i < 0 ? nullptr : &report.rows()[size_t(i)];
    }
    void say(const QStringList& messages)
    {
        for (const QString& m : messages)
            diagnostics.add(m);
    }

    void rowRules();
    void rowRule(const Data::RowRule& r);
    void rowRuleError(const Data::RowRule& r, int position, std::int64_t target, std::int64_t sum);
    void tableRules();
    void tableRule(const Data::TableRule& r);
    void columnRules();
    void columnRulesOfRow(const ReportRowView& row);
    void columnRule(const Data::ColumnRule& r, const ReportRowView& row);
};

void ControlEngine::Run::rowRules()
{
    for (const Data::RowRule& r : d.rowRules)
        rowRule(r);
    std::stable_sort(errors.begin(), errors.end(), [](const ControlError& a, const ControlError& b) {
        return a.CODTABL != b.CODTABL ? a.CODTABL < b.CODTABL : a.CODGR < b.CODGR;
    });
}

// Terms outer, positions inner: each term row is found once for all the rule's columns.
void ControlEngine::Run::rowRule(const Data::RowRule& r)
{
    if (!r.messages.isEmpty())
        return say(r.messages);
    const int n = r.last - r.first + 1;
    if (n <= 0)
        return;
    sums.assign(size_t(n), 0);
    overflowed.assign(size_t(n), 0);
    for (int k = r.termBegin; k < r.termEnd; ++k) {
        const int term = d.rowTerms[size_t(k)];
        const ReportRowView* row = find(term < 0 ? -term : term);
        if (!row)
            continue; // a row of zeros adds nothing
        const bool negative = term < 0;
        const int filled = std::min(n, row->size - r.first + 1);
        for (int i = 0; i < filled; ++i)
            if (!overflowed[size_t(i)] &&
                !addTerm(sums[size_t(i)], row->DATA[r.first - 1 + i].raw(), negative))
                overflowed[size_t(i)] = 1;
    }
    // A column whose sum or target overflows is left out; the others are still compared.
    const ReportRowView* target = find(r.targetRow);
    bool overflow = false;
    for (int i = 0; i < n; ++i) {
        std::int64_t t = 0;
        if (overflowed[size_t(i)] || !rounded2(target ? rawAt(*target, r.first + i) : 0, t)) {
            overflow = true;
            continue;
        }
        if (!CompareCode::holds(r.snak, Decimal::fromRaw(t), Decimal::fromRaw(sums[size_t(i)]),
                                RuleKind::Row))
            rowRuleError(r, r.first + i, t, sums[size_t(i)]);
    }
    if (overflow)
        diagnostics.add(overflowMessage(r.code));
}

void ControlEngine::Run::rowRuleError(const Data::RowRule& r, int position, std::int64_t target,
                                      std::int64_t sum)
{
    const ControlTexts::Values v{Decimal::fromRaw(target), Decimal::fromRaw(sum), r.snak};
    const int column = position + r.offset;
    errors.push_back({r.code, r.table, Decimal::fromRaw(target - sum),
                      ControlTexts::rowRuleText(r.table, column, r.targetCode, v, r.terms), column});
}

void ControlEngine::Run::tableRules()
{
    for (const Data::TableRule& r : d.tableRules)
        tableRule(r);
}

void ControlEngine::Run::tableRule(const Data::TableRule& r)
{
    if (!r.messages.isEmpty())
        return say(r.messages);
    std::int64_t sum = 0;
    bool usable = true, ok = true;
    for (const Data::TableTerm& t : r.terms) {
        const ReportRowView* row = find(t.row);
        Data::Place found;
        const Data::Place* place = &t.place;
        if (row && !(t.described && row->CODTABL == t.table)) {
            found = d.place(row->CODTABL, t.column, r.number); // the report row's own table
            place = &found;
        } else if (!t.described) {
            diagnostics.add(QStringLiteral("НЕТ СТРОКИ ") + QString::number(t.signedRow));
            continue; // neither reported nor described: a row of zeros
        }
        if (!place->fault.isEmpty()) {
            diagnostics.add(place->fault);
            usable = false;
        } else if (row && usable && ok) {
            ok = addTerm(sum, rawAt(*row, place->position), t.negative);
        }
    }
    if (!usable)
        return;
    const ReportRowView* target = find(r.targetRow);
    std::int64_t value = 0;
    if (!ok || !rounded2(target ? rawAt(*target, r.position) : 0, value))
        return diagnostics.add(overflowMessage(r.code));
    const Decimal t = Decimal::fromRaw(value), s = Decimal::fromRaw(sum);
    if (CompareCode::holds(r.snak, t, s, RuleKind::InterTable))
        return;
    const ControlTexts::Values v{t, s, r.snak};
    errors.push_back({r.code, r.table, t - s,
                      ControlTexts::tableRuleText(r.table, r.targetCode, r.column, v, r.termsText),
                      r.column});
}

void ControlEngine::Run::columnRules()
{
    say(d.columnMessages);
    for (const ReportRowView& row : report.rows())
        columnRulesOfRow(row);
}

// The rules of the row's table for every row and those for this row, in list order.
void ControlEngine::Run::columnRulesOfRow(const ReportRowView& row)
{
    if (!d.table(row.CODTABL))
        return diagnostics.add(d.missingTable(row.CODTABL));
    const auto group = d.columnGroups.constFind(row.CODTABL.raw());
    if (group == d.columnGroups.constEnd())
        return;
    static const std::vector<int> none;
    const auto own = group->byRow.constFind(row.UNICODSTR);
    const std::vector<int>& mine = own == group->byRow.constEnd() ? none : *own;
    const std::vector<int>& all = group->everyRow;
    size_t a = 0, b = 0;
    while (a < all.size() || b < mine.size()) {
        const bool fromAll = b == mine.size() || (a < all.size() && all[a] < mine[b]);
        columnRule(d.columnRules[size_t(fromAll ? all[a++] : mine[b++])], row);
    }
}

void ControlEngine::Run::columnRule(const Data::ColumnRule& r, const ReportRowView& row)
{
    if (!r.fault.isEmpty())
        return diagnostics.add(r.fault);
    std::int64_t sum = 0;
    bool ok = true;
    for (const int q : r.positions)
        ok = ok && addTerm(sum, rawAt(row, q < 0 ? -q : q), q < 0);
    // The entry's 3-place value is compared as the 2-place sum is held.
    std::int64_t value = 0;
    if (!ok || !rounded2(rawAt(row, r.position), value))
        return diagnostics.add(overflowMessage(r.code));
    const Decimal t = Decimal::fromRaw(value), s = Decimal::fromRaw(sum);
    if (CompareCode::holds(r.snak, t, s, RuleKind::Column))
        return;
    const Data::Row* described = d.row(row.UNICODSTR);
    const QString rowCode =
        described ? platform::cutRight(described->code) : QLatin1Char('?') + QString::number(row.UNICODSTR);
    const ControlTexts::Values v{t, s, r.snak};
    errors.push_back({r.code, row.CODTABL, t - s,
                      ControlTexts::columnRuleText(row.CODTABL, rowCode, r.column, v, r.terms), 0});
}

ControlEngine::ControlEngine(const ControlPlan& plan) : m_plan(plan) {}

ControlEngine::~ControlEngine() = default;

// Row id -> first report row with that id, over the ids the report holds.
int ControlEngine::indexRows(const std::vector<ReportRowView>& rows)
{
    int lowest = IdBase, highest = -IdBase;
    for (const ReportRowView& row : rows) {
        if (row.UNICODSTR >= -IdBase && row.UNICODSTR <= IdBase) {
            lowest = std::min(lowest, row.UNICODSTR);
            highest = std::max(highest, row.UNICODSTR);
        }
    }
    m_index.assign(highest >= lowest ? size_t(highest - lowest + 1) : 0, -1);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int id = rows[i].UNICODSTR;
        if (id >= lowest && id <= highest && m_index[size_t(id - lowest)] < 0)
            m_index[size_t(id - lowest)] = int(i); // the first row with the id counts
    }
    return lowest;
}

std::vector<ControlError> ControlEngine::run(const ReportView& report, platform::Diagnostics& diagnostics)
{
    const int lowest = indexRows(report.rows());
    Run run{*m_plan.d, report, diagnostics, m_index, lowest, {}, {}, {}};
    run.rowRules();
    run.tableRules();
    run.columnRules();
    return std::move(run.errors);
}

} // namespace controls
