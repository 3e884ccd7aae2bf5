// A writer killed in the middle of a transaction leaves the file as it was before, read
// first by a read-only open; a reader that may not write the file is told that it was left
// unfinished, and changes nothing; a key rebuild killed at any of its steps leaves a file
// that passes the check of an open, with the same records, and the file it built aside
// readable by its owner only until that open.
//
// The test program runs itself as the writer ("--crash-writer <file> <kind>"): in one
// transaction it adds records, replaces them or deletes them, as the entry's saves and
// deletes do, many times over, and is killed at a moment chosen by the file's state (see
// KilledWriter.h). As the reader ("--reader <file>") it reads the file as an ordinary user.
// As the rebuilder ("--rebuild-writer <file> <step>") it says the step when the rebuild
// reaches it and waits there to be killed, or for a line on its input to go on.

#include "platform/Table.h"
#include "platform/TableFile.h"
#include "support/KilledWriter.h"
#include "support/OrdinaryUser.h"
#include "support/TempFolder.h"

#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>

#include <unistd.h>

using namespace platform;

namespace {

struct Row
{
    int CODUCH = 0;    // LONG
    int UNICODSTR = 0; // SHORT
    Decimal DATA[30];  // DECIMAL(15,2)
    enum Key { KEYCODUCH };
    static const Layout& layout()
    {
        static const Layout L = LayoutOf<Row>("Row", "ROW", Driver::Dat)
                                    .field("CODUCH", &Row::CODUCH, Long)
                                    .field("UNICODSTR", &Row::UNICODSTR, Short)
                                    .field("DATA", &Row::DATA, Dec(15, 2))
                                    .key(Row::KEYCODUCH, "KEYCODUCH", {"CODUCH", "UNICODSTR"})
                                    .build();
        return L;
    }
};

Row row(int uch, int str)
{
    Row r;
    r.CODUCH = uch;
    r.UNICODSTR = str;
    for (int i = 0; i < 30; ++i)
        r.DATA[i] = Decimal::fromRaw(std::int64_t(uch) * 1000 + str * 10 + i);
    return r;
}

constexpr int Records = 20000;
constexpr int Institutions = Records / 100;

std::vector<Row> rows(int from, int n)
{
    std::vector<Row> all;
    for (int i = 0; i < n; ++i)
        all.push_back(row(from + i / 100, i % 100 + 1));
    return all;
}

// The reports of 200 institutions of 100 rows each, stored row by row: the records of one
// institution lie on every page, as those of reports entered over time do.
std::vector<Row> stored(int shift = 0)
{
    std::vector<Row> all;
    for (int str = 1; str <= 100; ++str)
        for (int uch = 1; uch <= Institutions; ++uch) {
            all.push_back(row(uch, str));
            for (Decimal& d : all.back().DATA)
                d = Decimal::fromRaw(d.raw() + shift);
        }
    return all;
}

// In one transaction, as the entry's saves and deletes do, many times over. "add": the
// records of 200 more institutions; "save": every institution's stored report replaced by
// a new one; "delete": the reports of every other institution deleted.
int crashWriter(const QString& path, const QString& kind)
{
    spillEarly();
    Table<Row> t(path);
    t.open();
    Transaction tx(t);
    if (kind == QLatin1String("add"))
        for (const Row& r : rows(1000, Records))
            t.add(r);
    for (int uch = 1; uch <= Institutions; ++uch)
        if (kind == QLatin1String("save") || (kind == QLatin1String("delete") && uch % 2 == 1))
            t.removeGroup(Row::KEYCODUCH, row(uch, 0), 1);
    if (kind == QLatin1String("save"))
        for (const Row& r : stored(7))
            t.add(r);
    holdBeforeCommit();
    tx.commit();
    return 0;
}

// An ordinary user's windows reading the file: a read-only open first, then the open of a
// window that reads. Writes what each met: "<code>|<message>", code 0 with the records read.
int reader(const QString& path)
{
    const FileError check = fileErrorOf([&] { TableBase::checkIntegrity(Row::layout(), path); });
    std::int64_t n = -1;
    const FileError open = fileErrorOf([&] {
        Table<Row> t(path);
        t.setMayCreate(false);
        t.open();
        n = t.records();
    });
    for (const FileError& e : {check, open}) {
        const QString line = e.code() == FileErrorCode::None
                                 ? QStringLiteral("0|%1").arg(n)
                                 : QStringLiteral("%1|%2").arg(e.number()).arg(e.message());
        std::fputs(line.toUtf8().constData(), stdout);
        std::fputc('\n', stdout);
    }
    return 0;
}

int rebuildWriter(const QString& path, int step)
{
    int copied = 0;
    TableFile::setRebuildObserver([&](TableFile::RebuildStep reached) {
        // Halfway through the copy, once the new file has pages of its own.
        if (int(reached) != step || (reached == TableFile::RebuildStep::Copying && ++copied != 2000))
            return;
        std::fputs("step\n", stdout);
        std::fflush(stdout);
        for (int c = 0; c != '\n' && c != EOF;)
            c = std::getchar();
    });
    TableBase::rebuildKeys(Row::layout(), path);
    std::fputs("done\n", stdout);
    std::fflush(stdout);
    return 0;
}

// What the group and the others may do with a file.
const QFile::Permissions OthersMay = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                     QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

// Runs this program as a writer and kills it once it has said `word` (or has ended), after a
// look at the files while it waits; what it said.
QByteArray killWhenSaid(QProcess& writer, const QStringList& arguments, const char* word,
                        const std::function<void()>& look = {})
{
    writer.start(QCoreApplication::applicationFilePath(), arguments);
    QByteArray said;
    if (!writer.waitForStarted())
        return said;
    while (!said.contains(word) && writer.state() == QProcess::Running) {
        writer.waitForReadyRead(200);
        said += writer.readAllStandardOutput();
    }
    if (look && said.contains(word))
        look();
    writer.kill();
    writer.waitForFinished(10000);
    return said + writer.readAllStandardOutput();
}

// The file a rebuild builds beside the table's own.
QString asideOf(const QString& file)
{
    return file + QStringLiteral(".rebuild");
}

QString text(const Row& r)
{
    QStringList parts{QString::number(r.CODUCH), QString::number(r.UNICODSTR)};
    for (const Decimal& d : r.DATA)
        parts << d.toPlain();
    return parts.join(QLatin1Char(' '));
}

QStringList texts(const std::vector<Row>& all)
{
    QStringList out;
    for (const Row& r : all)
        out << text(r);
    return out;
}

QStringList fileRecords(const QString& file, int key = -1)
{
    Table<Row> t(file);
    t.setMayCreate(false);
    t.open();
    key < 0 ? t.set() : t.setKey(key);
    QStringList out;
    Row r;
    while (t.next(r))
        out << text(r);
    return out;
}

} // namespace

