// `ControlOtchet`: error codes and texts, queue mode, window mode, the rule files, the printed
// list and the window "Список ошибок".

#include "ControlFixture.h"
#include "controls/ControlOtchet.h"
#include "controls/ControlOtchetWindow.h"
#include "support/MessageDouble.h"
#include "support/ModalWindows.h"
#include "support/TempFolder.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <limits>

using namespace controls;
using namespace fixture;

namespace {

// The batch controls' error entry.
struct QS1
{
    QString COD;
    int CODUCH = 0;
    Decimal CODFORM;
    Decimal OTKL;
    QString S;
};

// Names the members that take each error's code, text, deviation and form code; 500 caps the
// stored text, and CODUCH, which is not named, stays 0.
const ErrorQueueFields<QS1> batchFields{&QS1::COD, &QS1::S, 500, &QS1::OTKL, &QS1::CODFORM};

// The fixture's rules and rows written into the year folder 2025 of a temporary installation.
ControlFiles writeYear(const TempFolder& dir, const ControlRules& rules)
{
    // The year folder is made before the four record files are written into it.
    dir.yearFolder(2025);
    dir.writeRecords("2025/Stroka.dat", rules.rows);
    dir.writeRecords("2025/ContrS.dat", rules.rowRules);
    dir.writeRecords("2025/ContrT.dat", rules.tableRules);
    dir.writeRecords("2025/ContrGr.dat", rules.columnRules);
    // Row rules go to ContrS.dat, the name SetYearFileNames gives, as filesOfAYear checks.
    return ControlFiles::of(SetYearFileNames(dir.path(), 2025));
}

std::vector<ControlError> someErrors()
{
    // Fields in order: code, table, deviation, text, column; the second text runs past 300
    // characters, so the list's 220-character cell cuts it.
    return {{"гр17", Decimal(1000), Decimal(-2), "т1000с1.1 г4(10)=(12)г5+г6-г7", 0},
            {"c12  ", Decimal(2000), fixture::dec("0.5"), "т2000г3с10(1)>=(0.5)" + QString(300, 'x'), 3},
            {"мт3   ", Decimal(1000), Decimal(7), "т1000с1.0г4 (7)=(0)т2000с10г3", 4}};
}

} // namespace

// Covers the error codes and texts, ControlOtchet adding errors to a caller's queue or showing
// them in boxes and the error window, the rule files and the printed list.
class TstControlOtchet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void codesAndTexts_data();
    void codesAndTexts();
    void textCuts();
    void numbersInTexts_data();
    void numbersInTexts();
    void queueModeAppendsAndCounts();
    void queueModeCountIsNotAByte();
    void queueModeShowsNothing();
    void rulesReadInKeyOrder();
    void filesOfAYear();
    void windowModeCleanReport();
    void windowModeMessagesOncePerText();
    void windowModeUnreadableRules();
    void windowModeOpensTheList();
    void windowListAndFullText();
    void printedList();
};

void TstControlOtchet::codesAndTexts_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QByteArray>("code"); // UTF-8 bytes: Latin "c" is 63, Cyrillic "с" d1 81
    QTest::addColumn<QString>("text");
    QTest::newRow("column rule, the example") << 0
                                              << QByteArray("\xd0\xb3\xd1\x80"
                                                            "1")
                                              << "т1000с1.1 г4(10)=(12)г5+г6-г7";
    // A row rule's code is c and its key, cut or padded with blanks to five characters: 12345
    // gives c1234, and 12 gives c12 and two blanks.
    QTest::newRow("row rule 12345") << 1 << QByteArray("c1234") << "т1000г4с1.0(3)>=(5)c1.1";
    QTest::newRow("row rule 12") << 2 << QByteArray("c12  ") << "т1000г5с12345(0)<>0(5)c1.1";
    QTest::newRow("row rule, code 7")
        << 3 << QByteArray("c7   ") << "не заполнять т1000г4с1.0(0);(5)c1.1,1.2";
    QTest::newRow("inter-table rule") << 4
                                      << QByteArray("\xd0\xbc\xd1\x82"
                                                    "3   ")
                                      << "т1000с2.1г4 (1.5)<(-2)т2000с10г3-с11г4+т1000с1.1г5";
    // The head up to the sign is cut at 30 characters: with target -1234567890123.45 it ends after
    // the dot, losing the digits 45, the bracket and the =, and then the sum (1) and the terms
    // follow whole.
    QTest::newRow("inter-table head cut at 30") << 5
                                                << QByteArray("\xd0\xbc\xd1\x82"
                                                              "1234")
                                                << "т1000с12345г4 (-1234567890123.(1)т2000с10г3";
    QTest::newRow("column rule, code 6") << 6
                                         << QByteArray("\xd0\xb3\xd1\x80"
                                                       "9")
                                         << "т2000с12 г3(0)?(0.25)г4";
}

