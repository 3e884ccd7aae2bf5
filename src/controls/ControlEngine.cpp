// Evaluation of one report against the plan of its form.

#include "controls/ControlEngine.h"

#include "controls/CompareCode.h"
#include "controls/ControlPlanData.h"
#include "controls/ControlTexts.h"
#include "platform/FieldText.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>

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

// Sums of terms kept in bounds: `add` grows the bound by the row's largest value, and by 5
// thousandths for the rounding of a 3-place value; while the bound stays inside the sum's
// range no partial sum can leave it, and a row of 2-place values adds without rounding, as a
// plain loop.
struct Bound
{
    std::int64_t at = 0;
    // Whether a term of `row` may be added plainly.
    bool add(std::int64_t largest, bool twoPlaces)
    {
        at = std::min(at + largest + 5, SumLimit);
        return twoPlaces && at < SumLimit;
    }
};
static_assert(ReportRowView::MarkLimit < std::numeric_limits<std::int64_t>::max() - 2 * SumLimit);

// sum[i] ± values[i] for i below n, two or four at a time where the compiler can.
void addPlainly(std::int64_t* __restrict sum, const Decimal* __restrict values, int n, bool negative)
{
    int i = 0;
    if (negative) {
        for (; i + 4 <= n; i += 4) {
            sum[i] -= values[i].raw();
            sum[i + 1] -= values[i + 1].raw();
            sum[i + 2] -= values[i + 2].raw();
            sum[i + 3] -= values[i + 3].raw();
        }
        for (; i < n; ++i)
            sum[i] -= values[i].raw();
    } else {
        for (; i + 4 <= n; i += 4) {
            sum[i] += values[i].raw();
            sum[i + 1] += values[i + 1].raw();
            sum[i + 2] += values[i + 2].raw();
            sum[i + 3] += values[i + 3].raw();
        }
        for (; i < n; ++i)
            sum[i] += values[i].raw();
    }
}

inline std::int64_t rawAt(const ReportRowView& row, int position)
{
    return position >= 1 && position <= row.size ? row.DATA[position - 1].raw() : 0;
}

// The comparison of `code` as a function object of (target, sum), passed to `work`: a loop
// over a rule's columns then chooses the comparison once, not once a column.
template <int Code, RuleKind Kind> struct Holds
{
    bool operator()(Decimal target, Decimal sum) const { return CompareCode::holds(Code, target, sum, Kind); }
};

template <RuleKind Kind, class Work> void withComparison(int code, Work&& work)
{
    switch (code) {
    case CompareCode::Equal:
        return work(Holds<CompareCode::Equal, Kind>());
    case CompareCode::Greater:
        return work(Holds<CompareCode::Greater, Kind>());
    case CompareCode::GreaterOrEqual:
        return work(Holds<CompareCode::GreaterOrEqual, Kind>());
    case CompareCode::Less:
        return work(Holds<CompareCode::Less, Kind>());
    case CompareCode::LessOrEqual:
        return work(Holds<CompareCode::LessOrEqual, Kind>());
    case CompareCode::FilledWithParts:
        return work(Holds<CompareCode::FilledWithParts, Kind>());
    case CompareCode::NotFilled:
        return work(Holds<CompareCode::NotFilled, Kind>());
    default:
        return work(Holds<0, Kind>()); // an unknown code never fails
    }
}

// A column that a row rule fails, kept until the rules are through: the errors are listed by
// table and column.
struct RowFailure
{
    int place;  // the table's and column's in that order
    int column; // absolute
    int rule;   // into the plan's row rules
    std::int64_t target, sum;
};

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
    ReportRowView row{id, table, values, values ? std::max(count, 0) : 0};
    bool twoPlaces = true;
    std::uint64_t largest = 0;
    for (int i = 0; i < row.size; ++i) {
        const std::int64_t v = values[i].raw();
        twoPlaces = twoPlaces && v % 10 == 0;
        largest = std::max(largest, v < 0 ? 0 - std::uint64_t(v) : std::uint64_t(v));
    }
    row.twoPlaces = twoPlaces;
    row.largest = std::int64_t(std::min(largest, std::uint64_t(ReportRowView::MarkLimit)));
    m_rows.push_back(row);
}

