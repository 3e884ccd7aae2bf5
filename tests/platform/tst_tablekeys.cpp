// Checking a file and rebuilding its keys after the keys were damaged behind the layer's back.
//
// The test program runs itself as another program that holds a file open ("--hold-open
// <file>"): it says "open" once it has the file and keeps it until its input ends; and as
// another program that rebuilds a file's keys ("--rebuild <file>"): it says "rebuilt", or the
// number and the detail of its error.

#include "platform/Table.h"
#include "platform/TableFile.h"
#include "platform/TableSchema.h"
#include "support/RebuildElsewhere.h"
#include "support/TempFolder.h"

#include <sqlite3.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <functional>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace platform;

namespace {

struct Line
{
    int UCH = 0;  // LONG
    int STR = 0;  // SHORT
    QString CODE; // STRING(6)
    Decimal SUM;  // DECIMAL(9,2)
    enum Key { KEYUCH, KEYCODE };
    static const Layout& layout()
    {
        static const Layout L = LayoutOf<Line>("Line", "LIN", Driver::Dat)
                                    .field("UCH", &Line::UCH, Long)
                                    .field("STR", &Line::STR, Short)
                                    .field("CODE", &Line::CODE, Str(6))
                                    .field("SUM", &Line::SUM, Dec(9, 2))
                                    .key(Line::KEYUCH, "KEYUCH", {"UCH", "STR"})
                                    .key(Line::KEYCODE, "KEYCODE", {"CODE"}, Dup | NoCase)
                                    .build();
        return L;
    }
};

std::vector<Line> lines(int n)
{
    std::vector<Line> all;
    for (int i = 0; i < n; ++i) {
        Line l;
        l.UCH = i / 50 + 1;
        l.STR = i % 50 + 1;
        l.CODE = QStringLiteral("к%1").arg((i * 7919) % 1000, 3, 10, QLatin1Char('0'));
        l.SUM = Decimal::fromRaw(i * 10);
        all.push_back(l);
    }
    return all;
}

// Another tool's connection; it knows the collation of NOCASE keys, so that it can write.
int rawExec(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    storage::registerFoldCase(db);
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc;
}

std::int64_t rawNumber(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    const std::int64_t v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return v;
}

// Makes KEYUCH belong to another table for a while, so that changes to the records do
// not reach it: entries go missing and stale ones stay.
void hideIndexDuring(const QString& path, const QString& sql)
{
    QCOMPARE(rawExec(path, QStringLiteral(
                               "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET tbl_name = 'meta', "
                               "sql = 'CREATE UNIQUE INDEX \"KEYUCH\" ON \"meta\"(\"name\", \"value\")' "
                               "WHERE name = 'KEYUCH'")),
             SQLITE_OK);
    QCOMPARE(rawExec(path, sql), SQLITE_OK);
    QCOMPARE(rawExec(path, QStringLiteral(
                               "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET tbl_name = 'records', "
                               "sql = 'CREATE UNIQUE INDEX \"KEYUCH\" ON \"records\"(\"UCH\", \"STR\")' "
                               "WHERE name = 'KEYUCH'")),
             SQLITE_OK);
}

void overwritePage(const QString& path, std::int64_t page)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(page > 1);
    f.seek((page - 1) * 4096);
    f.write(QByteArray(4096, '\x5a'));
}

// A file of 500 lines in `dir`, damaged by `damage`: its path.
QString damagedFile(const TempFolder& dir, const QString& name,
                    const std::function<void(const QString&)>& damage)
{
    dir.writeRecords<Line>(name, lines(500));
    damage(dir.filePath(name));
    return dir.filePath(name);
}

QStringList keysInOrder(const TempFolder& dir, const QString& name, int key)
{
    QStringList out;
    for (const Line& l : dir.readRecords<Line>(name, key))
        out << QStringLiteral("%1/%2/%3").arg(l.UCH).arg(l.STR).arg(l.CODE);
    return out;
}

} // namespace

class TstTableKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void soundFileChecksAndKeepsNumbers();
    void damagedKeysAreRebuilt_data();
    void damagedKeysAreRebuilt();
    void duplicateHiddenByDamagedKeyStopsRebuild();
    void damagedRecordsAreNotKeyDamage();
    void damageIsToldInTheUsersWords_data();
    void damageIsToldInTheUsersWords();
    void missingFileIsNotCreated();
    void fileOpenInThisProgramIsNotRebuilt();
    void fileOpenInAnotherProgramIsNotRebuilt_data();
    void fileOpenInAnotherProgramIsNotRebuilt();
    void fileRenamedOverIsHeldByItsNextOpen();
    void rebuiltFileKeepsItsIdentity();
    void otherToolsWriteIsNotLost();
    void folderInPlaceOfTheNewFileIsToldWhy();
};

void TstTableKeys::soundFileChecksAndKeepsNumbers()
{
    TempFolder dir;
    const QString name = QStringLiteral("F0047.dat");
    dir.writeRecords<Line>(name, lines(10));
    const QString file = dir.filePath(name);
    {
        Table<Line> t(file);
        t.open();
        for (std::int64_t n = 8; n <= 10; ++n) {
            Line l;
            QVERIFY(t.getByPointer(n, l));
            t.remove();
        }
    }
    TableBase::checkIntegrity(Line::layout(), file);
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QFile::Permissions permissions = QFile::permissions(file);
    // What a rebuild killed before left beside the file is cleared away.
    QVERIFY(QFile(file + QStringLiteral(".rebuild")).open(QIODevice::WriteOnly));
    TableBase::rebuildKeys(Line::layout(), file);
    TableBase::checkIntegrity(Line::layout(), file);
    QCOMPARE(dir.snapshot().keys(), QStringList{name});
    QCOMPARE(QFile::permissions(file), permissions);
    Table<Line> t(file);
    t.open();
    Line l;
    QVERIFY(t.getByPointer(7, l));
    QCOMPARE(l.SUM, Decimal::fromRaw(60));
    // Record numbers are never given out twice, not even after a rebuild.
    l.UCH = 99;
    t.add(l);
    QCOMPARE(t.pointer(), 11);
}

void TstTableKeys::damagedKeysAreRebuilt_data()
{
    QTest::addColumn<std::function<void(const QString&)>>("damage");
    QTest::addColumn<int>("recordsAfter");
    using D = std::function<void(const QString&)>;
    QTest::newRow("entries missing and stale") << D([](const QString& p) {
        hideIndexDuring(p,
                        QStringLiteral("DELETE FROM records WHERE recno % 7 = 0; "
                                       "INSERT INTO records(UCH, STR, CODE, SUM) VALUES(500, 1, 'new', 0)"));
    }) << 500 - 71 + 1;
    QTest::newRow("index page overwritten") << D([](const QString& p) {
        overwritePage(p, rawNumber(p, "SELECT rootpage FROM sqlite_schema WHERE name = 'KEYUCH'"));
    }) << 500;
    QTest::newRow("NOCASE index page overwritten") << D([](const QString& p) {
        overwritePage(p, rawNumber(p, "SELECT rootpage FROM sqlite_schema WHERE name = 'KEYCODE'"));
    }) << 500;
}

void TstTableKeys::damagedKeysAreRebuilt()
{
    QFETCH(std::function<void(const QString&)>, damage);
    QFETCH(int, recordsAfter);
    TempFolder dir;
    const QString name = QStringLiteral("F0047.dat");
    const QString file = damagedFile(dir, name, damage);

    try {
        TableBase::checkIntegrity(Line::layout(), file);
        QFAIL("the damage went unnoticed");
    } catch (const FileError& e) {
        QVERIFY2(e.number() == 46, qPrintable(e.message()));
        QVERIFY(e.message().contains(QStringLiteral("ключи нужно перестроить")));
        QVERIFY(e.message().contains(QStringLiteral("Индексация баз")));
    }
    TableBase::rebuildKeys(Line::layout(), file);
    TableBase::checkIntegrity(Line::layout(), file);

    const QStringList fileOrder = keysInOrder(dir, name, -1);
    QCOMPARE(fileOrder.size(), recordsAfter);
    QStringList byUch = fileOrder;
    std::sort(byUch.begin(), byUch.end(), [](const QString& a, const QString& b) {
        const QStringList x = a.split('/'), y = b.split('/');
        return std::make_pair(x[0].toInt(), x[1].toInt()) < std::make_pair(y[0].toInt(), y[1].toInt());
    });
    QCOMPARE(keysInOrder(dir, name, Line::KEYUCH), byUch);
    QStringList byCode = fileOrder;
    std::stable_sort(byCode.begin(), byCode.end(), [](const QString& a, const QString& b) {
        return a.section('/', 2).compare(b.section('/', 2), Qt::CaseInsensitive) < 0;
    });
    QCOMPARE(keysInOrder(dir, name, Line::KEYCODE), byCode);
}

