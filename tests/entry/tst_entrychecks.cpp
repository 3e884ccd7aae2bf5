// The on-entry column checks of a row.

#include "entry/EntryChecks.h"

#include <QTest>

using namespace entry;
using platform::Decimal;

Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// Builds a rule from a target column, a comparison code, signed term columns and an optional row
// code. A negative term is subtracted: the message test reads 7 and -4 as 3.
QC rule(int target, int code, std::vector<int> terms, QString codstr = QString())
{
    QC q;
    q.S = target;
    q.SNAK = code;
    q.S1 = std::move(terms);
    q.CODSTR = std::move(codstr);
    return q;
}

// A row of a table with offset 3: absolute columns 4, 5, 6 hold the values.
QT row(int c4, int c5, int c6, QString code = QStringLiteral("1.0"))
{
    QT r;
    r.CODSTR = std::move(code);
    // With the offset 3 passed to checkRow, column c is read from DATA[c - 4], so column 4 is
    // DATA[0].
    r.DATA[0] = Decimal(c4);
    r.DATA[1] = Decimal(c5);
    r.DATA[2] = Decimal(c6);
    return r;
}

} // namespace

class TestEntryChecks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void compare_data();
    void compare();
    void message();
    void silentStopsAtFirst();
    void rowCodes_data();
    void rowCodes();
    void termsAtTheOffsetAreSkipped();
    void ruleDataProblems_data();
    void ruleDataProblems();
    void rulesOfTheTable();
};

// Every case puts the target into column 4 and 6 + 4 = 10 into columns 5 and 6, so only the target
// decides the outcome. Codes 1 to 5 are =, >, >=, <, <=. Codes 6 and 7 never fail while entering.
void TestEntryChecks::compare_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("failed");
    // the sum of columns 5 and 6 is 10
    QTest::newRow("= equal") << 1 << 10 << false;
    QTest::newRow("= differs") << 1 << 11 << true;
    QTest::newRow("> greater") << 2 << 11 << false;
    QTest::newRow("> equal") << 2 << 10 << true;
    QTest::newRow(">= equal") << 3 << 10 << false;
    QTest::newRow(">= less") << 3 << 9 << true;
    QTest::newRow("< less") << 4 << 9 << false;
    QTest::newRow("< equal") << 4 << 10 << true;
    QTest::newRow("<= equal") << 5 << 10 << false;
    QTest::newRow("<= greater") << 5 << 11 << true;
    QTest::newRow("<>0 never on entry") << 6 << 0 << false;
    QTest::newRow("empty never on entry") << 7 << 5 << false;
}

void TestEntryChecks::compare()
{
    QFETCH(int, code);
    QFETCH(int, target);
    QFETCH(bool, failed);
    // Column 4 is compared with column 5 plus column 6. The last argument false asks for a
    // message, which must be present exactly when the check fails.
    const RowCheck c = checkRow(row(target, 6, 4), {rule(4, code, {5, 6})}, 3, 3, false);
    QCOMPARE(c.failed, failed);
    QCOMPARE(c.message.isEmpty(), !failed);
}

void TestEntryChecks::message()
{
    QVERIFY(!checkRow(row(10, 7, 3), {rule(4, 1, {5, 6})}, 3, 3, false).failed);
    const RowCheck c = checkRow(row(10, 7, 4), {rule(4, 1, {5, 6})}, 3, 3, false);
    QVERIFY(c.failed);
    // text() puts the heading before the message. Marks are indexed by column number minus the
    // offset, so column 4 is mark 1. That mark holds ?= and the sum 11, and each term column gets
    // only ?.
    QCOMPARE(c.text(), QStringLiteral("Не выполнено условие||гр4(10)=(11)гр5+гр6"));
    QCOMPARE(c.marks.at(2), QStringLiteral("?"));
    QCOMPARE(c.marks.at(3), QStringLiteral("?"));
    QCOMPARE(c.marks.at(1), QStringLiteral("?=11"));

    // Subtracted terms read as signed column numbers; several failures join, cut at 70.
    std::vector<QC> many;
    // Five identical failing rules give 7 - 4 = 3 against 1. Each failure adds a part that starts
    // with |, so the joined message runs past 70 characters and is cut to exactly 70.
    for (int i = 0; i < 5; ++i)
        many.push_back(rule(4, 1, {5, -6}));
    const RowCheck m = checkRow(row(1, 7, 4), many, 3, 3, false);
    QVERIFY(m.message.startsWith(QStringLiteral("|гр4(1)=(3)гр5+гр-6|гр4")));
    QCOMPARE(m.message.size(), 70);
}

void TestEntryChecks::silentStopsAtFirst()
{
    // With the last argument true, the first failing rule sets failed and no message text is built
    // at all.
    const RowCheck c = checkRow(row(10, 7, 4), {rule(4, 1, {5, 6}), rule(5, 1, {6})}, 3, 3, true);
    QVERIFY(c.failed);
    QVERIFY(c.message.isEmpty());
}