class TstTableCrash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedWriterLeavesFileAsBefore_data();
    void killedWriterLeavesFileAsBefore();
    void readerWithoutRightsIsToldTheFileIsUnfinished_data();
    void readerWithoutRightsIsToldTheFileIsUnfinished();
    void fileFromElsewhereIsNotPlayedBack();
    void killedRebuildLeavesSoundFile_data();
    void killedRebuildLeavesSoundFile();
    void openWaitsForRebuildOfAnotherProgram();
};

void TstTableCrash::killedWriterLeavesFileAsBefore_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<KillMoment>("moment");
    for (const char* kind : {"add", "save", "delete"}) {
        QTest::addRow("%s, before its first spill", kind)
            << QString::fromLatin1(kind) << KillMoment::BeforeSpill;
        QTest::addRow("%s, after its first spill", kind)
            << QString::fromLatin1(kind) << KillMoment::AfterSpill;
    }
}

void TstTableCrash::killedWriterLeavesFileAsBefore()
{
    QFETCH(QString, kind);
    QFETCH(KillMoment, moment);
    TempFolder dir;
    const QString name = QStringLiteral("F0012.dat");
    dir.writeRecords<Row>(name, stored());
    const QString file = dir.filePath(name);
    const QByteArray bytesBefore = dir.readFile(name);
    const QStringList before = fileRecords(file);
    const QStringList beforeByKey = fileRecords(file, Row::KEYCODUCH);
    QCOMPARE(before.size(), Records);

    const QString missed = killWriterAt(file, moment, {QStringLiteral("--crash-writer"), file, kind});
    QVERIFY2(missed.isEmpty(), qPrintable(missed));
    QVERIFY(QFileInfo::exists(file + QStringLiteral("-journal")));
    if (moment == KillMoment::AfterSpill)
        QVERIFY(dir.readFile(name) != bytesBefore);

    // A read-only open reads the file as it was, its journal played back where one must be.
    const QString read = readBackAfterKill(Row::layout(), file);
    QVERIFY2(read.isEmpty(), qPrintable(read));
    QCOMPARE(dir.readFile(name), bytesBefore);
    QCOMPARE(fileRecords(file), before);
    QCOMPARE(fileRecords(file, Row::KEYCODUCH), beforeByKey);

    Table<Row> t(file);
    t.open();
    t.add(row(5000, 1));
    QCOMPARE(t.records(), Records + 1);
    QVERIFY(!QFileInfo::exists(file + QStringLiteral("-journal")));
}

