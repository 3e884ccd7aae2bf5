// The batch controls, the export and the import on a form file of 200,000 records (2,000
// institutions of 40 districts, 100 rows of 4 tables, 30 values), each against the least the
// same work can cost:
//  - the batch controls over every institution of the region, each by itself, over the same
//    reports in the whole region's exchange file (as an import checks them first), and over
//    the whole region as one sum, against one key-order scan of the file through the sqlite3
//    C API plus the control engine alone over the same reports (the file read once);
//  - the export of the whole region, and the import of that exchange file into an empty form
//    file, against `ATTACH` and `INSERT ... SELECT` of the same rows into a new file of the
//    same schema, in one transaction with the same durability (the library's defaults, as the
//    layer leaves them: rollback journal, synchronous FULL);
//  - the import of one district's exchange file over the form file of the whole region, which
//    holds the reports it replaces, against `ATTACH`, `DELETE` of those institutions' reports
//    and `INSERT ... SELECT` in one transaction on a copy of the same file, with the layer's
//    connection settings and the same durability.
//  The exports and imports print the cost of one fdatasync on the disk beside their figures.
// Reports our time ("median_ms"), the other's ("direct_ms") and their ratio.
//
// Form 12 has 120 column rules, 100 row rules and 40 inter-table rules; one institution in 50
// breaks a row rule, so the runs find errors. The installations are built once in the run's
// own folder.

#include "BenchSupport.h"
#include "controls/CheckOtchetContr.h"
#include "controls/ControlFiles.h"
#include "controls/ControlOtchet.h"
#include "data/Exchange.h"
#include "data/InstallBuilder.h"
#include "data/Reports.h"
#include "data/YearFiles.h"
#include "exchange/ExportOtchet.h"
#include "exchange/ImportOtchet.h"
#include "platform/Messages.h"
#include "platform/Table.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTextStream>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

#include <fcntl.h>
#include <unistd.h>

using namespace platform;
using namespace bench::region;

namespace {

constexpr int Tables = 4;
constexpr int RowsPerTable = 25;
constexpr int Rows = Tables * RowsPerTable;
constexpr int Offset = 2; // column 3 is DATA1
constexpr int Region = 35;

int rowId(int table, int row)
{
    return table * RowsPerTable + row + 1;
}
int tableCode(int table)
{
    return 1000 * (table + 1);
}
QString terms(int from, int to, int (*term)(int, int), int arg)
{
    QStringList t;
    for (int k = from; k <= to; ++k)
        t << QString::number(term(arg, k));
    return t.join(QLatin1Char(';'));
}

// ---- the installation --------------------------------------------------------------------

void write(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text.toUtf8());
}

