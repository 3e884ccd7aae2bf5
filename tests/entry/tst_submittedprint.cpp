/*
 * Checks composeBolnList, which lays out the list of reporting institutions as a PrintDocument,
 * and PrintBolnList, which composes that list and passes it to a printing callback. Layout tests
 * use a FixedTextMeasurer and the fixed PrintedAt time, then read each page's texts in reading
 * order through textsOf, leaving out the footer below bodyBottomOf. The PrintBolnList tests pass a
 * lambda that counts or keeps the documents it gets and returns whether printing succeeded, while
 * a MessageDouble records the messages shown.
 */
#include "entry/PrintBolnList.h"
#include "platform/PrintPager.h"
#include "support/MessageDouble.h"

#include <QtTest>

using namespace entry;
using namespace platform;

namespace {

// Fixed print time passed to composeBolnList, so the composed pages do not depend on the clock.
const QDateTime PrintedAt(QDate(2026, 3, 2), QTime(9, 5, 7));

std::vector<SubmittedEntry> entriesOf(int count)
{
    std::vector<SubmittedEntry> entries;
    for (int i = 1; i <= count; ++i) {
        SubmittedEntry e;
        e.CODUCH = 100 + i;
        // Entries 1 to 9 fall in district 1 and 10 to 19 in district 2; kinds cycle Вид1, Вид2,
        // Вид0.
        e.CODREG = 1 + i / 10;
        e.NAMEREG = QStringLiteral("Район%1").arg(e.CODREG);
        e.NAMEUCH = QStringLiteral("Вид%1").arg(i % 3);
        e.NAZV = QStringLiteral("Учреждение%1").arg(i);
        entries.push_back(e);
    }
    return entries;
}

// The texts of a page from top to bottom, left to right, without the footer.
QStringList textsOf(const PrintPage& page, double bodyBottom)
{
    std::vector<const PrintText*> texts;
    for (const PrintText& t : page.texts)
        if (t.box.top() < bodyBottom)
            texts.push_back(&t);
    // Ordering by top, then left, gives reading order; stable_sort keeps page order for texts at
    // the same place.
    std::stable_sort(texts.begin(), texts.end(), [](const PrintText* a, const PrintText* b) {
        return std::pair(a->box.top(), a->box.left()) < std::pair(b->box.top(), b->box.left());
    });
    QStringList out;
    for (const PrintText* t : texts)
        out << t->text();
    return out;
}

double bodyBottomOf(const PrintPage& page)
{
    const PageFormat f = PageFormat::a4(QPageLayout::Portrait);
    // The body ends where the footer begins: page height minus the A4 portrait margin and footer
    // height.
    return page.size.height() - f.margin - f.footerHeight;
}

} // namespace

class TestSubmittedPrint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void titleHeaderLinesAndLegend();
    void longListGoesOnOverPages_data();
    void longListGoesOnOverPages();
    void emptyListPrintsNothing();
    void pagesGoToThePrinterWithoutPreview();
    void printerThatFailsIsTold();
};

void TestSubmittedPrint::titleHeaderLinesAndLegend()
{
    const FixedTextMeasurer measurer;
    const PrintDocument doc = composeBolnList(
        entriesOf(2), 12, QStringLiteral("Сведения о числе заболеваний"), measurer, PrintedAt);
    QCOMPARE(doc.pageCount(), 1);
    QCOMPARE(doc.fontFamily, QStringLiteral("Arial Cyr"));
    const PrintPage& page = doc.pages[0];
    // Reading order: title, form label, number and form title, the three column headers, then
    // district, kind and name per entry; both entries are in district 1 since 1 + 2/10 is 1.
    QStringList expected{"Список ЛПУ сдавших отчет",
                         "Форма",
                         "12",
                         "Сведения о числе заболеваний",
                         "Район",
                         "Вид ЛПУ",
                         "Учреждение",
                         "Район1",
                         "Вид1",
                         "Учреждение1",
                         "Район1",
                         "Вид2",
                         "Учреждение2"};
    // The legend follows the last entry on the same page.
    expected += bolnListLegend();
    QCOMPARE(textsOf(page, bodyBottomOf(page)), expected);
    QCOMPARE(bolnListLegend().first(), QStringLiteral("  ЦРБ - Центральная районная больница"));
    QCOMPARE(bolnListLegend().size(), 4);
    // The column header stands between two rules.
    QCOMPARE(page.rules.size(), 2u);
    const PrintText* header = nullptr;
    for (const PrintText& t : page.texts)
        if (t.text() == "Район")
            header = &t;
    QVERIFY(header);
    // Rule 0 lies above the header text and rule 1 at or below its bottom edge.
    QVERIFY(page.rules[0].line.y1() < header->box.top());
    QVERIFY(page.rules[1].line.y1() >= header->box.bottom());
}

