// The consolidation choice and the consolidated view as windows, on the sample installation
// and on a form with a long table. With KELVARO_SHOTS set to a folder, the windows are saved
// there as pictures.

#include "support/MessageDouble.h"
#include "support/ModalWindows.h"
#include "support/SampleInstallation.h"
#include "support/Shots.h"
#include "svod/BrowseBoln.h"
#include "svod/BrowseNabor.h"
#include "svod/Nabor.h"
#include "svod/SelectSwod.h"
#include "svod/SwodFixture.h"
#include "svod/ViewSwod.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace svod;

namespace {

// Builds the settings every test here starts from; the period 2024 to 2026 set below is what
// chooseYear checks a typed year against, so 2030 is refused and 2025 is taken.
dict::Settings settingsOf(const QString& folder, int year)
{
    dict::Settings s;
    s.programFolder = folder;
    s.NAMEOBL = QStringLiteral("Заречная область");
    s.GLOBYEAR = year;
    s.GLOBYEAR_S = 2024;
    s.GLOBYEAR_E = 2026;
    return s;
}

// The choice's model for a form of the sample installation, as SelectSwod loads it.
SelectSwodModel loaded(const dict::Settings& s, int year, int form)
{
    // Reads the districts and institutions once; the same directory feeds both the region list and
    // the submission list, so their codes agree.
    const SwodDirectory directory = readSwodDirectory(s.programFolder);
    SelectSwodModel m(s.NAMEOBL);
    m.setRegions(buildSwodRegions(directory.districts, s.NAMEOBL));
    m.setForm(year, form, QStringLiteral("Сведения о сети и деятельности медицинских организаций"));
    // Diagnostics from building the list are collected but not checked here; only the model's
    // counts and marks are tested.
    platform::Diagnostics diagnostics;
    const auto submissions = readSubmissions(SetYearFileNames(s.programFolder, year, form).PATHOTCHET);
    m.load(buildSwodList(*submissions, directory, s.NAMEOBL, diagnostics));
    return m;
}

// Finds a combo entry by the code stored as its item data rather than by its text. For example,
// code 251 gives the row whose data is 251. The result is -1 when no entry carries the code, and
// the callers pass it straight to activated.
int indexOf(const QComboBox* combo, int code)
{
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemData(i).toInt() == code)
            return i;
    return -1;
}

} // namespace

// Qt Test runs each private slot below as a separate test; every test builds its own window and
// model, so no state passes between them.
class TstSwodWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choice();
    void choiceYear();
    void sets();
    void institutionList();
    void view();
    void deviationOnTheSample();
    void longTable();
    void viewOutputs();
    void zeroCodes();
    void rankOfAClickedColumn();
};

