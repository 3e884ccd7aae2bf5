/*
 * Tests the print layer: text measurers that wrap and fit text in page units, formatPicture for
 * Decimal values, PageWriter, which places texts and rules on pages with margins, breaks, widened
 * pages and a footer of print time and page number until finish yields a PrintDocument, and
 * renderPage and writePdf, which draw that document as an image or PDF. The first argument of
 * FixedTextMeasurer is each character's width, so widths in the tests are character counts times
 * it. A fixed print time keeps the footer predictable.
 */
#include "platform/PrintMeasure.h"
#include "platform/PrintPager.h"
#include "platform/PrintPicture.h"
#include "platform/PrintRender.h"
#include "support/PdfText.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

namespace {

// Footers printed with this time read "05.03.19  14:07:09".
const QDateTime printedAt(QDate(2019, 3, 5), QTime(14, 7, 9));

// A document of `pages` pages, each with a heading and a rule under it.
PrintDocument sampleDocument(const TextMeasurer& m, int pages)
{
    PageWriter w(PageFormat::a4(QPageLayout::Landscape), m, printedAt);
    for (int i = 1; i <= pages; ++i) {
        if (i > 1)
            w.newPage();
        PrintText t = w.wrapped(QStringLiteral("2019г.Ф12 Сведения о лечебных учреждениях. Страница ") +
                                    QString::number(i),
                                w.left(), w.contentWidth(), PrintFont{10, true});
        // y moves past the heading's height before the rule is drawn at the new y, so the rule
        // lies under the heading.
        w.advance(t.box.height());
        w.add(std::move(t));
        w.addRule(w.left(), w.right(), w.y(), true);
    }
    return w.finish();
}

} // namespace

class TestPrint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void wrap_data();
    void wrap();
    void fitCutsToWidth();
    void picture_data();
    void picture();
    void pageWriterBreaksAndFooters();
    void widenedPageKeepsProportions();
    void renderPaintsScaledPage();
    void pdfHoldsCyrillicText();
    void pdfToUnwritablePathFails();
    void lineWiderOnTheDeviceStaysWhole();
};

void TestPrint::wrap_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("chars"); // box width in characters
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("fits") << "Всего коек" << 10 << QStringList{"Всего коек"};
    // The width is chars × 10: at 12 characters, "Число коек" (10) plus " на" would make 13, so a
    // new line starts; a word longer than the width is cut, blanks collapse and trailing ones go,
    // and empty text is still one line.
    QTest::newRow("wraps at words") << "Число коек на конец года" << 12
                                    << QStringList{"Число коек", "на конец", "года"};
    QTest::newRow("long word cut") << "абвгдежзийклмн" << 5 << QStringList{"абвгд", "ежзий", "клмн"};
    QTest::newRow("line breaks kept") << "Графа 1\nГрафа 2" << 20 << QStringList{"Графа 1", "Графа 2"};
    QTest::newRow("padding trimmed") << "Коды       " << 4 << QStringList{"Коды"};
    QTest::newRow("blanks collapse") << "А    Б" << 3 << QStringList{"А Б"};
    QTest::newRow("empty is one line") << "" << 5 << QStringList{QString()};
}

void TestPrint::wrap()
{
    QFETCH(QString, text);
    QFETCH(int, chars);
    QFETCH(QStringList, lines);
    FixedTextMeasurer m(10, 100);
    QCOMPARE(m.wrap(text, chars * 10, PrintFont{}), lines);
}

void TestPrint::fitCutsToWidth()
{
    FixedTextMeasurer m(10, 100);
    // 55 units hold five characters of 10; the sixth, a space, would make 60, and it is not kept;
    // text of exactly 50 fits whole.
    QCOMPARE(m.fit(QStringLiteral("Графы 26-30"), 55, PrintFont{}), QStringLiteral("Графы"));
    QCOMPARE(m.fit(QStringLiteral("Графы"), 50, PrintFont{}), QStringLiteral("Графы"));
    // The real measurer agrees with itself: what it wraps into a width fits that width.
    FontTextMeasurer real;
    const PrintFont f{7, false};
    const QString text =
        QStringLiteral("Болезни системы кровообращения, всего, из них: гипертоническая болезнь");
    // For the font measurer, no wrapped line may exceed 900, the text must need more than one
    // line, and bold text must measure wider.
    for (const QString& line : real.wrap(text, 900, f))
        QVERIFY2(real.width(line, f) <= 900, qPrintable(line));
    QVERIFY(real.wrap(text, 900, f).size() > 1);
    QVERIFY(real.width(text, PrintFont{7, true}) > real.width(text, f));
}

