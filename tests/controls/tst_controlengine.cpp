// The evaluation of row, inter-table and column rules over one report in memory.

#include "ControlFixture.h"

#include <QCryptographicHash>
#include <QTest>

#include <random>

using namespace controls;
using namespace fixture;

// Each slot builds a Form with the fixture, runs it once and checks the errors' codes, texts,
// columns and deviations together with the messages collected in f.diagnostics.
class TstControlEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void compareCodes_data();
    void compareCodes();
    void firstTermSignCounts();
    void fullTermArrays_data();
    void fullTermArrays();
    void rowRuleOverEveryColumn();
    void rowRuleErrorsSortedBeforeInterTable();
    void rowRuleErrorsByTableThenColumn_data();
    void rowRuleErrorsByTableThenColumn();
    void generatedFormKeepsItsList_data();
    void generatedFormKeepsItsList();
    void undescribedRows();
    void interTableTermNowhere();
    void absentTargetRowIsZeros();
    void firstRowOfAnIdCounts();
    void badColumnSkipsOnlyItsRule();
    void badTermIsNotCompared();
    void entryTargetRoundedLikeTheSum_data();
    void entryTargetRoundedLikeTheSum();
    void missingTableSkipsTheRule();
    void columnOutsideTableIsSigned();
    void columnRuleRowCorrections();
    void reportRowOfUnknownTable();
    void sumOutOfRange();
    void overflowLeavesTheOtherColumns_data();
    void overflowLeavesTheOtherColumns();
    void messagesOfManyReportsCollected();
};

// kind: 0 column rule, 1 row rule, 2 inter-table rule. The target cell holds `target`, the one
// term `sum`.
static void oneRule(Form& f, int kind, int code, const QString& target, const QString& sum)
{
    // A column rule on every row of table 1000: target column 4 and term column 5 are the row's
    // first and second values.
    if (kind == 0) {
        f.rules.columnRules = {columnRule(1, 1000, 0, 4, code, {5})};
        f.row(1, 1000, {target, sum});
    } else if (kind == 1) {
        // Row 1 holds the target in column 4 and row 2 the term, both in table 1000.
        f.rules.rowRules = {rowRule("1", 4, 1, code, {2})};
        f.row(1, 1000, {target}).row(2, 1000, {sum});
    } else {
        // The term reads row 10 of table 2000 at column 3, which is that row's first value.
        f.rules.tableRules = {tableRule("1", 1, 4, code, {{10, 3}})};
        f.row(1, 1000, {target}).row(10, 2000, {sum});
    }
}

void TstControlEngine::compareCodes_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("sum");
    QTest::addColumn<bool>("fails");
    const char* kinds[] = {"column", "row", "inter-table"};
    // Codes 1..5 at equality, target just above and just below the sum: X = fails.
    const struct
    {
        int code;
        const char* pattern;
    } plain[] = {{1, "-XX"}, {2, "X-X"}, {3, "--X"}, {4, "XX-"}, {5, "-X-"}};
    const struct
    {
        const char* name;
        const char* target;
        const char* sum;
    } relations[] = {{"equal", "10", "10"}, {"above", "10.01", "10"}, {"below", "9.99", "10"}};
    for (int kind = 0; kind < 3; ++kind) {
        for (const auto& p : plain)
            for (int r = 0; r < 3; ++r)
                QTest::addRow("%s %d %s", kinds[kind], p.code, relations[r].name)
                    << kind << p.code << relations[r].target << relations[r].sum << (p.pattern[r] == 'X');
        const struct
        {
            const char* target;
            const char* sum;
            bool fails;
        } six[] = {
            {"0", "0", false}, {"0", "4", true}, {"0", "-0.01", true}, {"3", "4", false}, {"-3", "0", false}};
        for (const auto& c : six)
            QTest::addRow("%s 6 target %s sum %s", kinds[kind], c.target, c.sum)
                << kind << 6 << c.target << c.sum << c.fails;
        const struct
        {
            const char* target;
            const char* sum;
        } seven[] = {{"0", "0"}, {"0", "4"}, {"3", "0"}, {"3", "4"}};
        for (const auto& c : seven) {
            // Code 7 fails only in row rules, and there as soon as the target or the sum is not 0;
            // the other kinds never fail on it.
            const bool filled = QByteArray(c.target) != "0" || QByteArray(c.sum) != "0";
            QTest::addRow("%s 7 target %s sum %s", kinds[kind], c.target, c.sum)
                << kind << 7 << c.target << c.sum << (kind == 1 && filled);
        }
        // Codes outside 1..7 never fail, even with a target of 10 against a sum of 12.
        for (int other : {0, 8, 255})
            QTest::addRow("%s %d never fails", kinds[kind], other) << kind << other << "10"
                                                                   << "12" << false;
    }
}

