/*
 * Tests how help sections are read from the program folder's help list and shown in
 * ShowHelpWindow. Each help line holds a picture path padded to column 20, followed by a title.
 * The start row comes from helpStartRow, and each picture is resolved through helpPicturePath. The
 * window tests build a temporary folder and check the selected row, the picture path and one pixel
 * of the shown page. Message boxes are caught by MessageDouble, so their texts can be compared.
 */
#include "platform/TxtFile.h"
#include "shell/ShowHelp.h"
#include "shell/ShowHelpWindow.h"
#include "support/MessageDouble.h"
#include "support/TempFolder.h"

#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QTest>

using namespace shell;

namespace {

// Pads the picture to 20 columns so the title starts at column 20. For example, "a.png" gets 15
// spaces before the title. A picture longer than 20 characters would not be cut.
QString helpLine(const QString& picture, const QString& title)
{
    return picture.leftJustified(20, QLatin1Char(' ')) + title;
}

// Each page is one solid colour, so pixel (5, 5) is enough to tell which picture the window
// loaded. The subfolder is made first because QImage::save does not create folders.
void writePicture(const TempFolder& dir, const QString& relative, QColor colour)
{
    QImage page(40, 30, QImage::Format_RGB32);
    page.fill(colour);
    dir.makeFolder(QFileInfo(relative).path());
    QVERIFY(page.save(dir.filePath(relative)));
}

// Five sections; the third names a picture that is not there.
void writeHelp(const TempFolder& dir)
{
    // The upper-case extension of help.TXT and the line HELP\P4.PNG check that neither the list
    // nor a picture is looked up by exact case. Backslashes are used as separators.
    platform::writeLines(dir.filePath(QStringLiteral("help.TXT")),
                         {helpLine(QStringLiteral("help\\p1.png"), QStringLiteral("Ввод отчетов")),
                          helpLine(QStringLiteral("help\\p2.png"), QStringLiteral("Свод")),
                          helpLine(QStringLiteral("help\\none.png"), QStringLiteral("Конструктор отчетов")),
                          helpLine(QStringLiteral("HELP\\P4.PNG"), QStringLiteral("Показатели")),
                          helpLine(QStringLiteral("help\\p5.png"), QStringLiteral("Полнота отчетов"))});
    writePicture(dir, QStringLiteral("help/p1.png"), Qt::red);
    writePicture(dir, QStringLiteral("help/p2.png"), Qt::green);
    writePicture(dir, QStringLiteral("help/p4.png"), Qt::blue);
    writePicture(dir, QStringLiteral("help/p5.png"), Qt::yellow);
}

} // namespace

// Data-driven slots come as a _data function followed by the test of the same name.
class TstShowHelp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheSectionsOfTheFile();
    void missingFileGivesNoSections();
    void startRow_data();
    void startRow();
    void windowOpensOnTheAskedSection_data();
    void windowOpensOnTheAskedSection();
    void clickShowsThatSection();
    void missingPictureLeavesThePageEmpty();
    void acceptWithoutSelection();
    void picturePath_data();
    void picturePath();
};

void TstShowHelp::readsTheSectionsOfTheFile()
{
    TempFolder dir;
    // The sixty-character title checks the cut to 50 characters. The trailing spaces after the
    // first title check trimming. "short.png", which stops before column 20, gives an empty title.
    const QString longTitle = QString(60, QChar(u'Щ'));
    platform::writeLines(dir.filePath(QStringLiteral("Help.txt")),
                         {helpLine(QStringLiteral("a.png"), QStringLiteral("Ввод отчетов  ")),
                          helpLine(QStringLiteral("b.png"), longTitle), QStringLiteral("short.png")});
    const std::vector<HelpSection> s = readHelpSections(dir.path());
    QCOMPARE(s.size(), 3u);
    QCOMPARE(s[0].picture, QStringLiteral("a.png"));
    QCOMPARE(s[0].title, QStringLiteral("Ввод отчетов"));
    QCOMPARE(s[1].title, longTitle.left(50));
    QCOMPARE(s[2].picture, QStringLiteral("short.png"));
    QCOMPARE(s[2].title, QString());
}

void TstShowHelp::missingFileGivesNoSections()
{
    TempFolder dir;
    QVERIFY(readHelpSections(dir.path()).empty());
    MessageDouble boxes;
    // With no sections, helpStartRow(0, 1, 0) gives -1, so the window opens with nothing selected
    // and no pixmap.
    ShowHelpWindow w(dir.path(), {}, helpStartRow(0, 1, 0));
    QCOMPARE(w.list()->count(), 0);
    QVERIFY(w.image()->pixmap().isNull());
    // Accepting with no current row shows only the "no section chosen" box, which MessageDouble
    // records.
    w.acceptList();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Раздел не выбран")});
}

void TstShowHelp::startRow_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("firstSwitch");
    QTest::addColumn<int>("row");
    // Sections are numbered from 1, so section 4 is row 3. A nonzero switch opens on row 0
    // whenever the file has sections. Section 0, a section past the count, or an empty file gives
    // -1.
    QTest::newRow("section 4") << 5 << 4 << 0 << 3;
    QTest::newRow("switch 1 opens on the first") << 5 << 4 << 1 << 0;
    QTest::newRow("last section") << 5 << 5 << 0 << 4;
    QTest::newRow("beyond the file") << 5 << 8 << 0 << -1;
    QTest::newRow("section 0") << 5 << 0 << 0 << -1;
    QTest::newRow("empty file") << 0 << 1 << 1 << -1;
}

void TstShowHelp::startRow()
{
    QFETCH(int, count);
    QFETCH(int, section);
    QFETCH(int, firstSwitch);
    QFETCH(int, row);
    QCOMPARE(helpStartRow(count, section, firstSwitch), row);
}

