// The computation of one year: which records count, where they are summed in each
// breakdown, the totals, the formula steps and the result rows.

#include "PokasFixture.h"

#include "indicators/PokasCompute.h"

#include <QTest>

using namespace indicators;
using pokasfixture::fetch;
using pokasfixture::MemoryReports;
// Short alias for the fixture's builder of extra-term lines; the arguments are target row, form,
// subtract flag, source row and the column pairs.
const auto mdv = pokasfixture::mdvLine;

namespace {

// Builds a term record of indicator 1 that reads column source of the given form, table and row
// into indicator column target. Unlike step, it sets no NUM. A row of 0 is how rate() names the
// chosen row, and form 999 is the population.
dict::Pokas term(int form, int table, int row, int source, int target)
{
    dict::Pokas p;
    p.UNICODP = 1;
    p.CODFORM = platform::Decimal(form);
    p.CODTABL = platform::Decimal(table);
    p.UNICODSTR = row;
    p.CODGR = source;
    p.CODGRP = target;
    return p;
}

// Builds a step of indicator 1 (NUM 1) that applies operation SNAK to column target with operand
// column CODGR. An operand of 0 uses HISLO instead; formulaSteps shows 1 to 4 as +, -, * and /.
dict::Pokas step(int target, int op, int operand, double constant = 0)
{
    dict::Pokas p;
    p.UNICODP = 1;
    p.NUM = 1;
    p.CODGRP = target;
    p.SNAK = op;
    p.CODGR = operand;
    p.HISLO = constant;
    return p;
}

// Wraps the records in a catalogue entry with id 1, form 12 and A = 3 columns. It builds the
// formula and its own table the way a loaded definition has them. Notes from buildFormula are
// dropped here, so a bad record would only go missing from the formula.
PokasDefinition indicator(const std::vector<dict::Pokas>& records, int type = 0, int sm = 0)
{
    PokasDefinition d;
    d.entry.UNICODT = 1;
    d.entry.CODFORM = 12;
    d.entry.A = 3;
    d.entry.TYPE = type;
    d.entry.SM = sm;
    PokasNotes notes;
    d.formula = buildFormula(records, 1, notes);
    d.own = ownTable(d.formula, type);
    return d;
}

// Cases of the chosen row into column 1, the population into column 2, column 3 the rate
// per 1000.
PokasDefinition rate()
{
    // Step 1 adds column 1 into the empty column 3, step 2 multiplies it by 1000 and step 3
    // divides by column 2. For district 1 that gives 170 * 1000 / 10000 = 17.
    return indicator(
        {term(12, 1000, 0, 1, 1), term(999, 1, 1, 1, 2), step(3, 1, 1), step(3, 3, 0, 1000), step(3, 4, 2)});
}

// Each add takes the form, row, district, institution and the column values. Row 1 of form 12 sums
// to 170 in district 1 (100 + 50 + 20), 80 in district 2 and 200 in district 101. Row 2 holds 30
// and 12. Form 999 row 1 is the population: 10000, 8000 and 40000.
MemoryReports cases()
{
    MemoryReports r;
    r.add(12, 1, 1, 101, {100}).add(12, 1, 1, 102, {50}).add(12, 1, 1, 7101, {20});
    r.add(12, 1, 2, 201, {80}).add(12, 1, 101, 5001, {200});
    r.add(12, 2, 1, 101, {30}).add(12, 2, 2, 201, {12});
    r.add(999, 1, 1, 101, {10000}).add(999, 1, 2, 201, {8000}).add(999, 1, 101, 5001, {40000});
    return r;
}

// One year's run with the rate indicator over the districts breakdown and chosen row 1. Tests
// change the fields before calling sums or result. The input holds pointers to these members, so
// each call sees the latest changes. Notes pile up across calls, which lets a test check that a
// note is told only once.
struct Run
{
    PokasDefinition definition = rate();
    PokasSelection selection;
    PokasReference reference = pokasfixture::reference();
    MemoryReports reports = cases();
    YearRows rows;
    PokasNotes notes;
    Breakdown breakdown = Breakdown::Districts;
    int chosen = 1;

