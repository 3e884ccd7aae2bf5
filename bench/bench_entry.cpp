// Report entry on the largest sample form (form 12 of 2025, institution 601: 133 stored rows
// in six tables): opening the report into the grid's model (against plain SQL reading the
// same rows), and the whole-report save. The user's alternative for the save is plain SQL:
// the same rows deleted and inserted in one transaction into the same form file (its four
// keys), the file opened for each save as ours opens it (bench/PlainSave.h). The save reports
// the cost of one fdatasync beside its figures.

#include "BenchSupport.h"
#include "PlainSave.h"
#include "data/InstallBuilder.h"
#include "entry/EntryGridModel.h"
#include "entry/ReportEntry.h"
#include "platform/Messages.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace entry;

namespace {

// Boxes are answered at once and never shown.
struct SilentBoxes : platform::MessageSink
{
    int show(const platform::MessageRequest&) override { return 1; }
};

struct Sample
{
    QTemporaryDir dir;
    QString path;
    SilentBoxes boxes;
    Sample()
    {
        path = dir.path() + QStringLiteral("/inst");
        const QString source = QStringLiteral(KELVARO_SOURCE_DIR "/sample");
        dict::buildInstallation(source, path);
        platform::installMessageSink(&boxes);
    }
};

Sample& sample()
{
    static Sample s;
    return s;
}

EntryChoice largest()
{
    EntryChoice c;
    c.year = 2025;
    c.form = 12;
    c.district = 6;
    c.institution = 601;
    return c;
}

// Against plain SQL reading the same report's rows from the same file, opened for it.
void BM_LoadIntoModel(benchmark::State& state)
{
    Sample& s = sample();
    const QByteArray file = [&] {
        ReportEntry e(s.path, largest());
        return QFile::encodeName(e.files().PATHOTCHET);
    }();
    QByteArray select = "SELECT CODTAB, UNICODSTR";
    for (int k = 1; k <= 30; ++k)
        select += ", DATA" + QByteArray::number(k);
    select += " FROM records WHERE CODUCH = 601 ORDER BY UNICODSTR";
    bench::compare(
        state,
        [&] {
            ReportEntry e(s.path, largest());
            if (e.loadReport() != ReportEntry::Load::Loaded)
                state.SkipWithError("the report did not load");
            EntryGridModel model(e);
            model.reload();
            benchmark::DoNotOptimize(model.rowCount());
            e.closeEntry();
        },
        [&] {
            sqlite3* db = nullptr;
            sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
            sqlite3_exec(db, "PRAGMA cache_size = -16384", nullptr, nullptr, nullptr);
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, select.constData(), -1, &st, nullptr);
            dict::ReportRows rows;
            while (sqlite3_step(st) == SQLITE_ROW) {
                dict::QSU& q = rows.emplace_back();
                q.CODTABL = platform::Decimal::fromScaled(sqlite3_column_int64(st, 0), 0);
                q.UNICODSTR = sqlite3_column_int(st, 1);
                for (int k = 0; k < 30; ++k)
                    q.DATA[size_t(k)] = platform::Decimal::fromScaled(sqlite3_column_int64(st, 2 + k), 2);
            }
            sqlite3_finalize(st);
            sqlite3_close_v2(db);
            benchmark::DoNotOptimize(rows.data());
        });
}
BENCHMARK(BM_LoadIntoModel)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same rows through plain SQL into the same file, opened for each save as the layer opens
// it: one transaction of a delete and the inserts, run in turn with the layer's save.
void BM_SaveWhole(benchmark::State& state)
{
    Sample& s = sample();
    ReportEntry e(s.path, largest());
    e.loadReport();
    const dict::ReportRows rows = e.report();
    const QString file = e.files().PATHOTCHET;
    e.closeEntry();
    const ReportStore store(file);
    const QByteArray path = QFile::encodeName(file);
    int ours = 0, plain = 0;
    bench::compare(
        state, [&] { ours = store.saveWhole(601, 6, rows); },
        [&] { plain = bench::plainSaveWhole(path, 601, 6, rows); });
    if (ours != plain)
        state.SkipWithError("the two saves added different rows");
    state.counters["rows"] = double(rows.size());
    bench::reportSyncCost(state, QFileInfo(file).path());
}
BENCHMARK(BM_SaveWhole)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

BENCH_MAIN()
