// The report designer's computation (`ComputeDesignReport`) on a form file of 200,000 records
// (2,000 institutions of 40 districts and 8 kinds, 100 rows, 30 values) with 10, 120, 121 and
// 1,000 cells, by institutions (breakdown 2) and by kinds (breakdown 3). Each against the plain
// way on the same file: one SQL query per row of the cells ("SELECT CODUCH, SUM(DATAk), ...
// WHERE UNICODSTR = ? GROUP BY CODUCH", for kinds joined with the institutions' file and grouped
// by their kind), opened with the layer's settings and run through the sqlite3 C API. Both
// give every cell's sum per result row; the bench checks that the totals agree.
// Reports our time ("median_ms"), the queries' ("direct_ms") and their ratio.
//
// The program folder is built once in the run's own folder.

#include "BenchSupport.h"
#include "data/Installation.h"
#include "data/Reports.h"
#include "data/YearFiles.h"
#include "platform/Table.h"
#include "shell/SelectListTables.h"
#include "svod/DesignCompute.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <cstdio>
#include <map>

using namespace platform;
using namespace bench::region;

namespace {

void buildReports(const QString& path)
{
    QFile::remove(path);
    Table<dict::otchet> t(path);
    t.open();
    Transaction tx(t);
    for (int row = 1; row <= RowsPerReport; ++row)
        for (int i = 0; i < Institutions; ++i) {
            dict::otchet OTC;
            OTC.CODUCH = codeOf(i);
            OTC.CODREG = districtOf(i);
            OTC.CODTAB = 1000;
            OTC.UNICODSTR = row;
            for (int c = 0; c < Values; ++c)
                OTC.DATA[c] = Decimal::fromScaled((i * 31 + row * 17 + c * 7) % 1000000, 2);
            t.add(OTC);
        }
    tx.commit();
    t.close();
}

svod::SwodDirectory directory()
{
    svod::SwodDirectory d;
    for (int i = 0; i < Institutions; ++i) {
        dict::boln b;
        b.UNICOD = codeOf(i);
        b.CODREG = districtOf(i);
        b.VID = i % Kinds + 1;
        b.SEL = 1 + i % 2;
        b.S = QStringLiteral("3");
        b.NAZV = QStringLiteral("Учреждение %1").arg(b.UNICOD);
        d.boln[b.UNICOD] = b;
    }
    for (int k = 1; k <= Districts; ++k)
        d.districts[k] = QStringLiteral("Район %1").arg(k);
    for (int k = 1; k <= Kinds; ++k)
        d.kinds[k] = QStringLiteral("Вид %1").arg(k);
    return d;
}

void buildBoln(const QString& path, const svod::SwodDirectory& d)
{
    QFile::remove(path);
    Table<dict::boln> t(path);
    t.open();
    Transaction tx(t);
    for (const auto& [code, b] : d.boln)
        t.add(b);
    tx.commit();
    t.close();
}

const QString& programFolder()
{
    static const QString folder = [] {
        const QString f = bench::folder(QStringLiteral("design"));
        QDir().mkpath(f + QStringLiteral("/%1").arg(Year));
        const QString p = SetYearFileNames(f, Year, Form).PATHOTCHET;
        if (!bench::holdsRecords<dict::otchet>(p, std::int64_t(Institutions) * RowsPerReport)) {
            std::fprintf(stderr, "building %s (%d records)...\n", qPrintable(p),
                         Institutions * RowsPerReport);
            buildReports(p);
        }
        const QString b = Table<dict::boln>(shell::installationTable(f, "boln")).path();
        if (!bench::holdsRecords<dict::boln>(b, Institutions))
            buildBoln(b, directory());
        return f;
    }();
    return folder;
}

// Cell i: row i % 100 + 1, column i / 100 % 30 + 1.
svod::DesignCells cellsOf(int n)
{
    svod::DesignCells cells;
    for (int i = 0; i < n; ++i) {
        svod::QW c;
        c.YEAR = Year;
        c.FORMA = Form;
        c.UNICODSTR = i % RowsPerReport + 1;
        c.GR = i / RowsPerReport % Values + 1;
        cells.push_back(c);
    }
    return cells;
}

// The plain way: per row of the cells one query summing its columns by institution or kind.
std::vector<std::int64_t> plainTotals(const svod::DesignCells& cells, bool byKind)
{
    const QString otchet = SetYearFileNames(programFolder(), Year, Form).PATHOTCHET;
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(otchet).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_exec(db, "PRAGMA cache_size = -16384", nullptr, nullptr, nullptr);
    if (byKind) {
        const Table<dict::boln> boln(shell::installationTable(programFolder(), "boln"));
        const QByteArray attach = "ATTACH DATABASE '" + QFile::encodeName(boln.path()) + "' AS b";
        sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr);
    }
    std::map<int, std::vector<int>> columnsOf; // row -> cell indexes
    for (int i = 0; i < int(cells.size()); ++i)
        columnsOf[cells[std::size_t(i)].UNICODSTR].push_back(i);
    std::vector<std::int64_t> totals(cells.size());
    std::map<std::pair<int, int>, std::int64_t> perRow; // (row key, cell) -> sum
    for (const auto& [row, idx] : columnsOf) {
        QByteArray sql = byKind ? "SELECT b.VID" : "SELECT r.CODUCH";
        for (int i : idx)
            sql += ", SUM(r.DATA" + QByteArray::number(cells[std::size_t(i)].GR) + ")";
        sql += byKind ? " FROM records r JOIN b.records b ON b.UNICOD = r.CODUCH WHERE r.UNICODSTR = ?1 "
                        "GROUP BY b.VID"
                      : " FROM records r WHERE r.UNICODSTR = ?1 GROUP BY r.CODUCH";
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        sqlite3_bind_int(st, 1, row);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const int key = sqlite3_column_int(st, 0);
            for (int k = 0; k < int(idx.size()); ++k) {
                const std::int64_t v = sqlite3_column_int64(st, k + 1);
                perRow[{key, idx[std::size_t(k)]}] += v;
                totals[std::size_t(idx[std::size_t(k)])] += v;
            }
        }
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    benchmark::DoNotOptimize(perRow);
    return totals;
}

void run(benchmark::State& state, svod::Breakdown breakdown)
{
    const QString& folder = programFolder();
    static const svod::SwodDirectory d = directory();
    const svod::DesignCells cells = cellsOf(int(state.range(0)));
    svod::DesignComputed ours;
    std::vector<std::int64_t> plain;
    bench::compare(
        state,
        [&] {
            svod::DesignCells c = cells;
            Diagnostics diagnostics;
            const auto source = svod::designFileSource(folder, diagnostics);
            ours =
                svod::ComputeDesignReport(c, breakdown, svod::SubTotals::None, {}, d, *source, diagnostics);
        },
        [&] { plain = plainTotals(cells, breakdown == svod::Breakdown::Kinds); });
    for (std::size_t c = 0; c < cells.size(); ++c)
        if (ours.totals[c].toScaled(2) != plain[c]) {
            state.SkipWithError("the totals differ from the queries'");
            return;
        }
}

void BM_DesignInstitutions(benchmark::State& state)
{
    run(state, svod::Breakdown::Institutions);
}

void BM_DesignKinds(benchmark::State& state)
{
    run(state, svod::Breakdown::Kinds);
}

} // namespace

BENCHMARK(BM_DesignInstitutions)
    ->Arg(10)
    ->Arg(120)
    ->Arg(121)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(BM_DesignKinds)
    ->Arg(10)
    ->Arg(120)
    ->Arg(121)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

BENCH_MAIN()