void TstControlEngine::compareCodes()
{
    QFETCH(int, kind);
    QFETCH(int, code);
    QFETCH(QString, target);
    QFETCH(QString, sum);
    QFETCH(bool, fails);
    Form f;
    oneRule(f, kind, code, target, sum);
    const auto errors = f.run();
    QCOMPARE(int(errors.size()), fails ? 1 : 0);
    // A comparison of readable rule data gives no message, whether it fails or holds.
    QVERIFY(f.diagnostics.isEmpty());
    if (fails)
        QCOMPARE(errors[0].OTKL, dec(target) - dec(sum));
}

void TstControlEngine::firstTermSignCounts()
{
    // A minus on the first term subtracts it too: every rule sums -10 + 3 = -7 against a target of
    // 0, so each deviation is 0 - (-7) = 7 and each text starts its term list with the minus.
    Form f;
    f.rules.rowRules = {rowRule("1", 4, 1, 1, {-3, 4})};
    f.rules.tableRules = {tableRule("2", 1, 4, 1, {{-10, 3}, {11, 3}})};
    f.rules.columnRules = {columnRule(3, 1000, 1, 4, 1, {-5, 6})};
    f.row(1, 1000, {"0", "10", "3"}).row(3, 1000, {"10"}).row(4, 1000, {"3"});
    f.row(10, 2000, {"10"}).row(11, 2000, {"3"});
    const auto errors = f.run();
    QCOMPARE(texts(errors),
             QStringList({"т1000г4с1.0(0)=(-7)-c1.2+2.0", "т1000с1.0г4 (0)=(-7)-т2000с10г3+с11г3",
                          "т1000с1.0 г4(0)=(-7)-г5+г6"}));
    for (const ControlError& e : errors)
        QCOMPARE(e.OTKL, Decimal(7));
}

void TstControlEngine::fullTermArrays_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("stopAt"); // a 0 written at this term index, -1 = none
    QTest::addColumn<int>("sum");
    QTest::newRow("row rule, 250 terms") << 1 << -1 << 250;
    QTest::newRow("row rule, ends at the first 0") << 1 << 100 << 100;
    QTest::newRow("inter-table rule, 100 terms") << 2 << -1 << 100;
    QTest::newRow("inter-table rule, ends at the first 0") << 2 << 7 << 7;
    QTest::newRow("column rule, 24 terms") << 0 << -1 << 24;
    QTest::newRow("column rule, ends at the first 0") << 0 << 23 << 23;
}

// Every term is worth 1; the target is 0, so the deviation tells how many terms were summed.
void TstControlEngine::fullTermArrays()
{
    QFETCH(int, kind);
    QFETCH(int, stopAt);
    QFETCH(int, sum);
    Form f;
    if (kind == 1) {
        dict::ContrStr r = rowRule("1", 4, 1, 1, {});
        // Every one of the row rule's slots names row 2, so a full array sums 250 ones; a 0 at
        // index n ends the list after n terms.
        std::fill(std::begin(r.S1), std::end(r.S1), 2);
        if (stopAt >= 0)
            r.S1[stopAt] = 0;
        f.rules.rowRules = {r};
        f.row(1, 1000, {"0"}).row(2, 1000, {"1"});
    } else if (kind == 2) {
        dict::ContrTab r = tableRule("1", 1, 4, 1, {});
        // Inter-table terms need a row and a column per slot: row 10 at column 3 in all of them.
        std::fill(std::begin(r.US1), std::end(r.US1), 10);
        std::fill(std::begin(r.CODGRS1), std::end(r.CODGRS1), 3);
        if (stopAt >= 0)
            r.US1[stopAt] = 0;
        f.rules.tableRules = {r};
        f.row(1, 1000, {"0"}).row(10, 2000, {"1"});
    } else {
        dict::ContrGr r = columnRule(1, 1000, 0, 4, 1, {});
        // Each column-rule slot names column 5, the second value of row 1.
        std::fill(std::begin(r.S1), std::end(r.S1), 5);
        if (stopAt >= 0)
            r.S1[stopAt] = 0;
        f.rules.columnRules = {r};
        f.row(1, 1000, {"0", "1"});
    }
    const auto errors = f.run();
    QCOMPARE(errors.size(), size_t(1));
    // A target of 0 minus n ones gives -n, and the text shows the sum n in brackets.
    QCOMPARE(errors[0].OTKL, Decimal(-sum));
    QVERIFY(errors[0].S.contains(QStringLiteral("(%1)").arg(sum)));
}

