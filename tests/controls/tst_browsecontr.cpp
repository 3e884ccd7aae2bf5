// The list of a form's controls: the formula texts of the four lists, byte for byte, the
// same formulas in federal row codes, the sorts, the printout, the text file under "export"
// and the reading of a year folder that only reads.

#include "controls/BrowseContr.h"
#include "controls/ControlFixture.h"
#include "support/MessageDouble.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QTest>

using namespace controls;
using fixture::columnRule;
using fixture::rowRule;
using fixture::strokaRow;
using fixture::tableRule;

namespace {

// Form 12: rows 1 "1.0", 2 "1.1", 3 "1.2", 4 "2.0  " of table 1000 and 10 "10", 11 "11" of
// 2000 (their numbers are their ids); federal codes 1, 2 for rows 1 and 2 of 1000 and 10 for row
// 10 of 2000. Row 25 is described nowhere.
BrowseContrSource source()
{
    // Named form with the six rows from the comment above; rows are keyed by UNICOD, which here
    // equals NUMBER.
    BrowseContrSource s;
    s.year = 2025;
    s.form = 12;
    s.formName = QStringLiteral("Сведения о числе заболеваний");
    for (const dict::stroka& r :
         {strokaRow(1, 1000, "1.0"), strokaRow(2, 1000, "1.1"), strokaRow(3, 1000, "1.2"),
          strokaRow(4, 1000, "2.0  "), strokaRow(10, 2000, "10"), strokaRow(11, 2000, "11")})
        s.rows.emplace(r.UNICOD, r);
    // Keys are (table, row id) and values are federal codes. Rows 3, 4 and 11 have none, so the
    // federal tests can show which terms drop out.
    s.federal = {{{1000, 1}, 1}, {{1000, 2}, 2}, {{2000, 10}, 10}};
    return s;
}

} // namespace

class TestBrowseContr : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void columnFormulas_data();
    void columnFormulas();
    void rowFormulas_data();
    void rowFormulas();
    void tableFormulas_data();
    void tableFormulas();
    void missingTermRowIsTold();
    void calculations();
    void federalForm_data();
    void federalForm();
    void sorts();
    void textFile();
    void textFileFolder();
    void readsYearFolder();
    void printout();
};

void TestBrowseContr::columnFormulas_data()
{
    QTest::addColumn<int>("rowId");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("rowCode");
    QTest::addColumn<int>("table");
    // A row id of 0 applies the rule to every row, so the row code comes out empty while the table
    // stays 1000.
    QTest::newRow("3 = 4 + 5 - 6, every row") << 0 << 1 << "г3 =г4+г5-г6"
                                              << "" << 1000;
    QTest::newRow("code 6") << 2 << 6 << "если г3=0 то г4+г5-г6=0"
                            << "1.1" << 1000;
    QTest::newRow("code 5, row code without its blanks") << 4 << 5 << "г3 <=г4+г5-г6"
                                                         << "2.0" << 1000;
    // An unknown row id yields the placeholder code "?UniCodStr" and table 0 instead of an error.
    QTest::newRow("row described nowhere") << 25 << 3 << "г3 >=г4+г5-г6"
                                           << "?UniCodStr" << 0;
}

void TestBrowseContr::columnFormulas()
{
    QFETCH(int, rowId);
    QFETCH(int, code);
    BrowseContrSource s = source();
    // The expected formulas stop after г6, so the term 9 that follows the 0 never shows.
    s.columnRules = {columnRule(17, 1000, rowId, 3, code, {4, 5, -6, 0, 9})};
    platform::Diagnostics d;
    const BrowseContrLists lists = buildBrowseContr(s, d);
    QCOMPARE(lists.columns.size(), std::size_t(1));
    QTEST(lists.columns[0].CONRIGHT, "formula");
    QTEST(lists.columns[0].CODSTR, "rowCode");
    QTEST(lists.columns[0].CODTABL, "table");
    // CONTR is the same for every case: the right side of the formula without its first "г", since
    // the terms do not change.
    QCOMPARE(lists.columns[0].CONTR, QStringLiteral("4+г5-г6"));
}