void TestSubmittedPrint::longListGoesOnOverPages_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("one page") << 20;
    QTest::newRow("several pages") << 300;
}

void TestSubmittedPrint::longListGoesOnOverPages()
{
    QFETCH(int, count);
    const FixedTextMeasurer measurer;
    const std::vector<SubmittedEntry> entries = entriesOf(count);
    const PrintDocument doc = composeBolnList(entries, 30, QStringLiteral("Сведения"), measurer, PrintedAt);
    QStringList names;
    int legend = 0;
    for (const PrintPage& page : doc.pages) {
        const double bottom = bodyBottomOf(page);
        for (const PrintText& t : page.texts) {
            // Every text stays on the page; body texts also end above the footer, with 0.001
            // allowed for rounding.
            QVERIFY2(t.box.top() >= 0 && t.box.bottom() <= page.size.height(), qPrintable(t.text()));
            if (t.box.top() < bottom)
                QVERIFY2(t.box.bottom() <= bottom + 0.001, qPrintable(t.text()));
        }
        for (const QString& text : textsOf(page, bottom)) {
            // The column header "Учреждение" starts with the same word, so it is left out on every
            // page where it appears.
            if (text.startsWith("Учреждение") && text != "Учреждение")
                names << text;
            // Four legend lines over all pages means the legend is printed once, not once per
            // page.
            legend += bolnListLegend().contains(text);
        }
    }
    QStringList expected;
    for (const SubmittedEntry& e : entries)
        expected << e.NAZV;
    QCOMPARE(names, expected); // every line once, in list order
    QCOMPARE(legend, 4);
    // With this measurer, 20 entries fit on one page and 300 do not.
    QCOMPARE(doc.pageCount() > 1, count > 100);
}

void TestSubmittedPrint::emptyListPrintsNothing()
{
    MessageDouble boxes;
    int printed = 0;
    const bool done = PrintBolnList({}, 12, QStringLiteral("Сведения"), [&](const PrintDocument&) {
        ++printed;
        return true;
    });
    // With no entries nothing is printed, false comes back and the message "Заявка отсутствует" is
    // shown.
    QVERIFY(!done);
    QCOMPARE(printed, 0);
    QCOMPARE(boxes.texts(), QStringList{"Заявка отсутствует"});
}

void TestSubmittedPrint::pagesGoToThePrinterWithoutPreview()
{
    MessageDouble boxes;
    std::vector<PrintDocument> printed;
    const bool done =
        PrintBolnList(entriesOf(3), 47, QStringLiteral("Сведения о сети"), [&](const PrintDocument& d) {
            printed.push_back(d);
            return true;
        });
    QVERIFY(done);
    QCOMPARE(printed.size(), 1u);
    QCOMPARE(printed[0].orientation, QPageLayout::Portrait);
    QCOMPARE(boxes.count(), 0);
}

void TestSubmittedPrint::printerThatFailsIsTold()
{
    MessageDouble boxes;
    // A callback returning false counts as printer failure: PrintBolnList returns false and shows
    // one message.
    const bool done = PrintBolnList(entriesOf(3), 47, QStringLiteral("Сведения"),
                                    [](const PrintDocument&) { return false; });
    QVERIFY(!done);
    QCOMPARE(boxes.texts(), QStringList{"Список не напечатан: принтер недоступен."});
}

QTEST_MAIN(TestSubmittedPrint)
#include "tst_submittedprint.moc"
