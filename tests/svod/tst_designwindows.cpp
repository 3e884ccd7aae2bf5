// The designer's windows on the designer's installation: marking in the grid, the year entry,
// the breakdown choices, slices through the name windows, "Продолжить" to the result window,
// and the result window's sorts, marks, descriptions, printout and spreadsheet.

#include "DesignFixture.h"
#include "platform/Codepage.h"
#include "support/MessageDouble.h"
#include "support/ModalWindows.h"
#include "support/OpenerDouble.h"
#include "svod/DesignReport.h"
#include "svod/DesignResult.h"
#include "svod/DesignSlices.h"
#include "svod/SelectRasresN.h"
#include "svod/SelectSwod.h"
#include "svod/SwodFixture.h"
#include "svod/ViewRang.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

using namespace svod;

namespace {

// Settings for the windows: the installation's folder, the region name shown in titles, and 2025
// as the current year.
dict::Settings settingsOf(const designfixture::Installation& inst)
{
    dict::Settings s;
    s.programFolder = inst.path();
    s.NAMEOBL = QStringLiteral("Заречная область");
    s.GLOBYEAR = 2025;
    return s;
}

// The hand-off the designer is opened with: 2025, form 12, its name and title, and all kinds.
SwodHandOff handOff()
{
    SwodHandOff h;
    h.year = 2025;
    h.form = 12;
    h.formName = QStringLiteral("Сведения о числе заболеваний");
    h.title = QStringLiteral("Заречная область");
    h.regionName = h.title;
    h.kindsText = AllKinds;
    return h;
}

// Text shown in one grid cell, read through the grid's model.
QString gridText(const DesignReportWindow& w, int row, int column)
{
    return w.grid()->model()->index(row, column).data().toString();
}

// The result of the cells over the designer's installation, without filters.
DesignComputed computed(const QString& programFolder, DesignCells& cells, Breakdown breakdown)
{
    // A fresh Diagnostics object for each call; its messages are not checked by the callers.
    platform::Diagnostics diagnostics;
    const auto source = designFileSource(programFolder, diagnostics);
    return ComputeDesignReport(cells, breakdown, SubTotals::None, {}, designfixture::directory(), *source,
                               diagnostics);
}

} // namespace

// Most tests share one installation made once in initTestCase. Tests that save slices build their
// own installation.
class TestDesignWindows : public QObject
{
    Q_OBJECT
    std::unique_ptr<designfixture::Installation> m_inst;

private Q_SLOTS:
    void initTestCase() { m_inst = std::make_unique<designfixture::Installation>(); }
    // The choice window's callees must hold a way to start the designer.
    void choiceStartsTheDesigner() { QVERIFY(bool(swodCallees().designReport)); }
    void gridMarksAndCellList();
    void startBreakdownAndSubTotals_data();
    void startBreakdownAndSubTotals();
    void yearEntryRefusesYearWithoutFolder();
    void continueWithoutCells();
    void continueShowsResultAndEndsOrReturns();
    void sliceSavedAndLoadedThroughNameWindows();
    void damagedSliceSumsItsGoodCells();
    void resultWindowSortsMarksAndDescribes();
    void resultPrintsAndSendsToSpreadsheet();
    void sparseResultGoesStraightToSpreadsheet();
    void rankOfThePointedCell();
    void regionalValueOfTheSample();
};

