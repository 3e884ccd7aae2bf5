// The consolidation choice without its window: the list, its filters and marks, and what the
// buttons hand over.

#include "data/Reports.h"
#include "support/MessageDouble.h"
#include "support/TempFolder.h"
#include "svod/SwodListFixture.h"

#include <QTest>

using namespace svod;
using namespace swodfixture;

// Each slot builds a SelectSwodModel from the fixture's model() or from buildSwodList, then checks
// the marks, the counts or what handOff returns. The _data slots feed their namesakes through
// QFETCH, one row per case.
class TstSelectSwod : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listRows();
    void wrongDistrictsCollected();
    void regionMarks_data();
    void regionMarks();
    void initialMarksOfTheRegionCode();
    void twoKinds();
    void legalEntitiesJudgedByTheirParent_data();
    void legalEntitiesJudgedByTheirParent();
    void cityAndVillageChecks();
    void selectedKindsSurviveTheWholeRegion();
    void markAllDropsTheKinds();
    void nothingMarkedUnderAFilter_data();
    void nothingMarkedUnderAFilter();
    void handOffs_data();
    void handOffs();
    void indicatorsAskAboutTheMarks_data();
    void indicatorsAskAboutTheMarks();
    void populationHealthGetsTheChosenRegion();
    void setNameBecomesTheTitle();
    void rememberedInstitutionMarkedAgain();
    void submissionsOfTheFile();
};

void TstSelectSwod::listRows()
{
    platform::Diagnostics diagnostics;
    // The fixture's submissions, directory and NAMEOBL go in together, and the Diagnostics
    // collector gathers any complaint, which must stay empty here.
    const SwodList rows = buildSwodList(submissions(), directory(), NAMEOBL, diagnostics);
    // District, kind, name order, numbered from 1.
    QStringList order;
    // Positions in order match positions in rows, so the row lambda below can find a row by its
    // code with indexOf.
    for (const QS& r : rows)
        order << QString::number(r.COD);
    // Code 999 has no name, yet it sits between 103 and 201 inside its district's block. The
    // region rows 20000 and 20001 come last.
    QCOMPARE(order.join(' '), QString("101 102 103 999 201 202 5001 5002 15001 20000 20001"));
    QCOMPARE(rows.back().N, 11);
    const auto row = [&](int code) { return rows[std::size_t(order.indexOf(QString::number(code)))]; };
    const QS unit = row(102);
    QCOMPARE(unit.WHOD, 101);
    QCOMPARE(unit.PODH, 3);
    QCOMPARE(unit.VID1, 1);
    QCOMPARE(unit.SEL1, 1);
    QCOMPARE(unit.NAMESEL, QString("село"));
    QCOMPARE(unit.NAMEU, QString("Участковая"));
    // Row 103's village name ends in an asterisk, while row 102's does not.
    QCOMPARE(row(103).NAMESEL, QString("село*"));
    QCOMPARE(row(202).PODH, 1);
    QCOMPARE(row(20000).NAME, NAMEOBL);
    QCOMPARE(row(20000).NAMER, NAMEOBL);
    // The leading and trailing spaces in the names of row 20001 are kept exactly.
    QCOMPARE(row(20001).NAME, QString(" области"));
    QCOMPARE(row(20001).NAMER, QString("Районы "));
    const QS missing = row(999); // kept with its district, no name
    QCOMPARE(missing.NAMER, QString("Заозерный"));
    QVERIFY(missing.NAME.isEmpty());
    QCOMPARE(missing.VID1, 0);
    QCOMPARE(row(15001).NAMER, QString("???"));
    QVERIFY(diagnostics.isEmpty());

    // The kinds come from the rows. Five entries result, with the catch-all "Все виды ЛПУ" at
    // index 0.
    const SwodKinds kinds = buildSwodKinds(rows);
    QCOMPARE(int(kinds.size()), 5);
    QCOMPARE(kinds[0].NAME, QString("Все виды ЛПУ"));
    QCOMPARE(kinds[3].NAME, QString("Городская"));
}

