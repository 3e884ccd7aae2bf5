// Report entry on the largest sample form (form 12 of 2025, institution 601: 133 stored rows
// in six tables): opening the report into the grid's model, and the whole-report save. The
// user's alternative for the save is plain SQL: the same rows deleted and inserted in one
// transaction into a bare SQLite table without keys' upkeep of our layer.

#include "data/InstallBuilder.h"
#include "entry/EntryGridModel.h"
#include "entry/ReportEntry.h"
#include "platform/Messages.h"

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
        const QString source =
            QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../sample");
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

void BM_LoadIntoModel(benchmark::State& state)
{
    Sample& s = sample();
    for (auto _ : state) {
        ReportEntry e(s.path, largest());
        if (e.loadReport() != ReportEntry::Load::Loaded)
            state.SkipWithError("the report did not load");
        EntryGridModel model(e);
        model.reload();
        benchmark::DoNotOptimize(model.rowCount());
        e.closeEntry();
    }
}
BENCHMARK(BM_LoadIntoModel)->Unit(benchmark::kMillisecond);

void BM_SaveWhole(benchmark::State& state)
{
    Sample& s = sample();
    ReportEntry e(s.path, largest());
    e.loadReport();
    const ReportRows rows = e.report();
    for (auto _ : state)
        benchmark::DoNotOptimize(e.store().saveWhole(601, 6, rows));
    state.counters["rows"] = double(rows.size());
    e.closeEntry();
}
BENCHMARK(BM_SaveWhole)->Unit(benchmark::kMillisecond);

// The same rows through plain SQL: one transaction of a delete and the inserts.
void BM_SaveWholePlainSql(benchmark::State& state)
{
    Sample& s = sample();
    ReportEntry e(s.path, largest());
    e.loadReport();
    const ReportRows rows = e.report();
    e.closeEntry();
    sqlite3* db = nullptr;
    sqlite3_open((s.dir.path() + QStringLiteral("/plain.db")).toUtf8().constData(), &db);
    QString create = QStringLiteral("CREATE TABLE IF NOT EXISTS otchet(codreg, coduch, codtab, unicodstr");
    QString insert = QStringLiteral("INSERT INTO otchet VALUES(?,?,?,?");
    for (int k = 1; k <= 30; ++k) {
        create += QStringLiteral(", data%1").arg(k);
        insert += QStringLiteral(",?");
    }
    sqlite3_exec(db, (create + QStringLiteral(")")).toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE UNIQUE INDEX IF NOT EXISTS k ON otchet(coduch, unicodstr)", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, (insert + QStringLiteral(")")).toUtf8().constData(), -1, &ins, nullptr);
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN; DELETE FROM otchet WHERE coduch = 601", nullptr, nullptr, nullptr);
        for (const QSU& q : rows) {
            sqlite3_bind_int(ins, 1, 6);
            sqlite3_bind_int(ins, 2, 601);
            sqlite3_bind_int64(ins, 3, q.CODTABL.toScaled(0));
            sqlite3_bind_int(ins, 4, q.UNICODSTR);
            for (int k = 0; k < 30; ++k)
                sqlite3_bind_int64(ins, 5 + k, q.DATA[k].toScaled(2));
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(ins);
    sqlite3_close(db);
}
BENCHMARK(BM_SaveWholePlainSql)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
