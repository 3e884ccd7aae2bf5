// Table files: names, creation, open counts and relations, read-only files, files that are not
// what they should be, and names that another file is renamed over while they are opened.
//
// The test program stands in for SQLite's open (sqlite3_open_v2): a test may have another file
// renamed over a name just before SQLite opens it, after the layer's lock took the file there.

#include "platform/FileLock.h"
#include "platform/Table.h"
#include "support/OrdinaryUser.h"
#include "support/RebuildElsewhere.h"
#include "support/TempFolder.h"
#include "support/WriteProbe.h"

#include <sqlite3.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <dlfcn.h>
#include <fcntl.h>
#endif

using namespace platform;

namespace {

// What is done to a name just before SQLite opens it: the next step at each of its opens.
struct AtItsOpens
{
    QByteArray name;
    QList<std::function<void()>> steps;
};

AtItsOpens& atItsOpens()
{
    static AtItsOpens pending;
    return pending;
}

void setAtItsOpens(const QString& name, QList<std::function<void()>> steps)
{
    atItsOpens() = {QFile::encodeName(name), std::move(steps)};
}

// Renames the files over the name, the next one each time SQLite is about to open it.
void renameOverAtItsOpens(const QStringList& from, const QString& over)
{
    QList<std::function<void()>> steps;
    for (const QString& f : from)
        steps <<
            [f, over] { std::rename(QFile::encodeName(f).constData(), QFile::encodeName(over).constData()); };
    setAtItsOpens(over, steps);
}

// The library's file of a connection as a library laid out otherwise would hand it over: past
// its methods, nothing is where this one keeps it.
bool& otherLayout()
{
    static bool on = false;
    return on;
}

} // namespace

#ifdef Q_OS_LINUX
extern "C" int sqlite3_open_v2(const char* filename, sqlite3** db, int flags, const char* vfs)
{
    using Open = int (*)(const char*, sqlite3**, int, const char*);
    static const auto real = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "sqlite3_open_v2"));
    AtItsOpens& pending = atItsOpens();
    if (!pending.steps.isEmpty() && pending.name == filename)
        pending.steps.takeFirst()();
    return real(filename, db, flags, vfs);
}

extern "C" int sqlite3_file_control(sqlite3* db, const char* schema, int op, void* arg)
{
    using Control = int (*)(sqlite3*, const char*, int, void*);
    static const auto real = reinterpret_cast<Control>(::dlsym(RTLD_NEXT, "sqlite3_file_control"));
    const int rc = real(db, schema, op, arg);
    if (rc == SQLITE_OK && op == SQLITE_FCNTL_FILE_POINTER && otherLayout()) {
        static thread_local std::vector<char> moved;
        auto** file = static_cast<sqlite3_file**>(arg);
        moved.assign(std::size_t(sqlite3_vfs_find(nullptr)->szOsFile), 0);
        std::memcpy(moved.data(), &(*file)->pMethods, sizeof(*file)->pMethods);
        *file = reinterpret_cast<sqlite3_file*>(moved.data());
    }
    return rc;
}
#endif

namespace {

struct Inst
{
    int CODREG = 0; // BYTE
    int UNICOD = 0; // LONG
    QString NAME;   // STRING(20)
    enum Key { KEYUNICOD, KEYCODREG };
    static const Layout& layout()
    {
        static const Layout L = LayoutOf<Inst>("Inst", "INS", Driver::Dat)
                                    .field("CODREG", &Inst::CODREG, Byte)
                                    .field("UNICOD", &Inst::UNICOD, Long)
                                    .field("NAME", &Inst::NAME, Str(20))
                                    .key(Inst::KEYUNICOD, "KEYUNICOD", {"UNICOD"}, Opt | Primary)
                                    .key(Inst::KEYCODREG, "KEYCODREG", {"CODREG"}, Dup | Opt)
                                    .build();
        return L;
    }
};

// The same label with one more field: another version of the table.
struct InstWider
{
    int CODREG = 0, UNICOD = 0, VID = 0;
    QString NAME;
    static const Layout& layout()
    {
        static const Layout L = LayoutOf<InstWider>("Inst", "INS", Driver::Dat)
                                    .field("CODREG", &InstWider::CODREG, Byte)
                                    .field("UNICOD", &InstWider::UNICOD, Long)
                                    .field("NAME", &InstWider::NAME, Str(20))
                                    .field("VID", &InstWider::VID, Byte)
                                    .key("KEYUNICOD", {"UNICOD"}, Opt | Primary)
                                    .key("KEYCODREG", {"CODREG"}, Dup | Opt)
                                    .build();
        return L;
    }
};

// Another table of the same shape.
struct Region
{
    int CODREG = 0, UNICOD = 0;
    QString NAME;
    static const Layout& layout()
    {
        static const Layout L = LayoutOf<Region>("Region", "REG", Driver::Tps)
                                    .field("CODREG", &Region::CODREG, Byte)
                                    .field("UNICOD", &Region::UNICOD, Long)
                                    .field("NAME", &Region::NAME, Str(20))
                                    .key("KEYUNICOD", {"UNICOD"}, Opt | Primary)
                                    .key("KEYCODREG", {"CODREG"}, Dup | Opt)
                                    .build();
        return L;
    }
};

Inst inst(int reg, int code, const QString& name)
{
    Inst r;
    r.CODREG = reg;
    r.UNICOD = code;
    r.NAME = name;
    return r;
}

std::vector<Inst> someInstitutions(int n)
{
    std::vector<Inst> all;
    for (int i = 1; i <= n; ++i)
        all.push_back(inst(i % 30, i, QStringLiteral("Больница %1").arg(i)));
    return all;
}

// Runs SQL on a file with a plain connection, as another tool would.
void rawSql(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    const QString why = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(why));
}

// A child process run as an unprivileged user: opens the file it may only read.
int readOnlyChild(const QString& path)
{
    Table<Inst> t(path);
    t.open();
    if (!t.readOnly())
        return 2;
    if (t.records() != 3)
        return 3;
    if (fileErrorOf([&] { t.add(inst(1, 99, QStringLiteral("x"))); }).code() != FileErrorCode::AccessDenied)
        return 4;
    if (fileErrorOf([&] { Transaction tx(t); }).code() != FileErrorCode::AccessDenied)
        return 5;
    return 0;
}

// A reader's, a reader-if-present's and a writer's open of each file, one line each:
// "<number>|<detail>", or "0|opened" and "0|absent".
QString opensOf(const QStringList& files)
{
    QStringList said;
    for (const QString& file : files)
        for (const Access access : {Access::Read, Access::ReadIfPresent, Access::Write}) {
            Table<Inst> t(file);
            bool opened = false;
            const FileError e = fileErrorOf([&] {
                const Opened open(t, access);
                opened = bool(open);
            });
            said << QStringLiteral("%1|%2")
                        .arg(e.number())
                        .arg(e.code() != FileErrorCode::None ? e.detail()
                             : opened                        ? QStringLiteral("opened")
                                                             : QStringLiteral("absent"));
        }
    return said.join(QLatin1Char('\n'));
}

// Another program that removes one record.
int removeChild(const QString& path, std::int64_t recno)
{
    Table<Inst> t(path);
    t.open();
    Inst r;
    if (!t.getByPointer(recno, r))
        return 2;
    t.remove();
    return 0;
}

// What holds a lock on the file: a transaction that wrote it, a snapshot, or a copy into
// another file that read it, the copy's source closed since, its transaction still open.
enum class Hold { Transaction, Snapshot, CopySource };
// What the program does with the file meanwhile.
enum class Meanwhile { Nothing, OpenAgain, OpenForReading, OpenByHardLink, OpenRefused, OpenAsForeign };
// When a file goes from its name while it is opened.
enum class Gone { AsTheLockLooks, AsSqliteOpens };

} // namespace