void TstControlEngine::rowRuleOverEveryColumn()
{
    Form f;
    // Column 0 checks every column of the target row: values 2 and 4 differ from the term's 0 at
    // columns 5 and 7, columns 4 and 6 agree, and the fifth value, 99, is never compared.
    f.rules.rowRules = {rowRule("3", 0, 1, 1, {2})};
    f.row(1, 1000, {"1", "2", "3", "4", "99"}).row(2, 1000, {"1", "0", "3", "0", "0"});
    const auto errors = f.run();
    QCOMPARE(errors.size(), size_t(2));
    QCOMPARE(errors[0].CODGR, 5);
    QCOMPARE(errors[1].CODGR, 7); // position 5 lies outside the table's 4 columns
    // A row-rule text gives the table, the column, then the row code, the target and sign, the sum
    // and the terms.
    QCOMPARE(errors[0].S, QStringLiteral("т1000г5с1.0(2)=(0)c1.1"));
    QCOMPARE(errors[1].S, QStringLiteral("т1000г7с1.0(4)=(0)c1.1"));
    QCOMPARE(errors[0].CODTABL, Decimal(1000));
}

void TstControlEngine::rowRuleErrorsSortedBeforeInterTable()
{
    Form f;
    // Key order: target row 1 (column 7), row 2 (column 5), row 10 (table 2000).
    f.rules.rowRules = {rowRule("20", 3, 10, 1, {11}), rowRule("10", 7, 1, 1, {3}),
                        rowRule("11", 5, 2, 1, {3})};
    f.rules.tableRules = {tableRule("2", 2, 4, 2, {{1, 4}}), tableRule("1", 1, 4, 2, {{2, 4}})};
    f.rules.columnRules = {columnRule(5, 2000, 0, 3, 1, {4}), columnRule(4, 1000, 0, 4, 1, {5})};
    f.row(10, 2000, {"1"}).row(2, 1000, {"0", "1"}).row(1, 1000, {"0", "0", "0", "1"});
    const auto errors = f.run();
    // Row-rule errors come first in the order above, then inter-table errors with мт1 before мт2
    // although rule 2 is listed first, then the column-rule errors.
    QCOMPARE(codes(errors), QStringList({"c11  ", "c10  ", "c20  ", "мт1   ", "мт2   ", "гр5", "гр4"}));
    QCOMPARE(errors[0].CODGR, 5);
    QCOMPARE(errors[1].CODGR, 7);
    // Column-rule errors carry column 0.
    QCOMPARE(errors[5].CODGR, 0);
}

// The row-rule errors go by table code, whatever the order of the form's tables and of the
// rules, then by column, and by rule where both are equal.
void TstControlEngine::rowRuleErrorsByTableThenColumn_data()
{
    QTest::addColumn<dict::FormTables>("tables");
    QTest::newRow("tables by code") << dict::FormTables{formTable(1000, 3, 4), formTable(2000, 2, 5)};
    QTest::newRow("tables out of order") << dict::FormTables{formTable(2000, 2, 5), formTable(1000, 3, 4)};
    // Table 1000 appears twice, yet the expected list is the same as without the second entry, so
    // its first listing, four columns from column 4, is the one read.
    QTest::newRow("a table listed twice")
        << dict::FormTables{formTable(2000, 2, 5), formTable(1000, 3, 4), formTable(1000, 0, 9)};
}

void TstControlEngine::rowRuleErrorsByTableThenColumn()
{
    QFETCH(dict::FormTables, tables);
    Form f;
    f.tables = tables;
    // Rule 1 targets a row of table 2000 and comes first; rule 2 checks column 5 only.
    f.rules.rows = {strokaRow(1, 2000, "1"), strokaRow(2, 1000, "2"), strokaRow(3, 1000, "3"),
                    strokaRow(4, 2000, "4")};
    // Row 4 is never reported, so every term sum is 0 and every cell holding 1 fails: rules 3 and
    // 1 over all their columns, rule 2 only at column 5.
    f.rules.rowRules = {rowRule("3", 0, 3, 1, {4}), rowRule("1", 0, 1, 1, {4}), rowRule("2", 5, 2, 1, {4})};
    f.row(1, 2000, {"1", "1", "1", "1", "1"})
        .row(2, 1000, {"1", "1", "1", "1"})
        .row(3, 1000, {"1", "1", "1", "1"});
    QStringList listed;
    for (const ControlError& e : f.run())
        listed << e.KOD.trimmed() + QLatin1Char('@') + QString::number(e.CODGR);
    // Table 1000 comes first even where table 2000 is listed first; at column 5, rule 2 precedes
    // rule 3 although rule 3 is listed before it.
    QCOMPARE(listed,
             QStringList({"c3@4", "c2@5", "c3@5", "c3@6", "c3@7", "c1@3", "c1@4", "c1@5", "c1@6", "c1@7"}));
}

