/*
 * Checks the main frame and its start-up settings against a fresh copy of the sample installation
 * that each test builds for itself, so no test sees another's files or settings. Tests that check
 * the year call loadStartupSettings before constructing MainFrame, since the frame reads the year
 * range from the context it is given. The cases cover the year entry kept inside the year folders,
 * the window place written to and read back from the INI file, the map background, and the
 * non-modal about windows. Table-driven cases check the pure helpers buildDateText and
 * clampWorkingYear.
 */
#include "app/MainFrame.h"
#include "app/MainFrameTexts.h"
#include "app/ShowAbout.h"
#include "app/ShowAboutWindow.h"
#include "data/YearFiles.h"
#include "support/MessageDouble.h"
#include "support/SampleInstallation.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace app;

namespace {

// A copy of the sample installation in a temporary program folder, with the program body's
// context over it.
struct SampleInstallation
{
    // Members are destroyed in reverse order, so the dictionary and the INI store go before the
    // folder they were opened on and before the temporary folder itself.
    TempFolder dir;
    QString folder;
    ProgramContext context;
    std::unique_ptr<platform::IniStore> ini;
    std::unique_ptr<dict::Dictionary> D;

    SampleInstallation()
    {
        folder = dir.filePath(QStringLiteral("kelvaro"));
        copySampleInstallation(folder);
        context.settings.programFolder = folder;
        ini = std::make_unique<platform::IniStore>(folder + QStringLiteral("/kelvaro.INI"));
        // The context keeps only raw pointers; ini and D own the objects, so the context must not
        // be used after the fixture is gone.
        context.ini = ini.get();
        D = dict::InitDictionary(folder);
        context.dictionary = D.get();
    }
};

} // namespace

class TstMainFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensOnTheSampleInstallation();
    void yearEntryKeepsInsideTheFolders();
    void typedYearIsTakenAtOnce();
    void noYearFoldersLeaveZero();
    void placeIsKeptInTheIniFile();
    void mapIsTheBackground();
    void aboutWindowsStandBesideTheFrame();
    void buildDate_data();
    void buildDate();
    void clamp_data();
    void clamp();
};

// The sample's first year folder is 2013, in the layouts before 2015 (for the converter).
void TstMainFrame::opensOnTheSampleInstallation()
{
    SampleInstallation s;
    MessageDouble boxes;
    boxes.setStrict(true); // a complete installation says nothing at start-up
    loadStartupSettings(s.context);
    const dict::Settings& st = s.context.settings;
    QCOMPARE(st.GLOBYEAR_S, 2013);
    QCOMPARE(st.GLOBYEAR_E, 2026);
    // The working year depends on today's date, so it is compared through workingYear over the
    // sample's range rather than as a fixed number.
    QCOMPARE(st.GLOBYEAR, workingYear(QDate::currentDate(), 2013, 2026));

    MainFrame frame(s.context);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QCOMPARE(frame.windowTitle(), QStringLiteral("Медицинская статистика"));
    QCOMPARE(frame.yearEntry()->value(), st.GLOBYEAR);
    QCOMPARE(frame.yearEntry()->text(), QString::number(st.GLOBYEAR));
    QCOMPARE(frame.yearFirst()->text(), QStringLiteral("2013"));
    QCOMPARE(frame.yearLast()->text(), QStringLiteral("2026"));
    QCOMPARE(frame.regionName()->text(), QStringLiteral("Заречная область"));
    QVERIFY(frame.regionName()->isVisible());
    QCOMPARE(frame.findChild<QLineEdit*>(QStringLiteral("EMAIL"))->text(), support::Email);
    QCOMPARE(frame.findChild<QLabel*>(QStringLiteral("VERSION"))->text(),
             QStringLiteral("ver:") + programBuildDate());
}

void TstMainFrame::yearEntryKeepsInsideTheFolders()
{
    SampleInstallation s;
    loadStartupSettings(s.context);
    MainFrame frame(s.context);
    // 2031 lies past the last folder, 2026, and is pulled back to it; below, 1999 is pulled up to
    // the first, 2013. The settings and the entry both follow.
    frame.setWorkingYear(2031);
    QCOMPARE(s.context.settings.GLOBYEAR, 2026);
    QCOMPARE(frame.yearEntry()->value(), 2026);
    frame.setWorkingYear(1999);
    QCOMPARE(s.context.settings.GLOBYEAR, 2013);

    // Typed past the last folder and confirmed: the entry ends inside the folders.
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QSpinBox* entry = frame.yearEntry();
    entry->setFocus();
    entry->selectAll();
    QTest::keyClicks(entry, QStringLiteral("2099"));
    QTest::keyClick(entry, Qt::Key_Return);
    // Only the range is checked, because what the spin box keeps of the typed digits depends on
    // its own validation.
    QVERIFY(entry->value() >= 2013 && entry->value() <= 2026);
    QCOMPARE(s.context.settings.GLOBYEAR, entry->value());
}

void TstMainFrame::typedYearIsTakenAtOnce()
{
    SampleInstallation s;
    loadStartupSettings(s.context);
    s.context.settings.GLOBYEAR = 2026;
    MainFrame frame(s.context);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QSpinBox* entry = frame.yearEntry();
    entry->setFocus();
    entry->selectAll();
    QTest::keyClicks(entry, QStringLiteral("2025"));
    // The settings already hold the new year after the keystrokes alone, with no Return pressed.
    QCOMPARE(s.context.settings.GLOBYEAR, 2025); // no Enter needed
}