// Marks two cells in the grid of the first table, where the columns after the first three are the
// table's columns. Each mark shows "O", KOLQW counts the marks, and the cell list gets one row per
// mark. Moving to the second table disables DNTABL and shows none of the marks. SBROS clears them
// all, and no message appears throughout.
void TestDesignWindows::gridMarksAndCellList()
{
    dict::Settings s = settingsOf(*m_inst);
    MessageDouble boxes;
    DesignReportWindow w(s, handOff());
    QCOMPARE(w.windowTitle(), QStringLiteral("Конструктор отчетов."));
    QCOMPARE(w.label("TEXT1"), QStringLiteral("1000 Заболевания детей"));
    QCOMPARE(w.grid()->model()->columnCount(), 3 + 4);
    QCOMPARE(w.grid()->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("4 всего"));
    w.toggleAt(1, 4); // row 2.0, column 2
    w.toggleAt(0, 3);
    QCOMPARE(gridText(w, 1, 4), QStringLiteral("O"));
    QCOMPARE(gridText(w, 0, 3), QStringLiteral("O"));
    QCOMPARE(w.label("KOLQW"), QStringLiteral("2"));
    QCOMPARE(w.cellList()->model()->rowCount(), 2);
    QCOMPARE(w.cellList()->model()->index(1, 8).data().toString(), QStringLiteral("Всего"));
    QVERIFY(!w.button("UPTABL")->isEnabled());
    QVERIFY(w.button("DNTABL")->isEnabled());
    w.button("DNTABL")->click();
    QCOMPARE(w.label("TEXT1"), QStringLiteral("2000 Заболевания взрослых"));
    QVERIFY(!w.button("DNTABL")->isEnabled());
    QCOMPARE(gridText(w, 0, 3), QString());
    w.sortAt(8); // by row name
    QCOMPARE(w.cellList()->model()->index(0, 8).data().toString(), QStringLiteral("Всего"));
    w.button("SBROS")->click();
    QCOMPARE(w.label("KOLQW"), QStringLiteral("0"));
    QCOMPARE(boxes.count(), 0);
}

// Breakdown at start: CodRegGroup 0 with no selection starts with breakdown 1 and the districts
// choice shown. District 2 starts with breakdown 2 and that choice hidden. A selection of
// institutions also starts with 2 but keeps the choice shown.
void TestDesignWindows::startBreakdownAndSubTotals_data()
{
    QTest::addColumn<int>("region");
    QTest::addColumn<bool>("selection");
    QTest::addColumn<int>("breakdown");
    QTest::addColumn<bool>("districtsShown");
    QTest::newRow("the whole region") << 0 << false << 1 << true;
    QTest::newRow("a district") << 2 << false << 2 << false;
    QTest::newRow("a selection") << 0 << true << 2 << true;
}

void TestDesignWindows::startBreakdownAndSubTotals()
{
    QFETCH(int, region);
    QFETCH(bool, selection);
    dict::Settings s = settingsOf(*m_inst);
    MessageDouble boxes;
    SwodHandOff h = handOff();
    h.CodRegGroup = region;
    if (selection)
        h.QSU = {{101, QStringLiteral("Береговой Береговая ЦРБ"), 1},
                 {202, QStringLiteral("Заозерный УБ"), 2}};
    DesignReportWindow w(s, h);
    w.show();
    QTEST(int(w.breakdown()), "breakdown");
    QTEST(w.breakdownButton(Breakdown::Districts)->isVisible(), "districtsShown");
    // The subtotals choice is shown exactly when the starting breakdown is not districts. Clicking
    // kinds hides it, and clicking legal entities shows it again.
    QCOMPARE(w.subTotalsChoice()->isVisible(), w.breakdown() != Breakdown::Districts);
    QCOMPARE(w.subTotalsChoice()->currentText(), QStringLiteral("нет группир-ки"));
    w.breakdownButton(Breakdown::Kinds)->click();
    QVERIFY(!w.subTotalsChoice()->isVisible());
    w.breakdownButton(Breakdown::LegalEntities)->click();
    QVERIFY(w.subTotalsChoice()->isVisible());
    // The selected institutions' codes become the filter codes, in the selection's order.
    if (selection)
        QCOMPARE(w.filters().codes, (std::vector<int>{101, 202}));
}

// 2031 has no folder, so one message appears and the entry goes back to 2025. 2024 is accepted,
// and its grid has two rows.
void TestDesignWindows::yearEntryRefusesYearWithoutFolder()
{
    dict::Settings s = settingsOf(*m_inst);
    MessageDouble boxes;
    DesignReportWindow w(s, handOff());
    w.yearEntry()->setText("2031");
    w.chooseYear();
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(w.yearEntry()->text(), QStringLiteral("2025"));
    w.yearEntry()->setText("2024");
    w.chooseYear();
    QCOMPARE(w.model().year(), 2024);
    QCOMPARE(w.grid()->model()->rowCount(), 2); // 2024 has no row 3.0
}