namespace {

// A form and report made from a seed: four tables listed out of code order and one code listed
// twice; rules of every kind and code over described, undescribed and unreported rows, some
// of them faulty; rows reported in other tables than described, and in none; 2- and 3-place
// values, negative ones; term lists long enough to be cut.
class GeneratedForm
{
public:
    explicit GeneratedForm(unsigned seed) : m_random(seed)
    {
        // The list is out of code order and names table 1000 twice, the second time with another
        // offset and width.
        f.tables = {formTable(3000, 1, 6), formTable(1000, 3, 4), formTable(4000, 2, 30),
                    formTable(2000, 2, 5), formTable(1000, 0, 9)};
        f.rules.rows.clear();
        // Rows 1 to 40 are described in their kind's table; ids divisible by 5 get a code such as
        // 15 with two trailing blanks, the others one like 2.3 for id 23.
        for (int id = 1; id <= Described; ++id)
            f.rules.rows.push_back(strokaRow(id, Tables[kind(id)],
                                             id % 5 == 0
                                                 ? QStringLiteral("%1  ").arg(id)
                                                 : QStringLiteral("%1.%2").arg(id / 10).arg(id % 10)));
        // The draws run in this order; moving a call changes every later draw and so the whole
        // form.
        report();
        rowRules();
        tableRules();
        columnRules();
    }

    Form f;

private:
    // Rows 41 to 45 are reported but never described, and anyRow reaches 50, so some terms name
    // rows that are never reported.
    static constexpr int Described = 40, Reported = 45;
    static constexpr int Tables[] = {1000, 2000, 3000, 4000}, Offsets[] = {3, 2, 1, 2},
                         Columns[] = {4, 5, 6, 30};
    // Spreads ids over the four tables: id 1 goes to kind 3, table 4000, and id 2 to kind 2, table
    // 3000.
    static int kind(int id) { return (id * 7) % 4; }

    // Each value is drawn in a statement of its own, so that every compiler draws them in one
    // order and builds the same form.
    int pick(int n) { return int(m_random() % unsigned(n)); }
    // A term row from 1 to 50 in either sign; the minus is the term's sign, and ids over 45 are
    // never reported.
    int anyRow()
    {
        const int sign = pick(2) ? -1 : 1;
        return sign * (1 + pick(Reported + 5));
    }
    // A column of the row's table, now and then one outside it.
    int columnOf(int kind) { return pick(8) == 0 ? pick(36) : Offsets[kind] + 1 + pick(Columns[kind]); }

    // About one id in six is skipped and one row in ten goes to a table drawn at random; each of
    // the 30 values is 0 one time in four and otherwise a multiple of ten thousandths below 1000,
    // with a third-place digit added in one row in four and a minus one time in three.
    void report()
    {
        for (int id = 1; id <= Reported; ++id) {
            if (pick(6) == 0)
                continue;
            dict::QSU row;
            row.UNICODSTR = id;
            row.CODTABL = Tables[pick(10) == 0 ? pick(4) : kind(id)];
            const bool threePlaces = pick(4) == 0;
            for (int c = 0; c < 30; ++c) {
                std::int64_t v = 0;
                if (pick(4) != 0) {
                    v = std::int64_t(pick(100000)) * 10;
                    v += threePlaces ? pick(10) : 0;
                }
                row.DATA[size_t(c)] = Decimal::fromRaw(pick(3) == 0 ? -v : v);
            }
            f.report.push_back(row);
        }
        // Row 46 goes to table 5000, which the form does not list.
        f.row(Reported + 1, 5000, {"1", "2"});
    }
    // Sixty row rules, two in three over every column; the rest of the draws pick the code, the
    // target row and 1 to 12 terms that may name any row.
    void rowRules()
    {
        for (int k = 0; k < 60; ++k) {
            const int target = 1 + pick(Reported);
            const int code = 1 + pick(8);
            const int column = pick(3) ? 0 : columnOf(kind(target));
            dict::ContrStr r = rowRule(QString::number(k + 1), column, target, code, {});
            const bool listed = pick(8) == 0; // every row described: the text is cut
            for (int t = 0, n = listed ? 250 : 1 + pick(12); t < n; ++t)
                r.S1[t] = listed ? 1 + pick(Described) : anyRow();
            f.rules.rowRules.push_back(r);
        }
    }
    // Forty inter-table rules; each term's column is drawn for the kind of its row taken without
    // the sign, and may lie outside that table.
    void tableRules()
    {
        for (int k = 0; k < 40; ++k) {
            const int target = 1 + pick(Reported);
            const int code = 1 + pick(8);
            const int column = columnOf(kind(target));
            dict::ContrTab r = tableRule(QString::number(k + 1), target, column, code, {});
            for (int t = 0, n = 1 + pick(10); t < n; ++t) {
                r.US1[t] = anyRow();
                r.CODGRS1[t] = columnOf(kind(std::abs(r.US1[t])));
            }
            f.rules.tableRules.push_back(r);
        }
    }
    // Sixty column rules: draws 4 to 9 name table 5000, which the form lacks; two in three apply
    // to every row, and one term in three is subtracted.
    void columnRules()
    {
        for (int k = 0; k < 60; ++k) {
            const int table = pick(10);
            const int code = 1 + pick(8);
            const int column = columnOf(table % 4);
            const int row = pick(3) ? 0 : 1 + pick(Reported);
            dict::ContrGr r = columnRule(k + 1, table < 4 ? Tables[table] : 5000, row, column, code, {});
            for (int t = 0, n = 1 + pick(24); t < n; ++t) {
                const int sign = pick(3) == 0 ? -1 : 1;
                r.S1[t] = sign * columnOf(table % 4);
            }
            f.rules.columnRules.push_back(r);
        }
    }