void TstSelectSwod::wrongDistrictsCollected()
{
    platform::Diagnostics diagnostics;
    // Each pair is an institution code and a district. Only 101 and 102 disagree with the
    // directory's district, so only they are reported, in list order; 201 with district 2 passes
    // silently.
    const SwodList rows = buildSwodList({{101, 2}, {102, 2}, {201, 2}}, directory(), NAMEOBL, diagnostics);
    QCOMPARE(diagnostics.texts(), QStringList({"Неверен регион-код лпу101", "Неверен регион-код лпу102"}));
    // rows[0] is institution 101, the first in the list order.
    QCOMPARE(rows[0].CODREG, 2); // the row keeps the file's district
}

void TstSelectSwod::regionMarks_data()
{
    // An empty string means no row is marked. Otherwise the string holds the codes of the marked
    // rows in list order.
    QTest::addColumn<int>("region");
    QTest::addColumn<QString>("marked");
    QTest::newRow("0 the region clears the marks") << 0 << "";
    QTest::newRow("251 the districts") << 251 << "101 102 103 201 202 999";
    QTest::newRow("400 the cities") << 400 << "5001 5002 15001";
    QTest::newRow("500 municipal") << 500 << "101 102 103 201 15001";
    QTest::newRow("600 category 1") << 600 << "202 5002";
    QTest::newRow("district 2") << 2 << "201 202 999";
    QTest::newRow("city 101") << 101 << "5001 5002";
}

void TstSelectSwod::regionMarks()
{
    QFETCH(int, region);
    QFETCH(QString, marked);
    SelectSwodModel m = model();
    // The hand mark on 5001 comes before the region choice. Every expected set shows that choosing
    // a region replaces the marks rather than adding to them, e.g. 251 leaves 5001 unmarked.
    m.toggleMark(rowOf(m, 5001));
    if (region == 600) { // offered by no list: as the region code of a reload
        SwodRegions regions = m.regions();
        regions.push_back({"Первая категория", 600});
        m.setRegions(regions);
    }
    m.chooseRegion(regionIndexOf(m, region));
    QCOMPARE(swodfixture::marked(m.rows()), marked);
    // KOLOTM counts the marked rows. For example, region 251 marks six rows and gives 6.
    QCOMPARE(m.KOLOTM(), marked.isEmpty() ? 0 : int(marked.split(' ').size()));
    QCOMPARE(m.regionCode(), region);
}

void TstSelectSwod::initialMarksOfTheRegionCode()
{
    // A list loaded with a region code marks its rows; the whole-region reports never.
    QCOMPARE(marked(model(251).rows()), QString("101 102 103 201 202 999"));
    // District 1 marks its three institutions, and regionName resolves code 1 to the district's
    // name.
    QCOMPARE(marked(model(1).rows()), QString("101 102 103"));
    QCOMPARE(model(1).regionName(), QString("Береговой"));
}

void TstSelectSwod::twoKinds()
{
    SelectSwodModel m = model();
    // Choosing kind 1 with nothing else selected makes it the single kind code and marks its two
    // rows.
    m.chooseKind(kindIndexOf(m, 1));
    QCOMPARE(m.kindCode(), 1);
    QCOMPARE(m.kindsText(), QString(",ЦРБ"));
    QCOMPARE(marked(m.rows()), QString("101 201"));
    // A second kind is added to the first. The marks become the union, 101 201 plus 103 202 5002,
    // and kindCode drops to 0 because no single kind remains.
    m.chooseKind(kindIndexOf(m, 4));
    QCOMPARE(m.kindCode(), 0);
    QCOMPARE(m.kindsCount(), 2);
    QCOMPARE(m.kindsText(), QString(",ЦРБ,Поликлиника"));
    QCOMPARE(marked(m.rows()), QString("101 103 201 202 5002"));
    // Choosing a selected kind again removes it. The one kind left, 4, becomes the kind code
    // again, and its rows alone stay marked.
    m.chooseKind(kindIndexOf(m, 1)); // unselected again
    QCOMPARE(m.kindCode(), 4);
    QCOMPARE(marked(m.rows()), QString("103 202 5002"));
    // Index 0 is the catch-all kind. It clears the text, the count, every mark and every kind's
    // MARK flag.
    m.chooseKind(0); // "Все виды ЛПУ"
    QCOMPARE(m.kindsText(), QString("Все виды ЛПУ"));
    QCOMPARE(m.kindsCount(), 0);
    QCOMPARE(marked(m.rows()), QString());
    for (const QSV& k : m.kinds())
        QCOMPARE(k.MARK, 0);
}

