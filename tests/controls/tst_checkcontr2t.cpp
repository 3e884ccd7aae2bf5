// The inter-table row controls: formula texts, the row key, the columns, the levels and the
// previous year, read from the files of a small installation; the spreadsheet output read back.

#include "controls/CheckContr2t.h"
#include "controls/RulesFixture.h"
#include "platform/SheetConventions.h"
#include "platform/Spreadsheet.h"
#include "support/MessageDouble.h"
#include "support/XlsxReadBack.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace controls;
using namespace controls::contr2t;
using platform::Decimal;
using rulesfixture::RulesFixture;

namespace {

// One term of an inter-table rule as the tests write it. A negative form subtracts the term: {-12,
// 2000, …} is listed as "-ф12т2000…". Column 0 asks for every column of an all-columns rule.
struct T
{
    int form;
    int table;
    int column;
    // The row key is the term's row minus this shift. With shift 100, row 105 of table 2000 gets
    // key 5 and meets row 5 of a term with no shift. PreviousYearShift reads the year before
    // instead.
    int shift;
};

// Builds a Contr2t record whose control table is CODFORM/CODTABL. CODGR 0 selects all-columns mode
// and a nonzero CODGR a fixed column. SNAK is the comparison code and MF is the rule kind. Terms
// fill the S1_* and SM slots from index 0 in the order given; the other slots keep the record's
// defaults.
dict::Contr2t makeRule(int id, int form, int table, int codgr, int code, std::initializer_list<T> terms)
{
    dict::Contr2t r;
    r.UNICOD = id;
    r.CODFORM = form;
    r.CODTABL = table;
    r.CODGR = codgr;
    r.SNAK = code;
    r.MF = QStringLiteral("2");
    r.TEXT = QStringLiteral("Контроль %1").arg(id);
    int i = 0;
    for (const T& t : terms) {
        r.S1_FORM[i] = t.form;
        r.S1_TABL[i] = t.table;
        r.S1_GR[i] = t.column;
        r.SM[i] = t.shift;
        ++i;
    }
    return r;
}

// The example rule of the row key: +ф12т1000 (no shift) against -ф12т2000 shifted by 100, column 1.
dict::Contr2t shiftedRule(int code)
{
    // Row 5 of table 1000 and row 105 of table 2000 both reach key 5, since 105 - 100 = 5.
    return makeRule(1, 12, 1000, 4, code, {{12, 1000, 1, 0}, {-12, 2000, 1, 100}});
}

// Renders each result as "institution/row key/column=sum", so one list comparison checks both
// order and values. For example "101/5/0=1" is institution 101, key 5, column 0 (fixed-column
// mode) and sum 1.
QStringList keys(const std::vector<QS>& results)
{
    QStringList list;
    for (const QS& r : results)
        list << QStringLiteral("%1/%2/%3=%4")
                    .arg(r.CODUCH)
                    .arg(r.UNICODSTR)
                    .arg(r.CODGR)
                    .arg(r.SUM2.toPlain());
    return list;
}

// The evaluator does not order results by institution code. A stable sort on CODUCH gives the
// expected lists a fixed order and keeps any rows of one institution in evaluator order.
std::vector<QS> byUnit(std::vector<QS> results)
{
    std::stable_sort(results.begin(), results.end(),
                     [](const QS& a, const QS& b) { return a.CODUCH < b.CODUCH; });
    return results;
}

} // namespace

class TstCheckContr2t : public QObject
{
    Q_OBJECT

