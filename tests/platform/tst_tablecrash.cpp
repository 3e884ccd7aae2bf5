// A writer killed in the middle of a transaction leaves the file as it was before; a key
// rebuild killed at any of its steps leaves a file that passes the check of an open, with
// the same records, and the file it built aside readable by its owner only until that open.
//
// The test program runs itself as the writer ("--crash-writer <file>"): it adds 10,000
// records in one transaction, says "half" after 5,000 and goes on slowly, and is killed.
// As the rebuilder ("--rebuild-writer <file> <step>") it says the step when the rebuild
// reaches it and waits there to be killed, or for a line on its input to go on.

#include "platform/Table.h"
#include "platform/TableFile.h"
#include "support/TempFolder.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <cstdio>
#include <functional>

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

std::vector<Row> rows(int from, int n)
{
    std::vector<Row> all;
    for (int i = 0; i < n; ++i)
        all.push_back(row(from + i / 100, i % 100 + 1));
    return all;
}

int crashWriter(const QString& path)
{
    Table<Row> t(path);
    t.open();
    // A small page cache makes SQLite write pages into the file before the commit, so the
    // kill finds the file itself half changed, not only the cache.
    sqlite3_exec(t.file()->db(), "PRAGMA cache_size = 10", nullptr, nullptr, nullptr);
    Transaction tx(t);
    int n = 0;
    for (const Row& r : rows(1000, 10000)) {
        t.add(r);
        if (++n == 5000) {
            std::fputs("half\n", stdout);
            std::fflush(stdout);
        }
        if (n > 5000 && n % 10 == 0)
            QThread::msleep(2);
    }
    std::fputs("commit\n", stdout);
    std::fflush(stdout);
    tx.commit();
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

} // namespace

class TstTableCrash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedWriterLeavesFileAsBefore();
    void killedRebuildLeavesSoundFile_data();
    void killedRebuildLeavesSoundFile();
    void openWaitsForRebuildOfAnotherProgram();
};

void TstTableCrash::killedWriterLeavesFileAsBefore()
{
    TempFolder dir;
    dir.writeRecords<Row>(QStringLiteral("F0012.dat"), rows(1, 300));
    const QString file = dir.filePath(QStringLiteral("F0012.dat"));
    const QByteArray bytesBefore = dir.readFile(QStringLiteral("F0012.dat"));
    const QStringList before = texts(dir.readRecords<Row>(QStringLiteral("F0012.dat")));
    QCOMPARE(before.size(), 300);

    QProcess writer;
    QByteArray said = killWhenSaid(writer, {QStringLiteral("--crash-writer"), file}, "half");
    QVERIFY2(said.contains("half"), said.constData());
    QVERIFY2(!said.contains("commit"), "the writer finished before it was killed");
    QVERIFY(QFileInfo::exists(file + QStringLiteral("-journal")));
    QVERIFY(dir.readFile(QStringLiteral("F0012.dat")) != bytesBefore);

    // The next open puts the file back from its journal.
    QCOMPARE(texts(dir.readRecords<Row>(QStringLiteral("F0012.dat"))), before);
    QCOMPARE(texts(dir.readRecords<Row>(QStringLiteral("F0012.dat"), Row::KEYCODUCH)), before);
    QVERIFY(!QFileInfo::exists(file + QStringLiteral("-journal")));
    QCOMPARE(dir.readFile(QStringLiteral("F0012.dat")), bytesBefore);
    TableBase::checkIntegrity(Row::layout(), file);

    Table<Row> t(file);
    t.open();
    t.add(row(5000, 1));
    QCOMPARE(t.records(), 301);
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

// An open that meets another program's rebuild waits for it as for any writer and gives up
// after the busy timeout, leaving alone what the rebuild builds; the rebuild goes on.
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
    const FileError busy = fileErrorOf([&] {
        Table<Row> t(file);
        t.open(Access::Read);
    });
    QCOMPARE(busy.code(), FileErrorCode::AccessDenied);
    QVERIFY2(busy.detail().contains(QStringLiteral("перестраивает его ключи")), qPrintable(busy.message()));
    QVERIFY(QFileInfo::exists(asideOf(file)));

    writer.write("go\n");
    QVERIFY(writer.waitForFinished(30000));
    said += writer.readAllStandardOutput();
    QVERIFY2(said.contains("done"), said.constData());
    QCOMPARE(writer.exitCode(), 0);
    QCOMPARE(dir.snapshot().keys(), QStringList{name});
    QCOMPARE(texts(dir.readRecords<Row>(name, Row::KEYCODUCH)), before);
}

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--crash-writer") == 0)
        return crashWriter(QString::fromLocal8Bit(argv[2]));
    if (argc == 4 && qstrcmp(argv[1], "--rebuild-writer") == 0)
        return rebuildWriter(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    QCoreApplication app(argc, argv);
    TstTableCrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tablecrash.moc"
