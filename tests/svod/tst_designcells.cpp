// The report designer's cells: marking, sorting, the row search, the dynamic series, the
// designer's year, and saved slices.

#include "DesignFixture.h"
#include "platform/FileError.h"
#include "support/MessageDouble.h"
#include "svod/DesignCells.h"
#include "svod/DesignSlices.h"

#include <QTest>

using namespace svod;
using designfixture::Installation;

namespace {

// Renders each cell as NN:YEAR/UNICODSTR.GR, space-separated, so one string shows numbering, year,
// row id and column in order, e.g. "1:2025/1.1 2:2025/2.2".
QString cellList(const DesignCells& cells)
{
    QStringList out;
    for (const QW& c : cells)
        out << QStringLiteral("%1:%2/%3.%4").arg(c.NN).arg(c.YEAR).arg(c.UNICODSTR).arg(c.GR);
    return out.join(QLatin1Char(' '));
}

// One character per data column k from 1 to the column count: 'O' where the model reports a mark,
// '.' otherwise. With four columns and only column 2 marked, this reads ".O..".
QString marks(const DesignModel& m, int row)
{
    QString s;
    for (int k = 1; k <= int(m.columns().size()); ++k)
        s += m.marked(row, k) ? QLatin1Char('O') : QLatin1Char('.');
    return s;
}

} // namespace

class TestDesignCells : public QObject
{
    Q_OBJECT
    // Read by the tests that write no slice.
    std::unique_ptr<Installation> m_inst;

private Q_SLOTS:
    // Builds the shared installation once before any test; the slice tests make their own
    // Installation because they write into it.
    void initTestCase() { m_inst = std::make_unique<Installation>(); }
    void gridOfTheFirstTable();
    void everyColumnOfAWideTableIsShown();
    void cellToggledOffAndOnGoesToTheEnd();
    void rowAndColumnModesInvert_data();
    void rowAndColumnModesInvert();
    void clicksOutsideTheDataColumns();
    void marksFollowTableYearAndForm();
    void sortByListColumns_data();
    void sortByListColumns();
    void findRowFromTheCurrentRow();
    void seriesMessages_data();
    void seriesMessages();
    void seriesOverYearsDropsMissingRows();
    void yearWithoutFolderIsRefused();
    void sliceOf300CellsKeepsOrderAndPositions();
    void sliceLoadNamesCellsAndMarksTheGrid();
    void failedSliceSaveKeepsTheOldSlice();
    void sliceHeadersAreNumberedFromOne();
};

// In the fixture, form 12 for 2025 has two tables: the first has 3 grid rows and 4 data columns,
// the second 2 rows and 3 columns. A column whose picture is blank is expected to show "@n_12".
// gotoTable(1) switches grid and columns together.
void TestDesignCells::gridOfTheFirstTable()
{
    const Installation& inst = *m_inst;
    DesignForms forms(inst.path());
    DesignModel m(forms, 2025, 12, QStringLiteral("Ф12"));
    m.loadTables();
    QCOMPARE(int(m.tables().size()), 2);
    QCOMPARE(m.tableText(), QStringLiteral("1000 Заболевания детей"));
    QCOMPARE(int(m.grid().size()), 3);
    QCOMPARE(m.grid()[2].POL, QStringLiteral("м D50-D89"));
    QCOMPARE(int(m.columns().size()), 4);
    QCOMPARE(m.columns()[0].header, QStringLiteral("4 всего"));
    QCOMPARE(m.columns()[2].picture, QStringLiteral("@n_12")); // blank picture
    m.gotoTable(1);
    QCOMPARE(int(m.grid().size()), 2);
    QCOMPARE(int(m.columns().size()), 3);
}