    // Evaluates one rule over the installation at a level.
    std::vector<QS> run(RulesFixture& f, const dict::Contr2t& rule, Choice choice = {})
    {
        // Each run reads the 2025 files. With the default Choice, these tests get one result per
        // institution and key.
        const Contr2tFiles files = Contr2tFiles::of(f.year(2025));
        // The plan resolves the rule against the table index. That index is where each table's
        // column offset comes from.
        const Plan plan = makePlan(rule, controls::TableIndex::read(files.tabl));
        return evaluate(plan, files, choice, controls::InstallationNames::read(f.dir.path()));
    }

private Q_SLOTS:
    // The shown column is the term's position plus its table's offset. Position 1 shows as г4 in
    // table 1000 and as г3 in table 2000 of form 12. The comparison text follows the code: 1 "=
    // 0", 2 "> 0" (with "по всем графам" when CODGR is 0), 3 ">=0", 4 "< 0", 5 "<=0", 6 "пр0".
    void listFormula_data()
    {
        QTest::addColumn<int>("codgr");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("secondShift");
        QTest::addColumn<int>("secondTable");
        QTest::addColumn<QString>("text");
        QTest::newRow("fixed column, = ") << 4 << 1 << 100 << 2000 << "+ф12т1000г4-ф12т2000г3 = 0";
        QTest::newRow(">=") << 4 << 3 << 100 << 2000 << "+ф12т1000г4-ф12т2000г3 >=0";
        QTest::newRow("previous year")
            << 4 << 5 << PreviousYearShift << 2000 << "+ф12т1000г4-ф12т2000г3(2024) <=0";
        QTest::newRow("проверка на 0") << 4 << 6 << 0 << 2000 << "+ф12т1000г4-ф12т2000г3 пр0";
        QTest::newRow("all columns") << 0 << 2 << 0 << 2000 << "+ф12т1000г4-ф12т2000г3 > 0 по всем графам";
        // Table 2500 is not in the table index, so the second term is dropped from the text and
        // only the first remains.
        QTest::newRow("term table not described") << 4 << 4 << 0 << 2500 << "+ф12т1000г4 < 0";
    }
    void listFormula()
    {
        QFETCH(int, codgr);
        QFETCH(int, code);
        QFETCH(int, secondShift);
        QFETCH(int, secondTable);
        QFETCH(QString, text);
        RulesFixture f;
        const dict::Contr2t r =
            makeRule(1, 12, 1000, codgr, code, {{12, 1000, 1, 0}, {-12, secondTable, 1, secondShift}});
        // The year 2025 is passed so that a previous-year term is labelled "(2024)".
        QCOMPARE(contr2t::listFormula(r, controls::TableIndex::read(f.year(2025).PATHTABL), 2025), text);
    }

    void resultFormulaWithValues()
    {
        // Form 12 table 1000 column 5 gives 120, form 14 table 2000 column 3 takes 100 away.
        RulesFixture f;
        f.report(2025, 12, {RulesFixture::row(101, 1000, 5, {"", "120"})});
        f.report(2025, 14, {RulesFixture::row(101, 2000, 5, {"", "100"})});
        // The shown formula takes its comparison from this code-3 plan. The run below uses code 6
        // because 120 - 100 = 20 passes ">=0": under code 3 it would give no result to render.
        const dict::Contr2t r = makeRule(3, 12, 1000, 5, 3, {{12, 1000, 2, 0}, {-14, 2000, 2, 0}});
        const std::vector<QS> results =
            run(f, makeRule(3, 12, 1000, 5, 6, {{12, 1000, 2, 0}, {-14, 2000, 2, 0}}));
        QCOMPARE(results.size(), size_t(1));
        const Plan plan = makePlan(r, controls::TableIndex::read(f.year(2025).PATHTABL));
        // Each term's value for this result appears in brackets after the term.
        QCOMPARE(resultFormula(plan, results[0], 2025),
                 QStringLiteral("+ф12т1000г5(120)-ф14т2000г3(100)>=0"));
    }

