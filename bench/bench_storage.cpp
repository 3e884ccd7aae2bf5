// The storage layer against the same work done directly with the sqlite3 C API on the same
// file: a key-order scan of a million report rows, 100,000 lookups by a unique key, and
// replacing one 500-row report in one transaction. Every benchmark reports its time per
// run of the layer, the direct time ("direct_ms") and their ratio.
//
// The million-row file is built once in the temporary folder and kept for later runs.

#include "data/Reports.h"
#include "platform/Table.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace platform;

namespace {

// The report-data record as the dictionary declares it.
using Otchet = dict::otchet;

constexpr int Institutions = 2000;
constexpr int RowsPerReport = 500;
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

QString benchFile()
{
    const QString folder = QDir::tempPath() + QStringLiteral("/kelvaro-bench-storage");
    QDir().mkpath(folder);
    return folder + QStringLiteral("/F0001.dat");
}

bool usable(const QString& path)
{
    if (!QFileInfo::exists(path))
        return false;
    try {
        Table<Otchet> t(path);
        t.setMayCreate(false);
        t.open();
        return t.records() == std::int64_t(Institutions) * RowsPerReport;
    } catch (const FileError&) {
        return false;
    }
}

const QString& dataFile()
{
    static const QString path = [] {
        const QString p = benchFile();
        if (!usable(p)) {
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

// The direct side: a plain connection and the same struct filled from the columns.
class Direct
{
public:
    Direct()
    {
        sqlite3_open_v2(QFile::encodeName(dataFile()).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(m_db, 10000);
    }
    ~Direct() { sqlite3_close_v2(m_db); }
    sqlite3* db() const { return m_db; }
    sqlite3_stmt* prepare(const char* sql) const
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
        return st;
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

using Clock = std::chrono::steady_clock;

template <class F> double seconds(F&& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs the layer's and the direct work in turn; the layer's time is the benchmark's.
template <class Layer, class Plain> void compare(benchmark::State& state, Layer&& layer, Plain&& plain)
{
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        ours.push_back(seconds(layer));
        theirs.push_back(seconds(plain));
        state.SetIterationTime(ours.back());
    }
    state.counters["median_ms"] = median(ours) * 1000;
    state.counters["direct_ms"] = median(theirs) * 1000;
    state.counters["ratio"] = median(ours) / median(theirs);
}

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
            while (sqlite3_step(st) == SQLITE_ROW) {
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

void BM_GetByUniqueKey(benchmark::State& state)
{
    constexpr int Gets = 100000;
    std::vector<Otchet> probes;
    std::uint32_t seed = 12345;
    for (int i = 0; i < Gets; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int uch = int(seed % Institutions) + 1;
        const int row = int((seed >> 12) % RowsPerReport) + 1;
        probes.push_back(reportRow(uch, row));
    }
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
                if (sqlite3_step(st) == SQLITE_ROW)
                    Direct::read(st, r);
                sqlite3_reset(st);
            }
            benchmark::DoNotOptimize(r);
        });
    sqlite3_finalize(st);
    if (found != Gets * int(state.iterations()))
        state.SkipWithError("a lookup found nothing");
}

void BM_ReplaceReport(benchmark::State& state)
{
    Table<Otchet> t(dataFile());
    t.open();
    Direct direct;
    const QByteArray insert = QByteArray("INSERT INTO records(") + (Columns + 7) + ") VALUES(" +
                              QByteArray("?,").repeated(33) + "?)";
    sqlite3_stmt* del = direct.prepare("DELETE FROM records WHERE CODUCH = ?1");
    sqlite3_stmt* ins = direct.prepare(insert.constData());
    int uch = 0;
    compare(
        state,
        [&] {
            const int u = uch++ % 50 + 1;
            Transaction tx(t);
            Otchet r = reportRow(u, -32768);
            t.setKeyFrom(Otchet::KEYCODUCH, r);
            while (t.next(r) && r.CODUCH == u)
                t.remove();
            for (int row = 1; row <= RowsPerReport; ++row)
                t.add(reportRow(u, row));
            tx.commit();
        },
        [&] {
            const int u = uch % 50 + 1 + 1000;
            sqlite3_exec(direct.db(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            sqlite3_bind_int(del, 1, u);
            sqlite3_step(del);
            sqlite3_reset(del);
            for (int row = 1; row <= RowsPerReport; ++row) {
                const Otchet r = reportRow(u, row);
                sqlite3_bind_int(ins, 1, r.CODREG);
                sqlite3_bind_int(ins, 2, r.CODUCH);
                sqlite3_bind_int64(ins, 3, r.CODTAB.toScaled(0));
                sqlite3_bind_int(ins, 4, r.UNICODSTR);
                for (int i = 0; i < 30; ++i)
                    sqlite3_bind_int64(ins, 5 + i, r.DATA[i].toScaled(2));
                sqlite3_step(ins);
                sqlite3_reset(ins);
            }
            sqlite3_exec(direct.db(), "COMMIT", nullptr, nullptr, nullptr);
        });
    sqlite3_finalize(del);
    sqlite3_finalize(ins);
}

} // namespace

BENCHMARK(BM_ScanByUniqueKey)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ScanByDupKey)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GetByUniqueKey)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReplaceReport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

BENCHMARK_MAIN();
