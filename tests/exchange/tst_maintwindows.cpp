// The windows of the maintenance procedures: what each button does with the logic behind it,
// and what the windows show afterwards.

#include "MaintFixture.h"
#include "app/Dispatch.h"
#include "exchange/BuildNaselBaseWindow.h"
#include "exchange/Convert2015.h"
#include "exchange/ConvertTo2015Window.h"
#include "exchange/ImportDbfOtchetWindow.h"
#include "exchange/RestoreKeysWindow.h"
#include "platform/Messages.h"
#include "support/MessageDouble.h"
#include "support/ModalWindows.h"
#include "support/Shots.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>
#include <functional>

using namespace app;
using namespace exchange;
using namespace maintfixture;

namespace {

// Builds the answer of a pick that succeeded. The tests use it both for the district the import
// window is opened with and for the institution that the asks hand back.
shell::Pick picked(int code, const QString& name)
{
    shell::Pick p;
    p.code = code;
    p.name = name;
    p.picked = true;
    return p;
}

// Holds an import window opened for district 1 and the given year. Its asks answer the institution
// choice with 101 and allow every year, noting each year in askedYears. The constructor finishes
// by choosing the institution, so each test starts with the label reading "101 Береговой Береговая
// ЦРБ".
struct ImportWindow
{
    ImportDbfOtchetWindow window;
    // Years the window asked about through yearAllowed, in the order asked; importLoadsMarkedFiles
    // expects exactly one ask, for 2015.
    QList<int> askedYears;

    ImportWindow(const Installation& inst, int year)
        : window(inst.settings(year), year, picked(1, QStringLiteral("Береговой")))
    {
        ImportDbfAsks asks;
        asks.institution = [](int, const QString&) { return picked(101, QStringLiteral("Береговая ЦРБ")); };
        // Captures this, so the asks stored in the window write into this object's askedYears,
        // which lives exactly as long as the window member that holds them.
        asks.yearAllowed = [this](int y) {
            askedYears << y;
            return true;
        };
        // The asks must be in place before chooseInstitution, or the choice would not come from
        // the institution lambda above.
        window.setAsks(asks);
        window.chooseInstitution();
    }
};

// Answers every box with its first button and notes what the window showed when the box came.
class LabelAtBox : public platform::MessageSink
{
public:
    // Installs itself as the message sink and keeps the sink it replaced; the destructor puts that
    // one back. Instances must therefore end in the reverse order of their creation, which the
    // tests get by opening them in an inner scope.
    explicit LabelAtBox(std::function<QString()> shown)
        : m_shown(std::move(shown)), m_previous(platform::installMessageSink(this))
    {
    }
    // The label is captured by pointer, so it must outlive this object.
    explicit LabelAtBox(const QLabel* label) : LabelAtBox([label] { return label->text(); }) {}
    ~LabelAtBox() override { platform::installMessageSink(m_previous); }
    // Notes the box text joined to what the window shows at that moment and answers with the first
    // button. For example, box "ГОТОВО 1" while the label reads "1" gives "ГОТОВО 1: 1".
    int show(const platform::MessageRequest& r) override
    {
        seen << r.text + QStringLiteral(": ") + m_shown();
        return 1;
    }
    QStringList seen;

private:
    std::function<QString()> m_shown;
    platform::MessageSink* m_previous;
};

// Types a value into a field of the shown window and presses Enter there, as a user does.
bool typeAndEnter(QWidget& window, QAbstractSpinBox* field, const char* text)
{
    // The window has to be shown and exposed before keys can reach it; a false return lets the
    // caller fail through QVERIFY.
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    field->setFocus();
    // Selecting first makes the typed text replace the field's value instead of being inserted
    // into it.
    field->selectAll();
    QTest::keyClicks(field, QString::fromUtf8(text));
    QTest::keyClick(field, Qt::Key_Return);
    return true;
}

} // namespace

class TstMaintWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void importFolderAndFiles();
    void importLoadsMarkedFiles();
    void importFolderDialogCancelled();
    void enterInThePathPicksNoInstitution();
    void restoreKeysButtons();
    void restoreKeysRepairShowsItsReport();
    void buildNaselHidesStartAfterBuild();
    void converterChecksTheYearAndConverts();
    void converterOpensOnTheYearBefore();
    void enterInAFieldStartsNothing();
    void menuEntriesRunTheProcedures();
};

