// The mark of a file open in this program: shared by every open, made exclusive by work that
// needs the file to itself, and waited for by the opens that meet that work. One file is one
// open under any name, and a name another file was renamed over leads to that file.
//
// The test program runs itself as another program whose work holds a file to itself
// ("--hold-alone <file>"): it says "alone" once it does, and ends at a line on its input.

#include "platform/FileError.h"
#include "platform/FileLock.h"
#include "support/TempFolder.h"

#include <sqlite3.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <cstdio>
#include <filesystem>
#include <future>

using namespace platform;

Q_DECLARE_METATYPE(std::errc)

namespace {

// Another program: holds the file to itself until a line comes on its input.
int holdAlone(const QString& path)
{
    FileLock lock = FileLock::take(path, 0);
    if (lock.holdAlone() != FileLock::Alone::Yes)
        return 2;
    std::fputs("alone\n", stdout);
    std::fflush(stdout);
    for (int c = 0; c != '\n' && c != EOF;)
        c = std::getchar();
    return 0;
}

// Starts it on the file; false when it did not say that it holds the file.
bool startHolder(QProcess& other, const QString& file)
{
    other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-alone"), file});
    QByteArray said;
    while (!said.contains("alone") && other.waitForReadyRead(20000))
        said += other.readAllStandardOutput();
    return said.contains("alone");
}

} // namespace

class TstFileLock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exclusiveOnlyWhenAlone();
    void opensWaitForExclusiveWork();
    void opensWaitForWorkOfAnotherProgram();
    void oneFileByAnyNameIsOneOpen_data();
    void oneFileByAnyNameIsOneOpen();
    void nameRenamedOverLeadsToTheNewFile();
    void anotherOpenKeepsTheDescriptor();
    void readSaysWhyItCannot_data();
    void readSaysWhyItCannot();
    void makeTakesAFileThereAsItIs();
    void removeMadeTakesOnlyItsOwnEmptyFileLeftAlone_data();
    void removeMadeTakesOnlyItsOwnEmptyFileLeftAlone();
    void sqliteFilesAreToldApartHere();
};

void TstFileLock::exclusiveOnlyWhenAlone()
{
    TempFolder dir;
    dir.writeFile(QStringLiteral("a.dat"), QByteArray(4096, 'a'));
    const QString file = dir.filePath(QStringLiteral("a.dat"));
    {
        FileLock one = FileLock::take(file, 0);
        QVERIFY(!one.busy());
        QVERIFY(one.first());
        FileLock two = FileLock::take(file, 0);
        QVERIFY(!two.busy());
        QVERIFY(!two.first());
        QCOMPARE(one.holdAlone(), FileLock::Alone::OpenHere);
        QCOMPARE(one.read(4090, 100), QByteArray(6, 'a'));
        two = FileLock();
        QCOMPARE(one.holdAlone(), FileLock::Alone::Yes);
        one.share();
    }
    // Once every open has ended, the next one is the first again.
    FileLock again = FileLock::take(file, 0);
    QVERIFY(again.first());
    QCOMPARE(again.holdAlone(), FileLock::Alone::Yes);
}

void TstFileLock::opensWaitForExclusiveWork()
{
    TempFolder dir;
    dir.writeFile(QStringLiteral("a.dat"), QByteArray(10, 'a'));
    const QString file = dir.filePath(QStringLiteral("a.dat"));
    FileLock work = FileLock::take(file, 0);
    QCOMPARE(work.holdAlone(), FileLock::Alone::Yes);
    // Another thread's open gives up after its wait ...
    QVERIFY(std::async(std::launch::async, [&] { return FileLock::take(file, 50).busy(); }).get());
    // ... or gets the file once the work is done.
    auto waiting = std::async(std::launch::async, [&] {
        FileLock open = FileLock::take(file, 60000);
        return !open.busy() && !open.first();
    });
    work.share();
    QVERIFY(waiting.get());
    QCOMPARE(work.holdAlone(), FileLock::Alone::Yes);
}