void TstSelectSwod::legalEntitiesJudgedByTheirParent_data()
{
    QTest::addColumn<bool>("urlica");
    QTest::addColumn<QString>("byKind");
    QTest::addColumn<QString>("villagesOnly");
    QTest::newRow("own kind and mark") << false << "101 201"
                                       << "201";
    // In legal-entity mode, kind 1 also marks 102, whose WHOD is 101, along with 103 and 202. So a
    // row is judged by its parent's kind and not its own.
    QTest::newRow("the parent's") << true << "101 102 103 201 202"
                                  << "201 202";
}

void TstSelectSwod::legalEntitiesJudgedByTheirParent()
{
    QFETCH(bool, urlica);
    QFETCH(QString, byKind);
    QFETCH(QString, villagesOnly);
    SelectSwodModel m = model();
    m.setUrlica(urlica);
    m.chooseKind(kindIndexOf(m, 1));
    QCOMPARE(marked(m.rows()), byKind);
    m.setGorod(false); // marks there: only the rows in a city (by their own mark) go
    m.setSelo(false);
    m.setSelo(true); // on again: the filter pass, by the parent's mark in legal-entity mode
    QCOMPARE(marked(m.rows()), villagesOnly);
}

void TstSelectSwod::cityAndVillageChecks()
{
    SelectSwodModel m = model();
    // For comparison with the next steps, 101 stays marked because it is not a village row.
    m.setSelo(false); // nothing marked: the filter pass marks all but the village rows
    QCOMPARE(marked(m.rows()), QString("101 999 5001 5002 20000 20001"));
    m.setSelo(true);
    // District 2 marks 201 202 999 (see regionMarks), so the following setGorod(false) finds marks
    // to filter.
    m.chooseRegion(regionIndexOf(m, 2));
    m.setGorod(false); // rows marked: only the city rows are unmarked
    // None of the district's three rows is a city row, so the marks survive the city check being
    // cleared.
    QCOMPARE(marked(m.rows()), QString("201 202 999"));
    m.setSelo(false); // the village rows go, the unknown institution stays
    QCOMPARE(marked(m.rows()), QString("999"));
}

void TstSelectSwod::selectedKindsSurviveTheWholeRegion()
{
    // Two kinds leave no single kind code; choosing the whole region then must not drop them.
    SelectSwodModel m = model();
    m.chooseKind(kindIndexOf(m, 1));
    m.chooseKind(kindIndexOf(m, 4));
    m.chooseRegion(regionIndexOf(m, 2));
    // Region 2 is combined with both kinds. Row 999 has VID1 0 and matches neither kind, so only
    // 201 and 202 remain.
    QCOMPARE(marked(m.rows()), QString("201 202"));
    m.chooseRegion(regionIndexOf(m, 0));
    QCOMPARE(marked(m.rows()), QString("101 103 201 202 5002"));
    QCOMPARE(m.kindsCount(), 2);
}