void TstMaintWindows::importFolderAndFiles()
{
    // F0012.dat in the year folder is the sign of a loaded record, so the tests check for it
    // before and after a load.
    Installation inst({2015});
    inst.dbf("import/otchet2015.dbf", dbfRows(30, {{"12", "1", {"5"}}}));
    inst.dbf("import/DATA.DBF", dbfRows(25, {{"12", "2", {"6"}}}));
    MessageDouble boxes;
    ImportWindow w(inst, 2015);
    QCOMPARE(w.window.institutionLabel()->text(), QStringLiteral("101 Береговой Береговая ЦРБ"));
    QCOMPARE(w.window.windowTitle(), QStringLiteral("Загрузка отчетов из программы ОМС "));
    // The folders offered: "import" and "temp1" of the program folder (no exchange folders set).
    QCOMPARE(w.window.path()->count(), 2);
    QVERIFY(w.window.path()->itemText(0).endsWith(QDir::toNativeSeparators("/import/")));
    shoot(w.window, "dbf_path");

    // A folder that does not exist keeps the window on the path view and only tells the user with
    // a box.
    w.window.path()->setCurrentText(inst.file("missing"));
    w.window.continueButton()->click();
    QVERIFY(!w.window.showsList());
    QVERIFY(boxes.last().text.contains("не найдена"));

    // An existing folder switches the window to its list of files. The title changes, and each
    // .dbf file found gives one row.
    w.window.path()->setCurrentText(inst.file("import"));
    w.window.continueButton()->click();
    QVERIFY(w.window.showsList());
    QCOMPARE(w.window.windowTitle(), QStringLiteral("Загрузка отчетов из новой прогр. Тарикс ЛПУ"));
    QCOMPARE(w.window.list()->rowCount(), 2);
    QCOMPARE(w.window.list()->item(0, 2)->text(), QStringLiteral("DATA.DBF"));
    QCOMPARE(w.window.list()->item(1, 1)->text(), QStringLiteral("2015"));

    // "More" returns to the path view and keeps the folder with a trailing separator, ready for
    // the next search.
    w.window.moreButton()->click();
    QVERIFY(!w.window.showsList());
    QCOMPARE(w.window.path()->currentText(), inst.file("import") + QDir::separator());
}

void TstMaintWindows::importLoadsMarkedFiles()
{
    Installation inst({2015});
    // The record with code 99 is one that no row of the form takes; it should appear among the
    // records that were not loaded.
    inst.dbf("import/a2015.dbf", dbfRows(30, {{"12", "1", {"5"}}, {"12", "99", {"1"}}}));
    inst.dbf("import/b2015.dbf", dbfRows(30, {{"14", "7", {"3"}}}));
    MessageDouble boxes;
    ImportWindow w(inst, 2015);
    w.window.path()->setCurrentText(inst.file("import"));
    w.window.showFiles();
    // Only the first file is marked; the second stays unmarked for the whole test.
    w.window.list()->item(0, 0)->setCheckState(Qt::Checked);

    // Marked, but no line of the list selected: nothing happens.
    w.window.list()->setCurrentCell(-1, -1);
    w.window.loadButton()->click();
    QCOMPARE(boxes.count(), 0);
    QVERIFY(!inst.exists("2015/F0012.dat"));

    // The selected line is the unmarked file. The load still takes only the marked row 0, so a
    // current line merely has to exist.
    w.window.list()->setCurrentCell(1, 2);
    {
        LabelAtBox atBox(w.window.loadedLabel());
        w.window.loadButton()->click();
        QCOMPARE(atBox.seen, QStringList{"ГОТОВО 1: 1"}); // the counts are there when it is told
    }
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(w.askedYears, QList<int>{2015});
    QCOMPARE(w.window.loadedLabel()->text(), QStringLiteral("1"));
    QCOMPARE(w.window.errorsLabel()->text(), QStringLiteral("0"));
    // Row 0 reports one record loaded for form 12 (columns 3 and 5). Row 1 reports 0, and no
    // F0014.dat appears.
    QVERIFY(w.window.notLoaded()->toPlainText().startsWith(" код 99 из "));
    QCOMPARE(w.window.list()->item(0, 3)->text(), QStringLiteral("1"));
    QCOMPARE(w.window.list()->item(0, 5)->text(), QStringLiteral("12"));
    QCOMPARE(w.window.list()->item(1, 3)->text(), QStringLiteral("0"));
    // The loaded record carries institution 101 from the ask, with value 5 for row 1.
    QCOMPARE(texts(inst.records("2015/F0012.dat")), QStringList{"1/101/1000/1: 5"});
    QVERIFY(!inst.exists("2015/F0014.dat"));
    shoot(w.window, "dbf_list");
}

