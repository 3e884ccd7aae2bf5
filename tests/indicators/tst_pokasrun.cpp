// The runs of the indicator window: the list, the series plans along continuation chains,
// one year, two years, a series, the batches of marked rows and indicators, and the rank
// column.

#include "PokasFixture.h"
#include "support/MessageDouble.h"

#include "indicators/PokasRun.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace indicators;
using pokasfixture::fetch;
using pokasfixture::namel;

namespace {

// A catalogue entry of form 12 valid from first to last. continuation is the id written to TWO, 0
// for none, and type goes to TYPE.
QST link(int id, int first, int last, int continuation = 0, int type = 0, const char* name = "")
{
    QST e;
    e.UNICODT = id;
    e.CODFORM = 12;
    e.YEAR1 = first;
    e.YEAR2 = last;
    e.TWO = continuation;
    e.TYPE = type;
    e.NAME = QString::fromUtf8(name);
    return e;
}

// The rate per 1000 (indicator 1, 2025) continues the rate per 100 (indicator 2, 2024);
// indicator 3 (type 2) is the children's share of the cases.
const char* const Catalogue = "table tabl\nUNICODT|CODFORM|CODTABL|A|TYPE|SM|NAMEL|NAME\n";

const char* const Columns = R"(table grafa
CODFORM|CODTABL|COD|FORMAT|L|NAMEL|NAME
12|1|1|@n7|6|случаев|Число случаев
12|1|2|@n9|8|население|Население
12|1|3|1@n7.1|7|на 1000|Заболеваемость на 1000
12|2|1|@n7|6|случаев|Число случаев
12|2|2|@n9|8|население|Население
12|2|3|1@n7.1|7|на 100|Заболеваемость на 100
12|3|1|@n7|6|всего|Всего
12|3|2|@n7|6|дети|Дети
12|3|3|@n7.1|6|доля|Доля детей
)";

// Terms for indicators 1, 2 and 3, grouped by UNICODP. Indicators 1 and 2 match except that HISLO
// holds 1000 for the first and 100 for the second, in line with their rate columns. Indicator 3
// uses 100 too.
const char* const Terms = R"(table Pokas
UNICOD|UNICODP|NUM|CODFORM|CODTABL|UNICODSTR|CODGR|HISLO|SNAK|CODGRP
1|1|0|12|1000|0|1|0|0|1
2|1|0|999|1|1|1|0|0|2
3|1|1|0|0|0|1|0|1|3
4|1|2|0|0|0|0|1000|3|3
5|1|3|0|0|0|2|0|4|3
11|2|0|12|1000|0|1|0|0|1
12|2|0|999|1|1|1|0|0|2
13|2|1|0|0|0|1|0|1|3
14|2|2|0|0|0|0|100|3|3
15|2|3|0|0|0|2|0|4|3
21|3|0|12|1000|0|1|0|0|1
22|3|0|12|1000|0|2|0|0|2
23|3|1|0|0|0|2|0|1|3
24|3|2|0|0|0|0|100|3|3
25|3|3|0|0|0|1|0|4|3
)";

// Builds the three-indicator installation, then records every hook the runner calls: the rows
// offered, the results shown, and the batch results with their row titles and finish count.
struct Fixture
{
    pokasfixture::Installation inst;
    std::unique_ptr<PokasStore> store;
    PokasReference reference;
    PokasNotes notes;
    std::vector<PokasResult> shown;
    std::vector<PokasResult> batch;
    std::vector<QString> batchRowTitles;
    int batchesFinished = 0;
    RowChoice rowChoice;
    std::function<ColumnChoice(const QST&)> columnChoice = [](const QST&) {
        return ColumnChoice{3, QStringLiteral("1@n7.1"), QStringLiteral("Заболеваемость")};
    };
    std::vector<std::vector<QS>> rowsOffered;
    QStringList boxesBeforeResult; // what had been said when the result was shown
    // Set only by notesBeforeTheResult. When set, show copies the messages said so far.
    const MessageDouble* boxes = nullptr;