    // Only this input carries the chosen row and the reports. The chosen row's CODNAS is fixed at
    // 1, which is the population column ownPopulationColumn reads in the districts breakdown.
    YearSums sums()
    {
        PokasYearInput in;
        in.definition = &definition;
        in.breakdown = breakdown;
        in.selection = &selection;
        in.reference = &reference;
        in.chosen.UNICOD = chosen;
        in.chosen.CODNAS = 1;
        in.reports = &reports;
        in.rows = &rows;
        // computeYear adds its notes to the run's notes rather than to a fresh list.
        return computeYear(in, notes);
    }
    // Runs sums() again, so every call to result also computes the year. Notes from both steps
    // land in run.notes, as resultRowsOfInstitutions relies on.
    std::vector<QTAB> result()
    {
        PokasYearInput in;
        in.definition = &definition;
        in.breakdown = breakdown;
        in.selection = &selection;
        in.reference = &reference;
        in.rows = &rows;
        return resultRows(in, sums(), notes);
    }
};

// "code:c1/c2/c3" of every row, the values to three decimals.
QStringList table(const YearSums& s, int columns = 3)
{
    // The rate column is rounded to three decimals before printing. For example, total 250 gives
    // 450 * 1000 / 58000 = 7.7586, which prints as 7.759.
    QStringList out;
    for (const auto& [code, acc] : s.rows) {
        QStringList v;
        for (int c = 0; c < columns; ++c)
            v << QString::number(platform::roundDouble(acc.DATA[c], 3));
        // The rows come in the order s.rows yields them; every expected list below is in ascending
        // code order.
        out << QString::number(code) + QLatin1Char(':') + v.join(QLatin1Char('/'));
    }
    return out;
}

// A form 12 row description. codnas picks the population column that the row's own-population term
// reads: 0 takes none, as row 3 of ownPopulationColumn shows.
dict::stroka strokaRow(int id, int table, int number, const QString& code, const QString& name,
                       int codnas = 0)
{
    dict::stroka s;
    s.UNICOD = id;
    s.CODFORM = platform::Decimal(12);
    s.CODTABL = platform::Decimal(table);
    s.NUMBER = number;
    s.CODSTR = code;
    s.NAME = name;
    s.CODNAS = codnas;
    return s;
}

} // namespace

