// The entry window on the sample installation: typing, the row window's check, the table
// calculation, saving, reopening, closing without changes.

#include "EntryFixture.h"
#include "support/MessageDouble.h"
#include "support/ModalWindows.h"
#include "support/SampleInstallation.h"

#include "entry/EnterOtchet.h"
#include "entry/EnterOtchetStrokaWindow.h"
#include "entry/EnterOtchetWindow.h"
#include "entry/EntryGridModel.h"
#include "entry/EntryGridView.h"
#include "entry/EntryRowWindow.h"
#include "entry/RowEntry.h"
#include "entry/TypedValue.h"
#include "platform/Spreadsheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <functional>

using namespace entry;
using platform::Decimal;

namespace {

// Types `text` into the current grid cell as a user does: the first key opens the editor,
// the rest goes to it, Enter stores and moves on.
void typeCell(EntryGridView* grid, int row, int dataColumn, const QString& text)
{
    // Editors closed by earlier typing are deleted first, so the search below finds only the
    // editor this key opens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // editors closed before
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(row, EntryGridModel::modelColumnOf(dataColumn)));
    // The first character starts editing. The loop then takes the visible line edit in the
    // viewport as that editor.
    QTest::keyClicks(grid, text.left(1));
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            editor = e;
    QVERIFY(editor);
    QTest::keyClicks(editor, text.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
}

Decimal cell(EnterOtchetWindow* w, int row, int dataColumn)
{
    // Reads the cell as its editor sees it. An empty cell reads as the default Decimal.
    QString t = w->model()
                    ->data(w->model()->index(row, EntryGridModel::modelColumnOf(dataColumn)), Qt::EditRole)
                    .toString();
    return t.isEmpty() ? Decimal() : Decimal::parse(t);
}

int rowOfCode(EnterOtchetWindow* w, const QString& code)
{
    // Returns the grid row whose code column holds the given code, or -1 when none does.
    for (int r = 0; r < w->model()->rowCount(); ++r)
        if (w->model()->index(r, EntryGridModel::CodeColumn).data().toString() == code)
            return r;
    return -1;
}

} // namespace

class TestEntryWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void typeCheckCalculateSaveReopen();
    void keyboardReachesButtons();
    void rowWindowEditsAreNotLost();
    void otherInstitutionMovesTheLock();
    void noFormPickedKeepsTheReport();
    void tableToSpreadsheet();
    void typedValues_data();
    void typedValues();
    void rowWindowChecksOnOpeningAndMoving_data();
    void rowWindowChecksOnOpeningAndMoving();
    void doubleClickInColumnMode_data();
    void doubleClickInColumnMode();
    void cutRowNameHasItsTooltip();

private:
    EntryPickers pickers();
    void run(const std::function<void(EnterOtchetWindow*)>& step);

    QTemporaryDir m_dir;
    dict::Settings m_settings;
};

void TestEntryWindow::initTestCase()
{
    const QString inst = m_dir.path() + "/inst";
    copySampleInstallation(inst);
    m_settings.programFolder = inst;
    m_settings.GLOBYEAR = 2025;
    m_settings.GLOBYEAR_S = 2024;
    m_settings.GLOBYEAR_E = 2026;
}

EntryPickers TestEntryWindow::pickers()
{
    EntryPickers p;
    // The password is always accepted. List type 1 picks form 12 and any other type picks district
    // 1. The institution picker always picks 102.
    p.askPassword = [](const dict::Settings&, int) { return true; };
    p.selectList = [](const dict::Settings&, const YearFiles&, int type) {
        return type == 1 ? EntryPick{12, QStringLiteral("Сведения о числе заболеваний"), true}
                         : EntryPick{1, QStringLiteral("Береговой"), true};
    };
    p.selectBoln = [](const dict::Settings&, int, const QString&, int) {
        return EntryPick{102, QStringLiteral("Устьинская участковая больница"), true};
    };
    return p;
}

