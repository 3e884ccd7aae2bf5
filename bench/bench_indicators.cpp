// An indicator of 10 data terms over 5 rows by institutions ("по ЛПУ") with 500 selected
// institutions, over a form file of 200,000 records (1000 institutions of 200 rows): one
// year, and a series of 20 years (the file copied into 20 year folders). The user's
// alternative is SQL on the same files: per row one query summing its two columns by
// institution over the selection. Both sides run the same work on the same files; the
// counters give the indicator's time, the SQL time ("direct_ms") and their ratio.
//
// The files are built once in the run's own folder.

#include "BenchSupport.h"
#include "data/Reports.h"
#include "indicators/PokasStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>

using namespace indicators;

namespace {

constexpr int Rows = 200;
const int Institutions = bench::institutions(1000, Rows);
constexpr int Selected = 500;
constexpr int FirstYear = 2001;
constexpr int Years = 20;
constexpr int Form = 12;
const int TermRows[5] = {1, 40, 80, 120, 160};

QString folder()
{
    return bench::folder(QStringLiteral("indicators"));
}

dict::otchet record(int uch, int row)
{
    dict::otchet r;
    r.CODREG = uch % 40 + 1;
    r.CODUCH = uch;
    r.CODTAB = platform::Decimal(1000);
    r.UNICODSTR = row;
    for (int i = 0; i < 30; ++i)
        r.DATA[i] = platform::Decimal::fromScaled((uch * 31 + row * 17 + i * 7) % 100000, 2);
    return r;
}

// The report files of every year: the first built, the others copies of it.
void buildFiles()
{
    const QString first = SetYearFileNames(folder(), FirstYear).otchetPath(Form);
    if (!bench::holdsRecords<dict::otchet>(first, std::int64_t(Institutions) * Rows)) {
        std::fprintf(stderr, "building %s (%d records)...\n", qPrintable(first), Institutions * Rows);
        QDir().mkpath(QFileInfo(first).path());
        QFile::remove(first);
        platform::Table<dict::otchet> t(first);
        t.open();
        platform::Transaction tx(t);
        for (int uch = 1; uch <= Institutions; ++uch)
            for (int row = 1; row <= Rows; ++row)
                t.add(record(uch, row));
        tx.commit();
    }
    for (int y = FirstYear + 1; y < FirstYear + Years; ++y) {
        const QString path = SetYearFileNames(folder(), y).otchetPath(Form);
        if (QFileInfo(path).size() != QFileInfo(first).size()) {
            QDir().mkpath(QFileInfo(path).path());
            QFile::remove(path);
            QFile::copy(first, path);
        }
    }
}

// Two columns of each term row into ten indicator columns, and a rate of the first two.
PokasDefinition definition()
{
    std::vector<dict::Pokas> records;
    int target = 0;
    for (int row : TermRows)
        for (int column : {1, 2}) {
            dict::Pokas p;
            p.UNICODP = 1;
            p.CODFORM = platform::Decimal(Form);
            p.CODTABL = platform::Decimal(1000);
            p.UNICODSTR = row;
            p.CODGR = column;
            p.CODGRP = ++target;
            records.push_back(p);
        }
    dict::Pokas rate;
    rate.UNICODP = 1;
    rate.NUM = 1;
    rate.CODGRP = 11;
    rate.SNAK = 1;
    rate.CODGR = 1;
    records.push_back(rate);
    rate.NUM = 2;
    rate.SNAK = 4;
    rate.CODGR = 2;
    records.push_back(rate);
    PokasDefinition d;
    d.entry.UNICODT = 1;
    d.entry.CODFORM = Form;
    d.entry.A = 11;
    d.entry.TYPE = 1;
    PokasNotes notes;
    d.formula = buildFormula(records, 1, notes);
    d.own = ownTable(d.formula, 1);
    return d;
}

struct Setup
{
    PokasDefinition def = definition();
    PokasSelection selection;
    PokasReference reference;
    YearRows rows;

    Setup()
    {
        buildFiles();
        std::vector<std::pair<int, int>> chosen;
        for (int uch = 2; uch <= 2 * Selected; uch += 2)
            chosen.emplace_back(uch, uch % 40 + 1);
        selection.setInstitutions(chosen);
    }

    double indicator(int year)
    {
        PokasNotes notes;
        TableReportSource reports(SetYearFileNames(folder(), year), notes);
        PokasYearInput in;
        in.definition = &def;
        in.breakdown = Breakdown::Institutions;
        in.selection = &selection;
        in.reference = &reference;
        in.reports = &reports;
        in.rows = &rows;
        const YearSums sums = computeYear(in, notes);
        const auto& total = sums.rows.at(InstitutionTotal).DATA;
        return total[0] + total[2] + total[4] + total[6] + total[8];
    }
};

// The same sums in SQL: per term row one statement over the selection, grouped by institution.
class Sql
{
public:
    explicit Sql(int year)
    {
        sqlite3_open_v2(QFile::encodeName(SetYearFileNames(folder(), year).otchetPath(Form)).constData(),
                        &m_db, SQLITE_OPEN_READONLY, nullptr);
        // The storage layer's own page cache: the same settings on both sides.
        sqlite3_exec(m_db, "PRAGMA cache_size = -16384", nullptr, nullptr, nullptr);
        QByteArray in;
        for (int uch = 2; uch <= 2 * Selected; uch += 2)
            in += (in.isEmpty() ? "" : ",") + QByteArray::number(uch);
        const QByteArray sql = "SELECT CODUCH, sum(DATA1), sum(DATA2) FROM records WHERE UNICODSTR = ?1 AND "
                               "CODUCH IN (" +
                               in + ") GROUP BY CODUCH";
        sqlite3_prepare_v3(m_db, sql.constData(), -1, SQLITE_PREPARE_PERSISTENT, &m_st, nullptr);
    }
    ~Sql()
    {
        sqlite3_finalize(m_st);
        sqlite3_close_v2(m_db);
    }
    double sums()
    {
        double total = 0;
        for (int row : TermRows) {
            sqlite3_bind_int(m_st, 1, row);
            while (sqlite3_step(m_st) == SQLITE_ROW)
                total += sqlite3_column_int64(m_st, 1) / 100.0;
            sqlite3_reset(m_st);
        }
        return total;
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_st = nullptr;
};

void run(benchmark::State& state, int years)
{
    Setup setup;
    double a = 0, b = 0;
    const auto ours = [&] {
        for (int y = 0; y < years; ++y)
            a = setup.indicator(FirstYear + y);
    };
    // Each side opens the year's file, as a run does.
    const auto sql = [&] {
        for (int y = 0; y < years; ++y)
            b = Sql(FirstYear + y).sums();
    };
    // One untimed pass of each side first, so that neither reads the files cold.
    ours();
    sql();
    bench::compare(state, ours, sql);
    if (std::abs(a - b) > 0.001)
        state.SkipWithError("the indicator and SQL sum differently");
}

void BM_OneYearByInstitutions(benchmark::State& state)
{
    run(state, 1);
}

void BM_SeriesOf20Years(benchmark::State& state)
{
    run(state, Years);
}

} // namespace

BENCHMARK(BM_OneYearByInstitutions)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_SeriesOf20Years)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

BENCH_MAIN()