void TestBrowseContr::rowFormulas_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("code");
    QTest::addColumn<QList<int>>("terms");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("federal");
    // Code 6 becomes a conditional. The federal text keeps the target c1 and term c2, but drops
    // row 3, which has no federal code.
    QTest::newRow("code 6 on 1.0") << 1 << 6 << QList<int>{2, 3} << "если c1.0=0 то c1.1+c1.2=0"
                                   << "т1000c1<>0c2";
    QTest::newRow("code 7") << 1 << 7 << QList<int>{2, 3} << "не заполнять c1.0,c1.1,c1.2"
                            << "т1000c1не заполнять,c2";
    // Row 25 is left out of both texts. The leading minus is written for a negative first term, as
    // in "-c1.1".
    QTest::newRow("a negative first term, a row described nowhere")
        << 1 << 3 << QList<int>{-2, 25, 3} << "c1.0>=-c1.1+c1.2"
        << "т1000c1>=-c2";
    // When the target row has no federal code, the whole federal formula is empty, not just the
    // target.
    QTest::newRow("target without federal code") << 4 << 1 << QList<int>{2} << "c2.0=c1.1"
                                                 << "";
    // With no term that has a federal code, only the target and the sign remain: "т1000c2>".
    QTest::newRow("terms without federal codes") << 2 << 2 << QList<int>{3} << "c1.1>c1.2"
                                                 << "т1000c2>";
}

void TestBrowseContr::rowFormulas()
{
    QFETCH(int, target);
    QFETCH(int, code);
    QFETCH(QList<int>, terms);
    BrowseContrSource s = source();
    // Rule "5" on column 5. The terms are copied in afterwards because they come as a QList from
    // the data row.
    dict::ContrStr r = rowRule("5", 5, target, code, {});
    for (int k = 0; k < terms.size(); ++k)
        r.S1[k] = terms[k];
    s.rowRules = {r};
    platform::Diagnostics d;
    const BrowseContrLists lists = buildBrowseContr(s, d);
    QTEST(lists.rows.at(0).SS1, "formula");
    QTEST(lists.rows.at(0).S_MOS, "federal");
}

void TestBrowseContr::tableFormulas_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("federal");
    QTest::addColumn<QString>("whole"); // shown for the chosen rule
    // Table 1000 is named on the first term and omitted for row 3 of the same table. "т2000"
    // appears at the negative term of row 10, and c11 follows without a table. The federal form
    // drops rows 3 and 11, which have no federal code.
    QTest::newRow("code 2, the table named where it changes")
        << 2 << 4 << ">т1000c1.1г4+c1.2г5-т2000c10г3+c11г4"
        << "т1000c1г4>т1000c2г4-т2000c10г3"
        << "т1000c1.0г4>т1000c1.1г4+c1.2г5-т2000c10г3+c11г4";
    QTest::newRow("code 6") << 6 << 4 << "если т1000c1.0г4=0 то т1000c1.1г4+c1.2г5-т2000c10г3+c11г4=0"
                            << "т1000c1г4<>0т1000c2г4-т2000c10г3"
                            << "если т1000c1.0г4=0 то т1000c1.1г4+c1.2г5-т2000c10г3+c11г4=0";
    // In the whole formula the target keeps "г0", but the federal text writes the target without a
    // column.
    QTest::newRow("target column 0") << 1 << 0 << "=т1000c1.1г4+c1.2г5-т2000c10г3+c11г4"
                                     << "т1000c1=т1000c2г4-т2000c10г3"
                                     << "т1000c1.0г0=т1000c1.1г4+c1.2г5-т2000c10г3+c11г4";
}

void TestBrowseContr::tableFormulas()
{
    QFETCH(int, code);
    QFETCH(int, column);
    BrowseContrSource s = source();
    // The target is row 1. The terms mix two tables and one negative row, so one rule exercises
    // the table naming and the sign.
    s.tableRules = {tableRule("7", 1, column, code, {{2, 4}, {3, 5}, {-10, 3}, {11, 4}})};
    platform::Diagnostics d;
    const BrowseContrLists lists = buildBrowseContr(s, d);
    const QCT& q = lists.tables.at(0);
    QTEST(q.USS1, "formula");
    QTEST(q.S_MOS, "federal");
    // For codes 1 and 2, tableRuleFormula puts the target "т1000c1.0г4" before USS1. For code 6,
    // USS1 already holds the whole text.
    QTEST(tableRuleFormula(q), "whole");
    QCOMPARE(q.CODSTR, QStringLiteral("1.0"));
    QCOMPARE(q.CODTABL, 1000);
    QVERIFY(d.isEmpty());
}