void TestEntryWindow::run(const std::function<void(EnterOtchetWindow*)>& step)
{
    int form = 0, district = 0;
    const EntryPickers p = pickers();
    // EnterOtchet shows the window modally, so the test step runs from whenModal once the window
    // opens. runControl and runPrint are cleared before the step runs.
    whenModal<EnterOtchetWindow>([step](EnterOtchetWindow* w) {
        w->runControl = nullptr;
        w->runPrint = nullptr;
        step(w);
    });
    // The call fills form and district through its references, and the picked form 12 must come
    // back.
    EnterOtchet(m_settings, 0, true, true, 0, form, district, QString(), QString(), QString(), nullptr, &p);
    QCOMPARE(form, 12);
}

void TestEntryWindow::typeCheckCalculateSaveReopen()
{
    MessageDouble boxes;
    const QString first = QStringLiteral("2.0");
    run([&](EnterOtchetWindow* w) {
        QCOMPARE(w->tableLabel()->text().left(4), QStringLiteral("1000"));
        const int r2 = rowOfCode(w, first);
        QVERIFY(r2 > 0);
        // Column 1 of row 2.0 gets 400.25, and Enter moves the current cell down one row.
        typeCell(w->grid(), r2, 1, QStringLiteral("400.25"));
        QCOMPARE(w->grid()->currentIndex().row(), r2 + 1);    // Enter moved on
        typeCell(w->grid(), r2, 2, QStringLiteral("30,345")); // a comma is the point
        QCOMPARE(cell(w, r2, 1), Decimal::parse("400.25"));
        QCOMPARE(cell(w, r2, 2), Decimal::parse("30.345"));
        const Decimal before = cell(w, r2, 3);
        typeCell(w->grid(), r2, 3, QStringLiteral("abc")); // refused: the cell keeps its value
        QCOMPARE(cell(w, r2, 3), before);

        // The row window: column 5 above column 4 breaks "гр.5<=гр.4" and warns on F2.
        w->checksOff()->setChecked(false);
        // The row window puts 500 into value edit 2, which then exceeds column 4's 400.25. F2 runs
        // the check, leaves a mark beside column 4 and shows the box.
        onNextWindow<EntryRowWindow>([&](EntryRowWindow* rw) {
            rw->valueEdit(2)->setText(QStringLiteral("500"));
            QTest::keyClick(rw->valueEdit(2), Qt::Key_F2);
            QVERIFY(!rw->markLabel(1)->text().isEmpty());
            rw->reject();
        });
        w->grid()->setCurrentIndex(w->model()->index(r2, EntryGridModel::NameColumn));
        // Return on the name cell opens the row window. After reject the box has been shown once,
        // the error column holds ?, and the 500 is kept in the grid.
        QTest::keyClick(w->grid(), Qt::Key_Return);
        QCOMPARE(boxes.count(), 1);
        QVERIFY(
            boxes.last().rawText.startsWith(QStringLiteral("Не выполнено условие||гр5(500)<=(400.25)гр4")));
        QCOMPARE(w->model()->index(r2, EntryGridModel::ErrorColumn).data().toString(), QStringLiteral("?"));
        QCOMPARE(cell(w, r2, 2), Decimal(500));

        // The table calculation: row 1.0 becomes the sum of the classes 2.0 .. 19.0.
        QVERIFY(w->button("?RT")->isEnabled());
        QTest::mouseClick(w->button("?RT"), Qt::LeftButton);
        // Matches the codes 2.0 through 19.0, that is one digit from 2 to 9 or two digits from 10
        // to 19, followed by .0. This leaves out 1.0 and 20.0 and above.
        const QRegularExpression classes(QStringLiteral("^(1[0-9]|[2-9])\\.0$"));
        Decimal sum;
        for (int r = 0; r < w->model()->rowCount(); ++r)
            if (classes.match(w->model()->index(r, EntryGridModel::CodeColumn).data().toString()).hasMatch())
                sum += cell(w, r, 1);
        QCOMPARE(cell(w, 0, 1), sum);

        // Another table.
        QTest::mouseClick(w->button("?DNTABL"), Qt::LeftButton);
        QCOMPARE(w->tableLabel()->text().left(4), QStringLiteral("1001"));
        typeCell(w->grid(), 0, 1, QStringLiteral("77.5"));
        typeCell(w->grid(), 0, 3, QStringLiteral("8"));

        boxes.clear();
        // Saving shows a box beginning with Сохранено first and ЗАПИСАНО . last. The boxes are
        // then cleared, so the check after run sees only what closing showed.
        QTest::mouseClick(w->button("?SAVEOTH"), Qt::LeftButton);
        QCOMPARE(boxes.texts().last(), QStringLiteral("ЗАПИСАНО ."));
        QVERIFY(boxes.texts().first().startsWith(QStringLiteral("Сохранено ")));
        boxes.clear();
    });
    // A report that was just saved closes without asking to save.
    QVERIFY(!boxes.texts().contains(QStringLiteral("СОХРАНИТЬ  ОТЧЕТ ?")));

    // Reopened: the values are there (stored with 2 places); closing asks nothing.
    boxes.clear();
    run([&](EnterOtchetWindow* w) {
        const int r2 = rowOfCode(w, first);
        QCOMPARE(cell(w, r2, 1), Decimal::parse("400.25"));
        QCOMPARE(cell(w, r2, 2), Decimal(500));
        QTest::mouseClick(w->button("?DNTABL"), Qt::LeftButton);
        QCOMPARE(cell(w, 0, 1), Decimal::parse("77.5"));
        QCOMPARE(cell(w, 0, 3), Decimal(8));
    });
    QCOMPARE(boxes.count(), 0);
}

