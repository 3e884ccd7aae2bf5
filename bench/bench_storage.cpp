// The storage layer against the same work done directly with the sqlite3 C API on the same
// file with the same settings: key-order scans of a million report rows, 100,000 lookups by
// a unique key, 20,000 one-row seeks, bulk reads that sum the values of institutions, of
// districts and of the whole file in row order, and the entry's save of one 500-row report
// against the same delete and inserts in one transaction. Every benchmark reports its time per run of the
// layer, the direct time
// ("direct_ms") and their ratio; the durable write also the cost of one fdatasync.
//
// The file of a million rows (or KELVARO_BENCH_RECORDS) is built once in the run's own folder.

#include "BenchSupport.h"
#include "PlainSave.h"
#include "data/Reports.h"
#include "entry/ReportStore.h"
#include "platform/Table.h"
#include "platform/TableBulkRead.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

using namespace platform;

namespace {

// The report-data record as the dictionary declares it.
using Otchet = dict::otchet;

constexpr int RowsPerReport = 500;
const int Institutions = bench::institutions(2000, RowsPerReport);
constexpr int TableCode(int row)
{
    return 1000 + (row - 1) / 50 * 1000;
}

Otchet reportRow(int uch, int row)
{
    Otchet r;
    r.CODREG = uch % 40 + 1;
    r.CODUCH = uch;
    r.CODTAB = TableCode(row);
    r.UNICODSTR = row;
    for (int i = 0; i < 15; ++i) // most tables fill half the columns
        r.DATA[i] = Decimal::fromScaled((uch * 31 + row * 17 + i * 7) % 100000, 2);
    return r;
}

QString benchFolder()
{
    return bench::folder(QStringLiteral("storage"));
}

QString benchFile()
{
    return benchFolder() + QStringLiteral("/F0001.dat");
}

const QString& dataFile()
{
    static const QString path = [] {
        const QString p = benchFile();
        if (!bench::holdsRecords<Otchet>(p, std::int64_t(Institutions) * RowsPerReport)) {
            std::fprintf(stderr, "building %s (%d rows)...\n", qPrintable(p), Institutions * RowsPerReport);
            QFile::remove(p);
            Table<Otchet> t(p);
            t.open();
            Transaction tx(t);
            for (int uch = 1; uch <= Institutions; ++uch)
                for (int row = 1; row <= RowsPerReport; ++row)
                    t.add(reportRow(uch, row));
            tx.commit();
        }
        return p;
    }();
    return path;
}

// The direct side: a plain connection with the layer's settings, and the same struct filled
// from the columns.
class Direct
{
public:
    Direct()
        : m_db(bench::open(QFile::encodeName(dataFile()), SQLITE_OPEN_READWRITE,
                           "PRAGMA cache_size = -16384; PRAGMA secure_delete = FAST"))
    {
        sqlite3_busy_timeout(m_db, 10000);
    }
    ~Direct() { sqlite3_close_v2(m_db); }
    Direct(const Direct&) = delete;
    Direct& operator=(const Direct&) = delete;
    sqlite3* db() const { return m_db; }
    sqlite3_stmt* prepare(const char* sql) const
    {
        return bench::prepare(m_db, sql, SQLITE_PREPARE_PERSISTENT);
    }
    static void read(sqlite3_stmt* st, Otchet& r)
    {
        r.CODREG = sqlite3_column_int(st, 1);
        r.CODUCH = sqlite3_column_int(st, 2);
        r.CODTAB = Decimal::fromScaled(sqlite3_column_int64(st, 3), 0);
        r.UNICODSTR = sqlite3_column_int(st, 4);
        for (int i = 0; i < 30; ++i)
            r.DATA[i] = Decimal::fromScaled(sqlite3_column_int64(st, 5 + i), 2);
    }

private:
    sqlite3* m_db = nullptr;
};

const char* const Columns =
    "recno, CODREG, CODUCH, CODTAB, UNICODSTR, DATA1, DATA2, DATA3, DATA4, DATA5, DATA6, DATA7, "
    "DATA8, DATA9, DATA10, DATA11, DATA12, DATA13, DATA14, DATA15, DATA16, DATA17, DATA18, "
    "DATA19, DATA20, DATA21, DATA22, DATA23, DATA24, DATA25, DATA26, DATA27, DATA28, DATA29, DATA30";

const char* const SumColumns =
    "recno, UNICODSTR, DATA1, DATA2, DATA3, DATA4, DATA5, DATA6, DATA7, DATA8, DATA9, DATA10, DATA11, "
    "DATA12, DATA13, DATA14, DATA15, DATA16, DATA17, DATA18, DATA19, DATA20, DATA21, DATA22, DATA23, "
    "DATA24, DATA25, DATA26, DATA27, DATA28, DATA29, DATA30";

using bench::compare;

void scanByKey(benchmark::State& state, int key, const char* orderBy)
{
    Table<Otchet> t(dataFile());
    t.open();
    Direct direct;
    const QByteArray sql = QByteArray("SELECT ") + Columns + " FROM records ORDER BY " + orderBy;
    sqlite3_stmt* st = direct.prepare(sql.constData());
    std::int64_t n = 0, m = 0;
    compare(
        state,
        [&] {
            Otchet r;
            t.setKey(key);
            while (t.next(r))
                ++n;
            benchmark::DoNotOptimize(r);
        },
        [&] {
            Otchet r;
            while (bench::row(st)) {
                Direct::read(st, r);
                ++m;
            }
            sqlite3_reset(st);
            benchmark::DoNotOptimize(r);
        });
    sqlite3_finalize(st);
    if (n != m)
        state.SkipWithError("the two scans read different counts");
    state.counters["records"] = double(n) / double(state.iterations());
}

void BM_ScanByUniqueKey(benchmark::State& state)
{
    scanByKey(state, Otchet::KEYCODUCH, "CODUCH, UNICODSTR, recno");
}

void BM_ScanByDupKey(benchmark::State& state)
{
    scanByKey(state, Otchet::KEYCODREG, "CODREG, UNICODSTR, recno");
}

// Rows of the file picked at random, the same for every run.
std::vector<Otchet> randomRows(int n, std::uint32_t seed)
{
    std::vector<Otchet> rows;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        rows.push_back(reportRow(int(seed % Institutions) + 1, int((seed >> 12) % RowsPerReport) + 1));
    }
    return rows;
}