// In every table the first row is the sum of the others and column 3 at least each other
// column: the rules say so.
void writeSource(const QString& s)
{
    QString boln = QStringLiteral("table boln\nUNICOD|CODREG|VID|SEL|SYEAR|EYEAR|NAZV\n");
    for (int i = 0; i < Institutions; ++i)
        boln += QStringLiteral("%1|%2|1|1|||Больница %1\n").arg(codeOf(i)).arg(districtOf(i));
    write(s + "/BOLN.tbl", boln);
    QString region = QStringLiteral("table region1\nCODREG|NAME\n");
    for (int d = 1; d <= Districts; ++d)
        region += QStringLiteral("%1|Район %1\n").arg(d);
    write(s + "/REGION1.tbl", region);
    write(s + "/FORM1.tbl", QStringLiteral("table Form1\nUNICOD|VKL|KOD|S\n12|0|12|\n"));
    write(s + "/USER1.tbl", QStringLiteral("table user1\nNAMEOBL|NAMEUSER|TIPUSER|CODREG|KODUSER|S1|S2\n"
                                           "Заречная область|Минздрав|0|0|35||\n"));
    const QString y = s + QStringLiteral("/%1/").arg(Year);
    write(y + "Forma.tbl", QStringLiteral("table forma\nUNICOD|COD|TIP|BLOK|VKL|S|NAME\n"
                                          "12|12|0|0|0||Сведения о числе заболеваний\n"));
    QString tabl = QStringLiteral("table tabl\nUNICODT|CODFORM|CODTABL|SM|A|TYPE|NAMEL|NAME\n");
    QString stroka = QStringLiteral("table stroka\nUNICOD|CODFORM|CODTABL|NUMBER|CODSTR|NAME\n");
    QString gr = QStringLiteral("table ContrGr\nUNICOD|CODFORM|CODTABL|CODSTR|UNICODSTR|S|SNAK|S1\n");
    QString str = QStringLiteral("table ContrStr\nUNICOD|CODFORM|CODGR|UNICODSTR|SNAK|S1\n");
    QString tab = QStringLiteral("table ContrTab\nUNICOD|CODFORM|UNICODSTR|CODGR|SNAK|US1|CODGRS1\n");
    int grRule = 0, strRule = 0, tabRule = 0;
    for (int t = 0; t < Tables; ++t) {
        tabl += QStringLiteral("%1|12|%2|%3|%4|0|*|Таблица %1\n")
                    .arg(t + 1)
                    .arg(tableCode(t))
                    .arg(Offset)
                    .arg(Values);
        for (int r = 0; r < RowsPerTable; ++r)
            stroka +=
                QStringLiteral("%1|12|%2|%3|%3|Строка %3\n").arg(rowId(t, r)).arg(tableCode(t)).arg(r + 1);
        const int first = Offset + 1;
        for (int c = first + 1; c <= Offset + Values; ++c) // гр3 >= гр<c>, every row
            gr += QStringLiteral("%1|12|%2||0|%3|3|%4\n").arg(++grRule).arg(tableCode(t)).arg(first).arg(c);
        gr += QStringLiteral("%1|12|%2||0|%3|3|%4\n") // гр3 >= гр4 + ... + гр27
                  .arg(++grRule)
                  .arg(tableCode(t))
                  .arg(first)
                  .arg(terms(
                      first + 1, first + 24, [](int, int k) { return k; }, 0));
        str += QStringLiteral("%1|12|0|%2|1|%3\n") // row 1 = rows 2..25, every column
                   .arg(++strRule)
                   .arg(rowId(t, 0))
                   .arg(terms(1, RowsPerTable - 1, rowId, t));
        for (int r = 1; r < RowsPerTable; ++r) // row 1 >= row r, every column
            str += QStringLiteral("%1|12|0|%2|3|%3\n").arg(++strRule).arg(rowId(t, 0)).arg(rowId(t, r));
        for (int c = first; c < first + 10; ++c) { // т<t> c1 г<c> = rows 2..25 of column c
            const QString columns = terms(
                1, RowsPerTable - 1, [](int c, int) { return c; }, c);
            tab += QStringLiteral("%1|12|%2|%3|1|%4|%5\n")
                       .arg(++tabRule)
                       .arg(rowId(t, 0))
                       .arg(c)
                       .arg(terms(1, RowsPerTable - 1, rowId, t), columns);
        }
    }
    write(y + "Tabl.dat.tbl", tabl);
    write(y + "Stroka.dat.tbl", stroka);
    write(y + "ContrGr.dat.tbl", gr);
    write(y + "ContrS.dat.tbl", str);
    write(y + "ContrT.dat.tbl", tab);
}

// The values of one institution's report, in cents: rows 2..25 and columns 4..32 small
// numbers, column 3 their sum across, row 1 the sum down; one institution in 50 is a cent off.
std::array<std::array<std::int64_t, Values>, Rows> reportOf(int i)
{
    std::array<std::array<std::int64_t, Values>, Rows> v{};
    for (int t = 0; t < Tables; ++t) {
        auto& total = v[size_t(rowId(t, 0) - 1)];
        for (int r = 1; r < RowsPerTable; ++r) {
            auto& row = v[size_t(rowId(t, r) - 1)];
            for (int c = 1; c < Values; ++c) {
                row[size_t(c)] = (i * 31 + r * 17 + c * 7 + t * 3) % 10000;
                row[0] += row[size_t(c)];
            }
            for (int c = 0; c < Values; ++c)
                total[size_t(c)] += row[size_t(c)];
        }
        if (i % 50 == 7)
            total[1] += 1;
    }
    return v;
}