void TestEntryWindow::keyboardReachesButtons()
{
    MessageDouble boxes({2}); // "СОХРАНИТЬ  ОТЧЕТ ?": "&Нет"
    run([&](EnterOtchetWindow* w) {
        QPushButton* next = w->button("?DNTABL");
        QCOMPARE(next->focusPolicy(), Qt::StrongFocus);
        next->setFocus();
        // Return on one focused button and Space on another each press that button, moving from
        // table 1000 to 1001 and back.
        QTest::keyClick(next, Qt::Key_Return);
        QCOMPARE(w->tableLabel()->text().left(4), QStringLiteral("1001"));
        QPushButton* previous = w->button("?UPTABL");
        previous->setFocus();
        QTest::keyClick(previous, Qt::Key_Space);
        QCOMPARE(w->tableLabel()->text().left(4), QStringLiteral("1000"));
    });
}

// Values typed in the row window and left without F2 still reach the report, and closing
// the entry asks to save them.
void TestEntryWindow::rowWindowEditsAreNotLost()
{
    MessageDouble boxes({2}); // "СОХРАНИТЬ  ОТЧЕТ ?": "&Нет"
    run([&](EnterOtchetWindow* w) {
        onNextWindow<EntryRowWindow>([&](EntryRowWindow* rw) {
            rw->valueEdit(1)->setText(QStringLiteral("3"));
            rw->reject();
        });
        // Opens the row window on grid row 5 and leaves it by reject, without F2. The 3 is still
        // put into the grid, and closing asks to save exactly once.
        w->openRowWindow(5);
        QCOMPARE(cell(w, 5, 1), Decimal(3));
    });
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("СОХРАНИТЬ  ОТЧЕТ ?")});
}