    // The C++ standard fixes std::mt19937's sequence for a seed, so one seed gives the same form
    // everywhere.
    std::mt19937 m_random;
};

} // namespace

// Every error of a generated report, with its values and text, and every message, as the
// engine gave them when it was checked against the rules by hand: held as their digest.
void TstControlEngine::generatedFormKeepsItsList_data()
{
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<int>("errors");
    QTest::addColumn<int>("messages");
    QTest::addColumn<QByteArray>("digest");
    // Changing the generator, the order of the errors or messages, or any text changes the counts
    // or the digest.
    QTest::newRow("1") << 1u << 221 << 55 << QByteArray("20751eefadea2d8709ba6ff1214641bc1102cf31");
    QTest::newRow("2") << 2u << 338 << 65 << QByteArray("d3ce4611f619bf5bc17ac22e4baa129a76bd2eaa");
    QTest::newRow("3") << 3u << 308 << 64 << QByteArray("086ea53b52b0d2a641016728d11cfaa1557ed987");
}

void TstControlEngine::generatedFormKeepsItsList()
{
    QFETCH(unsigned, seed);
    QFETCH(int, errors);
    QFETCH(int, messages);
    QFETCH(QByteArray, digest);
    GeneratedForm g(seed);
    const std::vector<ControlError> found = g.f.run();
    QString all;
    for (const ControlError& e : found)
        all += e.KOD + u'|' + e.CODTABL.toPlain() + u'|' + e.OTKL.toPlain() + u'|' +
               QString::number(e.CODGR) + u'|' + e.S + u'\n';
    for (const platform::Diagnostics::Item& m : g.f.diagnostics.items())
        all += m.text + u'|' + QString::number(m.count) + u'\n';
    QCOMPARE(int(found.size()), errors);
    QCOMPARE(g.f.diagnostics.size(), messages);
    QCOMPARE(QCryptographicHash::hash(all.toUtf8(), QCryptographicHash::Sha1).toHex(), digest);
}

void TstControlEngine::undescribedRows()
{
    Form f;
    // Rule 4 targets row 30, which has no description; rule 5's terms, rows 2, 25 and 3, sum 1 + 5
    // + 2 = 8 against row 1's 0.
    f.rules.rowRules = {rowRule("4", 4, 30, 1, {2}), rowRule("5", 4, 1, 1, {2, 25, 3})};
    f.row(30, 1000, {"7"}).row(1, 1000, {"0"}).row(2, 1000, {"1"}).row(25, 1000, {"5"}).row(3, 1000, {"2"});
    const auto errors = f.run();
    // Row 30 is not described: its rule is skipped without a word. Term row 25 still counts,
    // but the text leaves it out.
    QCOMPARE(texts(errors), QStringList{"т1000г4с1.0(0)=(8)c1.1+1.2"});
    QVERIFY(f.diagnostics.isEmpty());
}

void TstControlEngine::interTableTermNowhere()
{
    Form f;
    // The minus on row 25 is the term's sign: the message names -25, and the rule is still
    // compared with its other term, 0 against 5.
    f.rules.tableRules = {tableRule("7", 1, 4, 1, {{10, 3}, {-25, 3}})};
    f.row(1, 1000, {"0"}).row(10, 2000, {"5"});
    const auto errors = f.run();
    QCOMPARE(f.diagnostics.texts(), QStringList{"НЕТ СТРОКИ -25"});
    QCOMPARE(texts(errors), QStringList{"т1000с1.0г4 (0)=(5)т2000с10г3"});
}

