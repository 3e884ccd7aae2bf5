#pragma once
// What every benchmark of ours shares: timing one run, the median of runs, running our work
// and the plain alternative in turn, the folder of the run's files, the size of the region, and
// the cost of one fdatasync on the disk the files lie on (it swings from a fraction of a
// millisecond to several: a benchmark that writes durably prints it beside its figures).
//
//   void BM_Something(benchmark::State& state)
//   {
//       bench::compare(state, [&] { ours(); }, [&] { plain(); });   // median_ms, direct_ms, ratio
//       bench::reportSyncCost(state, folder);                       // fdatasync_ms
//   }
//   BENCHMARK(BM_Something)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
//
// KELVARO_BENCH_RECORDS=1000000 makes every main benchmark's file of that many records.
//
// Every bench ends in BENCH_MAIN() (or calls bench::runAll from a main of its own): a check that
// fails with SkipWithError then makes the program exit non-zero, and `make bench` stops there.
//
// A statement that fails, on either side, fails its benchmark the same way: the plain side runs
// its SQL through bench::open, exec, prepare and row, which throw bench::Failure, our side throws
// FileError, and a benchmark registered with BENCHMARK_CHECKED ends with the text of either as
// its error, never timing a side that did nothing.
//
//   sqlite3_stmt* st = bench::prepare(db, "SELECT ...");
//   while (bench::row(st)) ...
//   BENCHMARK_CHECKED(BM_Something)->UseManualTime()->Iterations(20);

#include "platform/Table.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace bench {

// A statement of the plain side that failed, with SQLite's reason.
class Failure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void fail(sqlite3* db, const char* sql)
{
    throw Failure(std::string(sql).substr(0, 100) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// Runs statements that give no rows.
inline void exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(db, sql);
}

// A connection of the plain side to `path`, set up by the statements `setup`.
inline sqlite3* open(const QByteArray& path, int flags, const char* setup)
{
    sqlite3* db = nullptr;
    try {
        if (sqlite3_open_v2(path.constData(), &db, flags, nullptr) != SQLITE_OK)
            fail(db, QByteArray("open " + path).constData());
        exec(db, setup);
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    return db;
}

inline sqlite3_stmt* prepare(sqlite3* db, const char* sql, unsigned flags = 0)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, flags, &st, nullptr) != SQLITE_OK)
        fail(db, sql);
    return st;
}

// Steps the statement: true at a row, false when it is done.
inline bool row(sqlite3_stmt* st)
{
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        fail(sqlite3_db_handle(st), sqlite3_sql(st));
    return rc == SQLITE_ROW;
}