// "ЛПУ": the question, the lock let go, the new institution's report with a lock of its own.
void TestEntryWindow::otherInstitutionMovesTheLock()
{
    entryfixture::Installation inst;
    MessageDouble boxes({2}); // "Сохранить отчет ?": "&Нет"
    dict::Settings s;
    s.programFolder = inst.path();
    ReportEntry e(inst.path(), entryfixture::choice101());
    QCOMPARE(e.loadReport(), ReportEntry::Load::Loaded);
    EntryPickers p;
    // Only the district list answers. The form list would return an empty pick.
    p.selectList = [](const dict::Settings&, const YearFiles&, int type) {
        return type == 2 ? EntryPick{1, QStringLiteral("Береговой"), true} : EntryPick{};
    };
    p.selectBoln = [](const dict::Settings&, int, const QString&, int) {
        return EntryPick{102, QStringLiteral("Устьинская участковая больница"), true};
    };
    EnterOtchetWindow w(s, e, true, p);
    // newInstitution asks to save, then picks district 1 and institution 102. It moves the lock
    // from 101 to 102 and loads 102's values, and closing the entry releases the new lock.
    w.newInstitution();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Сохранить отчет ?")});
    QCOMPARE(e.choice().institution, 102);
    QCOMPARE(e.title(), QStringLiteral("Береговой р-н, Устьинская участковая больница"));
    QCOMPARE(e.grid()[1].DATA[0], Decimal(1));
    QVERIFY(!EditLock(inst.path()).isLocked(2025, 101, 12));
    QVERIFY(EditLock(inst.path()).isLocked(2025, 102, 12));
    QVERIFY(e.closeEntry());
    QVERIFY(!EditLock(inst.path()).isLocked(2025, 102, 12));
}

// "Форма" with no form picked: back on the same report, locked again.
void TestEntryWindow::noFormPickedKeepsTheReport()
{
    entryfixture::Installation inst;
    MessageDouble boxes({2});
    dict::Settings s;
    s.programFolder = inst.path();
    ReportEntry e(inst.path(), entryfixture::choice101());
    QCOMPARE(e.loadReport(), ReportEntry::Load::Loaded);
    EntryPickers p;
    // An empty pick means no form. The window stays on form 12 and owns the lock again.
    p.selectList = [](const dict::Settings&, const YearFiles&, int) { return EntryPick{}; };
    EnterOtchetWindow w(s, e, true, p);
    w.show();
    w.newForm();
    QVERIFY(w.isVisible());
    QCOMPARE(e.choice().form, 12);
    QVERIFY(e.lockOwned());
    QVERIFY(w.button("?NEWFORM")->isEnabled());
    // A window built with false as its third argument has the form and institution buttons turned
    // off.
    EnterOtchetWindow given(s, e, false, p);
    QVERIFY(!given.button("?NEWFORM")->isEnabled());
    QVERIFY(!given.button("?LPU")->isEnabled());
}

void TestEntryWindow::tableToSpreadsheet()
{
    entryfixture::Installation inst;
    QDir(inst.path()).mkdir(QStringLiteral("XLS"));
    QVERIFY(QFile::copy(QStringLiteral(KELVARO_SOURCE_DIR "/sample/XLS/swod.xlsx"),
                        inst.path() + "/XLS/swod.xlsx"));
    QStringList shown;
    // The hooks are swapped for one that records each shown path. They are put back right after
    // the export, before any check that could return early and leave them installed.
    const auto previous = platform::setSpreadsheetHooks({{}, [&](const QString& path) { shown << path; }});
    MessageDouble boxes;
    ReportEntry e(inst.path(), entryfixture::choice101());
    QCOMPARE(e.loadReport(), ReportEntry::Load::Loaded);
    e.exportTablExcel();
    platform::setSpreadsheetHooks(previous);
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Выгрузка в Excel завершена")});
    QCOMPARE(shown.size(), 1);
    // The workbook that is shown lies in a folder named temp1.
    QVERIFY(QFileInfo(shown[0]).path().endsWith(QStringLiteral("temp1")));
}