// A user who may not write the file or its folder cannot have the journal played back: his
// reads are refused as the reads of a file left unfinished, and change nothing; a user who
// may write both reads the old records, the journal played back by his read-only open.
void TstTableCrash::readerWithoutRightsIsToldTheFileIsUnfinished_data()
{
    QTest::addColumn<bool>("fileWritable");
    QTest::addColumn<bool>("folderWritable");
    QTest::newRow("neither the file nor its folder") << false << false;
    QTest::newRow("the file, not its folder") << true << false;
    QTest::newRow("its folder, not the file") << false << true;
    QTest::newRow("the file and its folder") << true << true;
}

void TstTableCrash::readerWithoutRightsIsToldTheFileIsUnfinished()
{
    QFETCH(bool, fileWritable);
    QFETCH(bool, folderWritable);
    TempFolder dir;
    const QString folder = dir.makeFolder(QStringLiteral("data"));
    const QString file = folder + QStringLiteral("/F0012.dat");
    dir.writeRecords<Row>(QStringLiteral("data/F0012.dat"), stored());
    const QStringList before = fileRecords(file);
    const QString missed = killWriterAt(file, KillMoment::AfterSpill,
                                        {QStringLiteral("--crash-writer"), file, QStringLiteral("save")});
    QVERIFY2(missed.isEmpty(), qPrintable(missed));

    // Root may write everything: the reader then runs as an ordinary user, and is given the
    // file (with its journal) and the folder where the case says so.
    const bool root = testRunsAsRoot();
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const QFile::Permissions open = readOnly | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(dir.path(), open | QFile::WriteOwner));
    if (root) {
        for (const QString& p : QStringList{file, file + QStringLiteral("-journal"), folder})
            if (p == folder ? folderWritable : fileWritable)
                QCOMPARE(::chown(QFile::encodeName(p).constData(), OrdinaryUser, OrdinaryUser), 0);
    } else {
        if (!fileWritable)
            QVERIFY(QFile::setPermissions(file, readOnly));
        if (!folderWritable)
            QVERIFY(QFile::setPermissions(folder, open));
    }
    const auto left = dir.snapshot();

    QProcess child;
    asOrdinaryUser(child);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--reader"), file});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const QStringList met = QString::fromUtf8(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(met.size(), 2); // the read-only open, then the window's
    if (fileWritable && folderWritable) {
        for (const QString& m : met)
            QCOMPARE(m, QStringLiteral("0|%1").arg(Records));
        QVERIFY(!QFileInfo::exists(file + QStringLiteral("-journal")));
    } else {
        for (const QString& m : met) {
            QVERIFY2(m.startsWith(QString::number(int(FileErrorCode::UnfinishedWrite)) + '|'), qPrintable(m));
            QVERIFY2(m.contains(QStringLiteral("была остановлена посреди записи")), qPrintable(m));
            QVERIFY2(m.contains(QStringLiteral("восстановит первое его открытие с правом записи")),
                     qPrintable(m));
            for (const char* wrong : {"Нет доступа", "занят", "только для чтения", "прав на файл"})
                QVERIFY2(!m.contains(QString::fromUtf8(wrong)), qPrintable(m));
        }
        QCOMPARE(dir.snapshot(), left);
    }

    // One who may write it reads the old records, from a read-only open on.
    if (!root)
        QVERIFY(QFile::setPermissions(folder, open | QFile::WriteOwner) &&
                QFile::setPermissions(file, readOnly | QFile::WriteOwner));
    const QString read = readBackAfterKill(Row::layout(), file);
    QVERIFY2(read.isEmpty(), qPrintable(read));
    QCOMPARE(fileRecords(file), before);
}