Q_DECLARE_METATYPE(platform::FileErrorCode)
Q_DECLARE_METATYPE(Hold)
Q_DECLARE_METATYPE(Meanwhile)
Q_DECLARE_METATYPE(Gone)

class TstTableFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void createsMissingFileWithItsSpelling_data();
    void createsMissingFileWithItsSpelling();
    void mayNotCreate();
    void readingNeverCreates_data();
    void readingNeverCreates();
    void neverCreatesAFolder();
    void emptyFileLeftByCreation();
    void namesResolveWithoutCase();
    void layoutMismatch_data();
    void layoutMismatch();
    void badFiles_data();
    void badFiles();
    void foreignFileWithBadValues();
    void foreignVerdictHoldsWhileTheFileIsUnchanged();
    void foreignFileNeverCreatedOrChanged();
    void writersWaitForEachOther();
    void openCounts();
    void relationsCountedWithoutFiles();
    void readOnlyFallback();
    void commitsOfAnotherProgramAreSeen();
    void locksOutliveOtherOpensOfTheFile_data();
    void locksOutliveOtherOpensOfTheFile();
    void fileRenamedOverAnOpenNameIsReadItself();
    void fileRenamedOverAsSqliteOpensIsTheFileHeld_data();
    void fileRenamedOverAsSqliteOpensIsTheFileHeld();
    void nameThatKeepsLeadingElsewhereIsRefused();
    void fileRenamedInAsTheLockLooksToMakeAFileIsOpened();
    void openRacingRenamesReadsTheFileItHolds();
    void fileRenamedOverAsSqliteOpensAFileMadeIsNotItsOwn_data();
    void fileRenamedOverAsSqliteOpensAFileMadeIsNotItsOwn();
    void creationRacingAFileRenamedInTakesNoFileForItsOwn();
    void fileGoneWhileOpenedIsMissing_data();
    void fileGoneWhileOpenedIsMissing();
    void withoutRightsEveryOpenIsToldWhy_data();
    void withoutRightsEveryOpenIsToldWhy();
    void libraryLaidOutOtherwiseRefusesEveryOpen();
    void libraryCheckedOnceATemporaryFileCanBeMade();
    void messagesNameTableFileAndNumber();
};

void TstTableFiles::createsMissingFileWithItsSpelling_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("tps");
    QTest::addColumn<QString>("file");
    QTest::newRow("DAT without extension") << "WWOD" << false << "WWOD.DAT";
    QTest::newRow("TPS without extension") << "CONTR2T" << true << "CONTR2T.TPS";
    QTest::newRow("own extension") << "Stroka.dat" << false << "Stroka.dat";
    QTest::newRow("in a year folder") << "2025/F0012.dat" << false << "2025/F0012.dat";
    QTest::newRow("Windows separator") << "2025\\F0030.dat" << false << "2025/F0030.dat";
}

void TstTableFiles::createsMissingFileWithItsSpelling()
{
    QFETCH(QString, name);
    QFETCH(bool, tps);
    QFETCH(QString, file);
    TempFolder dir;
    dir.yearFolder(2025);
    std::unique_ptr<TableBase> t;
    if (tps)
        t = std::make_unique<Table<Region>>(dir.filePath(name));
    else
        t = std::make_unique<Table<Inst>>(dir.filePath(name));
    t->open();
    QVERIFY(t->isOpenOnDisk());
    QCOMPARE(t->records(), 0);
    QCOMPARE(t->path(), dir.filePath(file));
    t->close();
    QVERIFY(dir.exists(file));
    QStringList expected{QStringLiteral("2025/"), file};
    expected.sort();
    QCOMPARE(dir.snapshot().keys(), expected);
}

void TstTableFiles::mayNotCreate()
{
    TempFolder dir;
    const auto before = dir.snapshot();
    Table<Inst> t(dir.filePath(QStringLiteral("IMPORT3")));
    t.setMayCreate(false);
    const FileError e = fileErrorOf([&] { t.open(); });
    QCOMPARE(e.code(), FileErrorCode::FileNotFound);
    QVERIFY(!t.isOpen());
    QCOMPARE(t.openCount(), 0);
    QCOMPARE(dir.snapshot(), before);
    QCOMPARE(fileErrorOf([&] { t.openForeign(); }).code(), FileErrorCode::FileNotFound);
    QCOMPARE(dir.snapshot(), before);
}

void TstTableFiles::readingNeverCreates_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("access");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<FileErrorCode>("error");
    QTest::newRow("read") << "Stroka.dat" << int(Access::Read) << false << FileErrorCode::FileNotFound;
    QTest::newRow("read if present") << "F0012.dat" << int(Access::ReadIfPresent) << false
                                     << FileErrorCode::None;
    QTest::newRow("read if present, no folder")
        << "2031/F0012.dat" << int(Access::ReadIfPresent) << false << FileErrorCode::PathNotFound;
    QTest::newRow("read, no folder") << "2031/Stroka.dat" << int(Access::Read) << false
                                     << FileErrorCode::PathNotFound;
}

// A procedure that only reads a table leaves the folder as it found it; a missing file is
// its own error, except that report data nobody has entered yet simply is not there.
void TstTableFiles::readingNeverCreates()
{
    QFETCH(QString, name);
    QFETCH(int, access);
    QFETCH(bool, opened);
    QFETCH(FileErrorCode, error);
    TempFolder dir;
    const auto before = dir.snapshot();
    Table<Inst> t(dir.filePath(name));
    QCOMPARE(t.mayCreate(), true);
    const FileErrorCode code = fileErrorCodeOf([&] {
        Opened open(t, Access(access));
        QCOMPARE(bool(open), opened);
        QCOMPARE(t.isOpen(), opened);
    });
    QCOMPARE(code, error);
    QCOMPARE(t.openCount(), 0);
    QCOMPARE(dir.snapshot(), before);
    if (error == FileErrorCode::PathNotFound)
        return;
    {
        Opened open(t, Access::Write); // the writer makes it
        QVERIFY(open);
    }
    Opened again(t, Access(access));
    QVERIFY(again && t.isOpenOnDisk());
}

void TstTableFiles::neverCreatesAFolder()
{
    TempFolder dir;
    const auto before = dir.snapshot();
    Table<Inst> t(dir.filePath(QStringLiteral("2031/Forma")));
    QCOMPARE(fileErrorOf([&] { t.open(); }).code(), FileErrorCode::PathNotFound);
    QCOMPARE(dir.snapshot(), before);
    QVERIFY(!dir.exists(QStringLiteral("2031")));
}

void TstTableFiles::emptyFileLeftByCreation()
{
    TempFolder dir;
    dir.writeFile(QStringLiteral("WWOD.DAT"), QByteArray());
    Table<Inst> t(dir.filePath(QStringLiteral("WWOD")));
    t.open();
    t.add(inst(1, 1, QStringLiteral("a")));
    QCOMPARE(t.records(), 1);
    t.close();

    // A table that may not be created does not make one out of an empty file either.
    dir.writeFile(QStringLiteral("IMPORT3.DAT"), QByteArray());
    Table<Inst> u(dir.filePath(QStringLiteral("IMPORT3")));
    u.setMayCreate(false);
    QCOMPARE(fileErrorOf([&] { u.open(); }).code(), FileErrorCode::InvalidDataFile);
    QCOMPARE(dir.readFile(QStringLiteral("IMPORT3.DAT")), QByteArray());
}

