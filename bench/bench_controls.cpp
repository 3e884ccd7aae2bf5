// The intra-form control of one report of 300 rows x 30 columns against 2,000 rules of the
// three kinds, generated in memory: time per report and term evaluations per second, against
// the floor of the fastest plain loops that add the same terms of the same report as 64-bit
// integers and list the failed rules with their places, targets and sums ("ratio" is the
// engine's time to the floor's). The two lists must hold the same failures, each with its rule,
// place and difference, or the benchmark fails. Building the plan is set against copying the
// rules it reads.
//
// Ten tables of 30 rows and 30 data columns. 700 row rules over every column (10 terms each),
// 600 inter-table rules (10 terms), 700 column rules for every row of their table (6 terms).
// About one rule in twenty fails, as in a report that is nearly right.

#include "BenchSupport.h"
#include "controls/ControlEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <random>
#include <tuple>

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

// The floor: the report's values in cents, one row after another, and every rule's terms as
// places in them; each rule's sum is set against its target.
struct Floor
{
    std::vector<std::int64_t> values;
    struct Sum
    {
        int code = 0;
        int target = 0;
        std::vector<int> terms;
    };
    // Row rules: rows (0-based); inter-table rules: places; column rules: the target column
    // and the added columns (0-based), of the rows of their table.
    std::vector<Sum> rowRules, tableRules, columnRules;
    std::vector<std::vector<int>> subtracted; // per column rule: the columns it subtracts
    std::vector<int> columnRuleTable;

    static int place(int row, int column) { return (row - 1) * Columns + column - Offset - 1; }

    explicit Floor(const Generated& g)
    {
        for (const dict::QSU& row : g.report)
            for (int c = 0; c < Columns; ++c)
                values.push_back(row.DATA[size_t(c)].toScaled(2));
        for (const dict::ContrStr& r : g.rules.rowRules) {
            Sum s{r.SNAK, r.UNICODSTR - 1, {}};
            for (int k = 0; k < RowTerms; ++k)
                s.terms.push_back(r.S1[k] - 1);
            rowRules.push_back(s);
        }
        for (const dict::ContrTab& r : g.rules.tableRules) {
            Sum s{r.SNAK, place(r.UNICODSTR, r.CODGR), {}};
            for (int k = 0; k < TableTerms; ++k)
                s.terms.push_back(place(r.US1[k], r.CODGRS1[k]));
            tableRules.push_back(s);
        }
        for (const dict::ContrGr& r : g.rules.columnRules) {
            columnRules.push_back({r.SNAK, r.S - Offset - 1, {}});
            subtracted.emplace_back();
            for (int k = 0; k < ColumnTerms; ++k)
                (r.S1[k] < 0 ? subtracted.back() : columnRules.back().terms)
                    .push_back(std::abs(r.S1[k]) - Offset - 1);
            columnRuleTable.push_back(int(r.CODTABL.toScaled(0)) / 1000 - 1);
        }
    }

    // A rule whose sum fails against its target: the rule (counted over the three kinds in
    // turn), the column of a row rule or the row of a column rule, the target and the sum.
    struct Failed
    {
        int rule = 0, position = 0;
        std::int64_t target = 0, sum = 0;
    };

    // Calls `work` with the rule's comparison ("=", ">=" or "filled when its parts are", the
    // codes of the generated rules) as a function object: the loop over a rule's columns or
    // rows then compares without choosing the comparison each time, which is faster.
    template <class Work> static void withComparison(int code, Work&& work)
    {
        switch (code) {
        case 1:
            return work(std::equal_to<>());
        case 3:
            return work(std::greater_equal<>());
        default:
            return work([](std::int64_t target, std::int64_t sum) { return target != 0 || sum == 0; });
        }
    }

