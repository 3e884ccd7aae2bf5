/*
 * Tests IniStore, which keeps values in named sections of a file. Each test gets a fresh temporary
 * folder, writes through one IniStore, destroys it and reads through another, so every check
 * depends on the store reaching the file by destruction or sync. Window places travel as
 * WindowPlace records (maximize, minimize, x, y, width, height) through place and setPlace, and as
 * widget geometry through update and fetch. A file that cannot be used must give defaults and
 * leave widgets untouched.
 */
#include "platform/IniStore.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <unistd.h>

using platform::IniStore;
using platform::WindowPlace;

// Registered so that place_data can hold a std::optional<WindowPlace> column; an empty optional in
// a row means no place is expected.
Q_DECLARE_METATYPE(std::optional<WindowPlace>)

class TstIniStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void valuesSurviveReopening();
    void writtenAsIniSections();
    void existingFileOfOtherCaseIsUsed();
    void unusableFileGivesDefaults_data();
    void unusableFileGivesDefaults();
    void place_data();
    void place();
    void windowRoundTrip();
    void maximizedWindowKeepsItsNormalPlace();
    void placeOutOfSightIsBroughtBack();

private:
    // The mixed-case name lets existingFileOfOtherCaseIsUsed plant a file whose name differs only
    // in letter case.
    QString iniPath() const { return m_dir.filePath("kelvaro.INI"); }
    void writeIni(const QByteArray& text);
    // Held by pointer so that init can replace it before each test; the replaced QTemporaryDir
    // removes its folder, so no file carries over into the next test.
    std::unique_ptr<QTemporaryDir> m_folder;
    QDir m_dir;
};

void TstIniStore::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_dir = QDir(m_folder->path());
}