void TstSelectSwod::markAllDropsTheKinds()
{
    SelectSwodModel m = model();
    m.chooseKind(kindIndexOf(m, 1));
    m.chooseKind(kindIndexOf(m, 4));
    // Marking everything clears the chosen kinds: all 11 rows count, and the selection becomes
    // arbitrary.
    m.markAll();
    QCOMPARE(m.KOLOTM(), 11);
    QVERIFY(m.arbitrary());
    const std::optional<SwodHandOff> h = m.handOff(SwodButton::DesignReport);
    QVERIFY(h);
    QCOMPARE(int(h->QSU.size()), 11); // the designer gets every row, not the two kinds
    QCOMPARE(h->kindsCount, 0);
}

void TstSelectSwod::nothingMarkedUnderAFilter_data()
{
    QTest::addColumn<int>("region");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("gorod");
    QTest::addColumn<bool>("selo");
    QTest::newRow("district 1, city hospitals") << 1 << 3 << true << true;
    QTest::newRow("the region, neither city nor village") << 0 << 0 << false << false;
    QTest::newRow("districts, city hospitals") << 251 << 3 << true << true;
    QTest::newRow("district 2 by hand, then unmarked") << 2 << 0 << true << true;
}

void TstSelectSwod::nothingMarkedUnderAFilter()
{
    QFETCH(int, region);
    QFETCH(int, kind);
    QFETCH(bool, gorod);
    QFETCH(bool, selo);
    // Region first, then kind, then the two checks, in the same order the window's controls would
    // apply them.
    SelectSwodModel m = model();
    m.chooseRegion(regionIndexOf(m, region));
    if (kind)
        m.chooseKind(kindIndexOf(m, kind));
    m.setGorod(gorod);
    m.setSelo(selo);
    // The loop goes by index and toggles only the marked rows, so whatever the filters marked ends
    // up unmarked and KOLOTM drops to 0.
    for (int i = 0; i < int(m.rows().size()); ++i)
        if (m.rows()[i].MARK)
            m.toggleMark(i);
    QCOMPARE(m.KOLOTM(), 0);
    // A fresh MessageDouble for each button makes each one show exactly one "ТАКИХ ОТЧЕТОВ НЕТ"
    // box. The title stays empty each time.
    for (SwodButton b : {SwodButton::ViewSwod, SwodButton::DesignReport, SwodButton::ViewPokas}) {
        MessageDouble boxes;
        QVERIFY(!m.handOff(b));
        QCOMPARE(boxes.texts(), QStringList("ТАКИХ ОТЧЕТОВ НЕТ"));
        QVERIFY(m.title().isEmpty());
    }
}