void TstMaintWindows::importFolderDialogCancelled()
{
    Installation inst({2015});
    MessageDouble boxes;
    ImportWindow w(inst, 2015);
    // setAsks replaces all the asks, so only the folder ask is set here. An empty answer means the
    // dialog was cancelled.
    ImportDbfAsks asks;
    QString answer;
    asks.folder = [&answer] { return answer; };
    w.window.setAsks(asks);
    w.window.folderButton()->click();
    QCOMPARE(boxes.texts(), QStringList{"Путь не выбран"});
    answer = inst.file("import");
    w.window.folderButton()->click();
    // The chosen folder is shown with native separators and a trailing one.
    QCOMPARE(w.window.path()->currentText(), QDir::toNativeSeparators(inst.file("import") + "/"));
}

// Enter typed in "ПУТЬ :" takes the path and goes on to its files; no Enter picks another
// institution or loads anything.
void TstMaintWindows::enterInThePathPicksNoInstitution()
{
    Installation inst({2015});
    inst.dbf("import/a2015.dbf", dbfRows(30, {{"12", "1", {"5"}}}));
    const auto before = inst.snapshot();
    MessageDouble boxes;
    ImportWindow w(inst, 2015);
    // The replacement asks count every institution pick and would answer 102. The window keeps 101
    // from its constructor, so a target still at 101 with no picks proves that no Enter reopened
    // the choice.
    int picks = 0;
    ImportDbfAsks asks;
    asks.institution = [&picks](int, const QString&) {
        ++picks;
        return picked(102, QStringLiteral("Устьинская участковая больница"));
    };
    w.window.setAsks(asks);
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QLineEdit* field = w.window.path()->lineEdit();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, inst.file("import"));
    // The first Enter takes the completed path, the next goes on to the files, the last one
    // meets the list.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w.window,
                        Qt::Key_Return);
    // Enter goes to whichever widget has focus, or to the window when none has. Three presses must
    // end on the list without loading, since the installation's snapshot stays as it was.
    QVERIFY(w.window.showsList());
    QCOMPARE(picks, 0);
    QCOMPARE(w.window.target().institution, 101);
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(inst.snapshot(), before);
}

void TstMaintWindows::restoreKeysButtons()
{
    Installation inst({2015});
    inst.table("2015/F0012.dat", "table otchet\nCODREG|CODUCH|CODTAB|UNICODSTR|DATA1\n1|101|1000|1|5\n");
    MessageDouble boxes;
    RestoreKeysWindow w(inst.settings(), 2015);
    // With no form code entered the button only asks for the form.
    w.formKeysButton()->click();
    QCOMPARE(boxes.texts(), QStringList{"Форма ?"});
    w.formCode()->setValue(12);
    w.formKeysButton()->click();
    QCOMPARE(boxes.last().text, QStringLiteral("Готово"));
    // Form 30 has no file in 2015, so the box carries error code 2 and then a new line with the
    // details.
    w.formCode()->setValue(30);
    w.formKeysButton()->click();
    QVERIFY(boxes.last().text.startsWith("Форма ?errorcode()=2\n"));

    boxes.clear();
    // No group is ticked: the run reports "Готово" and rebuilds nothing.
    w.groupsButton()->click();
    QCOMPARE(boxes.texts(), QStringList{"Готово"});
    QCOMPARE(w.doneLabel()->text(), QStringLiteral("0"));

    boxes.clear();
    w.allForms()->setChecked(true);
    w.groupsButton()->click();
    QCOMPARE(boxes.texts(), QStringList{"Готово"});
    QCOMPARE(w.doneLabel()->text(), QStringLiteral("1"));

    boxes.clear();
    // allForms stays ticked, so this run covers the installation group as well. Two boxes come,
    // the first listing the installation tables that failed.
    w.installation()->setChecked(true);
    w.groupsButton()->click();
    QCOMPARE(boxes.count(), 2);
    QVERIFY(boxes.texts()[0].contains("где viduch ?errorcode()=2"));
    QCOMPARE(w.doneLabel()->text(), QStringLiteral("3"));
}

