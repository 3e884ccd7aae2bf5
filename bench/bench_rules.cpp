// The inter-table row and inter-form controls on a large region.
//
// BM_Contr2tInstitutions: `CheckContr2t` by institution ("Разрез ЛПУ") of one rule of 10 terms
// in every column ("по всем графам", 30 columns) over a form file of 500 institutions x 300
// rows (10 tables of 30 rows, one per term, their rows matched by the shifts). The plain work
// is one scan of the same records through the storage layer's bulk read, handing over the
// columns the rule reads and touching every value. Target: at most 2 times the scan.
//
// BM_ContrMFRegion: `CheckContrMF` at the region level ("СВОД") of every control (both modes)
// of the sample's 2025 rules, over the sample's report files scaled to 2,000 institutions
// (each a copy of a sample institution's reports, the year before too). The plain work is one
// SQL query per term group summing its columns over its row ("SELECT SUM(DATAk), ... WHERE
// UNICODSTR = ?"), through the sqlite3 C API on the same files. A run reads about the whole
// of two files and keeps their pages, so each side starts with the memory the other freed
// given back to the system (bench::Memory::Returned), and 25 pairs are timed.
//
// Both report "median_ms" (ours), "direct_ms" (the plain work) and their ratio; the files are
// built once in the run's own folder. KELVARO_BENCH_RECORDS sets the records of the form file,
// or of the largest scaled report file.

#include "BenchSupport.h"
#include "controls/CheckContr2t.h"
#include "controls/CheckContrMFEval.h"
#include "data/Catalogue.h"
#include "data/InstallBuilder.h"
#include "data/Installation.h"
#include "data/Reports.h"
#include "data/YearFiles.h"
#include "platform/Table.h"
#include "platform/TableBulkRead.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <random>

using platform::Decimal;