void TstSelectSwod::handOffs_data()
{
    QTest::addColumn<int>("region");
    QTest::addColumn<QString>("kinds");   // kind codes chosen, in order
    QTest::addColumn<QString>("toggled"); // institutions marked or unmarked by hand after the filters
    QTest::addColumn<bool>("gorod");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("passedRegion");
    QTest::addColumn<QString>("passed"); // QSU codes
    QTest::addColumn<QString>("title");

    const int view = int(SwodButton::ViewSwod), design = int(SwodButton::DesignReport);
    // A whole district passes its own code as CodRegGroup and no QSU list; the title is the
    // district's name followed by "район".
    QTest::newRow("a whole district is its region code") << 1 << ""
                                                         << "" << true << view << 1 << ""
                                                         << "Береговой район";
    QTest::newRow("a whole city keeps its name") << 101 << ""
                                                 << "" << true << view << 101 << ""
                                                 << "г. Заречный";
    // Unmarking 103 leaves part of district 1. The marks go out with region 0, and the title lists
    // the district and both names, with the count followed by "отчетов".
    QTest::newRow("some of a district: its marks, region 0")
        << 1 << ""
        << "103" << true << view << 0 << "101 102"
        << "Береговой район: Береговая ЦРБ, Устьинская УБ (2отчетов)";
    QTest::newRow("a district and more: the marks' title")
        << 1 << ""
        << "5001" << true << view << 0 << "101 102 103 5001"
        << "Заречная область (4отчетов)";
    QTest::newRow("a district and one outside, one inside")
        << 1 << ""
        << "102 103 5001" << true << view << 0 << "101 5001"
        << "Береговой р-н Береговая ЦРБ;г. Заречный Городская больница № 1 (2отчетов)";
    QTest::newRow("the districts: marks, region 0") << 251 << ""
                                                    << "" << true << view << 0 << "101 102 103 201 202 999"
                                                    << "Районы (6отчетов)";
    // The view button gets the districts' marks, but the designer gets the group code 251 with an
    // empty list and no count.
    QTest::newRow("the districts to the designer: the group") << 251 << ""
                                                              << "" << true << design << 251 << ""
                                                              << "Районы";
    QTest::newRow("the districts with a kind") << 251 << "1"
                                               << "" << true << view << 0 << "101 201"
                                               << "Районы ,ЦРБ (2отчетов)";
    QTest::newRow("a kind in the whole region") << 0 << "4"
                                                << "" << true << view << 0 << "103 202 5002"
                                                << "Заречная область ,Поликлиника (3отчетов)";
    QTest::newRow("two kinds: the marks' title") << 0 << "1 4"
                                                 << "" << true << view << 0 << "101 103 201 202 5002"
                                                 << "Заречная область ,ЦРБ,Поликлиника (5отчетов)";
    // The designer's count is followed by "учреждений" where the view's is followed by "отчетов".
    QTest::newRow("marks alone to the designer") << 0 << ""
                                                 << "101 201 5001" << true << design << 0 << "101 201 5001"
                                                 << "Заречная область (3учреждений)";
    QTest::newRow("one institution") << 0 << ""
                                     << "102" << true << view << 0 << "102"
                                     << "Береговой р-н Устьинская УБ (1отчетов)";
    QTest::newRow("one city institution") << 0 << ""
                                          << "5002" << true << design << 0 << "5002"
                                          << "г. Заречный Городская поликлиника (1учреждений)";
    QTest::newRow("two institutions")
        << 0 << ""
        << "201 5002" << true << view << 0 << "201 5002"
        << "Заозерный р-н Заозерная ЦРБ;г. Заречный Городская поликлиника (2отчетов)";
    // Clearing the city check with nothing marked marks the eight non-city rows seen in the next
    // case. Unmarking 999, 20000 and 20001 then leaves the five village rows, and "село" enters
    // the title.
    QTest::newRow("villages only") << 0 << ""
                                   << "999 20000 20001" << false << view << 0 << "102 103 201 202 15001"
                                   << "Заречная область Все виды ЛПУ село (5отчетов)";
    QTest::newRow("villages and rows of neither: both checks again")
        << 0 << ""
        << "" << false << view << 0 << "102 103 201 202 999 15001 20000 20001"
        << "Заречная область (8отчетов)";
    // With nothing marked in the whole region, the whole file goes: region 0, an empty QSU and the
    // bare region name.
    QTest::newRow("nothing marked: the whole file") << 0 << ""
                                                    << "" << true << view << 0 << ""
                                                    << "Заречная область";
}

void TstSelectSwod::handOffs()
{
    QFETCH(int, region);
    QFETCH(QString, kinds);
    QFETCH(QString, toggled);
    QFETCH(bool, gorod);
    QFETCH(int, button);
    QFETCH(int, passedRegion);
    QFETCH(QString, passed);
    QFETCH(QString, title);
    MessageDouble boxes;
    boxes.setStrict(true);
    SelectSwodModel m = model();
    // The region goes first because choosing it resets the marks; the hand toggles come last so
    // they act on what the filters left.
    m.chooseRegion(regionIndexOf(m, region));
    for (const QString& k : kinds.split(' ', Qt::SkipEmptyParts))
        m.chooseKind(kindIndexOf(m, k.toInt()));
    m.setGorod(gorod);
    for (const QString& c : toggled.split(' ', Qt::SkipEmptyParts))
        m.toggleMark(rowOf(m, c.toInt()));
    const std::optional<SwodHandOff> h = m.handOff(SwodButton(button));
    QVERIFY(h);
    QCOMPARE(h->CodRegGroup, passedRegion);
    QCOMPARE(codes(h->QSU), passed);
    QCOMPARE(h->title, title);
    // Year 2025 and form 12 come from the fixture's model and are the same in every case.
    QCOMPARE(h->year, 2025);
    QCOMPARE(h->form, 12);
    QCOMPARE(m.regionCode(), region); // the window keeps its region code
    // The hand-off's cityVillage matches what cityVillageFlag gives for the model's two checks at
    // hand-off time.
    QCOMPARE(h->cityVillage, cityVillageFlag(m.gorod(), m.selo()));
    // After a designer hand-off, arbitrary is true exactly when a list of rows was passed.
    if (button == int(SwodButton::DesignReport))
        QCOMPARE(m.arbitrary(), !h->QSU.empty());
}