void TstTableFiles::namesResolveWithoutCase()
{
    TempFolder dir;
    dir.makeFolder(QStringLiteral("Year"));
    dir.writeRecords<Inst>(QStringLiteral("BOLN.DAT"), someInstitutions(3));
    dir.writeRecords<Inst>(QStringLiteral("Year/Stroka.dat"), someInstitutions(2));
    const auto before = dir.snapshot();

    Table<Inst> t(dir.filePath(QStringLiteral("boln")));
    QCOMPARE(t.path(), dir.filePath(QStringLiteral("BOLN.DAT")));
    t.open();
    QCOMPARE(t.records(), 3);
    t.close();

    Table<Inst> s(dir.filePath(QStringLiteral("YEAR/STROKA.DAT")));
    s.open();
    QCOMPARE(s.records(), 2);
    s.close();
    QCOMPARE(dir.snapshot(), before);

    QCOMPARE(resolveCaseInsensitive(dir.path(), QStringLiteral("bOlN.dAt")),
             dir.filePath(QStringLiteral("BOLN.DAT")));
    QCOMPARE(resolveCaseInsensitive(dir.path(), QStringLiteral("Pokas.DAT")),
             dir.filePath(QStringLiteral("Pokas.DAT")));
}

void TstTableFiles::layoutMismatch_data()
{
    QTest::addColumn<bool>("otherTable");
    QTest::newRow("another table") << true;
    QTest::newRow("another version of the table") << false;
}

void TstTableFiles::layoutMismatch()
{
    QFETCH(bool, otherTable);
    TempFolder dir;
    dir.writeRecords<Inst>(QStringLiteral("BOLN"), someInstitutions(3));
    const auto before = dir.snapshot();
    std::unique_ptr<TableBase> t;
    if (otherTable)
        t = std::make_unique<Table<Region>>(dir.filePath(QStringLiteral("BOLN.DAT")));
    else
        t = std::make_unique<Table<InstWider>>(dir.filePath(QStringLiteral("BOLN")));
    for (bool foreign : {false, true}) {
        const FileError e = fileErrorOf([&] { foreign ? t->openForeign() : t->open(); });
        QCOMPARE(e.number(), 47);
        QVERIFY2(e.detail().contains("Inst"), qPrintable(e.detail()));
        QVERIFY(!t->isOpen());
    }
    QCOMPARE(fileErrorOf([&] { TableBase::rebuildKeys(t->layout(), t->path()); }).number(), 47);
    QCOMPARE(dir.snapshot(), before);
}

void TstTableFiles::badFiles_data()
{
    QTest::addColumn<std::function<void(const TempFolder&, const QString&)>>("make");
    QTest::addColumn<QString>("reason");
    using Make = std::function<void(const TempFolder&, const QString&)>;
    QTest::newRow("not a database") << Make([](const TempFolder& d, const QString& f) {
        d.writeFile(f, QByteArray("Это не таблица, а текст.\r\n").repeated(20));
    }) << "не является файлом таблицы";
    QTest::newRow("shorter than a header") << Make([](const TempFolder& d, const QString& f) {
        d.writeFile(f, QByteArray("SQLite format 3\0", 16));
    }) << "не является файлом таблицы";
    QTest::newRow("truncated at a page") << Make([](const TempFolder& d, const QString& f) {
        d.writeRecords<Inst>(f, someInstitutions(3000));
        QFile(d.filePath(f)).resize(QFileInfo(d.filePath(f)).size() / 2 / 4096 * 4096);
    }) << "повреждён";
    QTest::newRow("truncated inside a page") << Make([](const TempFolder& d, const QString& f) {
        d.writeRecords<Inst>(f, someInstitutions(3000));
        QFile(d.filePath(f)).resize(QFileInfo(d.filePath(f)).size() / 3 + 1000);
    }) << "повреждён";
    QTest::newRow("another program's database") << Make([](const TempFolder& d, const QString& f) {
        rawSql(d.filePath(f),
               "CREATE TABLE patients(id INTEGER, name TEXT); INSERT INTO patients VALUES(1, 'x')");
    }) << "нет описания таблицы";
    QTest::newRow("empty database") << Make([](const TempFolder& d, const QString& f) {
        rawSql(d.filePath(f), "PRAGMA user_version = 7");
    }) << "нет описания таблицы";
    QTest::newRow("our schema and a trigger") << Make([](const TempFolder& d, const QString& f) {
        d.writeRecords<Inst>(f, someInstitutions(3));
        rawSql(d.filePath(f), "CREATE TRIGGER t AFTER INSERT ON records BEGIN DELETE FROM records; END");
    }) << "схема файла изменена";
    QTest::newRow("write-ahead log mode") << Make([](const TempFolder& d, const QString& f) {
        d.writeRecords<Inst>(f, someInstitutions(3));
        rawSql(d.filePath(f), "PRAGMA journal_mode = WAL");
    }) << "режиме";
}

// Each gives InvalidDataFile naming the file, through open and through openForeign, and
// leaves the folder exactly as it was.
void TstTableFiles::badFiles()
{
    QFETCH(std::function<void(const TempFolder&, const QString&)>, make);
    QFETCH(QString, reason);
    TempFolder dir;
    make(dir, QStringLiteral("BOLN.DAT"));
    const auto before = dir.snapshot();
    Table<Inst> t(dir.filePath(QStringLiteral("BOLN")));
    for (int way = 0; way < 3; ++way) {
        const FileError e = fileErrorOf([&] {
            if (way == 0)
                t.open();
            else if (way == 1)
                t.openForeign();
            else
                TableBase::checkIntegrity(t.layout(), t.path());
        });
        QCOMPARE(e.code(), FileErrorCode::InvalidDataFile);
        QVERIFY2(e.detail().contains(reason), qPrintable(e.detail()));
        // The reason is the user's; SQLite's own English words go to the log only.
        QVERIFY2(!e.detail().contains(QRegularExpression("[A-Za-z]")), qPrintable(e.detail()));
        QVERIFY(e.message().contains(QStringLiteral("Код ошибки: 36")));
        QVERIFY(e.message().contains(QDir::toNativeSeparators(dir.filePath(QStringLiteral("BOLN.DAT")))));
        QVERIFY(!t.isOpen());
        QCOMPARE(dir.snapshot(), before);
    }
}

// Values a check would refuse, written by a tool that ignored the checks.
void TstTableFiles::foreignFileWithBadValues()
{
    TempFolder dir;
    dir.writeRecords<Inst>(QStringLiteral("X.DAT"), someInstitutions(3));
    rawSql(dir.filePath(QStringLiteral("X.DAT")),
           "PRAGMA ignore_check_constraints = ON; UPDATE records SET CODREG = 300 WHERE recno = 2");
    const auto before = dir.snapshot();
    Table<Inst> t(dir.filePath(QStringLiteral("X.DAT")));
    const FileError e = fileErrorOf([&] { t.openForeign(); });
    QCOMPARE(e.code(), FileErrorCode::InvalidDataFile);
    QVERIFY2(e.detail().contains("запись 2"), qPrintable(e.detail()));
    QCOMPARE(dir.snapshot(), before);

    // An own file is not checked as a whole when opened, but no read hands out the value.
    t.open();
    Inst r = inst(7, 7, QStringLiteral("buffer"));
    QVERIFY(t.getByPointer(1, r));
    r = inst(7, 7, QStringLiteral("buffer"));
    const FileError read = fileErrorOf([&] { t.getByPointer(2, r); });
    QCOMPARE(read.code(), FileErrorCode::InvalidDataFile);
    QVERIFY2(read.detail().contains("INS:CODREG"), qPrintable(read.detail()));
    QCOMPARE(r.NAME, "buffer");
    QVERIFY(t.getByPointer(3, r));
}

