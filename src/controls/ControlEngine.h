#pragma once
// The intra-form control engine: the row rules, inter-table rules and column rules of one form
// evaluated over one report in memory, in that order.
//
// A ControlPlan is built once per form from the form's rule records, its row descriptions and
// its table list: positions are resolved against the tables' offsets, term lists cut at their
// first 0, and every rule-data fault is kept with the rule it concerns. A ControlEngine then
// runs any number of reports against the plan. Rule-data messages go to a Diagnostics sink
// each time a run reaches the rule concerned; a faulty rule is skipped, never half-compared.
//
// The plan is immutable and may be shared between threads; each thread runs its own engine.

#include "data/Report.h"
#include "data/Reports.h"
#include "data/Rules.h"
#include "platform/Decimal.h"
#include "platform/Diagnostics.h"

#include <QString>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

namespace controls {

// One report row as the engine reads it: the caller's values, not copied. The entry holds 35
// positions with 3 places, summed rows 30 with 2; a position past the row's values reads 0.
struct ReportRowView
{
    int UNICODSTR = 0;
    platform::Decimal CODTABL;
    const platform::Decimal* DATA = nullptr;
    int size = 0;
    // Marked when the view is built, so that the engine sums a row plainly where no partial
    // sum can leave its range: every value has 2 places, and the largest magnitude in
    // thousandths (held at most at MarkLimit).
    bool twoPlaces = false;
    std::int64_t largest = MarkLimit;
    static constexpr std::int64_t MarkLimit = 100'000'000'000'000'000;

    platform::Decimal value(int position) const // 1-based
    {
        return position >= 1 && position <= size ? DATA[position - 1] : platform::Decimal();
    }
};

// The rows of one report in the caller's order. Holds pointers into the caller's rows, which
// must outlive the view.
class ReportView
{
public:
    ReportView() = default;
    explicit ReportView(const dict::ReportRows& rows); // the entry's rows (`QSU`)

    void add(int id, platform::Decimal table, const platform::Decimal* values, int count);
    template <class Row>
    void addRows(const std::vector<Row>& rows); // rows with UNICODSTR, CODTAB(L) and DATA

    const std::vector<ReportRowView>& rows() const { return m_rows; }

private:
    std::vector<ReportRowView> m_rows;
};

// One failed rule in one column (the list `QS`).
struct ControlError
{
    QString KOD;               // "гр17", "c12  ", "мт3   "
    platform::Decimal CODTABL; // table of the target cell
    platform::Decimal OTKL;    // target - sum
    QString S;                 // the failed rule with its values, at most 1000 characters
    int CODGR = 0;             // absolute target column; 0 for column rules
};

// The rule records of one form, as the year folder holds them (each kind in its key order),
// and the form's row descriptions.
struct ControlRules
{
    std::vector<dict::ContrStr> rowRules;
    std::vector<dict::ContrTab> tableRules;
    std::vector<dict::ContrGr> columnRules;
    std::vector<dict::stroka> rows;
};

class ControlPlan
{
public:
    // Records of other forms are left out; column rules of a table below 0 too, as the read
    // from (form, table 0) on never reaches them.
    ControlPlan(platform::Decimal form, const ControlRules& rules, const dict::FormTables& tables);
    ~ControlPlan();
    ControlPlan(const ControlPlan&);
    ControlPlan& operator=(const ControlPlan&);

    platform::Decimal form() const;
    int rowRuleCount() const;
    int tableRuleCount() const;
    int columnRuleCount() const;

    struct Data;

private:
    friend class ControlEngine;
    std::shared_ptr<const Data> d;
};

class ControlEngine
{
public:
    explicit ControlEngine(const ControlPlan& plan);
    ~ControlEngine();

    const ControlPlan& plan() const { return m_plan; }

    // The errors of one report in list order: row-rule errors by table and column, then the
    // inter-table errors in rule order, then the column-rule errors by report row.
    std::vector<ControlError> run(const ReportView& report, platform::Diagnostics& diagnostics);

private:
    struct Run;
    int indexRows(const std::vector<ReportRowView>& rows); // returns the lowest id indexed
    ControlPlan m_plan;
    std::vector<int> m_index; // row id - lowest -> first report row with that id, -1 = none
    size_t m_errorsSeen = 0;  // the most errors of one run so far: room made at once
};

template <class Row> void ReportView::addRows(const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        if constexpr (requires { row.CODTABL; })
            add(row.UNICODSTR, row.CODTABL, std::data(row.DATA), int(std::size(row.DATA)));
        else
            add(row.UNICODSTR, row.CODTAB, std::data(row.DATA), int(std::size(row.DATA)));
    }
}

} // namespace controls