void TstSelectSwod::indicatorsAskAboutTheMarks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("passed");
    QTest::addColumn<QString>("title");
    // Answer 1 picks "нет": the filters go, with no QSU. Answer 2 picks "да": the three marks go,
    // and the count enters the title.
    QTest::newRow("нет: the filters") << 1 << ""
                                      << "Заречная область Все виды ЛПУ город";
    QTest::newRow("да: the marks") << 2 << "101 5001 5002"
                                   << "Заречная область Все виды ЛПУ город (3учреждений)";
}

void TstSelectSwod::indicatorsAskAboutTheMarks()
{
    QFETCH(int, answer);
    QFETCH(QString, passed);
    QFETCH(QString, title);
    SelectSwodModel m = model();
    // With nothing marked, clearing the village check marks 101 999 5001 5002 20000 20001. The
    // toggles then leave 101, 5001 and 5002.
    m.setSelo(false);
    for (int code : {999, 20000, 20001}) // rows of neither city nor village
        m.toggleMark(rowOf(m, code));
    MessageDouble boxes({answer});
    const std::optional<SwodHandOff> h = m.handOff(SwodButton::ViewPokas);
    QVERIFY(h);
    // Exactly one question is asked. The assertions below pin its text, caption and the two button
    // labels.
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, QString("Произвольная выборка?"));
    QCOMPARE(boxes.last().caption, QString("ff"));
    QCOMPARE(boxes.last().buttons, QString("&нет|&да"));
    QCOMPARE(codes(h->QSU), passed);
    QCOMPARE(h->cityVillage, CityVillage::City);
    QCOMPARE(h->title, title);

    // A group code: the indicators read it themselves, without a question.
    SelectSwodModel g = model();
    // Region 500 is a group code. The strict double created next expects no box, and QSU stays
    // empty.
    g.chooseRegion(regionIndexOf(g, 500));
    MessageDouble none;
    none.setStrict(true);
    const std::optional<SwodHandOff> gh = g.handOff(SwodButton::ViewPokas);
    QCOMPARE(gh->CodRegGroup, 500);
    QVERIFY(gh->QSU.empty());
}

void TstSelectSwod::populationHealthGetsTheChosenRegion()
{
    SelectSwodModel m = model();
    m.chooseRegion(regionIndexOf(m, 400));
    std::optional<SwodHandOff> h = m.handOff(SwodButton::PokazNasel);
    QCOMPARE(h->CodRegGroup, 400);
    // For region 400, the title joins the names with "+" instead of using the region's name.
    QCOMPARE(h->title, QString("Ольховск+Верхнеград"));
    // Also when nothing is marked.
    m.toggleMark(rowOf(m, 5001));
    m.toggleMark(rowOf(m, 5002));
    m.toggleMark(rowOf(m, 15001));
    MessageDouble boxes;
    // Unlike the other buttons, this one still returns a hand-off carrying the group code, after
    // showing the "no reports" box.
    h = m.handOff(SwodButton::PokazNasel);
    QVERIFY(h);
    QCOMPARE(h->CodRegGroup, 400);
    QCOMPARE(boxes.texts(), QStringList("ТАКИХ ОТЧЕТОВ НЕТ"));
}