// One rule for a typed value in the grid, the row window and entry by rows: 13 digits before
// the point; a refused value is said with the same message and the value held stays.
void TestEntryWindow::typedValues_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("held"); // row 1.0, column 4 afterwards (10 before)
    for (const char* where : {"grid", "row window", "entry by rows"}) {
        // In all three places, 12 digits, or 13 digits with a fraction, are kept as typed. A lone
        // minus is refused, and so is 9999999999999.999, which rounds to 14 digits; in both
        // refused cases row 1.0, column 4 keeps its 10.
        QTest::addRow("%s, 12 digits", where) << where << "123456789012"
                                              << "123456789012";
        QTest::addRow("%s, 13 digits", where) << where << "1234567890123.5"
                                              << "1234567890123.5";
        QTest::addRow("%s, a lone minus", where) << where << "-"
                                                 << "10";
        QTest::addRow("%s, rounds past 13 digits", where) << where << "9999999999999.999"
                                                          << "10";
    }
}

void TestEntryWindow::typedValues()
{
    QFETCH(QString, where);
    QFETCH(QString, typed);
    QFETCH(QString, held);
    entryfixture::Installation inst;
    MessageDouble boxes;
    dict::Settings s;
    s.programFolder = inst.path();
    Decimal now;
    if (where == QLatin1String("entry by rows")) {
        RowEntry e(inst.path(), entryfixture::choice101());
        QVERIFY(e.readTables());
        QVERIFY(e.chooseTable(0));
        // Entry by rows writes straight to the file, so the value is read back through readRow.
        RowStrokaWindow w(e, 0);
        w.valueEdit(1)->clear();
        QTest::keyClicks(w.valueEdit(1), typed);
        w.store();
        now = e.readRow(0)[0];
    } else {
        ReportEntry e(inst.path(), entryfixture::choice101());
        QCOMPARE(e.loadReport(), ReportEntry::Load::Loaded);
        EnterOtchetWindow w(s, e, true, EntryPickers());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (where == QLatin1String("grid")) {
            typeCell(w.grid(), 0, 1, typed);
        } else {
            // The row window opens on grid row 0, and putRow puts its values into the report held
            // in memory.
            EntryRowWindow rw(e, 0, &w);
            rw.valueEdit(1)->clear();
            QTest::keyClicks(rw.valueEdit(1), typed);
            rw.putRow();
        }
        now = e.grid()[0].DATA[0];
    }
    QCOMPARE(now, Decimal::parse(held));
    // For accepted values, held equals typed exactly, so any difference means a refusal. A refusal
    // must show one box with refusedValueText of what was typed.
    const bool refused = held != typed;
    QCOMPARE(boxes.texts().size(), refused ? 1 : 0);
    if (refused)
        QCOMPARE(boxes.messages().first().rawText, refusedValueText(typed));
}

// The row window checks its row when it opens and after every move, with the box; not with
// the checks off.
void TestEntryWindow::rowWindowChecksOnOpeningAndMoving_data()
{
    QTest::addColumn<bool>("checksOff");
    QTest::addColumn<QList<int>>("boxes"); // after opening on 2.0, moving to 1.0, back to 2.0
    QTest::newRow("checks on") << false << QList<int>{1, 1, 2};
    QTest::newRow("checks off") << true << QList<int>{0, 0, 0};
}

void TestEntryWindow::rowWindowChecksOnOpeningAndMoving()
{
    QFETCH(bool, checksOff);
    QFETCH(QList<int>, boxes);
    entryfixture::Installation inst;
    MessageDouble shown;
    ReportEntry e(inst.path(), entryfixture::choice101());
    QCOMPARE(e.loadReport(), ReportEntry::Load::Loaded);
    e.setValue(1, 1, Decimal(1)); // row 2.0: гр4 (1) >= гр5 (5) + гр6 fails
    e.setValue(1, 2, Decimal(5));
    e.setChecksOff(checksOff);
    QList<int> counts;
    // Opening on row 2.0 shows one box. Moving to row 1.0, which passes, adds none. Moving back
    // adds the second box.
    EntryRowWindow rw(e, 1);
    counts << shown.count();
    rw.showRow(0);
    counts << shown.count();
    rw.showRow(1);
    counts << shown.count();
    QCOMPARE(counts, boxes);
    if (!checksOff) {
        QVERIFY(shown.last().rawText.startsWith(QStringLiteral("Не выполнено условие||гр4(1)>=(5)гр5+гр6")));
        // The failing row is marked ? in the report.
        QCOMPARE(e.grid()[1].ERROR, QStringLiteral("?"));
    }
}