void TstControlEngine::absentTargetRowIsZeros()
{
    Form f;
    // Row 4 is not reported and reads as 0: with code 2, 0 > 3 fails, and the deviation is 0 - 3 =
    // -3.
    f.rules.rowRules = {rowRule("1", 4, 4, 2, {2})};
    f.row(2, 1000, {"3"});
    const auto errors = f.run();
    QCOMPARE(texts(errors), QStringList{"т1000г4с2.0(0)>(3)c1.1"});
    QCOMPARE(errors[0].OTKL, Decimal(-3));
}

// Rows are looked up by id: a second row with the same id is not read by row rules, while the
// column rules check every row of the list.
void TstControlEngine::firstRowOfAnIdCounts()
{
    Form f;
    f.rules.rowRules = {rowRule("1", 4, 1, 1, {2})};
    f.rules.columnRules = {columnRule(2, 1000, 2, 4, 1, {5})};
    // The row rule sums only the first row 2's 5; column rule 2 compares both rows 2, 5 and 9,
    // against their empty column 5.
    f.row(2, 1000, {"5"}).row(2, 1000, {"9"}).row(1, 1000, {"0"});
    QCOMPARE(texts(f.run()),
             QStringList({"т1000г4с1.0(0)=(5)c1.1", "т1000с1.1 г4(5)=(0)г5", "т1000с1.1 г4(9)=(0)г5"}));
}

// A target column 37 positions past the offset gives its message on every row it applies to;
// the next rule of the row is still checked.
void TstControlEngine::badColumnSkipsOnlyItsRule()
{
    Form f;
    // Column 40 lies far outside table 1000; rule 2 still fails on both rows, 1 against 2 and 3
    // against 4, and rule 1's message is held once with count 2.
    f.rules.columnRules = {columnRule(1, 1000, 0, 40, 1, {5}), columnRule(2, 1000, 0, 4, 1, {5})};
    f.row(1, 1000, {"1", "2"}).row(2, 1000, {"3", "4"});
    const auto errors = f.run();
    QCOMPARE(codes(errors), QStringList({"гр2", "гр2"}));
    QCOMPARE(f.diagnostics.texts(), QStringList{"Исправьте номер графы в графовом контроле1"});
    QCOMPARE(f.diagnostics.items()[0].count, 2);
}

// The sum of the terms before a bad one would fail the rule; the rule is not compared.
void TstControlEngine::badTermIsNotCompared()
{
    Form f;
    // Term column 2 lies before table 1000's columns 4 to 7; column 5 alone, 4 against the target
    // 0, would fail.
    f.rules.columnRules = {columnRule(1, 1000, 0, 4, 1, {5, 2})};
    // Rule 8's second term, column 2, and rule 9's first, column 8, both miss table 2000's columns
    // 3 to 7; the messages show the column, the offset 2 and the bound broken, and neither rule is
    // compared.
    f.rules.tableRules = {tableRule("8", 1, 4, 1, {{10, 3}, {11, 2}}),
                          tableRule("9", 1, 4, 1, {{10, 8}, {10, 3}})};
    f.row(1, 1000, {"0", "4"}).row(10, 2000, {"5"}).row(11, 2000, {"6"});
    const auto errors = f.run();
    QVERIFY(errors.empty());
    QCOMPARE(f.diagnostics.texts(), QStringList({"ИСПРАВТЕ межтабл.КОНТРОЛЬ !!!8|2000 CodGr2-Sm2<=0",
                                                 "ИСПРАВТЕ межтабл. КОНТРОЛЬ !!!9|2000 CodGr8-Sm2>5",
                                                 "Исправьте номер графы в графовом контроле1"}));
}

void TstControlEngine::entryTargetRoundedLikeTheSum_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("text"); // empty = holds
    // A three-place target is rounded half away from zero before the comparison: 10.004 gives
    // 10.00, which equals the sum for = and <=, while 10.005 gives 10.01 and -10.005 gives -10.01,
    // both shown rounded.
    QTest::newRow("= below half") << 1 << "10.004"
                                  << "";
    QTest::newRow("<= below half") << 5 << "10.004"
                                   << "";
    QTest::newRow("= at half") << 1 << "10.005"
                               << "т1000с1.0 г4(10.01)=(10)г5";
    QTest::newRow("= negative at half") << 1 << "-10.005"
                                        << "т1000с1.0 г4(-10.01)=(10)г5";
}