// OK with no marked cells stops at a message, and showResult is never called.
void TestDesignWindows::continueWithoutCells()
{
    dict::Settings s = settingsOf(*m_inst);
    MessageDouble boxes;
    DesignReportWindow w(s, handOff());
    int shown = 0;
    w.showResult = [&](DesignComputed&, DesignCells&) { return ++shown > 0; };
    w.button("OK")->click();
    QCOMPARE(boxes.texts(), QStringList{"Нет отмеченных ячеек."});
    QCOMPARE(shown, 0);
}

// showResult decides what follows: true brings the designer back, false ends it. It receives the
// result's last row, the total, whose REG keeps its trailing space, with 146 in its first cell,
// along with the two cells.
void TestDesignWindows::continueShowsResultAndEndsOrReturns()
{
    dict::Settings s = settingsOf(*m_inst);
    MessageDouble boxes;
    DesignReportWindow w(s, handOff());
    w.toggleAt(0, 3);
    w.toggleAt(0, 6);
    QString seen;
    bool back = true;
    w.showResult = [&](DesignComputed& r, DesignCells& cells) {
        seen = r.rows.back().REG + QLatin1Char('|') + r.rows.back().DATA[0].toPlain() + QLatin1Char('|') +
               QString::number(cells.size());
        return back;
    };
    w.show();
    w.button("OK")->click();
    QCOMPARE(seen, QStringLiteral("Всего |146|2"));
    QVERIFY(w.isVisible()); // back to the designer
    back = false;
    w.button("OK")->click();
    QVERIFY(!w.isVisible()); // the designer ends with its result window
    QCOMPARE(boxes.count(), 0);
}

// Saves and loads a slice through the real name windows. Each window is answered by the handler
// that onNextWindow sets for the next window of its type. The test builds its own installation
// because it writes slices.
void TestDesignWindows::sliceSavedAndLoadedThroughNameWindows()
{
    designfixture::Installation inst;
    dict::Settings s = settingsOf(inst);
    MessageDouble boxes;
    DesignReportWindow w(s, handOff());
    w.toggleAt(1, 3);
    w.toggleAt(2, 5);
    // No slice yet: the name window adds a header first.
    onNextWindow<RasresNAddWindow>([](RasresNAddWindow* a) {
        a->name()->setText(QStringLiteral("дети"));
        a->accept();
    });
    // pickSlice runs the real SelectRasresN here, so saving and loading open its windows.
    w.pickSlice = [&](QString& name, int& number) { return SelectRasresN(s, name, number, &w); };
    w.button("PUTRASRES")->click();
    QCOMPARE(w.model().sliceNumber(), 1);
    QCOMPARE(int(readRasres(inst.path(), 1).size()), 2);
    QCOMPARE(readRasresN(inst.path()).at(0).NAME, QStringLiteral("дети"));
    w.button("SBROS")->click();
    onNextWindow<RasresNListWindow>([](RasresNListWindow* l) {
        QCOMPARE(l->list()->rowCount(), 1);
        QCOMPARE(l->list()->item(0, 1)->text(), QStringLiteral("дети"));
        l->accept();
    });
    // Loading the slice after SBROS brings back both marks and the count 2.
    w.button("RASR")->click();
    QCOMPARE(w.label("KOLQW"), QStringLiteral("2"));
    QCOMPARE(gridText(w, 1, 3), QStringLiteral("O"));
    QCOMPARE(gridText(w, 2, 5), QStringLiteral("O"));
    // A slice saved again is rewritten under its number.
    w.toggleAt(0, 3);
    w.button("PUTRASRES")->click();
    QCOMPARE(int(readRasres(inst.path(), 1).size()), 3);
    QCOMPARE(int(readRasresN(inst.path()).size()), 1);
    // Closing the list picks nothing: the designer has no slice.
    onNextWindow<RasresNListWindow>([](RasresNListWindow* l) { l->reject(); });
    w.button("RASR")->click();
    QCOMPARE(w.model().sliceNumber(), 0);
    QCOMPARE(boxes.count(), 0);
}