// A file from elsewhere is never written, not even by the play-back of a journal that came
// with it: its open is refused as that of a file left unfinished, asked to write or not. So
// is the next read of one opened before the writer was killed.
void TstTableCrash::fileFromElsewhereIsNotPlayedBack()
{
    TempFolder dir;
    const QString name = QStringLiteral("F0012.dat");
    dir.writeRecords<Row>(name, stored());
    const QString file = dir.filePath(name);
    const QStringList before = fileRecords(file);
    Table<Row> opened(file);
    opened.openForeign(false);
    QCOMPARE(opened.records(), Records);
    const QString missed = killWriterAt(file, KillMoment::AfterSpill,
                                        {QStringLiteral("--crash-writer"), file, QStringLiteral("save")});
    QVERIFY2(missed.isEmpty(), qPrintable(missed));

    const auto left = dir.snapshot();
    QCOMPARE(fileErrorCodeOf([&] { opened.records(); }), FileErrorCode::UnfinishedWrite);
    opened.close();
    for (bool writable : {false, true}) {
        Table<Row> t(file);
        const FileError e = fileErrorOf([&] { t.openForeign(writable); });
        QCOMPARE(e.code(), FileErrorCode::UnfinishedWrite);
        QVERIFY(!t.isOpen());
    }
    QCOMPARE(dir.snapshot(), left);

    const QString read = readBackAfterKill(Row::layout(), file);
    QVERIFY2(read.isEmpty(), qPrintable(read));
    QCOMPARE(fileRecords(file), before);
}

void TstTableCrash::killedRebuildLeavesSoundFile_data()
{
    QTest::addColumn<TableFile::RebuildStep>("step");
    QTest::newRow("copying the records") << TableFile::RebuildStep::Copying;
    QTest::newRow("new file built, old in place") << TableFile::RebuildStep::Built;
    QTest::newRow("copying the new file into the old") << TableFile::RebuildStep::Installing;
    QTest::newRow("new file in place") << TableFile::RebuildStep::Replaced;
}