void TstControlOtchet::codesAndTexts()
{
    QFETCH(int, which);
    QFETCH(QByteArray, code);
    QFETCH(QString, text);
    Form f;
    switch (which) {
    case 0:
        // Row 2 sums 5 + 9 - 2 = 12 from columns 5, 6 and 7 against 10 in column 4.
        f.rules.columnRules = {columnRule(1, 1000, 0, 4, 1, {5, 6, -7})};
        f.row(2, 1000, {"10", "5", "9", "2"});
        break;
    case 1:
        // Code 3 asks 3 >= 5 and fails; row 25 is neither reported nor shown in the text, so its
        // term adds nothing.
        f.rules.rowRules = {rowRule("12345", 4, 1, 3, {2, 25})};
        f.row(1, 1000, {"3"}).row(2, 1000, {"5"});
        break;
    case 2:
        // Row 6 is not reported, so its column 5 reads 0 against the sum 5, and code 6 fails.
        f.rules.rowRules = {rowRule("12", 5, 6, 6, {2})};
        f.row(2, 1000, {"0", "5"});
        break;
    case 3:
        // Code 7 writes its words before the table, ; in place of a sign and commas between the
        // terms.
        f.rules.rowRules = {rowRule("7", 4, 1, 7, {2, -3})};
        f.row(2, 1000, {"5"});
        break;
    case 4:
        // Terms: row 10 absent, 0; row 11 at column 4 subtracted, -2; row 2 absent, 0; so code 4
        // asks 1.5 < -2 and fails.
        f.rules.tableRules = {tableRule("3", 5, 4, 4, {{10, 3}, {-11, 4}, {2, 5}})};
        f.row(5, 1000, {"1.5"}).row(11, 2000, {"0", "2"});
        break;
    case 5:
        f.rules.tableRules = {tableRule("12345", 6, 4, 1, {{10, 3}})};
        f.row(6, 1000, {"-1234567890123.45"}).row(10, 2000, {"1"});
        break;
    case 6:
        f.rules.columnRules = {columnRule(9, 2000, 12, 3, 6, {4})};
        // The empty target reads as 0, and code 6 fails against 0.25.
        f.row(12, 2000, {"", "0.25"});
        break;
    }
    const auto errors = f.run();
    QCOMPARE(errors.size(), size_t(1));
    QCOMPARE(errors[0].KOD.toUtf8(), code);
    QCOMPARE(errors[0].S, text);
    QVERIFY(f.diagnostics.isEmpty());
}

void TstControlOtchet::textCuts()
{
    using namespace ControlTexts;
    // Target 10, sum 12, code 1.
    const Values v{Decimal(10), Decimal(12), 1};
    const QString column = columnRuleText(Decimal(1000), "1.1", 4, v, QString(300, 'x'));
    // The column text keeps its head whole and cuts the part from the column on to 250 characters.
    QCOMPARE(column, "т1000с1.1 " + QString("г4(10)=(12)" + QString(300, 'x')).left(250));
    const QString row = rowRuleText(Decimal(1000), 4, "1.0", v, QString(1200, 'y'));
    // A row-rule text is cut to 1000 characters in all.
    QCOMPARE(row.size(), 1000);
    QVERIFY(row.startsWith("т1000г4с1.0(10)=(12)yyy"));
    // The key is padded to five characters, the minus counting as one.
    QCOMPARE(rowRuleCode("-5"), QString("c-5  "));
    QCOMPARE(targetRowCode("ab   cdef"), QString("ab"));
}