// An open that finds the file of a verdict in the state it had takes the verdict: here a value
// that no check would pass is in the file, and the verdict is of the file with it. A file
// written since, under its old size and times too, or only with another time, is checked again.
void TstTableFiles::foreignVerdictHoldsWhileTheFileIsUnchanged()
{
    TempFolder dir;
    const QString path = dir.filePath(QStringLiteral("X.DAT"));
    dir.writeRecords<Inst>(QStringLiteral("X.DAT"), someInstitutions(3));
    ForeignVerdict verdict;
    {
        Table<Inst> t(path);
        t.setForeignVerdict(&verdict);
        t.openForeign();
        t.close();
    }
    QCOMPARE(verdict.size, QFileInfo(path).size());
    const std::filesystem::path file(QFile::encodeName(path).toStdString());
    const auto written = std::filesystem::last_write_time(file);
    rawSql(path, "PRAGMA ignore_check_constraints = ON; UPDATE records SET CODREG = 300 WHERE recno = 2");
    std::filesystem::last_write_time(file, written);
    QCOMPARE(QFileInfo(path).size(), verdict.size);

    ForeignVerdict kept = verdict;
    Table<Inst> hidden(path);
    hidden.setForeignVerdict(&kept);
    QCOMPARE(fileErrorOf([&] { hidden.openForeign(); }).code(), FileErrorCode::InvalidDataFile);
    QCOMPARE(kept, verdict); // a file that failed its checks gives no verdict

    ForeignVerdict now{fileStamp(path)};
    Table<Inst> taken(path);
    kept = now;
    taken.setForeignVerdict(&kept);
    taken.openForeign();
    QCOMPARE(kept, now);
    taken.close();

    Table<Inst> fresh(path);
    QCOMPARE(fileErrorOf([&] { fresh.openForeign(); }).code(), FileErrorCode::InvalidDataFile);

    std::filesystem::last_write_time(file, written + std::chrono::seconds(1));
    Table<Inst> changed(path);
    changed.setForeignVerdict(&kept);
    QCOMPARE(fileErrorOf([&] { changed.openForeign(); }).code(), FileErrorCode::InvalidDataFile);
    QCOMPARE(kept, now);
}

void TstTableFiles::foreignFileNeverCreatedOrChanged()
{
    TempFolder dir;
    dir.writeRecords<Inst>(QStringLiteral("EXCH.DAT"), someInstitutions(5));
    const auto before = dir.snapshot();
    Table<Inst> t(dir.filePath(QStringLiteral("exch.dat")));
    t.openForeign();
    QVERIFY(t.readOnly());
    for (int k : {-1, int(Inst::KEYUNICOD), int(Inst::KEYCODREG)}) {
        k < 0 ? t.set() : t.setKey(k);
        Inst r;
        int n = 0;
        while (t.next(r))
            ++n;
        QCOMPARE(n, 5);
    }
    QCOMPARE(fileErrorOf([&] { t.add(inst(1, 100, QStringLiteral("x"))); }).code(),
             FileErrorCode::AccessDenied);
    t.close();
    QCOMPARE(dir.snapshot(), before);

    // Opened for writing on purpose, it takes records.
    t.openForeign(true);
    QVERIFY(!t.readOnly());
    t.add(inst(1, 100, QStringLiteral("x")));
    QCOMPARE(t.records(), 6);
}

// Two writers of one file: the second waits for the first one's commit, then goes on.
void TstTableFiles::writersWaitForEachOther()
{
    TempFolder dir;
    Table<Inst> first(dir.filePath(QStringLiteral("WWOD")));
    first.open();
    std::atomic<bool> began{false};
    std::thread holder([&] {
        Transaction tx(first);
        first.add(inst(1, 1, QStringLiteral("first")));
        began = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        tx.commit();
    });
    while (!began)
        std::this_thread::yield();
    Table<Inst> second(dir.filePath(QStringLiteral("WWOD")));
    second.open();
    QElapsedTimer waited;
    waited.start();
    second.add(inst(1, 2, QStringLiteral("second")));
    const qint64 ms = waited.elapsed();
    holder.join();
    QVERIFY2(ms >= 300, qPrintable(QString::number(ms)));
    QCOMPARE(second.records(), 2);
}

void TstTableFiles::openCounts()
{
    TempFolder dir;
    Table<Inst> t(dir.filePath(QStringLiteral("BOLN")));
    t.close(); // closing a closed table does nothing
    t.open();
    t.open();
    QCOMPARE(t.openCount(), 2);
    t.close();
    QVERIFY(t.isOpen());
    QVERIFY(t.isOpenOnDisk());
    t.add(inst(1, 1, QStringLiteral("a")));
    t.close();
    QVERIFY(!t.isOpen());
    QVERIFY(!t.isOpenOnDisk());
    QCOMPARE(fileErrorOf([&] { t.records(); }).code(), FileErrorCode::FileNotOpen);
    t.open();
    QCOMPARE(t.records(), 1);
}

void TstTableFiles::relationsCountedWithoutFiles()
{
    TempFolder dir;
    Table<Inst> tabl(dir.filePath(QStringLiteral("Tabl.dat")));
    Table<Inst> pokas(dir.filePath(QStringLiteral("POKAS")));
    Table<Region> bulleten(dir.filePath(QStringLiteral("BULLETEN")));
    tabl.addRelation(&pokas);
    tabl.addRelation(&bulleten);
    tabl.open();
    QVERIFY(pokas.isOpen() && bulleten.isOpen());
    QVERIFY(!pokas.isOpenOnDisk() && !bulleten.isOpenOnDisk());
    QVERIFY(!dir.exists(QStringLiteral("POKAS.DAT")));
    QVERIFY(!dir.exists(QStringLiteral("BULLETEN.TPS")));
    QCOMPARE(fileErrorOf([&] { pokas.records(); }).code(), FileErrorCode::FileNotOpen);

    // Its own open opens the file; the relation's close leaves it open.
    pokas.open();
    QVERIFY(pokas.isOpenOnDisk());
    QVERIFY(dir.exists(QStringLiteral("POKAS.DAT")));
    tabl.close();
    QVERIFY(pokas.isOpenOnDisk());
    QVERIFY(!bulleten.isOpen());
    pokas.close();
    QVERIFY(!pokas.isOpen());
    QVERIFY(!dir.exists(QStringLiteral("BULLETEN.TPS")));
}

void TstTableFiles::readOnlyFallback()
{
#ifdef Q_OS_UNIX
    TempFolder dir;
    dir.writeRecords<Inst>(QStringLiteral("BOLN"), someInstitutions(3));
    const QString file = dir.filePath(QStringLiteral("BOLN.DAT"));
    const auto before = dir.snapshot();
    if (testRunsAsRoot()) {
        // Root writes everything: the child gives up root for an ordinary user.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                              QFile::ExeGroup);
        QProcess child;
        asOrdinaryUser(child);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--read-only-child"), file});
        QVERIFY(child.waitForFinished(20000));
        if (child.exitCode() == 127 || child.exitCode() == CouldNotBeOrdinaryUser)
            QSKIP("cannot run the test program as an ordinary user here");
        QCOMPARE(child.exitCode(), 0);
    } else {
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        QFile::setPermissions(file, QFile::ReadOwner);
        const int rc = readOnlyChild(file);
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(rc, 0);
    }
    QCOMPARE(dir.snapshot(), before);
#else
    QSKIP("file permissions are tested on Unix");
#endif
}

// Records read ahead do not outlive another program's commit.
void TstTableFiles::commitsOfAnotherProgramAreSeen()
{
    TempFolder dir;
    dir.writeRecords<Inst>(QStringLiteral("BOLN"), someInstitutions(6));
    Table<Inst> t(dir.filePath(QStringLiteral("BOLN")));
    t.open();
    t.setKey(Inst::KEYUNICOD);
    Inst r;
    QVERIFY(t.next(r));
    QCOMPARE(r.UNICOD, 1);
    const int rc = QProcess::execute(QCoreApplication::applicationFilePath(),
                                     {QStringLiteral("--remove-child"), t.path(), QStringLiteral("3")});
    QCOMPARE(rc, 0);
    QList<int> rest;
    while (t.next(r))
        rest << r.UNICOD;
    QCOMPARE(rest, QList<int>({2, 4, 5, 6}));
}

