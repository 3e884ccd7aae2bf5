// The population-health computation over records in memory: the territory filter, the sums
// of the territory, the region and the districts, the rate rule of both calculators with
// their irregular columns and bases, the base values, the population and the growth.

#include "PokazNaselFixture.h"

#include <QTest>

using namespace pokazfixture;

namespace {

// The cases read G3 as this year, G2 as the year before and G1 as two years before, with G5 as the
// region and G6 as the districts; records in the case texts are dated against it.
constexpr int Year = 2026;

// Runs the whole computation for Year over the memory records; the default territory is district
// 1, and the empty reference leaves every institution unknown to the filter that looks up boln.
PokazRun computed(MemoryPokaz& m, int territory = 1, const indicators::PokasReference& ref = {})
{
    PokazRun run(Year, territory);
    CalcPokazNasel(run, m, ref);
    return run;
}

} // namespace

// Each slot builds its own MemoryPokaz, so no case sees records of another; the default
// constructor already gives every year from 2020 to 2030 the full list of computed numbers.
class TestCalcPokaz : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The cases expect 0 and 300 to count any record, 251 the units up to 100, 400 the codes 101
    // to 200, 500 everything up to 200, a plain number only its own CODREG, and 600 only an
    // institution whose boln entry has category 3.
    void territoryFilter_data()
    {
        QTest::addColumn<int>("territory");
        QTest::addColumn<int>("CODREG");
        QTest::addColumn<int>("CODUCH");
        QTest::addColumn<bool>("counts");
        QTest::newRow("0: a district") << 0 << 5 << 501 << true;
        QTest::newRow("0: a city") << 0 << 150 << 15001 << true;
        QTest::newRow("251: a district") << 251 << 99 << 9901 << true;
        QTest::newRow("251: the unit 100") << 251 << 100 << 10001 << true;
        QTest::newRow("251: a city") << 251 << 101 << 5001 << false;
        QTest::newRow("12: its own") << 12 << 12 << 1201 << true;
        QTest::newRow("12: another") << 12 << 1 << 101 << false;
        QTest::newRow("300: any record") << 300 << 150 << 15001 << true;
        QTest::newRow("400: a city") << 400 << 150 << 15001 << true;
        QTest::newRow("400: a district") << 400 << 1 << 101 << false;
        QTest::newRow("400: past the cities") << 400 << 201 << 20101 << false;
        QTest::newRow("500: a district") << 500 << 1 << 101 << true;
        QTest::newRow("500: 200") << 500 << 200 << 20001 << true;
        QTest::newRow("500: past 200") << 500 << 201 << 20101 << false;
        QTest::newRow("600: category 3") << 600 << 1 << 101 << true;
        QTest::newRow("600: category 2") << 600 << 1 << 102 << false;
        QTest::newRow("600: not in boln") << 600 << 1 << 103 << false;
    }
    void territoryFilter()
    {
        QFETCH(int, territory);
        QFETCH(int, CODREG);
        QFETCH(int, CODUCH);
        QFETCH(bool, counts);
        // Only 600 looks at this table: 101 carries S "3" and counts, 102 carries "2" and does
        // not, and 103 is absent, so it cannot count.
        indicators::PokasReference ref;
        ref.boln[101] = {1, 1, 1, QStringLiteral("3"), QStringLiteral("ЦРБ")};
        ref.boln[102] = {1, 2, 2, QStringLiteral("2"), QStringLiteral("ОБ")};
        indicators::ReportRecord r;
        r.CODREG = CODREG;
        r.CODUCH = CODUCH;
        QCOMPARE(inTerritory(territory, r, ref), counts);
    }

    // Each case: the records, then one value of one indicator; territory district 1, Y 2026.
    void rates_data()
    {
        QTest::addColumn<QString>("records");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("expected");
        // Shared by 44, 45 and 46; column 9 is given as 0 so that 87 can add its own H without
        // this text changing the others.
        const QString h304 = "2026 304/175 @1 2=5 3=10 7=10 9=0 10=20 12=30";
        // 9 x 100 / 400 is 2.25, and one decimal rounded away from zero gives 2.3.
        QTest::newRow("64: 9 x 100 / 400 is 2.25, rounds to 2.3")
            << "2026 32/77 @1 1=400 2=9" << 64 << "G3" << 2.3;
        // The u102 record still has CODREG 1, so both are summed into district 1: 200.25 + 50.25 =
        // 250.5.
        QTest::newRow("35: a plain sum, not rounded")
            << "2026 304/175 @1 1=200.25; 2026 304/175 @1 u102 1=50.25" << 35 << "G3" << 250.5;
        // The base record holds 7 for row 35, but the computed sum of no records, 0, replaces it.
        QTest::newRow("35: written also when 0") << "2026 900/35 @1 1=7" << 35 << "G3" << 0.0;
        QTest::newRow("36: 250 over P(2,1) 100000 per 10000")
            << "2026 304/175 @1 1=250; 2026 999/2 @1 1=100000" << 36 << "G3" << 25.0;
        // 2025 has no P(2,1) record, so G2 keeps the base 7.7; 37 below shows that another
        // indicator in the same case gives 0 instead.
        QTest::newRow("36: P(2,1) 0 keeps the base value")
            << "2025 900/36 @1 1=7.7; 2025 304/175 @1 1=250" << 36 << "G2" << 7.7;
        QTest::newRow("37: P(2,1) 0 gives 0 without a window")
            << "2025 900/37 @1 1=5.5; 2025 17/1 @1 1=10" << 37 << "G2" << 0.0;
        // Each year divides by its own population: 2024 gives 3 over 10000, so G1 is 3.0.
        QTest::newRow("37: the other years from their own population")
            << "2026 17/1 @1 1=10; 2026 999/2 @1 1=20000; 2024 17/1 @1 1=3; 2024 999/2 @1 1=10000" << 37
            << "G1" << 3.0;
        QTest::newRow("41 of Y takes column 6 of row 268")
            << "2026 303/268 @1 1=10 5=20 6=40; 2026 303/356 @1 1=5; 2026 999/1 @1 1=100" << 41 << "G3"
            << 0.6;
        QTest::newRow("41 of Y-1 takes column 5 of row 268")
            << "2025 303/268 @1 1=10 5=20 6=40; 2025 303/356 @1 1=5; 2025 999/1 @1 1=100" << 41 << "G2"
            << 0.4;
        // The @7 case has no row 356, which is why the region gives 0.5 where the district with it
        // gives 0.6.
        QTest::newRow("41 of the region takes column 6")
            << "2026 303/268 @7 1=10 5=20 6=40; 2026 999/1 @7 1=100" << 41 << "G5" << 0.5;
        QTest::newRow("42 adds row 355 column 2")
            << "2025 303/268 @1 1=10 5=20; 2025 303/355 @1 2=30; 2025 999/1 @1 1=100" << 42 << "G2" << 0.6;
        QTest::newRow("44 halves its numerator") << h304 << 44 << "G3" << 4.0;
        QTest::newRow("45: H with column 10") << h304 << 45 << "G3" << 1.5;
        QTest::newRow("46 multiplies before dividing") << h304 << 46 << "G3" << 100.0;
        QTest::newRow("87: H with column 9")
            << h304 + "; 2026 306/26 @1 1=30; 2026 306/94 @1 3=10" << 87 << "G3" << 2.0;
        // Y-1 has no population record, so its base 4.4 stays; Y is 10 / 1000 x 100 = 1.0.
        QTest::newRow("47: P(1,1) 0 for Y-1 keeps the base value")
            << "2025 900/47 @1 1=4.4; 2025 304/175 @1 3=10; 2026 304/175 @1 3=10; 2026 999/1 @1 1=1000" << 47
            << "G2" << 4.4;
        QTest::newRow("47: Y is computed")
            << "2025 900/47 @1 1=4.4; 2026 304/175 @1 3=10; 2026 999/1 @1 1=1000" << 47 << "G3" << 1.0;
        // 3 over 40000 per 100000 is 7.5.
        QTest::newRow("48: per 100000 of P(1,1)")
            << "2026 124/1 @1 1=3; 2026 999/1 @1 1=40000" << 48 << "G3" << 7.5;
        QTest::newRow("54: form 122 reads column 3")
            << "2026 122/1 @1 2=1 3=2; 2026 999/1 @1 3=100000" << 54 << "G3" << 2.0;
        QTest::newRow("58: form 122 reads column 5 over P(2,3)")
            << "2026 122/1 @1 3=1 5=6; 2026 999/2 @1 3=2000" << 58 << "G3" << 3.0;
        QTest::newRow("68 of Y-2 over that year's base")
            << "2024 32/13 @1 1=3; 2024 32/78 @1 1=1000 3=500 5=500; 2026 32/78 @1 1=10" << 68 << "G1"
            << 15.0;
        QTest::newRow("71 over the base of form 32 of its year")
            << "2025 13/1 @1 1=50; 2025 32/78 @1 1=100 3=50 5=50; 2026 32/78 @1 1=10" << 71 << "G2" << 25.0;
        // The @101 base of 600 is not a district, so only @2's 400 is the base: 50 / 400 x 100 =
        // 12.5.
        QTest::newRow("71 of the districts over their base")
            << "2026 13/1 @2 1=50; 2026 32/78 @2 1=400; 2026 32/78 @101 1=600" << 71 << "G6" << 12.5;
        // One over the sum of two rows: 1 / (1 + 2) x 100 is 33.33, shown as 33.3.
        QTest::newRow("72 over the sum of two rows")
            << "2026 32/34 @1 1=1; 2026 32/31 @1 1=2" << 72 << "G3" << 33.3;
        // The base value 9.9 is given, yet a denominator of 0 for Y-2 gives 0 rather than keeping
        // it.
        QTest::newRow("40: a base of 0 for Y-2 gives 0")
            << "2024 900/40 @1 1=9.9; 2024 302/233 @1 5=3" << 40 << "G1" << 0.0;
        QTest::newRow("78 is a count, also without population")
            << "2026 57/1 @1 21=12; 2026 57/2 @1 21=30.5" << 78 << "G3" << 42.5;
        // 12 + 30.5 = 42.5 from column 21, then 42.5 x 1000 / 10000 = 4.25, rounded to 4.3.
        QTest::newRow("79: 42.5 x 1000 / 10000 is 4.25, rounds to 4.3")
            << "2026 57/1 @1 21=12; 2026 57/2 @1 21=30.5; 2026 999/1 @1 1=10000" << 79 << "G3" << 4.3;
        // Columns 3, 7 and 9 of 304/175 add to 600: (100 - 130) / 300 = -0.1.
        QTest::newRow("85 negative: (100 - 130) / (600 / 2)")
            << "2026 305/5 @1 1=100; 2026 305/6 @1 1=130; 2026 304/175 @1 3=200 7=300 9=100" << 85 << "G3"
            << -0.1;
        // (100 - 109) / ((4 + 2 + 2) / 2) = -9 / 4 = -2.25; rounding away from zero gives -2.3.
        QTest::newRow("85: -2.25 rounds to -2.3")
            << "2026 305/5 @1 1=100; 2026 305/6 @1 1=109; 2026 304/175 @1 3=4 7=2 9=2" << 85 << "G3" << -2.3;
        // 3 / 40 x 100 = 7.5.
        QTest::newRow("84 over D303") << "2026 305/6 @1 1=3; 2026 303/268 @1 1=40" << 84 << "G3" << 7.5;
        // The only H record is @101, outside the districts, so their H is 0 and the rate is 0
        // while the region's is not.
        QTest::newRow("89: districts with H of 0 give 0")
            << "2026 306/48 @1 1=10; 2026 306/49 @1 1=2; 2026 304/175 @101 3=10 7=10 9=10" << 89 << "G6"
            << 0.0;
        QTest::newRow("89: the region over its own H")
            << "2026 306/48 @1 1=10; 2026 306/49 @1 1=2; 2026 304/175 @101 3=10 7=10 9=10" << 89 << "G5"
            << 0.5;
        QTest::newRow("95 over P(1,9)") << "2026 13/1 @1 1=30; 2026 999/1 @1 9=10000" << 95 << "G3" << 3.0;
        // No calculator writes row 1, so Y takes the 2026 base 12.3 and the 2025 record affects
        // only G2.
        QTest::newRow("1: only the base value")
            << "2026 900/1 @1 1=12.3; 2025 900/1 @1 1=11" << 1 << "G3" << 12.3;
    }
    void rates()
    {
        QFETCH(QString, records);
        QFETCH(int, number);
        QFETCH(QString, field);
        QFETCH(double, expected);
        MemoryPokaz m;
        m.add(records);
        const PokazRun run = computed(m);
        // A row missing from the list would be null; the QVERIFY stops the case before it is
        // dereferenced.
        const QS* row = rowOf(run, number);
        QVERIFY(row);
        QCOMPARE(pokazfixture::field(*row, field), expected);
    }

    // The territory 251 sums the units up to 100; the districts' column stops below 100.
    void districtSums()
    {
        MemoryPokaz m;
        // With 251 the territory takes @5 and @100 (11); the region takes all three (1011); the
        // districts stop below 100, so @100 and @101 drop out (10).
        m.add("2026 304/175 @5 1=10; 2026 304/175 @100 1=1; 2026 304/175 @101 1=1000");
        const PokazRun run = computed(m, 251);
        const QS* row = rowOf(run, 35);
        QCOMPARE(row->G3, 11.0);
        QCOMPARE(row->G5, 1011.0);
        QCOMPARE(row->G6, 10.0);
    }

    // The region and the districts are the same whatever the territory; a district's own
    // columns take its records only.
    void districtTerritory()
    {
        MemoryPokaz m;
        // The region and district columns are 7 + 5 = 12 for every territory; territory 0 sums
        // both districts in its own columns too (12 for Y, 2 + 9 = 11 for Y-1).
        m.add("2026 304/175 @12 1=7; 2026 304/175 @3 1=5; 2025 304/175 @12 1=2; 2025 304/175 @3 1=9");
        for (int territory : {12, 3, 0}) {
            const PokazRun run = computed(m, territory);
            const QS* row = rowOf(run, 35);
            QCOMPARE(row->G5, 12.0);
            QCOMPARE(row->G6, 12.0);
            QCOMPARE(row->G3, territory == 12 ? 7.0 : territory == 3 ? 5.0 : 12.0);
            QCOMPARE(row->G2, territory == 12 ? 2.0 : territory == 3 ? 9.0 : 11.0);
        }
    }

    // A group code is summed over its own records, not over the whole region, and reads no
    // base values of its own.
    void groupTerritory()
    {
        MemoryPokaz m;
        // Territory 400 takes only @150 (100); @1 and @250 fall outside it.
        m.add("2026 304/175 @1 1=10; 2026 304/175 @150 1=100; 2026 304/175 @250 1=5");
        // The group reads no base of its own, so row 1 has G3 0, while the region's base code 250
        // fills G5 and 251 fills G6.
        m.add("2026 900/1 @250 1=3.5; 2026 900/1 @251 1=2.5");
        const PokazRun run = computed(m, 400);
        QCOMPARE(run.territory, 400);
        QCOMPARE(rowOf(run, 35)->G3, 100.0);
        QCOMPARE(rowOf(run, 1)->G3, 0.0);
        QCOMPARE(rowOf(run, 1)->G5, 3.5);
        QCOMPARE(rowOf(run, 1)->G6, 2.5);
    }

    // 0 and 250 give the same list, and both end as 0.
    void wholeRegion()
    {
        MemoryPokaz m;
        // Both runs must report territory 0, and 250's base record fills both the territory and
        // the region columns: 3.5 for Y and 3 for Y-1.
        m.add("2026 900/1 @250 1=3.5; 2025 900/1 @250 1=3; 2026 304/175 @1 1=10; 2026 304/175 @150 1=100");
        const PokazRun zero = computed(m, 0);
        const PokazRun region = computed(m, 250);
        QCOMPARE(zero.territory, 0);
        QCOMPARE(region.territory, 0);
        for (const PokazRun* run : {&zero, &region}) {
            QCOMPARE(rowOf(*run, 1)->G3, 3.5);
            QCOMPARE(rowOf(*run, 1)->G2, 3.0);
            QCOMPARE(rowOf(*run, 1)->G5, 3.5);
            QCOMPARE(rowOf(*run, 35)->G3, 110.0);
        }
    }

    // The last of two base records of one territory and row gives the value; a region
    // record of a row the list lacks is named once, a districts' one not at all.
    void baseValues()
    {
        MemoryPokaz m;
        // Both @1 row-1 records belong to district 1; the later one, 2, wins. Region rows 96 and
        // 97 are not in the list, and 97 is named once although it appears twice.
        m.add("2026 900/1 @1 1=1; 2026 900/1 @1 u102 1=2; 2026 900/97 @250 1=1; 2026 900/96 @250 1=1");
        // Row 98 is a districts' (251) base record, so it is not named among the missing ids.
        m.add("2026 900/97 @250 u20002 1=1; 2026 900/98 @251 1=1");
        const PokazRun run = computed(m);
        QCOMPARE(rowOf(run, 1)->G3, 2.0);
        QCOMPARE(run.missingIds, (QList<int>{96, 97}));
        QCOMPARE(missingIdsText(run.missingIds), QStringLiteral("Нет id 96, 97"));
    }

    // Row 34 adds the population to its base values; the counters come from the population
    // file alone, in the region and the districts as in the territory.
    void population()
    {
        MemoryPokaz m;
        m.add("2026 900/34 @250 1=100000; 2026 900/34 @251 1=40000; 2026 900/34 @1 1=100");
        m.add("2026 999/1 @1 1=40000; 2026 999/1 @101 1=60000; 2025 999/1 @1 1=39000");
        m.add("2026 304/175 @1 3=400; 2026 304/175 @101 3=600");
        const PokazRun run = computed(m);
        const QS* row34 = rowOf(run, PopulationRow);
        // The territory adds its base 100 to 40000 of population; the region adds 40000 + 60000 to
        // its base 100000 (200000); the districts add only district 1's 40000 to their 40000
        // (80000).
        QCOMPARE(row34->G3, 40100.0);
        QCOMPARE(row34->G2, 39000.0);
        QCOMPARE(row34->G5, 200000.0);
        QCOMPARE(row34->G6, 80000.0);
        // The counters hold the population file alone, without the row-34 base values added to the
        // list.
        QCOMPARE(run.population.P(1, 1, Region), 100000.0);
        QCOMPARE(run.population.P(1, 1, Districts), 40000.0);
        // 47 = S(304,175,3) / P(1,1) x 100: 1000 / 100000 and 400 / 40000.
        QCOMPARE(rowOf(run, 47)->G5, 1.0);
        QCOMPARE(rowOf(run, 47)->G6, 1.0);
        QCOMPARE(rowOf(run, 47)->G3, 1.0);
    }

    // Without row 34 no population is read, so the rates over it stay as the base gave them.
    void noPopulationRow()
    {
        MemoryPokaz m;
        std::set<int> numbers = calculatedNumbers();
        numbers.erase(PopulationRow);
        m.setList(Year, numbers);
        // The population record and the column-21 count are present, yet with row 34 dropped
        // P(1,1) stays 0, 47 keeps its base 4.4 and 79 gives 0.
        m.add("2026 999/1 @1 1=1000; 2026 304/175 @1 3=10; 2026 900/47 @1 1=4.4; 2026 57/1 @1 21=1");
        const PokazRun run = computed(m);
        QCOMPARE(run.population.P(1, 1, Y), 0.0);
        QCOMPARE(rowOf(run, 47)->G3, 4.4);
        QCOMPARE(rowOf(run, 79)->G3, 0.0);
    }

    // An indicator missing from the year's list leaves only itself out.
    void missingListRow()
    {
        MemoryPokaz m;
        std::set<int> numbers = calculatedNumbers();
        numbers.erase(43);
        m.setList(Year, numbers);
        // The same records as h304, except column 9, which was 0 there, so 44 and 45 must match
        // their rates cases exactly.
        m.add("2026 304/175 @1 2=5 3=10 7=10 10=20 12=30");
        const PokazRun run = computed(m);
        QVERIFY(!rowOf(run, 43));
        QCOMPARE(rowOf(run, 44)->G3, 4.0);
        QCOMPARE(rowOf(run, 45)->G3, 1.5);
    }

    void growth_data()
    {
        QTest::addColumn<double>("G3");
        QTest::addColumn<double>("G2");
        QTest::addColumn<double>("G4");
        // G4 is (G3 - G2) / G2 x 100 to one decimal: 70 / 30 x 100 = 233.33 gives 233.3; a G2 of 0
        // or below gives 0.
        QTest::newRow("100 against 30") << 100.0 << 30.0 << 233.3;
        QTest::newRow("95 against 100") << 95.0 << 100.0 << -5.0;
        QTest::newRow("G2 of 0") << 95.0 << 0.0 << 0.0;
        QTest::newRow("G2 below 0") << 95.0 << -1.0 << 0.0;
        QTest::newRow("0 against 50") << 0.0 << 50.0 << -100.0;
        // 0.25 / 100 x 100 = 0.25, which must round up to 0.3.
        QTest::newRow("half-way rounds away from zero") << 100.25 << 100.0 << 0.3;
    }
    void growth()
    {
        QFETCH(double, G3);
        QFETCH(double, G2);
        QFETCH(double, G4);
        // A single default-built row; only G3 and G2 are set, so G4 can come from them alone.
        std::vector<QS> list(1);
        list[0].G3 = G3;
        list[0].G2 = G2;
        computeGrowth(list);
        QCOMPARE(list[0].G4, G4);
    }

    // The list ends in row-code order; a year without its rows gives an empty list and a note.
    void listOrder()
    {
        MemoryPokaz m;
        // Row codes become 97, 99 and 98, so ascending code order puts 3 first and 1 last.
        m.setList(Year, {3, 1, 2});
        PokazRun run = computed(m);
        QCOMPARE(int(run.list.size()), 3);
        QCOMPARE(run.list[0].UNICOD, 3);
        QCOMPARE(run.list[0].CODSTR, 97);
        QCOMPARE(run.list[2].UNICOD, 1);
        QCOMPARE(run.list[2].NAME, QStringLiteral("Показатель 1"));
        // Without the year's rows, rows() returns nothing and adds the note, which the run must
        // pass on unchanged.
        m.dropList(Year);
        run = computed(m);
        QVERIFY(run.list.empty());
        QCOMPARE(run.notes, QStringList{"Нет описания строк за 2026 год"});
    }
};

// APPLESS: the test object runs without an application object, which none of these slots needs.
QTEST_APPLESS_MAIN(TestCalcPokaz)
#include "tst_calcpokaz.moc"