// Rule codes are tested against the row code 1.0. Blank and 0 apply to every row and trailing
// blanks are ignored. The match is on text, so 1 does not match 1.0.
void TestEntryChecks::rowCodes_data()
{
    QTest::addColumn<QString>("ruleCode");
    QTest::addColumn<bool>("applies");
    QTest::newRow("blank") << "" << true;
    QTest::newRow("zero") << "0" << true;
    QTest::newRow("same code") << "1.0" << true;
    QTest::newRow("same code, blanks") << "1.0   " << true;
    QTest::newRow("other code") << "2.0" << false;
    QTest::newRow("one reads as 1") << "1" << false;
    QTest::newRow("text") << "abc" << false;
}

void TestEntryChecks::rowCodes()
{
    QFETCH(QString, ruleCode);
    QFETCH(bool, applies);
    QCOMPARE(ruleAppliesTo(rule(4, 1, {5}, ruleCode), QStringLiteral("1.0")), applies);
}

// Row 7, 7, 0 passes with terms 3, 5 and -2 only because columns 3 and 2 add nothing, leaving 7 =
// 7. A target of 2 has no data column to read, so its rule passes unchecked.
void TestEntryChecks::termsAtTheOffsetAreSkipped()
{
    // Column 3 is descriptive: its term adds nothing instead of reading outside the values.
    QVERIFY(!checkRow(row(7, 7, 0), {rule(4, 1, {3, 5, -2})}, 3, 3, false).failed);
    // A target that is not a data column is not checked.
    QVERIFY(!checkRow(row(7, 7, 0), {rule(2, 1, {5})}, 3, 3, false).failed);
}

// A column that is not a data column of the grid is said once per rule when the table loads.
void TestEntryChecks::ruleDataProblems_data()
{
    // With offset 3 the grid's data columns run from 4 through 38. A term outside that range is
    // reported whatever its sign, and so is a target at the offset.
    QTest::addColumn<int>("target");
    QTest::addColumn<std::vector<int>>("terms");
    QTest::addColumn<bool>("said");
    QTest::newRow("data columns") << 4 << std::vector<int>{5, -6} << false;
    QTest::newRow("the last grid column") << 4 << std::vector<int>{38} << false;
    QTest::newRow("term at the offset") << 4 << std::vector<int>{3, 5} << true;
    QTest::newRow("subtracted descriptive term") << 4 << std::vector<int>{5, -2} << true;
    QTest::newRow("term past the grid") << 4 << std::vector<int>{39} << true;
    QTest::newRow("target at the offset") << 3 << std::vector<int>{5} << true;
    QTest::newRow("two bad terms, one message") << 4 << std::vector<int>{1, 2} << true;
}

void TestEntryChecks::ruleDataProblems()
{
    QFETCH(int, target);
    QFETCH(std::vector<int>, terms);
    QFETCH(bool, said);
    QC r = rule(target, 1, terms);
    // The rule's UNICOD ends the message, giving the 17 at its end. The same rule passed twice
    // still yields a single message.
    r.UNICOD = 17;
    const QStringList expected =
        said ? QStringList{QStringLiteral("Исправьте номер графы в графовом контроле17")} : QStringList();
    QCOMPARE(entry::ruleDataProblems({r, r}, 3), expected);
}

void TestEntryChecks::rulesOfTheTable()
{
    // One rule per case. every has no row and belongs to table 1000. ofRow's row 7 lies in table
    // 1000. ofOtherTable's row 8 lies in table 2000. ofMissingRow's row 9 is not found by the
    // lookup. otherTable belongs to table 2000.
    dict::ContrGr every;
    every.UNICOD = 1;
    every.CODTABL = 1000;
    every.S = 4;
    every.SNAK = 1;
    every.S1[0] = 5;
    dict::ContrGr ofRow = every;
    ofRow.UNICOD = 2;
    ofRow.UNICODSTR = 7;
    dict::ContrGr ofOtherTable = every;
    ofOtherTable.UNICOD = 3;
    ofOtherTable.UNICODSTR = 8;
    dict::ContrGr ofMissingRow = every;
    ofMissingRow.UNICOD = 4;
    ofMissingRow.UNICODSTR = 9;
    dict::ContrGr otherTable = every;
    otherTable.UNICOD = 5;
    otherTable.CODTABL = 2000;
    auto rows = [](int id) -> std::optional<dict::stroka> {
        dict::stroka s;
        s.UNICOD = id;
        s.CODTABL = id == 7 ? 1000 : 2000;
        s.CODSTR = QStringLiteral("3.1");
        if (id == 9)
            return std::nullopt;
        return s;
    };
    // Only every and ofRow are kept, in input order. A rule tied to a row takes that row's code
    // 3.1, and its terms come back as a vector holding only the one term that was set.
    const auto rules = columnRulesOf({every, ofRow, ofOtherTable, ofMissingRow, otherTable}, 1000, rows);
    QCOMPARE(rules.size(), 2u);
    QCOMPARE(rules[0].UNICOD, 1);
    QCOMPARE(rules[1].UNICOD, 2);
    QCOMPARE(rules[1].CODSTR, QStringLiteral("3.1"));
    QCOMPARE(rules[1].S1, (std::vector<int>{5}));
}

QTEST_GUILESS_MAIN(TestEntryChecks)
#include "tst_entrychecks.moc"