void BM_GetByUniqueKey(benchmark::State& state)
{
    constexpr int Gets = 100000;
    const std::vector<Otchet> probes = randomRows(Gets, 12345);
    Table<Otchet> t(dataFile());
    t.open();
    Direct direct;
    const QByteArray sql = QByteArray("SELECT ") + Columns +
                           " FROM records WHERE CODUCH = ?1 AND CODTAB = ?2 AND UNICODSTR = ?3";
    sqlite3_stmt* st = direct.prepare(sql.constData());
    int found = 0;
    compare(
        state,
        [&] {
            for (Otchet r : probes)
                found += t.get(Otchet::KEYCODTAB, r);
        },
        [&] {
            Otchet r;
            for (const Otchet& p : probes) {
                sqlite3_bind_int(st, 1, p.CODUCH);
                sqlite3_bind_int64(st, 2, p.CODTAB.toScaled(0));
                sqlite3_bind_int(st, 3, p.UNICODSTR);
                if (bench::row(st))
                    Direct::read(st, r);
                sqlite3_reset(st);
            }
            benchmark::DoNotOptimize(r);
        });
    sqlite3_finalize(st);
    if (found != Gets * int(state.iterations()))
        state.SkipWithError("a lookup found nothing");
}

// The entry's whole-report save (ReportStore::saveWhole) of one of 50 institutions, against
// plain SQLite opening the file for each save as ours does and doing the same delete and
// inserts (bench/PlainSave.h): ours replaces the report, then the plain side replaces it again,
// so that both delete and add 500 rows.
void BM_ReplaceReport(benchmark::State& state)
{
    const QString file = dataFile();
    const QByteArray path = QFile::encodeName(file);
    const entry::ReportStore store(file);
    constexpr int Replaced = 50;
    std::vector<dict::ReportRows> reports(Replaced + 1);
    for (int u = 1; u <= Replaced; ++u)
        for (int row = 1; row <= RowsPerReport; ++row) {
            const Otchet r = reportRow(u, row);
            dict::QSU& q = reports[size_t(u)].emplace_back();
            q.UNICODSTR = r.UNICODSTR;
            q.CODTABL = r.CODTAB;
            std::copy(std::begin(r.DATA), std::end(r.DATA), q.DATA.begin());
        }
    int uch = 0, ours = 0, plain = 0;
    compare(
        state,
        [&] {
            const int u = uch++ % Replaced + 1;
            ours = store.saveWhole(u, u % 40 + 1, reports[size_t(u)]);
        },
        [&] {
            const int u = (uch - 1) % Replaced + 1;
            plain = bench::plainSaveWhole(path, u, u % 40 + 1, reports[size_t(u)]);
        });
    if (ours != RowsPerReport || plain != RowsPerReport)
        state.SkipWithError("a save did not add the whole report");
    bench::reportSyncCost(state, benchFolder());
}