// In the text tables, column 1 is descriptive (TYPEGR 1) and columns 2..101 are data, so the model
// should show exactly 100 columns. toggle() counts columns from 1 over the data columns only.
void TestDesignCells::everyColumnOfAWideTableIsShown()
{
    // 100 data columns with long headers: far past the 2,900 characters the grid once had.
    QTemporaryDir src;
    QTemporaryDir dir;
    QByteArray grafa =
        "table grafa\nCODFORM|CODTABL|COD|TYPEGR|L|FORMAT|NAMEL|NAME\n12|500|1|1|30|@s100||Наименование\n";
    for (int c = 2; c <= 101; ++c)
        grafa += "12|500|" + QByteArray::number(c) + "|0|8|@N_12|длинное имя|графа " + QByteArray::number(c) +
                 "\n";
    // The source holds only Grafa, Tabl and Stroka for 2025; buildInstallation turns it into the
    // folder that DesignForms reads.
    designfixture::writeText(src.path() + "/2025/Grafa.tbl", grafa.constData());
    designfixture::writeText(
        src.path() + "/2025/Tabl.dat.tbl",
        "table tabl\nUNICODT|CODFORM|CODTABL|SM|A|TYPE|NAMEL|NAME\n1|12|500|1|100|0|*|Широкая\n");
    designfixture::writeText(
        src.path() + "/2025/Stroka.dat.tbl",
        "table stroka\nUNICOD|CODFORM|CODTABL|NUMBER|CODSTR|NAMEL|NAME\n1|12|500|1|1|Всего|Всего\n");
    dict::buildInstallation(src.path(), dir.path() + "/inst");
    DesignForms forms(dir.path() + "/inst");
    DesignModel m(forms, 2025, 12, QString());
    m.loadTables();
    QCOMPARE(int(m.columns().size()), 100);
    QCOMPARE(m.columns().back().NAME, QStringLiteral("графа 101"));
    // Column 30 is the last that can be chosen; the refused click at 31 adds no cell, so exactly
    // one remains.
    QVERIFY(m.toggle(0, 30));
    QVERIFY(!m.toggle(0, 31)); // a report stores 30 values: past them there is nothing to sum
    QCOMPARE(int(m.cells().size()), 1);
}

// Cells get NN in the order chosen. Toggling a chosen cell off removes it and renumbers the rest.
// Toggling it on again appends it with the last NN rather than restoring its place: "1:2025/1.1"
// comes back as "3:2025/1.1".
void TestDesignCells::cellToggledOffAndOnGoesToTheEnd()
{
    const Installation& inst = *m_inst;
    DesignForms forms(inst.path());
    DesignModel m(forms, 2025, 12, QString());
    m.loadTables();
    QVERIFY(m.toggle(0, 1));
    QVERIFY(m.toggle(1, 2));
    QVERIFY(m.toggle(2, 4));
    QCOMPARE(cellList(m.cells()), QStringLiteral("1:2025/1.1 2:2025/2.2 3:2025/3.4"));
    // The chosen cell also carries codes, names and format looked up from the form for its row and
    // column.
    const QW& c = m.cells()[1];
    QCOMPARE(c.CODGR, 5);
    QCOMPARE(c.CODTABL, 1000);
    QCOMPARE(c.NAMESTR, QStringLiteral("Инфекционные"));
    QCOMPARE(c.NAMEGR, QStringLiteral("в возрасте 0-4 лет"));
    QCOMPARE(c.FORMATGR, QStringLiteral("@N_12.2"));
    m.toggle(0, 1);
    QCOMPARE(cellList(m.cells()), QStringLiteral("1:2025/2.2 2:2025/3.4"));
    QVERIFY(!m.marked(0, 1));
    m.toggle(0, 1);
    QCOMPARE(cellList(m.cells()), QStringLiteral("1:2025/2.2 2:2025/3.4 3:2025/1.1"));
    QVERIFY(m.marked(0, 1));
}