// A unique key that lost its entries let a duplicate in; rebuilding refuses it (40) and
// leaves the file as it was, so that nothing is dropped without the user knowing.
void TstTableKeys::duplicateHiddenByDamagedKeyStopsRebuild()
{
    TempFolder dir;
    const QString name = QStringLiteral("F0047.dat");
    const QString file = dir.filePath(name);
    dir.writeRecords<Line>(name, lines(100));
    hideIndexDuring(file, QStringLiteral("INSERT INTO records(UCH, STR, CODE, SUM) VALUES(1, 1, 'dup', 0)"));
    const QByteArray before = dir.readFile(name);
    QCOMPARE(fileErrorCodeOf([&] { TableBase::checkIntegrity(Line::layout(), file); }),
             FileErrorCode::KeysMustBeRebuilt);
    try {
        TableBase::rebuildKeys(Line::layout(), file);
        QFAIL("a duplicate survived the rebuild");
    } catch (const FileError& e) {
        QCOMPARE(e.number(), 40);
        QVERIFY2(e.detail().contains("LIN:KEYUCH"), qPrintable(e.detail()));
        // Nothing was being saved: the message tells what the duplicate stopped.
        QVERIFY2(
            e.message().startsWith(QStringLiteral("Ключи не перестроены: в файле есть записи с одинаковым "
                                                  "значением ключа.")),
            qPrintable(e.message()));
        QVERIFY(!e.message().contains(QStringLiteral("не сохранена")));
    }
    QCOMPARE(dir.readFile(name), before);
    QCOMPARE(dir.snapshot().keys(), QStringList{name});
}

void TstTableKeys::damagedRecordsAreNotKeyDamage()
{
    TempFolder dir;
    const QString name = QStringLiteral("F0047.dat");
    const QString file = dir.filePath(name);
    dir.writeRecords<Line>(name, lines(500));
    overwritePage(file,
                  rawNumber(file, "SELECT pageno FROM dbstat WHERE name = 'records' AND pagetype = 'leaf' "
                                  "ORDER BY pageno LIMIT 1 OFFSET 1"));
    const QByteArray before = dir.readFile(name);
    QCOMPARE(fileErrorCodeOf([&] { TableBase::checkIntegrity(Line::layout(), file); }),
             FileErrorCode::InvalidDataFile);
    QCOMPARE(fileErrorCodeOf([&] { TableBase::rebuildKeys(Line::layout(), file); }),
             FileErrorCode::InvalidDataFile);
    QCOMPARE(dir.readFile(name), before);
}