void TestPrint::picture_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("text");

    // Width and places follow the letter, values round half away from zero (1.005 to 1.01, -2.345
    // to -2.35), a result that is zero loses its sign, and a value too wide for the width, sign
    // included, fills it with #.
    QTest::newRow("n15.3") << "12.5"
                           << "@n15.3"
                           << "         12.500";
    QTest::newRow("N_14.2 rounds") << "1234.567"
                                   << "@N_14.2"
                                   << "       1234.57";
    QTest::newRow("half away from zero") << "1.005"
                                         << "@n8.2"
                                         << "    1.01";
    QTest::newRow("negative half away") << "-2.345"
                                        << "@n10.2"
                                        << "     -2.35";
    QTest::newRow("negative to zero drops sign") << "-0.004"
                                                 << "@n6.2"
                                                 << "  0.00";
    QTest::newRow("no decimals") << "0.5"
                                 << "@n_4"
                                 << "   1";
    QTest::newRow("too wide") << "123456"
                              << "@n5"
                              << "#####";
    QTest::newRow("sign counts in width") << "-1234"
                                          << "@n4"
                                          << "####";
    // A trailing b blanks a zero, a 0 or * before the width sets the fill, @s pads or cuts text on
    // the right, and no picture or an unknown one gives the value's own text without padding.
    QTest::newRow("blank zero") << "0"
                                << "@n6.2b"
                                << "      ";
    QTest::newRow("zero shown") << "0"
                                << "@n6.2"
                                << "  0.00";
    QTest::newRow("zero fill") << "12"
                               << "@n05"
                               << "00012";
    QTest::newRow("asterisk fill") << "7"
                                   << "@n*6"
                                   << "*****7";
    QTest::newRow("more places than held") << "1.5"
                                           << "@n8.4"
                                           << "  1.5000";
    QTest::newRow("text picture") << "12.5"
                                  << "@s6"
                                  << "12.5  ";
    QTest::newRow("text picture cuts") << "123456.5"
                                       << "@s4"
                                       << "1234";
    QTest::newRow("no picture") << "12.50"
                                << ""
                                << "12.5";
    QTest::newRow("unknown picture") << "3"
                                     << "@d6"
                                     << "3";
}

void TestPrint::picture()
{
    QFETCH(QString, value);
    QFETCH(QString, picture);
    QFETCH(QString, text);
    bool ok = false;
    const Decimal v = Decimal::parse(value, &ok);
    QVERIFY(ok);
    QCOMPARE(formatPicture(v, picture), text);
}

void TestPrint::pageWriterBreaksAndFooters()
{
    FixedTextMeasurer m(50, 100);
    const PageFormat f = PageFormat::a4(QPageLayout::Landscape);
    PageWriter w(f, m, printedAt);
    QVERIFY(w.pageIsEmpty());
    int bands = 0;
    // A band that would cross the bottom starts a new page; the loop ends after the first band on
    // page 3.
    while (w.pageNumber() < 3) {
        if (!w.fits(500)) {
            w.newPage();
            QVERIFY(w.pageIsEmpty());
        }
        PrintText t = w.wrapped(QStringLiteral("строка"), w.left(), 1000, PrintFont{});
        t.box.setHeight(500);
        w.add(t);
        w.advance(500);
        ++bands;
    }
    const PrintDocument doc = w.finish();
    QCOMPARE(doc.pageCount(), 3);
    QCOMPARE(doc.pageSize, f.size);
    // Bands must end above the footer, and every other text on a page is footer: the stamp first,
    // then the sheet number.
    const double bottom = f.size.height() - f.margin - f.footerHeight;
    for (int i = 0; i < 3; ++i) {
        const PrintPage& page = doc.pages[size_t(i)];
        QStringList footer;
        for (const PrintText& t : page.texts) {
            if (t.text() == QStringLiteral("строка"))
                QVERIFY(t.box.bottom() <= bottom); // nothing runs into the footer
            else
                footer << t.text();
        }
        QCOMPARE(footer, (QStringList{"05.03.19  14:07:09", "Лист " + QString::number(i + 1)}));
    }
    // The stamp is day.month.two-digit year, two spaces, then the time.
    QCOMPARE(printStamp(QDateTime(QDate(2021, 12, 31), QTime(9, 5, 0))),
             QStringLiteral("31.12.21  09:05:00"));
}

void TestPrint::widenedPageKeepsProportions()
{
    FixedTextMeasurer m;
    const PageFormat f = PageFormat::a4(QPageLayout::Landscape);
    PageWriter w(f, m, printedAt);
    // A width below the content width leaves the sheet as it is.
    w.widenPage(f.contentWidth() - 1);
    QCOMPARE(w.format().size, f.size);
    w.add(w.wrapped(QStringLiteral("до"), w.left(), 100, PrintFont{}));
    // Widening to 1.5 times the content width keeps the left margin and the sheet's proportions,
    // so the page also grows taller; text already added stays on it, and newPage returns to the
    // plain sheet.
    w.widenPage(f.contentWidth() * 1.5);
    QCOMPARE(w.contentWidth(), f.contentWidth() * 1.5);
    QCOMPARE(w.left(), f.margin);
    QCOMPARE(w.format().size.width() / w.format().size.height(), f.size.width() / f.size.height());
    QVERIFY(w.remaining() > f.size.height()); // taller in proportion
    w.newPage();
    QCOMPARE(w.format().size, f.size); // the next page is the sheet again
    const PrintDocument doc = w.finish();
    // The page's width becomes 1.5 × content width + 2 × margin and its size scales by that over
    // the sheet's width; the footer sits at the bottom of the taller page.
    QCOMPARE(doc.pages[0].size, QSizeF(f.size * (f.contentWidth() * 1.5 + 2 * f.margin) / f.size.width()));
    QCOMPARE(doc.pages[1].size, f.size);
    QCOMPARE(doc.pages[0].texts.back().text(), QStringLiteral("Лист 1"));
    QVERIFY(doc.pages[0].texts.back().box.bottom() > f.size.height()); // the footer moved down
    QCOMPARE(PageFormat::a4(QPageLayout::Portrait).size, f.size.transposed());
}