void TstShowHelp::windowOpensOnTheAskedSection_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("firstSwitch");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("section 4, switch 0") << 4 << 0 << 3 << "help/p4.png" << QColor(Qt::blue).rgb();
    QTest::newRow("section 4, switch 1") << 4 << 1 << 0 << "help/p1.png" << QColor(Qt::red).rgb();
}

void TstShowHelp::windowOpensOnTheAskedSection()
{
    QFETCH(int, section);
    QFETCH(int, firstSwitch);
    QFETCH(int, row);
    QFETCH(QString, picture);
    QFETCH(QRgb, colour);
    TempFolder dir;
    writeHelp(dir);
    auto sections = readHelpSections(dir.path());
    // The list has five sections, so section 4 maps to row 3 with switch 0 and to row 0 with
    // switch 1.
    ShowHelpWindow w(dir.path(), sections, helpStartRow(int(sections.size()), section, firstSwitch));
    QCOMPARE(w.windowTitle(), QStringLiteral("Справка"));
    QCOMPARE(w.list()->count(), 5);
    QCOMPARE(w.list()->item(3)->text(), QStringLiteral("Показатели"));
    QCOMPARE(w.shownRow(), row);
    QCOMPARE(w.list()->currentRow(), row);
    // Canonical paths are compared because shownPicture may spell the path with other separators
    // or case than the one written.
    QCOMPARE(QFileInfo(w.shownPicture()).canonicalFilePath(),
             QFileInfo(dir.filePath(picture)).canonicalFilePath());
    QCOMPARE(w.image()->pixmap().toImage().pixel(5, 5), colour);
}

void TstShowHelp::clickShowsThatSection()
{
    TempFolder dir;
    writeHelp(dir);
    ShowHelpWindow w(dir.path(), readHelpSections(dir.path()), 0);
    w.show();
    // The list needs a real geometry, so the window must be exposed before visualItemRect gives
    // the second row's place. The click goes to the viewport, which receives the list's mouse
    // events.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QRect second = w.list()->visualItemRect(w.list()->item(1));
    QTest::mouseClick(w.list()->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(w.shownRow(), 1);
    QCOMPARE(w.image()->pixmap().toImage().pixel(5, 5), QColor(Qt::green).rgb());
}

void TstShowHelp::missingPictureLeavesThePageEmpty()
{
    TempFolder dir;
    writeHelp(dir);
    ShowHelpWindow w(dir.path(), readHelpSections(dir.path()), 0);
    // Row 2 names none.png. The row still counts as shown, but the picture path is empty and the
    // label has no pixmap.
    w.showSection(2);
    QCOMPARE(w.shownRow(), 2);
    QVERIFY(w.shownPicture().isEmpty());
    QVERIFY(w.image()->pixmap().isNull());
}

void TstShowHelp::acceptWithoutSelection()
{
    TempFolder dir;
    writeHelp(dir);
    MessageDouble boxes;
    // Section 9 lies beyond the five sections, so the window opens on row -1.
    ShowHelpWindow w(dir.path(), readHelpSections(dir.path()), helpStartRow(5, 9, 0));
    QVERIFY(w.image()->pixmap().isNull());
    w.acceptList();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Раздел не выбран")});
    // Once a row is current, acceptList shows it without a box, so the count stays at one.
    w.list()->setCurrentRow(4);
    w.acceptList();
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(w.shownRow(), 4);
}

void TstShowHelp::picturePath_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("found"); // relative to the folder; empty: refused
    QTest::newRow("backslash, other case") << "HELP\\P1.PNG"
                                           << "help/p1.png";
    QTest::newRow("slash") << "help/p2.png"
                           << "help/p2.png";
    QTest::newRow("missing") << "help\\none.png"
                             << "";
    QTest::newRow("blank") << "   "
                           << "";
    QTest::newRow("a folder") << "help"
                              << "";
    // Each escape would reach secret.png in the outer folder, which really exists, so only
    // helpPicturePath's own check can refuse it.
    QTest::newRow("parent folder") << "..\\secret.png"
                                   << "";
    QTest::newRow("parent inside") << "help\\..\\..\\secret.png"
                                   << "";
    QTest::newRow("root") << "\\secret.png"
                          << "";
    QTest::newRow("drive") << "C:\\secret.png"
                           << "";
}

void TstShowHelp::picturePath()
{
    QFETCH(QString, picture);
    QFETCH(QString, found);
    TempFolder outer;
    // The outer folder holds secret.png one level above the program folder "prog".
    writePicture(outer, QStringLiteral("secret.png"), Qt::black);
    const QString program = outer.makeFolder(QStringLiteral("prog"));
    // These pictures are only looked up, so their size and colour do not matter.
    QImage page(4, 4, QImage::Format_RGB32);
    page.fill(Qt::red);
    QDir(program).mkpath(QStringLiteral("help"));
    QVERIFY(page.save(program + QStringLiteral("/help/p1.png")));
    QVERIFY(page.save(program + QStringLiteral("/help/p2.png")));
    const QString path = helpPicturePath(program, picture);
    // On failure the returned path is printed, showing what was wrongly accepted.
    if (found.isEmpty())
        QVERIFY2(path.isEmpty(), qPrintable(path));
    else
        QCOMPARE(QFileInfo(path).canonicalFilePath(),
                 QFileInfo(program + QLatin1Char('/') + found).canonicalFilePath());
}

// QTEST_MAIN creates the QApplication that the widget tests need.
QTEST_MAIN(TstShowHelp)
#include "tst_showhelp.moc"