class TestPokasCompute : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row names a region group, a city/village choice, an optional selection of institution
    // 101, the Горздрав flag, the record's form, its district and its institution. The expected
    // verdict comes last.
    void recordFilter_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("cityVillage");
        QTest::addColumn<bool>("selection"); // institution 101 selected
        QTest::addColumn<bool>("gorsdrav");
        QTest::addColumn<int>("form");
        QTest::addColumn<int>("district");
        QTest::addColumn<int>("institution");
        QTest::addColumn<bool>("whole"); // the whole filter, not only the district
        QTest::addColumn<bool>("counts");
        // The lambda takes counts before whole so that whole can default to true, yet pushes whole
        // first to match the column order above.
        auto row = [](const char* name, int g, int cv, bool sel, bool gd, int form, int reg, int uch,
                      bool counts, bool whole = true) {
            QTest::newRow(name) << g << cv << sel << gd << form << reg << uch << whole << counts;
        };
        row("251 keeps districts", 251, 0, false, false, 12, 99, 101, true);
        row("251 drops the cities", 251, 0, false, false, 12, 100, 5001, false);
        row("400 keeps 100", 400, 0, false, false, 12, 100, 5001, true);
        row("400 keeps 200", 400, 0, false, false, 12, 200, 5001, true);
        row("400 drops districts", 400, 0, false, false, 12, 99, 101, false);
        row("400 drops 201", 400, 0, false, false, 12, 201, 5001, false);
        row("500 keeps districts", 500, 0, false, false, 12, 1, 101, true);
        row("500 keeps 200", 500, 0, false, false, 12, 200, 5001, true);
        row("500 drops 201", 500, 0, false, false, 12, 201, 5001, false);
        row("600 keeps municipal", 600, 0, false, false, 12, 1, 101, true);
        row("600 drops regional", 600, 0, false, false, 12, 101, 5001, false);
        row("600 drops the unknown", 600, 0, false, false, 12, 1, 9999, false);
        row("a district keeps its own", 2, 0, false, false, 12, 2, 201, true);
        row("a district drops others", 2, 0, false, false, 12, 1, 101, false);
        row("city keeps a city", 0, 1, false, false, 12, 1, 101, true);
        row("city drops a village", 0, 1, false, false, 12, 1, 102, false);
        row("village keeps a village", 0, 2, false, false, 12, 1, 102, true);
        row("village drops a city", 0, 2, false, false, 12, 1, 101, false);
        row("city drops the unknown", 0, 1, false, false, 12, 1, 9999, false);
        // Institution codes above 7000 are looked up under their own code. 7101 passes as a city,
        // while 7102 is not under its code as a village.
        row("above 7000 looked up as it is", 0, 1, false, false, 12, 1, 7101, true);
        row("above 7000 not under its code", 0, 2, false, false, 12, 1, 7102, false);
        row("selected", 0, 0, true, false, 12, 1, 101, true);
        row("not selected", 0, 0, true, false, 12, 2, 201, false);
        // Selecting 101 does not admit 7101, so the selection matches the code exactly.
        row("above 7000 is not its code minus 7000", 0, 0, true, false, 12, 1, 7101, false);
        row("Горздрав lifts the selection", 0, 0, true, true, 12, 2, 201, true);
        row("population ignores the selection", 0, 0, true, false, 999, 2, 201, true);
        // With whole false only the district part is checked: a city choice plus an institution
        // outside the selection still passes. Region group 1 then drops district 2.
        row("district part only", 0, 1, true, false, 12, 2, 201, true, false);
        row("district part still drops", 1, 1, true, false, 12, 2, 201, false, false);
    }
    // The selection holds institution 101 in district 1 and is set only when the row asks for it.
    // The last argument limits the check to the district part.
    void recordFilter()
    {
        PokasSelection sel;
        sel.regionGroup = fetch<int>("group");
        sel.cityVillage = fetch<int>("cityVillage");
        sel.gorsdrav = fetch<bool>("gorsdrav");
        if (fetch<bool>("selection"))
            sel.setInstitutions({{101, 1}});
        ReportRecord r;
        r.CODREG = fetch<int>("district");
        r.CODUCH = fetch<int>("institution");
        QCOMPARE(
            FilterOtchetRecord(r, fetch<int>("form"), sel, pokasfixture::reference(), fetch<bool>("whole")),
            fetch<bool>("counts"));
    }

    // The step list holds the target column T, the operation, the operand column O (0 uses the
    // constant H), H, the condition code and V. With O = 3 holding 2, condition 1 holds for H = 4
    // and fails for H = 1, while condition 3 holds for H = 1 and fails for H = 2. When it holds,
    // the target becomes V.
    void formulaSteps_data()
    {
        QTest::addColumn<QList<double>>("row");  // columns 1..4 before
        QTest::addColumn<QList<double>>("step"); // T, op, O, H, condition, V
        QTest::addColumn<double>("target");      // column T after
        QTest::addColumn<QString>("fraction");
        QTest::newRow("+ constant") << QList<double>{5, 0, 0, 0} << QList<double>{1, 1, 0, 2, 0, 0} << 7.0
                                    << "";
        QTest::newRow("- constant") << QList<double>{5, 0, 0, 0} << QList<double>{1, 2, 0, 2, 0, 0} << 3.0
                                    << "";
        QTest::newRow("* constant") << QList<double>{5, 0, 0, 0} << QList<double>{1, 3, 0, 2, 0, 0} << 10.0
                                    << "";
        QTest::newRow("/ constant") << QList<double>{5, 0, 0, 0} << QList<double>{1, 4, 0, 2, 0, 0} << 2.5
                                    << "";
        // Dividing by a constant of 0 leaves the target as it was, while dividing by a column that
        // holds 0 sets it to 0.
        QTest::newRow("/ constant 0 leaves it")
            << QList<double>{5, 0, 0, 0} << QList<double>{1, 4, 0, 0, 0, 0} << 5.0 << "";
        QTest::newRow("/ zero column gives 0")
            << QList<double>{5, 0, 0, 0} << QList<double>{1, 4, 3, 0, 0, 0} << 0.0 << "";
        QTest::newRow("/ column") << QList<double>{5, 0, 2, 0} << QList<double>{1, 4, 3, 0, 0, 0} << 2.5
                                  << "";
        // Operation 7 is not one of the four, so column 1 keeps its 5.
        QTest::newRow("unknown operation")
            << QList<double>{5, 1, 2, 0} << QList<double>{1, 7, 3, 0, 0, 0} << 5.0 << "";
        QTest::newRow("1 holds: set")
            << QList<double>{5, 0, 2, 0} << QList<double>{1, 1, 3, 4, 1, 9} << 9.0 << "";
        QTest::newRow("1 fails: operate")
            << QList<double>{5, 0, 2, 0} << QList<double>{1, 1, 3, 1, 1, 9} << 7.0 << "";
        QTest::newRow("2 holds") << QList<double>{5, 0, 2, 0} << QList<double>{1, 1, 3, 2, 2, 9} << 9.0 << "";
        QTest::newRow("3 holds") << QList<double>{5, 0, 2, 0} << QList<double>{1, 1, 3, 1, 3, 9} << 9.0 << "";
        QTest::newRow("3 fails") << QList<double>{5, 0, 2, 0} << QList<double>{1, 1, 3, 2, 3, 9} << 7.0 << "";
        // In the fraction conditions V is a numerator column instead of a value. When 11 holds (40
        // against H 100), the target stays 5 and "column V / column O" is recorded as 12/40.
        QTest::newRow("11 holds: a fraction")
            << QList<double>{5, 12, 40, 0} << QList<double>{1, 4, 3, 100, 11, 2} << 5.0 << "12/40";
        QTest::newRow("12 holds") << QList<double>{5, 12, 40, 0} << QList<double>{1, 4, 3, 40, 12, 2} << 5.0
                                  << "12/40";
        // Condition 13 fails for 40 against 100, so the division runs: 6 / 40 = 0.15, and no
        // fraction is recorded.
        QTest::newRow("13 fails: operate")
            << QList<double>{6, 12, 40, 0} << QList<double>{1, 4, 3, 100, 13, 2} << 0.15 << "";
        // The condition holds but numerator column 4 is 0, so the target is first set to 0 and
        // then 40 is added, giving 40.
        QTest::newRow("numerator 0: target 0, then the operation")
            << QList<double>{5, 0, 40, 0} << QList<double>{1, 1, 3, 40, 12, 4} << 40.0 << "";
        // V = 0 names no numerator column, so the addition runs on the old value: 5 + 40 = 45.
        QTest::newRow("11 without a numerator column")
            << QList<double>{5, 12, 40, 0} << QList<double>{1, 1, 3, 100, 11, 0} << 45.0 << "";
        QTest::newRow("a long fraction is kept whole")
            << QList<double>{5, 1234567.89, 98765432.1, 0} << QList<double>{1, 4, 3, 1e9, 11, 2} << 5.0
            << "1234567.89/98765432.1";
    }
    // Columns are numbered from 1, so column c of the list goes to DATA[c - 1] and the target is
    // read from DATA[CODGRP - 1].
    void formulaSteps()
    {
        const QList<double> before = fetch<QList<double>>("row");
        const QList<double> s = fetch<QList<double>>("step");
        QAC row;
        row.COD = 7;
        for (int c = 0; c < before.size(); ++c)
            row.DATA[c] = before[c];
        QF f;
        f.CODGRP = int(s[0]);
        f.SNAK = int(s[1]);
        f.CODGR = int(s[2]);
        f.HISLO = s[3];
        f.CODFOR = int(s[4]);
        f.UNICODSTR = int(s[5]);
        std::map<std::pair<int, int>, QString> fraction;
        applyFormula({f}, row, fraction);
        QCOMPARE(row.DATA[f.CODGRP - 1], fetch<double>("target"));
        const QString expected = fetch<QString>("fraction");
        // Fractions are keyed by the row code (7 here) and the target column; an empty expectation
        // means no entry may exist.
        const auto got = fraction.find({7, f.CODGRP});
        QCOMPARE(got == fraction.end() ? QString() : got->second, expected);
    }

    // The rates of the totals come from summed numerators and denominators.
    void districtsWithTotals()
    {
        Run run;
        // Total 250 holds all districts: 450 / 58000 gives 7.759. Total 251 leaves out district
        // 101: 250 / 18000 gives 13.889. Neither is an average of the row rates.
        QCOMPARE(table(run.sums()), QStringList({"1:170/10000/17", "2:80/8000/10", "101:200/40000/5",
                                                 "250:450/58000/7.759", "251:250/18000/13.889"}));
        QVERIFY(run.notes.isEmpty());
    }

    void everyDistrictIsListed()
    {
        Run run;
        // District 3 has no records at all, yet it gets a row. Rows are numbered 1 to 4 in name
        // order, with the totals unnumbered at the end.
        run.reference.region1[3] = QStringLiteral("Краснополянский");
        QStringList names;
        for (const QTAB& q : run.result())
            names << q.CODSTR + QLatin1Char(' ') + q.REG;
        QCOMPARE(names, QStringList({"1 Береговой", "2 Заозерный", "3 Краснополянский", "4 г. Заречный",
                                     " ВСЕГО ", " По районам"}));
    }

    // Row 201 takes the whole sum in the columns that the population feeds, its own value
    // included.
    void regionUnitRow()
    {
        Run run;
        run.reference.region1[201] = QStringLiteral("Область");
        // District 201 gets 500 people and 9 cases. Its population column shows 58000 + 500 =
        // 58500, the same as total 250, while its cases column keeps only its own 9.
        run.reports.add(999, 1, 201, 20000, {500}).add(12, 1, 201, 20000, {9});
        const YearSums s = run.sums();
        QCOMPARE(s.rows.at(201).DATA[0], 9.0);
        QCOMPARE(s.rows.at(201).DATA[1], 58500.0);
        QCOMPARE(s.rows.at(250).DATA[1], 58500.0);
    }

    void selectionMakesTheDistrictRows()
    {
        Run run;
        // Only 102 in district 1 and 201 in district 2 are selected. Row 1 drops 101 and 7101 and
        // keeps 50, yet it keeps the whole district's 10000 people. District 101 has nothing
        // selected and gets no row.
        run.selection.setInstitutions({{201, 2}, {102, 1}});
        QCOMPARE(table(run.sums()),
                 QStringList({"1:50/10000/5", "2:80/8000/10", "250:130/18000/7.222", "251:130/18000/7.222"}));
    }

    // A district or kind that has no row is told once per run, only without a selection.
    void unknownCodesAreToldOnce()
    {
        Run run;
        // Districts 7 and 8 have no row, so the first run notes both in one line. The kinds run
        // then notes kind 9 of institutions 701 and 702 once, though two institutions carry it.
        run.reports.add(12, 1, 7, 701, {1}).add(12, 1, 7, 702, {1}).add(12, 1, 8, 801, {1});
        run.sums();
        run.breakdown = Breakdown::Kinds;
        run.reference.boln[701] = {7, 9, 1, QStringLiteral("3"), QStringLiteral("x")};
        run.reference.boln[702] = {7, 9, 1, QStringLiteral("3"), QStringLiteral("y")};
        run.sums();
        QCOMPARE(run.notes.lines(),
                 QStringList({"Нет в справочнике района7, 8", "Нет в справочнике вида ЛПУ9"}));
        // The same unknown codes under a selection of 701 and 702 must add no note in either
        // breakdown.
        PokasNotes quiet;
        run.notes = quiet;
        run.selection.setInstitutions({{701, 7}, {702, 7}});
        run.sums();
        run.breakdown = Breakdown::Districts;
        run.sums();
        QVERIFY(run.notes.isEmpty());
    }

    // The population counts in breakdowns 3 and 5 only with "Горздрав" or a region code.
    void populationByBreakdown_data()
    {
        QTest::addColumn<int>("breakdown");
        QTest::addColumn<int>("group");
        QTest::addColumn<bool>("gorsdrav");
        QTest::addColumn<QStringList>("rows");
        // Breakdowns 3, 4 and 5 are institutions, kinds and legal entities; 20000 and 250 are
        // their total rows. Without Горздрав or a group the population columns stay 0 and so do
        // the rates.
        QTest::newRow("institutions")
            << 3 << 0 << false
            << QStringList{"101:120/0/0", "102:50/0/0", "201:80/0/0", "5001:200/0/0", "20000:450/0/0"};
        // With Горздрав, district 1's 10000 goes to 101 alone and 102 shows 0. The total still
        // sums to 58000.
        QTest::newRow("institutions, Горздрав")
            << 3 << 0 << true
            << QStringList{"101:120/10000/12", "102:50/0/0", "201:80/8000/10", "5001:200/40000/5",
                           "20000:450/58000/7.759"};
        // With group 1 but no Горздрав, the institutions show no population, while their total
        // takes district 1's 10000.
        QTest::newRow("institutions of a district: its population into the total")
            << 3 << 1 << false << QStringList{"101:120/0/0", "102:50/0/0", "20000:170/10000/17"};
        QTest::newRow("legal entities")
            << 5 << 1 << true << QStringList{"101:170/10000/17", "20000:170/10000/17"};
        QTest::newRow("kinds never") << 4 << 0 << true
                                     << QStringList{"1:180/0/0", "2:50/0/0", "3:200/0/0", "4:20/0/0",
                                                    "250:450/0/0"};
    }
    void populationByBreakdown()
    {
        // The integer from the data row is cast directly to Breakdown, so 3, 4 and 5 must keep
        // matching its values.
        Run run;
        run.breakdown = Breakdown(fetch<int>("breakdown"));
        run.selection.regionGroup = fetch<int>("group");
        run.selection.gorsdrav = fetch<bool>("gorsdrav");
        QCOMPARE(table(run.sums()), fetch<QStringList>("rows"));
    }

    // In the rows breakdown the population counts without a selection or with a region code.
    void populationOfTheRowsBreakdown_data()
    {
        QTest::addColumn<bool>("selection");
        QTest::addColumn<int>("group");
        QTest::addColumn<bool>("gorsdrav");
        QTest::addColumn<QStringList>("rows");
        // Without a selection both rows take the whole region's 58000 people, so row 2's rate is
        // 42 * 1000 / 58000 = 0.724.
        QTest::newRow("whole region")
            << false << 0 << false << QStringList{"1:450/58000/7.759", "2:42/58000/0.724"};
        // Here Горздрав does not bring the population back, unlike in the institutions breakdown.
        QTest::newRow("selection") << true << 0 << true << QStringList{"1:450/0/0", "2:42/0/0"};
        // With group 1 only 101 of district 1 is selected: 100 and 30 cases over district 1's
        // 10000.
        QTest::newRow("selection in a district")
            << true << 1 << false << QStringList{"1:100/10000/10", "2:30/10000/3"};
    }
    void populationOfTheRowsBreakdown()
    {
        Run run;
        run.breakdown = Breakdown::Rows;
        run.rows.rows = {strokaRow(1, 1000, 1, "1.0", "Всего"), strokaRow(2, 1000, 2, "2.0", "Инфекции")};
        run.rows.index();
        run.selection.regionGroup = fetch<int>("group");
        run.selection.gorsdrav = fetch<bool>("gorsdrav");
        if (fetch<bool>("selection"))
            run.selection.setInstitutions({{101, 1}});
        QCOMPARE(table(run.sums()), fetch<QStringList>("rows"));
    }

    // The row's own population column, in the rows breakdown from each row.
    void ownPopulationColumn()
    {
        Run run;
        // Source 99 makes column 2 read the row's own population column instead of a fixed one.
        run.definition = indicator({term(12, 1000, 0, 1, 1), term(999, 1, 1, 99, 2)});
        run.reports.add(999, 1, 1, 101, {10000, 2000}); // a second record of district 1
        run.breakdown = Breakdown::Rows;
        run.rows.rows = {strokaRow(1, 1000, 1, "1.0", "Всего", 1), strokaRow(2, 1000, 2, "2.0", "Дети", 2),
                         strokaRow(3, 1000, 3, "3.0", "Без", 0)};
        run.rows.index();
        // Row 1 reads population column 1: 10000 + 8000 + 40000 + 10000 = 68000. Row 2 reads
        // column 2, where only the new record has 2000. Row 3 has CODNAS 0 and gets 0.
        QCOMPARE(table(run.sums(), 2), QStringList({"1:450/68000", "2:42/2000", "3:0/0"}));
        run.breakdown = Breakdown::Districts;
        // The districts breakdown uses the chosen row's CODNAS 1: district 1 gets 10000 + 10000 =
        // 20000.
        QCOMPARE(table(run.sums(), 2).first(), QStringLiteral("1:170/20000"));
    }

    // Form 14 table 2000: the terms of tables 2010 and 2020 read the row 1000 and 2000 on.
    void form14Offsets()
    {
        Run run;
        run.definition =
            indicator({term(14, 2000, 0, 1, 1), term(14, 2010, 0, 1, 2), term(14, 2020, 0, 1, 3)});
        run.definition.entry.CODFORM = 14;
        run.chosen = 5;
        // Reads are logged as form and row pairs. With chosen row 5 the three terms read rows 5,
        // 1005 and 2005.
        run.sums();
        QCOMPARE(run.reports.reads, (std::vector<std::pair<int, int>>{{14, 5}, {14, 1005}, {14, 2005}}));
        run.reports.reads.clear();
        run.breakdown = Breakdown::Rows;
        run.rows.rows = {strokaRow(5, 2000, 1, "1", "a"), strokaRow(6, 2000, 2, "2", "b")};
        for (auto& r : run.rows.rows)
            r.CODFORM = platform::Decimal(14);
        run.rows.index();
        run.sums();
        // In the rows breakdown each term reads every row before the next term starts.
        QCOMPARE(run.reports.reads, (std::vector<std::pair<int, int>>{
                                        {14, 5}, {14, 6}, {14, 1005}, {14, 1006}, {14, 2005}, {14, 2006}}));
    }

    // A term of another table with a fixed row is a denominator common to every row; its
    // records pass only the district part of the filter.
    void commonDenominator()
    {
        Run run;
        run.definition = indicator({term(12, 1000, 0, 1, 1), term(12, 2000, 10, 1, 2)});
        run.breakdown = Breakdown::Rows;
        run.reports.add(12, 10, 1, 101, {1000}).add(12, 10, 2, 201, {2000});
        run.rows.rows = {strokaRow(1, 1000, 1, "1.0", "Всего"), strokaRow(2, 1000, 2, "2.0", "Инфекции")};
        run.rows.index();
        run.selection.setInstitutions({{201, 2}});
        run.selection.regionGroup = 1;
        // Group 1 keeps district 1, where nothing is selected, so both numerators are 0. Row 10's
        // denominator takes district 1's 1000 though 101 is not selected, and drops district 2's
        // 2000. Both rows get the same 1000.
        QCOMPARE(table(run.sums(), 2), QStringList({"1:0/1000", "2:0/1000"}));
    }

    void resultRowsOfInstitutions()
    {
        Run run;
        run.breakdown = Breakdown::Institutions;
        // Institution 6999 is not in the reference, so it is noted with this code and shows up in
        // no named row.
        run.reports.add(12, 1, 1, 6999, {3});
        QStringList shown;
        for (const QTAB& q : run.result())
            shown << q.CODSTR + QLatin1Char(' ') + q.REG;
        QCOMPARE(shown,
                 QStringList({"1 ", "2 Береговой,Береговая ЦРБ", "3 Береговой,Устьинская УБ",
                              "4 Заозерный,Заозерная ЦРБ", "5 г. Заречный,Городская больница", "6 Всего"}));
        QCOMPARE(run.notes.lines(), QStringList{"Ошибка код ЛПУ--6999"});
    }

    void resultRowsOfKinds()
    {
        Run run;
        run.breakdown = Breakdown::Kinds;
        QStringList shown;
        for (const QTAB& q : run.result())
            shown << q.CODSTR + QLatin1Char(' ') + q.REG;
        QCOMPARE(shown,
                 QStringList({"1 ЦРБ (2)", "2 УБ (1)", "3 ГБ (1)", "4 Поликлиника (1)", " ВСЕГО (5)"}));
    }

    // The rows breakdown: form rows and extra rows, named and put in order.
    void resultRowsOfTheRowsBreakdown()
    {
        Run run;
        run.breakdown = Breakdown::Rows;
        // Type 2 with SM 8 brings in the extra rows parsed below.
        run.definition = indicator({term(12, 1000, 0, 1, 1)}, 2, 8);
        run.definition.mds = parseMdsLines({pokasfixture::mdsLine(9001, 1, "1.1a", "2", "Вставка после 2.0"),
                                            pokasfixture::mdsLine(9002, 1, "9.9", "", "В конце")});
        run.rows.rows = {strokaRow(1, 1000, 1, "1.0", "Всего"), strokaRow(2, 1000, 2, "2.0", "Инфекции"),
                         strokaRow(3, 1000, 3, "3.0", "Новообразования")};
        // A row with POL set gets the trimmed value appended to its name in brackets.
        run.rows.rows[2].POL = QStringLiteral("м ");
        run.rows.index();
        QStringList shown;
        for (const QTAB& q : run.result())
            shown << QStringLiteral("%1 %2 %3").arg(q.NUMBER).arg(q.CODSTR, q.REG);
        // The extra row placed after "2" shares row 2's NUMBER and follows it. The unplaced one
        // comes last with NUMBER 1005.
        QCOMPARE(shown, QStringList({"1 1.0 Всего", "2 2.0 Инфекции", "2 1.1a Вставка после 2.0",
                                     "3 3.0 Новообразования(м)", "1005 9.9 В конце"}));
    }

    // Extra terms of the chosen row in the districts breakdown; a district without a row
    // is told.
    void extraTermsOfTheChosenRow()
    {
        Run run;
        // SM 9 turns on the extra terms. Only the line whose target is chosen row 1 applies: it
        // adds row 2's column 1 into column 1.
        run.definition.entry.SM = 9;
        run.definition.mdvText = {mdv(1, 12, false, 2, {{1, 1}}), mdv(2, 12, true, 2, {{1, 1}})};
        // A row 2 record in district 9, which has no row, is noted as REG9 instead of being
        // summed.
        run.reports.add(12, 2, 9, 901, {5});
        // District 1: 170 + 30 from row 2 = 200 cases over 10000 people, which gives a rate of 20.
        QCOMPARE(table(run.sums()).first(), QStringLiteral("1:200/10000/20"));
        QCOMPARE(run.notes.lines(), QStringList{"REG9"});
    }

    // Every extra term in the rows breakdown, into its target row, made when missing.
    void extraTermsOfTheRowsBreakdown()
    {
        Run run;
        run.breakdown = Breakdown::Rows;
        run.definition = indicator({term(12, 1000, 0, 1, 1)}, 2, 9);
        // Row 9001 is not a form row, so it is made to hold row 2's 42. Row 1 has row 2
        // subtracted: 450 - 42 = 408.
        run.definition.mdvText = {mdv(9001, 12, false, 2, {{1, 1}}), mdv(1, 12, true, 2, {{1, 1}})};
        run.rows.rows = {strokaRow(1, 1000, 1, "1.0", "Всего")};
        run.rows.index();
        QCOMPARE(table(run.sums(), 1), QStringList({"1:408", "9001:42"}));
    }
};

QTEST_GUILESS_MAIN(TestPokasCompute)
#include "tst_pokascompute.moc"