    // The failed rules, in the fastest of the plain loops tried: a row rule adds term row after
    // term row over all its columns at once (the rows lie one after another; column after
    // column, with the rows as its stride, is slower), a column rule adds the terms inside each
    // row, its added columns and then its subtracted ones (term by term over the rows of a
    // column is slower, and so is a sign taken per term). The list keeps its room from run to run.
    void run(std::vector<Failed>& failed) const
    {
        failed.clear();
        int rule = 0;
        for (const Sum& s : rowRules)
            rowRule(s, rule++, failed);
        for (const Sum& s : tableRules) {
            std::int64_t sum = 0;
            for (int p : s.terms)
                sum += values[size_t(p)];
            const std::int64_t target = values[size_t(s.target)];
            withComparison(s.code, [&](auto holds) {
                if (!holds(target, sum))
                    failed.push_back({rule, s.target, target, sum});
            });
            ++rule;
        }
        for (size_t i = 0; i < columnRules.size(); ++i)
            columnRule(i, rule++, failed);
    }

    void rowRule(const Sum& s, int rule, std::vector<Failed>& failed) const
    {
        std::int64_t sums[Columns] = {};
        for (int row : s.terms) {
            const std::int64_t* term = values.data() + row * Columns;
            for (int c = 0; c < Columns; ++c)
                sums[c] += term[c];
        }
        const std::int64_t* target = values.data() + s.target * Columns;
        withComparison(s.code, [&](auto holds) {
            for (int c = 0; c < Columns; ++c)
                if (!holds(target[c], sums[c]))
                    failed.push_back({rule, c, target[c], sums[c]});
        });
    }

    void columnRule(size_t i, int rule, std::vector<Failed>& failed) const
    {
        const Sum& s = columnRules[i];
        const std::int64_t* rows = values.data() + columnRuleTable[i] * RowsPerTable * Columns;
        withComparison(s.code, [&](auto holds) {
            for (int r = 0; r < RowsPerTable; ++r) {
                const std::int64_t* row = rows + r * Columns;
                std::int64_t sum = 0;
                for (int t : s.terms)
                    sum += row[t];
                for (int t : subtracted[i])
                    sum -= row[t];
                if (!holds(row[s.target], sum))
                    failed.push_back({rule, r, row[s.target], sum});
            }
        });
    }
};

// A failed rule as both sides name it, so that their lists can be set against each other: the
// rule's kind ('r' row, 't' inter-table, 'c' column) and number, the table of its target, the
// target's column (row and inter-table rules) or row code (column rules), and target - sum.
struct Failure
{
    char kind = 0;
    int rule = 0;
    std::int64_t table = 0;
    int column = 0;
    QString row;
    std::int64_t difference = 0; // raw, as Decimal holds it
    auto tied() const { return std::tie(kind, rule, table, column, row, difference); }
    bool operator<(const Failure& other) const { return tied() < other.tied(); }
    QString text() const
    {
        const char* name = kind == 'r' ? "row" : kind == 't' ? "inter-table" : kind == 'c' ? "column" : "?";
        return QStringLiteral("%1 rule %2, т%3 г%4 с%5, difference %6")
            .arg(QLatin1String(name))
            .arg(rule)
            .arg(table)
            .arg(column)
            .arg(row, Decimal::fromRaw(difference).toPlain());
    }
};