// Before the click, row 0 reads "O.O.", row 1 "....", row 2 "..O.", and the click is at row 0,
// column 3. Cell mode flips just that cell. Row mode flips every column of row 0, so "O.O."
// becomes ".O.O". Column mode flips column 3 in every row, giving "O...", "..O." and "....".
void TestDesignCells::rowAndColumnModesInvert_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("row0");
    QTest::addColumn<QString>("row1");
    QTest::addColumn<QString>("row2");
    // Before the click: row 0 has columns 1 and 3 marked, row 2 column 3.
    QTest::newRow("cell") << int(MarkMode::Cell) << "O..."
                          << "...."
                          << "..O.";
    QTest::newRow("row") << int(MarkMode::Row) << ".O.O"
                         << "...."
                         << "..O.";
    QTest::newRow("column") << int(MarkMode::Column) << "O..."
                            << "..O."
                            << "....";
}

void TestDesignCells::rowAndColumnModesInvert()
{
    QFETCH(int, mode);
    const Installation& inst = *m_inst;
    DesignForms forms(inst.path());
    DesignModel m(forms, 2025, 12, QString());
    m.loadTables();
    m.toggle(0, 1);
    m.toggle(0, 3);
    m.toggle(2, 3);
    m.setMarkMode(MarkMode(mode));
    m.toggle(0, 3);
    QTEST(marks(m, 0), "row0");
    QTEST(marks(m, 1), "row1");
    QTEST(marks(m, 2), "row2");
    // Whatever the mode, the cell list must hold exactly one cell per mark shown, numbered 1..n,
    // so inverting keeps the list and the grid in step.
    int shown = 0;
    for (int r = 0; r < 3; ++r)
        shown += int(marks(m, r).count(QLatin1Char('O')));
    QCOMPARE(int(m.cells().size()), shown);
    for (int i = 0; i < int(m.cells().size()); ++i)
        QCOMPARE(m.cells()[std::size_t(i)].NN, i + 1);
}

// Only rows 0..2 and columns 1..4 of the first table are accepted; each click outside returns
// false and adds no cell.
void TestDesignCells::clicksOutsideTheDataColumns()
{
    const Installation& inst = *m_inst;
    DesignForms forms(inst.path());
    DesignModel m(forms, 2025, 12, QString());
    m.loadTables();
    QVERIFY(!m.toggle(-1, 1)); // no grid row
    QVERIFY(!m.toggle(3, 1));
    QVERIFY(!m.toggle(0, 0)); // a descriptive column
    QVERIFY(!m.toggle(0, 5));
    QVERIFY(m.cells().empty());
}

// Marks are drawn per table and per year. A 2025 cell in table 0 does not show in table 1.
// Switching to 2024 hides it while keeping both cells. The 2024 cell at the same position stays
// hidden once 2025 is back, leaving ".O.." with three cells in all.
void TestDesignCells::marksFollowTableYearAndForm()
{
    const Installation& inst = *m_inst;
    DesignForms forms(inst.path());
    DesignModel m(forms, 2025, 12, QString());
    m.loadTables();
    m.toggle(0, 2);
    m.gotoTable(1);
    QCOMPARE(marks(m, 0), QStringLiteral("..."));
    m.toggle(0, 1);
    m.gotoTable(0);
    QCOMPARE(marks(m, 0), QStringLiteral(".O.."));
    QVERIFY(m.setYear(2024));
    QCOMPARE(marks(m, 0), QStringLiteral("...."));
    QCOMPARE(int(m.cells().size()), 2); // another year keeps the cells
    m.toggle(0, 2);
    QVERIFY(m.setYear(2025));
    QCOMPARE(marks(m, 0), QStringLiteral(".O.."));
    QCOMPARE(int(m.cells().size()), 3);
}