void TstTableFiles::locksOutliveOtherOpensOfTheFile_data()
{
    QTest::addColumn<Hold>("hold");
    QTest::addColumn<Meanwhile>("meanwhile");
    QTest::newRow("transaction, the file opened again") << Hold::Transaction << Meanwhile::OpenAgain;
    QTest::newRow("transaction, opened for reading") << Hold::Transaction << Meanwhile::OpenForReading;
    QTest::newRow("transaction, opened through a hard link")
        << Hold::Transaction << Meanwhile::OpenByHardLink;
    QTest::newRow("transaction, an open refused") << Hold::Transaction << Meanwhile::OpenRefused;
    QTest::newRow("snapshot, the file opened again") << Hold::Snapshot << Meanwhile::OpenAgain;
    QTest::newRow("snapshot, opened through a hard link") << Hold::Snapshot << Meanwhile::OpenByHardLink;
    QTest::newRow("snapshot, opened as from elsewhere") << Hold::Snapshot << Meanwhile::OpenAsForeign;
    QTest::newRow("copy source closed") << Hold::CopySource << Meanwhile::Nothing;
    QTest::newRow("copy source closed, opened again") << Hold::CopySource << Meanwhile::OpenAgain;
}

// Another program may not write a file while an open of this one holds a lock on it, whatever
// this program does with the file meanwhile.
void TstTableFiles::locksOutliveOtherOpensOfTheFile()
{
    QFETCH(Hold, hold);
    QFETCH(Meanwhile, meanwhile);
    TempFolder dir;
    dir.writeRecords<Inst>(QStringLiteral("BOLN"), someInstitutions(3));
    const QString file = dir.filePath(QStringLiteral("BOLN.DAT"));
    WriteProbe other(file);
    Table<Inst> holder(hold == Hold::CopySource ? dir.filePath(QStringLiteral("COPY")) : file);
    holder.open();
    std::optional<Transaction> tx;
    std::optional<Snapshot> snapshot;
    if (hold == Hold::Snapshot) {
        snapshot.emplace(holder);
        QCOMPARE(holder.records(), 3);
    } else {
        tx.emplace(holder);
        holder.add(inst(1, 100, QStringLiteral("held")));
    }
    if (hold == Hold::CopySource) {
        Table<Inst> source(file);
        const Opened open(source, Access::Read);
        QCOMPARE(holder.addFrom(source, {}).added, 3);
    }
    switch (meanwhile) {
    case Meanwhile::Nothing:
        break;
    case Meanwhile::OpenAgain:
    case Meanwhile::OpenForReading:
    case Meanwhile::OpenByHardLink: {
        QString name = file;
        if (meanwhile == Meanwhile::OpenByHardLink) {
            name = dir.filePath(QStringLiteral("HARD.DAT"));
            std::filesystem::create_hard_link(QFile::encodeName(file).toStdString(),
                                              QFile::encodeName(name).toStdString());
        }
        Table<Inst> again(name);
        const Opened open(again, meanwhile == Meanwhile::OpenAgain ? Access::Write : Access::Read);
        QCOMPARE(again.records(), 3);
        break;
    }
    case Meanwhile::OpenRefused: {
        Table<InstWider> wider(file);
        QCOMPARE(fileErrorOf([&] { wider.open(); }).code(), FileErrorCode::LayoutMismatch);
        break;
    }
    case Meanwhile::OpenAsForeign: {
        Table<Inst> foreign(file);
        foreign.openForeign();
        QCOMPARE(foreign.records(), 3);
        foreign.close();
        break;
    }
    }
    QCOMPARE(other.write(), WriteProbe::Busy);
    if (tx)
        tx->commit();
    snapshot.reset();
    QCOMPARE(other.write(), WriteProbe::Written);
    QCOMPARE(holder.records(), hold == Hold::Snapshot ? 3 : 4);
}

// A file renamed over the name of an open file (as a conversion puts its result in place) is
// the file that the next open of the name checks and reads; the first open keeps the old one.
void TstTableFiles::fileRenamedOverAnOpenNameIsReadItself()
{
    TempFolder dir;
    dir.writeRecords<Inst>(QStringLiteral("BOLN"), someInstitutions(3));
    const QString file = dir.filePath(QStringLiteral("BOLN.DAT"));
    const QString renewed = dir.filePath(QStringLiteral("NEW.DAT"));
    const auto putInPlace = [&] {
        return std::rename(QFile::encodeName(renewed).constData(), QFile::encodeName(file).constData()) == 0;
    };
    Table<Inst> old(file);
    old.open();
    QCOMPARE(old.records(), 3);

    // A file written in the mode the program never uses, which its header tells.
    dir.writeRecords<Inst>(QStringLiteral("NEW"), someInstitutions(5));
    rawSql(renewed, "PRAGMA journal_mode = WAL");
    QVERIFY(putInPlace());
    const auto left = dir.snapshot();
    Table<Inst> t(file);
    const FileError refused = fileErrorOf([&] { t.open(); });
    QCOMPARE(refused.code(), FileErrorCode::InvalidDataFile);
    QVERIFY2(refused.detail().contains(QStringLiteral("в режиме, которого программа не использует")),
             qPrintable(refused.message()));
    QCOMPARE(dir.snapshot(), left);

    dir.writeRecords<Inst>(QStringLiteral("NEW"), someInstitutions(5));
    QVERIFY(putInPlace());
    t.open();
    QCOMPARE(t.records(), 5);
    QCOMPARE(old.records(), 3);
}

void TstTableFiles::fileRenamedOverAsSqliteOpensIsTheFileHeld_data()
{
    QTest::addColumn<bool>("wal");
    QTest::newRow("a file in write-ahead log mode") << true;
    QTest::newRow("a file in rollback mode") << false;
}

// Another file renamed over the name after the layer's lock took the file there, just before
// SQLite opens the name: the open looks again, and the file it holds is the file it checked and
// reads. A file in the mode the program never uses is refused, and nothing grows beside it; one
// in the program's mode is held against another program's rebuild and writer, also after
// another open and close of its name here.
void TstTableFiles::fileRenamedOverAsSqliteOpensIsTheFileHeld()
{
#ifdef Q_OS_LINUX
    QFETCH(bool, wal);
    TempFolder dir;
    dir.writeRecords<Inst>(QStringLiteral("BOLN.DAT"), someInstitutions(10));
    dir.writeRecords<Inst>(QStringLiteral("NEW.DAT"), someInstitutions(25));
    const QString file = dir.filePath(QStringLiteral("BOLN.DAT"));
    if (wal)
        rawSql(dir.filePath(QStringLiteral("NEW.DAT")), "PRAGMA journal_mode = WAL");
    Table<Inst> t(file);
    renameOverAtItsOpens({dir.filePath(QStringLiteral("NEW.DAT"))}, file);
    if (wal) {
        const FileError refused = fileErrorOf([&] { t.open(); });
        QVERIFY(atItsOpens().steps.isEmpty());
        QCOMPARE(refused.code(), FileErrorCode::InvalidDataFile);
        QVERIFY2(refused.detail().contains(QStringLiteral("в режиме, которого программа не использует")),
                 qPrintable(refused.message()));
        QCOMPARE(dir.snapshot().keys(), QStringList{QStringLiteral("BOLN.DAT")});
        return;
    }
    t.open();
    QVERIFY(atItsOpens().steps.isEmpty());
    QCOMPARE(t.records(), 25);
    QCOMPARE(rebuildElsewhere(file),
             QStringLiteral("%1|файл открыт другой программой").arg(int(FileErrorCode::AccessDenied)));
    WriteProbe other(file);
    {
        Transaction tx(t);
        t.add(inst(1, 100, QStringLiteral("held")));
        {
            Table<Inst> again(file);
            const Opened open(again, Access::Read);
            QCOMPARE(again.records(), 25);
        }
        QCOMPARE(other.write(), WriteProbe::Busy);
        tx.commit();
    }
    QCOMPARE(other.write(), WriteProbe::Written);
    QCOMPARE(t.records(), 26);
#else
    QSKIP("SQLite's open is stood in for on Linux");
#endif
}