// The rows of SQLite's own check of the file, as another tool reads them.
QStringList sqliteCheckOf(const QString& path)
{
    QStringList rows;
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    storage::registerFoldCase(db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check(20)", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// The program's log while it lasts: every warning's text.
class LogRecorder
{
public:
    LogRecorder() { m_previous = qInstallMessageHandler(&LogRecorder::record); }
    ~LogRecorder() { qInstallMessageHandler(m_previous); }
    static QStringList& warnings()
    {
        static QStringList all;
        return all;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type == QtWarningMsg)
            warnings() << text;
    }
    QtMessageHandler m_previous = nullptr;
};

void TstTableKeys::damageIsToldInTheUsersWords_data()
{
    QTest::addColumn<std::function<void(const QString&)>>("damage");
    QTest::addColumn<bool>("foreign");
    QTest::addColumn<int>("code");
    using D = std::function<void(const QString&)>;
    const D keyPage = [](const QString& p) {
        overwritePage(p, rawNumber(p, "SELECT rootpage FROM sqlite_schema WHERE name = 'KEYUCH'"));
    };
    const D recordsPage = [](const QString& p) {
        overwritePage(p,
                      rawNumber(p, "SELECT pageno FROM dbstat WHERE name = 'records' AND pagetype = 'leaf' "
                                   "ORDER BY pageno LIMIT 1 OFFSET 1"));
    };
    const auto added = [](int n) {
        return D([n](const QString& p) {
            hideIndexDuring(p,
                            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                           "WHERE i < %1) INSERT INTO records(UCH, STR, CODE, SUM) "
                                           "SELECT 900 + i, 1, 'new', 0 FROM n")
                                .arg(n));
        });
    };
    const int keys = int(FileErrorCode::KeysMustBeRebuilt), damaged = int(FileErrorCode::InvalidDataFile);
    QTest::newRow("a key's page, checked") << keyPage << false << keys;
    QTest::newRow("a key's page, from elsewhere") << keyPage << true << keys;
    QTest::newRow("a page of records, checked") << recordsPage << false << damaged;
    QTest::newRow("a page of records, from elsewhere") << recordsPage << true << damaged;
    QTest::newRow("records a key lacks") << added(3) << false << keys;
    QTest::newRow("more records a key lacks than are told") << added(30) << true << keys;
}

// SQLite's report of a damaged file names pages and cells in English: it goes to the log, and
// the user is told in Russian how much the check found (up to the 20 faults it reports). Apart
// from the table's label and the file's path the message holds no Latin letter.
void TstTableKeys::damageIsToldInTheUsersWords()
{
    QFETCH(std::function<void(const QString&)>, damage);
    QFETCH(bool, foreign);
    QFETCH(int, code);
    TempFolder dir;
    const QString name = QStringLiteral("F0047.dat");
    const QString file = damagedFile(dir, name, damage);
    const QStringList report = sqliteCheckOf(file);
    QVERIFY(!report.isEmpty() && report != QStringList{QStringLiteral("ok")});
    LogRecorder::warnings().clear();
    FileError e(FileErrorCode::None, {}, {});
    {
        const LogRecorder log;
        e = fileErrorOf([&] {
            if (foreign) {
                Table<Line> t(file);
                t.openForeign();
            } else {
                TableBase::checkIntegrity(Line::layout(), file);
            }
        });
    }
    QVERIFY2(e.number() == code, qPrintable(e.message()));
    QStringList shown = e.message().split(QLatin1Char('|'));
    shown.removeIf([](const QString& line) {
        return line.startsWith(QStringLiteral("Таблица: ")) || line.startsWith(QStringLiteral("Файл: "));
    });
    QVERIFY2(!shown.join(QLatin1Char('|')).contains(QRegularExpression(QStringLiteral("[A-Za-z]"))),
             qPrintable(e.message()));
    const QString found = report.size() < 20 ? QString::number(report.size()) : QStringLiteral("20 и больше");
    QVERIFY2(e.detail().contains(QStringLiteral("проверка файла нашла нарушений: ") + found),
             qPrintable(e.detail()));
    const QString logged = LogRecorder::warnings().join(QLatin1Char('\n'));
    for (const QString& row : report)
        QVERIFY2(logged.contains(row), qPrintable(row));
}

void TstTableKeys::missingFileIsNotCreated()
{
    TempFolder dir;
    const QString file = dir.filePath(QStringLiteral("F0001.dat"));
    QCOMPARE(fileErrorCodeOf([&] { TableBase::checkIntegrity(Line::layout(), file); }),
             FileErrorCode::FileNotFound);
    QCOMPARE(fileErrorCodeOf([&] { TableBase::rebuildKeys(Line::layout(), file); }),
             FileErrorCode::FileNotFound);
    QVERIFY(dir.snapshot().isEmpty());
}