// The column numbers are those of the cell list. In the "year" row, the 2024 cell moves first and
// the three 2025 cells keep their chosen order, so ties stay as chosen. NN is renumbered after
// every sort.
void TestDesignCells::sortByListColumns_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("order");
    // Cells as chosen: 2025 row 3 col 1, 2024 row 1 col 2, 2025 row 1 col 2, 2025 row 10 col 1.
    QTest::newRow("N: no change") << 1 << "1:2025/3.1 2:2024/1.2 3:2025/1.2 4:2025/10.1";
    QTest::newRow("year") << 2 << "1:2024/1.2 2:2025/3.1 3:2025/1.2 4:2025/10.1";
    QTest::newRow("table") << 4 << "1:2025/3.1 2:2024/1.2 3:2025/1.2 4:2025/10.1";
    QTest::newRow("row number") << 5 << "1:2024/1.2 2:2025/1.2 3:2025/3.1 4:2025/10.1";
    QTest::newRow("column, row number") << 7 << "1:2025/10.1 2:2025/3.1 3:2024/1.2 4:2025/1.2";
    QTest::newRow("row id") << 8 << "1:2024/1.2 2:2025/1.2 3:2025/3.1 4:2025/10.1";
    QTest::newRow("row name") << 9 << "1:2024/1.2 2:2025/1.2 3:2025/10.1 4:2025/3.1";
}

// Builds the four cells named in the data comment: row 2, column 1 in 2025; row 0, column 2 first
// in 2024 and then in 2025; then row 0, column 1 of table 1.
void TestDesignCells::sortByListColumns()
{
    QFETCH(int, column);
    const Installation& inst = *m_inst;
    DesignForms forms(inst.path());
    DesignModel m(forms, 2025, 12, QString());
    m.loadTables();
    m.toggle(2, 1);
    m.setYear(2024);
    m.toggle(0, 2);
    m.setYear(2025);
    m.toggle(0, 2);
    m.gotoTable(1);
    m.toggle(0, 1);
    m.sortCells(column);
    QTEST(cellList(m.cells()), "order");
}

// findRow returns a grid row index or -1. Trailing spaces in the text are ignored, the search
// includes the starting row itself, case matters, and blank text finds nothing.
void TestDesignCells::findRowFromTheCurrentRow()
{
    const Installation& inst = *m_inst;
    DesignForms forms(inst.path());
    DesignModel m(forms, 2025, 12, QString());
    m.loadTables();
    QCOMPARE(m.findRow(0, QStringLiteral("Кровь  ")), 2);
    QCOMPARE(m.findRow(2, QStringLiteral("Кровь")), 2);  // again on a hit: stays
    QCOMPARE(m.findRow(0, QStringLiteral("кровь")), -1); // case counts
    QCOMPARE(m.findRow(1, QStringLiteral("Всего")), -1);
    QCOMPARE(m.findRow(0, QStringLiteral("  ")), -1);
}

// Each row gives the designer's year, the start year passed in, whether a cell is chosen, the
// message texts, the value year1 should hold after the call, and the cell count. In "from 1990",
// year1 is expected to become 1994 and the single cell to grow to two.
void TestDesignCells::seriesMessages_data()
{
    QTest::addColumn<int>("designerYear");
    QTest::addColumn<int>("year1");
    QTest::addColumn<bool>("withCell");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("startAfter");
    QTest::addColumn<int>("cells");
    QTest::newRow("no cell") << 2025 << 2024 << false << QStringList{"Выберите ячейку (Двойной щелчок мыши)"}
                             << 2024 << 0;
    QTest::newRow("from 1990") << 2025 << 1990 << true
                               << QStringList{"Данных за 1990год нет",
                                              "Данных за 1994год нет\nДанных за 1995год нет"}
                               << 1994 << 2;
    QTest::newRow("start after the year")
        << 2024 << 2025 << true << QStringList{"Неверно указан год"} << 2025 << 1;
}

void TestDesignCells::seriesMessages()
{
    QFETCH(int, designerYear);
    QFETCH(int, year1);
    QFETCH(bool, withCell);
    const Installation& inst = *m_inst;
    DesignForms forms(inst.path());
    DesignModel m(forms, designerYear, 12, QString());
    m.loadTables();
    if (withCell)
        m.toggle(0, 1);
    // Created just before the call, so only the boxes raised by buildDynamicSeries are read back.
    MessageDouble boxes;
    m.buildDynamicSeries(year1);
    QFETCH(int, startAfter);
    // year1 is passed to buildDynamicSeries as a modifiable variable; this checks the value the
    // call leaves in it, such as 1994 for a start of 1990.
    QCOMPARE(year1, startAfter);
    QStringList texts = boxes.texts();
    // The years without a folder are told together; keep only the first lines of that box.
    for (QString& t : texts)
        if (t.count(QLatin1Char('\n')) > 1)
            t = t.section(QLatin1Char('\n'), 0, 1);
    QTEST(texts, "texts");
    QTEST(int(m.cells().size()), "cells");
}