// Another program's work: an open gives up after its wait, which a caller may keep short, and
// says what it waited for; so does an open that meets the first open of another thread, which
// waits for that work. Once the work is done, that first open has the file.
void TstFileLock::opensWaitForWorkOfAnotherProgram()
{
    TempFolder dir;
    dir.writeFile(QStringLiteral("a.dat"), QByteArray(10, 'a'));
    const QString file = dir.filePath(QStringLiteral("a.dat"));
    QProcess other;
    QVERIFY(startHolder(other, file));

    QElapsedTimer waited;
    waited.start();
    const FileLock refused = FileLock::take(file, 100);
    QVERIFY(waited.elapsed() >= 100);
    QVERIFY(refused.busy());
    QCOMPARE(refused.waitedFor(), QStringLiteral("другое окно или программа перестраивает его ключи"));

    auto first = std::async(std::launch::async, [&] {
        FileLock open = FileLock::take(file, 60000);
        return !open.busy() && open.first() && open.read(0, 100) == QByteArray(10, 'a');
    });
    // A check that fails ends the other program, so that the thread's wait ends too.
    const auto end = qScopeGuard([&] {
        other.kill();
        other.waitForFinished(20000);
    });
    // An open that does not wait meets the work itself until that thread's open waits for it.
    const QString opening = QStringLiteral("другое окно программы всё ещё открывает его");
    QElapsedTimer t;
    t.start();
    QString met;
    while ((met = FileLock::take(file, 0).waitedFor()) != opening && t.elapsed() < 20000)
        QThread::msleep(5);
    QCOMPARE(met, opening);
    QCOMPARE(FileLock::take(file, 50).waitedFor(), opening);

    other.write("go\n");
    QVERIFY(other.waitForFinished(20000));
    QCOMPARE(other.exitCode(), 0);
    QVERIFY(first.get());
    QVERIFY(FileLock::take(file, 0).waitedFor().isEmpty());
}

void TstFileLock::oneFileByAnyNameIsOneOpen_data()
{
    QTest::addColumn<QString>("other");
    QTest::newRow("a hard link") << QStringLiteral("hard.dat");
    QTest::newRow("a symlinked folder") << QStringLiteral("link/a.dat");
    QTest::newRow("a path through ../") << QStringLiteral("link/../data/./a.dat");
}

// Each open of the file by another name joins the first: closing a descriptor of its own would
// drop the locks SQLite holds on it for the first.
void TstFileLock::oneFileByAnyNameIsOneOpen()
{
    QFETCH(QString, other);
    TempFolder dir;
    dir.makeFolder(QStringLiteral("data"));
    dir.writeFile(QStringLiteral("data/a.dat"), QByteArray("abcdef"));
    const QString file = dir.filePath(QStringLiteral("data/a.dat"));
    std::filesystem::create_hard_link(
        QFile::encodeName(file).toStdString(),
        QFile::encodeName(dir.filePath(QStringLiteral("hard.dat"))).toStdString());
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("data")), dir.filePath(QStringLiteral("link"))));
    FileLock first = FileLock::take(file, 0);
    QVERIFY(first.first());
    {
        FileLock second = FileLock::take(dir.filePath(other), 0);
        QVERIFY(!second.busy());
        QVERIFY(!second.first());
        QCOMPARE(first.holdAlone(), FileLock::Alone::OpenHere);
        QCOMPARE(second.read(1, 2), QByteArray("bc"));
    }
    QCOMPARE(first.holdAlone(), FileLock::Alone::Yes);
}

// A file renamed over the name of an open file (as a finished conversion is put in place) is
// another file: the next open of the name reads it and marks it, the first still has the old.
void TstFileLock::nameRenamedOverLeadsToTheNewFile()
{
    TempFolder dir;
    dir.writeFile(QStringLiteral("a.dat"), QByteArray("old file"));
    dir.writeFile(QStringLiteral("a.dat.new"), QByteArray("new file"));
    const QString file = dir.filePath(QStringLiteral("a.dat"));
    FileLock old = FileLock::take(file, 0);
    QVERIFY(old.first());
    QVERIFY(std::rename(QFile::encodeName(file + QStringLiteral(".new")).constData(),
                        QFile::encodeName(file).constData()) == 0);
    FileLock renewed = FileLock::take(file, 0);
    QVERIFY(!renewed.busy());
    QVERIFY(renewed.first());
    QCOMPARE(renewed.read(0, 100), QByteArray("new file"));
    QCOMPARE(old.read(0, 100), QByteArray("old file"));
    // Each is the only open of its file.
    QCOMPARE(renewed.holdAlone(), FileLock::Alone::Yes);
    renewed.share();
    QCOMPARE(old.holdAlone(), FileLock::Alone::Yes);
    old.share();
    // Another open of the name joins the new file's.
    const FileLock again = FileLock::take(file, 0);
    QVERIFY(!again.first());
    QCOMPARE(renewed.holdAlone(), FileLock::Alone::OpenHere);
}

