#include "platform/Launcher.h"
#include "support/MessageDouble.h"

#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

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

// Receives what QDesktopServices would hand to the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl& url) { urls << url; }
};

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
    void openDocumentHandsTheFileToTheDesktop();

private:
    QTemporaryDir m_dir;
};

void TstLauncher::init()
{
    QVERIFY(m_dir.isValid());
    writeFile(m_dir.filePath("notes.txt"), "plain text", false);
    QDir(m_dir.path()).mkpath("folder");
}

void TstLauncher::refusedWithMessage_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("workingDir");
    QTest::addColumn<QString>("named"); // what the message must name
    const QString dir = m_dir.path();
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
    QVERIFY(platform::startProgram("touch", {name}, m_dir.path()));
    QTRY_VERIFY(QFile::exists(m_dir.filePath(name)));
    QVERIFY(!QFile::exists(m_dir.filePath("hacked")));
}

void TstLauncher::bareNameIsTakenFromTheWorkingFolder()
{
    writeFile(m_dir.filePath("dumaz"), "#!/bin/sh\necho \"$1\" > ran.txt\n", true);
    MessageDouble boxes;
    boxes.setStrict(true);
    QVERIFY(platform::startProgram("dumaz", {"year 2015"}, m_dir.path()));
    QFile ran(m_dir.filePath("ran.txt"));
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

void TstLauncher::openDocumentHandsTheFileToTheDesktop()
{
    UrlCatcher desktop;
    QDesktopServices::setUrlHandler("file", &desktop, "open");
    MessageDouble boxes;
    boxes.setStrict(true);
    const bool opened = platform::openDocument(m_dir.filePath("notes.txt"));
    QDesktopServices::unsetUrlHandler("file");
    QVERIFY(opened);
    QCOMPARE(desktop.urls, QList<QUrl>{QUrl::fromLocalFile(m_dir.filePath("notes.txt"))});
}

QTEST_MAIN(TstLauncher)
#include "tst_launcher.moc"