void TstSwodWindows::choice()
{
    dict::Settings s = settingsOf(swodfixture::sampleInstallation(), 2026);
    SelectSwodModel m = loaded(s, 2026, 47);
    // The total of 14 rows is the figure the KOLLPU label has to show once the window is built.
    QCOMPARE(m.KOLLPU(), 14); // 12 institutions, the region's and the districts' reports
    std::vector<SwodHandOff> handed;
    SwodCallees callees;
    // The view callee only records the hand-off, so pressing SWOD1 can be checked without opening
    // a consolidated view.
    callees.viewSwod = [&](dict::Settings&, const SwodHandOff& h, QWidget*) { handed.push_back(h); };
    SelectSwodWindow w(s, m, callees);
    // With nothing consolidated yet, these four buttons start disabled, while SWOD1 is usable from
    // the start.
    for (const char* use : {"RASRESNEW", "POKAS", "POKASK", "POLOTH"})
        QVERIFY2(!w.button(use)->isEnabled(), use);
    QVERIFY(w.button("SWOD1")->isEnabled());
    QCOMPARE(w.label("KOLLPU"), QString("14"));
    QCOMPARE(w.windowTitle(), QString("47 Сведения о сети и деятельности медицинских организаций"));

    // Emitting activated directly acts as a user's choice in the region combo; region code 1 marks
    // exactly one row.
    w.regions()->activated(indexOf(w.regions(), 1));
    QCOMPARE(w.label("KOLOTM"), QString("1"));
    w.button("SWOD1")->click();
    QCOMPARE(handed.back().CodRegGroup, 1);
    QVERIFY(handed.back().QSU.empty());
    QCOMPARE(handed.back().title, QString("Береговой район"));

    // Region 251 with the first kind marks 10 rows, and unticking gorod drops the city rows,
    // leaving 5.
    w.regions()->activated(indexOf(w.regions(), 251));
    w.kinds()->activated(1); // the first kind: central district hospitals
    QCOMPARE(w.kinds()->placeholderText(), QString(",Центральная районная бо")); // kind names of 23
    QCOMPARE(w.label("KOLOTM"), QString("10"));
    w.gorod()->setChecked(false);
    QCOMPARE(w.label("KOLOTM"), QString("5"));
    shoot(w, "choice-districts-villages");
    w.button("SWOD1")->click();
    // The hand-off for several reports carries CodRegGroup 0 and one entry for each marked row.
    // The title is put together from "Районы", the kind text shown in the combo, "село" and the
    // count, so 5 marked rows give "(5отчетов)".
    QCOMPARE(handed.back().CodRegGroup, 0);
    QCOMPARE(int(handed.back().QSU.size()), 5);
    QCOMPARE(handed.back().title, QString("Районы ,Центральная районная бо село (5отчетов)"));
    QCOMPARE(handed.back().cityVillage, CityVillage::Village);

    // A double click marks by hand; "Сброс" clears; "Выделить все" marks all.
    w.button("SBROS")->click();
    // Besides clearing the marks, SBROS ticks gorod again.
    QCOMPARE(w.label("KOLOTM"), QString("0"));
    QVERIFY(w.gorod()->isChecked());
    // Row 2 is marked by hand, which raises the count to 1 and puts "o" in its column 3.
    w.list()->doubleClicked(w.list()->model()->index(2, 0));
    QCOMPARE(w.label("KOLOTM"), QString("1"));
    QCOMPARE(w.list()->model()->index(2, 3).data().toString(), QString("o"));
    w.button("ALLES")->click();
    QCOMPARE(w.label("KOLOTM"), QString("14"));
    // Marking every row also ticks the arbitrary box.
    QVERIFY(w.arbitrary()->isChecked());

    // A saved set marks its members: set 2 has 101, whose unit 7101 reports form 30 only.
    w.runSelectNabor = [](SelectSwodModel& model, QWidget*) {
        model.loadSet([](SwodList& rows) -> std::optional<QString> {
            markSetMembers(rows, QN{2, "Стационары городов и Береговая ЦРБ", {5001, 5002, 5004, 6001, 101}});
            return QString("Стационары городов и Береговая ЦРБ");
        });
    };
    w.button("WIBNAB")->click();
    QCOMPARE(w.label("NAMENAB"), QString("Стационары городов и Береговая ЦРБ"));
    QCOMPARE(w.label("KOLOTM"), QString("3"));
    shoot(w, "choice-set");
}

void TstSwodWindows::choiceYear()
{
    dict::Settings s = settingsOf(swodfixture::sampleInstallation(), 2026);
    SelectSwodModel m = loaded(s, 2026, 47);
    SelectSwodWindow w(s, m, {});
    // MessageDouble catches the message boxes, so the year check's warning can be read back as
    // text.
    MessageDouble boxes;
    w.year()->setText("2030");
    // Because 2030 lies outside the period, the warning shows the bounds, the field is put back to
    // the working year 2026, and result stays 0.
    w.chooseYear();
    QCOMPARE(boxes.texts(), QStringList("Период с 2024г. по 2026г."));
    QCOMPARE(w.year()->text(), QString("2026"));
    QCOMPARE(w.result(), 0);
    w.year()->setText("2025");
    // A year inside the period ends the choice with the NewYear outcome and hands back the typed
    // year.
    w.chooseYear();
    QCOMPARE(w.outcome(), SelectSwodWindow::Outcome::NewYear);
    QCOMPARE(w.newYear(), 2025);
}