struct ControlEngine::Run
{
    const Data& d;
    const ReportView& report;
    platform::Diagnostics& diagnostics;
    const std::vector<int>& index;
    int lowest;
    std::vector<ControlError> errors;
    std::vector<RowFailure> rowFailures;
    std::vector<int> listed; // of row failures, in list order
    std::vector<std::int64_t> sums;
    std::vector<char> overflowed; // per column of a row rule
    const ReportRowView* headOf = nullptr;
    QString rowHead; // of the column-rule errors of that row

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
    void rowRule(int rule);
    void rowRuleFailed(int rule, int position, std::int64_t target, std::int64_t sum);
    void listRowFailures();
    void rowRuleError(const RowFailure& f);
    void tableRules();
    void tableRule(const Data::TableRule& r);
    void columnRules();
    void columnRulesOfRow(const ReportRowView& row);
    void columnRuleOfRow(size_t rule, const ReportRowView& row, std::int64_t plainTerms);
    void columnRule(const Data::ColumnRule& r, const ReportRowView& row);
    void columnRuleError(const Data::ColumnRule& r, const ReportRowView& row, Decimal t, Decimal s);
};

void ControlEngine::Run::rowRules()
{
    for (size_t i = 0; i < d.rowRules.size(); ++i)
        rowRule(int(i));
    listRowFailures();
    for (const int i : listed)
        rowRuleError(rowFailures[size_t(i)]);
}

// By table and column, in rule order where both are equal (the rules ran in list order): each
// failure counted into its place.
void ControlEngine::Run::listRowFailures()
{
    std::vector<int> from(size_t(d.listPlaces) + 1, 0);
    for (const RowFailure& f : rowFailures)
        ++from[size_t(f.place) + 1];
    std::partial_sum(from.begin(), from.end(), from.begin());
    listed.resize(rowFailures.size());
    for (size_t i = 0; i < rowFailures.size(); ++i)
        listed[size_t(from[size_t(rowFailures[i].place)]++)] = int(i);
}

// Terms outer, positions inner: each term row is found once for all the rule's columns.
void ControlEngine::Run::rowRule(int rule)
{
    const Data::RowRule& r = d.rowRules[size_t(rule)];
    if (!r.messages.isEmpty())
        return say(r.messages);
    const int n = r.last - r.first + 1;
    if (n <= 0)
        return;
    sums.assign(size_t(n), 0);
    overflowed.assign(size_t(n), 0);
    Bound bound;
    for (int k = r.termBegin; k < r.termEnd; ++k) {
        const int term = d.rowTerms[size_t(k)];
        const ReportRowView* row = find(term < 0 ? -term : term);
        if (!row)
            continue; // a row of zeros adds nothing
        const bool negative = term < 0;
        const int filled = std::min(n, row->size - r.first + 1);
        const Decimal* values = row->DATA + (r.first - 1);
        std::int64_t* sum = sums.data();
        if (bound.add(row->largest, row->twoPlaces)) {
            addPlainly(sum, values, filled, negative);
            continue;
        }
        for (int i = 0; i < filled; ++i)
            if (!overflowed[size_t(i)] && !addTerm(sum[i], values[i].raw(), negative))
                overflowed[size_t(i)] = 1;
    }
    const ReportRowView* target = find(r.targetRow);
    if (bound.at < SumLimit && (!target || (target->twoPlaces && target->largest < SumLimit))) {
        // No sum overflowed, and the target's values are already what rounding would make them.
        const int filled = target ? std::clamp(target->size - r.first + 1, 0, n) : 0;
        const Decimal* targets = target ? target->DATA + (r.first - 1) : nullptr;
        return withComparison<RuleKind::Row>(r.snak, [&](auto holds) {
            for (int i = 0; i < n; ++i) {
                const std::int64_t t = i < filled ? targets[i].raw() : 0;
                if (!holds(Decimal::fromRaw(t), Decimal::fromRaw(sums[size_t(i)])))
                    rowRuleFailed(rule, r.first + i, t, sums[size_t(i)]);
            }
        });
    }
    // A column whose sum or target overflows is left out; the others are still compared.
    bool overflow = false;
    for (int i = 0; i < n; ++i) {
        std::int64_t t = 0;
        if (overflowed[size_t(i)] || !rounded2(target ? rawAt(*target, r.first + i) : 0, t)) {
            overflow = true;
            continue;
        }
        if (!CompareCode::holds(r.snak, Decimal::fromRaw(t), Decimal::fromRaw(sums[size_t(i)]),
                                RuleKind::Row))
            rowRuleFailed(rule, r.first + i, t, sums[size_t(i)]);
    }
    if (overflow)
        diagnostics.add(overflowMessage(r.code));
}

void ControlEngine::Run::rowRuleFailed(int rule, int position, std::int64_t target, std::int64_t sum)
{
    const Data::RowRule& r = d.rowRules[size_t(rule)];
    rowFailures.push_back({r.listFrom + position - 1, position + r.offset, rule, target, sum});
}