// The floor's failures named by the rules and rows they came from.
std::vector<Failure> failuresOf(const Generated& g, const std::vector<Floor::Failed>& failed)
{
    const auto tableOf = [&](int rowId) { return g.rules.rows[size_t(rowId - 1)].CODTABL.toScaled(0); };
    const auto difference = [](const Floor::Failed& f) {
        return Decimal::fromScaled(f.target - f.sum, 2).raw();
    };
    std::vector<Failure> out;
    for (const Floor::Failed& f : failed) {
        if (f.rule < RowRules) {
            const dict::ContrStr& r = g.rules.rowRules[size_t(f.rule)];
            out.push_back({'r',
                           int(r.UNICOD.toScaled(0)),
                           tableOf(r.UNICODSTR),
                           f.position + Offset + 1,
                           {},
                           difference(f)});
        } else if (f.rule < RowRules + TableRules) {
            const dict::ContrTab& r = g.rules.tableRules[size_t(f.rule - RowRules)];
            out.push_back({'t', int(r.UNICOD.toScaled(0)), tableOf(r.UNICODSTR), r.CODGR, {}, difference(f)});
        } else {
            const dict::ContrGr& r = g.rules.columnRules[size_t(f.rule - RowRules - TableRules)];
            const int table = int(r.CODTABL.toScaled(0)) / 1000 - 1;
            out.push_back({'c', r.UNICOD, r.CODTABL.toScaled(0), 0,
                           g.rules.rows[size_t(rowId(table, f.position) - 1)].CODSTR, difference(f)});
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The engine's errors read back: the kind and number from the code ("c12  ", "мт3   ", "гр17"),
// a column rule's row from the head of its text ("т1000с1.1 ...").
std::vector<Failure> failuresOf(const std::vector<controls::ControlError>& errors)
{
    std::vector<Failure> out;
    for (const controls::ControlError& e : errors) {
        Failure f;
        f.table = e.CODTABL.toScaled(0);
        f.column = e.CODGR;
        f.difference = e.OTKL.raw();
        const bool table = e.KOD.startsWith(QStringLiteral("мт")),
                   column = e.KOD.startsWith(QStringLiteral("гр"));
        f.kind = table ? 't' : column ? 'c' : e.KOD.startsWith(QLatin1Char('c')) ? 'r' : '?';
        f.rule = e.KOD.mid(f.kind == 'r' ? 1 : 2).trimmed().toInt();
        if (column) {
            const QString head = QStringLiteral("т%1с").arg(f.table);
            const qsizetype end = e.S.indexOf(QLatin1Char(' '));
            f.row = e.S.startsWith(head) && end > head.size() ? e.S.mid(head.size(), end - head.size())
                                                              : QStringLiteral("?") + e.S.left(20);
        }
        out.push_back(f);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Empty when both lists hold the same failures; else the first failure of each that the other
// lacks.
QString differences(const std::vector<Failure>& engine, const std::vector<Failure>& floor)
{
    std::vector<Failure> onlyEngine, onlyFloor;
    std::set_difference(engine.begin(), engine.end(), floor.begin(), floor.end(),
                        std::back_inserter(onlyEngine));
    std::set_difference(floor.begin(), floor.end(), engine.begin(), engine.end(),
                        std::back_inserter(onlyFloor));
    if (onlyEngine.empty() && onlyFloor.empty())
        return {};
    return QStringLiteral("the floor and the engine find different failures: %1 of the engine's (%2) not the "
                          "floor's, %3 of the floor's (%4) not the engine's")
        .arg(onlyEngine.size())
        .arg(onlyEngine.empty() ? QStringLiteral("-") : onlyEngine.front().text())
        .arg(onlyFloor.size())
        .arg(onlyFloor.empty() ? QStringLiteral("-") : onlyFloor.front().text());
}

void BM_ControlOneReport(benchmark::State& state)
{
    const Generated& g = generated();
    controls::ControlEngine engine(controls::ControlPlan(Decimal(12), g.rules, g.tables));
    const controls::ReportView view(g.report);
    const Floor floor(g);
    std::vector<Floor::Failed> failed;
    size_t errors = 0;
    const bench::Medians m = bench::compare(
        state,
        [&] {
            platform::Diagnostics diagnostics;
            const auto found = engine.run(view, diagnostics);
            errors = found.size();
            benchmark::DoNotOptimize(found.data());
        },
        [&] {
            floor.run(failed);
            benchmark::DoNotOptimize(failed.data());
        });
    // Once more outside the timing, both lists kept whole and compared failure by failure.
    platform::Diagnostics diagnostics;
    floor.run(failed);
    const QString differ = differences(failuresOf(engine.run(view, diagnostics)), failuresOf(g, failed));
    if (!differ.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(differ));
        state.SkipWithError(qPrintable(differ));
    }
    state.counters["errors"] = double(errors);
    state.counters["terms/s"] = m.ours > 0 ? g.termsPerReport / m.ours : 0;
}

void BM_BuildPlan(benchmark::State& state)
{
    const Generated& g = generated();
    bench::compare(
        state,
        [&] {
            controls::ControlPlan plan(Decimal(12), g.rules, g.tables);
            benchmark::DoNotOptimize(&plan);
        },
        [&] {
            controls::ControlRules copy = g.rules;
            benchmark::DoNotOptimize(&copy);
        });
}

} // namespace

BENCHMARK(BM_ControlOneReport)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildPlan)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCH_MAIN()