// The set list and its editor on a copy of the sample: "Районы" adds to the set's marks, a
// second "Сохранить" under the same name rewrites the set the editor stored, and the list
// shows the entry changed in place.
void TstSwodWindows::sets()
{
    // Works on a copy in a temporary folder, because saving a set rewrites the set file.
    TempFolder dir;
    const QString inst = dir.path() + "/inst";
    copySampleInstallation(inst);
    dict::Settings s = settingsOf(inst, 2026);
    BrowseNaborWindow w(s, readNabor(inst), buildNaborList(readSwodDirectory(inst), s.NAMEOBL));
    QCOMPARE(w.list()->model()->rowCount(), 2);
    MessageDouble boxes;
    boxes.setStrict(true);
    QString counts;
    // Runs inside the editor that INS opens. counts() is recorded before and after region 251 is
    // chosen, joined by " / ".
    onNextWindow<UpdateNaborWindow>([&](UpdateNaborWindow* e) {
        counts = e->counts();
        e->name()->setText("Новая сеть");
        e->regions()->activated(indexOf(e->regions(), 251));
        counts += " / " + e->counts();
        shoot(*e, "sets-editor");
        e->button("PUT")->click();
        // After the first PUT has saved every district mark, the double click unmarks row 0, and
        // the second PUT rewrites that same set.
        e->list()->doubleClicked(e->list()->model()->index(0, 0));
        e->button("PUT")->click();
        // Rejecting closes the editor; by then both saves have already been written.
        e->reject();
    });
    w.button("INS")->click();
    QVERIFY(boxes.texts().isEmpty());
    const NaborList stored = readNabor(inst);
    QCOMPARE(int(stored.size()), 3);
    QCOMPARE(stored[2].ID, 3);
    QCOMPARE(stored[2].NAME, QString("Новая сеть"));
    // The counts text reads "rows marked / rows marked". Word 0 is the row total, word 1 is the
    // marks before the region was chosen, and word 4 is the marks after it. Word 2 is the slash.
    const int rows = counts.section(' ', 0, 0).toInt();
    QCOMPARE(counts.section(' ', 1, 1), QString("0"));
    const int districts = counts.section(' ', 4, 4).toInt();
    QVERIFY(districts > 0 && districts < rows);
    // The stored set is the third entry with ID 3, and it holds one fewer member than the district
    // count.
    QCOMPARE(int(stored[2].IDLPU.size()), districts - 1); // the first row unmarked by hand
    QCOMPARE(w.list()->model()->rowCount(), 3);
    QCOMPARE(w.list()->model()->index(2, 1).data().toString(), QString("Новая сеть"));
    shoot(w, "sets-list");
}

// The institution list of the menu on the sample: those in operation in the working year.
void TstSwodWindows::institutionList()
{
    dict::Settings s = settingsOf(swodfixture::sampleInstallation(), 2026);
    // The directory is passed in already read, so the list shows only what the sample installation
    // holds for the working year.
    BrowseBolnWindow w(s, 0, nullptr, readSwodDirectory(s.programFolder));
    QCOMPARE(w.windowTitle(), QString("Список ЛПУ. 2026год."));
    QStringList codes;
    // Collects the code of every shown line, so the checks below can test whether a line is
    // present or absent.
    for (const QU& q : w.lines())
        codes << QString::number(q.COD);
    QVERIFY(codes.contains("1002")); // opens in 2026
    QVERIFY(!codes.contains("803")); // closed in 2023
    QVERIFY(!codes.contains("103")); // an attached village
    QVERIFY(codes.contains("7101")); // a unit reporting on its own
    // The count label has to agree with the number of lines the window shows.
    QCOMPARE(w.count(), QString::number(codes.size()));
    shoot(w, "institution-list");
}

void TstSwodWindows::view()
{
    MessageDouble boxes;
    // Used together with the empty check below, no message box may appear while this view is
    // opened and browsed.
    boxes.setStrict(true);
    SwodHandOff h;
    // No QSU entries are given, so the view opens whatever SwodView opens for an empty list, under
    // the region's title.
    h.year = 2026, h.form = 47, h.formName = "Сведения о сети", h.title = "Заречная область";
    SwodView v(swodfixture::sampleInstallation(), h);
    QVERIFY(v.open());
    ViewSwodWindow w(v);
    QCOMPARE(w.windowTitle(), QString("47 Сведения о сети"));
    // On the first table there is no table above, so UPTABL is disabled and DNTABL is enabled.
    QVERIFY(!w.button("UPTABL")->isEnabled());
    QVERIFY(w.button("DNTABL")->isEnabled());
    QVERIFY(w.button("RANG1")->isEnabled());
    int words = 0;
    // The callee counts only the calls that receive this very SwodView, so a copy passed to
    // runWord would leave the count at 0.
    w.runWord = [&](SwodView& view, QWidget*) { words += &view == &v; };
    w.button("WORD")->click();
    QCOMPARE(words, 1);
    QCOMPARE(w.label("TEXT1"), QString("1000 Сеть медицинских организаций"));
    QCOMPARE(w.list()->model()->columnCount(), 4 + 6);
    // Column 4 is the first column after the four leading ones, and its header joins the column
    // number with the column name.
    QCOMPARE(w.list()->model()->headerData(4, Qt::Horizontal).toString(), QString("3 число всего"));
    // Moving down to table 2000, the last table here, flips which buttons are enabled.
    w.button("DNTABL")->click();
    QVERIFY(w.button("UPTABL")->isEnabled());
    QVERIFY(!w.button("DNTABL")->isEnabled());
    QCOMPARE(v.table().CODTABL, platform::Decimal(2000));
    shoot(w, "view-whole-file");
}