void TstMaintWindows::restoreKeysRepairShowsItsReport()
{
    Installation inst({2015});
    inst.table(
        "2015/F0012.dat",
        "table otchet\nCODREG|CODUCH|CODTAB|UNICODSTR|DATA1\n1|0|1000|1|4\n1|101|1000|99|5\n1|101|0|2|6\n");
    // The first button answers the repair's question, so the repair goes ahead.
    MessageDouble boxes({1});
    RestoreKeysWindow w(inst.settings(), 2015);
    w.formCode()->setValue(12);
    w.repairButton()->click();
    QCOMPARE(boxes.last().text, QStringLiteral("Исправлено ошибок 3"));
    // The label counts only the record with institution 0 as deleted; row 99 appears in the report
    // text instead.
    QCOMPARE(w.deletedLabel()->text(), QStringLiteral("1"));
    QCOMPARE(w.reportLabel()->text(),
             QStringLiteral("OTC:UniCodStr=,99, удалено 1 записей с нулевым кодом ЛПУ"));
    shoot(w, "restorekeys");
}

void TstMaintWindows::buildNaselHidesStartAfterBuild()
{
    Installation inst({2016});
    // Form 121 gives two records (rows 7 and 8) and form 122 gives one.
    inst.table("2016/F0121.dat",
               "table otchet\nCODREG|CODUCH|CODTAB|UNICODSTR|DATA1\n1|101|1000|7|10\n1|101|1000|8|1\n");
    inst.table("2016/F0122.dat", "table otchet\nCODREG|CODUCH|CODTAB|UNICODSTR|DATA1\n1|101|1000|7|5\n");
    MessageDouble boxes;
    QList<int> asked;
    BuildNaselBaseWindow w(inst.settings(2016), 2016, [&asked](int y) {
        asked << y;
        return true;
    });
    w.show();
    QVERIFY(w.allPopulation()->isChecked());
    shoot(w, "buildnasel");
    // Children is ticked over the default all-population choice before the start.
    w.children()->setChecked(true);
    // The box must already find the read count of form 121 on its label, so the label is filled
    // before the box is shown.
    LabelAtBox atBox(w.read(121));
    w.startButton()->click();
    QCOMPARE(asked, QList<int>{2016});
    QCOMPARE(atBox.seen, QStringList{"ГОТОВО: 2"}); // the counts are there when it is told
    QVERIFY(boxes.texts().isEmpty());
    QCOMPARE(w.read(121)->text(), QStringLiteral("2"));
    QCOMPARE(w.read(122)->text(), QStringLiteral("1"));
    QCOMPARE(w.read(123)->text(), QStringLiteral("0"));
    QVERIFY(w.startButton()->isHidden());
    shoot(w, "buildnasel_built");
    // Rows of the two forms are summed into table 4000 of form 128: row 7 is 10 + 5 = 15, and row
    // 8 is 1.
    QCOMPARE(texts(inst.records("2016/F0128.dat")), (QStringList{"1/101/4000/7: 15", "1/101/4000/8: 1"}));
}

void TstMaintWindows::converterChecksTheYearAndConverts()
{
    Installation inst({2014, 2015});
    // The 2014 folder holds the old-format form list and one old-format report file to convert.
    inst.table("2014/Forma", "table forma old\nUNICOD|NAME\n12|Форма 12\n");
    inst.table("2014/F0012.dat", "table otchet old\nCODREG|CODUCH|CODTAB|UNICODSTR|DATA1\n1|101|1000|1|3\n");
    MessageDouble boxes;
    ConvertTo2015Window w(inst.settings(2015), 2015);
    QCOMPARE(w.formaStatus()->text(), QStringLiteral("Forma.dat в папке 2015 в правильном формате"));
    QCOMPARE(w.list()->rowCount(), 0);
    w.year()->setValue(2014);
    // setValue does not emit editingFinished on a spin box, so the signal is raised by hand to
    // make the window check the new year.
    Q_EMIT w.year()->editingFinished();
    QCOMPARE(w.formaStatus()->text(), QStringLiteral("Forma.dat в папке 2014 в старом формате"));
    QCOMPARE(w.list()->rowCount(), 1);
    QCOMPARE(w.list()->item(0, 0)->text(), QStringLiteral("47"));
    shoot(w, "convert_check");
    {
        // The counts are there when it is told.
        LabelAtBox atBox([&w]() -> QString {
            return w.formaStatus()->text() + QLatin1Char('/') +
                   (w.list()->item(0, 5) ? w.list()->item(0, 5)->text() : QString());
        });
        w.convertButton()->click();
        QCOMPARE(atBox.seen, QStringList{"Готово: Forma.dat конвертирована в новый формат/1"});
    }
    QCOMPARE(w.formaStatus()->text(), QStringLiteral("Forma.dat конвертирована в новый формат"));
    // Column 2 shows where the converted file was written, and column 5 together with the label
    // shows one record written.
    QCOMPARE(w.list()->item(0, 2)->text(), QStringLiteral("Temp15\\F0012.dat"));
    QCOMPARE(w.list()->item(0, 5)->text(), QStringLiteral("1"));
    QCOMPARE(w.writtenLabel()->text(), QStringLiteral("1"));
    shoot(w, "convert_done");
}

