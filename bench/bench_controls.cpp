// The intra-form control of one report of 300 rows x 30 columns against 2,000 rules of the
// three kinds, generated in memory: time per report and term evaluations per second.
//
// Ten tables of 30 rows and 30 data columns. 700 row rules over every column (10 terms each),
// 600 inter-table rules (10 terms), 700 column rules for every row of their table (6 terms).
// About one rule in twenty fails, as in a report that is nearly right.

#include "controls/ControlEngine.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

using platform::Decimal;

constexpr int Tables = 10, RowsPerTable = 30, Columns = 30, Offset = 2;
constexpr int RowRules = 700, TableRules = 600, ColumnRules = 700;
constexpr int RowTerms = 10, TableTerms = 10, ColumnTerms = 6;

int rowId(int table, int row)
{
    return table * RowsPerTable + row + 1;
}

struct Generated
{
    controls::ControlRules rules;
    dict::FormTables tables;
    dict::ReportRows report;
    double termsPerReport = 0;
};

// Row 0 of a table holds 1000 in every column, the other rows at most 99: "row 0 >= terms"
// holds, "row 0 = terms" fails.
void makeForm(Generated& g, std::mt19937& random)
{
    for (int t = 0; t < Tables; ++t) {
        dict::QST table;
        table.CODTABL = 1000 * (t + 1);
        table.SM = Offset;
        table.A = Columns;
        g.tables.push_back(table);
        for (int r = 0; r < RowsPerTable; ++r) {
            dict::stroka s;
            s.UNICOD = rowId(t, r);
            s.CODFORM = 12;
            s.CODTABL = table.CODTABL;
            s.CODSTR = QStringLiteral("%1.%2").arg(r / 10).arg(r % 10);
            g.rules.rows.push_back(s);
            dict::QSU row;
            row.UNICODSTR = s.UNICOD;
            row.CODTABL = table.CODTABL;
            for (int c = 0; c < Columns; ++c)
                row.DATA[size_t(c)] = r == 0 ? Decimal(1000) : Decimal::fromRaw(int(random() % 9900) * 10);
            g.report.push_back(row);
        }
    }
}

int codeFor(int i)
{
    return i % 20 == 0 ? 1 : 3;
}

void makeRules(Generated& g, std::mt19937& random)
{
    for (int i = 0; i < RowRules; ++i) {
        dict::ContrStr r;
        const int t = i % Tables;
        r.UNICOD = i + 1;
        r.CODFORM = 12;
        r.UNICODSTR = rowId(t, 0);
        r.SNAK = codeFor(i);
        for (int k = 0; k < RowTerms; ++k)
            r.S1[k] = rowId(t, 1 + int(random() % (RowsPerTable - 1)));
        g.rules.rowRules.push_back(r);
        g.termsPerReport += RowTerms * Columns;
    }
    for (int i = 0; i < TableRules; ++i) {
        dict::ContrTab r;
        r.UNICOD = i + 1;
        r.CODFORM = 12;
        r.UNICODSTR = rowId(i % Tables, 0);
        r.CODGR = Offset + 1 + i % Columns;
        r.SNAK = codeFor(i);
        for (int k = 0; k < TableTerms; ++k) {
            r.US1[k] = rowId(int(random() % Tables), 1 + int(random() % (RowsPerTable - 1)));
            r.CODGRS1[k] = Offset + 1 + int(random() % Columns);
        }
        g.rules.tableRules.push_back(r);
        g.termsPerReport += TableTerms;
    }
    for (int i = 0; i < ColumnRules; ++i) {
        dict::ContrGr r;
        r.UNICOD = i + 1;
        r.CODFORM = 12;
        r.CODTABL = 1000 * (i % Tables + 1);
        r.S = Offset + 1 + i % Columns;
        r.SNAK = i % 20 == 0 ? 1 : 6; // "filled when its parts are" holds on this report
        for (int k = 0; k < ColumnTerms; ++k)
            r.S1[k] = (k % 3 == 2 ? -1 : 1) * (Offset + 1 + int(random() % Columns));
        g.rules.columnRules.push_back(r);
        g.termsPerReport += ColumnTerms * RowsPerTable;
    }
}

const Generated& generated()
{
    static const Generated g = [] {
        Generated x;
        std::mt19937 random(20250301);
        makeForm(x, random);
        makeRules(x, random);
        return x;
    }();
    return g;
}

void BM_ControlOneReport(benchmark::State& state)
{
    const Generated& g = generated();
    controls::ControlEngine engine(controls::ControlPlan(Decimal(12), g.rules, g.tables));
    const controls::ReportView view(g.report);
    size_t errors = 0;
    for (auto _ : state) {
        platform::Diagnostics diagnostics;
        const auto found = engine.run(view, diagnostics);
        errors = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["errors"] = double(errors);
    state.counters["terms/s"] =
        benchmark::Counter(g.termsPerReport, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_BuildPlan(benchmark::State& state)
{
    const Generated& g = generated();
    for (auto _ : state) {
        controls::ControlPlan plan(Decimal(12), g.rules, g.tables);
        benchmark::DoNotOptimize(&plan);
    }
}

} // namespace

BENCHMARK(BM_ControlOneReport)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildPlan)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