// An open taken from another (for a connection that reaches the file through it) counts as
// one: the file is not alone while it lasts, and its bytes are read after the first has ended.
void TstFileLock::anotherOpenKeepsTheDescriptor()
{
    TempFolder dir;
    dir.writeFile(QStringLiteral("a.dat"), QByteArray("abcdef"));
    const QString file = dir.filePath(QStringLiteral("a.dat"));
    FileLock first = FileLock::take(file, 0);
    FileLock attached = first.another();
    QVERIFY(!attached.busy());
    QCOMPARE(first.holdAlone(), FileLock::Alone::OpenHere);
    QCOMPARE(attached.holdAlone(), FileLock::Alone::OpenHere);
    first = FileLock();
    // Gone from its name, the file is still there for the descriptor the open holds.
    QVERIFY(QFile::remove(file));
    std::error_code error;
    QCOMPARE(attached.read(2, 3, &error), QByteArray("cde"));
    QVERIFY2(!error, error.message().c_str());
    QCOMPARE(attached.holdAlone(), FileLock::Alone::Yes);
}

void TstFileLock::readSaysWhyItCannot_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::errc>("error");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing file") << QStringLiteral("missing.dat") << std::errc::no_such_file_or_directory
                                  << QStringLiteral("файла или его папки нет");
    QTest::newRow("a folder") << QStringLiteral("folder") << std::errc::is_a_directory
                              << QStringLiteral("на месте файла находится папка");
}

// The system's error, which the layer words in Russian.
void TstFileLock::readSaysWhyItCannot()
{
    QFETCH(QString, name);
    QFETCH(std::errc, error);
    QFETCH(QString, reason);
    TempFolder dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const FileLock lock = FileLock::take(dir.filePath(name), 0);
    std::error_code why;
    QCOMPARE(lock.read(0, 100, &why), QByteArray());
    QVERIFY2(why == error, why.message().c_str());
    QCOMPARE(reasonOf(why), reason);
}

// A make where the name leads to no file makes it, empty; where a file is there, or comes there
// as the name is looked at, that file is taken and left as it is.
void TstFileLock::makeTakesAFileThereAsItIs()
{
    TempFolder dir;
    const QString file = dir.filePath(QStringLiteral("a.dat"));
    std::error_code error;
    {
        const FileLock made = FileLock::make(file, 0, error);
        QVERIFY2(!error, error.message().c_str());
        QVERIFY(made.made() && made.first());
        QCOMPARE(dir.readFile(QStringLiteral("a.dat")), QByteArray());
        QVERIFY(made.isAt(file));
    }
    dir.writeFile(QStringLiteral("a.dat"), QByteArray("there"));
    {
        const FileLock there = FileLock::make(file, 0, error);
        QVERIFY(!error && !there.made());
        QCOMPARE(there.read(0, 100), QByteArray("there"));
    }
    QVERIFY(QFile::remove(file));
    dir.writeFile(QStringLiteral("b.dat"), QByteArray("came"));
    FileLock::setLookObserver([&](const QString&) {
        std::rename(QFile::encodeName(dir.filePath(QStringLiteral("b.dat"))).constData(),
                    QFile::encodeName(file).constData());
    });
    const auto observed = qScopeGuard([] { FileLock::setLookObserver({}); });
    const FileLock came = FileLock::make(file, 0, error);
    QVERIFY(!error && !came.made());
    QCOMPARE(came.read(0, 100), QByteArray("came"));
    // Where nothing may be made, the system's error says why; a link to no file makes none.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone.dat")), dir.filePath(QStringLiteral("link.dat"))));
    for (const QString& nowhere : {QStringLiteral("no/a.dat"), QStringLiteral("link.dat")}) {
        const FileLock refused = FileLock::make(dir.filePath(nowhere), 0, error);
        QVERIFY2(error == std::errc::no_such_file_or_directory, qPrintable(nowhere));
        QVERIFY(!refused.made() && refused.file().isEmpty());
    }
    QVERIFY(!dir.exists(QStringLiteral("gone.dat")));
}

