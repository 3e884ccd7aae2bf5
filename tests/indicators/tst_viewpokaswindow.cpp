// The indicator windows on the sample installation: the list and its switches, the row and
// column choices, the result window with its filters and the graph of a series.
//
// With KELVARO_SHOTS set to a folder, the windows are saved there as pictures.

#include "PokasFixture.h"
#include "support/MessageDouble.h"
#include "support/ModalWindows.h"
#include "support/SampleInstallation.h"
#include "support/Shots.h"

#include "indicators/PokasPrint.h"
#include "indicators/PokasResultWindow.h"
#include "indicators/SelectPokasGrafaWindow.h"
#include "indicators/SelectPokasRowsWindow.h"
#include "indicators/ViewPokas.h"
#include "indicators/ViewPokasWindow.h"
#include "platform/PrintRender.h"
#include "svod/SelectSwod.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

using namespace indicators;
using pokasfixture::fetch;

namespace {

// The printout of a result as a PDF beside the pictures.
void pdf(const PokasResult& r, const char* name)
{
    const QString folder = qEnvironmentVariable("KELVARO_SHOTS");
    if (folder.isEmpty())
        return;
    const platform::FontTextMeasurer m;
    platform::writePdf(composePokasTable(r, m, QDateTime::currentDateTime()), folder + "/" + name + ".pdf");
}

template <class W> W* child(QWidget& w, const char* name)
{
    W* c = w.findChild<W*>(QString::fromUtf8(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

QStringList ids(const ViewPokasWindow& w)
{
    QStringList out;
    for (const QST& e : w.entries())
        out << QString::number(e.UNICODT);
    return out;
}

QS row(int id, const QString& name, int marked = 0)
{
    QS q;
    q.UNICOD = id;
    q.NAME = name;
    q.MARK = marked;
    return q;
}

} // namespace

// Every test shares this fixture. initTestCase copies the sample installation into the temporary
// directory once and opens the store and the reference from it, so later tests all read the same
// files.
class TestViewPokasWindow : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    dict::Settings m_settings;
    // m_store is declared after m_dir, so it is destroyed first, before the temporary directory
    // removes the installation it was opened on.
    std::unique_ptr<PokasStore> m_store;
    PokasReference m_reference;

    // Builds the context each window here starts from: form 12 of 2025 for the named region. With
    // selection set it also marks institutions 101 and 201, and with those marks the list opens by
    // districts instead of by rows.
    PokasContext context(bool selection = false) const
    {
        PokasContext c;
        c.programFolder = m_settings.programFolder;
        c.form = 12;
        c.year = 2025;
        c.selectionTitle = QStringLiteral("Заречная область");
        if (selection)
            c.selection.setInstitutions({{101, 1}, {201, 2}});
        return c;
    }

private Q_SLOTS:
    // programFolder is set before anything else because the copy, the store and the reference all
    // read that same folder.
    void initTestCase()
    {
        m_settings.programFolder = m_dir.filePath("sample");
        m_settings.GLOBYEAR = 2025;
        copySampleInstallation(m_settings.programFolder);
        m_store = std::make_unique<PokasStore>(m_settings.programFolder);
        m_reference = readPokasReference(m_settings.programFolder);
    }

    // "Показатели" of the consolidation choice opens the list with its hand-off: a district
    // lists the rows first; marks make the districts first, the count in the title.
    void startedFromTheChoice()
    {
        // A copy of the settings, so the region name and the year range set here stay out of the
        // shared fixture.
        dict::Settings s = m_settings;
        s.NAMEOBL = QStringLiteral("Заречная область");
        s.GLOBYEAR_S = 2024;
        s.GLOBYEAR_E = 2026;
        // The choice model is filled the way the consolidation window needs it: regions from the
        // directory, form 12 of 2025, then the list built from that year's submissions.
        const svod::SwodDirectory directory = svod::readSwodDirectory(s.programFolder);
        svod::SelectSwodModel m(s.NAMEOBL);
        m.setRegions(svod::buildSwodRegions(directory.districts, s.NAMEOBL));
        m.setForm(2025, 12, QStringLiteral("Сведения о числе заболеваний"));
        platform::Diagnostics diagnostics;
        const auto submissions =
            svod::readSubmissions(SetYearFileNames(s.programFolder, 2025, 12).PATHOTCHET);
        // readSubmissions gives an empty result when the report file cannot be read, and QVERIFY
        // then ends the test before it is dereferenced.
        QVERIFY(submissions);
        m.load(svod::buildSwodList(*submissions, directory, s.NAMEOBL, diagnostics));
        svod::SwodCallees callees;
        // The choice window reaches the indicator list only through this callee, which is what
        // pressing POKAS exercises.
        callees.viewPokas = ViewPokas;
        svod::SelectSwodWindow choice(s, m, callees);
        QVERIFY(choice.button("POKAS")->isEnabled());

        // Seen keeps what the modal list showed, because the window is closed and gone by the time
        // press returns.
        struct Seen
        {
            QString title;
            Breakdown breakdown = Breakdown::Rows;
            bool batches = false;
            QStringList ids;
        };
        // The modal handler is set up before the click so it is in place when the list opens. seen
        // stays empty unless a ViewPokasWindow named P1$SCRY appeared.
        const auto press = [&] {
            std::optional<Seen> seen;
            whenModal<QDialog>([&](QDialog* top) {
                // The list is found as the user's window, by its name, not by its class.
                auto* w = qobject_cast<ViewPokasWindow*>(top);
                if (!w || top->objectName() != QStringLiteral("P1$SCRY"))
                    return;
                // batches is whether the LOCMARK box is visible. It also picks the name of the
                // picture.
                seen = Seen{child<QLabel>(*w, "?LOCNAME")->text(), w->breakdown(),
                            child<QCheckBox>(*w, "?LOCMARK")->isVisibleTo(w), ids(*w)};
                shoot(*w, seen->batches ? "pokas-list-of-district" : "pokas-list-of-marks");
            });
            choice.button("POKAS")->click();
            return seen;
        };
        // Maps a region code to its row in the combo box, or -1 when no item carries that code.
        const auto indexOf = [&](int code) {
            for (int i = 0; i < choice.regions()->count(); ++i)
                if (choice.regions()->itemData(i).toInt() == code)
                    return i;
            return -1;
        };

        // Emitting activated stands in for the user picking district 1. The list then opens by
        // rows, with the batch switch, and includes institution 101.
        choice.regions()->activated(indexOf(1));
        std::optional<Seen> seen = press();
        QVERIFY(seen);
        QCOMPARE(seen->title, QStringLiteral("Береговой район   (2025 год)"));
        QCOMPARE(seen->breakdown, Breakdown::Rows);
        QVERIFY(seen->batches);
        QVERIFY(seen->ids.contains("101"));

        // Back on the region with code 0, SBROS and two double clicks mark the first two
        // institutions. The title then carries the count 2, and the list opens by districts
        // without the batch switch.
        choice.regions()->activated(indexOf(0));
        choice.button("SBROS")->click();
        choice.list()->doubleClicked(choice.list()->model()->index(0, 0));
        choice.list()->doubleClicked(choice.list()->model()->index(1, 0));
        seen = press();
        QVERIFY(seen);
        QVERIFY2(seen->title.endsWith(QStringLiteral(" (2учреждений)   (2025 год)")),
                 qPrintable(seen->title));
        QCOMPARE(seen->breakdown, Breakdown::Districts);
        QVERIFY(!seen->batches);
    }

    void listAndSwitches()
    {
        ViewPokasWindow w(m_settings, *m_store, m_reference, context());
        QCOMPARE(w.breakdown(), Breakdown::Rows); // no marks: the rows first
        // The expected order is the list's own order, not sorted by code.
        QCOMPARE(ids(w), QStringList({"106", "105", "111", "101", "112", "103", "104"}));
        shoot(w, "pokas-list");
        // The window opens wide enough for every name, unless the screen is narrower.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* list = child<QTableWidget>(w, "?LIST1");
        // A window within 80 pixels of the available screen width counts as held back by the
        // screen. Names may then be cut, so the per-row width check is skipped.
        const bool screenFull = w.width() >= w.screen()->availableGeometry().width() - 80;
        // Each name in column 3 must measure narrower than that column.
        for (int r = 0; r < list->rowCount(); ++r)
            QVERIFY2(screenFull || list->fontMetrics().horizontalAdvance(list->item(r, 3)->text()) <
                                       list->columnWidth(3),
                     qPrintable(list->item(r, 3)->text()));
        w.hide();
        // A type 1 indicator is computed by districts and institutions only.
        w.setCurrentIndex(int(ids(w).indexOf("104")));
        QCOMPARE(w.breakdown(), Breakdown::Districts);
        QVERIFY(!child<QAbstractButton>(w, "?OPTION1:2")->isEnabled());
        // The breakdown follows the current entry: going from 104 back to 103 returns to rows,
        // with option 1 off and option 4 on.
        w.setCurrentIndex(int(ids(w).indexOf("103")));
        QCOMPARE(w.breakdown(), Breakdown::Rows);
        QVERIFY(!child<QAbstractButton>(w, "?OPTION1:1")->isEnabled());
        QVERIFY(child<QAbstractButton>(w, "?OPTION1:4")->isEnabled());

        // A series lists the first link of a chain and shows the period.
        child<QCheckBox>(w, "?TWO")->setChecked(true);
        // Checking DINRJD clears TWO, so a series and a two-year run never stay on together.
        child<QCheckBox>(w, "?DINRJD")->setChecked(true);
        QVERIFY(!child<QCheckBox>(w, "?TWO")->isChecked());
        QVERIFY(child<QGroupBox>(w, "?PERIOD")->isVisibleTo(&w));
        QVERIFY(ids(w).contains("101") && !ids(w).contains("102"));
        QVERIFY(!child<QCheckBox>(w, "?LOCMARK")->isVisibleTo(&w));

        child<QCheckBox>(w, "?DINRJD")->setChecked(false);
        child<QCheckBox>(w, "?CHECK1")->setChecked(true);
        QCOMPARE(w.entries().size(), 12u); // every form of 2025: 102 starts in 2026
        // With CHECK1 widening the list, checking LOCMARK turns off option 1.
        child<QCheckBox>(w, "?LOCMARK")->setChecked(true);
        QVERIFY(!child<QAbstractButton>(w, "?OPTION1:1")->isEnabled());
    }

    void marksHideTheBatches()
    {
        // With institutions marked, the list opens by districts and hides both LOCMARK and CHECK1.
        ViewPokasWindow w(m_settings, *m_store, m_reference, context(true));
        QCOMPARE(w.breakdown(), Breakdown::Districts);
        QVERIFY(!child<QCheckBox>(w, "?LOCMARK")->isVisibleTo(&w));
        QVERIFY(!child<QCheckBox>(w, "?CHECK1")->isVisibleTo(&w));
    }

    // "Ok" runs the current indicator: the rows window offers its table's rows.
    void runFromTheList()
    {
        ViewPokasWindow w(m_settings, *m_store, m_reference, context());
        std::vector<PokasResult> shown;
        int offered = 0;
        // The show hook copies each result and renders it. The picture name comes from how many
        // results have been shown so far, capped at three: the first call uses index 0, and a
        // fourth call would reuse the third name.
        w.hooks().show = [&](PokasResult& r) {
            shown.push_back(r);
            PokasResultWindow rw(m_settings, r, m_settings.programFolder);
            const char* names[] = {"pokas-result-rows", "pokas-result-institutions",
                                   "pokas-result-two-years"};
            const char* name = names[std::min<std::size_t>(shown.size(), 3) - 1];
            shoot(rw, name);
            pdf(r, name);
        };
        // This hook replaces the row window. It records how many rows were offered and always
        // picks the first one.
        w.hooks().chooseRows = [&](const std::vector<QS>& rows, const QST&) {
            offered = int(rows.size());
            RowChoice c;
            c.rows = {rows.front()};
            return c;
        };
        w.setCurrentIndex(int(ids(w).indexOf("103")));
        // 103 by rows gives 43 rows, the first being the total of registered diseases.
        w.runCurrent();
        QCOMPARE(shown.size(), 1u);
        QCOMPARE(shown[0].rows.size(), 43u);
        QCOMPARE(shown[0].rows[0].REG, QStringLiteral("Зарегистрировано заболеваний – всего"));
        w.setCurrentIndex(int(ids(w).indexOf("101")));
        w.setBreakdown(Breakdown::Institutions);
        // 101 by institutions goes through chooseRows, which is offered the 43 rows. The last row
        // of its result is the total.
        w.runCurrent();
        QCOMPARE(offered, 43);
        QCOMPARE(shown[1].rows.back().REG, QStringLiteral("Всего"));
        // Two years by districts, shown 2026: indicator 102 starts in 2026, so its predecessor
        // 101 gives 2025; each column as a pair, the year before first.
        MessageDouble boxes;
        PokasContext next = context();
        next.year = 2026;
        ViewPokasWindow w2(m_settings, *m_store, m_reference, next);
        // w2 reuses w's hooks, so its result goes onto the same shown vector and gets the third
        // picture name.
        w2.hooks().show = w.hooks().show;
        w2.hooks().chooseRows = w.hooks().chooseRows;
        child<QCheckBox>(w2, "?TWO")->setChecked(true);
        w2.setCurrentIndex(int(ids(w2).indexOf("102")));
        w2.setBreakdown(Breakdown::Districts);
        w2.runCurrent();
        QCOMPARE(boxes.texts(), QStringList());
        QCOMPARE(shown.size(), 3u);
        const PokasResult& two = shown[2];
        QVERIFY(two.twoYears);
        // Two leading columns, then one pair per data column. With columnCount 2 that is 2 + 4 = 6
        // list columns, and column 2 is the earlier year of the first pair.
        QCOMPARE(int(two.listColumns.size()), 2 + 2 * two.columnCount);
        QVERIFY2(two.listColumns[2].caption.startsWith("2025"), qPrintable(two.listColumns[2].caption));
        QVERIFY(!two.rows.empty() && !two.rows[0].DATA[0].isEmpty() && !two.rows[0].DATA[1].isEmpty());
    }

    // What a run met is said while its result window is open, not after "Закрыть": a series
    // of 107 over 2024-2026 shows its empty 2024 column with the reason.
    void notesWithTheResultWindow()
    {
        PokasContext c = context();
        c.form = 30;
        c.year = 2026;
        ViewPokasWindow w(m_settings, *m_store, m_reference, c);
        // The column is chosen without a window: column 3 with its picture and title.
        w.hooks().chooseColumn = [](const QST&) {
            return ColumnChoice{3, QStringLiteral("@n9.1"), QStringLiteral("На 10 000")};
        };
        child<QCheckBox>(w, "?DINRJD")->setChecked(true);
        child<QSpinBox>(w, "?YEAR1")->setValue(2024);
        child<QSpinBox>(w, "?YEAR2")->setValue(2026);
        w.setCurrentIndex(int(ids(w).indexOf("107")));
        w.setBreakdown(Breakdown::Districts);
        MessageDouble boxes;
        QStringList said;
        QStringList firstYear;
        // The result window is inspected while it is open. The box texts raised so far are split
        // into lines, and the 2024 cells are collected. The window is then rejected so runCurrent
        // can return.
        onNextWindow<PokasResultWindow>([&](PokasResultWindow* r) {
            said = boxes.texts().join(QLatin1Char('\n')).split(QLatin1Char('\n'));
            for (const QTAB& q : r->result().rows)
                firstYear << q.DATA[0];
            r->reject();
        });
        w.runCurrent();
        QVERIFY2(said.contains(QStringLiteral("Нет отчетов формы 30 за 2024 год")),
                 qPrintable(said.join('|')));
        QVERIFY(!firstYear.isEmpty());
        // Joining every first-year cell gives empty text only if each 2024 cell is empty. The
        // check before this makes sure there were rows at all. Only one box is raised in total.
        QCOMPARE(firstYear.join(QString()), QString());
        QCOMPARE(boxes.count(), 1);
    }

    void rowChoice()
    {
        MessageDouble boxes;
        const QST entry;
        SelectPokasRowsWindow w({row(1, "Всего"), row(2, "Инфекции"), row(9001, "Доп.")}, entry);
        shoot(w, "pokas-rows");
        // With no current cell, accept shows the prompt and leaves the dialog not accepted.
        child<QTableWidget>(w, "?QSTR")->setCurrentCell(-1, -1);
        w.accept();
        QCOMPARE(boxes.texts(), QStringList{"Укажите строку"});
        QCOMPARE(w.result(), int(QDialog::Rejected));
        // MARKSTR switches to marking. chooseCurrent on row 1 toggles its mark, and accept then
        // yields a marked choice holding only that row, code 2.
        child<QCheckBox>(w, "?MARKSTR")->setChecked(true);
        QVERIFY(child<QPushButton>(w, "?MARKSTRALL")->isEnabled());
        child<QTableWidget>(w, "?QSTR")->setCurrentCell(1, 0);
        w.chooseCurrent(); // toggles the mark
        QCOMPARE(w.rows()[1].O, QStringLiteral("o"));
        w.accept();
        const RowChoice c = w.choice();
        QVERIFY(c.marked);
        QCOMPARE(c.rows.size(), 1u);
        QCOMPARE(c.rows[0].UNICOD, 2);

        // After markAll, unchecking MARKSTR drops the marks. Choosing row 1 then gives one
        // unmarked row with MARK 0.
        SelectPokasRowsWindow one({row(1, "Всего"), row(2, "Инфекции")}, entry);
        child<QCheckBox>(one, "?MARKSTR")->setChecked(true);
        one.markAll();
        child<QCheckBox>(one, "?MARKSTR")->setChecked(false); // clears the marks
        child<QTableWidget>(one, "?QSTR")->setCurrentCell(1, 0);
        one.chooseCurrent();
        QCOMPARE(one.choice().rows.size(), 1u);
        QVERIFY(!one.choice().marked);
        QCOMPARE(one.choice().rows[0].MARK, 0);
    }

    void columnChoice()
    {
        std::vector<dict::grafa> columns = m_store->columnsOf(12, 102);
        QCOMPARE(findColumnTitle(columns, 0, QStringLiteral("  Перв")), 4);
        QCOMPARE(findColumnTitle(columns, 0, QStringLiteral("перв")), -1);  // letter case counts
        QCOMPARE(findColumnTitle(columns, 2, QStringLiteral("Зарег")), -1); // from the current row down
        SelectPokasGrafaWindow w(columns, 2025);
        shoot(w, "pokas-columns");
        // The search lands on row 2, and choosing it gives column 3 with picture "@n9".
        child<QLineEdit>(w, "?POISK")->setText(QStringLiteral("Детское"));
        w.find();
        QCOMPARE(w.currentRow(), 2);
        w.chooseCurrent();
        QCOMPARE(w.choice().column, 3);
        QCOMPARE(w.choice().picture, QStringLiteral("@n9"));
    }

    // The chain 101 (2025) -> 102 (2026) as a series by districts, with its graph and printout.
    void seriesOnTheSample()
    {
        // The runner computes without any window: a series from the context year 2025 to year2
        // 2026 by districts, for row 1 and column 4. compute returns an empty optional when there
        // is no result, and anything it meets goes to notes.
        PokasRunner runner(*m_store, m_reference, context(), {});
        PokasRunOptions o;
        o.series = true;
        o.breakdown = Breakdown::Districts;
        o.year2 = 2026;
        QS chosen;
        chosen.UNICOD = 1;
        chosen.NAME = QStringLiteral("Зарегистрировано заболеваний – всего");
        PokasNotes notes;
        std::optional<PokasResult> r =
            runner.compute(*m_store->entry(101), o, chosen,
                           {4, QStringLiteral("1@n9.1"), QStringLiteral("на 1000")}, false, notes);
        QVERIFY(r);
        QCOMPARE(r->seriesYears, std::vector<int>({2025, 2026}));
        // 14 district rows, and cellValue must read a number from both year cells of each.
        QCOMPARE(r->rows.size(), 14u);
        for (const QTAB& q : r->rows)
            QVERIFY2(cellValue(q.DATA[0]) && cellValue(q.DATA[1]), qPrintable(q.REG));
        PokasResultWindow w(m_settings, *r, m_settings.programFolder);
        // The graph is switched on and a cell in row 2 is made current, so the picture shows that
        // row's line.
        child<QCheckBox>(w, "?GRAFIK")->setChecked(true);
        w.table()->setCurrentCell(2, 2);
        shoot(w, "pokas-series-sample");
        pdf(*r, "pokas-series");
    }

    // "Ранг" ranks the column clicked before: the cells read as numbers (cut to 2 places, a
    // fraction as 0), the district codes only by districts, the totals known without them.
    void rankOfAClickedColumn_data()
    {
        QTest::addColumn<int>("breakdown");
        QTest::addColumn<bool>("districts");
        QTest::newRow("districts") << int(Breakdown::Districts) << true;
        QTest::newRow("institutions") << int(Breakdown::Institutions) << false;
    }
    void rankOfAClickedColumn()
    {
        QFETCH(int, breakdown);
        QFETCH(bool, districts);
        // The result is built by hand. Data column 1 has a picture and title. There are four rows:
        // two districts, then "ВСЕГО " with number 250 and "Всего" with 20000.
        PokasResult r;
        r.breakdown = Breakdown(breakdown);
        r.year = 2026;
        r.columnCount = 2;
        r.windowTitle = QStringLiteral("Заболеваемость:Всего. Заречная область");
        r.columns.picture[1] = QStringLiteral("@n9.2");
        r.columns.NAME[1] = QStringLiteral("на 1000 населения");
        r.listColumns = {{9, "N"}, {45, "РЕГИОН"}, {36, "a"}, {36, "b"}};
        // The values are read as numbers: "17,256" is cut to 17.25, not rounded, and the fraction
        // "  3/40" reads as 0.
        const std::vector<std::tuple<const char*, int, const char*>> rows{{"Береговой", 1, "17,256"},
                                                                          {"Заозерный", 2, "  3/40"},
                                                                          {"ВСЕГО ", 250, "20,5"},
                                                                          {"Всего", 20000, "20,5"}};
        for (const auto& [name, number, value] : rows) {
            QTAB q;
            q.REG = QString::fromUtf8(name);
            q.NUMBER = number;
            q.DATA[1] = QString::fromUtf8(value);
            r.rows.push_back(q);
        }
        PokasResultWindow w(m_settings, r, m_settings.programFolder);
        std::optional<svod::RangSource> got;
        w.rank = [&](const svod::RangSource& s) { got = s; };
        MessageDouble boxes;
        auto* rank = child<QPushButton>(w, "?RANG1");
        // Pressing before any column was clicked only shows the prompt, and the rank callback
        // stays uncalled.
        rank->click();
        QCOMPARE(boxes.texts(), QStringList{"Выберите мышкой колонку\n(двойное нажатие левой кнопки мыши)"});
        QVERIFY(!got);
        w.show();
        // A real mouse click needs the window shown. Table column 4 of row 0 picks data column 1,
        // whose picture and title the rank source carries.
        const QRect cell = w.table()->visualItemRect(w.table()->item(0, 4));
        QTest::mouseClick(w.table()->viewport(), Qt::LeftButton, {}, cell.center());
        rank->click();
        QVERIFY(got);
        QCOMPARE(got->districts, districts);
        QCOMPARE(got->year, 2026);
        QCOMPARE(got->title, r.windowTitle);
        QCOMPARE(got->picture, QStringLiteral("@n9.2"));
        QCOMPARE(got->columnTitle, QStringLiteral("на 1000 населения"));
        QCOMPARE(int(got->rows.size()), 4);
        // Row 0 holds 17.25, and the same value is written into the result's RANG. Row 1 is zero
        // with district 2, and the row named "Всего" is flagged as a total.
        QCOMPARE(got->rows[0].value, platform::Decimal::parse("17.25"));
        QCOMPARE(got->rows[1].value, platform::Decimal());
        QCOMPARE(got->rows[1].district, 2);
        QCOMPARE(got->rows[3].total, true);
        QCOMPARE(w.result().rows[0].RANG, platform::Decimal::parse("17.25"));
        // What the rank table makes of it: by districts the total row 250 is the region's
        // value; without codes the two totals set no range.
        const svod::RankTable t(*got);
        // Both totals stay out of the maximum, so it is 17.25 from Береговой.
        QCOMPARE(t.regional(), districts ? platform::Decimal::parse("20.5") : platform::Decimal());
        QCOMPARE(t.maximum(), platform::Decimal::parse("17.25"));
    }

    void resultFilters()
    {
        PokasResult r;
        r.breakdown = Breakdown::Rows;
        r.columnCount = 2;
        r.listColumns = {{9, "N"}, {45, "Название"}, {36, "a"}, {36, "b"}};
        // Rows 1 and 3 (even i) carry "1,5" in DATA[1], while rows 2 and 4 are left empty.
        for (int i = 0; i < 4; ++i) {
            QTAB q;
            q.CODSTR = QString::number(i + 1);
            q.REG = QStringLiteral("Строка %1").arg(i + 1);
            if (i % 2 == 0)
                q.DATA[1] = QStringLiteral("1,5");
            r.rows.push_back(q);
        }
        PokasResultWindow w(m_settings, r, m_settings.programFolder);
        // A result by rows shows neither the rank button nor the graph switch.
        QVERIFY(!child<QAbstractButton>(w, "?RANG1")->isVisibleTo(&w));
        QVERIFY(!child<QCheckBox>(w, "?GRAFIK")->isVisibleTo(&w));
        // CHECK2 drops the two rows with empty data and then turns itself off.
        child<QCheckBox>(w, "?CHECK2")->setChecked(true);
        QCOMPARE(w.result().rows.size(), 2u);
        QVERIFY(!child<QCheckBox>(w, "?CHECK2")->isEnabled());
        // With row marks on, the second remaining row is "Строка 3". Marking it and keeping the
        // marked rows leaves just that one.
        child<QCheckBox>(w, "?OTM_STROK")->setChecked(true);
        w.table()->item(1, 0)->setCheckState(Qt::Checked);
        w.keepMarkedRows();
        QCOMPARE(w.result().rows.size(), 1u);
        QCOMPARE(w.result().rows[0].REG, QStringLiteral("Строка 3"));
    }

    // The graph: the range from 0, a line at value 0, others grey and thin, the current row
    // red and thick; with a negative value only the current row.
    void seriesGraph_data()
    {
        // "4,5" keeps both row lines. "-2" leaves only the current row's line and pulls the axis
        // below zero.
        QTest::addColumn<QString>("second"); // the second row's second year
        QTest::addColumn<int>("rowLines");
        QTest::addColumn<double>("minimum");
        QTest::newRow("all positive") << "4,5" << 2 << 0.0;
        QTest::newRow("a negative value") << "-2" << 1 << -2.0;
    }
    void seriesGraph()
    {
        QFETCH(QString, second);
        PokasResult r;
        r.breakdown = Breakdown::Districts;
        r.seriesYears = {2025, 2026};
        r.columnCount = 2;
        r.titles[0] = QStringLiteral("2025г.");
        r.titles[1] = QStringLiteral("2026г.");
        r.listColumns = {{9, "N"}, {45, "РЕГИОН"}, {40, "2025г."}, {40, "2026г."}};
        QTAB a, b;
        a.REG = QStringLiteral("Береговой");
        a.DATA[0] = QStringLiteral("17,2");
        a.DATA[1] = QStringLiteral("18,4");
        b.REG = QStringLiteral("Заозерный");
        b.DATA[0] = QStringLiteral("3");
        b.DATA[1] = second;
        r.rows = {a, b};
        PokasResultWindow w(m_settings, r, m_settings.programFolder);
        child<QCheckBox>(w, "?GRAFIK")->setChecked(true);
        // Row 1 is Заозерный, whose first point is 3, so its line is the red one.
        w.table()->setCurrentCell(1, 2);
        QChart* chart = w.graph()->chart();
        int red = 0, grey = 0, zero = 0;
        // Each series is sorted by its pen: red is the current row, grey of width 1 is another
        // row, and a two-point line lying on y = 0 is the zero line.
        for (QAbstractSeries* s : chart->series()) {
            auto* l = static_cast<QLineSeries*>(s);
            if (l->pen().color() == Qt::red) {
                ++red;
                QCOMPARE(l->points().front().y(), 3.0); // the current row
            } else if (l->pen().color() == QColor(128, 128, 128) && l->pen().width() == 1)
                ++grey;
            else if (l->points().size() == 2 && l->points()[0].y() == 0 && l->points()[1].y() == 0)
                ++zero;
        }
        QCOMPARE(red, 1);
        QCOMPARE(red + grey, fetch<int>("rowLines"));
        QCOMPARE(zero, 1);
        auto* y = static_cast<QValueAxis*>(chart->axes(Qt::Vertical).front());
        const double minimum = fetch<double>("minimum");
        // With all values positive the axis starts at exactly 0. With -2 it reaches at least -2.
        // The top must cover 18.4, the largest value.
        QVERIFY(y->min() <= minimum && (minimum < 0 || y->min() == 0));
        QVERIFY(y->max() >= 18.4);
        // A redraw for another row gives the axes of the last one back.
        QList<QPointer<QAbstractAxis>> drawn;
        for (QAbstractAxis* a : chart->axes())
            drawn << a;
        w.table()->setCurrentCell(0, 2);
        QCOMPARE(chart->axes().size(), 2);
        for (const QPointer<QAbstractAxis>& a : drawn)
            QVERIFY(!a);
        shoot(w, second == "-2" ? "pokas-graph-negative" : "pokas-graph");
    }
};

QTEST_MAIN(TestViewPokasWindow)
#include "tst_viewpokaswindow.moc"
