/*
 * Tests platform::startProgram, openDocument and tryOpenWith in a temporary folder holding a plain
 * text file and a subfolder. The first two must return false and raise exactly one message box
 * naming what went wrong; each test catches boxes with a MessageDouble, made strict where no box
 * may appear. OpenerDouble provides the desktop opener with a chosen outcome. tryOpenWith returns
 * its error text instead, empty on success.
 */
#include "platform/Launcher.h"
#include "support/MessageDouble.h"
#include "support/OpenerDouble.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// executable adds the owner's execute bits to the current ones, so a file with a #! line can be
// started directly.
void writeFile(const QString& path, const QByteArray& content, bool executable)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    if (executable)
        QVERIFY(f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser));
}

} // namespace

class TstLauncher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void refusedWithMessage_data();
    void refusedWithMessage();
    void startsRealProgram();
    void argumentsReachTheProgramUnchanged();
    void bareNameIsTakenFromTheWorkingFolder();
    void openDocumentMissingFile();
    void openDocumentTellsTheOpenersOutcome_data();
    void openDocumentTellsTheOpenersOutcome();
    void openerIsAwaitedWithoutStoppingTheWindows();
    void openWithTellsAnError();

private:
    // One folder serves every test, so files made by one test stay for the ones after it; the
    // missing-program rows of refusedWithMessage rely on running before
    // bareNameIsTakenFromTheWorkingFolder creates dumaz.
    QTemporaryDir m_dir;
};

void TstLauncher::init()
{
    QVERIFY(m_dir.isValid());
    writeFile(m_dir.filePath("notes.txt"), "plain text", false);
    // mkpath also succeeds when the folder is left from an earlier test.
    QDir(m_dir.path()).mkpath("folder");
}

void TstLauncher::refusedWithMessage_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("workingDir");
    QTest::addColumn<QString>("named"); // what the message must name
    const QString dir = m_dir.path();
    // A bare name must not be found, a relative path is looked for under the working folder, a
    // file without execute bits and a folder are refused, a missing working folder is named in the
    // message, and an empty name gives a message with "программа".
    QTest::newRow("missing, full path") << dir + "/dumaz" << dir << "dumaz";
    QTest::newRow("missing, bare name") << "kelvaro-no-such-program" << dir << "kelvaro-no-such-program";
    QTest::newRow("missing, relative path") << "bin/del_xl" << dir << "del_xl";
    QTest::newRow("not executable") << "notes.txt" << dir << "notes.txt";
    QTest::newRow("a folder") << "folder" << dir << "folder";
    QTest::newRow("missing working folder") << "/bin/true" << dir + "/nowhere"
                                            << "nowhere";
    QTest::newRow("no name") << "" << dir << "программа";
}

void TstLauncher::refusedWithMessage()
{
    QFETCH(QString, program);
    QFETCH(QString, workingDir);
    QFETCH(QString, named);
    MessageDouble boxes;
    QVERIFY(!platform::startProgram(program, {}, workingDir));
    QCOMPARE(boxes.count(), 1);
    QVERIFY2(boxes.last().text.contains(named), qPrintable(boxes.last().text));
}

void TstLauncher::startsRealProgram()
{
    MessageDouble boxes;
    boxes.setStrict(true);
    QVERIFY(platform::startProgram("/bin/true", {"--ignored"}, m_dir.path()));
    QCOMPARE(boxes.count(), 0);
}

void TstLauncher::argumentsReachTheProgramUnchanged()
{
    // Through a shell this name would become two commands and a glob.
    const QString name = "a b;touch hacked *";
    MessageDouble boxes;
    boxes.setStrict(true);
    // Checks that the name arrives as one argument: touch must create a file with exactly that
    // name and no file called hacked; QTRY_VERIFY waits for the started process.
    QVERIFY(platform::startProgram("touch", {name}, m_dir.path()));
    QTRY_VERIFY(QFile::exists(m_dir.filePath(name)));
    QVERIFY(!QFile::exists(m_dir.filePath("hacked")));
}

