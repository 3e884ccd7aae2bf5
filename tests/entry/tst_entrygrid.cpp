// The entry grid of every table of the sample's forms, as it opens on a 1024x768 screen and at
// its window's smallest size: the values begin right of the columns that stay in place, and
// whatever the keys, the clicks and the scroll bar do, the current cell stays in sight there
// and the bar reaches every column.

#include "support/MessageDouble.h"
#include "support/SampleInstallation.h"
#include "support/SmallScreen.h"

#include "data/Reports.h"
#include "data/YearFiles.h"
#include "entry/EnterOtchetWindow.h"
#include "entry/EntryGridModel.h"
#include "entry/EntryGridView.h"
#include "entry/ReportEntry.h"
#include "platform/FitWindow.h"
#include "platform/Table.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

using namespace entry;

namespace {

QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

constexpr int Year = 2025;

// A table of the sample's forms that has values.
struct SampleTable
{
    int form = 0;
    int code = 0;
};

std::vector<SampleTable> sampleTables(const QString& folder)
{
    platform::Table<dict::tabl> tabl(SetYearFileNames(folder, Year).PATHTABL);
    const platform::Opened open(tabl, platform::Access::Read);
    std::vector<SampleTable> all;
    dict::tabl TAB;
    tabl.set();
    while (tabl.next(TAB))
        if (TAB.A.toScaled(0) > 0)
            all.push_back({int(TAB.CODFORM.toScaled(0)), int(TAB.CODTABL.toScaled(0))});
    return all;
}

// The right edge of the columns that stay in place, in the grid's viewport.
int frozenRight(const EntryGridView* grid)
{
    return grid->frozenView()->geometry().right() + 1 - grid->viewport()->x();
}

// Where the cell `at` is not in sight whole right of the columns that stay in place: empty
// when it is. A column wider than the room there is in sight when it begins at its left edge.
QString unseen(const EntryGridView* grid, const QModelIndex& at)
{
    if (!at.isValid())
        return QStringLiteral("no current cell");
    const QRect r = grid->visualRect(at);
    const int left = frozenRight(grid), right = grid->viewport()->width();
    const bool seen = r.left() >= left && (r.right() < right || r.left() == left) && r.top() >= 0 &&
                      r.bottom() < grid->viewport()->height();
    if (seen)
        return {};
    return QStringLiteral("cell %1,%2 at %3 in %4, seen from %5 (bar %6 of %7..%8)")
        .arg(at.row())
        .arg(at.column())
        .arg(rectText(r), rectText(grid->viewport()->rect()))
        .arg(left)
        .arg(grid->horizontalScrollBar()->value())
        .arg(grid->horizontalScrollBar()->minimum())
        .arg(grid->horizontalScrollBar()->maximum());
}

// Drags the handle of the horizontal scroll bar to the far end `toRight` or the near one, as the
// mouse does.
void dragBar(EntryGridView* grid, bool toRight)
{
    QScrollBar* bar = grid->horizontalScrollBar();
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.subControls = QStyle::SC_All;
    const QRect handle =
        bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
    const QPoint from = handle.center();
    const QPoint to(toRight ? bar->width() + 50 : -50, from.y());
    QTest::mousePress(bar, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 8; ++i)
        QTest::mouseMove(bar, from + (to - from) * i / 8);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
    QCoreApplication::processEvents();
}

} // namespace

class TstEntryGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void currentCellStaysInSight_data();
    void currentCellStaysInSight();

private:
    TempFolder m_dir;
    QString m_folder;
};

void TstEntryGrid::initTestCase()
{
    m_folder = m_dir.filePath(QStringLiteral("kelvaro"));
    copySampleInstallation(m_folder);
}

void TstEntryGrid::currentCellStaysInSight_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("table");
    QTest::addColumn<bool>("smallest");
    const std::vector<SampleTable> tables = sampleTables(m_folder);
    QVERIFY(tables.size() > 20);
    for (bool smallest : {false, true})
        for (const SampleTable& t : tables)
            QTest::addRow("form %d table %d, %s", t.form, t.code, smallest ? "smallest" : "1024x768")
                << t.form << t.code << smallest;
}