void TstIniStore::writeIni(const QByteArray& text)
{
    QFile f(iniPath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// The values must reach the file through the store's destruction alone; the Cyrillic key and value
// check non-ASCII text both ways, and a missing key gives the caller's default.
void TstIniStore::valuesSurviveReopening()
{
    {
        IniStore ini(iniPath());
        ini.setValue("Main", "Year", 2015);
        ini.setValue("EnterOtchet", "Форма", QString("Ф30 «стационар»"));
        ini.setPlace("Main", WindowPlace{true, false, 10, 20, 640, 480});
    }
    IniStore again(iniPath());
    QCOMPARE(again.value("Main", "Year").toInt(), 2015);
    QCOMPARE(again.value("EnterOtchet", "Форма").toString(), QString("Ф30 «стационар»"));
    QCOMPARE(again.place("Main"), (WindowPlace{true, false, 10, 20, 640, 480}));
    QCOMPARE(again.value("Main", "missing", "default").toString(), QString("default"));
}

void TstIniStore::writtenAsIniSections()
{
    {
        IniStore ini(iniPath());
        ini.setPlace("Main", WindowPlace{false, false, 1, 2, 300, 200});
        // sync must report success; the text is then read raw, with the two flags expected as 0 or
        // 1.
        QVERIFY(ini.sync());
    }
    QFile f(iniPath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    QVERIFY(text.contains("[Main]"));
    for (const char* line : {"Maximize=0", "Minimize=0", "XPos=1", "YPos=2", "Width=300", "Height=200"})
        QVERIFY2(text.contains(line), line);
}

void TstIniStore::existingFileOfOtherCaseIsUsed()
{
    // The name differs from iniPath only in case: the store must read its XPos of 15 and write
    // YPos back into it, so the folder still holds this one file afterwards.
    QFile f(m_dir.filePath("KELVARO.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Main]\nXPos=15\n");
    f.close();
    {
        IniStore ini(iniPath());
        QCOMPARE(ini.value("Main", "XPos").toInt(), 15);
        ini.setValue("Main", "YPos", 25);
    }
    QCOMPARE(m_dir.entryList(QDir::Files), QStringList{"KELVARO.ini"});
}

void TstIniStore::unusableFileGivesDefaults_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "missing";
    QTest::newRow("a folder in its place") << "folder";
    QTest::newRow("binary garbage") << "garbage";
    QTest::newRow("unreadable") << "unreadable";
}

void TstIniStore::unusableFileGivesDefaults()
{
    QFETCH(QString, kind);
    if (kind == "folder")
        QVERIFY(m_dir.mkdir("kelvaro.INI"));
    if (kind == "garbage")
        writeIni(QByteArray("\x00\xff[[[\n=\x01\x02Main/XPos\n", 18));
    if (kind == "unreadable") {
        // File permissions do not stop root, so the unreadable case cannot be made.
        if (geteuid() == 0)
            QSKIP("root reads every file");
        writeIni("[Main]\nXPos=5\n");
        QVERIFY(QFile::setPermissions(iniPath(), {}));
    }
    IniStore ini(iniPath());
    QCOMPARE(ini.value("Main", "XPos", 77).toInt(), 77);
    QVERIFY(!ini.place("Main"));
    QWidget window;
    window.setGeometry(30, 40, 200, 100);
    // fetch must report failure and leave the widget's geometry as it was.
    QVERIFY(!ini.fetch("Main", &window));
    QCOMPARE(window.geometry(), QRect(30, 40, 200, 100));
}

void TstIniStore::place_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<std::optional<WindowPlace>>("place");
    // Missing Maximize and Minimize read as false and a negative XPos is kept; a missing size, a
    // zero width or a position that is not a number gives no place.
    QTest::newRow("complete") << QByteArray(
                                     "Maximize=1\nMinimize=0\nXPos=-5\nYPos=7\nWidth=300\nHeight=200\n")
                              << std::optional(WindowPlace{true, false, -5, 7, 300, 200});
    QTest::newRow("states missing") << QByteArray("XPos=1\nYPos=2\nWidth=3\nHeight=4\n")
                                    << std::optional(WindowPlace{false, false, 1, 2, 3, 4});
    QTest::newRow("no size") << QByteArray("XPos=1\nYPos=2\n") << std::optional<WindowPlace>();
    QTest::newRow("zero width") << QByteArray("XPos=1\nYPos=2\nWidth=0\nHeight=4\n")
                                << std::optional<WindowPlace>();
    QTest::newRow("not a number") << QByteArray("XPos=left\nYPos=2\nWidth=3\nHeight=4\n")
                                  << std::optional<WindowPlace>();
}

void TstIniStore::place()
{
    QFETCH(QByteArray, section);
    QFETCH(std::optional<WindowPlace>, place);
    writeIni("[Main]\n" + section);
    IniStore ini(iniPath());
    QCOMPARE(ini.place("Main"), place);
}

void TstIniStore::windowRoundTrip()
{
    const QRect where(60, 50, 420, 310);
    {
        QWidget window;
        window.setGeometry(where);
        IniStore ini(iniPath());
        ini.update("Main", &window);
    }
    IniStore ini(iniPath());
    QWidget reopened;
    QVERIFY(ini.fetch("Main", &reopened));
    QCOMPARE(reopened.geometry(), where);
    QVERIFY(!reopened.isMaximized());
}

void TstIniStore::maximizedWindowKeepsItsNormalPlace()
{
    const QRect normal(70, 80, 300, 200);
    {
        QWidget window;
        window.setGeometry(normal);
        // The geometry set before showMaximized is the normal place; the waits let the window
        // system apply the maximized state, after which update must store the normal rectangle
        // plus the maximize flag, not the screen-filling one.
        window.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.isMaximized());
        IniStore ini(iniPath());
        ini.update("Main", &window);
        QCOMPARE(ini.place("Main"), (WindowPlace{true, false, 70, 80, 300, 200}));
    }
    IniStore ini(iniPath());
    QWidget reopened;
    QVERIFY(ini.fetch("Main", &reopened));
    QVERIFY(reopened.windowState() & Qt::WindowMaximized);
}

void TstIniStore::placeOutOfSightIsBroughtBack()
{
    // fetch must bring the window inside the primary screen's available area, which for a width of
    // 100000 means narrowing it, while the height of 300 stays.
    writeIni("[Main]\nXPos=20000\nYPos=-9000\nWidth=100000\nHeight=300\n");
    IniStore ini(iniPath());
    QWidget window;
    QVERIFY(ini.fetch("Main", &window));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(
        area.contains(window.geometry()),
        qPrintable(
            QString("%1,%2 %3x%4").arg(window.x()).arg(window.y()).arg(window.width()).arg(window.height())));
    QCOMPARE(window.height(), 300);
}

QTEST_MAIN(TstIniStore)
#include "tst_inistore.moc"