void TstLauncher::bareNameIsTakenFromTheWorkingFolder()
{
    // The script writes its first argument into ran.txt in its current folder, so the result
    // proves both that the program ran from the working folder and that "year 2015" arrived as one
    // argument.
    writeFile(m_dir.filePath("dumaz"), "#!/bin/sh\necho \"$1\" > ran.txt\n", true);
    MessageDouble boxes;
    boxes.setStrict(true);
    QVERIFY(platform::startProgram("dumaz", {"year 2015"}, m_dir.path()));
    QFile ran(m_dir.filePath("ran.txt"));
    // The size check waits until the script has written, not just created, the file.
    QTRY_VERIFY(ran.exists() && ran.size() > 0);
    QVERIFY(ran.open(QIODevice::ReadOnly));
    QCOMPARE(ran.readAll(), QByteArray("year 2015\n"));
}

void TstLauncher::openDocumentMissingFile()
{
    MessageDouble boxes;
    QVERIFY(!platform::openDocument(m_dir.filePath("index.html")));
    QCOMPARE(boxes.count(), 1);
    QVERIFY(boxes.last().text.contains("index.html"));
}

// The desktop's opener, a stand-in on the search path: one that fails or cannot be found is a
// message naming the file, so that the user can open it by hand; one still running after the
// wait has started.
void TstLauncher::openDocumentTellsTheOpenersOutcome_data()
{
    // The kind travels as int and is cast back to OpenerDouble::Kind. An opener still running
    // counts as opened; a failing one must put "код 3" in the message, and a missing one must name
    // xdg-open.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("reason"); // what the message must say besides the file
    QTest::newRow("opens") << int(OpenerDouble::Opens) << true << "";
    QTest::newRow("still running") << int(OpenerDouble::StaysRunning) << true << "";
    QTest::newRow("fails") << int(OpenerDouble::Fails) << false << "код 3";
    QTest::newRow("missing") << int(OpenerDouble::Missing) << false << "xdg-open";
}

void TstLauncher::openDocumentTellsTheOpenersOutcome()
{
    QFETCH(int, kind);
    QFETCH(bool, opened);
    QFETCH(QString, reason);
    const QString file = m_dir.filePath("notes.txt");
    OpenerDouble opener{OpenerDouble::Kind(kind)};
    MessageDouble boxes;
    QCOMPARE(platform::openDocument(file), opened);
    // A missing opener records no call, so only the others are checked for being handed the file.
    if (kind != OpenerDouble::Missing)
        QCOMPARE(opener.opened(), QStringList{file});
    if (opened) {
        QCOMPARE(boxes.count(), 0);
        return;
    }
    QCOMPARE(boxes.count(), 1);
    QVERIFY2(boxes.last().text.contains(file) && boxes.last().text.contains(reason) &&
                 boxes.last().text.contains("вручную"),
             qPrintable(boxes.last().text));
}

// The wait for an opener that goes on running lasts a few seconds; timers and painting go on.
void TstLauncher::openerIsAwaitedWithoutStoppingTheWindows()
{
    OpenerDouble opener(OpenerDouble::StaysRunning);
    MessageDouble boxes;
    boxes.setStrict(true);
    bool ticked = false;
    // The tick can only happen if openDocument keeps processing events while it waits, since it is
    // checked as soon as the call returns.
    QTimer::singleShot(200, [&] { ticked = true; });
    QElapsedTimer clock;
    clock.start();
    QVERIFY(platform::openDocument(m_dir.filePath("notes.txt")));
    QVERIFY(ticked);
    QVERIFY(clock.elapsed() < 5000);
}

void TstLauncher::openWithTellsAnError()
{
    writeFile(m_dir.filePath("writer"), "#!/bin/sh\nexit 2\n", true);
    // An exit status of 2 gives text naming the program and "код 2", a program that exits with 0
    // gives an empty string, and an unknown name gives text with "Не найдена".
    const QString why = platform::tryOpenWith("writer", {"12.doc"}, m_dir.path());
    QVERIFY2(why.contains("writer") && why.contains("код 2"), qPrintable(why));
    QCOMPARE(platform::tryOpenWith("true", {"12.doc"}, m_dir.path()), QString());
    QVERIFY(platform::tryOpenWith("kelvaro-no-such-program", {}, m_dir.path()).contains("Не найдена"));
}

QTEST_MAIN(TstLauncher)
#include "tst_launcher.moc"
