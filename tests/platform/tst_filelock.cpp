// The mark of a file open in this program: shared by every open, made exclusive by work that
// needs the file to itself, and waited for by the opens that meet that work.

#include "platform/FileLock.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <future>

using namespace platform;

class TstFileLock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exclusiveOnlyWhenAlone();
    void opensWaitForExclusiveWork();
    void anotherOpenKeepsTheDescriptor();
    void readSaysWhyItCannot_data();
    void readSaysWhyItCannot();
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
    QString why;
    QCOMPARE(attached.read(2, 3, &why), QByteArray("cde"));
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QCOMPARE(attached.holdAlone(), FileLock::Alone::Yes);
}

void TstFileLock::readSaysWhyItCannot_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing file") << QStringLiteral("missing.dat");
    QTest::newRow("a folder") << QStringLiteral("folder");
}

void TstFileLock::readSaysWhyItCannot()
{
    QFETCH(QString, name);
    TempFolder dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const FileLock lock = FileLock::take(dir.filePath(name), 0);
    QString why;
    QCOMPARE(lock.read(0, 100, &why), QByteArray());
    QVERIFY(!why.isEmpty());
}

QTEST_GUILESS_MAIN(TstFileLock)
#include "tst_filelock.moc"