// A saved slice whose cells name columns 0 and 31: "Продолжить" sums the good cell, the
// others sum nothing and are named in one message; the designer stays, and saving the slice
// again keeps every cell.
void TestDesignWindows::damagedSliceSumsItsGoodCells()
{
    // Writes the slice directly: one cell in column 1, and two in columns 0 and 31, outside 1..30.
    designfixture::Installation inst;
    dict::Settings s = settingsOf(inst);
    SaveRasres(
        inst.path(), 1,
        {designfixture::cell(2025, 1, 1), designfixture::cell(2025, 1, 0), designfixture::cell(2025, 2, 31)});
    MessageDouble boxes;
    DesignReportWindow w(s, handOff());
    // pickSlice answers at once with slice 1, so no name window opens.
    w.pickSlice = [](QString& name, int& number) {
        name = QStringLiteral("битый");
        number = 1;
        return true;
    };
    w.button("RASR")->click();
    QCOMPARE(w.label("KOLQW"), QStringLiteral("3"));
    // The list names a cell outside the data columns by its own column, as the message does,
    // never by the real column beside it.
    const QStringList codes{"4", "0", "31"};
    const QStringList names{"Всего", "графа 0: графы с таким номером нет (1..30)",
                            "графа 31: графы с таким номером нет (1..30)"};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(w.cellList()->model()->index(i, 7).data().toString(), codes[i]);
        QCOMPARE(w.cellList()->model()->index(i, 10).data().toString(), names[i]);
        // Only the good cell gets a picture; the two cells outside the columns keep FORMATGR
        // empty.
        QCOMPARE(w.model().cells()[size_t(i)].FORMATGR.isEmpty(), i > 0);
    }
    QStringList totals;
    w.showResult = [&](DesignComputed& r, DesignCells&) {
        for (const platform::Decimal& t : r.totals)
            totals << t.toPlain();
        return true;
    };
    w.show();
    w.button("OK")->click();
    QVERIFY(w.isVisible());
    // The good cell sums 146 and each bad cell 0. The designer stays open because showResult
    // returns true.
    QCOMPARE(totals, (QStringList{"146", "0", "0"}));
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(
        boxes.last().text,
        QStringLiteral("Ячейка 2 (2025 г., форма 12, строка 1, графа 0): графы с таким номером нет (1..30), "
                       "ячейка не считается\n"
                       "Ячейка 3 (2025 г., форма 12, строка 2, графа 31): графы с таким номером нет (1..30), "
                       "ячейка не считается"));
    // Saving again writes all three columns back unchanged, the bad ones included.
    w.button("PUTRASRES")->click();
    QStringList columns;
    for (const dict::Rasres& r : readRasres(inst.path(), 1))
        columns << QString::number(r.GR);
    QCOMPARE(columns, (QStringList{"1", "0", "31"}));
}

// A result by institutions for two cells. The test checks the total text, which sort buttons show,
// the hidden RANG, the description of the pointed column, sorting by kinds, and keeping marked
// rows.
void TestDesignWindows::resultWindowSortsMarksAndDescribes()
{
    dict::Settings s = settingsOf(*m_inst);
    MessageDouble boxes;
    DesignCells cells{designfixture::cell(2025, 1, 1), designfixture::cell(2025, 2, 1)};
    cells[0].NAMESTR = QStringLiteral("Всего");
    cells[0].NAMEGR = QStringLiteral("графа 4");
    cells[0].POL = QStringLiteral("A00-T98");
    DesignComputed r = computed(m_inst->path(), cells, Breakdown::Institutions);
    DesignResultContext c;
    c.breakdown = Breakdown::Institutions;
    DesignResultWindow w(s, r, cells, c);
    w.show();
    QCOMPARE(w.label("STRING1_1"), QStringLiteral("ВСЕГО : 7"));
    QVERIFY(w.sorts()->button(int(DesignSort::Districts))->isVisible());
    QVERIFY(!w.sorts()->button(int(DesignSort::Institutions))->isVisible());
    QVERIFY(!w.button("RANG")->isVisible());
    w.pointAt(w.firstValueColumn());
    // Pointing at the first value column describes the first cell, including its POL.
    QCOMPARE(w.label("TEXT1_1"), QStringLiteral("2025г.Всего A00-T98 / графа 4"));
    w.sortBy(int(DesignSort::Kinds));
    QCOMPARE(w.rows()[0].CODUCH, 999); // kind 0: unknown to boln
    QCOMPARE(w.rows()[0].N, 1);
    // The keep button shows only after OTM_STROK is checked, and the list then has six columns.
    QVERIFY(!w.button("BUTTONOTM_STROK")->isVisible());
    w.check("OTM_STROK")->setChecked(true);
    QVERIFY(w.button("BUTTONOTM_STROK")->isVisible());
    QCOMPARE(w.list()->model()->columnCount(), 1 + 3 + 2);
    // Marking rows 1 and 2 and keeping the marked rows leaves those two rows.
    w.toggleMark(1);
    w.toggleMark(2);
    w.button("BUTTONOTM_STROK")->click();
    QCOMPARE(int(w.rows().size()), 2);
    // BUTTON5 closes the window with the request to go back to the designer.
    w.button("BUTTON5")->click();
    QVERIFY(w.backToDesigner());
}