// A term row described nowhere is told and left out; the next term names its table again only
// when it differs from the last one written.
void TestBrowseContr::missingTermRowIsTold()
{
    BrowseContrSource s = source();
    // The -25 term is reported and dropped. The expected text ends at c1.2г5, so the {0, 0} pair
    // hides the {10, 1} after it.
    s.tableRules = {tableRule("7", 1, 4, 1, {{2, 4}, {-25, 4}, {3, 5}, {0, 0}, {10, 1}})};
    platform::Diagnostics d;
    const BrowseContrLists lists = buildBrowseContr(s, d);
    QCOMPARE(lists.tables.at(0).USS1, QStringLiteral("=т1000c1.1г4+c1.2г5"));
    QCOMPARE(d.texts(), QStringList{"mtcontr7нет стр Unicod25forma12"});
}

void TestBrowseContr::calculations()
{
    BrowseContrSource s = source();
    s.columnRules = {columnRule(17, 1000, 2, 3, 1, {4, 5})};
    s.rowRules = {rowRule("5", 5, 1, 1, {2, 3})};
    // Only three lines yield entries: with form 0012, a lower-case s or g, and fixed-width fields.
    // The empty line, upper-case G, form 0030, kind x and unpadded lines give nothing. Kind s
    // gives TIPRASH 2 and g gives 1. A g code with no column rule, such as 99, yields "ошибка"
    // with an empty STRGR.
    s.rash = {"0012 01000 s00005", "",
              "0012 01000 g00017", "0012 01000 G00017",
              "0030 01000 g00017", "0012 02000 g00099",
              "0012 01000 x00005", "12 1000 s5"};
    platform::Diagnostics d;
    QStringList got;
    for (const BrowseRash& r : buildBrowseContr(s, d).calculations)
        got << QStringList{r.IDCONTR, QString::number(r.CODTABL), r.STRGR, r.SS1, QString::number(r.TIPRASH)}
                   .join('|');
    QCOMPARE(got,
             QStringList({"с5|1000|5|c1.0=c1.1+c1.2|2", "г17|1000|1.1|г3 =г4+г5|1", "г99|2000||ошибка|1"}));
}

void TestBrowseContr::federalForm_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("federal");
    // Pairs of form code and the federal form it maps to, as checked by MapFormCodeFed.
    for (auto [form, federal] : {std::pair{124, 12},
                                 {121, 12},
                                 {128, 12},
                                 {129, 129},
                                 {120, 120},
                                 {16, 161},
                                 {310, 30},
                                 {301, 30},
                                 {319, 30},
                                 {320, 320},
                                 {300, 300},
                                 {12, 12},
                                 {161, 161}})
        QTest::addRow("%d", form) << form << federal;
}

void TestBrowseContr::federalForm()
{
    QFETCH(int, form);
    QTEST(MapFormCodeFed(form), "federal");
}

void TestBrowseContr::sorts()
{
    BrowseContrSource s = source();
    s.columnRules = {columnRule(3, 2000, 0, 4, 1, {5}), columnRule(1, 1000, 0, 5, 1, {6}),
                     columnRule(2, 1000, 0, 4, 1, {6})};
    s.rowRules = {rowRule("30", 5, 2, 1, {3}), rowRule("10", 6, 1, 1, {2}), rowRule("20", 5, 1, 1, {2})};
    s.tableRules = {tableRule("9", 10, 3, 1, {{11, 3}}), tableRule("8", 2, 4, 1, {{3, 4}})};
    platform::Diagnostics d;
    BrowseContrLists lists = buildBrowseContr(s, d);
    auto codes = [&] {
        QStringList c;
        for (const Q_GR& q : lists.columns)
            c << QString::number(q.UNICOD);
        c << "|";
        for (const QCS& q : lists.rows)
            c << QString::number(q.UNICOD);
        c << "|";
        for (const QCT& q : lists.tables)
            c << QString::number(q.UNICOD);
        return c.join(' ');
    };
    QCOMPARE(codes(), QStringLiteral("2 1 3 | 20 10 30 | 8 9")); // table, then formula / row and column
    // Code orders each list by UNICOD: row rules "10", "20", "30" by their numbers. Table brings
    // back the initial order, so the sorts can be repeated.
    sortBrowseContr(lists, BrowseSort::Code);
    QCOMPARE(codes(), QStringLiteral("1 2 3 | 10 20 30 | 8 9"));
    sortBrowseContr(lists, BrowseSort::Table);
    QCOMPARE(codes(), QStringLiteral("2 1 3 | 20 10 30 | 8 9"));
}