// Values in the texts are written in the plain form, as the values' own text gives it.
void TstControlOtchet::numbersInTexts_data()
{
    QTest::addColumn<qint64>("raw"); // thousandths
    QTest::newRow("zero") << qint64(0);
    QTest::newRow("half") << qint64(500);
    QTest::newRow("-0.005") << qint64(-5);
    QTest::newRow("-0.01") << qint64(-10);
    QTest::newRow("whole") << qint64(1000000);
    QTest::newRow("12.3") << qint64(12300);
    // Values up to 9999999999999.99 in either sign are the stored range; the raw extremes beyond
    // it must still come out as toPlain writes them.
    QTest::newRow("largest stored") << qint64(9999999999999990);
    QTest::newRow("smallest stored") << qint64(-9999999999999990);
    QTest::newRow("15 digits, 3 places") << qint64(123456789012345);
    QTest::newRow("16 digits, rounded to 15") << qint64(1234567890123456);
    QTest::newRow("16 digits, 2 places") << qint64(1234567890123450);
    QTest::newRow("17 digits") << qint64(-12345678901234567);
    QTest::newRow("largest raw") << std::numeric_limits<qint64>::max();
    QTest::newRow("smallest raw") << std::numeric_limits<qint64>::min();
}

void TstControlOtchet::numbersInTexts()
{
    QFETCH(qint64, raw);
    using namespace ControlTexts;
    const Decimal value = Decimal::fromRaw(raw);
    const QString plain = value.toPlain();
    // Each text embeds toPlain unchanged wherever a value appears, the table code included.
    QCOMPARE(rowRuleText(value, 4, "1.0", {value, value, 1}, "c1.1"),
             "т" + plain + "г4с1.0(" + plain + ")=(" + plain + ")c1.1");
    QCOMPARE(columnRuleText(value, "1.1", 4, {value, value, 3}, "г5"),
             "т" + plain + "с1.1 г4(" + plain + ")>=(" + plain + ")г5");
    QCOMPARE(tableRuleText(Decimal(1000), "1", 4, {Decimal(1), value, 1}, "т2000с10г3"),
             "т1000с1г4 (1)=(" + plain + ")т2000с10г3");
}

void TstControlOtchet::queueModeAppendsAndCounts()
{
    Form f;
    // All 250 slots name row 2, so the sum is 250 and the text runs past the 500 characters kept.
    dict::ContrStr longRule = rowRule("1", 4, 1, 1, {});
    std::fill(std::begin(longRule.S1), std::end(longRule.S1), 2);
    f.rules.rowRules = {longRule};
    f.rules.columnRules = {columnRule(2, 1000, 0, 4, 1, {5})};
    f.row(1, 1000, {"0", "1"}).row(2, 1000, {"1"});
    ControlEngine engine(ControlPlan(Decimal(12), f.rules, f.tables));
    std::vector<QS1> queue{{"old", 7, Decimal(30), Decimal(), "kept"}};
    int count = 0;
    ControlOtchet(engine, ReportView(f.report), queue, batchFields, count, f.diagnostics);
    // Each run adds three errors: the row rule at column 4, and column rule 2 on row 1 (0 against
    // 1) and on row 2 (1 against 0).
    QCOMPARE(count, 3);
    ControlOtchet(engine, ReportView(f.report), queue, batchFields, count, f.diagnostics);
    QCOMPARE(count, 6); // the caller resets it, not the call
    // The old entry plus two runs of three.
    QCOMPARE(queue.size(), size_t(7));
    QCOMPARE(queue[0].S, QString("kept"));
    const QS1& first = queue[1];
    QCOMPARE(first.COD, QString("c1   "));
    // New entries take the plan's form code 12; the deviation is 0 - 250 = -250.
    QCOMPARE(first.CODFORM, Decimal(12));
    QCOMPARE(first.CODUCH, 0);
    QCOMPARE(first.OTKL, Decimal(-250));
    QCOMPARE(first.S.size(), 500);
    QVERIFY(first.S.startsWith("т1000г4с1.0(0)=(250)c1.1+1.1"));
    QCOMPARE(queue[2].S, QString("т1000с1.0 г4(0)=(1)г5"));
    QCOMPARE(queue[3].COD, QString("гр2"));
}