// The rebuilt file takes the old one's place: an open of the old one in this program would be
// left on a file nobody sees any more, so the rebuild waits for it to close.
void TstTableKeys::fileOpenInThisProgramIsNotRebuilt()
{
    TempFolder dir;
    const QString name = QStringLiteral("F0047.dat");
    const QString file = dir.filePath(name);
    dir.writeRecords<Line>(name, lines(20));
    const QByteArray before = dir.readFile(name);
    {
        Table<Line> open(file);
        open.open(Access::Read);
        QCOMPARE(fileErrorCodeOf([&] { TableBase::rebuildKeys(Line::layout(), file); }),
                 FileErrorCode::AccessDenied);
    }
    QCOMPARE(dir.readFile(name), before);
    TableBase::rebuildKeys(Line::layout(), file);
    QCOMPARE(dir.readRecords<Line>(name).size(), std::size_t(20));
}

void TstTableKeys::fileOpenInAnotherProgramIsNotRebuilt_data()
{
    QTest::addColumn<QString>("access");
    QTest::newRow("for reading") << QStringLiteral("read");
    QTest::newRow("for writing") << QStringLiteral("write");
}

// Another program's connection would go on reading the old content and fail its next save:
// the rebuild waits for it to close, as for another window of this program.
void TstTableKeys::fileOpenInAnotherProgramIsNotRebuilt()
{
    QFETCH(QString, access);
    TempFolder dir;
    const QString name = QStringLiteral("F0047.dat");
    const QString file = dir.filePath(name);
    dir.writeRecords<Line>(name, lines(20));
    const QByteArray before = dir.readFile(name);

    QProcess other;
    other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-open"), file, access});
    QByteArray said;
    while (!said.contains("open") && other.waitForReadyRead(20000))
        said += other.readAllStandardOutput();
    QVERIFY2(said.contains("open"), said.constData());
    const FileError refused = fileErrorOf([&] { TableBase::rebuildKeys(Line::layout(), file); });
    QCOMPARE(refused.code(), FileErrorCode::AccessDenied);
    QVERIFY2(refused.detail().contains(QStringLiteral("другой программой")), qPrintable(refused.message()));
    QCOMPARE(dir.readFile(name), before);
    QCOMPARE(dir.snapshot().keys(), QStringList{name});

    other.closeWriteChannel();
    QVERIFY(other.waitForFinished(20000));
    QCOMPARE(other.exitCode(), 0);
    TableBase::rebuildKeys(Line::layout(), file);
    QCOMPARE(dir.readRecords<Line>(name, Line::KEYCODE).size(), std::size_t(20));
}

// A file renamed over the name of an open file is held by the next open of the name: a rebuild
// of another program or of this one waits for that open, and not for the first, which has the
// old file.
void TstTableKeys::fileRenamedOverIsHeldByItsNextOpen()
{
    TempFolder dir;
    const QString name = QStringLiteral("F0047.dat");
    const QString file = dir.filePath(name);
    dir.writeRecords<Line>(name, lines(20));
    Table<Line> old(file);
    old.open(Access::Read);
    dir.writeRecords<Line>(name + QStringLiteral(".new"), lines(30));
    QVERIFY(std::rename(QFile::encodeName(file + QStringLiteral(".new")).constData(),
                        QFile::encodeName(file).constData()) == 0);
    {
        Table<Line> renewed(file);
        renewed.open(Access::Read);
        QCOMPARE(renewed.records(), 30);
        const QByteArray before = dir.readFile(name);
        QCOMPARE(rebuildElsewhere(file),
                 QStringLiteral("%1|файл открыт другой программой").arg(int(FileErrorCode::AccessDenied)));
        QCOMPARE(dir.readFile(name), before);
    }
    QCOMPARE(rebuildElsewhere(file), QStringLiteral("rebuilt"));
    const FileError own = fileErrorOf([&] { TableBase::rebuildKeys(Line::layout(), file); });
    QVERIFY2(own.code() == FileErrorCode::None, qPrintable(own.message()));
    QCOMPARE(old.records(), 20);
    QCOMPARE(dir.readRecords<Line>(name, Line::KEYCODE).size(), std::size_t(30));
}