// Another file renamed over the name at each of SQLite's opens: the open looks again a few
// times, then gives up with a message, and holds nothing.
void TstTableFiles::nameThatKeepsLeadingElsewhereIsRefused()
{
#ifdef Q_OS_LINUX
    TempFolder dir;
    dir.writeRecords<Inst>(QStringLiteral("BOLN.DAT"), someInstitutions(10));
    QStringList others;
    for (int i = 1; i <= 8; ++i) {
        dir.writeRecords<Inst>(QStringLiteral("NEW%1.DAT").arg(i), someInstitutions(i));
        others << dir.filePath(QStringLiteral("NEW%1.DAT").arg(i));
    }
    const QString file = dir.filePath(QStringLiteral("BOLN.DAT"));
    renameOverAtItsOpens(others, file);
    const auto cleared = qScopeGuard([] { atItsOpens() = {}; });
    Table<Inst> t(file);
    const FileError refused = fileErrorOf([&] { t.open(); });
    QCOMPARE(refused.code(), FileErrorCode::AccessDenied);
    QCOMPARE(refused.detail(), QStringLiteral("открытие: под этим именем всё время оказывается другой файл"));
    QVERIFY(!t.isOpen());
    QVERIFY(FileLock::take(file, 0).first());
#else
    QSKIP("SQLite's open is stood in for on Linux");
#endif
}

// A missing file that a writer's open is about to make, with another file renamed to the name
// as the lock looks at it: the open reads the file its lock holds, and makes none.
void TstTableFiles::fileRenamedInAsTheLockLooksToMakeAFileIsOpened()
{
    TempFolder dir;
    dir.writeRecords<Inst>(QStringLiteral("NEW.DAT"), someInstitutions(25));
    const QString file = dir.filePath(QStringLiteral("BOLN.DAT"));
    bool renamed = false;
    FileLock::setLookObserver([&](const QString& path) {
        if (!renamed && path == file)
            renamed = std::rename(QFile::encodeName(dir.filePath(QStringLiteral("NEW.DAT"))).constData(),
                                  QFile::encodeName(file).constData()) == 0;
    });
    const auto observed = qScopeGuard([] { FileLock::setLookObserver({}); });
    Table<Inst> t(file);
    t.open();
    QVERIFY(renamed);
    QCOMPARE(t.records(), 25);
    t.add(inst(1, 100, QStringLiteral("added")));
    t.close();
    QCOMPARE(dir.snapshot().keys(), QStringList{QStringLiteral("BOLN.DAT")});
    QCOMPARE(dir.readRecords<Inst>(QStringLiteral("BOLN.DAT")).size(), std::size_t(26));
}

// One thread opens the name while another swaps it with another file once in each round, at a
// moment of its own: wherever the swap falls, the file the open reads is the file it holds.
void TstTableFiles::openRacingRenamesReadsTheFileItHolds()
{
#ifdef Q_OS_LINUX
    TempFolder dir;
    dir.writeRecords<Inst>(QStringLiteral("BOLN.DAT"), someInstitutions(10));
    dir.writeRecords<Inst>(QStringLiteral("SWAP.DAT"), someInstitutions(25));
    const QString file = dir.filePath(QStringLiteral("BOLN.DAT"));
    const QByteArray name = QFile::encodeName(file);
    const QByteArray other = QFile::encodeName(dir.filePath(QStringLiteral("SWAP.DAT")));
    // A name of each file that the swaps leave alone; a take of a file that an open here holds
    // is not the first.
    const QString ten = dir.filePath(QStringLiteral("TEN.LNK"));
    const QString many = dir.filePath(QStringLiteral("MANY.LNK"));
    QCOMPARE(::link(name.constData(), QFile::encodeName(ten).constData()), 0);
    QCOMPARE(::link(other.constData(), QFile::encodeName(many).constData()), 0);
    const auto held = [](const QString& path) { return !FileLock::take(path, 0).first(); };
    if (held(ten))
        QSKIP("the file system keeps no locks here");

    constexpr int Rounds = 1000;
    std::atomic<int> go{0}, swapped{0};
    std::atomic<bool> swapFailed{false};
    std::thread swapper([&] {
        std::mt19937 random(37);
        std::uniform_int_distribution<int> delay(0, 300);
        for (int round = 1; round <= Rounds; ++round) {
            while (go.load() < round)
                std::this_thread::yield();
            const auto at = std::chrono::steady_clock::now() + std::chrono::microseconds(delay(random));
            while (std::chrono::steady_clock::now() < at) {
            }
            if (::renameat2(AT_FDCWD, name.constData(), AT_FDCWD, other.constData(), RENAME_EXCHANGE) != 0)
                swapFailed = true;
            swapped.store(round);
        }
    });
    const auto joined = qScopeGuard([&] {
        go.store(Rounds);
        swapper.join();
    });
    QStringList differed, refused;
    for (int round = 1; round <= Rounds; ++round) {
        Table<Inst> t(file);
        go.store(round);
        const FileError e = fileErrorOf([&] { t.open(Access::Read); });
        while (swapped.load() < round)
            std::this_thread::yield();
        if (e.code() != FileErrorCode::None) {
            refused << QStringLiteral("round %1: %2").arg(round).arg(e.message());
            continue;
        }
        const qint64 records = t.records();
        const bool tenHeld = held(ten), manyHeld = held(many);
        if (tenHeld == manyHeld || tenHeld != (records == 10))
            differed << QStringLiteral("round %1: %2 records read, the file of 10 %3held, that of 25 %4held")
                            .arg(round)
                            .arg(records)
                            .arg(tenHeld ? "" : "not ")
                            .arg(manyHeld ? "" : "not ");
    }
    QVERIFY(!swapFailed);
    QVERIFY2(differed.isEmpty(), qPrintable(differed.join(QLatin1Char('\n'))));
    QVERIFY2(refused.isEmpty(), qPrintable(refused.join(QLatin1Char('\n'))));
#else
    QSKIP("names are swapped in one step on Linux");
#endif
}

void TstTableFiles::fileRenamedOverAsSqliteOpensAFileMadeIsNotItsOwn_data()
{
    QTest::addColumn<std::function<void(const TempFolder&, const QString&)>>("make");
    QTest::addColumn<QString>("reason");
    using Make = std::function<void(const TempFolder&, const QString&)>;
    QTest::newRow("a table file in write-ahead log mode") << Make([](const TempFolder& d, const QString& f) {
        d.writeRecords<Inst>(f, someInstitutions(25));
        rawSql(d.filePath(f), "PRAGMA journal_mode = WAL");
    }) << "в режиме, которого программа не использует";
    QTest::newRow("a text file") << Make([](const TempFolder& d, const QString& f) {
        d.writeFile(f, QByteArray("Это не таблица, а текст.\r\n").repeated(20));
    }) << "не является файлом таблицы";
    QTest::newRow("another program's database") << Make([](const TempFolder& d, const QString& f) {
        rawSql(d.filePath(f),
               "CREATE TABLE patients(id INTEGER, name TEXT); INSERT INTO patients VALUES(1, 'x')");
    }) << "нет описания таблицы";
}