void TstSwodWindows::deviationOnTheSample()
{
    const QString inst = swodfixture::sampleInstallation();
    SwodHandOff h;
    h.year = 2026, h.form = 47, h.formName = "Сведения о сети", h.title = "Районы (10отчетов)";
    // Ten district reports, codes 101 to 1001, numbered 1 to 10 in hand-off order.
    h.QSU = {{101, {}, 1}, {201, {}, 2}, {301, {}, 3}, {401, {}, 4}, {501, {}, 5},
             {601, {}, 6}, {701, {}, 7}, {801, {}, 8}, {901, {}, 9}, {1001, {}, 10}};
    SwodView v(inst, h);
    QVERIFY(v.open());
    // Shows table index 1, that is table 2000.
    v.showTable(1); // 2000: its columns "в селе" and "для детей" moved since 2025
    ViewSwodWindow w(v);
    SwodScope scope;
    for (const svod::QSU& q : h.QSU)
        scope.institutions.push_back(q.CODUCH);
    // Reference sums are worked out straight from each year's file for the same institutions. The
    // view's deviation rows are then checked against these sums.
    const SwodSums now = SumSwodOtchet(SetYearFileNames(inst, 2026, 47).PATHOTCHET, scope).sums;
    const SwodSums before = SumSwodOtchet(SetYearFileNames(inst, 2025, 47).PATHOTCHET, scope).sums;
    w.button("OTKL")->click();
    QVERIFY(v.deviation());
    QCOMPARE(w.label("NOTE"), QString("Отклонение от 2025 г."));
    QCOMPARE(w.label("LOCNAME"), QString("Районы (10отчетов) (отклонение от 2025 г.)"));
    // While a deviation is shown, OTKL, CONTRS and the zeros box stay disabled.
    for (const char* use : {"OTKL", "CONTRS"})
        QVERIFY(!w.button(use)->isEnabled());
    QVERIFY(!w.zeros()->isEnabled());
    QVERIFY(v.format().columns[5].picture.contains('-')); // signed pictures
    int checked = 0;
    for (const QT& row : v.rows()) {
        const QSUM* a = findSum(now, row.UNICODSTR);
        const QSUM* b = findSum(before, row.UNICODSTR);
        // Rows missing from either year cannot be compared, so they are skipped.
        if (!a || !b)
            continue;
        QCOMPARE(row.DATA[0], a->DATA[0] - b->DATA[0]);
        QCOMPARE(row.DATA[1], a->DATA[1] - b->DATA[2]); // the villages were column 3 in 2025
        QCOMPARE(row.DATA[2], a->DATA[2] - b->DATA[1]);
        ++checked;
    }
    // Requiring more than three compared rows keeps the loop from passing with nothing checked.
    QVERIFY(checked > 3);
    shoot(w, "view-deviation");
}