    // Each put appends the result and its row title. finish counts the batches closed, so a test
    // can check that one sheet was made.
    struct Output : PokasBatchOutput
    {
        Fixture* f;
        explicit Output(Fixture* fixture) : f(fixture) {}
        void put(const PokasResult& r, bool) override
        {
            f->batch.push_back(r);
            f->batchRowTitles.push_back(r.rowTitle);
        }
        void finish() override { ++f->batchesFinished; }
    };

    // Writes the catalogue, columns and terms, builds the installation, then opens the store and
    // reference on it. The reference must be read after build().
    Fixture()
    {
        inst.set("TablP.dat.tbl", QString::fromUtf8(Catalogue) + "1|12|1|3|0|0|" + namel(2025, 2025) +
                                      "|Заболеваемость\n2|12|2|3|0|0|" + namel(2024, 2024, {}, 1) +
                                      "|Заболеваемость (по 2024)\n3|12|3|3|2|0|" + namel(2024, 2025) +
                                      "|Доля детей\n");
        inst.set("GrafaP.dat.tbl", QString::fromUtf8(Columns));
        inst.set("POKAS.tbl", QString::fromUtf8(Terms));
        inst.build();
        store = std::make_unique<PokasStore>(inst.path());
        reference = readPokasReference(inst.path());
    }

    // A fresh runner for form 12 in the given year, wired to this fixture's hooks. Runners share
    // the fixture's store and reference.
    PokasRunner runner(int year = 2025)
    {
        PokasContext c;
        c.programFolder = inst.path();
        c.form = 12;
        c.year = year;
        c.selectionTitle = QStringLiteral("Заречная область");
        PokasRunHooks h;
        // Records the rows offered and answers with the preset rowChoice.
        h.chooseRows = [this](const std::vector<QS>& rows, const QST&) {
            rowsOffered.push_back(rows);
            return rowChoice;
        };
        h.chooseColumn = [this](const QST& e) { return columnChoice(e); };
        h.show = [this](PokasResult& r) {
            shown.push_back(r);
            if (boxes)
                boxesBeforeResult = boxes->texts();
        };
        h.batchOutput = [this]() { return std::make_unique<Output>(this); };
        return PokasRunner(*store, reference, c, h);
    }

    QST entry(int id) { return *store->entry(id); }
};

// One string per row: code, a space, name, a colon, then r.cells() cells joined by "|". An empty
// cell leaves nothing between bars.
QStringList rowsOf(const PokasResult& r)
{
    QStringList out;
    for (const QTAB& q : r.rows) {
        QStringList cells;
        for (int c = 0; c < r.cells(); ++c)
            cells << q.DATA[c];
        out << q.CODSTR + QLatin1Char(' ') + q.REG + QLatin1Char(':') + cells.join(QLatin1Char('|'));
    }
    return out;
}

// A series by districts up to `year2`.
PokasRunOptions seriesByDistricts(int year2)
{
    PokasRunOptions o;
    o.series = true;
    o.breakdown = Breakdown::Districts;
    o.year2 = year2;
    return o;
}

// Row 1 "Всего" of the rows window, used as the chosen row in most runs.
QS rowOne()
{
    QS q;
    q.UNICOD = 1;
    q.CODNAS = 1;
    q.NAME = QStringLiteral("Всего");
    q.MKB = QStringLiteral("A00-T98");
    return q;
}

} // namespace