void TstControlEngine::entryTargetRoundedLikeTheSum()
{
    QFETCH(int, code);
    QFETCH(QString, target);
    QFETCH(QString, text);
    Form f;
    f.rules.columnRules = {columnRule(1, 1000, 0, 4, code, {5})};
    f.row(1, 1000, {target, "10"});
    const auto errors = f.run();
    QCOMPARE(texts(errors), text.isEmpty() ? QStringList() : QStringList{text});
}

void TstControlEngine::missingTableSkipsTheRule()
{
    Form f;
    f.tables = {formTable(1000, 3, 4)};
    // The form lists only table 1000, so the row rule, whose row 10 is found in table 2000, is
    // skipped, and so is rule 2, whose term lies in table 2000.
    f.rules.rowRules = {rowRule("1", 3, 10, 1, {11})};
    f.rules.tableRules = {tableRule("2", 1, 4, 1, {{10, 3}})};
    f.row(1, 1000, {"1"}).row(10, 2000, {"5"}).row(11, 2000, {"6"});
    const auto errors = f.run();
    QVERIFY(errors.empty());
    const QString unknown = "Выполните исправление формы f12в настройках/восстановление ключей. t2000";
    QCOMPARE(f.diagnostics.texts(), QStringList({unknown, "1000 2000"}));
    QCOMPARE(f.diagnostics.items()[0].count, 3); // the row rule and the two rows of table 2000
}

void TstControlEngine::columnOutsideTableIsSigned()
{
    Form f;
    // Table 1000's columns run 4 to 7, and each message gives the column minus the offset 3:
    // column 2 gives -1, column 3 gives 0, column 8 gives 5.
    f.rules.rowRules = {rowRule("7", 2, 1, 1, {2}), rowRule("8", 8, 1, 1, {2})};
    f.rules.tableRules = {tableRule("9", 1, 3, 1, {{2, 4}}), tableRule("10", 1, 8, 1, {{2, 4}})};
    f.row(1, 1000, {"1"});
    QVERIFY(f.run().empty());
    QCOMPARE(f.diagnostics.texts(), QStringList({"ИСПРАВТЕ КОНТРОЛЬ 7 в таблице 4граф в контроле-1",
                                                 "ИСПРАВТЕ КОНТРОЛЬ 8 в таблице 4граф в контроле5",
                                                 "ИСПРАВТЕ КОНТРОЛЬ..9 в таблице 4граф в контроле0",
                                                 "ИСПРАВТЕ КОНТРОЛЬ..10 в таблице 4граф в контроле5"}));
}

void TstControlEngine::columnRuleRowCorrections()
{
    Form f;
    // Rules 3, 4 and 6 each give a message about their row or table; rules 3 and 4 are still
    // checked, while rule 6 on row -1 gives no error.
    f.rules.columnRules = {columnRule(3, 1000, 25, 4, 1, {5}), columnRule(4, 1000, 10, 3, 1, {4}),
                           columnRule(6, 1000, -1, 4, 1, {5}), columnRule(7, 1000, 0, 4, 1, {5})};
    // Rule 4 names row 10 of table 2000: it moves there and reads with that table's offset.
    f.row(10, 2000, {"1", "2"}).row(25, 1000, {"1", "2"}).row(-1, 1000, {"3", "0"});
    const auto errors = f.run();
    QCOMPARE(f.diagnostics.texts(), QStringList({"Исправте код строки в графовом контроле 6",
                                                 "Исправьте графовый контроль4 код таблицы1000",
                                                 "Исправте код строки в графовом контроле 3"}));
    // Errors follow the report rows: row 10 for rule 4, row 25 for rules 7 and 3, row -1 for rule
    // 7; rows 25 and -1 show as ? and their id.
    QCOMPARE(texts(errors), QStringList({"т2000с10 г3(1)=(2)г4", "т1000с?25 г4(1)=(2)г5",
                                         "т1000с?25 г4(1)=(2)г5", "т1000с?-1 г4(3)=(0)г5"}));
    QCOMPARE(codes(errors), QStringList({"гр4", "гр7", "гр3", "гр7"}));
}

void TstControlEngine::reportRowOfUnknownTable()
{
    Form f;
    // Table 9999 is not in the form, so its row is skipped with the unknown-table message,
    // although a rule names that table.
    f.rules.columnRules = {columnRule(1, 9999, 0, 4, 1, {5})};
    f.row(50, 9999, {"1", "2"});
    QVERIFY(f.run().empty());
    QCOMPARE(f.diagnostics.texts(),
             QStringList{"Выполните исправление формы f12в настройках/восстановление ключей. t9999"});
}