void TestBrowseContr::textFile()
{
    BrowseContrSource s = source();
    s.columnRules = {columnRule(17, 1000, 2, 3, 1, {4, 5})};
    s.rowRules = {rowRule("5", 5, 1, 6, {2, 3})};
    s.tableRules = {tableRule("7", 1, 4, 2, {{2, 4}})};
    platform::Diagnostics d;
    const BrowseContrLists lists = buildBrowseContr(s, d);
    QCOMPARE(browseContrText(lists, {true, true, true}),
             QStringList({"Контроль по графам", "Код   Таблица   Строка  Контроль по графам",
                          "   17 таб. 1000 стр1.1          г3 =г4+г5", "Контроль по строкам",
                          "Код   Таблица   Графа  Контроль по строкам",
                          "    5 таб. 1000 гр.5   если c1.0=0 то c1.1+c1.2=0", "Контроль межтабличный",
                          "Код   Таблица Строка  Графа  Контроль по строкам",
                          "    7 таб. 1000c1.0г4>т1000c1.1г4"}));
    // Only the rows section: a title, the column heading and one rule make 3 lines.
    QCOMPARE(browseContrText(lists, {false, true, false}).size(), 3);
    // The year becomes its last two digits without a leading zero: 2009 gives "9" and 2025 gives
    // "25".
    QCOMPARE(browseContrFileName(12, 2009), QStringLiteral("export/c12_9.txt"));
    QCOMPARE(browseContrFileName(124, 2025), QStringLiteral("export/c124_25.txt"));
}

// The folder "export" is made when it is missing; a file that cannot be written is told and
// is never reported as made.
void TestBrowseContr::textFileFolder()
{
    TempFolder dir;
    MessageDouble boxes;
    QVERIFY(writeBrowseContrText(dir.path(), 12, 2009, {"Контроль по графам"}));
    // The line is written in a single-byte encoding and ends with CR LF.
    QCOMPARE(dir.readFile("export/c12_9.txt"),
             QByteArray("\xca\xee\xed\xf2\xf0\xee\xeb\xfc \xef\xee \xe3\xf0\xe0\xf4\xe0\xec\r\n"));
    QCOMPARE(
        boxes.texts(),
        QStringList{"Файл: " + QDir::toNativeSeparators(dir.filePath("export/c12_9.txt")) + " сформирован "});

    TempFolder blocked;
    // A plain file named "export" stops the folder from being made, so the write must fail with
    // one message.
    blocked.writeFile("export", "a file where the folder should be");
    boxes.clear();
    QVERIFY(!writeBrowseContrText(blocked.path(), 12, 2009, {"x"}));
    QCOMPARE(boxes.count(), 1);
    QVERIFY(!boxes.last().text.contains("сформирован"));

    boxes.clear();
    // The check mark makes the write fail. The file from the first write keeps its starting bytes.
    QVERIFY(!writeBrowseContrText(dir.path(), 12, 2009, {"знак ✓"}));
    QCOMPARE(boxes.count(), 1);
    QVERIFY(!boxes.last().text.contains("сформирован"));
    QVERIFY(dir.readFile("export/c12_9.txt").startsWith("\xca\xee"));
}