namespace {

constexpr int Year = 2025;

// ---- CheckContr2t --------------------------------------------------------------------------

constexpr int Districts = 25, Terms = 10, RowsPerTable = 30, Columns = 30;
constexpr int Form = 12;
const int Institutions = bench::institutions(500, Terms* RowsPerTable);

QString contr2tFolder()
{
    return bench::folder(QStringLiteral("rules-contr2t"));
}

int institutionCode(int i)
{
    return bench::institutionCode(i, Institutions, Districts);
}

// Table t (0..9) is 1000 * (t + 1); its row r (0..29) has the id 30 t + r + 1.
Decimal tableCode(int t)
{
    return Decimal(1000 * (t + 1));
}

// Table 1 holds the sum of the nine others in every cell; one institution in twenty has one
// cell off by 0.01, so a few keys fail "= 0".
void buildContr2tFolder(const QString& folder)
{
    const YearFiles year = SetYearFileNames(folder, Year, Form);
    QDir().mkpath(year.folder);
    std::vector<dict::region1> districts;
    for (int d = 1; d <= Districts; ++d) {
        dict::region1 REG;
        REG.CODREG = Decimal(d);
        REG.NAME = QStringLiteral("Район %1").arg(d);
        districts.push_back(REG);
    }
    bench::writeTable(QDir(folder).filePath(dict::catalogueEntry(QStringLiteral("region1"))->fixedName),
                      districts);
    std::vector<dict::boln> institutions;
    for (int i = 0; i < Institutions; ++i) {
        dict::boln BOL;
        BOL.UNICOD = institutionCode(i);
        BOL.CODREG = Decimal(i % Districts + 1);
        BOL.NAZV = QStringLiteral("Больница %1").arg(BOL.UNICOD);
        institutions.push_back(BOL);
    }
    bench::writeTable(QDir(folder).filePath(dict::catalogueEntry(QStringLiteral("boln"))->fixedName),
                      institutions);
    std::vector<dict::tabl> tables;
    std::vector<dict::stroka> rows;
    for (int t = 0; t < Terms; ++t) {
        dict::tabl TAB;
        TAB.UNICODT = t + 1;
        TAB.CODFORM = Decimal(Form);
        TAB.CODTABL = tableCode(t);
        TAB.A = Decimal(Columns);
        tables.push_back(TAB);
        for (int r = 0; r < RowsPerTable; ++r) {
            dict::stroka STR;
            STR.UNICOD = t * RowsPerTable + r + 1;
            STR.CODFORM = Decimal(Form);
            STR.CODTABL = tableCode(t);
            STR.NUMBER = r + 1;
            STR.CODSTR = QStringLiteral("%1").arg(r + 1);
            STR.NAME = QStringLiteral("Строка %1 таблицы %2").arg(r + 1).arg(1000 * (t + 1));
            rows.push_back(STR);
        }
    }
    bench::writeTable(year.PATHTABL, tables);
    bench::writeTable(year.PATHSTROKA, rows);

    std::fprintf(stderr, "building %s (%d records)...\n", qPrintable(year.PATHOTCHET),
                 Institutions * Terms * RowsPerTable);
    std::mt19937 random(20261215);
    QFile::remove(year.PATHOTCHET);
    platform::Table<dict::otchet> t(year.PATHOTCHET);
    t.open();
    platform::Transaction tx(t);
    for (int i = 0; i < Institutions; ++i)
        for (int r = 0; r < RowsPerTable; ++r) {
            std::vector<dict::otchet> records(Terms);
            for (int k = 0; k < Terms; ++k) {
                dict::otchet& OTC = records[size_t(k)];
                OTC.CODREG = i % Districts + 1;
                OTC.CODUCH = institutionCode(i);
                OTC.CODTAB = tableCode(k);
                OTC.UNICODSTR = k * RowsPerTable + r + 1;
            }
            for (int c = 0; c < Columns; ++c) {
                Decimal total;
                for (int k = 1; k < Terms; ++k) {
                    records[size_t(k)].DATA[c] = Decimal::fromScaled(std::int64_t(random() % 100000), 2);
                    total += records[size_t(k)].DATA[c];
                }
                if (i % 20 == 0 && r == 0 && c == 0)
                    total += Decimal::fromScaled(1, 2);
                records[0].DATA[c] = total;
            }
            for (const dict::otchet& OTC : records)
                t.add(OTC);
        }
    tx.commit();
    t.close();
}

// +ф12т1000 - ф12т2000 - ... - ф12т10000, each table's rows shifted onto the row keys 1..30.
dict::Contr2t contr2tRule()
{
    dict::Contr2t r;
    r.UNICOD = 1;
    r.CODFORM = Form;
    r.CODTABL = tableCode(0);
    r.CODGR = 0;
    r.SNAK = 1;
    r.MF = QStringLiteral("2");
    r.TEXT = QStringLiteral("Таблица 1000 равна сумме таблиц 2000-10000");
    for (int k = 0; k < Terms; ++k) {
        r.S1_FORM[k] = k == 0 ? Form : -Form;
        r.S1_TABL[k] = tableCode(k);
        r.SM[k] = k * RowsPerTable;
    }
    return r;
}

const YearFiles& contr2tYear()
{
    static const YearFiles year = [] {
        const QString folder = contr2tFolder();
        const YearFiles y = SetYearFileNames(folder, Year, Form);
        if (!bench::holdsRecords<dict::otchet>(y.PATHOTCHET,
                                               std::int64_t(Institutions) * Terms * RowsPerTable))
            buildContr2tFolder(folder);
        bench::writeTable(y.Contr2t, std::vector<dict::Contr2t>{contr2tRule()});
        return y;
    }();
    return year;
}

// One scan of the term rows' records: the columns the rule reads, every value touched.
std::int64_t scanTermRows(const QString& path)
{
    platform::Table<dict::otchet> t(path);
    platform::Opened open(t, platform::Access::Read);
    platform::BulkRead read(t, -1, {"CODUCH", "CODREG", "CODTAB", "UNICODSTR", "DATA"});
    std::int64_t check = 0;
    read.all([&](const platform::BulkRow& row) {
        check += row.integer(0) + row.integer(1) + row.integer(3);
        for (int c = 0; c < Columns; ++c)
            check += row.scaled(4 + c);
    });
    return check;
}

void BM_Contr2tInstitutions(benchmark::State& state)
{
    const YearFiles& year = contr2tYear();
    const controls::contr2t::Contr2tFiles files = controls::contr2t::Contr2tFiles::of(year);
    platform::Diagnostics diagnostics;
    controls::contr2t::Contr2tList list = controls::contr2t::loadContr2tList(files, diagnostics);
    for (controls::contr2t::QSP& q : list.entries)
        q.MARK = true;
    size_t results = 0;
    bench::compare(
        state,
        [&] {
            platform::Progress progress;
            const controls::contr2t::RunResult run = controls::contr2t::runMarked(
                list, files, {controls::contr2t::Institutions, 0, 0}, progress, diagnostics);
            results = run.results.size();
        },
        [&] { benchmark::DoNotOptimize(scanTermRows(year.PATHOTCHET)); });
    state.counters["results"] = double(results);
    state.counters["records"] = double(Institutions * Terms * RowsPerTable);
}

// ---- CheckContrMF --------------------------------------------------------------------------

QString mfFolder()
{
    return bench::folder(QStringLiteral("rules-mf"));
}

// The reports of each report file of a year, by institution.
using SampleReports = std::map<QString, std::map<int, std::vector<dict::otchet>>>;

SampleReports sampleReports(const QString& folder, int year)
{
    SampleReports files;
    QDir dir(QDir(folder).filePath(QString::number(year)));
    for (const QString& name : dir.entryList({QStringLiteral("F0*.dat")}, QDir::Files)) {
        auto& byInstitution = files[dir.filePath(name)];
        platform::Table<dict::otchet> in(dir.filePath(name));
        platform::Opened open(in, platform::Access::Read);
        in.set();
        dict::otchet OTC;
        while (in.next(OTC))
            byInstitution[OTC.CODUCH].push_back(OTC);
    }
    return files;
}

// Every report file, its records copied for `count` institutions: the institution n takes
// the reports of the sample's institution n mod (their number), under a code of its own in
// the same district.
void scaleReports(const SampleReports& files, int count)
{
    for (const auto& [path, byInstitution] : files) {
        std::vector<const std::vector<dict::otchet>*> reports;
        for (const auto& entry : byInstitution)
            reports.push_back(&entry.second);
        if (reports.empty())
            continue;
        QFile::remove(path);
        platform::Table<dict::otchet> out(path);
        out.open();
        platform::Transaction tx(out);
        for (int n = 0; n < count; ++n)
            for (dict::otchet r : *reports[size_t(n) % reports.size()]) {
                r.CODUCH = 100000 + n;
                out.add(r);
            }
        tx.commit();
        out.close();
    }
}

// The sample scaled to 2,000 institutions, or to as many as make its largest report file of
// KELVARO_BENCH_RECORDS records.
const YearFiles& mfYear()
{
    static const YearFiles year = [] {
        const QString folder = mfFolder();
        dict::buildInstallation(QStringLiteral(KELVARO_SOURCE_DIR "/sample"), folder);
        const SampleReports files[] = {sampleReports(folder, Year), sampleReports(folder, Year - 1)};
        std::int64_t recordsEach = 1; // an institution's in the largest scaled file
        for (const SampleReports& f : files)
            for (const auto& [path, byInstitution] : f) {
                std::int64_t records = 0;
                for (const auto& entry : byInstitution)
                    records += std::int64_t(entry.second.size());
                if (!byInstitution.empty())
                    recordsEach = std::max(recordsEach, records / std::int64_t(byInstitution.size()));
            }
        const int count = bench::institutions(2000, recordsEach);
        std::fprintf(stderr, "building %s (the sample, %d institutions)...\n", qPrintable(folder), count);
        for (const SampleReports& f : files)
            scaleReports(f, count);
        return SetYearFileNames(folder, Year);
    }();
    return year;
}

// The plain work: per term group one query summing its columns over its row.
std::int64_t plainGroupSums(const controls::contrmf::MFFiles& files,
                            const std::vector<controls::contrmf::Control>& controls)
{
    std::map<QString, sqlite3*> open;
    std::int64_t check = 0;
    for (const controls::contrmf::Control& control : controls)
        for (const controls::contrmf::QS& g : control.groups) {
            const QString path = files.reportFile(g.CODFORM, g.YEAR == 10);
            sqlite3*& db = open[path];
            if (!db && (!QFileInfo::exists(path) ||
                        sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                                        SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK))
                continue;
            QByteArray sql = "SELECT 0";
            for (int codgr : g.CODGR)
                sql += ", SUM(DATA" + QByteArray::number(std::abs(codgr)) + ")";
            sql += " FROM records WHERE UNICODSTR = ?";
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
            sqlite3_bind_int(st, 1, g.S1);
            while (sqlite3_step(st) == SQLITE_ROW)
                for (size_t k = 0; k < g.CODGR.size(); ++k)
                    check += sqlite3_column_int64(st, int(k) + 1);
            sqlite3_finalize(st);
        }
    for (auto& [path, db] : open)
        if (db)
            sqlite3_close_v2(db);
    return check;
}

void BM_ContrMFRegion(benchmark::State& state)
{
    const controls::contrmf::MFFiles files =
        controls::contrmf::MFFiles::of(mfYear(), controls::contrmf::RuleSet::New);
    platform::Diagnostics diagnostics;
    controls::contrmf::ListBuild build =
        controls::contrmf::loadList(files, controls::contrmf::RuleSet::New, {std::nullopt, 0}, diagnostics);
    for (controls::contrmf::QSP& q : build.list)
        q.MARK = true;
    // The term groups the plain work sums, made as a run makes them.
    const controls::TableIndex tables = controls::TableIndex::read(files.tabl);
    controls::contrmf::FormRows rows(files.stroka);
    const controls::contrmf::TermFile termFile =
        controls::contrmf::TermFile::read(files.terms, controls::contrmf::RuleSet::New);
    std::vector<controls::contrmf::Control> controls;
    size_t groups = 0;
    for (const controls::contrmf::QSP& q : build.list)
        if (const controls::contrmf::ControlTerms* terms = termFile.find(q.COD)) {
            controls.push_back(controls::contrmf::makeControl(*terms, tables, rows, diagnostics));
            groups += controls.back().groups.size();
        }
    size_t failures = 0;
    controls::contrmf::Choice region;
    region.level = controls::contrmf::Region;
    bench::compare(
        state,
        [&] {
            platform::Progress progress;
            failures = controls::contrmf::runMarked(build.list, files, region,
                                                    controls::contrmf::RuleSet::New, progress, diagnostics)
                           .size();
        },
        [&] { benchmark::DoNotOptimize(plainGroupSums(files, controls)); }, bench::Memory::Returned);
    state.counters["controls"] = double(build.list.size());
    state.counters["groups"] = double(groups);
    state.counters["failures"] = double(failures);
}

} // namespace

BENCHMARK(BM_Contr2tInstitutions)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_ContrMFRegion)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(25);

BENCH_MAIN()