void TstMainFrame::noYearFoldersLeaveZero()
{
    TempFolder dir;
    ProgramContext context;
    // An empty folder has no year folders and no INI store, so the first and last years are both 0
    // and any year set comes out as 0, as in the "no folders" row of clamp.
    context.settings.programFolder = dir.path();
    auto D = dict::InitDictionary(dir.path());
    context.dictionary = D.get();
    MainFrame frame(context);
    frame.setWorkingYear(2025);
    QCOMPARE(context.settings.GLOBYEAR, 0);
    QCOMPARE(frame.yearEntry()->value(), 0);
}

void TstMainFrame::placeIsKeptInTheIniFile()
{
    SampleInstallation s;
    const QRect place(40, 50, 900, 640);
    {
        MainFrame frame(s.context);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.setGeometry(place);
        // The frame must accept the close and is destroyed at the end of this block, so the place
        // has been written before the INI store is read below.
        QVERIFY(frame.close());
    }
    const std::optional<platform::WindowPlace> stored = s.ini->place(QStringLiteral("Main"));
    QVERIFY(stored);
    QCOMPARE(stored->width, 900);
    QCOMPARE(stored->height, 640);
    // A new frame over the same context takes its size from the stored place; only the size is
    // compared, not the position.
    MainFrame again(s.context);
    QCOMPARE(again.geometry().size(), place.size());
}

void TstMainFrame::mapIsTheBackground()
{
    SampleInstallation s;
    MainFrame withMap(s.context);
    // The map is removed only after the first frame has been built, so the two frames differ only
    // in that file and their backgrounds must not match.
    QFile::remove(s.folder + QStringLiteral("/karta.bmp"));
    MainFrame without(s.context);
    for (MainFrame* f : {&withMap, &without}) {
        f->resize(900, 640);
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f));
    }
    const QImage a = withMap.mdiArea()->viewport()->grab().toImage();
    const QImage b = without.mdiArea()->viewport()->grab().toImage();
    QCOMPARE(a.size(), b.size());
    QVERIFY(a != b);
}

void TstMainFrame::aboutWindowsStandBesideTheFrame()
{
    SampleInstallation s;
    MainFrame frame(s.context);
    frame.show();
    // Triggered twice, the action opens two separate windows instead of raising the first one.
    frame.action(QStringLiteral("?СЕРВИСОПРОГРАММЕ"))->trigger();
    frame.action(QStringLiteral("?СЕРВИСОПРОГРАММЕ"))->trigger();
    const QList<ShowAboutWindow*> open = frame.findChildren<ShowAboutWindow*>();
    QCOMPARE(open.size(), 2);
    for (ShowAboutWindow* w : open) {
        QVERIFY(w->isVisible());
        QVERIFY(!w->isModal());
        QCOMPARE(w->notes().size(), 3);
        for (QPlainTextEdit* note : w->notes())
            QVERIFY(!note->toPlainText().isEmpty() && note->toPlainText().size() <= AboutNoteLength);
    }
    QPointer<ShowAboutWindow> first = open.first();
    QTest::mouseClick(first->exitButton(), Qt::LeftButton);
    // The exit button destroys its window, which the QPointer shows by turning null; the other
    // window stays open.
    QTRY_VERIFY(!first);
    QCOMPARE(frame.findChildren<ShowAboutWindow*>().size(), 1);
    for (const QString& note : aboutNotes())
        QVERIFY(note.size() <= AboutNoteLength);
}

void TstMainFrame::buildDate_data()
{
    QTest::addColumn<QString>("compiler");
    QTest::addColumn<QString>("shown");
    // The input has the form of the compiler's __DATE__ text: a blank-padded day such as " 7"
    // becomes "07", the year is cut to two digits, and text that cannot be read gives an empty
    // string.
    QTest::newRow("two-digit day") << "Dec 15 2026"
                                   << "15.12.26";
    QTest::newRow("blank-padded day") << "Mar  7 2025"
                                      << "07.03.25";
    QTest::newRow("not a date") << "??? ?? ????"
                                << "";
}

void TstMainFrame::buildDate()
{
    QFETCH(QString, compiler);
    QFETCH(QString, shown);
    QCOMPARE(buildDateText(compiler.toLatin1().constData()), shown);
}

void TstMainFrame::clamp_data()
{
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("year");
    QTest::newRow("inside") << 2025 << 2024 << 2026 << 2025;
    QTest::newRow("after the last") << 2030 << 2024 << 2026 << 2026;
    // A year before the first folder, even a two-digit one like 20, is raised to the first folder,
    // 2024.
    QTest::newRow("before the first") << 20 << 2024 << 2026 << 2024;
    QTest::newRow("one folder") << 2025 << 2022 << 2022 << 2022;
    QTest::newRow("no folders") << 2025 << 0 << 0 << 0;
}

void TstMainFrame::clamp()
{
    QFETCH(int, typed);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, year);
    QCOMPARE(clampWorkingYear(typed, first, last), year);
}

QTEST_MAIN(TstMainFrame)
#include "tst_mainframe.moc"