// The three 2025 cells are repeated for 2024 ahead of the originals, except row 3, which the 2024
// form lacks: 2 + 3 = 5 cells. The 2024 copies take their names and NUMBER from the 2024 form.
// After a series, seriesEnabled() is false and a repeated call still leaves 5 cells; clearCells()
// empties the list and the marks and enables the series again.
void TestDesignCells::seriesOverYearsDropsMissingRows()
{
    const Installation& inst = *m_inst;
    DesignForms forms(inst.path());
    DesignModel m(forms, 2025, 12, QString());
    m.loadTables();
    m.toggle(2, 1); // row 3, not in 2024
    m.toggle(0, 2);
    m.toggle(1, 4);
    MessageDouble boxes;
    int year1 = 2024;
    m.buildDynamicSeries(year1);
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(cellList(m.cells()), QStringLiteral("1:2024/1.2 2:2024/2.4 3:2025/3.1 4:2025/1.2 5:2025/2.4"));
    QCOMPARE(m.cells()[0].NAMESTR, QStringLiteral("Зарегистрировано заболеваний – всего"));
    QCOMPARE(m.cells()[1].NAMEGR, QStringLiteral("сумма граф 5 и 6"));
    QCOMPARE(m.cells()[1].NUMBER, 2);
    QVERIFY(!m.seriesEnabled());
    QCOMPARE(marks(m, 0), QStringLiteral(".O.."));
    // A series of a series gives each cell once per year.
    m.buildDynamicSeries(year1);
    QCOMPARE(int(m.cells().size()), 5);
    m.clearCells();
    QVERIFY(m.seriesEnabled());
    QCOMPARE(marks(m, 0), QStringLiteral("...."));
}

// A year with no folder returns false and raises one box naming the year. Year, grid and marks
// stay as they were.
void TestDesignCells::yearWithoutFolderIsRefused()
{
    const Installation& inst = *m_inst;
    DesignForms forms(inst.path());
    DesignModel m(forms, 2025, 12, QString());
    m.loadTables();
    m.toggle(0, 1);
    MessageDouble boxes;
    QVERIFY(!m.setYear(2030));
    QCOMPARE(boxes.count(), 1);
    QVERIFY(boxes.last().text.contains(QStringLiteral("2030")));
    QCOMPARE(m.year(), 2025);
    QCOMPARE(int(m.grid().size()), 3);
    QVERIFY(m.marked(0, 1));
}

// The 300 cells run UNICODSTR from 300 down to 1, with GR cycling 1..30. Read back from slice 7,
// they keep their saved order and are numbered NN 1..300. On loading, each cell is named from the
// form, so the last cell (row 1) gets a row name.
void TestDesignCells::sliceOf300CellsKeepsOrderAndPositions()
{
    Installation inst;
    DesignCells cells;
    for (int i = 0; i < 300; ++i)
        cells.push_back(designfixture::cell(2025, 300 - i, 1 + i % 30));
    SaveRasres(inst.path(), 7, cells);
    const std::vector<dict::Rasres> back = readRasres(inst.path(), 7);
    QCOMPARE(int(back.size()), 300);
    for (int i = 0; i < 300; ++i) {
        QCOMPARE(back[std::size_t(i)].NN, i + 1);
        QCOMPARE(back[std::size_t(i)].UNICODSTR, 300 - i);
        QCOMPARE(back[std::size_t(i)].GR, 1 + i % 30);
    }
    DesignForms forms(inst.path());
    DesignModel m(forms, 2025, 12, QString());
    m.loadTables();
    m.loadSlice(back, 7);
    QCOMPARE(m.cells()[299].NN, 300);
    QCOMPARE(m.cells()[299].UNICODSTR, 1);
    QCOMPARE(m.cells()[299].NAMESTR, QStringLiteral("Зарегистрировано заболеваний – всего"));
    QCOMPARE(m.cells()[0].NAMESTR, QString()); // row 300 is not in the form: stored values only
    QCOMPARE(m.sliceNumber(), 7);
}