void TstSwodWindows::longTable()
{
    TempFolder dir;
    // buildLongForm provides form 12 for 2025, whose first table has 300 rows.
    swodfixture::buildLongForm(dir.path() + "/inst");
    SwodHandOff h;
    h.year = 2025, h.form = 12, h.formName = "Сведения", h.title = "Береговой район", h.CodRegGroup = 1;
    SwodView v(dir.path() + "/inst", h);
    QVERIFY(v.open());
    ViewSwodWindow w(v);
    QCOMPARE(int(v.rows().size()), 300);
    QCOMPARE(w.label("KOL_STR_QTABL#"), QString("300"));
    QCOMPARE(w.list()->model()->rowCount(), 300);
    const QAbstractItemModel* m = w.list()->model();
    // Row 299 is the last row. It shows code 300 in column 0 and its values in columns 4 to 6,
    // with the fractional value printed as "12.75".
    QCOMPARE(m->index(299, 0).data().toString(), QString("300"));
    QCOMPARE(m->index(299, 4).data().toString(), QString("600"));
    QCOMPARE(m->index(299, 5).data().toString(), QString("12.75"));
    QCOMPARE(m->index(299, 6).data().toString(), QString("0"));
    // Making row 5 the current row shows that row's name in the QT:S label.
    w.list()->setCurrentIndex(m->index(5, 0));
    QCOMPARE(w.label("QT:S"), QString("Строка 6"));
    // The second table: only its filled rows when asked.
    w.button("DNTABL")->click();
    QCOMPARE(int(v.rows().size()), 2);
    // Ticking onlyFilled rebuilds the rows at once, and the row count label follows the change.
    w.onlyFilled()->setChecked(true);
    QCOMPARE(int(v.rows().size()), 1);
    QCOMPARE(w.label("KOL_STR_QTABL#"), QString("1"));
    // No previous year: nothing to subtract, and nothing made by looking.
    const auto snapshot = dir.snapshot();
    w.button("OTKL")->click();
    QCOMPARE(w.label("NOTE"), QString("Нет папки 2024 года: вычитать нечего"));
    QCOMPARE(v.rows().front().DATA[0], platform::Decimal(7));
    QCOMPARE(dir.snapshot(), snapshot);
}

void TstSwodWindows::viewOutputs()
{
    TempFolder dir;
    swodfixture::buildLongForm(dir.path() + "/inst");
    // An empty 2024 folder exists here, so the deviation finds the year but no reports of form 12,
    // which gives a different note from longTable.
    dir.makeFolder("inst/2024");
    SwodHandOff h;
    h.year = 2025, h.form = 12, h.formName = "Сведения", h.title = "Первая ЦРБ (1отчетов)";
    h.QSU = {{101, "Береговой Первая ЦРБ", 1}};
    SwodView v(dir.path() + "/inst", h);
    QVERIFY(v.open());
    ViewSwodWindow w(v);
    QStringList titles;
    int controlRows = 0;
    w.runControl = [&](SwodView& view, QWidget*) { controlRows = int(view.reportRows().size()); };
    w.runPrint = [&](SwodView& view, QWidget*) { titles << view.outputTitle(); };
    // On table 0 the chooser picks the last table; on any other table it returns -1, which the
    // window treats as closing without a choice.
    w.runChooseTable = [](const dict::FormTables& tables, int current, QWidget*) {
        return current == 0 ? int(tables.size()) - 1 : -1;
    };
    w.button("CONTRS")->click();
    // The control callee sees 301 report rows for this single report.
    QCOMPARE(controlRows, 301);
    w.button("NEWTABL")->click();
    QCOMPARE(v.current(), 1);
    w.button("NEWTABL")->click(); // closed without a choice: the table stays
    QCOMPARE(v.current(), 1);
    w.button("PRNT1")->click();
    w.button("OTKL")->click();
    QCOMPARE(w.label("NOTE"), QString("За 2024 г. нет отчетов формы 12: вычитать нечего"));
    w.button("PRNT1")->click();
    // Each print takes the output title current at that moment, so the second print carries the
    // deviation suffix.
    QCOMPARE(titles, QStringList({"Первая ЦРБ (1отчетов)", "Первая ЦРБ (1отчетов) (отклонение от 2024 г.)"}));
    const dict::ReportRows rows = v.reportRows();
    // After the deviation, reportRows still ends with row 301 valued 7, because the 2024 folder
    // holds no form 12 reports to subtract.
    QCOMPARE(rows.back().UNICODSTR, 301);
    QCOMPARE(rows.back().DATA[0], platform::Decimal(7));
}

