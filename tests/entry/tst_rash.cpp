// The calculation rules of "Rash.txt": the line format, their resolution against a table,
// and the calculation on the grid.

#include "entry/RashRules.h"
#include "platform/TxtFile.h"

#include <QTemporaryDir>
#include <QTest>

using namespace entry;
using platform::Decimal;

namespace {

// UNICODSTR defaults to the row number when id is 0, so grid rows can be named by number in the
// rules below. The values fill DATA from index 0 as Decimals.
QT row(int number, std::initializer_list<int> values, int id = 0)
{
    QT r;
    r.NUMBER = number;
    r.UNICODSTR = id ? id : number;
    int k = 0;
    for (int v : values)
        r.DATA[k++] = Decimal(v);
    return r;
}

// Every row is in form 12; only the table and number vary, which lets row 99 sit in table 2000
// while the others are in 1000.
dict::stroka strokaRow(int id, int table, int number)
{
    dict::stroka s;
    s.UNICOD = id;
    s.CODFORM = 12;
    s.CODTABL = table;
    s.NUMBER = number;
    s.CODSTR = QString::number(number);
    return s;
}

// Rule 17: гр6 = гр4 + гр5 - гр7 in absolute columns; rule 18: a term at the offset;
// row rule 5: row 30 = row 10 + row 20 - row 99 (99 is in another table).
RashSources sources()
{
    RashSources s;
    // A negative term subtracts. Rule 17 holds absolute columns 4, 5 and -7 for target 6, and rule
    // 18 holds 3, -4 and 2 for target 5.
    s.columnRule = [](int id) -> std::optional<dict::ContrGr> {
        dict::ContrGr r;
        r.UNICOD = id;
        if (id == 17) {
            r.S = 6;
            r.S1[0] = 4;
            r.S1[1] = 5;
            r.S1[2] = -7;
        } else if (id == 18) {
            r.S = 5;
            r.S1[0] = 3;
            r.S1[1] = -4;
            r.S1[2] = 2;
        } else {
            return std::nullopt;
        }
        return r;
    };
    // Rules 5 and 6 share their terms and differ only in target: id 30 is in table 1000, id 99 in
    // table 2000. The terms include -99 (other table), 77 (no such row) and a repeated 10 after
    // it.
    s.rowRule = [](int id) -> std::optional<dict::ContrStr> {
        if (id != 5 && id != 6)
            return std::nullopt;
        dict::ContrStr r;
        r.UNICOD = id;
        r.UNICODSTR = id == 5 ? 30 : 99;
        r.S1[0] = 10;
        r.S1[1] = 20;
        r.S1[2] = -99;
        r.S1[3] = 77;
        r.S1[4] = 10;
        return r;
    };
    // Any id not listed, such as 77, has no row.
    s.row = [](int id) -> std::optional<dict::stroka> {
        switch (id) {
        case 10:
            return strokaRow(10, 1000, 1);
        case 20:
            return strokaRow(20, 1000, 2);
        case 30:
            return strokaRow(30, 1000, 3);
        case 99:
            return strokaRow(99, 2000, 1);
        default:
            return std::nullopt;
        }
    };
    return s;
}

} // namespace

class TestRash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void readFile();
    void missingFileGivesNothing();
    void resolveColumnRule();
    void resolveRowRules();
    void calculate();
    void targetsOutsideTheGridAreNotWritten();
};