// Another program renames a file over the name just before SQLite opens the file that a
// writer's open made there: the open takes no file it did not make for its own, but looks again
// and checks the file as any file that is there, here to refuse it. That file stays as it was,
// and nothing grows beside it.
void TstTableFiles::fileRenamedOverAsSqliteOpensAFileMadeIsNotItsOwn()
{
#ifdef Q_OS_LINUX
    QFETCH(std::function<void(const TempFolder&, const QString&)>, make);
    QFETCH(QString, reason);
    TempFolder dir;
    make(dir, QStringLiteral("PUT.DAT"));
    const QByteArray put = dir.readFile(QStringLiteral("PUT.DAT"));
    const QString file = dir.filePath(QStringLiteral("BOLN.DAT"));
    renameOverAtItsOpens({dir.filePath(QStringLiteral("PUT.DAT"))}, file);
    const auto cleared = qScopeGuard([] { atItsOpens() = {}; });
    Table<Inst> t(file);
    const FileError refused = fileErrorOf([&] { t.open(Access::Write); });
    QVERIFY(atItsOpens().steps.isEmpty());
    QCOMPARE(refused.code(), FileErrorCode::InvalidDataFile);
    QVERIFY2(refused.detail().contains(reason), qPrintable(refused.message()));
    QVERIFY(!t.isOpen());
    QCOMPARE(dir.snapshot().keys(), QStringList{QStringLiteral("BOLN.DAT")});
    QCOMPARE(dir.readFile(QStringLiteral("BOLN.DAT")), put);
#else
    QSKIP("SQLite's open is stood in for on Linux");
#endif
}

// A writer makes a missing file while another thread renames a file in, once in each round, at
// a moment of its own within the time a creation takes: wherever the rename falls, the file
// renamed in is neither lost nor changed and never read unchecked, and the open holds either
// the file it made or none.
void TstTableFiles::creationRacingAFileRenamedInTakesNoFileForItsOwn()
{
#ifdef Q_OS_LINUX
    TempFolder dir;
    dir.writeRecords<Inst>(QStringLiteral("WAL.DAT"), someInstitutions(25));
    rawSql(dir.filePath(QStringLiteral("WAL.DAT")), "PRAGMA journal_mode = WAL");
    const QByteArray wal = dir.readFile(QStringLiteral("WAL.DAT"));
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("WAL.DAT"))));
    const QByteArray text = QByteArray("Это не таблица, а текст.\r\n").repeated(20);
    const QString file = dir.filePath(QStringLiteral("BOLN.DAT"));
    const QByteArray name = QFile::encodeName(file);
    const QByteArray put = QFile::encodeName(dir.filePath(QStringLiteral("PUT.DAT")));
    // How long a creation takes here to reach SQLite's open of the file it made: the renames fall
    // from its start to twice that, where the open looks at the name and takes its file.
    std::vector<qint64> reached;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer open;
        setAtItsOpens(file, {[&] { reached.push_back(open.nsecsElapsed() / 1000); }});
        open.start();
        Table<Inst> t(file);
        t.open(Access::Write);
        t.close();
        QVERIFY(QFile::remove(file));
    }
    atItsOpens() = {};
    QCOMPARE(reached.size(), std::size_t(5));
    std::sort(reached.begin(), reached.end());
    const qint64 spanUs = std::max<qint64>(2 * reached[2], 50);

    constexpr int Rounds = 400;
    std::atomic<int> go{0}, renamed{0};
    std::atomic<bool> renameFailed{false};
    std::thread renamer([&] {
        std::mt19937 random(41);
        std::uniform_int_distribution<qint64> delay(0, spanUs);
        for (int round = 1; round <= Rounds; ++round) {
            while (go.load() < round)
                std::this_thread::yield();
            const auto at = std::chrono::steady_clock::now() + std::chrono::microseconds(delay(random));
            while (std::chrono::steady_clock::now() < at) {
            }
            if (std::rename(put.constData(), name.constData()) != 0)
                renameFailed = true;
            renamed.store(round);
        }
    });
    const auto joined = qScopeGuard([&] {
        go.store(Rounds);
        renamer.join();
    });
    QStringList faults;
    int made = 0;
    for (int round = 1; round <= Rounds; ++round) {
        const bool inWal = round % 2 == 0;
        const QByteArray& bytes = inWal ? wal : text;
        QFile::remove(file);
        dir.writeFile(QStringLiteral("PUT.DAT"), bytes);
        Table<Inst> t(file);
        go.store(round);
        std::int64_t records = -1;
        const FileError e = fileErrorOf([&] {
            t.open(Access::Write);
            records = t.records();
        });
        while (renamed.load() < round)
            std::this_thread::yield();
        t.close();
        const QString at = QStringLiteral("round %1, %2: ").arg(round).arg(inWal ? "WAL file" : "text file");
        if (e.code() == FileErrorCode::None) {
            ++made;
            if (records != 0)
                faults << at + QStringLiteral("%1 records read").arg(records);
        } else if (e.code() != FileErrorCode::InvalidDataFile ||
                   !e.detail().contains(inWal ? QStringLiteral("в режиме") : QStringLiteral("не является"))) {
            faults << at + e.message();
        }
        if (!dir.exists(QStringLiteral("BOLN.DAT")))
            faults << at + QStringLiteral("the file renamed in is lost");
        else if (dir.readFile(QStringLiteral("BOLN.DAT")) != bytes)
            faults << at + QStringLiteral("the file renamed in is changed");
        if (const QStringList left = dir.snapshot().keys(); left != QStringList{QStringLiteral("BOLN.DAT")})
            faults << at + QStringLiteral("left: ") + left.join(QStringLiteral(", "));
    }
    QVERIFY(!renameFailed);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    qInfo("%d of %d creations held the file they made (renames within %lld us of their start)", made, Rounds,
          spanUs);
#else
    QSKIP("names are renamed over while held on Linux");
#endif
}

void TstTableFiles::fileGoneWhileOpenedIsMissing_data()
{
    QTest::addColumn<Gone>("gone");
    QTest::addColumn<int>("access");
    QTest::addColumn<FileErrorCode>("error");
    for (const Gone gone : {Gone::AsTheLockLooks, Gone::AsSqliteOpens}) {
        const char* when = gone == Gone::AsTheLockLooks ? "as the lock looks" : "as SQLite opens";
        QTest::addRow("read, %s", when) << gone << int(Access::Read) << FileErrorCode::FileNotFound;
        QTest::addRow("read if present, %s", when)
            << gone << int(Access::ReadIfPresent) << FileErrorCode::None;
        QTest::addRow("write, %s", when) << gone << int(Access::Write) << FileErrorCode::None;
    }
}

// A file removed after the open's first look at its name, as the lock looks at it or after the
// lock took it just before SQLite opens it, is missing as any other: a reader is told so, report
// data not yet entered is simply not there, and a writer makes the file anew.
void TstTableFiles::fileGoneWhileOpenedIsMissing()
{
    QFETCH(Gone, gone);
    QFETCH(int, access);
    QFETCH(FileErrorCode, error);
    TempFolder dir;
    dir.writeRecords<Inst>(QStringLiteral("F0012.dat"), someInstitutions(3));
    const QString file = dir.filePath(QStringLiteral("F0012.dat"));
    Table<Inst> t(file);
    bool removed = false;
    if (gone == Gone::AsSqliteOpens) {
#ifndef Q_OS_LINUX
        QSKIP("SQLite's open is stood in for on Linux");
#endif
        setAtItsOpens(file, {[&] { removed = QFile::remove(file); }});
    } else {
        FileLock::setLookObserver([&](const QString& path) {
            if (!removed)
                removed = QFile::remove(path);
        });
    }
    const auto observed = qScopeGuard([] {
        FileLock::setLookObserver({});
        atItsOpens() = {};
    });
    const FileError e = fileErrorOf([&] {
        const Opened open(t, Access(access));
        QCOMPARE(bool(open), access == int(Access::Write));
        if (open)
            QCOMPARE(t.records(), 0);
    });
    QVERIFY(removed);
    QCOMPARE(e.code(), error);
    if (error == FileErrorCode::FileNotFound)
        QCOMPARE(e.detail(), QStringLiteral("файла нет"));
    QCOMPARE(dir.exists(QStringLiteral("F0012.dat")), access == int(Access::Write));
}

void TstTableFiles::withoutRightsEveryOpenIsToldWhy_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a file the user may not read")
        << false << "файл не читается: нет прав на файл или его папку";
    // The file is there, but no look at its name is let through: not that there is no file.
    QTest::newRow("a folder the user may not search") << true << "открытие: нет прав на папку файла";
}

