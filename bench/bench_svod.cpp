// The sums of a consolidated report (`SumSwodOtchet`) on a form file of 200,000 records (2,000
// institutions of 40 districts, 100 rows, 30 values) over the three scopes: the whole file,
// one district and 500 marked institutions. Each against one SQL query that computes the same
// sums on the same file ("SELECT UNICODSTR, SUM(DATA1), ... GROUP BY UNICODSTR" with the
// scope's condition), opened with the layer's settings and run through the sqlite3 C API.
// Reports our time ("median_ms"), the query's ("direct_ms") and the median ratio of the two in
// one iteration; the two run in turn, each first every other time.
//
// The program folder is built once in the run's own folder.

#include "BenchSupport.h"
#include "data/Reports.h"
#include "data/YearFiles.h"
#include "platform/Table.h"
#include "svod/SwodSums.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdio>

using namespace platform;
using namespace bench::region;

namespace {

constexpr int District = 7;
constexpr int Marked = 500;

// Every fourth institution.
std::vector<int> markedCodes()
{
    std::vector<int> codes;
    for (int i = 0; i < Institutions && int(codes.size()) < Marked; i += std::max(1, Institutions / Marked))
        codes.push_back(codeOf(i));
    std::sort(codes.begin(), codes.end());
    return codes;
}

void buildReports(const QString& path)
{
    QFile::remove(path);
    Table<dict::otchet> t(path);
    t.open();
    Transaction tx(t);
    for (int row = 1; row <= RowsPerReport; ++row) // file order by row: the key order is not
        for (int i = 0; i < Institutions; ++i) {
            dict::otchet OTC;
            OTC.CODUCH = codeOf(i);
            OTC.CODREG = districtOf(i);
            OTC.CODTAB = 1000 + (row - 1) / 25 * 1000;
            OTC.UNICODSTR = row;
            for (int c = 0; c < Values; ++c)
                OTC.DATA[c] = Decimal::fromScaled((i * 31 + row * 17 + c * 7) % 1000000, 2);
            t.add(OTC);
        }
    tx.commit();
    t.close();
}

const QString& reportFile()
{
    static const QString path = [] {
        const QString folder = bench::folder(QStringLiteral("svod"));
        QDir().mkpath(folder + QStringLiteral("/%1").arg(Year));
        const QString p = SetYearFileNames(folder, Year, Form).PATHOTCHET;
        if (!bench::holdsRecords<dict::otchet>(p, std::int64_t(Institutions) * RowsPerReport)) {
            std::fprintf(stderr, "building %s (%d records)...\n", qPrintable(p),
                         Institutions * RowsPerReport);
            buildReports(p);
        }
        return p;
    }();
    return path;
}

using Sums = std::vector<std::pair<int, std::array<std::int64_t, Values>>>;

// The plain way: one query over the file, opened as the layer opens it (no mutex, its page
// cache).
Sums plainSums(const QString& path, const QByteArray& where)
{
    QByteArray sql = "SELECT UNICODSTR";
    for (int k = 1; k <= Values; ++k)
        sql += ", SUM(DATA" + QByteArray::number(k) + ")";
    sql += " FROM records WHERE " + where + " GROUP BY UNICODSTR";
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    sqlite3_exec(db, "PRAGMA cache_size = -16384", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    Sums out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        auto& [row, data] = out.emplace_back();
        row = sqlite3_column_int(st, 0);
        for (int k = 0; k < Values; ++k)
            data[size_t(k)] = sqlite3_column_int64(st, k + 1);
    }
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    return out;
}

bool same(const svod::SwodSums& ours, const Sums& plain)
{
    if (ours.size() != plain.size())
        return false;
    for (size_t i = 0; i < ours.size(); ++i) {
        if (ours[i].UNSTR != plain[i].first)
            return false;
        for (int k = 0; k < Values; ++k)
            if (ours[i].DATA[size_t(k)].toScaled(2) != plain[i].second[size_t(k)])
                return false;
    }
    return true;
}

void run(benchmark::State& state, const svod::SwodScope& scope, const QByteArray& where)
{
    const QString& path = reportFile();
    svod::SwodSums ours;
    Sums plain;
    std::vector<double> a, b;
    const auto oursOnce = [&] {
        a.push_back(bench::seconds([&] { ours = svod::SumSwodOtchet(path, scope).sums; }));
    };
    const auto plainOnce = [&] { b.push_back(bench::seconds([&] { plain = plainSums(path, where); })); };
    // The second of the two finds the file's pages and the heap warmer: each goes first every
    // other time.
    for (auto _ : state) {
        if (a.size() % 2 == 0) {
            oursOnce();
            plainOnce();
        } else {
            plainOnce();
            oursOnce();
        }
        state.SetIterationTime(a.back());
    }
    bench::report(state, a, b);
    state.counters["rows"] = double(ours.size());
    if (ours.size() != RowsPerReport || !same(ours, plain))
        state.SkipWithError("the sums differ from the query's");
}

void BM_SwodWholeFile(benchmark::State& state)
{
    run(state, {}, "UNICODSTR > 0");
}

void BM_SwodDistrict(benchmark::State& state)
{
    svod::SwodScope scope;
    scope.region = District;
    run(state, scope, "CODREG = " + QByteArray::number(District) + " AND UNICODSTR > 0");
}

void BM_SwodMarked(benchmark::State& state)
{
    svod::SwodScope scope;
    scope.institutions = markedCodes();
    QByteArrayList codes;
    for (int c : scope.institutions)
        codes << QByteArray::number(c);
    run(state, scope, "CODUCH IN (" + codes.join(',') + ")");
}

} // namespace

BENCHMARK(BM_SwodWholeFile)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SwodDistrict)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SwodMarked)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCH_MAIN()