void TestRash::parse_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("number");
    // kind is 1 for a "g" rule and 2 for an "s" rule. In every valid case the letter is at index
    // 11, after two numeric fields.
    QTest::newRow("column rule") << "0012 01000 g00017" << true << 12 << 1000 << 1 << 17;
    QTest::newRow("row rule") << "0030 03100 s00102" << true << 30 << 3100 << 2 << 102;
    QTest::newRow("upper-case G") << "0012 01000 G00017" << false << 0 << 0 << 0 << 0;
    QTest::newRow("other letter") << "0012 01000 x00017" << false << 0 << 0 << 0 << 0;
    QTest::newRow("blank") << "" << false << 0 << 0 << 0 << 0;
    QTest::newRow("blanks only") << "                   " << false << 0 << 0 << 0 << 0;
    // The numeric fields may be blank-padded instead of zero-padded: "  12" and "  1000" still
    // read as 12 and 1000.
    QTest::newRow("numbers with blanks") << "  12  1000 g   17" << true << 12 << 1000 << 1 << 17;
    QTest::newRow("comment after the number")
        << "0012 01000 g00017 гр.6=гр.4+гр.5" << true << 12 << 1000 << 1 << 17;
    QTest::newRow("number not padded") << "0012 01000 g17" << true << 12 << 1000 << 1 << 17;
    QTest::newRow("ends in the number") << "0012 01000 s001" << true << 12 << 1000 << 2 << 1;
    QTest::newRow("no number") << "0012 01000 g" << false << 0 << 0 << 0 << 0;
    QTest::newRow("ends before column 12") << "0012 01000" << false << 0 << 0 << 0 << 0;
    // A non-digit inside a numeric field rejects the whole line.
    QTest::newRow("not a number") << "00x2 01000 g00017" << false << 0 << 0 << 0 << 0;
}

void TestRash::parse()
{
    QFETCH(QString, line);
    QFETCH(bool, valid);
    const auto r = parseRashLine(line);
    QCOMPARE(bool(r), valid);
    if (!valid)
        return;
    QTEST(r->form, "form");
    QTEST(r->table, "table");
    QTEST(r->kind, "kind");
    QTEST(r->number, "number");
}

void TestRash::readFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Rash.txt");
    // The 300 extra characters take the line past 255; the rule itself is in its first 17
    // characters, so it survives the cut.
    const QString longLine = QStringLiteral("0012 01000 s00005") + QString(300, QLatin1Char('x'));
    // Only three of the seven lines are for form 12, table 1000 with a lower-case letter. The
    // blank line, the form-30 line, the table-2000 line and the "G" line are dropped.
    platform::writeLines(path,
                         {QStringLiteral("0012 01000 g00017"), QString(), QStringLiteral("0030 01000 g00018"),
                          QStringLiteral("0012 02000 g00019"), QStringLiteral("0012 01000 G00020"), longLine,
                          QStringLiteral("12   1000  g00021")});
    const auto lines = readRashFile(path, 12, 1000);
    QCOMPARE(lines.size(), 3u);
    QCOMPARE(lines[0].number, 17);
    QCOMPARE(lines[1].kind, 2); // the long line, cut at 255, still holds its rule
    QCOMPARE(lines[1].number, 5);
    QCOMPARE(lines[2].number, 21);
}

void TestRash::missingFileGivesNothing()
{
    QTemporaryDir dir;
    // A missing file is not an error; the list is just empty.
    QVERIFY(readRashFile(dir.filePath("Rash.txt"), 12, 1000).empty());
}

void TestRash::resolveColumnRule()
{
    // Offset 3: columns 4, 5, 7 are data columns 1, 2, 4; the target 6 is data column 3.
    const ResolvedRash r = resolveRash({{12, 1000, 1, 17}, {12, 1000, 1, 404}}, 1000, 3, sources());
    QCOMPARE(r.rules.size(), 2u);
    QCOMPARE(r.rules[0].GS, 0); // rule 404 is not in ContrGr: no target, does nothing
    QCOMPARE(r.rules[1].GS, 3);
    QCOMPARE(r.rules[1].GS1, (std::vector<int>{1, 2, -4}));
    QVERIFY(r.problems.isEmpty());

    // Terms at or below the offset are rule-data errors: skipped, and said once.
    const ResolvedRash bad = resolveRash({{12, 1000, 1, 18}}, 1000, 3, sources());
    QCOMPARE(bad.rules[0].GS, 2);
    QCOMPARE(bad.rules[0].GS1, (std::vector<int>{-1}));
    QCOMPARE(bad.problems.size(), 2);
    QVERIFY(bad.problems[0].contains(QStringLiteral("графа 3")));
}