// A double click edits the data cell in column mode and opens the row window otherwise.
void TestEntryWindow::doubleClickInColumnMode_data()
{
    QTest::addColumn<bool>("columnMode");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("editor");
    QTest::addColumn<bool>("rowWindow");
    QTest::newRow("column mode, data cell") << true << int(EntryGridModel::FirstDataColumn) << true << false;
    QTest::newRow("column mode, name") << true << int(EntryGridModel::NameColumn) << false << false;
    QTest::newRow("row mode, data cell") << false << int(EntryGridModel::FirstDataColumn) << false << true;
}

void TestEntryWindow::doubleClickInColumnMode()
{
    QFETCH(bool, columnMode);
    QFETCH(int, column);
    QFETCH(bool, editor);
    QFETCH(bool, rowWindow);
    entryfixture::Installation inst;
    MessageDouble boxes;
    dict::Settings s;
    s.programFolder = inst.path();
    ReportEntry e(inst.path(), entryfixture::choice101());
    QCOMPARE(e.loadReport(), ReportEntry::Load::Loaded);
    EnterOtchetWindow w(s, e, true, EntryPickers());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.columnMode()->setChecked(columnMode);
    // Rejects every row window that opens and counts them.
    ModalWatch<EntryRowWindow> rows([](EntryRowWindow* rw) { rw->reject(); });
    const QModelIndex at = w.model()->index(1, column);
    // Columns before the first data column are drawn by the frozen view, so the clicks go to its
    // viewport.
    QTableView* view = column < EntryGridModel::FirstDataColumn ? w.grid()->frozenView() : w.grid();
    const QPoint p = view->visualRect(at).center();
    // A single click first makes the cell current, then the double click acts on it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, p);
    QCoreApplication::processEvents();
    QCOMPARE(rows.count(), rowWindow ? 1 : 0);
    // commitOpenEditor tells whether an editor was open, that is, whether the double click started
    // editing.
    QCOMPARE(w.grid()->entryDelegate()->commitOpenEditor(), editor);
    QVERIFY(e.closeEntry());
}

// A row name cut by its column shows whole as the tooltip, over the names that stay in place.
void TestEntryWindow::cutRowNameHasItsTooltip()
{
    entryfixture::Installation inst;
    MessageDouble boxes;
    dict::Settings s;
    s.programFolder = inst.path();
    ReportEntry e(inst.path(), entryfixture::choice101());
    QCOMPARE(e.loadReport(), ReportEntry::Load::Loaded);
    EnterOtchetWindow w(s, e, true, EntryPickers());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTableView* names = w.grid()->frozenView();
    // A 40-pixel name column cuts row 2's name.
    names->setColumnWidth(EntryGridModel::NameColumn, 40);
    const QModelIndex at = w.model()->index(2, EntryGridModel::NameColumn);
    const QPoint p = names->visualRect(at).center();
    // The tooltip request is sent straight to the frozen viewport. QTRY waits because the tooltip
    // appears after the event is handled.
    QHelpEvent help(QEvent::ToolTip, p, names->viewport()->mapToGlobal(p));
    QApplication::sendEvent(names->viewport(), &help);
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("Болезни крови и кроветворных органов"));
    QVERIFY(e.closeEntry());
}

QTEST_MAIN(TestEntryWindow)
#include "tst_entrywindow.moc"