// 19 cells by districts: RANG is shown and enabled. The printout goes to the preview double and
// has three pages for 9, 9 and 1 cells, and EXCEL calls the export double once. Closing the window
// without BUTTON5 does not lead back to the designer.
void TestDesignWindows::resultPrintsAndSendsToSpreadsheet()
{
    dict::Settings s = settingsOf(*m_inst);
    MessageDouble boxes;
    DesignCells cells = designfixture::cycle(19);
    DesignComputed r = computed(m_inst->path(), cells, Breakdown::Districts);
    DesignResultContext c;
    c.formName = QStringLiteral("Сведения");
    c.title = QStringLiteral("Заречная область");
    DesignResultWindow w(s, r, cells, c);
    w.show();
    QVERIFY(w.button("RANG")->isVisible());
    QVERIFY(w.button("RANG")->isEnabled());
    int pages = 0;
    w.preview = [&](const platform::PrintDocument& doc) { pages = doc.pageCount(); };
    int sheets = 0;
    w.excel = [&] { ++sheets; };
    w.button("PRNT1")->click();
    QCOMPARE(pages, 3);
    QCOMPARE(w.label("TEXT1_1"), QStringLiteral("Сведения Заречная область"));
    w.button("EXCEL")->click();
    QCOMPARE(sheets, 1);
    w.close();
    QVERIFY(!w.backToDesigner());
}

// 121 cells make the result sparse. The LOCCODUCH, WIGEXCEL_0 and POLNSPIS checkboxes are hidden,
// and the list still shows 7 rows with institution names in column 2.
void TestDesignWindows::sparseResultGoesStraightToSpreadsheet()
{
    dict::Settings s = settingsOf(*m_inst);
    MessageDouble boxes;
    DesignCells cells = designfixture::cycle(121);
    DesignComputed r = computed(m_inst->path(), cells, Breakdown::Institutions);
    DesignResultContext c;
    c.breakdown = Breakdown::Institutions;
    DesignResultWindow w(s, r, cells, c);
    w.show();
    QVERIFY(!w.check("LOCCODUCH")->isVisible());
    QVERIFY(!w.check("WIGEXCEL_0")->isVisible());
    QVERIFY(!w.check("POLNSPIS")->isVisible());
    QCOMPARE(w.list()->model()->rowCount(), 7);
    QCOMPARE(w.list()->model()->index(1, 2).data().toString(), QStringLiteral("Береговая ЦРБ"));
}