// The benchmark `Body` with a failed statement of either side as its error.
template <void (*Body)(benchmark::State&)> void checked(benchmark::State& state)
{
    try {
        Body(state);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

template <class F> double seconds(F&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Medians
{
    double ours = 0, plain = 0; // seconds
};

// The times of ours and of the plain work, one pair an iteration: their medians, and the
// median of the pairs' ratios (the machine's load swings more between iterations than between
// the two of one pair, so one slow iteration cannot decide the figure).
inline Medians report(benchmark::State& state, const std::vector<double>& ours,
                      const std::vector<double>& plain)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size() && i < plain.size(); ++i)
        if (plain[i] > 0)
            ratios.push_back(ours[i] / plain[i]);
    const Medians m{median(ours), median(plain)};
    state.counters["median_ms"] = m.ours * 1000;
    state.counters["direct_ms"] = m.plain * 1000;
    state.counters["ratio"] = median(ratios);
    return m;
}

// Whether each side starts with the memory freed before it handed back to the system.
// Whether the allocator gives memory back on its own depends on where the last blocks of the
// heap happen to lie, so work that fills a large page cache runs at one speed or at half of it
// from one run of the benchmark to the next; given back each time, every side starts as in a
// fresh process, and the figure stays put.
enum class Memory { AsLeft, Returned };

inline void returnFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// Runs ours and the plain work in turn, each iteration; the benchmark's time is ours.
template <class Ours, class Plain>
Medians compare(benchmark::State& state, Ours&& ours, Plain&& plain, Memory memory = Memory::AsLeft)
{
    std::vector<double> a, b;
    for (auto _ : state) {
        if (memory == Memory::Returned)
            returnFreedMemory();
        a.push_back(seconds(ours));
        if (memory == Memory::Returned)
            returnFreedMemory();
        b.push_back(seconds(plain));
        state.SetIterationTime(a.back());
    }
    return report(state, a, b);
}

// The folder `name` in a folder of this run's own under the temporary folder (TMPDIR), removed
// when the run ends: two runs at once never use or rebuild each other's files.
inline QString folder(const QString& name)
{
    static QTemporaryDir run(QDir::tempPath() + QStringLiteral("/kelvaro-bench-XXXXXX"));
    if (!run.isValid()) {
        std::fprintf(stderr, "no folder for the run's files in %s\n", qPrintable(QDir::tempPath()));
        std::exit(1);
    }
    const QString f = run.path() + QLatin1Char('/') + name;
    QDir().mkpath(f);
    return f;
}

// The institutions of a benchmark's region: `byDefault`, or with KELVARO_BENCH_RECORDS set as
// many as make its main file of that many records, `recordsEach` an institution (at least one).
inline int institutions(int byDefault, std::int64_t recordsEach)
{
    const char* records = std::getenv("KELVARO_BENCH_RECORDS");
    const long long n = records ? std::atoll(records) : 0;
    if (n <= 0 || recordsEach <= 0)
        return byDefault;
    return int(std::max<long long>(1, n / recordsEach));
}

// Institution i (0-based) of `count` lies in district i % districts + 1 and has the code
// stride * district + n, n counting from 1 within its district, the stride the least of 100,
// 1000, ... that leaves room for every institution of a district.
inline int codeStride(int count, int districts)
{
    const int perDistrict = (count + districts - 1) / districts;
    int stride = 100;
    while (stride <= perDistrict)
        stride *= 10;
    return stride;
}
inline int institutionCode(int i, int count, int districts)
{
    return (i % districts + 1) * codeStride(count, districts) + i / districts + 1;
}

// The median of 20 fdatasync calls after a small write to a file in `folder`, in ms.
inline double syncCostMs(const QString& folder)
{
    const QString path = folder + QStringLiteral("/sync-probe");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return -1;
    std::vector<double> times;
    for (int i = 0; i < 20; ++i) {
        f.write("x", 1);
        f.flush();
#ifdef Q_OS_UNIX
        times.push_back(seconds([&] { ::fdatasync(f.handle()); }));
#endif
    }
    f.close();
    QFile::remove(path);
    return median(times) * 1000;
}

inline void reportSyncCost(benchmark::State& state, const QString& folder)
{
    state.counters["fdatasync_ms"] = syncCostMs(folder);
}

// Makes the table file anew with these records, in one transaction.
template <class Record> void writeTable(const QString& path, const std::vector<Record>& records)
{
    QFile::remove(path);
    platform::Table<Record> t(path);
    t.open();
    platform::Transaction tx(t);
    for (const Record& r : records)
        t.add(r);
    tx.commit();
    t.close();
}

// Whether the table file a benchmark built before holds all its records (a build that was
// stopped is made again).
template <class Record> bool holdsRecords(const QString& path, std::int64_t records)
{
    if (!QFileInfo::exists(path))
        return false;
    try {
        platform::Table<Record> t(path);
        t.setMayCreate(false);
        t.open();
        return t.records() == records;
    } catch (const platform::FileError&) {
        return false;
    }
}

// The region the benchmarks generate: 2,000 institutions (a file of 200,000 records) in 40
// districts, coded as `institutionCode` says; their reports are of form 12 of 2025, 100 rows
// of 30 values (or 8 kinds of institution where kinds count).
namespace region {
inline constexpr int Districts = 40;
inline constexpr int Kinds = 8;
inline constexpr int RowsPerReport = 100;
inline constexpr int Values = 30;
inline constexpr int Year = 2025;
inline constexpr int Form = 12;
inline const int Institutions = institutions(2000, RowsPerReport);
inline int districtOf(int i)
{
    return i % Districts + 1;
}
inline int codeOf(int i)
{
    return institutionCode(i, Institutions, Districts);
}
inline int districtOfCode(int code)
{
    return code / codeStride(Institutions, Districts);
}
} // namespace region

// Passes every report on to the reporter that shows it and keeps the runs whose check failed:
// Google Benchmark itself exits 0 after a SkipWithError, so a failed comparison would look
// like a measured one to whatever runs the benches in turn.
class CheckedReporter : public benchmark::BenchmarkReporter
{
public:
    explicit CheckedReporter(benchmark::BenchmarkReporter& shown) : shown(shown) {}

    bool ReportContext(const Context& context) override { return shown.ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.error_occurred)
                failed.push_back(run.benchmark_name() + ": " + run.error_message);
        shown.ReportRuns(runs);
    }
    void Finalize() override { shown.Finalize(); }

    std::vector<std::string> failed;

private:
    benchmark::BenchmarkReporter& shown;
};

// Runs the benchmarks the command line chooses; 0 when every one's check held, 1 when one
// failed or an argument was not understood.
inline int runAll(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The display the flags choose (--benchmark_format); the library keeps it to the end.
    CheckedReporter reporter(*benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.failed.empty())
        return 0;
    std::fprintf(stderr, "%zu benchmark(s) failed their check:\n", reporter.failed.size());
    for (const std::string& f : reporter.failed)
        std::fprintf(stderr, "  %s\n", f.c_str());
    return 1;
}

} // namespace bench

#define BENCHMARK_CHECKED(body) BENCHMARK(bench::checked<body>)->Name(#body)

#define BENCH_MAIN()                                                                                         \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        return bench::runAll(argc, argv);                                                                    \
    }