// The reports of every institution, or of one district's (`district`), their values those of
// institution i + `shift`.
void buildReports(const QString& path, int district = 0, int shift = 0)
{
    QFile::remove(path);
    Table<dict::otchet> t(path);
    t.open();
    Transaction tx(t);
    std::vector<std::array<std::array<std::int64_t, Values>, Rows>> reports;
    for (int i = 0; i < Institutions; ++i)
        reports.push_back(reportOf(i + shift));
    for (int row = 1; row <= Rows; ++row) // file order by row: the key order is not
        for (int i = 0; i < Institutions; ++i) {
            if (district != 0 && districtOf(i) != district)
                continue;
            dict::otchet OTC;
            OTC.CODUCH = codeOf(i);
            OTC.CODREG = districtOf(i);
            OTC.CODTAB = tableCode((row - 1) / RowsPerTable);
            OTC.UNICODSTR = row;
            for (int c = 0; c < Values; ++c)
                OTC.DATA[c] = Decimal::fromScaled(reports[size_t(i)][size_t(row - 1)][size_t(c)], 2);
            t.add(OTC);
        }
    tx.commit();
    t.close();
}

qint64 recordsOf(const QString& path)
{
    if (!QFile::exists(path))
        return -1;
    try {
        Table<dict::otchet> t(path);
        t.setMayCreate(false);
        t.open();
        const qint64 n = t.records();
        t.close();
        return n;
    } catch (const FileError&) {
        return -1;
    }
}

struct Folders
{
    QString root;
    YearFiles sender;   // the installation whose form file is exported
    YearFiles receiver; // the one that imports it
    QString outbox() const { return root + QStringLiteral("/out"); }
    QString inbox() const { return root + QStringLiteral("/in"); }
    QString plain() const { return root + QStringLiteral("/plain"); }
};

const Folders& folders()
{
    static const Folders f = [] {
        Folders f;
        f.root = bench::folder(QStringLiteral("exchange"));
        const QString send = f.root + QStringLiteral("/send"), receive = f.root + QStringLiteral("/receive");
        f.sender = SetYearFileNames(send, Year, Form);
        f.receiver = SetYearFileNames(receive, Year, Form);
        if (recordsOf(f.sender.PATHOTCHET) != qint64(Institutions) * Rows) {
            std::fprintf(stderr, "building %s (%d records)...\n", qPrintable(f.sender.PATHOTCHET),
                         Institutions * Rows);
            const QString source = f.root + QStringLiteral("/source");
            QDir(source).removeRecursively();
            writeSource(source);
            dict::buildInstallation(source, send);
            dict::buildInstallation(source, receive);
            buildReports(f.sender.PATHOTCHET);
        }
        for (const QString& d : {f.outbox(), f.inbox(), f.plain()})
            QDir().mkpath(d);
        return f;
    }();
    return f;
}

// ---- measuring ---------------------------------------------------------------------------

using bench::median;
using bench::report;
using bench::seconds;

// Answers every box with its first button and keeps the texts.
struct Answers : MessageSink
{
    QStringList texts;
    int show(const MessageRequest& r) override
    {
        texts << r.text;
        return 1;
    }
};

// ---- the plain side ----------------------------------------------------------------------

