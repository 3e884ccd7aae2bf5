// The list of submitted reports for a form file of 200,000 records of 2,000 institutions:
// `LoadSubmittedList` (the open of the form file, the pass over the report data, the names
// from `boln`, `region1` and `viduch`, the sort) against the plain-SQL way of finding the
// institutions of the file ("SELECT CODUCH, CODREG, MIN(UNICODSTR) ... GROUP BY CODUCH" on a
// connection opened the same way to the same file) followed by the same naming and sort; and
// the search alone on a file both sides keep open. Reports the layer's time ("median_ms"),
// the plain one ("direct_ms") and their ratio.
//
// The program folder is built once in the run's own folder.

#include "BenchSupport.h"
#include "data/Installation.h"
#include "data/Reports.h"
#include "entry/SubmittedList.h"
#include "platform/Messages.h"
#include "platform/Table.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <cstdio>

using namespace platform;
using namespace bench::region;

namespace {

// A bench has nobody to answer a box: it is printed and taken as answered.
class PrintedMessages : public MessageSink
{
public:
    int show(const MessageRequest& request) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(request.text));
        return 1;
    }
};

QString programFolder()
{
    return bench::folder(QStringLiteral("submitted"));
}

void buildInstallationTables(const QString& folder)
{
    std::vector<dict::region1> regions(Districts);
    for (int d = 0; d < Districts; ++d)
        regions[size_t(d)] = {d + 1, QStringLiteral("Район %1").arg(d + 1)};
    bench::writeTable(folder + QStringLiteral("/REGION1"), regions);
    std::vector<dict::viduch> kinds(Kinds);
    for (int k = 0; k < Kinds; ++k)
        kinds[size_t(k)] = {k + 1, QStringLiteral("Вид учреждения %1").arg(k + 1)};
    bench::writeTable(folder + QStringLiteral("/VIDUCH"), kinds);
    std::vector<dict::boln> institutions;
    for (int i = 0; i < Institutions; ++i) {
        dict::boln BOL;
        BOL.UNICOD = codeOf(i);
        BOL.CODREG = i % Districts + 1;
        BOL.VID = i % Kinds + 1;
        BOL.SEL = i % 3 + 1;
        BOL.NAZV = QStringLiteral("Учреждение здравоохранения номер %1").arg(Institutions - i);
        institutions.push_back(BOL);
    }
    bench::writeTable(folder + QStringLiteral("/BOLN"), institutions);
}

void buildReports(const QString& path)
{
    std::vector<dict::otchet> records;
    records.reserve(size_t(Institutions) * RowsPerReport);
    for (int row = 1; row <= RowsPerReport; ++row) // file order by row: the key order is not
        for (int i = 0; i < Institutions; ++i) {
            dict::otchet OTC;
            OTC.CODUCH = codeOf(i);
            OTC.CODREG = i % Districts + 1;
            OTC.CODTAB = 1000 + (row - 1) / 25 * 1000;
            OTC.UNICODSTR = row;
            for (int c = 0; c < 12; ++c)
                OTC.DATA[c] = Decimal::fromScaled((i * 31 + row * 17 + c * 7) % 100000, 2);
            records.push_back(OTC);
        }
    bench::writeTable(path, records);
}

const YearFiles& benchFiles()
{
    static const YearFiles files = [] {
        const QString folder = programFolder();
        QDir().mkpath(folder + QStringLiteral("/%1").arg(Year));
        YearFiles f = SetYearFileNames(folder, Year, Form);
        if (!bench::holdsRecords<dict::otchet>(f.PATHOTCHET, std::int64_t(Institutions) * RowsPerReport)) {
            std::fprintf(stderr, "building %s (%d records)...\n", qPrintable(folder),
                         Institutions * RowsPerReport);
            buildInstallationTables(folder);
            buildReports(f.PATHOTCHET);
        }
        return f;
    }();
    return files;
}

// The plain side's connection, with the layer's settings.
struct Plain
{
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    explicit Plain(const QString& path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_exec(db, "PRAGMA cache_size = -16384", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db, "SELECT CODUCH, CODREG, MIN(UNICODSTR) FROM records GROUP BY CODUCH", -1, &st,
                           nullptr);
    }
    ~Plain()
    {
        sqlite3_finalize(st);
        sqlite3_close_v2(db);
    }
    std::vector<entry::SubmittedEntry> institutions() const
    {
        std::vector<entry::SubmittedEntry> entries;
        while (sqlite3_step(st) == SQLITE_ROW) {
            entry::SubmittedEntry e;
            e.CODUCH = sqlite3_column_int(st, 0);
            e.CODREG = sqlite3_column_int(st, 1);
            entries.push_back(e);
        }
        sqlite3_reset(st);
        return entries;
    }
};

dict::Settings benchSettings()
{
    dict::Settings settings;
    settings.programFolder = benchFiles().programFolder;
    settings.NAMEOBL = QStringLiteral("Заречная область");
    settings.GLOBYEAR = Year;
    return settings;
}

// What the user waits for: the list opens the form file, finds its institutions, names and
// sorts them; the plain way opens the same file, runs the grouping query and names and sorts
// the same way.
void BM_LoadSubmittedList(benchmark::State& state)
{
    PrintedMessages messages;
    MessageSink* previous = installMessageSink(&messages);
    const YearFiles& files = benchFiles();
    const dict::Settings settings = benchSettings();
    size_t listed = 0, plainListed = 0;
    bench::compare(
        state, [&] { listed = entry::LoadSubmittedList(settings, files).entries.size(); },
        [&] {
            std::vector<entry::SubmittedEntry> entries = Plain(files.PATHOTCHET).institutions();
            entry::nameSubmitted(entries,
                                 entry::readSubmittedNames(settings.programFolder, settings.NAMEOBL));
            entry::sortSubmittedList(entries);
            plainListed = entries.size();
        });
    installMessageSink(previous);
    state.counters["institutions"] = double(listed);
    if (listed != size_t(Institutions) || plainListed != listed)
        state.SkipWithError("the list does not hold every institution once");
}

// The search for the institutions alone, on a file both sides hold open: one seek per
// institution against the grouping query.
void BM_SubmittedOfOpenFile(benchmark::State& state)
{
    const YearFiles& files = benchFiles();
    Table<dict::otchet> t(files.PATHOTCHET);
    const Opened open(t, Access::Read);
    const Plain plain(files.PATHOTCHET);
    size_t found = 0, plainFound = 0;
    bench::compare(
        state, [&] { found = entry::scanSubmitted(t).size(); },
        [&] { plainFound = plain.institutions().size(); });
    if (found != size_t(Institutions) || plainFound != found)
        state.SkipWithError("the two found different institutions");
}

} // namespace

BENCHMARK(BM_LoadSubmittedList)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SubmittedOfOpenFile)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCH_MAIN()