// Loading slice 1 replaces the cell chosen beforehand: row 1 shows nothing in 2025. The 2025 cell
// at row 1, column 4 marks row 0 as "...O". The 2024 cell at row 2, column 3 shows in grid row 1
// only after setYear(2024). Slice 2 is untouched throughout.
void TestDesignCells::sliceLoadNamesCellsAndMarksTheGrid()
{
    Installation inst;
    SaveRasres(inst.path(), 1, {designfixture::cell(2024, 2, 3), designfixture::cell(2025, 1, 4)});
    SaveRasres(inst.path(), 2, {designfixture::cell(2025, 3, 1)});
    DesignForms forms(inst.path());
    DesignModel m(forms, 2025, 12, QString());
    m.loadTables();
    m.toggle(1, 1);
    m.loadSlice(readRasres(inst.path(), 1), 1);
    QCOMPARE(cellList(m.cells()), QStringLiteral("1:2024/2.3 2:2025/1.4"));
    QCOMPARE(m.cells()[0].NAMEGR, QStringLiteral("под наблюдением"));
    QCOMPARE(m.cells()[0].CODGR, 6);
    QCOMPARE(m.cells()[0].CODSTR, QStringLiteral("2.0"));
    QCOMPARE(marks(m, 0), QStringLiteral("...O"));
    QCOMPARE(marks(m, 1), QStringLiteral("...."));
    m.setYear(2024);
    QCOMPARE(marks(m, 1), QStringLiteral("..O."));
    // Saved again under its number, the slice is replaced, not added to.
    SaveRasres(inst.path(), 1, {designfixture::cell(2025, 1, 1)});
    QCOMPARE(int(readRasres(inst.path(), 1).size()), 1);
    QCOMPARE(int(readRasres(inst.path(), 2).size()), 1);
}

// The second save of slice 1 throws FileError, yet slice 1 still reads back with its two earlier
// cells, the second at GR 2.
void TestDesignCells::failedSliceSaveKeepsTheOldSlice()
{
    Installation inst;
    SaveRasres(inst.path(), 1, {designfixture::cell(2025, 1, 1), designfixture::cell(2025, 1, 2)});
    DesignCells bad{designfixture::cell(2025, 2, 1), designfixture::cell(2025, 2, 300)}; // GR past a byte
    bool failed = false;
    try {
        SaveRasres(inst.path(), 1, bad);
    } catch (const platform::FileError&) {
        failed = true;
    }
    QVERIFY(failed);
    const auto back = readRasres(inst.path(), 1);
    QCOMPARE(int(back.size()), 2);
    QCOMPARE(back[1].GR, 2);
}

// In a fresh installation, headers start at 1. Each addRasresN returns its header with IDQW one
// past the last, so after three headers nextRasresN gives 4.
void TestDesignCells::sliceHeadersAreNumberedFromOne()
{
    Installation inst;
    QCOMPARE(nextRasresN(inst.path()), 1);
    QVERIFY(readRasresN(inst.path()).empty());
    QCOMPARE(addRasresN(inst.path(), QStringLiteral("первый")).IDQW, 1);
    QCOMPARE(addRasresN(inst.path(), QStringLiteral("второй")).IDQW, 2);
    QCOMPARE(addRasresN(inst.path(), QStringLiteral("третий")).IDQW, 3);
    const auto all = readRasresN(inst.path());
    QCOMPARE(int(all.size()), 3);
    QCOMPARE(all[1].NAME, QStringLiteral("второй"));
    QCOMPARE(nextRasresN(inst.path()), 4);
}

QTEST_GUILESS_MAIN(TestDesignCells)
#include "tst_designcells.moc"