class TestPokasRun : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each link is four numbers: id, first year, last year and continuation. "plan" lists year:id
    // pairs, and "end" is the year2 expected after planning.
    void seriesPlans_data()
    {
        QTest::addColumn<QList<int>>("links"); // id, first, last, continuation; four per link
        QTest::addColumn<int>("year1");
        QTest::addColumn<int>("year2");
        QTest::addColumn<bool>("keepYear1");
        QTest::addColumn<QString>("plan"); // year:id ...
        QTest::addColumn<int>("end");
        QTest::addColumn<QStringList>("notes");
        // Indicator 1 covers 2000-2004 and continues into 2 for 2005-2009. Asked for 1996-2010,
        // the plan starts at 2000 and ends at 2009.
        QTest::newRow("a chain without a further continuation")
            << QList<int>{1, 2000, 2004, 2, 2, 2005, 2009, 0} << 1996 << 2010 << false
            << "2000:1 2001:1 2002:1 2003:1 2004:1 2005:2 2006:2 2007:2 2008:2 2009:2" << 2009
            << QStringList{};
        QTest::newRow("no continuation: the last year")
            << QList<int>{1, 2000, 2002, 0} << 1996 << 2010 << false << "2000:1 2001:1 2002:1" << 2002
            << QStringList{};
        QTest::newRow("the typed first year kept") << QList<int>{1, 2000, 2002, 0} << 1999 << 2000 << true
                                                   << "1999:1 2000:1" << 2000 << QStringList{};
        QTest::newRow("a missing continuation")
            << QList<int>{1, 2000, 2001, 9} << 2000 << 2005 << false << "2000:1 2001:1" << 2001
            << QStringList{"Ошибка в конструкторе 9"};
        QTest::newRow("a cycle") << QList<int>{1, 2000, 2000, 2, 2, 2001, 2001, 1} << 2000 << 2005 << false
                                 << "2000:1 2001:2" << 2001
                                 << QStringList{
                                        "Ошибка в конструкторе: цепочка продолжений замкнута (1 → 2 → 1)"};
        // A plan over 1996-2020 would hold 25 years. Only the first 20, 1996 to 2015, are kept,
        // with a note naming both ranges.
        QTest::newRow("25 years keep 20")
            << QList<int>{1, 1990, 2030, 0} << 1996 << 2020 << false
            << "1996:1 1997:1 1998:1 1999:1 2000:1 2001:1 2002:1 2003:1 2004:1 2005:1 2006:1 2007:1 2008:1 "
               "2009:1 2010:1 2011:1 2012:1 2013:1 2014:1 2015:1"
            << 2015
            << QStringList{"В динамическом ряду не больше 20 лет: показаны 1996-2015 гг. из 1996-2020"};
        QTest::newRow("an end before the start")
            << QList<int>{1, 2000, 2004, 0} << 2003 << 2001 << false << "" << 2001 << QStringList{};
    }
    // The lookup returns nullopt for an id not in the links. That is how continuation 9 turns into
    // a note.
    void seriesPlans()
    {
        const QList<int> l = fetch<QList<int>>("links");
        std::map<int, QST> links;
        // Stepping by four and checking i + 3 stops on a trailing incomplete group.
        for (int i = 0; i + 3 < l.size(); i += 4)
            links[l[i]] = link(l[i], l[i + 1], l[i + 2], l[i + 3]);
        int year1 = fetch<int>("year1");
        int year2 = fetch<int>("year2");
        PokasNotes notes;
        const auto plan = planSeries(
            links.at(l[0]), year1, year2,
            [&](int id) { return links.count(id) ? std::optional<QST>(links[id]) : std::nullopt; },
            fetch<bool>("keepYear1"), notes);
        QStringList got;
        for (const SeriesYear& s : plan)
            got << QStringLiteral("%1:%2").arg(s.year).arg(s.link.UNICODT);
        QCOMPARE(got.join(QLatin1Char(' ')), fetch<QString>("plan"));
        // year2 is compared afterwards, so planSeries reports the plan's end through it. When the
        // end comes before the start, year2 stays 2001 and the plan is empty.
        QCOMPARE(year2, fetch<int>("end"));
        QCOMPARE(notes.lines(), fetch<QStringList>("notes"));
    }

    // Expected ids come in list order. Entry 5 is moved to form 11 and comes first wherever it is
    // listed.
    void indicatorList_data()
    {
        QTest::addColumn<bool>("series");
        QTest::addColumn<bool>("marking");
        QTest::addColumn<int>("breakdown");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QStringList>("notes");
        QTest::newRow("valid in the shown year")
            << false << false << 2 << QList<int>{5, 1, 3} << QStringList{};
        QTest::newRow("a series lists the first link of a chain")
            << true << false << 2 << QList<int>{5, 3, 7} << QStringList{};
        QTest::newRow("marking by districts leaves out type 2")
            << false << true << 1 << QList<int>{5, 1} << QStringList{};
        QTest::newRow("marking by rows leaves out type 1")
            << false << true << 2 << QList<int>{1, 3} << QStringList{};
    }
    // In 2005, without a series, 2 (from 2010) and 7 (to 2004) are not valid. A series lists only
    // 7 for its chain 7→1→2. Marking by districts drops type 2 (id 3), and marking by rows drops
    // type 1 (id 5).
    void indicatorList()
    {
        // 7 (2000-2004) -> 1 (2005-2009) -> 2 (2010-2020); 3 and 5 stand alone; 5 is of type 1.
        const std::vector<QST> catalogue = {link(1, 2005, 2009, 2, 0, "Б"), link(2, 2010, 2020, 0, 0, "А"),
                                            link(3, 2005, 2020, 0, 2, "В"), link(5, 2005, 2005, 0, 1, "Г"),
                                            link(7, 2000, 2004, 1, 0, "Д")};
        PokasRunOptions o;
        o.series = fetch<bool>("series");
        o.breakdown = Breakdown(fetch<int>("breakdown"));
        o.year1 = 1996;
        o.year2 = 2024;
        PokasNotes notes;
        QList<int> ids;
        std::vector<QST> sorted = catalogue;
        sorted[3].CODFORM = 11; // another form comes first
        for (const QST& e : FillPokasList(sorted, o, 2005, fetch<bool>("marking"), notes))
            ids << e.UNICODT;
        QCOMPARE(ids, fetch<QList<int>>("ids"));
        QCOMPARE(notes.lines(), fetch<QStringList>("notes"));
    }

    // A chain that comes back to its start keeps the start and names the ids.
    void indicatorListWithACycle()
    {
        // The chain 1 → 2 → 1 is listed once under its first id. The note names each id of the
        // loop.
        PokasRunOptions o;
        o.series = true;
        o.year1 = 2000;
        o.year2 = 2010;
        PokasNotes notes;
        const std::vector<QST> list = FillPokasList(
            {link(1, 2000, 2004, 2, 0, "А"), link(2, 2005, 2009, 1, 0, "Б")}, o, 2005, false, notes);
        QCOMPARE(list.size(), 1u);
        QCOMPARE(list[0].UNICODT, 1);
        QCOMPARE(notes.lines(),
                 QStringList{"Ошибка в конструкторе: цепочка продолжений замкнута (1 → 2 → 1)"});
    }

    // Clicked counts list columns, and the data cells start at 3. Single year: clicked 4 is cell 2
    // "Население". Two years: clicked 5 is cell 3, the year before's population, and clicked 8 is
    // cell 6, the shown year's rate. Clicks on the name column or past the cells give no rank
    // column.
    void rankColumns_data()
    {
        QTest::addColumn<int>("mode"); // 0 single, 1 two years, 2 series
        QTest::addColumn<int>("clicked");
        QTest::addColumn<int>("cell"); // 0: none
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("title");
        QTest::newRow("name column") << 0 << 2 << 0 << ""
                                     << "";
        QTest::newRow("single year") << 0 << 4 << 2 << "@n9"
                                     << "Население";
        QTest::newRow("past the cells") << 0 << 6 << 0 << ""
                                        << "";
        QTest::newRow("two years: the year before") << 1 << 5 << 3 << "@n9"
                                                    << "2024г. Население";
        QTest::newRow("two years: the shown year") << 1 << 8 << 6 << "@n7.1"
                                                   << "2025г. Заболеваемость";
        // In a series, the picture is the chosen picture without its leading "1", "@n7.2", and the
        // title is the year.
        QTest::newRow("series: the chosen picture, the year") << 2 << 4 << 2 << "@n7.2"
                                                              << "2024г.";
    }
    void rankColumns()
    {
        PokasResult r;
        r.year = 2025;
        r.columnCount = 3;
        r.columns.picture = {QStringLiteral("@n7"), QStringLiteral("@n9"), QStringLiteral("@n7.1")};
        r.columns.NAME = {QStringLiteral("Случаи"), QStringLiteral("Население"),
                          QStringLiteral("Заболеваемость")};
        r.titles = r.columns.NAME;
        const int mode = fetch<int>("mode");
        r.twoYears = mode == 1;
        if (mode == 2) {
            r.seriesYears = {2023, 2024};
            r.columnCount = 2;
            r.titles[0] = QStringLiteral("2023г.");
            r.titles[1] = QStringLiteral("2024г.");
            r.chosenPicture = QStringLiteral("1@n7.2");
        }
        const std::optional<RankColumn> c = rankColumn(r, fetch<int>("clicked"));
        QCOMPARE(c ? c->cell : 0, fetch<int>("cell"));
        if (c) {
            QCOMPARE(c->picture, fetch<QString>("picture"));
            QCOMPARE(c->title, fetch<QString>("title"));
        }
    }

    // The third decimal is dropped, not rounded up: "12,345" gives 12.34 and "-0,009" gives zero.
    // A fraction such as "12/40" and an empty string both give zero.
    void rankValues()
    {
        QCOMPARE(rankValue(QStringLiteral("12,345")), platform::Decimal::parse(QStringLiteral("12.34")));
        QCOMPARE(rankValue(QStringLiteral("-0,009")), platform::Decimal());
        QCOMPARE(rankValue(QStringLiteral("  12/40")), platform::Decimal());
        QCOMPARE(rankValue(QStringLiteral("7")), platform::Decimal(7));
        QCOMPARE(rankValue(QString()), platform::Decimal());
    }

    // By districts: the row window offers the table's rows, the chosen one is computed.
    void oneYearByDistricts()
    {
        Fixture f;
        f.rowChoice.rows = {rowOne()};
        PokasRunner runner = f.runner();
        PokasRunOptions o;
        o.breakdown = Breakdown::Districts;
        runner.run(f.entry(1), o, f.notes);
        QCOMPARE(f.rowsOffered.size(), 1u);
        QCOMPARE(f.rowsOffered[0].size(), 3u);
        QCOMPARE(f.rowsOffered[0][2].POL, QStringLiteral("м"));
        QCOMPARE(f.shown.size(), 1u);
        const PokasResult& r = f.shown[0];
        QCOMPARE(rowsOf(r), QStringList({"1 Береговой:170|10000|17,0", "2 Заозерный:80|8000|10,0",
                                         "3 г. Заречный:200|40000|5,0", " ВСЕГО :450|58000|7,8",
                                         " По районам:250|18000|13,9"}));
        QCOMPARE(r.windowTitle, QStringLiteral("Заболеваемость:Всего A00-T98. Заречная область"));
        QCOMPARE(r.listColumns.size(), 5u);
        QVERIFY(f.notes.isEmpty());
    }

    // A run with an empty entry, then a type-1 indicator by rows, each stops with its message.
    // Neither shows a result.
    void checksBeforeARun()
    {
        Fixture f;
        PokasRunner runner = f.runner();
        PokasRunOptions o;
        MessageDouble boxes;
        runner.run(QST{}, o, f.notes);
        QST typeOne = f.entry(1);
        typeOne.TYPE = 1;
        o.breakdown = Breakdown::Rows;
        runner.run(typeOne, o, f.notes);
        QCOMPARE(boxes.texts(), QStringList({"Выберите показатель.",
                                             "Данный показатель считается только в разрезе \"РАЙОНОВ\" и "
                                             "\"ЛПУ\"\nВыберите разрез."}));
        QVERIFY(f.shown.empty());
    }

    // A type 2 indicator asked by districts is computed by rows, without a row choice.
    void typeTwoByRows()
    {
        Fixture f;
        PokasRunner runner = f.runner();
        PokasRunOptions o;
        o.breakdown = Breakdown::Districts;
        runner.run(f.entry(3), o, f.notes);
        QVERIFY(f.rowsOffered.empty());
        QCOMPARE(f.shown.at(0).breakdown, Breakdown::Rows);
        QCOMPARE(rowsOf(f.shown[0]), QStringList({"1.0 Всего:450|185|41,1", "2.0 Инфекционные:42|14|33,3",
                                                  "3.0 Новообразования(м):7||"}));
    }

    // The first year of indicator 1 takes indicator 2, which it continues, for the year
    // before; a row of that year only comes marked with "*".
    void twoYearsOnTheFirstYear()
    {
        Fixture f;
        PokasRunner runner = f.runner();
        PokasRunOptions o;
        o.twoYears = true;
        runner.run(f.entry(1), o, f.notes);
        const PokasResult& r = f.shown.at(0);
        QCOMPARE(r.cells(), 6);
        QCOMPARE(
            rowsOf(r),
            QStringList({"1.0 Всего:310|450|57000|58000|0,5|7,8", "2.0 Инфекционные:|42|57000|58000||0,7",
                         "3.0 Новообразования(м):|7||58000||0,1", "*4.0 Болезни крови:6||57000||0,01|"}));
        QCOMPARE(r.listColumns[2].caption, QStringLiteral("2024случаев"));
    }

    // A series along the chain 2 (2024) -> 1 (2025), the chosen column in every year.
    void seriesAlongTheChain()
    {
        Fixture f;
        f.rowChoice.rows = {rowOne()};
        PokasRunner runner = f.runner();
        PokasRunOptions o = seriesByDistricts(2030);
        runner.run(f.entry(2), o, f.notes);
        QCOMPARE(o.year1, 2024);
        QCOMPARE(o.year2, 2025);
        const PokasResult& r = f.shown.at(0);
        QCOMPARE(r.seriesYears, std::vector<int>({2024, 2025}));
        QCOMPARE(r.titles[1], QStringLiteral("2025г."));
        QCOMPARE(rowsOf(r),
                 QStringList({"1 Береговой:1,0|17,0", "2 Заозерный:0,9|10,0", "3 г. Заречный:0,4|5,0",
                              " ВСЕГО :0,5|7,8", " По районам:0,9|13,9"}));
        QVERIFY(f.notes.isEmpty());
    }

    // When the column choice returns an empty ColumnChoice, the series stops before any result.
    void noColumnChosenNoSeries()
    {
        Fixture f;
        f.columnChoice = [](const QST&) { return ColumnChoice{}; };
        PokasRunner runner = f.runner();
        PokasRunOptions o;
        o.series = true;
        runner.run(f.entry(1), o, f.notes);
        QVERIFY(f.shown.empty());
    }

    // Marked rows: one result per row into one sheet, each titled by its row.
    void batchOfMarkedRows()
    {
        Fixture f;
        QS two = rowOne();
        two.UNICOD = 2;
        two.NAME = QStringLiteral("Инфекционные");
        f.rowChoice.rows = {rowOne(), two};
        f.rowChoice.marked = true;
        PokasRunner runner = f.runner();
        PokasRunOptions o;
        o.breakdown = Breakdown::Institutions;
        runner.run(f.entry(1), o, f.notes);
        QVERIFY(f.shown.empty());
        QCOMPARE(f.batchRowTitles, (std::vector<QString>{"Всего", "Инфекционные"}));
        QCOMPARE(f.batchesFinished, 1);
        QCOMPARE(f.batch[1].rows.back().REG, QStringLiteral("Всего"));
        QCOMPARE(f.batch[1].rows.back().DATA[0], QStringLiteral("42"));
    }

    // Marked indicators: one without a chosen column is left out, the others go out.
    void batchOfMarkedIndicators()
    {
        Fixture f;
        f.columnChoice = [](const QST& e) {
            return e.UNICODT == 3 ? ColumnChoice{}
                                  : ColumnChoice{3, QStringLiteral("@n7.1"), QStringLiteral("x")};
        };
        f.rowChoice.rows = {rowOne()};
        PokasRunner runner = f.runner();
        std::vector<QST> list = {f.entry(1), f.entry(3), f.entry(2)};
        list[0].MARK = list[1].MARK = 1;
        PokasRunOptions o;
        o.series = true;
        o.twoYears = true;
        o.year2 = 2025;
        o.breakdown = Breakdown::Districts;
        runner.runMarked(list, o, f.notes);
        QCOMPARE(f.batch.size(), 1u);
        QCOMPARE(f.batch[0].entry.UNICODT, 1);
        QVERIFY(!f.batch[0].twoYears);
        QCOMPARE(f.batchesFinished, 1);
    }

    // A year without its folder adds nothing and is told once; the rest of the run stands,
    // and nothing is made for that year.
    void yearWithoutFolder_data()
    {
        QTest::addColumn<bool>("series");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("two years") << false
                                   << QStringList({"1.0 Всего:|450||58000||7,8",
                                                   "2.0 Инфекционные:|42||58000||0,7",
                                                   "3.0 Новообразования(м):|7||58000||0,1"});
        QTest::newRow("series") << true
                                << QStringList({"1 Береговой:|17,0", "2 Заозерный:|10,0",
                                                "3 г. Заречный:|5,0", " ВСЕГО :|7,8", " По районам:|13,9"});
    }
    // Removes the 2024 folder. The missing year is then reported exactly once, as a message box or
    // a note. The folder must still be absent after the run.
    void yearWithoutFolder()
    {
        Fixture f;
        const QString folder = QDir(f.inst.path()).filePath("2024");
        QVERIFY(QDir(folder).removeRecursively());
        MessageDouble boxes;
        f.rowChoice.rows = {rowOne()};
        PokasRunner runner = f.runner();
        PokasRunOptions o;
        o.series = fetch<bool>("series");
        o.twoYears = !o.series;
        o.breakdown = o.series ? Breakdown::Districts : Breakdown::Rows;
        o.year1 = 2024;
        o.year2 = 2025;
        runner.run(f.entry(o.series ? 2 : 1), o, f.notes);
        QCOMPARE(f.shown.size(), 1u);
        QCOMPARE(rowsOf(f.shown[0]), fetch<QStringList>("rows"));
        QCOMPARE(boxes.texts() + f.notes.lines(), QStringList{"Нет папки 2024 года: год не считается"});
        QVERIFY(!QFileInfo::exists(folder));
    }

    // The run's notes come before its result window, not after it is closed: the 2024 column
    // of a series whose form has no reports that year is empty with a word.
    void notesBeforeTheResult()
    {
        Fixture f;
        QVERIFY(QFile::remove(QDir(f.inst.path()).filePath("2024/F0012.dat")));
        MessageDouble boxes;
        f.boxes = &boxes;
        f.rowChoice.rows = {rowOne()};
        PokasRunner runner = f.runner();
        PokasRunOptions o = seriesByDistricts(2025);
        runner.run(f.entry(2), o, f.notes);
        QCOMPARE(f.shown.size(), 1u);
        QCOMPARE(f.boxesBeforeResult, QStringList{"Нет отчетов формы 12 за 2024 год"});
        QCOMPARE(boxes.count(), 1);
        QVERIFY(f.notes.isEmpty());
    }

    // Id 9 has no terms in POKAS, so the run shows nothing and leaves the note "показатель не
    // введен".
    void indicatorWithoutTerms()
    {
        Fixture f;
        PokasRunner runner = f.runner();
        PokasRunOptions o;
        QST none = f.entry(1);
        none.UNICODT = 9;
        runner.run(none, o, f.notes);
        QVERIFY(f.shown.empty());
        QCOMPARE(f.notes.lines(), QStringList{"показатель не введен"});
    }
};

QTEST_GUILESS_MAIN(TestPokasRun)
#include "tst_pokasrun.moc"