void TstControlOtchet::queueModeCountIsNotAByte()
{
    Form f;
    // Code 2 asks 0 > 0 and fails on each of 300 rows, more than a byte could count.
    f.rules.columnRules = {columnRule(1, 1000, 0, 4, 2, {5})};
    for (int id = 1; id <= 300; ++id)
        f.row(id, 1000, {"0"});
    std::vector<QS1> queue;
    int count = 0;
    ControlEngine engine(ControlPlan(Decimal(12), f.rules, f.tables));
    ControlOtchet(engine, ReportView(f.report), queue, batchFields, count, f.diagnostics);
    QCOMPARE(count, 300);
    QCOMPARE(queue.size(), size_t(300));
}

void TstControlOtchet::queueModeShowsNothing()
{
    TempFolder dir;
    Form f;
    f.rules.columnRules = {columnRule(1, 1000, 0, 40, 1, {5}), columnRule(2, 1000, 0, 4, 1, {5})};
    f.row(1, 1000, {"1"}).row(2, 1000, {"2"});
    // Rule 1's column 40 lies outside table 1000.
    const ControlFiles files = writeYear(dir, f.rules);
    MessageDouble boxes;
    boxes.setStrict(true);
    std::vector<QS1> queue;
    int count = 0;
    platform::Diagnostics diagnostics;
    // Three reports, each failing rule 2 on both rows, give 6 errors, and rule 1's bad-column
    // message is counted twice per report into one Diagnostics.
    for (int report = 0; report < 3; ++report)
        ControlOtchet(Decimal(12), files, ReportView(f.report), f.tables, queue, batchFields, count,
                      diagnostics);
    QCOMPARE(count, 6);
    // Queue mode shows no box, not even for rule-data messages.
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(diagnostics.texts(), QStringList{"Исправьте номер графы в графовом контроле1"});
    QCOMPARE(diagnostics.items()[0].count, 6);
}

void TstControlOtchet::rulesReadInKeyOrder()
{
    TempFolder dir;
    ControlRules rules;
    rules.rows = {strokaRow(2, 1000, "1.1"), strokaRow(1, 1000, "1.0")};
    dict::stroka other = strokaRow(1, 1000, "x");
    // Rows and rules of form 30 are dropped when reading for form 12, as is the column rule of
    // table -5.
    other.CODFORM = 30;
    rules.rows.push_back(other);
    rules.rowRules = {rowRule("1", 4, 2, 1, {1}), rowRule("2", 4, 1, 1, {2}), rowRule("3", 4, 2, 1, {1})};
    rules.rowRules[1].CODFORM = 30;
    rules.tableRules = {tableRule("5", 2, 4, 1, {{1, 4}}), tableRule("4", 1, 4, 1, {{2, 4}})};
    rules.columnRules = {columnRule(8, 2000, 0, 4, 1, {5}), columnRule(7, 1000, 2, 4, 1, {5}),
                         columnRule(6, 1000, 0, 4, 1, {5}), columnRule(9, -5, 0, 4, 1, {5})};
    const ControlRules read = readControlRules(writeYear(dir, rules), Decimal(12));
    // Of the three rows, the two of form 12 remain, sorted so row 1 comes first.
    QCOMPARE(read.rows.size(), size_t(2));
    QCOMPARE(read.rows[0].UNICOD, 1);
    QCOMPARE(read.rowRules.size(), size_t(2));
    QCOMPARE(read.rowRules[0].UNICOD, Decimal(1)); // equal keys keep the file order
    QCOMPARE(read.rowRules[1].UNICOD, Decimal(3));
    // Table rules come back sorted, rule 4 before rule 5.
    QCOMPARE(read.tableRules[0].UNICOD, Decimal(4));
    std::vector<int> columnOrder;
    for (const dict::ContrGr& r : read.columnRules)
        columnOrder.push_back(r.UNICOD);
    QCOMPARE(columnOrder, (std::vector<int>{6, 7, 8})); // from table 0 on
    // The term arrays survive the round trip through the file.
    QCOMPARE(read.rowRules[0].S1[0], 1);
}