void TstControlEngine::sumOutOfRange()
{
    Form f;
    // Row 2 added twice gives 12000000000000, beyond DECIMAL(15,2): the row rule gives only its
    // message, while the column rule, 6000000000000 against 1, fails as usual.
    f.rules.rowRules = {rowRule("1", 4, 1, 1, {2, 2})};
    f.rules.columnRules = {columnRule(2, 1000, 2, 4, 1, {5})};
    f.row(1, 1000, {"0"}).row(2, 1000, {"6000000000000", "1"});
    const auto errors = f.run();
    QCOMPARE(codes(errors), QStringList{"гр2"});
    QCOMPARE(f.diagnostics.texts(), QStringList{"Переполнение суммы в контроле c1   "});
}

// An overflow leaves out only the column it happens in, and a value that rounds up past
// DECIMAL(15,2) is an overflow, not a value compared.
void TstControlEngine::overflowLeavesTheOtherColumns_data()
{
    QTest::addColumn<bool>("rowRule"); // else a column rule, target column 4, term column 5
    QTest::addColumn<int>("terms");    // how often the term row is added (row rules)
    QTest::addColumn<QStringList>("target");
    QTest::addColumn<QStringList>("term");
    QTest::addColumn<QList<int>>("failedColumns");
    QTest::addColumn<bool>("overflow");
    QTest::newRow("row: one column overflows, the next still fails")
        << true << 2 << QStringList{"0", "5"} << QStringList{"6000000000000", "2"} << QList<int>{5} << true;
    // 9999999999999.995 rounds up to 10000000000000.00, beyond 9999999999999.99.
    QTest::newRow("row: sum rounds up past the range")
        << true << 1 << QStringList{"0", "1"} << QStringList{"9999999999999.995", "1"} << QList<int>{}
        << true;
    QTest::newRow("row: target rounds up past the range")
        << true << 1 << QStringList{"9999999999999.995"} << QStringList{"0"} << QList<int>{} << true;
    // The target rounds down to 9999999999999.99 and equals the term, so code 1 holds without a
    // message.
    QTest::newRow("row: the largest value compares")
        << true << 1 << QStringList{"9999999999999.994"} << QStringList{"9999999999999.99"} << QList<int>{}
        << false;
    QTest::newRow("column: sum rounds up past the range")
        << false << 1 << QStringList{"0"} << QStringList{"9999999999999.995"} << QList<int>{} << true;
}

void TstControlEngine::overflowLeavesTheOtherColumns()
{
    QFETCH(bool, rowRule);
    QFETCH(int, terms);
    QFETCH(QStringList, target);
    QFETCH(QStringList, term);
    QFETCH(QList<int>, failedColumns);
    QFETCH(bool, overflow);
    Form f;
    if (rowRule) {
        // The QFETCH above declares a local bool named rowRule, so the fixture function has to be
        // named with its namespace.
        f.rules.rowRules = {terms == 2 ? fixture::rowRule("1", 0, 1, 1, {2, 2})
                                       : fixture::rowRule("1", 0, 1, 1, {2})};
        f.row(1, 1000, target).row(2, 1000, term);
    } else {
        f.rules.columnRules = {columnRule(1, 1000, 0, 4, 1, {5})};
        f.row(1, 1000, {target[0], term[0]});
    }
    QList<int> failed;
    for (const ControlError& e : f.run())
        failed << e.CODGR;
    QCOMPARE(failed, failedColumns);
    QCOMPARE(f.diagnostics.texts().size(), overflow ? 1 : 0);
    if (overflow)
        QVERIFY(f.diagnostics.texts()[0].startsWith(QStringLiteral("Переполнение суммы в контроле")));
}

// One plan, many reports: a faulty rule is one collected text with its count.
void TstControlEngine::messagesOfManyReportsCollected()
{
    Form f;
    f.rules.columnRules = {columnRule(1, 1000, 0, 40, 1, {5})};
    f.row(1, 1000, {"1"});
    // One plan and one engine serve all 50 runs, and each run adds to the same f.diagnostics.
    ControlEngine engine(ControlPlan(Decimal(12), f.rules, f.tables));
    for (int i = 0; i < 50; ++i)
        QVERIFY(engine.run(ReportView(f.report), f.diagnostics).empty());
    // Fifty runs of one faulty rule give one message with count 50, not 50 messages.
    QCOMPARE(f.diagnostics.size(), 1);
    QCOMPARE(f.diagnostics.items()[0].count, 50);
}

QTEST_GUILESS_MAIN(TstControlEngine)
#include "tst_controlengine.moc"