// Form 124 reads the federal codes of form 12; "Rash.txt" is found whatever its case; missing
// rule files read as none and are not made.
void TestBrowseContr::readsYearFolder()
{
    TempFolder dir;
    dir.yearFolder(2025);
    dict::stroka r = strokaRow(1, 1000, "1.0");
    r.CODFORM = 124;
    // The row is described under form 124 itself.
    dir.writeRecords<dict::stroka>("2025/Stroka.dat", {r});
    dict::ContrStr rule = rowRule("5", 5, 1, 1, {1});
    rule.CODFORM = 124;
    // A rule of form 12 in the same file is not read for form 124, so only one row rule remains.
    dict::ContrStr other = rowRule("6", 5, 1, 1, {1});
    dir.writeRecords<dict::ContrStr>("2025/ContrS.dat", {rule, other});
    auto code = [](int form, int federal) {
        dict::strdbf s;
        s.CODFORM = form;
        s.CODTABL = 1000;
        s.NUMBER = 1;
        s.CODSTR = federal;
        return s;
    };
    // Form 124 takes form 12's federal code 3, not its own 99, which yields "т1000c3=c3".
    dir.writeRecords<dict::strdbf>("2025/strdbf.tps", {code(12, 3), code(124, 99)});
    // The upper-case name is still found, and the CR LF is not part of the read line.
    dir.writeFile("2025/RASH.TXT", "0124 01000 s00005\r\n");
    // Comparing snapshots shows that reading made no file, including for the missing column and
    // table rule files.
    const auto before = dir.snapshot();
    const BrowseContrSource s = readBrowseContrSource(SetYearFileNames(dir.path(), 2025), 124);
    QCOMPARE(dir.snapshot(), before);
    QCOMPARE(s.rowRules.size(), std::size_t(1));
    QVERIFY(s.columnRules.empty() && s.tableRules.empty());
    QCOMPARE(s.federal.at({1000, 1}), 3);
    QCOMPARE(s.rash, QStringList{"0124 01000 s00005"});
    platform::Diagnostics d;
    QCOMPARE(buildBrowseContr(s, d).rows.at(0).S_MOS, QStringLiteral("т1000c3=c3"));
}

void TestBrowseContr::printout()
{
    BrowseContrSource s = source();
    // 120 column rules push the printout past one page.
    for (int n = 1; n <= 120; ++n)
        s.columnRules.push_back(columnRule(n, 1000, 2, 3, 1, {4, 5}));
    s.rowRules = {rowRule("5", 5, 1, 6, {2, 3})};
    s.tableRules = {tableRule("7", 1, 4, 2, {{2, 4}})};
    platform::Diagnostics d;
    const BrowseContrLists lists = buildBrowseContr(s, d);
    const platform::FixedTextMeasurer measurer;
    // A fixed time keeps the composed page texts stable.
    const QDateTime at(QDate(2025, 3, 4), QTime(10, 0));
    const platform::PrintDocument doc = composeBrowseContr(s, lists, {true, true, true}, measurer, at);
    QVERIFY(doc.pageCount() > 1);
    QStringList all;
    for (int p = 0; p < doc.pageCount(); ++p) {
        QStringList page;
        for (const platform::PrintText& t : doc.pages[size_t(p)].texts)
            page << t.text();
        // Each page must carry its own "Лист n" and the "Контроль" heading.
        QVERIFY2(page.contains("Лист " + QString::number(p + 1)), qPrintable(page.join('|')));
        QVERIFY(page.contains("Контроль"));
        all << page;
    }
    QVERIFY(all.contains("2025 г. Форма 12 Сведения о числе заболеваний"));
    QVERIFY(all.contains("по стр.1.1 г3 =г4+г5"));
    QVERIFY(all.contains("по гр.5 если c1.0=0 то c1.1+c1.2=0"));
    QVERIFY(all.contains("c1.0г4>т1000c1.1г4"));
    // The code "120" appears exactly once across all pages.
    QCOMPARE(all.count("120"), 1);

    const platform::PrintDocument rowsOnly = composeBrowseContr(s, lists, {false, true, false}, measurer, at);
    // The rows section alone holds one rule, so it fits on one page.
    QCOMPARE(rowsOnly.pageCount(), 1);
}

QTEST_GUILESS_MAIN(TestBrowseContr)
#include "tst_browsecontr.moc"