// Both ways of naming the files agree with the year's disk names.
void TstControlOtchet::filesOfAYear()
{
    TempFolder dir;
    const ControlFiles byName = ControlFiles::of(SetYearFileNames(dir.path(), 2025));
    const ControlFiles byFolder = ControlFiles::inYearFolder(dir.filePath("2025"));
    const QStringList names{byName.ContrGr, byName.ContrStr, byName.ContrTab, byName.stroka};
    QCOMPARE(QStringList({byFolder.ContrGr, byFolder.ContrStr, byFolder.ContrTab, byFolder.stroka}), names);
    QCOMPARE(QFileInfo(byName.ContrStr).fileName(), QString("ContrS.dat"));
}

void TstControlOtchet::windowModeCleanReport()
{
    TempFolder dir;
    Form f;
    f.rules.rowRules = {rowRule("1", 4, 1, 1, {2})};
    f.row(1, 1000, {"5"}).row(2, 1000, {"5"});
    const ControlFiles files = writeYear(dir, f.rules);
    MessageDouble boxes;
    // The return is the number of errors; a clean report shows one box.
    QCOMPARE(ControlOtchet(2025, Decimal(12), files, ReportView(f.report), f.tables), 0);
    QCOMPARE(boxes.texts(), QStringList{"Ошибок нет"});
}

// One report in window mode: every distinct rule-data message in its own box, then the result.
void TstControlOtchet::windowModeMessagesOncePerText()
{
    TempFolder dir;
    Form f;
    f.rules.tableRules = {tableRule("2", 1, 4, 1, {{-25, 3}})};
    f.rules.columnRules = {columnRule(1, 1000, 0, 40, 1, {5})};
    f.row(1, 1000, {"0"}).row(2, 1000, {"2"}).row(3, 1000, {"2"});
    const ControlFiles files = writeYear(dir, f.rules);
    MessageDouble boxes;
    QCOMPARE(ControlOtchet(2025, Decimal(12), files, ReportView(f.report), f.tables), 0);
    // Row 25 is not reported, leaving a sum of 0 against row 1's 0, and column 40 skips rule 1, so
    // no error follows the two messages.
    QCOMPARE(boxes.texts(),
             QStringList({"НЕТ СТРОКИ -25", "Исправьте номер графы в графовом контроле1", "Ошибок нет"}));
}

// A rule file that cannot be read is its file error, never "Ошибок нет".
void TstControlOtchet::windowModeUnreadableRules()
{
    TempFolder dir;
    Form f;
    f.row(1, 1000, {"1"});
    const ControlFiles files = ControlFiles::of(SetYearFileNames(dir.path(), 2031)); // no such year folder
    MessageDouble boxes;
    QCOMPARE(ControlOtchet(2031, Decimal(12), files, ReportView(f.report), f.tables), 0);
    QCOMPARE(boxes.count(), 1);
    // The failure shows in its one box, and reading does not create the missing folder.
    QVERIFY(!boxes.texts().contains("Ошибок нет"));
    QVERIFY(!dir.exists("2031"));
}

void TstControlOtchet::windowModeOpensTheList()
{
    TempFolder dir;
    Form f;
    f.rules.columnRules = {columnRule(1, 1000, 0, 4, 1, {5, 6, -7})};
    f.row(2, 1000, {"10", "5", "9", "2"}).row(1, 1000, {"1"});
    const ControlFiles files = writeYear(dir, f.rules);
    MessageDouble boxes;
    boxes.setStrict(true);
    QStringList seen;
    // The handler reads the year, count and text when the window opens, then closes it.
    onNextWindow<ControlOtchetWindow>([&seen](ControlOtchetWindow* w) {
        seen << w->yearLabel()->text() << w->countLabel()->text() << w->text()->toPlainText();
        w->close();
    });
    // Row 2 fails 10 against 12 and row 1 fails 1 against 0; the window opens on the first error's
    // text.
    QCOMPARE(ControlOtchet(2025, Decimal(12), files, ReportView(f.report), f.tables), 2);
    QCOMPARE(seen, QStringList({"2025", "2", "т1000с1.1 г4(10)=(12)г5+г6-г7"}));
}