    void rowKeyMatchesShiftedRows_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<QStringList>("results");
        QTest::newRow("7 and 7") << "7" << QStringList{};
        // Code 1 lists only keys whose difference is not 0. 7 - 7 gives nothing, while 7 - 6 lists
        // key 5 with sum 1.
        QTest::newRow("7 and 6") << "6" << QStringList{"101/5/0=1"};
    }
    void rowKeyMatchesShiftedRows()
    {
        QFETCH(QString, second);
        QFETCH(QStringList, results);
        RulesFixture f;
        f.report(2025, 12,
                 {RulesFixture::row(101, 1000, 5, {"7"}), RulesFixture::row(101, 2000, 105, {second})});
        QCOMPARE(keys(run(f, shiftedRule(1))), results);
    }

    void rowKeyHoldsShiftsPastSixteenBits()
    {
        // Row 5 unshifted and row 5 shifted by -65536 are two keys; in 16 bits they would meet.
        RulesFixture f;
        f.report(2025, 12, {RulesFixture::row(101, 1000, 5, {"7"})});
        f.report(2025, 14, {RulesFixture::row(101, 2000, 5, {"7"})});
        // The key of the form 14 term is 5 - (-65536) = 65541. So the two 7s never cancel: -7 goes
        // to key 65541 and 7 to key 5.
        const dict::Contr2t r = makeRule(1, 12, 1000, 4, 1, {{12, 1000, 1, 0}, {-14, 2000, 1, -65536}});
        const std::vector<QS> results = run(f, r);
        QCOMPARE(keys(results), (QStringList{"101/65541/0=-7", "101/5/0=7"})); // a row without number first
        QCOMPARE(results[0].NAMESTR, QStringLiteral("ф12 unicodStr65541"));    // no such row
        // Key 5 is a described row, so its row number comes out as "1.0".
        QCOMPARE(results[1].CODSTR, QStringLiteral("1.0"));
    }

    // Expected lists per code, read from the data: 1 lists sums other than 0; 2 lists sums ≤ 0; 3
    // lists sums < 0; 4 lists sums ≥ 0; 5 lists sums > 0; 6, 7 and 0 list every key. For example,
    // under code 3 only 101 with -0.01 is listed.
    void comparisonAgainstZero_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>(
            "results"); // of the sums -0.01, 0 and 0.01 (institutions 101, 102, 201)
        QTest::newRow("1") << 1 << QStringList{"101/5/0=-0.01", "201/5/0=0.01"};
        QTest::newRow("2") << 2 << QStringList{"101/5/0=-0.01", "102/5/0=0"};
        QTest::newRow("3") << 3 << QStringList{"101/5/0=-0.01"};
        QTest::newRow("4") << 4 << QStringList{"102/5/0=0", "201/5/0=0.01"};
        QTest::newRow("5") << 5 << QStringList{"201/5/0=0.01"};
        QTest::newRow("6 lists every key") << 6 << QStringList{"101/5/0=-0.01", "102/5/0=0", "201/5/0=0.01"};
        QTest::newRow("7 lists every key") << 7 << QStringList{"101/5/0=-0.01", "102/5/0=0", "201/5/0=0.01"};
        QTest::newRow("0 lists every key") << 0 << QStringList{"101/5/0=-0.01", "102/5/0=0", "201/5/0=0.01"};
    }
    void comparisonAgainstZero()
    {
        QFETCH(int, code);
        QFETCH(QStringList, results);
        RulesFixture f;
        f.report(2025, 12,
                 {RulesFixture::row(101, 1000, 5, {"-0.01"}), RulesFixture::row(102, 1000, 5, {"0"}),
                  RulesFixture::row(201, 1000, 5, {"0.01"})});
        // The rule has a single term, so each institution's sum is its own cell.
        QCOMPARE(keys(byUnit(run(f, makeRule(1, 12, 1000, 4, code, {{12, 1000, 1, 0}})))), results);
    }

    void previousYearTermReadsLastYearsFile()
    {
        RulesFixture f({2025, 2024});
        f.report(2025, 12, {RulesFixture::row(101, 1000, 5, {"10"})});
        f.report(2024, 12, {RulesFixture::row(101, 1000, 5, {"4"})});
        // Shift 123456 reads the year before with no shift.
        const dict::Contr2t r =
            makeRule(2, 12, 1000, 4, 6, {{12, 1000, 1, 0}, {-12, 1000, 1, PreviousYearShift}});
        const std::vector<QS> results = run(f, r);
        // 10 from 2025 less 4 from 2024 gives 6. Code 6 lists it whatever its sign.
        QCOMPARE(keys(results), QStringList{"101/5/0=6"});
        const Plan plan = makePlan(r, controls::TableIndex::read(f.year(2025).PATHTABL));
        // The previous-year term is shown with its value and then "(2024)".
        QCOMPARE(resultFormula(plan, results[0], 2025),
                 QStringLiteral("+ф12т1000г4(10)-ф12т1000г4(4)(2024)пр0"));
    }

    void absentFilesCountAsEmptyAndAreNotMade()
    {
        // No 2024 folder at all, and no report of form 14 in 2025.
        RulesFixture f;
        f.report(2025, 12, {RulesFixture::row(101, 1000, 5, {"3"})});
        const auto before = f.dir.snapshot();
        // Both the previous-year term and the form 14 term have no file to read. Each counts as
        // zero, so only the 3 from form 12 remains.
        const dict::Contr2t r = makeRule(
            2, 12, 1000, 4, 6, {{12, 1000, 1, 0}, {-12, 1000, 1, PreviousYearShift}, {14, 2000, 1, 0}});
        QCOMPARE(keys(run(f, r)), QStringList{"101/5/0=3"});
        // The snapshot comparison checks that reading absent files creates no file or folder.
        QCOMPARE(f.dir.snapshot(), before);
        QVERIFY(!f.dir.exists(QStringLiteral("2024")));
    }

    void allColumnsModeRunsOverTheControlTable()
    {
        // Table 2000 of form 12 has 3 columns after an offset of 2: columns 3 to 5.
        RulesFixture f;
        f.report(2025, 12, {RulesFixture::row(101, 2000, 105, {"1", "0", "-2", "9"})});
        f.report(2025, 14, {RulesFixture::row(101, 2000, 105, {"1", "0", "0", "0"})});
        // Column 0 in an all-columns rule (CODGR 0) runs the terms over every column of the
        // control table. Form 12 gives 1, 0, -2 at columns 3 to 5, and form 14 gives 1, 0, 0. The
        // differences are 0, 0 and -2, and code 1 lists only column 5.
        const dict::Contr2t r = makeRule(1, 12, 2000, 0, 1, {{12, 2000, 0, 0}, {-14, 2000, 0, 0}});
        // Position 4 (value 9) is past the control table's columns; 1 - 1 = 0 holds.
        QCOMPARE(keys(run(f, r)), QStringList{"101/105/5=-2"});
        // Code 6 lists every column of the control table, including those whose sum is 0.
        const std::vector<QS> all = run(f, makeRule(1, 12, 2000, 0, 6, {{12, 2000, 0, 0}}));
        QCOMPARE(keys(all), (QStringList{"101/105/3=1", "101/105/4=0", "101/105/5=-2"}));
        // all[2] is column 5. Its value -2 is shown against г5.
        QCOMPARE(resultFormula(makePlan(makeRule(1, 12, 2000, 0, 6, {{12, 2000, 0, 0}}),
                                        controls::TableIndex::read(f.year(2025).PATHTABL)),
                               all[2], 2025),
                 QStringLiteral("+ф12т2000г5(-2)пр0"));
    }

    void onlyTheFirstTenTermsCount()
    {
        RulesFixture f;
        f.report(2025, 12, {RulesFixture::row(101, 1000, 5, {"1"})});
        // The rule starts with no terms, and twelve identical terms are then written straight into
        // the slots. SM is left as makeRule leaves it.
        dict::Contr2t r = makeRule(1, 12, 1000, 4, 6, {});
        for (int i = 0; i < 12; ++i) {
            r.S1_FORM[i] = 12;
            r.S1_TABL[i] = 1000;
            r.S1_GR[i] = 1;
        }
        // Twelve terms each reading 1 give 10, so only the first ten slots are evaluated.
        QCOMPARE(keys(run(f, r)), QStringList{"101/5/0=10"});
    }

    // Each level's sums over 101:1, 102:2 and 201:4. District 1 holds 101 and 102, so 1 + 2 = 3 at
    // level 4, and the region total is 1 + 2 + 4 = 7. Level 1 selects by district and institution
    // code, and level 3 by district code alone.
    void levels_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("district");
        QTest::addColumn<int>("institution");
        QTest::addColumn<QStringList>("results");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("1 one institution")
            << 1 << 1 << 102 << QStringList{"102/5/0=2"} << QStringList{"Береговой УБ два"};
        QTest::newRow("2 every institution")
            << 2 << 0 << 0 << QStringList{"101/5/0=1", "102/5/0=2", "201/5/0=4"}
            << QStringList{"Береговой УБ два", "Береговой ЦРБ один", "Заозерный ЦРБ три"};
        QTest::newRow("3 one district")
            << 3 << 2 << 0 << QStringList{"201/5/0=4"} << QStringList{"Заозерный ЦРБ три"};
        QTest::newRow("4 every district")
            << 4 << 0 << 0 << QStringList{"1/5/0=3", "2/5/0=4"} << QStringList{"Береговой", "Заозерный"};
        QTest::newRow("5 region") << 5 << 0 << 0 << QStringList{"0/5/0=7"} << QStringList{"Свод "};
    }
    void levels()
    {
        QFETCH(int, level);
        QFETCH(int, district);
        QFETCH(int, institution);
        QFETCH(QStringList, results);
        QFETCH(QStringList, names);
        RulesFixture f;
        f.report(2025, 12,
                 {RulesFixture::row(101, 1000, 5, {"1"}), RulesFixture::row(102, 1000, 5, {"2"}),
                  RulesFixture::row(201, 1000, 5, {"4"})});
        const std::vector<QS> got =
            run(f, makeRule(1, 12, 1000, 4, 6, {{12, 1000, 1, 0}}), {level, district, institution});
        QStringList gotNames;
        for (const QS& r : got)
            gotNames << r.NAMEUCH;
        QCOMPARE(gotNames, names); // sorted by district, then name
        // Names follow the evaluator's order, while codes are compared after sorting by
        // institution.
        QCOMPARE(keys(byUnit(got)), results);
    }

    void ruleOutsideTheColumnsIsToldAndLeftOut()
    {
        RulesFixture f;
        // The rule file is written directly so that loading, not evaluation, decides which rules
        // are kept.
        f.dir.writeRecords<dict::Contr2t>(f.relative(f.year(2025).Contr2t),
                                          {makeRule(4, 12, 1000, 4, 1, {{12, 1000, 1, 0}, {12, 1000, 31, 0}}),
                                           makeRule(2, 12, 1000, 4, 1, {{12, 1000, 1, 0}}),
                                           makeRule(5, 12, 1000, 4, 1, {{12, 1000, 0, 0}})});
        platform::Diagnostics d;
        const Contr2tList list = loadContr2tList(Contr2tFiles::of(f.year(2025)), d);
        QCOMPARE(list.entries.size(), size_t(1));
        QCOMPARE(list.entries[0].COD, 2);
        // Rule 4 (its second term names column 31) and rule 5 (column 0 in a fixed-column rule)
        // are each reported and dropped. Their messages keep the file's order, and only rule 2 is
        // listed.
        QCOMPARE(d.size(), 2);
        QVERIFY(d.texts()[0].startsWith(
            QStringLiteral("ИСПРАВЬТЕ межтабличный контроль 4: графа слагаемого 2 равна 31")));
        QVERIFY(d.texts()[1].startsWith(QStringLiteral("ИСПРАВЬТЕ межтабличный контроль 5:")));
    }

    // A missing rule file must raise FileNotFound rather than load as an empty list, and must
    // leave the folder untouched.
    void missingRuleFileIsToldNotListedEmpty()
    {
        RulesFixture f;
        const auto before = f.dir.snapshot();
        platform::Diagnostics d;
        try {
            loadContr2tList(Contr2tFiles::of(f.year(2025)), d);
            QFAIL("a missing Contr2t.tps read as an empty one");
        } catch (const platform::FileError& e) {
            QCOMPARE(e.code(), platform::FileErrorCode::FileNotFound);
        }
        QCOMPARE(f.dir.snapshot(), before);
    }

    // Rule 9 is marked with MF "3" so the list's shown kind can be checked for both codes.
    void listIsSortedByFormThenNumber()
    {
        RulesFixture f;
        dict::Contr2t a = makeRule(9, 30, 2100, 3, 1, {{30, 2100, 1, 0}});
        a.MF = QStringLiteral("3");
        f.dir.writeRecords<dict::Contr2t>(f.relative(f.year(2025).Contr2t),
                                          {a, makeRule(7, 12, 1000, 4, 1, {{12, 1000, 1, 0}}),
                                           makeRule(3, 30, 2100, 4, 1, {{30, 2100, 1, 0}})});
        platform::Diagnostics d;
        const Contr2tList list = loadContr2tList(Contr2tFiles::of(f.year(2025)), d);
        QCOMPARE(list.entries.size(), size_t(3));
        // Form 12 comes first, then the two form 30 rules by number: 3 before 9.
        QCOMPARE(list.entries[0].COD, 7);
        QCOMPARE(list.entries[1].COD, 3);
        QCOMPARE(list.entries[2].COD, 9);
        // MF "3" is shown as "межгодовой" and "2" as "межтабличн".
        QCOMPARE(list.entries[2].MF, QStringLiteral("межгодовой"));
        QCOMPARE(list.entries[0].MF, QStringLiteral("межтабличн"));
    }

    void runListsMarkedRulesWithTheirFormulas()
    {
        RulesFixture f;
        f.report(2025, 12,
                 {RulesFixture::row(101, 1000, 5, {"7"}), RulesFixture::row(101, 2000, 105, {"6"}),
                  RulesFixture::row(201, 1000, 5, {"2"})});
        f.dir.writeRecords<dict::Contr2t>(f.relative(f.year(2025).Contr2t),
                                          {shiftedRule(1), makeRule(2, 12, 1000, 4, 2, {{-12, 1000, 1, 0}})});
        platform::Diagnostics d;
        platform::Progress progress;
        Contr2tList list = loadContr2tList(Contr2tFiles::of(f.year(2025)), d);
        // runMarked evaluates only marked entries, so every entry is marked.
        for (QSP& q : list.entries)
            q.MARK = true;
        const RunResult run = runMarked(list, Contr2tFiles::of(f.year(2025)), {}, progress, d);
        // Rule 1 fails at 101 (7 - 6 = 1) and at 201 (2 - 0, since 201 has no row 105). Rule 2
        // gives -7 and -2, and both fail code 2 ("> 0"). That makes four results, in rule order
        // and then by institution.
        QCOMPARE(run.results.size(), size_t(4));
        QCOMPARE(run.lastCount, 2); // rule 2: both institutions
        const QS11& first = run.results[0];
        QCOMPARE(first.CODCONTR, 1);
        QCOMPARE(first.NAMEUCH, QStringLiteral("Береговой ЦРБ один"));
        QCOMPARE(first.CODSTR, QStringLiteral("1.0"));
        QCOMPARE(first.S, QStringLiteral("+ф12т1000г4(7)-ф12т2000г3(6)=0"));
        // A term with no row behind it is shown with the value 0.
        QCOMPARE(run.results[1].S, QStringLiteral("+ф12т1000г4(2)-ф12т2000г3(0)=0"));
        QCOMPARE(run.results[2].S, QStringLiteral("-ф12т1000г4(7)>0"));
    }

    // "three results" checks the cells and the frame around three rows. "none" checks that no
    // frame is drawn, not even around the header row.
    void spreadsheetOutputReadBack_data()
    {
        QTest::addColumn<int>("results");
        QTest::newRow("three results") << 3;
        QTest::newRow("none") << 0;
    }
    void spreadsheetOutputReadBack()
    {
        QFETCH(int, results);
        RulesFixture f;
        QDir(f.dir.path()).mkdir(QStringLiteral("XLS"));
        // The export writes into a copy of the sample template placed in the installation's XLS
        // folder.
        QVERIFY(QFile::copy(QStringLiteral(KELVARO_SOURCE_DIR "/sample/XLS/RAS_new.xlsx"),
                            f.dir.filePath(QStringLiteral("XLS/RAS_new.xlsx"))));
        std::vector<QS11> rows;
        // Each row is a QS11 aggregate. Its first field, 10 + i, is written to column A of sheet
        // row 10 + i, and its sum is -1500·i in raw units.
        for (int i = 0; i < results; ++i)
            rows.push_back({10 + i, 101, QStringLiteral("Береговой ЦРБ один"), QStringLiteral("1.0"),
                            QStringLiteral("Строка  "), Decimal::fromRaw(-1500 * i),
                            QStringLiteral("+ф12т1000г4(7)-ф12т2000г3(6)=0")});
        QString shown;
        // The hook records the path of the workbook that would be shown, so the test can read it
        // back. setSpreadsheetHooks returns the hooks it replaces.
        const auto previous = platform::setSpreadsheetHooks({{}, [&](const QString& path) { shown = path; }});
        // MessageDouble collects the message boxes raised during the export instead of showing
        // them.
        MessageDouble boxes;
        QVERIFY(exportToSheet(rows, Institutions, f.dir.path()));
        platform::setSpreadsheetHooks(previous);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Выгрузка в Excel завершена")});

        const xlsxback::Sheet sheet = xlsxback::readFirstSheet(shown);
        QCOMPARE(sheet.text("A9"), QStringLiteral("Код контроля"));
        QCOMPARE(sheet.text("B9"), QStringLiteral("ЛПУ"));
        QCOMPARE(sheet.text("G9"), QStringLiteral("формула"));
        for (int i = 0; i < results; ++i) {
            const QString r = QString::number(10 + i);
            QCOMPARE(sheet.text("A" + r), QString::number(10 + i));
            QCOMPARE(sheet.text("D" + r), QStringLiteral("\" 1.0"));
            // Text cells keep a leading `" `. Trailing spaces of the row name are dropped: "Строка
            // " becomes "\" Строка".
            QCOMPARE(sheet.text("E" + r), QStringLiteral("\" Строка"));
            QCOMPARE(sheet.text("F" + r), Decimal::fromRaw(-1500 * i).toPlain()); // a point, zero written
            QCOMPARE(sheet.text("G" + r), QStringLiteral("\" +ф12т1000г4(7)-ф12т2000г3(6)=0\""));
        }
        // The frame: the header row and every result row, columns 1 to 7; nothing below or beside.
        for (int row = 8; row <= 9 + results + 1; ++row) {
            for (int column = 1; column <= 8; ++column) {
                const bool inside = results > 0 && row >= 9 && row <= 9 + results && column <= 7;
                const QString cell = xlsxback::reference(row, column);
                QVERIFY2(sheet.framed(cell) == inside, qPrintable(cell + " " + sheet.borders(cell)));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TstCheckContr2t)
#include "tst_checkcontr2t.moc"