void TstSelectSwod::setNameBecomesTheTitle()
{
    SelectSwodModel m = model();
    m.chooseRegion(regionIndexOf(m, 2));
    // loadSet hands the rows to the callback for marking, and the callback's name becomes the
    // set's name.
    m.loadSet([](SwodList& rows) -> std::optional<QString> {
        for (QS& r : rows)
            r.setMark(r.COD == 101 || r.COD == 5002);
        return QString("Сеть ЦРБ");
    });
    // Loading a set drops the chosen region back to 0 and makes the selection arbitrary.
    QCOMPARE(m.regionCode(), 0);
    QCOMPARE(m.KOLOTM(), 2);
    QVERIFY(m.arbitrary());
    const std::optional<SwodHandOff> h = m.handOff(SwodButton::ViewSwod);
    QCOMPARE(h->title, QString("Сеть ЦРБ (2отчетов)"));
    QCOMPARE(codes(h->QSU), QString("101 5002"));
    // Each row in QSU carries its district name in front of the institution's name. Row 5002's
    // CODREG is 101, the city that region 101 selects.
    QCOMPARE(h->QSU[0].NAME, QString("Береговой Береговая ЦРБ"));
    QCOMPARE(h->QSU[1].CODREG, 101);
    // A mark by hand clears the set's name.
    m.toggleMark(rowOf(m, 102));
    QVERIFY(m.setName().isEmpty());
}

void TstSelectSwod::rememberedInstitutionMarkedAgain()
{
    SelectSwodModel m = model();
    m.toggleMark(rowOf(m, 202));
    // A single hand mark is remembered by its institution code, and a fresh load marks that row
    // again.
    m.rememberForReload();
    QCOMPARE(m.remembered(), 202);
    platform::Diagnostics diagnostics;
    m.load(buildSwodList(submissions(), directory(), NAMEOBL, diagnostics));
    QCOMPARE(marked(m.rows()), QString("202"));
    // Two marks, or a filter, remember nothing.
    m.toggleMark(rowOf(m, 201));
    m.rememberForReload();
    QCOMPARE(m.remembered(), 0);
}

// One per institution with its first record's district; a form nobody entered has none, said
// by "Отчетов нет" alone, and its file is not made.
void TstSelectSwod::submissionsOfTheFile()
{
    TempFolder dir;
    dir.yearFolder(2025);
    dict::otchet a, b, c;
    // Institution 101 has two records: district 3 with UNICODSTR 2, written first, and district 1
    // with UNICODSTR 1. The expected district is 1, from the record with UNICODSTR 1, not the
    // earlier one in the file.
    a.CODUCH = 201, a.CODREG = 2, a.UNICODSTR = 1;
    b.CODUCH = 101, b.CODREG = 3, b.UNICODSTR = 2;
    c.CODUCH = 101, c.CODREG = 1, c.UNICODSTR = 1;
    dir.writeRecords<dict::otchet>("2025/F0012.dat", {a, b, c});
    MessageDouble boxes;
    boxes.setStrict(true);
    const auto found = readSubmissions(dir.filePath("2025/F0012.dat"));
    QVERIFY(found);
    // The two records of 101 collapse into one entry, and 101 comes before 201 even though 201 was
    // written first.
    QCOMPARE(int(found->size()), 2);
    QCOMPARE((*found)[0].CODUCH, 101);
    QCOMPARE((*found)[0].CODREG, 1);
    QCOMPARE((*found)[1].CODREG, 2);
    // Comparing snapshots before and after shows that reading an absent form's file leaves the
    // folder unchanged.
    const auto before = dir.snapshot();
    const auto none = readSubmissions(dir.filePath("2025/F0030.dat"));
    QVERIFY(none && none->empty());
    QCOMPARE(dir.snapshot(), before);
}

QTEST_GUILESS_MAIN(TstSelectSwod)
#include "tst_selectswod.moc"
