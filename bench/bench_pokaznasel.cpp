// The population-health indicators of one district over three years, for a region of 3000
// institutions in 60 districts: the list of pseudo-form 900, its base values, the population
// and every calculator over the source forms' files of the three years (each file holds the
// rows the calculators read, one record per institution and row). The user's alternative is
// SQL on the same files: per form file one statement summing every needed cell by row, for the
// district, the region and the districts at once. Both sides open the files each run; the
// counters give the computation's time, the SQL time ("direct_ms") and their ratio.
//
// The files are built once in the run's own folder; KELVARO_BENCH_RECORDS sets the records of
// the largest source file.

#include "BenchSupport.h"
#include "data/YearFiles.h"
#include "indicators/CalcPokaz.h"
#include "indicators/PokazNasel.h"
#include "platform/Table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>

using namespace indicators::nasel;

namespace {

constexpr int Districts = 60;
constexpr int Year = 2026;
constexpr int Territory = 7;

QString folder()
{
    return bench::folder(QStringLiteral("pokaznasel"));
}

// The cells each source form's calculators read: form -> row -> columns.
using Cells = std::map<int, std::map<int, std::set<int>>>;

void addCells(Cells& cells, const PokazExpr& e)
{
    for (const PokazTerm& t : e.terms) {
        if (t.kind != PokazTerm::Sum)
            continue;
        cells[t.form][t.row].insert(t.column);
        if (t.earlierColumn)
            cells[t.form][t.row].insert(t.earlierColumn);
    }
}

Cells sourceCells()
{
    Cells cells;
    for (const PokazCalculator& c : pokazCalculators()) {
        for (const PokazFormula& f : c.formulas) {
            addCells(cells, f.numerator);
            addCells(cells, f.denominator);
        }
        addCells(cells, c.base);
    }
    for (const PokazFormula& f : pokazDopFormulas()) {
        addCells(cells, f.numerator);
        addCells(cells, f.denominator);
    }
    return cells;
}

// 3000 institutions, each with one record per row a file holds.
int institutions()
{
    static const int n = [] {
        size_t rows = 2; // the population's file
        for (const auto& [form, cells] : sourceCells())
            rows = std::max(rows, cells.size());
        return bench::institutions(3000, std::int64_t(rows));
    }();
    return n;
}

int districtOf(int uch)
{
    return uch % Districts + 1;
}

dict::otchet record(int uch, int row, int salt)
{
    dict::otchet r;
    r.CODREG = districtOf(uch);
    r.CODUCH = uch;
    r.CODTAB = platform::Decimal(1);
    r.UNICODSTR = row;
    for (int i = 0; i < 30; ++i)
        r.DATA[i] = platform::Decimal::fromScaled((uch * 31 + row * 17 + i * 7 + salt) % 100000 + 100, 2);
    return r;
}

void buildFile(const QString& path, const std::vector<int>& rows, int salt)
{
    if (bench::holdsRecords<dict::otchet>(path, std::int64_t(institutions()) * std::int64_t(rows.size())))
        return;
    std::fprintf(stderr, "building %s...\n", qPrintable(path));
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    platform::Table<dict::otchet> t(path);
    t.open();
    platform::Transaction tx(t);
    for (int uch = 1; uch <= institutions(); ++uch)
        for (int row : rows)
            t.add(record(uch, row, salt));
    tx.commit();
}

// The list of form 900 (every indicator, and row 34), the population and the sources, each year.
void buildFiles(const Cells& cells)
{
    for (int year = Year - 2; year <= Year; ++year) {
        const YearFiles files = SetYearFileNames(folder(), year);
        QDir().mkpath(files.folder);
        platform::Table<dict::stroka> stroka(files.PATHSTROKA);
        if (!QFileInfo::exists(stroka.path())) {
            stroka.open();
            platform::Transaction tx(stroka);
            std::set<int> numbers{PopulationRow};
            for (const PokazCalculator& c : pokazCalculators())
                for (const PokazFormula& f : c.formulas)
                    numbers.insert(f.number);
            for (const PokazFormula& f : pokazDopFormulas())
                numbers.insert(f.number);
            for (int n : numbers) {
                dict::stroka STR;
                STR.UNICOD = n;
                STR.CODFORM = platform::Decimal(IndicatorForm);
                STR.CODTABL = platform::Decimal(1);
                STR.NUMBER = n;
                STR.CODSTR = QString::number(n);
                STR.NAME = QStringLiteral("Показатель %1").arg(n);
                stroka.add(STR);
            }
            tx.commit();
        }
        buildFile(files.otchetPath(indicators::PopulationForm), {1, 2}, year);
        for (const auto& [form, rows] : cells) {
            std::vector<int> ids;
            for (const auto& [row, columns] : rows)
                ids.push_back(row);
            buildFile(files.otchetPath(form), ids, year + form);
        }
    }
}

struct Setup
{
    Cells cells = sourceCells();

    Setup() { buildFiles(cells); }

    double ours()
    {
        PokazTableSource files(folder());
        PokazRun run(Year, Territory);
        CalcPokazNasel(run, files, {});
        double total = 0;
        for (const QS& row : run.list)
            total += row.G1 + row.G2 + row.G3 + row.G5 + row.G6;
        return total;
    }
};

// The same sums in SQL: per file one statement over the rows the calculators read, each
// column summed for the district and, for Y, for the region and the districts.
double sqlSums(const Cells& cells)
{
    double total = 0;
    const auto file = [&](int year, int form, const std::map<int, std::set<int>>& rows, bool wide) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(SetYearFileNames(folder(), year).otchetPath(form)).constData(), &db,
                        SQLITE_OPEN_READONLY, nullptr);
        sqlite3_exec(db, "PRAGMA cache_size = -16384", nullptr, nullptr, nullptr);
        std::set<int> columns;
        QByteArray in;
        for (const auto& [row, cs] : rows) {
            columns.insert(cs.begin(), cs.end());
            in += (in.isEmpty() ? "" : ",") + QByteArray::number(row);
        }
        QByteArray sql = "SELECT UNICODSTR";
        for (int c : columns) {
            const QByteArray d = "DATA" + QByteArray::number(c);
            sql += ", sum(CASE WHEN CODREG = " + QByteArray::number(Territory) + " THEN " + d + " END)";
            if (wide)
                sql += ", sum(" + d + "), sum(CASE WHEN CODREG < 100 THEN " + d + " END)";
        }
        sql += " FROM records WHERE UNICODSTR IN (" + in + ") GROUP BY UNICODSTR";
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int i = 1; i < sqlite3_column_count(st); ++i)
                total += sqlite3_column_int64(st, i) / 100.0;
        sqlite3_finalize(st);
        sqlite3_close_v2(db);
    };
    for (int k = 1; k <= 3; ++k) {
        const int year = Year - k + 1;
        file(year, indicators::PopulationForm, {{1, {1, 2, 3, 4, 9}}, {2, {1, 2, 3, 4}}}, k == 1);
        for (const auto& [form, rows] : cells)
            file(year, form, rows, k == 1);
    }
    return total;
}

void BM_ThreeYearsOfOneDistrict(benchmark::State& state)
{
    Setup setup;
    double a = 0, b = 0;
    const auto ours = [&] { a = setup.ours(); };
    const auto sql = [&] { b = sqlSums(setup.cells); };
    // One untimed pass of each side first, so that neither reads the files cold.
    ours();
    sql();
    bench::compare(state, ours, sql);
    if (!(a > 0 && b > 0))
        state.SkipWithError("nothing was summed");
}

} // namespace

BENCHMARK(BM_ThreeYearsOfOneDistrict)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

BENCH_MAIN()