// The menu's converter opens on the folder of the year before the working year.
void TstMaintWindows::converterOpensOnTheYearBefore()
{
    Installation inst({2015, 2016});
    MessageDouble boxes;
    int shown = 0;
    // The handler sees the next converter window as it is shown, records its year and rejects it,
    // so ConvertTo2015 returns without converting.
    onNextWindow<ConvertTo2015Window>([&shown](ConvertTo2015Window* c) {
        shown = c->year()->value();
        c->reject();
    });
    // Working year 2016 must open the converter on 2015.
    ConvertTo2015(inst.settings(2016), 2016);
    QCOMPARE(shown, 2015);
}

// Enter in the converter's year takes the year, and Enter in the form code of key
// rebuilding does nothing: only a click converts, rebuilds or repairs.
void TstMaintWindows::enterInAFieldStartsNothing()
{
    Installation inst({2014, 2015});
    // Each file gives the window work that a click would do: an old-format file to convert, and a
    // record with institution 0 that a repair would delete. Any start triggered by Enter would
    // therefore change the snapshot.
    inst.table("2014/F0012.dat", "table otchet old\nCODREG|CODUCH|CODTAB|UNICODSTR|DATA1\n1|101|1000|1|3\n");
    inst.table("2015/F0012.dat", "table otchet\nCODREG|CODUCH|CODTAB|UNICODSTR|DATA1\n1|0|1000|1|4\n");
    const auto before = inst.snapshot();
    MessageDouble boxes;
    ConvertTo2015Window convert(inst.settings(2015), 2015);
    QVERIFY(typeAndEnter(convert, convert.year(), "2014"));
    // Enter takes the typed year and checks it, so the list shows the one file of 2014.
    QCOMPARE(convert.check().year, 2014);
    QCOMPARE(convert.list()->rowCount(), 1);

    RestoreKeysWindow keys(inst.settings(), 2015);
    QVERIFY(typeAndEnter(keys, keys.formCode(), "12"));
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(inst.snapshot(), before);
}

// Both key rebuilding entries make the same window, one at a time; the other three run modally.
void TstMaintWindows::menuEntriesRunTheProcedures()
{
    // Each entry is looked up by its menu string.
    const std::vector<DispatchEntry> table = dispatchTable();
    for (const char* use : {"?СЕРВИСВОССТАНОВЛЕНИЕКЛЮЧЕЙ", "?ITEM6"}) {
        const DispatchEntry* e = findEntry(table, QString::fromUtf8(use));
        // Each key rebuilding entry must be available and allow one window at a time.
        QVERIFY(e && e->available() && e->singleInstance);
        Installation inst({2015});
        dict::Settings s = inst.settings();
        auto D = dict::InitDictionary(inst.path());
        ProcedureCall call{s, *D, 2015, nullptr};
        // The window made by the entry is owned here and deleted at the end of each pass.
        std::unique_ptr<QWidget> window(e->target(call));
        QVERIFY(qobject_cast<RestoreKeysWindow*>(window.get()));
    }
    // These three entries are only checked for being available and modal; they are not run.
    for (const char* use : {"?ОБМЕНДАННЫМИЗАГРУЗКАОТЧЕТОВИЗППТАРИКСЛПУ", "?СЕРВИСMANS", "?ITEM1"}) {
        const DispatchEntry* e = findEntry(table, QString::fromUtf8(use));
        QVERIFY(e && e->available());
        QCOMPARE(e->mode, RunMode::Modal);
    }
}

QTEST_MAIN(TstMaintWindows)
#include "tst_maintwindows.moc"