void TstEntryGrid::currentCellStaysInSight()
{
    QFETCH(int, form);
    QFETCH(int, table);
    QFETCH(bool, smallest);
    MessageDouble boxes;
    EntryChoice c;
    c.year = Year;
    c.form = form;
    c.district = 1;
    c.institution = 101;
    ReportEntry e(m_folder, c);
    QCOMPARE(e.loadReport(), ReportEntry::Load::Loaded);
    int index = 0;
    while (index < int(e.tables().size()) && e.tables()[std::size_t(index)].CODTABL.toScaled(0) != table)
        ++index;
    QVERIFY(index < int(e.tables().size()));
    if (index != e.currentTable() && !e.gotoTable(index))
        QSKIP("a table without rows");
    dict::Settings s;
    s.programFolder = m_folder;
    EnterOtchetWindow w(s, e, false, EntryPickers());
    platform::fitWindow(w); // as the program shows it
    const QSize fitted = w.size();
    if (smallest)
        w.resize(w.minimumSizeHint());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_COMPARE(w.size(), smallest ? w.minimumSizeHint() : fitted);
    QCoreApplication::processEvents();
    EntryGridView* grid = w.grid();
    const int first = EntryGridModel::FirstDataColumn;
    const int last = grid->model()->columnCount() - 1;
    const int row = grid->currentIndex().row();
    const auto cell = [&](int column) { return grid->model()->index(row, column); };
    const auto inSight = [&](const QString& after) {
        const QString where = unseen(grid, grid->currentIndex());
        return where.isEmpty() ? QString() : after + QStringLiteral(": current ") + where;
    };
    QCOMPARE(grid->currentIndex().column(), first);
    QVERIFY2(unseen(grid, cell(first)).isEmpty(), qPrintable("at open: " + unseen(grid, cell(first))));

    QTest::keyClick(grid, Qt::Key_End);
    QCOMPARE(grid->currentIndex().column(), last);
    QVERIFY2(inSight("End").isEmpty(), qPrintable(inSight("End")));
    if (!smallest) { // the window made smaller and again as it was
        for (const QSize size : {w.minimumSizeHint(), fitted}) {
            w.resize(size);
            QTRY_COMPARE(w.size(), size);
            QCoreApplication::processEvents();
            QVERIFY2(inSight("a new size").isEmpty(), qPrintable(inSight("a new size")));
        }
    }
    QTest::keyClick(grid, Qt::Key_Home);
    QCOMPARE(grid->currentIndex().column(), first);
    QVERIFY2(inSight("Home").isEmpty(), qPrintable(inSight("Home")));
    for (int k = first + 1; k <= last; ++k) {
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(grid->currentIndex().column(), k);
        QVERIFY2(inSight("Right").isEmpty(), qPrintable(inSight("Right")));
    }
    for (int k = last - 1; k >= first - 1; --k) { // once more at the first data column
        QTest::keyClick(grid, Qt::Key_Left);
        QCOMPARE(grid->currentIndex().column(), std::max(k, first));
        QVERIFY2(inSight("Left").isEmpty(), qPrintable(inSight("Left")));
    }

    // A click on the value that the right edge cuts brings it whole into sight.
    const QPoint edge(grid->viewport()->width() - 3, grid->visualRect(cell(first)).center().y());
    const QModelIndex cut = grid->indexAt(edge);
    if (cut.isValid() && cut.column() >= first) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, edge);
        QCOMPARE(grid->currentIndex(), cut);
        QTRY_VERIFY2(inSight("a click").isEmpty(), qPrintable(inSight("a click")));
    }

    QScrollBar* bar = grid->horizontalScrollBar();
    dragBar(grid, true);
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY2(unseen(grid, cell(last)).isEmpty(), qPrintable("bar at its end: " + unseen(grid, cell(last))));
    QVERIFY2(inSight("bar at its end").isEmpty(), qPrintable(inSight("bar at its end")));
    dragBar(grid, false);
    QCOMPARE(bar->value(), bar->minimum());
    QVERIFY2(unseen(grid, cell(first)).isEmpty(),
             qPrintable("bar at its start: " + unseen(grid, cell(first))));
    QVERIFY2(inSight("bar at its start").isEmpty(), qPrintable(inSight("bar at its start")));

    // A click on the columns that stay leaves them in place; a name widened by the user moves
    // the values along.
    QTableView* frozen = grid->frozenView();
    const QModelIndex code = grid->model()->index(row, EntryGridModel::PolColumn);
    QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, frozen->visualRect(code).center());
    QCOMPARE(grid->currentIndex(), code);
    QTest::qWait(QApplication::doubleClickInterval() + 150); // a view scrolls to a clicked cell late
    QCOMPARE(frozen->columnViewportPosition(EntryGridModel::CodeColumn), 0);
    QVERIFY2(unseen(grid, cell(first)).isEmpty(),
             qPrintable("a click on the code: " + unseen(grid, cell(first))));
    frozen->horizontalHeader()->resizeSection(EntryGridModel::NameColumn,
                                              frozen->columnWidth(EntryGridModel::NameColumn) + 60);
    QVERIFY(frozen->columnViewportPosition(EntryGridModel::PolColumn) +
                frozen->columnWidth(EntryGridModel::PolColumn) <=
            frozen->width());
    QVERIFY2(unseen(grid, cell(first)).isEmpty(), qPrintable("names widened: " + unseen(grid, cell(first))));
    QTest::keyClick(grid, Qt::Key_Right);
    QCOMPARE(grid->currentIndex(), cell(first));
    QCoreApplication::processEvents(); // the grid lays itself out anew
    QTRY_COMPARE(bar->isVisible(), bar->maximum() > 0);
    dragBar(grid, true);
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY2(unseen(grid, cell(last)).isEmpty(),
             qPrintable("names widened, bar at its end: " + unseen(grid, cell(last))));
    QVERIFY2(inSight("names widened, bar at its end").isEmpty(),
             qPrintable(inSight("names widened, bar at its end")));

    // The next table opens with its first value in sight, wherever the bar stood.
    if (QPushButton* next = w.button(QStringLiteral("?DNTABL")); next->isEnabled()) {
        next->click();
        QCOMPARE(grid->currentIndex().column(), first);
        QVERIFY2(inSight("the next table").isEmpty(), qPrintable(inSight("the next table")));
    }
    QVERIFY(e.closeEntry());
}

int main(int argc, char** argv)
{
    QTEST_SET_MAIN_SOURCE_PATH
    return smallScreenMain<TstEntryGrid>(argc, argv);
}

#include "tst_entrygrid.moc"
