#pragma once
// What every benchmark of ours shares: timing one run, the median of runs, running our work
// and the plain alternative in turn, and the cost of one fdatasync on the disk the files lie
// on (it swings from a fraction of a millisecond to several: a benchmark that writes durably
// prints it beside its figures).
//
//   void BM_Something(benchmark::State& state)
//   {
//       bench::compare(state, [&] { ours(); }, [&] { plain(); });   // median_ms, direct_ms, ratio
//       bench::reportSyncCost(state, folder);                       // fdatasync_ms
//   }
//   BENCHMARK(BM_Something)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

#include "platform/Table.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <chrono>
#include <vector>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace bench {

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

// Runs ours and the plain work in turn, each iteration; the benchmark's time is ours.
template <class Ours, class Plain> void compare(benchmark::State& state, Ours&& ours, Plain&& plain)
{
    std::vector<double> a, b;
    for (auto _ : state) {
        a.push_back(seconds(ours));
        b.push_back(seconds(plain));
        state.SetIterationTime(a.back());
    }
    state.counters["median_ms"] = median(a) * 1000;
    state.counters["direct_ms"] = median(b) * 1000;
    state.counters["ratio"] = median(b) > 0 ? median(a) / median(b) : 0;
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

// The region the benchmarks generate: institution i (0-based) lies in district i % 40 + 1 and
// has the code 100 * district + n, n counting from 1 within its district; its reports are of
// form 12 of 2025, 100 rows of 30 values (or 8 kinds of institution where kinds count).
namespace region {
inline constexpr int Institutions = 2000;
inline constexpr int Districts = 40;
inline constexpr int Kinds = 8;
inline constexpr int RowsPerReport = 100;
inline constexpr int Values = 30;
inline constexpr int Year = 2025;
inline constexpr int Form = 12;
inline int districtOf(int i)
{
    return i % Districts + 1;
}
inline int codeOf(int i)
{
    return districtOf(i) * 100 + i / Districts + 1;
}
} // namespace region

} // namespace bench