void TstControlOtchet::windowListAndFullText()
{
    const auto errors = someErrors();
    // The window is built from the year and the error list alone, without running any rule.
    ControlOtchetWindow w(2025, errors);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QString("Список ошибок"));
    QTableWidget* list = w.list();
    QCOMPARE(list->rowCount(), 3);
    QStringList headers;
    for (int c = 0; c < list->columnCount(); ++c)
        headers << list->horizontalHeaderItem(c)->text();
    QCOMPARE(headers, QStringList({"код", "Таблица", "Откл", "контроль не выполнен"}));
    QCOMPARE(list->item(1, 0)->text(), QString("c12  "));
    QCOMPARE(list->item(1, 1)->text(), QString("2000"));
    QCOMPARE(list->item(1, 2)->text(), QString("0.5"));
    // The list cell shows only the first 220 characters of the text.
    QCOMPARE(list->item(1, 3)->text(), errors[1].S.left(220));
    QCOMPARE(list->item(0, 1)->background().color(), QColor("#DEFDBD"));
    QCOMPARE(list->item(0, 2)->foreground().color(), QColor("#800000"));
    // The text box starts on the first error's whole text.
    QCOMPARE(w.text()->toPlainText(), errors[0].S);

    list->setFocus();
    list->setCurrentCell(2, 0);
    // Return on a row shows that row's text.
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(w.text()->toPlainText(), errors[2].S);
    const QRect cell = list->visualItemRect(list->item(1, 3));
    // A click first: QTest takes a lone double click for one that started long ago.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QSignalSpy doubleClicked(list, &QAbstractItemView::doubleClicked);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(doubleClicked.count(), 1);
    QCOMPARE(w.text()->toPlainText(), errors[1].S); // the whole text, not the 220 shown
    QVERIFY(w.isVisible());

    std::vector<QString> printed;
    w.setPrinter([&printed](const platform::PrintDocument& doc) {
        for (const platform::PrintText& t : doc.pages.front().texts)
            printed.push_back(t.text());
    });
    // The printer callback takes the composed document in place of a real printer; printing does
    // not close the window.
    QTest::mouseClick(w.printButton(), Qt::LeftButton);
    QVERIFY(printed.size() >= 5);
    QCOMPARE(printed[0], QString("!!"));
    QCOMPARE(printed[1], QString("НЕ ВЫПОЛНЕН КОНТРОЛЬ")); // wrapped lines lose the trailing blank
    QVERIFY(w.isVisible());
}

void TstControlOtchet::printedList()
{
    const auto errors = someErrors();
    const QStringList bands = errorListBands(errors);
    // Two heading bands, then one per error.
    QCOMPARE(bands.size(), 5);
    QCOMPARE(bands[0], QString("!!"));
    QCOMPARE(bands[1], QString("НЕ ВЫПОЛНЕН КОНТРОЛЬ "));
    // The code is padded with blanks so that each error's text starts in the same column.
    QCOMPARE(bands[2], QString("гр17         т1000с1.1 г4(10)=(12)г5+г6-г7"));
    QCOMPARE(bands[3], "c12          " + errors[1].S);
    platform::FixedTextMeasurer measurer(50, 110);
    const platform::PrintDocument doc =
        composeErrorList(errors, measurer, QDateTime(QDate(2025, 3, 1), QTime(9, 0)));
    QCOMPARE(doc.fontFamily, QString("Arial"));
    const auto& texts = doc.pages.front().texts;
    QVERIFY(texts.size() >= 2 + 2 * errors.size());
    QCOMPARE(texts[0].text(), QString("!!"));
    QCOMPARE(texts[1].lines, QStringList{"НЕ ВЫПОЛНЕН КОНТРОЛЬ"});
    // Per error: the code in a column of its own, the text beside it on the same line.
    QCOMPARE(texts[2].text(), QString("гр17"));
    QCOMPARE(texts[3].text(), QString("т1000с1.1 г4(10)=(12)г5+г6-г7"));
    // Code and text share a line top, the text lying to the right of the code's box.
    QCOMPARE(texts[3].box.top(), texts[2].box.top());
    QVERIFY(texts[3].box.left() >= texts[2].box.right());
    QCOMPARE(texts[4].text(), QString("c12  "));
    QVERIFY(texts[6].box.top() > texts[5].box.top() + texts[5].lineHeight); // the long text took two lines
}

QTEST_MAIN(TstControlOtchet)
#include "tst_controlotchet.moc"