// "Ранг" of a districts result ranks the cell of the column pointed at, with the district
// codes; before any is pointed at it gives the hint; by kinds it stays off.
void TestDesignWindows::rankOfThePointedCell()
{
    dict::Settings s = settingsOf(*m_inst);
    MessageDouble boxes;
    DesignCells cells = designfixture::cycle(3);
    // The second cell gets a picture and names, so the rank source can be checked against them.
    cells[1].FORMATGR = QStringLiteral("@n_12.2");
    cells[1].NAMEGR = QStringLiteral("Всего");
    cells[1].NAMESTR = QStringLiteral("Зарегистрировано заболеваний");
    DesignComputed r = computed(m_inst->path(), cells, Breakdown::Districts);
    DesignResultContext c;
    c.formName = QStringLiteral("Сведения");
    c.title = QStringLiteral("Заречная область");
    DesignResultWindow w(s, r, cells, c);
    std::optional<RangSource> got;
    w.rank = [&](const RangSource& source) { got = source; };
    // Before any column is pointed at, RANG shows the hint and does not call rank.
    w.button("RANG")->click();
    QCOMPARE(boxes.texts(), QStringList{"Выберите мышкой колонку\n(двойное нажатие левой кнопки мыши)"});
    QVERIFY(!got);
    // Pointing one past the first value column picks the second cell, whose values, picture and
    // caption the source must carry.
    w.pointAt(w.firstValueColumn() + 1);
    w.button("RANG")->click();
    QVERIFY(got);
    QVERIFY(got->districts && !got->rowCodes);
    QCOMPARE(got->year, 2025);
    QCOMPARE(got->title, w.label("TEXT1_1"));
    QCOMPARE(got->picture, QStringLiteral("@n_12.2"));
    QCOMPARE(got->columnTitle, designCellCaption(cells[1]));
    QCOMPARE(got->rows.size(), w.rows().size());
    int districts = 0;
    // Each row goes over with its district code, or RangRegionCode for the total, and with the
    // pointed cell's value, which also becomes the row's own value.
    for (std::size_t i = 0; i < w.rows().size(); ++i) {
        const QAC& q = w.rows()[i];
        QCOMPARE(got->rows[i].district, q.isTotal() ? RangRegionCode : q.CODREG);
        QCOMPARE(got->rows[i].value, q.DATA[1]);
        QCOMPARE(q.value, q.DATA[1]);
        districts += q.CODREG < 100;
    }
    QVERIFY(districts >= 2);

    // By kinds, RANG is shown but disabled.
    DesignComputed kinds = computed(m_inst->path(), cells, Breakdown::Kinds);
    c.breakdown = Breakdown::Kinds;
    DesignResultWindow k(s, kinds, cells, c);
    k.show();
    QVERIFY(k.button("RANG")->isVisible());
    QVERIFY(!k.button("RANG")->isEnabled());

    // Above 120 cells no column is shown to point at.
    DesignCells many = designfixture::cycle(121);
    DesignComputed sparse = computed(m_inst->path(), many, Breakdown::Districts);
    QVERIFY(sparse.sparse);
    c.breakdown = Breakdown::Districts;
    DesignResultWindow big(s, sparse, many, c);
    QVERIFY(!big.button("RANG")->isEnabled());
}

// Form 30 of 2025 on the sample by districts: the total row's 9681 is the regional value of
// the rank table ("По области") and of the map page ("Показатель по области").
void TestDesignWindows::regionalValueOfTheSample()
{
    // The sample installation, with one cell of form 30 of 2025.
    dict::Settings s;
    s.programFolder = swodfixture::sampleInstallation();
    s.GLOBYEAR = 2025;
    MessageDouble boxes;
    OpenerDouble desktop;
    DesignCells cells{designfixture::cell(2025, 1, 1)};
    cells[0].FORMA = 30;
    platform::Diagnostics diagnostics;
    const auto source = designFileSource(s.programFolder, diagnostics);
    DesignComputed r = ComputeDesignReport(cells, Breakdown::Districts, SubTotals::None, {},
                                           readSwodDirectory(s.programFolder), *source, diagnostics);
    QCOMPARE(r.rows.back().DATA[0], platform::Decimal(9681));
    DesignResultContext c;
    c.title = QStringLiteral("Заречная область");
    DesignResultWindow w(s, r, cells, c);
    QString regional;
    // The handlers chain: in the rank window the regional label is read, a handler is set for the
    // map window that checks SRPOK and confirms, KARTA opens that window, and the rank window
    // closes.
    onNextWindow<ViewRangWindow>([&](ViewRangWindow* rank) {
        regional = rank->findChild<QLabel*>(QStringLiteral("SRPOK"))->text().trimmed();
        onNextWindow<ShowKartaWindow>([](ShowKartaWindow* k) {
            k->check("SRPOK")->setChecked(true);
            k->okButton()->click();
        });
        rank->button("KARTA")->click();
        rank->close();
    });
    w.pointAt(w.firstValueColumn());
    w.button("RANG")->click();
    QCOMPARE(regional, QStringLiteral("9681.000"));
    // The opener double records the one map page opened; it is decoded as Windows-1251 and must
    // hold the regional value.
    QCOMPARE(desktop.opened().size(), 1);
    QFile page(desktop.opened().front());
    QVERIFY(page.open(QIODevice::ReadOnly));
    QVERIFY(platform::decode(page.readAll(), platform::Codepage::Windows1251)
                .contains(QStringLiteral("Показатель по области <B> 9681</B>")));
}

QTEST_MAIN(TestDesignWindows)
#include "tst_designwindows.moc"