struct Db
{
    sqlite3* db = nullptr;
    explicit Db(const QString& path, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
        : db(bench::open(QFile::encodeName(path), flags, "PRAGMA cache_size = -16384"))
    {
    }
    ~Db() { sqlite3_close_v2(db); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    void exec(const QByteArray& sql) const { bench::exec(db, sql.constData()); }
};

QByteArray columns()
{
    QByteArray c = "CODREG, CODUCH, CODTAB, UNICODSTR";
    for (int k = 1; k <= Values; ++k)
        c += ", DATA" + QByteArray::number(k);
    return c;
}

// The statements that make an empty file of the layout as the layer writes it, its layout
// record included.
template <class R> QByteArrayList schemaOf(const QString& folder)
{
    const QString path = folder + QStringLiteral("/schema.dat");
    QFile::remove(path);
    {
        Table<R> t(path);
        t.open();
        t.close();
    }
    QByteArrayList sql;
    Db d(path, SQLITE_OPEN_READONLY);
    sqlite3_stmt* st = bench::prepare(
        d.db,
        "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%' ORDER BY rowid");
    while (bench::row(st))
        sql << reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    st = bench::prepare(
        d.db, "SELECT 'INSERT INTO meta VALUES(' || quote(name) || ',' || quote(value) || ')' FROM meta");
    while (bench::row(st))
        sql << reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return sql;
}

// A new file of that schema filled with the rows of `source` that `where` keeps.
void plainCopy(const QByteArrayList& schema, const QString& source, const QString& target,
               const QByteArray& where)
{
    Db d(target);
    d.exec("BEGIN");
    for (const QByteArray& s : schema)
        d.exec(s);
    d.exec("ATTACH '" + QFile::encodeName(source) + "' AS src");
    d.exec("INSERT INTO records (" + columns() + ") SELECT " + columns() + " FROM src.records " + where +
           " ORDER BY rowid");
    d.exec("COMMIT");
}

// Every record of the file in the key order (institution, row): the reports one after another.
using Reports = std::vector<std::pair<int, std::vector<controls::batch::QSUM>>>;
Reports plainScan(const QString& path)
{
    Db d(path, SQLITE_OPEN_READONLY);
    const QByteArray sql = "SELECT " + columns() + " FROM records ORDER BY CODUCH, UNICODSTR";
    sqlite3_stmt* st = bench::prepare(d.db, sql.constData());
    Reports out;
    while (bench::row(st)) {
        const int u = sqlite3_column_int(st, 1);
        if (out.empty() || out.back().first != u)
            out.emplace_back(u, std::vector<controls::batch::QSUM>{});
        controls::batch::QSUM& q = out.back().second.emplace_back();
        q.CODTAB = Decimal::fromScaled(sqlite3_column_int64(st, 2), 0);
        q.UNSTR = sqlite3_column_int(st, 3);
        for (int k = 0; k < Values; ++k)
            q.DATA[k] = Decimal::fromScaled(sqlite3_column_int64(st, 4 + k), 2);
    }
    sqlite3_finalize(st);
    return out;
}

// Every record in row order, summed by row (the whole region's report).
std::vector<controls::batch::QSUM> plainRegion(const QString& path)
{
    Db d(path, SQLITE_OPEN_READONLY);
    const QByteArray sql = "SELECT " + columns() + " FROM records ORDER BY UNICODSTR";
    sqlite3_stmt* st = bench::prepare(d.db, sql.constData());
    std::vector<controls::batch::QSUM> out;
    while (bench::row(st)) {
        const int row = sqlite3_column_int(st, 3);
        if (out.empty() || out.back().UNSTR != row) {
            out.emplace_back().UNSTR = row;
            out.back().CODTAB = Decimal::fromScaled(sqlite3_column_int64(st, 2), 0);
        }
        for (int k = 0; k < Values; ++k)
            out.back().DATA[k] += Decimal::fromScaled(sqlite3_column_int64(st, 4 + k), 2);
    }
    sqlite3_finalize(st);
    return out;
}

struct Engine
{
    dict::FormTables tables;
    controls::ControlEngine engine;
    explicit Engine(const YearFiles& y)
        : tables(controls::batch::readCheckTables(y, Decimal(Form))),
          engine(controls::ControlPlan(
              Decimal(Form), controls::readControlRules(controls::ControlFiles::of(y), Decimal(Form)),
              tables))
    {
    }
    size_t errorsOf(const std::vector<controls::batch::QSUM>& rows)
    {
        controls::ReportView view;
        for (const controls::batch::QSUM& q : rows)
            view.add(q.UNSTR, q.CODTAB, q.DATA, Values);
        Diagnostics diagnostics;
        return engine.run(view, diagnostics).size();
    }
};

// ---- the benchmarks ----------------------------------------------------------------------

QString exchangeName()
{
    return exchange::ExchangeFileName(
        exchange::exportPrefix(exchange::WholeRegion, 0, 0, Region, Year).prefix, Form);
}

// The whole region's exchange file in the receiver's incoming folder, made once.
QString incoming()
{
    const Folders& f = folders();
    const QString file = QDir(f.inbox()).filePath(exchangeName());
    if (!QFile::exists(file)) {
        Progress progress;
        exchange::ExportSubject subject;
        subject.mode = exchange::WholeRegion;
        exchange::writeExchangeFile(f.sender.PATHOTCHET, file, subject, progress);
    }
    return file;
}

// Over the year's form file, or over an exchange file as the import checks it.
controls::batch::CheckRequest request(int mode, const QString& exchangeFile)
{
    controls::batch::CheckRequest r;
    r.mode = mode;
    r.forms.push_back({Decimal(Form), 1, QStringLiteral("Сведения о числе заболеваний"), exchangeFile});
    r.exchangeFiles = !exchangeFile.isEmpty();
    if (mode == controls::batch::InstitutionSlice && !r.exchangeFiles) {
        std::vector<int> codes;
        for (int i = 0; i < Institutions; ++i)
            codes.push_back(codeOf(i));
        std::sort(codes.begin(), codes.end());
        for (int c : codes)
            r.subjects.push_back({c, districtOfCode(c), QStringLiteral("Больница %1").arg(c)});
    }
    return r;
}

// The plain side of a run: the file scanned once, then the engine over the reports it gave;
// returns the errors found and the two times.
struct Plain
{
    size_t errors = 0;
    double scan = 0, engine = 0;
};

template <class Direct>
void runControls(benchmark::State& state, int mode, Direct direct, const QString& exchangeFile = {})
{
    const Folders& f = folders();
    Engine plain(f.sender);
    std::vector<double> ours, scan, engine, both;
    size_t found = 0, expected = 0;
    for (auto _ : state) {
        Progress progress;
        Diagnostics diagnostics;
        ours.push_back(seconds([&] {
            found = controls::batch::runBatchControls(f.sender, request(mode, exchangeFile), progress,
                                                      diagnostics)
                        .errors.size();
        }));
        const Plain p = direct(f.sender.PATHOTCHET, plain);
        expected = p.errors;
        scan.push_back(p.scan);
        engine.push_back(p.engine);
        both.push_back(p.scan + p.engine);
        state.SetIterationTime(ours.back());
    }
    report(state, ours, both);
    state.counters["scan_ms"] = median(scan) * 1000;
    state.counters["engine_ms"] = median(engine) * 1000;
    state.counters["errors"] = double(found);
    if (found != expected || found == 0)
        state.SkipWithError("the errors differ from the engine's own");
}

void BM_BatchControlsInstitutions(benchmark::State& state)
{
    runControls(state, controls::batch::InstitutionSlice, [](const QString& path, Engine& engine) {
        Plain p;
        Reports reports;
        p.scan = seconds([&] { reports = plainScan(path); });
        p.engine = seconds([&] {
            for (const auto& report : reports)
                p.errors += engine.errorsOf(report.second);
        });
        return p;
    });
}

// The controls an import runs first: every institution of the whole region's exchange file.
void BM_BatchControlsExchangeFile(benchmark::State& state)
{
    const QString file = incoming();
    runControls(
        state, controls::batch::InstitutionSlice,
        [&](const QString&, Engine& engine) {
            Plain p;
            Reports reports;
            p.scan = seconds([&] { reports = plainScan(file); });
            p.engine = seconds([&] {
                for (const auto& report : reports)
                    p.errors += engine.errorsOf(report.second);
            });
            return p;
        },
        file);
}

void BM_BatchControlsRegion(benchmark::State& state)
{
    runControls(state, controls::batch::WholeRegion, [](const QString& path, Engine& engine) {
        Plain p;
        std::vector<controls::batch::QSUM> sums;
        p.scan = seconds([&] { sums = plainRegion(path); });
        p.engine = seconds([&] { p.errors = engine.errorsOf(sums); });
        return p;
    });
}

void BM_Export(benchmark::State& state)
{
    const Folders& f = folders();
    const QString ours = QDir(f.outbox()).filePath(exchangeName());
    const QString plain = QDir(f.plain()).filePath(exchangeName());
    const QByteArrayList schema = schemaOf<dict::Otchet2>(f.plain());
    exchange::ExportSubject subject;
    subject.mode = exchange::WholeRegion;
    std::vector<double> a, b;
    qint64 written = 0;
    for (auto _ : state) {
        Progress progress;
        a.push_back(seconds(
            [&] { written = exchange::writeExchangeFile(f.sender.PATHOTCHET, ours, subject, progress); }));
        QFile::remove(plain);
        b.push_back(seconds([&] { plainCopy(schema, f.sender.PATHOTCHET, plain, {}); }));
        state.SetIterationTime(a.back());
    }
    report(state, a, b);
    bench::reportSyncCost(state, f.outbox());
    state.counters["records"] = double(written);
    if (written != qint64(Institutions) * Rows)
        state.SkipWithError("not every record was exported");
}

// Runs the import of the exchange file in `folder` as the user runs it (the scan, then the
// load of every institution of the file: both are timed) and the plain work in turn, each
// iteration: `beforeOurs` readies the import's form file outside the timing, `plain` readies
// its own file and returns the time of its work. Returns the records the last import loaded,
// and the messages it gave.
template <class BeforeOurs, class Plain>
std::pair<qint64, QString> compareImports(benchmark::State& state, const QString& folder,
                                          BeforeOurs beforeOurs, Plain plain)
{
    const YearFiles& receiver = folders().receiver;
    Answers answers;
    MessageSink* before = installMessageSink(&answers);
    const auto restored = qScopeGuard([&] { installMessageSink(before); });
    std::vector<double> a, b, scanned;
    qint64 loaded = 0;
    for (auto _ : state) {
        beforeOurs();
        answers.texts.clear();
        Progress progress;
        exchange::ImportScan scan;
        scanned.push_back(seconds([&] { scan = exchange::scanImportFolder(folder, receiver, progress); }));
        exchange::ImportTarget target;
        target.mode = exchange::ImportTarget::AllInstitutions;
        target.CODREG = scan.commonDistrict;
        target.districtName = scan.commonDistrictName;
        scan.files.at(0).MARK = 1;
        loaded = 0;
        a.push_back(scanned.back() + seconds([&] {
                        for (const auto& r : exchange::loadImportFiles(scan, target, receiver, progress))
                            loaded += r.KOL;
                    }));
        b.push_back(plain());
        state.SetIterationTime(a.back());
    }
    report(state, a, b);
    bench::reportSyncCost(state, folder);
    state.counters["scan_ms"] = median(scanned) * 1000;
    state.counters["records"] = double(loaded);
    return {loaded, answers.texts.join(QStringLiteral(" / "))};
}

void BM_Import(benchmark::State& state)
{
    const Folders& f = folders();
    const QString file = incoming();
    const QString plain = QDir(f.plain()).filePath(QStringLiteral("F0012.dat"));
    const QByteArrayList schema = schemaOf<dict::otchet>(f.plain());
    const auto [loaded, messages] = compareImports(
        state, f.inbox(), [&] { QFile::remove(f.receiver.PATHOTCHET); },
        [&] {
            QFile::remove(plain);
            return seconds([&] { plainCopy(schema, file, plain, "WHERE CODUCH <> 0"); });
        });
    if (loaded != qint64(Institutions) * Rows || recordsOf(f.receiver.PATHOTCHET) != loaded ||
        recordsOf(plain) != loaded)
        state.SkipWithError(qPrintable(QStringLiteral("not every record was loaded: ") + messages));
}

// The district whose institutions send their reports again.
constexpr int Resending = 1;

// The exchange file of that district's institutions, alone in a folder of its own, made once:
// their reports sent again with other values, so that a load that replaced nothing shows.
QString resent()
{
    const Folders& f = folders();
    const QString folder = f.root + QStringLiteral("/in-district");
    const QString name = exchange::ExchangeFileName(
        exchange::exportPrefix(exchange::OneDistrict, 0, 1, Resending, Year).prefix, Form);
    const QString file = QDir(folder).filePath(name);
    if (!QFile::exists(file)) {
        QDir().mkpath(folder);
        const QString changed = f.root + QStringLiteral("/resent-F0012.dat");
        buildReports(changed, Resending, Institutions);
        Progress progress;
        exchange::ExportSubject subject;
        subject.mode = exchange::OneDistrict;
        subject.district = Resending;
        exchange::writeExchangeFile(changed, file, subject, progress);
    }
    return file;
}

// What a file holds of the district's reports: for each institution, the count of its records
// and their values, in key order, folded into one number.
using Digests = std::map<int, std::pair<qint64, quint64>>;
Digests digestsOf(const QString& path, int district)
{
    Db d(path, SQLITE_OPEN_READONLY);
    const QByteArray sql =
        "SELECT " + columns() +
        " FROM records WHERE CODREG = ?1 AND CODUCH <> 0 ORDER BY CODUCH, CODTAB, UNICODSTR";
    sqlite3_stmt* st = bench::prepare(d.db, sql.constData());
    sqlite3_bind_int(st, 1, district);
    Digests out;
    while (bench::row(st)) {
        auto& [records, digest] = out[sqlite3_column_int(st, 1)];
        ++records;
        for (int c = 0; c < 4 + Values; ++c) // FNV-1a over the values
            digest = (digest ^ quint64(sqlite3_column_int64(st, c))) * 1099511628211ull;
    }
    sqlite3_finalize(st);
    return out;
}

// `path` made a copy of `pristine` and put on the disk, before a side's timing starts: the
// commit timed after it then syncs its own pages only.
void restore(const QString& pristine, const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    QFile copy(path);
    if (!QFile::copy(pristine, path) || !copy.open(QIODevice::ReadWrite) || ::fsync(copy.handle()) != 0)
        throw bench::Failure(path.toStdString() + " is not made a copy of " + pristine.toStdString());
    copy.close();
    const int folder = ::open(QFile::encodeName(QFileInfo(path).path()).constData(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

// The plain side of a load over stored reports, on the connection settings the layer's copy
// runs with: the reports of the file's institutions deleted and its records inserted, in one
// transaction.
void plainReplace(const QString& source, const QString& target)
{
    Db d(target);
    d.exec("PRAGMA secure_delete = FAST");
    d.exec("PRAGMA cell_size_check = ON");
    d.exec("BEGIN");
    d.exec("ATTACH '" + QFile::encodeName(source) + "' AS src");
    d.exec("DELETE FROM records WHERE CODUCH IN (SELECT CODUCH FROM src.records WHERE CODUCH <> 0)");
    d.exec("INSERT INTO records (" + columns() + ") SELECT " + columns() +
           " FROM src.records WHERE CODUCH <> 0 ORDER BY rowid");
    d.exec("COMMIT");
}

// One district's institutions send their reports again: their file is loaded over the form
// file of the whole region, which holds their reports and all the others, so that the load
// finds the reports it replaces and deletes them. Both sides start from the same copy of that
// file, made outside the timing.
void BM_ImportReplacing(benchmark::State& state)
{
    const Folders& f = folders();
    const QString file = resent();
    const QString& pristine = f.sender.PATHOTCHET;
    const QString plain = QDir(f.plain()).filePath(QStringLiteral("F0012.dat"));
    qint64 sent = 0;
    for (int i = 0; i < Institutions; ++i)
        sent += districtOf(i) == Resending ? Rows : 0;
    const auto [loaded, messages] = compareImports(
        state, QFileInfo(file).path(), [&] { restore(pristine, f.receiver.PATHOTCHET); },
        [&] {
            restore(pristine, plain);
            return seconds([&] { plainReplace(file, plain); });
        });
    const qint64 all = qint64(Institutions) * Rows;
    if (loaded != sent || recordsOf(f.receiver.PATHOTCHET) != all || recordsOf(plain) != all)
        return state.SkipWithError(qPrintable(QStringLiteral("the reports were not replaced: ") + messages));
    // Both sides left the district's reports as they were sent, and those differ from the ones
    // they replaced.
    const Digests wanted = digestsOf(file, Resending);
    if (qint64(wanted.size()) * Rows != sent || wanted == digestsOf(pristine, Resending))
        return state.SkipWithError("the district's reports were not sent again with other values");
    if (digestsOf(f.receiver.PATHOTCHET, Resending) != wanted)
        return state.SkipWithError("the import left other reports of the district than were sent");
    if (digestsOf(plain, Resending) != wanted)
        return state.SkipWithError("the plain load left other reports of the district than were sent");
}

} // namespace

BENCHMARK_CHECKED(BM_BatchControlsInstitutions)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CHECKED(BM_BatchControlsExchangeFile)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CHECKED(BM_BatchControlsRegion)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CHECKED(BM_Export)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CHECKED(BM_Import)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CHECKED(BM_ImportReplacing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

BENCH_MAIN()