// One-row seeks: the first row of an institution at or after a row id, 20,000 times.
void BM_SeekOneRow(benchmark::State& state)
{
    const std::vector<Otchet> probes = randomRows(20000, 777);
    Table<Otchet> t(dataFile());
    t.open(Access::Read);
    Direct direct;
    const QByteArray sql = QByteArray("SELECT ") + Columns +
                           " FROM records WHERE (CODUCH, UNICODSTR) >= (?1, ?2)"
                           " ORDER BY CODUCH, UNICODSTR, recno LIMIT 1";
    sqlite3_stmt* st = direct.prepare(sql.constData());
    std::int64_t ours = 0, theirs = 0;
    compare(
        state,
        [&] {
            Otchet r;
            for (const Otchet& p : probes) {
                t.setKeyFrom(Otchet::KEYCODUCH, p);
                if (t.next(r))
                    ours += r.UNICODSTR;
            }
        },
        [&] {
            Otchet r;
            for (const Otchet& p : probes) {
                sqlite3_bind_int(st, 1, p.CODUCH);
                sqlite3_bind_int(st, 2, p.UNICODSTR);
                if (bench::row(st)) {
                    Direct::read(st, r);
                    theirs += r.UNICODSTR;
                }
                sqlite3_reset(st);
            }
        });
    sqlite3_finalize(st);
    if (ours != theirs)
        state.SkipWithError("the two seeks found different rows");
}

using Sums = std::array<Decimal, 30>;

// Both sides sum the 30 values of every row the same way.
void addRow(Sums& sums, const BulkRow& row)
{
    for (int k = 0; k < 30; ++k)
        sums[size_t(k)] += row.decimal(1 + k);
}

void addRow(Sums& sums, sqlite3_stmt* st)
{
    for (int k = 0; k < 30; ++k)
        sums[size_t(k)] += Decimal::fromRaw(sqlite3_column_int64(st, 2 + k) * 10);
}

// Sums the values of each range of `key` given by `values` (one component each), on both sides.
void sumRanges(benchmark::State& state, int key, const char* where, const char* orderBy,
               const std::vector<int>& values)
{
    Table<Otchet> t(dataFile());
    t.open(Access::Read);
    BulkRead read(t, key, {"UNICODSTR", "DATA"});
    Direct direct;
    const QByteArray sql =
        QByteArray("SELECT ") + SumColumns + " FROM records WHERE " + where + " = ?1 ORDER BY " + orderBy;
    sqlite3_stmt* st = direct.prepare(sql.constData());
    Sums ours{}, theirs{};
    std::int64_t rows = 0;
    compare(
        state,
        [&] {
            for (int v : values)
                rows += read.equal({v}, [&](const BulkRow& row) { addRow(ours, row); });
        },
        [&] {
            for (int v : values) {
                sqlite3_bind_int(st, 1, v);
                while (bench::row(st))
                    addRow(theirs, st);
                sqlite3_reset(st);
            }
        });
    sqlite3_finalize(st);
    if (ours != theirs)
        state.SkipWithError("the two sums differ");
    state.counters["rows"] = double(rows) / double(state.iterations());
}

// Consolidation by institution: 200 institutions of the file, one range each.
void BM_BulkSumByInstitution(benchmark::State& state)
{
    std::vector<int> institutions;
    for (int u = 7; u <= Institutions; u += std::max(1, Institutions / 200))
        institutions.push_back(u);
    sumRanges(state, Otchet::KEYCODUCH, "CODUCH", "CODUCH, UNICODSTR, recno", institutions);
}

// Consolidation by district: 5 of the 40 districts.
void BM_BulkSumByDistrict(benchmark::State& state)
{
    sumRanges(state, Otchet::KEYCODREG, "CODREG", "CODREG, UNICODSTR, recno", {3, 11, 19, 27, 35});
}

// The whole file in row order, summed per row id.
void BM_BulkSumWholeFileByRow(benchmark::State& state)
{
    Table<Otchet> t(dataFile());
    t.open(Access::Read);
    BulkRead read(t, Otchet::KEYCODSTR, {"UNICODSTR", "DATA"});
    Direct direct;
    const QByteArray sql = QByteArray("SELECT ") + SumColumns + " FROM records ORDER BY UNICODSTR, recno";
    sqlite3_stmt* st = direct.prepare(sql.constData());
    std::vector<Sums> ours(RowsPerReport + 1), theirs(RowsPerReport + 1);
    compare(
        state, [&] { read.all([&](const BulkRow& row) { addRow(ours[size_t(row.integer(0))], row); }); },
        [&] {
            while (bench::row(st))
                addRow(theirs[size_t(sqlite3_column_int(st, 1))], st);
            sqlite3_reset(st);
        });
    sqlite3_finalize(st);
    if (ours != theirs)
        state.SkipWithError("the two sums differ");
}

} // namespace

BENCHMARK_CHECKED(BM_ScanByUniqueKey)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CHECKED(BM_ScanByDupKey)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CHECKED(BM_GetByUniqueKey)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CHECKED(BM_ReplaceReport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK_CHECKED(BM_SeekOneRow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK_CHECKED(BM_BulkSumByInstitution)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK_CHECKED(BM_BulkSumByDistrict)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CHECKED(BM_BulkSumWholeFileByRow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

BENCH_MAIN()