void TstSwodWindows::zeroCodes()
{
    TempFolder dir;
    swodfixture::buildLongForm(dir.path() + "/inst");
    dict::otchet zero;
    // One record has institution code 0 and the other has region code 0. Both count as zero codes,
    // yet they give a single message.
    zero.CODREG = 1, zero.CODUCH = 0, zero.CODTAB = 1000, zero.UNICODSTR = 1;
    zero.DATA[0] = 5;
    dict::otchet unit;
    unit.CODREG = 0, unit.CODUCH = 103, unit.CODTAB = 1000, unit.UNICODSTR = 2;
    unit.DATA[0] = 5;
    dir.writeRecords<dict::otchet>("inst/2025/F0012.dat", {zero, unit});
    SwodHandOff h;
    h.year = 2025, h.form = 12, h.formName = "Сведения", h.title = "Заречная область";
    SwodView v(dir.path() + "/inst", h);
    MessageDouble boxes;
    QVERIFY(v.open());
    QCOMPARE(boxes.texts(), QStringList("Нулевой код в базе")); // once for both records
    // Both zero-code records are still added into row 0 together with the fixture's values.
    QCOMPARE(v.rows()[0].DATA[0], platform::Decimal(7));        // summed all the same: 1 + 1 + 5
}

// QTEST_MAIN creates a full application object, which the widgets and the mouse clicks in these
// tests need.
QTEST_MAIN(TstSwodWindows)
// "Ранг" ranks the value column clicked last; a descriptive column gives the hint. The rows
// go with their names, sex texts and row codes, the title with the table's; they are no
// districts, so a row numbered 100 or more sets the ranges too and none is the region's.
void TstSwodWindows::rankOfAClickedColumn()
{
    MessageDouble boxes;
    SwodHandOff h;
    h.year = 2026, h.form = 47, h.formName = "Сведения о сети", h.title = "Заречная область  ";
    SwodView v(swodfixture::sampleInstallation(), h);
    QVERIFY(v.open());
    ViewSwodWindow w(v);
    std::optional<RangSource> got;
    // The rank callee keeps a copy of the source it is given and checks that the view window is
    // passed as its owner.
    w.runRank = [&](const RangSource& s, QWidget* owner) {
        got = s;
        QCOMPARE(owner, &w);
    };
    // The window has to be shown so that visualRect returns real cell geometry for the simulated
    // mouse clicks.
    w.show();
    // A single left click at the centre of the row 0 cell in the given column.
    auto click = [&](int column) {
        const QRect cell = w.list()->visualRect(w.list()->model()->index(0, column));
        QTest::mouseClick(w.list()->viewport(), Qt::LeftButton, {}, cell.center());
    };
    w.button("RANG1")->click();
    click(2);
    QCOMPARE(w.clickedColumn(), 2);
    // Both the press before any click and the press after clicking descriptive column 2 give the
    // hint box, so two identical texts are expected and no source is produced.
    w.button("RANG1")->click();
    QCOMPARE(boxes.texts(), QStringList(2, "Выберите мышкой колонку\n(двойное нажатие левой кнопки мыши)"));
    QVERIFY(!got);
    // Column 5 is a value column. Its rank values come from DATA index 1, one past the first data
    // column at view column 4.
    click(5);
    w.button("RANG1")->click();
    QVERIFY(got);
    QVERIFY(got->rowCodes && !got->districts);
    QCOMPARE(got->year, 2026);
    QCOMPARE(got->title, QString("Заречная область.1000 Сеть медицинских организаций"));
    // The picture is cut to 10 characters and the column title to 22.
    QCOMPARE(got->picture, v.format().columns[5].picture.left(10));
    QCOMPARE(got->columnTitle, v.format().columns[5].name.left(22));
    QCOMPARE(got->rows.size(), v.rows().size());
    for (std::size_t i = 0; i < v.rows().size(); ++i) {
        const QT& q = v.rows()[i];
        const RangSourceRow& r = got->rows[i];
        QCOMPARE(r.name, q.S);
        QCOMPARE(r.extra, q.POL);
        QCOMPARE(r.rowCode, q.CODSTR);
        QCOMPARE(r.value, q.DATA[1]);
        // Ranking also writes the ranked value into each row's RANG field.
        QCOMPARE(q.RANG, q.DATA[1]);
    }
    // A two-row copy with values 5 and 9 checks the table built from the source: the maximum is 9,
    // and with no row belonging to the region the regional value stays an empty Decimal.
    RangSource many = *got;
    many.rows.resize(2);
    many.rows[0].value = platform::Decimal(5);
    many.rows[1].value = platform::Decimal(9);
    many.rows[1].district = 250; // a row number, no region
    const RankTable t(many);
    QCOMPARE(t.maximum(), platform::Decimal(9));
    QCOMPARE(t.rows().back().D, 5);
    QCOMPARE(t.regional(), platform::Decimal());
}

#include "tst_swodwindows.moc"