// The rebuilt content goes into the file itself: in a folder shared by a group, the file stays
// the group's, and every name and open of it sees the new keys.
void TstTableKeys::rebuiltFileKeepsItsIdentity()
{
#ifdef Q_OS_UNIX
    TempFolder dir;
    const QString name = QStringLiteral("F0047.dat");
    const QString file = dir.filePath(name);
    dir.writeRecords<Line>(name, lines(500));
    overwritePage(file, rawNumber(file, "SELECT rootpage FROM sqlite_schema WHERE name = 'KEYUCH'"));
    const QByteArray native = QFile::encodeName(file);
    if (geteuid() == 0)
        QCOMPARE(::chown(native.constData(), 12345, 23456), 0);
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                            QFile::WriteGroup));
    const std::filesystem::path link =
        std::filesystem::path(dir.filePath(QStringLiteral("link")).toStdString());
    std::filesystem::create_hard_link(native.toStdString(), link);
    struct stat before = {};
    QCOMPARE(::stat(native.constData(), &before), 0);

    TableBase::rebuildKeys(Line::layout(), file);
    struct stat after = {};
    QCOMPARE(::stat(native.constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_dev, before.st_dev);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_nlink, before.st_nlink);
    TableBase::checkIntegrity(Line::layout(), file);
    TableBase::checkIntegrity(Line::layout(), QString::fromStdString(link.string()));
#else
    QSKIP("owners and inodes are tested on Unix");
#endif
}

// A tool that does not mark the file (the sqlite3 shell) may write it while the new file is
// checked: the rebuild gives up rather than put the new content over that write.
void TstTableKeys::otherToolsWriteIsNotLost()
{
    TempFolder dir;
    const QString name = QStringLiteral("F0047.dat");
    const QString file = dir.filePath(name);
    dir.writeRecords<Line>(name, lines(100));
    int written = -1;
    TableFile::setRebuildObserver([&](TableFile::RebuildStep step) {
        if (step == TableFile::RebuildStep::Built && written < 0)
            written = rawExec(
                file, QStringLiteral("INSERT INTO records(UCH, STR, CODE, SUM) VALUES(99, 1, 'new', 0)"));
    });
    const FileError refused = fileErrorOf([&] { TableBase::rebuildKeys(Line::layout(), file); });
    TableFile::setRebuildObserver({});
    QCOMPARE(written, SQLITE_OK);
    QCOMPARE(refused.code(), FileErrorCode::AccessDenied);
    QVERIFY2(refused.detail().contains(QStringLiteral("изменён другой программой")),
             qPrintable(refused.message()));
    QCOMPARE(dir.readRecords<Line>(name, Line::KEYUCH).size(), std::size_t(101));
    QCOMPARE(dir.snapshot().keys(), QStringList{name});
    TableBase::rebuildKeys(Line::layout(), file);
    QCOMPARE(dir.readRecords<Line>(name, Line::KEYUCH).size(), std::size_t(101));
}

// What stands where the rebuild makes its new file is not removed, and the refusal says why in
// the user's words.
void TstTableKeys::folderInPlaceOfTheNewFileIsToldWhy()
{
    TempFolder dir;
    const QString name = QStringLiteral("F0047.dat");
    dir.writeRecords<Line>(name, lines(20));
    dir.makeFolder(name + QStringLiteral(".rebuild"));
    const QByteArray before = dir.readFile(name);
    const FileError refused =
        fileErrorOf([&] { TableBase::rebuildKeys(Line::layout(), dir.filePath(name)); });
    QCOMPARE(refused.code(), FileErrorCode::FileSystemError);
    QCOMPARE(refused.detail(), QStringLiteral("новый файл не создаётся: на месте файла находится папка"));
    QCOMPARE(dir.readFile(name), before);
    QVERIFY(dir.exists(name + QStringLiteral(".rebuild")));
}

// Another program: opens the file and holds it until its input ends.
int holdOpen(const QString& path, const QString& access)
{
    Table<Line> t(path);
    t.open(access == QLatin1String("write") ? Access::Write : Access::Read);
    std::fputs("open\n", stdout);
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return t.records() == 20 ? 0 : 1;
}

int main(int argc, char** argv)
{
    if (isRebuilder(argc, argv))
        return runRebuilder(Line::layout(), argv[2]);
    if (argc == 4 && qstrcmp(argv[1], "--hold-open") == 0)
        return holdOpen(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QCoreApplication app(argc, argv);
    TstTableKeys test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tablekeys.moc"