void ControlEngine::Run::rowRuleError(const RowFailure& f)
{
    const Data::RowRule& r = d.rowRules[size_t(f.rule)];
    const Decimal target = Decimal::fromRaw(f.target), sum = Decimal::fromRaw(f.sum);
    errors.push_back({r.code, r.table, Decimal::fromRaw(f.target - f.sum),
                      ControlTexts::rowRuleText(r.text, f.column, target, sum), f.column});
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
    Bound bound;
    for (const Data::TableTerm& t : r.terms) {
        const ReportRowView* row = find(t.row);
        Data::Place found;
        int position = t.position;
        const QString* fault = t.fault < 0 ? nullptr : &r.faults[t.fault];
        if (row && !(t.described && row->CODTABL == t.table)) {
            found = d.place(row->CODTABL, t.column, r.number); // the report row's own table
            position = found.position;
            fault = found.fault.isEmpty() ? nullptr : &found.fault;
        } else if (!t.described) {
            diagnostics.add(QStringLiteral("НЕТ СТРОКИ ") + QString::number(t.signedRow));
            continue; // neither reported nor described: a row of zeros
        }
        if (fault) {
            diagnostics.add(*fault);
            usable = false;
        } else if (row && usable && ok) {
            const std::int64_t v = rawAt(*row, position);
            if (bound.add(row->largest, row->twoPlaces))
                sum += t.negative ? -v : v;
            else
                ok = addTerm(sum, v, t.negative);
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

// A rule of no more terms than `plainTerms` takes the row's plain sum.
[[gnu::always_inline]] inline void ControlEngine::Run::columnRuleOfRow(size_t rule, const ReportRowView& row,
                                                                       std::int64_t plainTerms)
{
    const Data::ColumnSum& c = d.columnSums[rule];
    if (!c.plain || c.end - c.begin > plainTerms)
        return columnRule(d.columnRules[rule], row);
    const Decimal* values = row.DATA;
    const int* terms = d.columnTerms.data();
    std::int64_t sum = 0;
    for (int k = c.begin; k < c.middle; ++k)
        sum += values[terms[k]].raw();
    for (int k = c.middle; k < c.end; ++k)
        sum -= values[terms[k]].raw();
    const Decimal t = values[c.position - 1], s = Decimal::fromRaw(sum);
    if (!CompareCode::holds(c.snak, t, s, RuleKind::Column))
        columnRuleError(d.columnRules[rule], row, t, s);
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
    // A row of 2-place values of 30 positions or more takes its plain sums for every rule
    // whose terms, as many as its largest value, stay inside the sum's range; its values are
    // then also the targets as rounding would make them.
    const std::int64_t perTerm = row.largest + 5;
    const std::int64_t plainTerms =
        row.twoPlaces && row.size >= 30 && perTerm < SumLimit ? (SumLimit - 1) / perTerm : -1;
    if (mine.empty()) {
        for (const int rule : all)
            columnRuleOfRow(size_t(rule), row, plainTerms);
        return;
    }
    size_t a = 0, b = 0;
    while (a < all.size() || b < mine.size()) {
        const bool fromAll = b == mine.size() || (a < all.size() && all[a] < mine[b]);
        columnRuleOfRow(size_t(fromAll ? all[a++] : mine[b++]), row, plainTerms);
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
    if (!CompareCode::holds(r.snak, t, s, RuleKind::Column))
        columnRuleError(r, row, t, s);
}

void ControlEngine::Run::columnRuleError(const Data::ColumnRule& r, const ReportRowView& row, Decimal t,
                                         Decimal s)
{
    if (headOf != &row) { // made once a row
        const Data::Row* described = d.row(row.UNICODSTR);
        const QString code = described ? described->shown : QLatin1Char('?') + QString::number(row.UNICODSTR);
        rowHead = ControlTexts::columnRowHead(row.CODTABL, code);
        headOf = &row;
    }
    errors.push_back({r.code, row.CODTABL, t - s, ControlTexts::columnRuleText(rowHead, r.text, t, s), 0});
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
    Run run{*m_plan.d, report, diagnostics, m_index, lowest, {}, {}, {}, {}, {}, nullptr, {}};
    run.errors.reserve(m_errorsSeen);
    run.rowRules();
    run.tableRules();
    run.columnRules();
    m_errorsSeen = std::max(m_errorsSeen, run.errors.size());
    return std::move(run.errors);
}

} // namespace controls