// A file the user may not read, or one in a folder the user may not search: a reader's, a
// reader-if-present's and a writer's open are each refused with the reason in the user's words.
// Root reads and searches everything: the opens then run as an ordinary user.
void TstTableFiles::withoutRightsEveryOpenIsToldWhy()
{
#ifdef Q_OS_UNIX
    QFETCH(bool, folder);
    QFETCH(QString, reason);
    TempFolder dir;
    const QString year = dir.yearFolder(2025);
    dir.writeRecords<Inst>(QStringLiteral("2025/F0012.dat"), someInstitutions(3));
    const QString file = dir.filePath(QStringLiteral("2025/F0012.dat"));
    const auto everyoneReads = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    const auto everyoneSearches = everyoneReads | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(dir.path(), everyoneSearches));
    QVERIFY(QFile::setPermissions(year, everyoneSearches));
    QVERIFY(QFile::setPermissions(file, everyoneReads));
    const auto before = dir.snapshot();
    const auto restore = [&] {
        QFile::setPermissions(year, everyoneSearches);
        QFile::setPermissions(file, everyoneReads);
    };
    auto restored = qScopeGuard(restore);
    QFile::Permissions refused;
    if (testRunsAsRoot()) // root's own, which its owner alone may use
        refused = folder ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                         : QFile::ReadOwner | QFile::WriteOwner;
    else // the test user's own, which not even its owner may use
        refused = folder ? QFile::ReadOwner | QFile::WriteOwner : QFile::WriteOwner;
    QVERIFY(QFile::setPermissions(folder ? year : file, refused));
    QString said;
    if (testRunsAsRoot()) {
        QProcess child;
        asOrdinaryUser(child);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--opens-child"), QStringLiteral("0"), file});
        QVERIFY(child.waitForFinished(20000));
        if (child.exitCode() == CouldNotBeOrdinaryUser)
            QSKIP("cannot run the test program as an ordinary user here");
        QCOMPARE(child.exitCode(), 0);
        said = QString::fromUtf8(child.readAllStandardOutput());
    } else {
        said = opensOf({file});
    }
    const QString told = QStringLiteral("%1|").arg(int(FileErrorCode::AccessDenied)) + reason;
    QCOMPARE(said.split(QLatin1Char('\n')), QStringList({told, told, told}));
    restored.dismiss();
    restore();
    QCOMPARE(dir.snapshot(), before);
#else
    QSKIP("file permissions are tested on Unix");
#endif
}

// A library that keeps its files otherwise than the layer reads them: no open could know which
// file SQLite reached, so every open, of a file that is there or not, is refused with the
// library's name and version (not as a name that leads elsewhere) before anything is made.
// Another run of the test program, which learns it anew.
void TstTableFiles::libraryLaidOutOtherwiseRefusesEveryOpen()
{
#ifdef Q_OS_LINUX
    TempFolder dir;
    dir.writeRecords<Inst>(QStringLiteral("BOLN.DAT"), someInstitutions(3));
    const auto before = dir.snapshot();
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--opens-child"), QStringLiteral("1"),
                 dir.filePath(QStringLiteral("BOLN.DAT")), dir.filePath(QStringLiteral("NEW.DAT"))});
    QVERIFY(child.waitForFinished(20000));
    QCOMPARE(child.exitCode(), 0);
    const QStringList said = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'));
    QCOMPARE(said.size(), 6);
    const QString library = QStringLiteral("SQLite %1").arg(QString::fromLatin1(sqlite3_libversion()));
    for (const QString& line : said) {
        QVERIFY2(line.startsWith(QStringLiteral("%1|").arg(int(FileErrorCode::LibraryUnsupported))),
                 qPrintable(line));
        QVERIFY2(line.contains(library), qPrintable(line));
        QVERIFY2(!line.contains(QStringLiteral("другой файл")), qPrintable(line));
    }
    QCOMPARE(dir.snapshot(), before);
#else
    QSKIP("SQLite's file is stood in for on Linux");
#endif
}

// The library's check needs a temporary file of its own; without a temporary folder the opens
// are refused, saying so, until one can be made, and then they open.
void TstTableFiles::libraryCheckedOnceATemporaryFileCanBeMade()
{
#ifdef Q_OS_LINUX
    TempFolder dir;
    dir.writeRecords<Inst>(QStringLiteral("BOLN.DAT"), someInstitutions(3));
    // A file where the temporary folder should be: not even root makes a file in it.
    dir.writeFile(QStringLiteral("temp-later"), QByteArray());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), dir.filePath(QStringLiteral("temp-later")));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--temp-later-child"), dir.filePath(QStringLiteral("BOLN.DAT"))});
    QVERIFY(child.waitForFinished(20000));
    QCOMPARE(child.exitCode(), 0);
    const QStringList said = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'));
    QCOMPARE(said.size(), 2);
    QVERIFY2(said[0].startsWith(QStringLiteral("%1|").arg(int(FileErrorCode::LibraryUnsupported))) &&
                 said[0].contains(QStringLiteral("нет временного файла для проверки")),
             qPrintable(said[0]));
    QCOMPARE(said[1], QStringLiteral("0|opened"));
#else
    QSKIP("SQLite's file is checked on Linux");
#endif
}

void TstTableFiles::messagesNameTableFileAndNumber()
{
    const FileError e(FileErrorCode::KeysMustBeRebuilt, QStringLiteral("otchet"),
                      QStringLiteral("/data/2025/F0012.dat"),
                      QStringLiteral("row 3 missing from index KEYCODUCH"));
    const QString m = e.message();
    for (const char* part :
         {"ключи нужно перестроить", "otchet", "F0012.dat", "46", "«Индексация баз»", "KEYCODUCH"})
        QVERIFY2(m.contains(QString::fromUtf8(part)), part);
    QCOMPARE(QString::fromStdString(e.what()), m);
    const FileError v(FileErrorCode::ValueOutOfRange, QStringLiteral("otchet"), QStringLiteral("F0012.dat"),
                      QStringLiteral("OTC:CODREG=300"));
    QVERIFY(v.message().contains(QStringLiteral("OTC:CODREG=300")));
    QVERIFY(v.message().contains(QStringLiteral("75")));
}

int main(int argc, char** argv)
{
    if (isWriteProbe(argc, argv))
        return runWriteProbe(argv[2]);
    if (isRebuilder(argc, argv))
        return runRebuilder(Inst::layout(), argv[2]);
    if (argc >= 4 && qstrcmp(argv[1], "--opens-child") == 0) {
        otherLayout() = qstrcmp(argv[2], "1") == 0;
        QStringList files;
        for (int i = 3; i < argc; ++i)
            files << QString::fromLocal8Bit(argv[i]);
        std::fputs(opensOf(files).toUtf8().constData(), stdout);
        return 0;
    }
    if (argc == 3 && qstrcmp(argv[1], "--temp-later-child") == 0) {
        // One read before the temporary folder is there, one after.
        const QString file = QString::fromLocal8Bit(argv[2]);
        const QString first = opensOf({file}).section(QLatin1Char('\n'), 0, 0);
        QFile::remove(qEnvironmentVariable("TMPDIR"));
        QDir().mkpath(qEnvironmentVariable("TMPDIR"));
        const QString then = opensOf({file}).section(QLatin1Char('\n'), 0, 0);
        std::fputs((first + QLatin1Char('\n') + then).toUtf8().constData(), stdout);
        return 0;
    }
    if (argc == 3 && qstrcmp(argv[1], "--read-only-child") == 0)
        return readOnlyChild(QString::fromLocal8Bit(argv[2]));
    if (argc == 4 && qstrcmp(argv[1], "--remove-child") == 0)
        return removeChild(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toLongLong());
    QCoreApplication app(argc, argv);
    TstTableFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tablefiles.moc"