void TestPrint::renderPaintsScaledPage()
{
    PrintDocument doc;
    doc.pageSize = QSizeF(10000, 5000);
    doc.pages.resize(2);
    doc.pages[0].rules.push_back(PrintRule{QLineF(0, 2500, 10000, 2500), true});
    doc.pages[1].size = QSizeF(20000, 10000); // widened: drawn at half the scale
    doc.pages[1].rules.push_back(PrintRule{QLineF(0, 2500, 20000, 2500), true});
    // The page is scaled to the given pixel width: 10000 units to 1000 pixels is 0.1, so the image
    // is 500 high and the rule at 2500 lands on row 250; page 0 has no size of its own and uses
    // the document's.
    const QImage image = renderPage(doc, 0, 1000);
    QCOMPARE(image.size(), QSize(1000, 500));
    QVERIFY(qGray(image.pixel(500, 250)) < 128); // the rule, scaled to a tenth
    QVERIFY(qGray(image.pixel(500, 100)) > 250);
    // The widened page of 20000 is scaled by 0.05, which puts its rule at row 125 and leaves row
    // 250 blank.
    const QImage wide = renderPage(doc, 1, 1000);
    QVERIFY(qGray(wide.pixel(500, 125)) < 230);
    QVERIFY(qGray(wide.pixel(500, 250)) > 250);
    QCOMPARE(qGray(renderPage(doc, 2, 1000).pixel(500, 250)), 255); // no such page: blank
}

void TestPrint::pdfHoldsCyrillicText()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    QVERIFY(writePdf(sampleDocument(FontTextMeasurer(), 2), pdf));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("2019г.Ф12 Сведения о лечебных учреждениях. Страница 1")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Страница 2")));
    QVERIFY(text.contains(QStringLiteral("Лист 2")));
    // The expression accepts any run of spaces between date and time in the extracted text.
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("05\\.03\\.19 +14:07:09"))));
    QCOMPARE(text.count(QLatin1Char('\f')), 2); // one form feed per page
}

void TestPrint::pdfToUnwritablePathFails()
{
    QTemporaryDir dir;
    // writePdf must report failure when the folder does not exist.
    QVERIFY(!writePdf(sampleDocument(FixedTextMeasurer(), 1),
                      dir.filePath(QStringLiteral("no/such/folder/x.pdf"))));
}

// Composed with a measurer that finds the text narrower than the device sets it: the device
// narrows each line into its box, so its last letters are painted, not cut off by the box.
void TestPrint::lineWiderOnTheDeviceStaysWhole()
{
    const FixedTextMeasurer narrow(15, 110);
    const QString caption = QStringLiteral("Зарегистрировано заболеваний – всего");
    auto pageWith = [&](const QString& text, QRectF* box) {
        PageWriter w(PageFormat::a4(QPageLayout::Landscape), narrow, printedAt);
        // The box is as wide as the measurer finds the full caption, so the caption just fits by
        // its count.
        PrintText t = w.wrapped(text, w.left(), narrow.width(caption, PrintFont{}), PrintFont{});
        *box = t.box;
        w.add(std::move(t));
        return renderPage(w.finish(), 0, 2400);
    };
    QRectF box, same;
    const QImage whole = pageWith(caption, &box);
    const QImage lastLetterOff = pageWith(caption.chopped(1), &same);
    QCOMPARE(box, same);
    // Page units to pixels, the same scale renderPage uses for an image 2400 wide.
    const double k = 2400 / PageFormat::a4(QPageLayout::Landscape).size.width();
    const QRect pixels(QPoint(int(box.left() * k), int(box.top() * k)),
                       QPoint(int(box.right() * k), int(box.bottom() * k)));
    // Dropping the last letter must change the pixels inside the box, which shows that letter was
    // painted within it.
    QVERIFY(whole.copy(pixels) != lastLetterOff.copy(pixels));
    // Nothing is painted past the box.
    const QRect beyond(pixels.right() + 2, pixels.top(), 200, pixels.height());
    QImage blank(beyond.size(), whole.format());
    blank.fill(Qt::white);
    QCOMPARE(whole.copy(beyond), blank);
}

QTEST_MAIN(TestPrint)
#include "tst_print.moc"