void TstTableCrash::killedRebuildLeavesSoundFile()
{
    QFETCH(TableFile::RebuildStep, step);
    TempFolder dir;
    const QString name = QStringLiteral("F0012.dat");
    dir.writeRecords<Row>(name, rows(1, 5000));
    const QString file = dir.filePath(name);
    {
        // Freed pages and a sequence ahead of the last record.
        Table<Row> t(file);
        t.open();
        Transaction tx(t);
        Row r;
        for (std::int64_t n = 4001; n <= 5000; ++n)
            if (t.getByPointer(n, r))
                t.remove();
        tx.commit();
    }
    const QStringList before = texts(dir.readRecords<Row>(name));
    const QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(file, mode));

    QProcess writer;
    QFile::Permissions asideMode;
    const QByteArray said =
        killWhenSaid(writer, {QStringLiteral("--rebuild-writer"), file, QString::number(int(step))}, "step",
                     [&] { asideMode = QFile::permissions(asideOf(file)); });
    QVERIFY2(said.contains("step"), said.constData());
    // The file built aside holds every record: nobody but its owner may read it.
    QVERIFY(asideMode.testFlag(QFile::ReadOwner));
    QCOMPARE(asideMode & OthersMay, QFile::Permissions());

    // The next open's check finds a sound file with the same records, whatever the moment, and
    // clears away what the killed rebuild left beside it.
    const FileError check = fileErrorOf([&] { TableBase::checkIntegrity(Row::layout(), file); });
    QVERIFY2(check.code() == FileErrorCode::None, qPrintable(check.message()));
    QVERIFY(!QFileInfo::exists(asideOf(file)));
    {
        Table<Row> t(file);
        t.openForeign(false);
        QCOMPARE(t.records(), 4000);
    }
    QCOMPARE(texts(dir.readRecords<Row>(name)), before);
    QCOMPARE(texts(dir.readRecords<Row>(name, Row::KEYCODUCH)), before);

    // The next rebuild clears what the killed one left, and no record number comes back.
    TableBase::rebuildKeys(Row::layout(), file);
    QCOMPARE(dir.snapshot().keys(), QStringList{name});
    Table<Row> t(file);
    t.open();
    t.add(row(9000, 1));
    QCOMPARE(t.pointer(), 5001);
}

// An open that meets another program's rebuild waits for it as for any writer, leaving alone
// what the rebuild builds; the rebuild goes on, and the open then reads the rebuilt file. (That
// an open gives up after its wait is shown with a short one in tst_filelock.)
void TstTableCrash::openWaitsForRebuildOfAnotherProgram()
{
    TempFolder dir;
    const QString name = QStringLiteral("F0012.dat");
    dir.writeRecords<Row>(name, rows(1, 3000));
    const QString file = dir.filePath(name);
    const QStringList before = texts(dir.readRecords<Row>(name));

    QProcess writer;
    writer.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--rebuild-writer"), file, QString::number(int(TableFile::RebuildStep::Copying))});
    QByteArray said;
    while (!said.contains("step") && writer.waitForReadyRead(20000))
        said += writer.readAllStandardOutput();
    QVERIFY2(said.contains("step"), said.constData());
    auto opening = std::async(std::launch::async, [&] {
        QStringList read;
        const FileError e = fileErrorOf([&] {
            Table<Row> t(file);
            t.open(Access::Read);
            t.setKey(Row::KEYCODUCH);
            Row r;
            while (t.next(r))
                read << text(r);
        });
        return e.code() == FileErrorCode::None ? read : QStringList{e.message()};
    });
    // A check that fails ends the rebuild, so that the open's wait ends too.
    const auto end = qScopeGuard([&] {
        writer.kill();
        writer.waitForFinished(10000);
    });
    QCOMPARE(opening.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    QVERIFY(QFileInfo::exists(asideOf(file)));

    writer.write("go\n");
    QVERIFY(writer.waitForFinished(30000));
    said += writer.readAllStandardOutput();
    QVERIFY2(said.contains("done"), said.constData());
    QCOMPARE(writer.exitCode(), 0);
    QCOMPARE(opening.get(), before);
    QCOMPARE(dir.snapshot().keys(), QStringList{name});
    QCOMPARE(texts(dir.readRecords<Row>(name, Row::KEYCODUCH)), before);
}

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--crash-writer") == 0)
        return crashWriter(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 3 && qstrcmp(argv[1], "--reader") == 0) {
        QCoreApplication app(argc, argv);
        return reader(QString::fromLocal8Bit(argv[2]));
    }
    if (argc == 4 && qstrcmp(argv[1], "--rebuild-writer") == 0)
        return rebuildWriter(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    QCoreApplication app(argc, argv);
    TstTableCrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tablecrash.moc"