void TestRash::resolveRowRules()
{
    // For row rules, ids are turned into row NUMBERs within table 1000. For rule 5, target 30
    // becomes 3, and the terms 10 and 20 become 1 and 2.
    const ResolvedRash r =
        resolveRash({{12, 1000, 2, 5}, {12, 1000, 2, 6}, {12, 1000, 2, 7}}, 1000, 2, sources());
    QCOMPARE(r.rules.size(), 3u);
    // Rule 6's target lies in another table and rule 7 is missing: neither has a target.
    QCOMPARE(r.rules[0].GS, 0);
    QCOMPARE(r.rules[1].GS, 0);
    // Rule 5 is the only one with a target and is expected last.
    QCOMPARE(r.rules[2].GS, 3);
    // Row 99 of another table is skipped; the missing row 77 ends the list before the last 10.
    QCOMPARE(r.rules[2].GS1, (std::vector<int>{1, 2}));
    QVERIFY(r.problems.contains(QStringLiteral("Нет строкового контроля 7")));
}

void TestRash::calculate()
{
    // calcTabl is given 4 columns, and the rules address rows by NUMBER 1 to 3.
    GridRows grid{row(1, {1, 2, 0, 4}), row(2, {10, 20, 0, 5}), row(3, {7, 7, 7, 7})};
    // 2.005 shows that results keep three places: row 1's column 3 becomes 1 + 2.005 − 4 = −0.995,
    // with no rounding.
    grid[0].DATA[1] = Decimal::parse("2.005");
    std::vector<QRASH> rules(2);
    rules[0] = QRASH{1, 3, {1, 2, -4}, 17}; // column 3 = 1 + 2 - 4
    // Rules run in list order, so the row rule sums column 3 after the column rule wrote it:
    // −0.995 + 25 = 24.005 replaces row 3's own 7 + 7 − 7 = 7.
    rules[1] = QRASH{2, 3, {1, 2, 9}, 5};   // row 3 = row 1 + row 2 (+ row 9, not in the grid)
    QVERIFY(calcTabl(grid, rules, 4).isEmpty());
    QCOMPARE(grid[0].DATA[2].toPlain(), QStringLiteral("-0.995"));
    QCOMPARE(grid[1].DATA[2], Decimal(25));
    QCOMPARE(grid[2].DATA[0], Decimal(11));
    QCOMPARE(grid[2].DATA[1].toPlain(), QStringLiteral("22.005"));
    QCOMPARE(grid[2].DATA[2].toPlain(), QStringLiteral("24.005"));
    QCOMPARE(grid[2].DATA[3], Decimal(9));
    QVERIFY(isCalculatedColumn(rules, 3));
    QVERIFY(isCalculatedRow(rules, 3));
    QVERIFY(!isCalculatedRow(rules, 1));
}

void TestRash::targetsOutsideTheGridAreNotWritten()
{
    GridRows grid{row(1, {1, 2})};
    const GridRows before = grid;
    // Column targets 0, 36 and -2 fall outside a 2-column grid, and the row rule's target 0 names
    // no row, so no cell changes and no problem is reported.
    std::vector<QRASH> rules{QRASH{1, 0, {1}, 1}, QRASH{1, 36, {1}, 2}, QRASH{1, -2, {1}, 3},
                             QRASH{2, 0, {1}, 4}};
    QVERIFY(calcTabl(grid, rules, 2).isEmpty());
    QCOMPARE(grid[0].DATA, before[0].DATA);

    // A sum that does not fit leaves the cell and says so.
    GridRows big{row(1, {0, 0})};
    // Each cell holds the largest raw value less 5. Their sum cannot fit in 64 bits, so the target
    // cell stays zero and exactly one problem is returned.
    big[0].DATA[0] = Decimal::fromRaw(std::numeric_limits<std::int64_t>::max() - 5);
    big[0].DATA[1] = Decimal::fromRaw(std::numeric_limits<std::int64_t>::max() - 5);
    QCOMPARE(calcTabl(big, {QRASH{1, 3, {1, 2}, 9}}, 3).size(), 1);
    QVERIFY(big[0].DATA[2].isZero());
}

QTEST_GUILESS_MAIN(TestRash)
#include "tst_rash.moc"