enum class AfterMake { Nothing, AnotherOpen, Written, RenamedOver, Removed };

void TstFileLock::removeMadeTakesOnlyItsOwnEmptyFileLeftAlone_data()
{
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("stays");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("left alone") << int(AfterMake::Nothing) << false << QByteArray();
    QTest::newRow("open here too") << int(AfterMake::AnotherOpen) << true << QByteArray();
    QTest::newRow("written since") << int(AfterMake::Written) << true << QByteArray("written");
    QTest::newRow("another file renamed over it")
        << int(AfterMake::RenamedOver) << true << QByteArray("another");
    QTest::newRow("removed, another file made at the name")
        << int(AfterMake::Removed) << true << QByteArray("new");
}

// What the name holds after the removal: the file `content`, where it `stays`.
void TstFileLock::removeMadeTakesOnlyItsOwnEmptyFileLeftAlone()
{
    QFETCH(int, after);
    QFETCH(bool, stays);
    QFETCH(QByteArray, content);
    TempFolder dir;
    const QString file = dir.filePath(QStringLiteral("a.dat"));
    std::error_code error;
    QByteArray made;
    FileLock other;
    {
        const FileLock lock = FileLock::make(file, 0, error);
        QVERIFY(lock.made());
        made = lock.file();
        if (AfterMake(after) == AfterMake::AnotherOpen)
            other = lock.another();
    }
    switch (AfterMake(after)) {
    case AfterMake::Nothing:
    case AfterMake::AnotherOpen:
        break;
    case AfterMake::Written:
        dir.writeFile(QStringLiteral("a.dat"), QByteArray("written"));
        break;
    case AfterMake::RenamedOver:
        dir.writeFile(QStringLiteral("b.dat"), QByteArray("another"));
        QVERIFY(std::rename(QFile::encodeName(dir.filePath(QStringLiteral("b.dat"))).constData(),
                            QFile::encodeName(file).constData()) == 0);
        break;
    case AfterMake::Removed:
        QVERIFY(QFile::remove(file));
        dir.writeFile(QStringLiteral("a.dat"), QByteArray("new"));
        break;
    }
    FileLock::removeMade(file, made);
    QCOMPARE(QFileInfo::exists(file), stays);
    if (stays)
        QCOMPARE(dir.readFile(QStringLiteral("a.dat")), content);
}

// The check that SQLite reached the file a lock holds works with the library loaded here: this
// fails where an update of the library keeps its files otherwise.
void TstFileLock::sqliteFilesAreToldApartHere()
{
    QVERIFY2(FileLock::sqliteFilesUntold().isEmpty(),
             qPrintable(QStringLiteral("SQLite %1: %2")
                            .arg(QString::fromLatin1(sqlite3_libversion()), FileLock::sqliteFilesUntold())));
    TempFolder dir;
    dir.writeFile(QStringLiteral("a.dat"), QByteArray());
    dir.writeFile(QStringLiteral("b.dat"), QByteArray());
    const FileLock lock = FileLock::take(dir.filePath(QStringLiteral("a.dat")), 0);
    sqlite3* same = nullptr;
    sqlite3* other = nullptr;
    const auto closed = qScopeGuard([&] {
        sqlite3_close_v2(same);
        sqlite3_close_v2(other);
    });
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(dir.filePath(QStringLiteral("a.dat"))).constData(), &same,
                             SQLITE_OPEN_READONLY, nullptr),
             SQLITE_OK);
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(dir.filePath(QStringLiteral("b.dat"))).constData(), &other,
                             SQLITE_OPEN_READONLY, nullptr),
             SQLITE_OK);
    QVERIFY(lock.holdsFileOf(same));
    QVERIFY(!lock.holdsFileOf(other));
}

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--hold-alone") == 0)
        return holdAlone(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TstFileLock test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filelock.moc"
