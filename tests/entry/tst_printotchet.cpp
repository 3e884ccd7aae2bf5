/*
 * Tests how composeOtchet lays out a printed report. Form builds a form description and report
 * values table by table, and compose turns them into a PrintDocument using a fixed text measurer
 * and a fixed print time, so positions and page breaks repeat exactly. pageOf, find and band look
 * texts up by exact match to check the page, order and position of what was printed.
 * checkInsidePages checks every page's shape and margins against A4 landscape. The last test
 * writes a PDF and reads it back with pdftotext.
 */
#include "entry/PrintComposer.h"
#include "platform/PrintPager.h"
#include "platform/PrintRender.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace entry;
using namespace platform;

namespace {

// A fixed print time keeps the footer stable; checkInsidePages lets footer texts starting with
// "05.03.19" (this date) into the footer band.
const QDateTime printedAt(QDate(2019, 3, 5), QTime(14, 7, 9));

// A form description and report built table by table.
struct Form
{
    PrintOtchetData data;
    PrintOtchetOptions options;
    // One counter for all tables, so every row's UNICOD is unique across the form; fill copies it
    // into UNICODSTR to tie values to their row.
    int nextRow = 1;

    // These defaults give the title "Отчет ЦРБ" and the heading "2019г.Ф12 Сведения." that the
    // tests expect.
    Form()
    {
        data.formName = QStringLiteral("Сведения");
        data.formCode = 12;
        data.year = 2019;
        options.LOCNAME = QStringLiteral("Отчет ЦРБ");
    }

    // Descriptive columns show the name, code, ICD codes and sex mark, in this order.
    void table(int code, int sm, int a, int type, int rows, int width = 6)
    {
        // sm must be 4 or less, because the descriptive widths and captions hold four entries
        // each; type 1 makes a list table, as listMode shows.
        data.tables.push_back(
            dict::QST{code, QStringLiteral("Таблица ") + QString::number(code), sm, a, type, QString()});
        const int descriptiveWidths[] = {20, 4, 10, 3};
        const char* descriptiveCaptions[] = {"Наименование", "Код", "МКБ", "Пол"};
        // For example, sm 2 and a 3 give COD 1 to 5, named "Наименование", "Код", "Графа 1",
        // "Графа 2" and "Графа 3"; value columns are numbered from 1 after the descriptive ones.
        for (int k = 0; k < sm + a; ++k) {
            dict::grafa g;
            g.CODFORM = data.formCode;
            g.CODTABL = code;
            g.COD = k + 1;
            g.NAME = k < sm ? QString::fromUtf8(descriptiveCaptions[k])
                            : QStringLiteral("Графа ") + QString::number(k - sm + 1);
            g.TYPEGR = k < sm ? k + 1 : 0;
            g.FORMAT = QStringLiteral("@n10.2");
            g.L = k < sm ? descriptiveWidths[k] : width;
            data.columns.push_back(g);
        }
        // NUMBER restarts at 1 in each table while UNICOD keeps counting; NAME follows the same
        // pattern as rowName.
        for (int r = 1; r <= rows; ++r) {
            dict::stroka s;
            s.UNICOD = nextRow++;
            s.CODFORM = data.formCode;
            s.CODTABL = code;
            s.NUMBER = r;
            s.CODSTR = QString::number(r);
            s.CODMKB = QStringLiteral("A00-B99");
            s.POL = QStringLiteral("муж");
            s.NAME =
                QStringLiteral("Строка ") + QString::number(code) + QLatin1Char('.') + QString::number(r);
            data.strokaRows.push_back(s);
        }
    }

    // Returns a reference so a test can change a row, such as its NAME, before compose; asking for
    // a row that table did not create aborts the run through qFatal.
    dict::stroka& row(int code, int number)
    {
        for (dict::stroka& s : data.strokaRows)
            if (s.CODTABL == Decimal(code) && s.NUMBER == number)
                return s;
        qFatal("no row %d.%d", code, number);
    }

    // Fills the row with 1, 2, 3... in its first `count` columns.
    void fill(int code, int number, int count = 30)
    {
        // Only filled rows go into data.rows, so a row never filled is absent from the report;
        // DATA slots past count keep their default, which listMode prints as 0.00.
        dict::QSU r;
        r.UNICODSTR = row(code, number).UNICOD;
        r.CODTABL = code;
        for (int i = 0; i < count; ++i)
            r.DATA[i] = i + 1;
        data.rows.push_back(r);
    }

    PrintDocument compose() const
    {
        // The fixed measurer makes widths and line counts independent of installed fonts;
        // pdfOfAReport uses FontTextMeasurer instead.
        return composeOtchet(data, options, FixedTextMeasurer(50, 110), printedAt);
    }
};

QString rowName(int code, int r)
{
    return QStringLiteral("Строка ") + QString::number(code) + QLatin1Char('.') + QString::number(r);
}

// The page (1-based) that holds a text, 0 when none does.
int pageOf(const PrintDocument& doc, const QString& text)
{
    // Matching is exact, so looking for "1.00" never hits "11.00"; the first page that holds the
    // text wins.
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const PrintText& t : doc.pages[size_t(p)].texts)
            if (t.text() == text)
                return p + 1;
    return 0;
}

// The pointer points into doc and stays valid only while doc lives.
const PrintText* find(const PrintDocument& doc, const QString& text)
{
    for (const PrintPage& page : doc.pages)
        for (const PrintText& t : page.texts)
            if (t.text() == text)
                return &t;
    return nullptr;
}

// The texts printed in the same band as `text` (same top), left to right.
QStringList band(const PrintDocument& doc, const QString& text)
{
    // The anchor is the first occurrence of the text; without one the band is empty.
    const PrintText* anchor = find(doc, text);
    if (!anchor)
        return {};
    for (const PrintPage& page : doc.pages) {
        std::vector<const PrintText*> same;
        for (const PrintText& t : page.texts)
            if (qFuzzyCompare(t.box.top(), anchor->box.top()))
                same.push_back(&t);
        // Other pages can have texts at the same top, so only the page that holds the anchor
        // itself, compared by address, counts.
        if (std::find(same.begin(), same.end(), anchor) == same.end())
            continue;
        std::sort(same.begin(), same.end(), [](auto* a, auto* b) { return a->box.left() < b->box.left(); });
        QStringList out;
        for (const PrintText* t : same)
            out << t->text();
        return out;
    }
    return {};
}

// Nothing reaches into the margins or the footer; a widened page keeps the sheet's shape.
void checkInsidePages(const PrintDocument& doc)
{
    // A widened page must keep A4 landscape proportions, so it grows in height too; the 0.01
    // allowance absorbs rounding.
    const PageFormat f = PageFormat::a4(QPageLayout::Landscape);
    for (const PrintPage& page : doc.pages) {
        QVERIFY(page.size.width() >= f.size.width());
        QCOMPARE(page.size.height() / page.size.width(), f.size.height() / f.size.width());
        const double bottom = page.size.height() - f.margin - f.footerHeight;
        for (const PrintText& t : page.texts) {
            QVERIFY2(t.box.bottom() <= page.size.height() - f.margin + 0.01, qPrintable(t.text()));
            // Only the page number and the date may go below the body into the footer band; all
            // other texts must end above it and inside the right margin.
            if (t.text().startsWith(QStringLiteral("Лист")) ||
                t.text().startsWith(QStringLiteral("05.03.19")))
                continue;
            QVERIFY2(t.box.bottom() <= bottom + 0.01, qPrintable(t.text()));
            QVERIFY2(t.box.right() <= page.size.width() - f.margin + 0.01, qPrintable(t.text()));
        }
    }
}

} // namespace

class TestPrintOtchet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void heading_data();
    void heading();
    void titleAndHeadingOpenThePrintout();
    void tableBreakAbove30_data();
    void tableBreakAbove30();
    void rowBreakAbove55();
    void tallRowMovesToNextPage();
    void descriptiveColumns_data();
    void descriptiveColumns();
    void onlyFilledRows_data();
    void onlyFilledRows();
    void moreThan25Columns_data();
    void moreThan25Columns();
    void listMode();
    void eachTableItsOwnCounts();
    void currentTableOnly();
    void valuesByPicture();
    void pdfOfAReport();
};

void TestPrintOtchet::heading_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("heading");
    // The heading is year, "г.Ф", form, a space and the name with trailing spaces removed, then a
    // dot.
    QTest::newRow("form 12") << 2019 << 12 << "Сведения"
                             << "2019г.Ф12 Сведения.";
    QTest::newRow("padded name") << 2020 << 30 << "Сведения о ЛПУ      "
                                 << "2020г.Ф30 Сведения о ЛПУ.";
    QTest::newRow("three digits") << 2021 << 129 << "Форма"
                                  << "2021г.Ф129 Форма.";
}

void TestPrintOtchet::heading()
{
    QFETCH(int, year);
    QFETCH(int, form);
    QFETCH(QString, name);
    QFETCH(QString, heading);
    QCOMPARE(printOtchetHeading(year, form, name), heading);
}

void TestPrintOtchet::titleAndHeadingOpenThePrintout()
{
    Form f;
    f.table(1000, 1, 2, 0, 1);
    const PrintDocument doc = f.compose();
    QCOMPARE(doc.pageCount(), 1);
    // The first three texts are the title, the heading and the first table's heading, which is the
    // code followed by the table name.
    const auto& texts = doc.pages[0].texts;
    QCOMPARE(texts[0].text(), QStringLiteral("Отчет ЦРБ"));
    QCOMPARE(texts[1].text(), QStringLiteral("2019г.Ф12 Сведения."));
    QCOMPARE(texts[2].text(), QStringLiteral("1000 Таблица 1000"));
    QCOMPARE(pageOf(doc, QStringLiteral("Лист 1")), 1);
}

void TestPrintOtchet::tableBreakAbove30_data()
{
    // Counter: heading 1 + 2, list table heading 1 + 2, then one line per value.
    QTest::addColumn<int>("values");
    QTest::addColumn<int>("page");
    // Table 1000 is a list table without descriptive columns: 1 + 2 + 1 + 2 = 6 lines, plus 24
    // values, is 30 lines, so table 2000 stays on page 1; 25 values make 31 lines and move it to
    // page 2.
    QTest::newRow("30 lines: same page") << 24 << 1;
    QTest::newRow("31 lines: new page") << 25 << 2;
}

void TestPrintOtchet::tableBreakAbove30()
{
    QFETCH(int, values);
    QFETCH(int, page);
    Form f;
    f.table(1000, 0, values, 1, 1);
    f.table(2000, 1, 2, 0, 1);
    const PrintDocument doc = f.compose();
    QCOMPARE(pageOf(doc, QStringLiteral("2000 Таблица 2000")), page);
    // Only table 2000 has a descriptive column, so this caption belongs to it alone.
    QCOMPARE(pageOf(doc, QStringLiteral("Наименование")), page); // its header follows it
    checkInsidePages(doc);
}

void TestPrintOtchet::rowBreakAbove55()
{
    // Counter: heading 3, table heading 3, header 2, column numbers 2, then 2 per row;
    // the first row's name takes two lines, so 3. Before row 23 the counter is 55.
    Form f;
    // Counting: 3 + 3 + 2 + 2 = 10, row 1 takes 3, and rows 2 to 22 take 21 × 2 = 42, so 55 before
    // row 23. That is not above 55, so row 23 stays on page 1; after it the count is 57, so row 24
    // opens page 2.
    f.table(1000, 1, 3, 0, 30);
    f.row(1000, 1).NAME =
        QStringLiteral("Очень длинное наименование строки, которое не входит в одну строку");
    const PrintDocument doc = f.compose();
    QCOMPARE(pageOf(doc, rowName(1000, 23)), 1);
    QCOMPARE(pageOf(doc, rowName(1000, 24)), 2);
    // Page 2 starts with the line of column numbers, not with the captions.
    const auto& page2 = doc.pages[1].texts;
    // One descriptive column plus three value columns give the column numbers 1 to 4.
    QCOMPARE((QStringList{page2[0].text(), page2[1].text(), page2[2].text(), page2[3].text()}),
             (QStringList{"1", "2", "3", "4"}));
    QCOMPARE(page2[4].text(), rowName(1000, 24));
    QCOMPARE(pageOf(doc, QStringLiteral("Наименование")), 1);
    checkInsidePages(doc);
}

void TestPrintOtchet::tallRowMovesToNextPage()
{
    // Before row 23 the counter is 54, under the 55 that would end the page; but the row's
    // name takes 16 lines, more than the page still holds: it goes to the next page, after
    // the column numbers.
    Form f;
    // Here every row before 23 takes 2 lines: 10 + 22 × 2 = 54.
    f.table(1000, 1, 3, 0, 30);
    // Eighty words separated by single spaces, with no trailing space.
    f.row(1000, 23).NAME = QString(QStringLiteral("слово ")).repeated(80).trimmed();
    const PrintDocument doc = f.compose();
    const PrintText* tall = nullptr;
    // The loop keeps the last text on page 2 that starts with the word; the check only needs the
    // wrapped name to take at least 12 lines.
    for (const PrintText& t : doc.pages[1].texts)
        if (t.text().startsWith(QStringLiteral("слово")))
            tall = &t;
    QVERIFY(tall);
    QVERIFY(tall->lines.size() >= 12);
    QCOMPARE(doc.pages[1].texts[0].text(), QStringLiteral("1"));
    checkInsidePages(doc);
}

void TestPrintOtchet::descriptiveColumns_data()
{
    QTest::addColumn<int>("sm");
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<double>("firstValueX");
    // The expected x of the first value column adds 90 per unit of descriptive width: with all
    // four, 300 + 37 × 90 + 30 = 3660.
    const double left = 300, pad = 30;
    QTest::newRow("none") << 0 << QStringList{"1.00", "2.00", "3.00"} << left + pad;
    QTest::newRow("four") << 4 << QStringList{"Строка 1000.1", "1", "A00-B99", "муж", "1.00", "2.00", "3.00"}
                          << left + (20 + 4 + 10 + 3) * 90 + pad;
}

void TestPrintOtchet::descriptiveColumns()
{
    QFETCH(int, sm);
    QFETCH(QStringList, row);
    QFETCH(double, firstValueX);
    Form f;
    f.table(1000, sm, 3, 0, 1);
    // fill sets 30 values, but only the table's three value columns are printed, each as "n.00" by
    // the @n10.2 picture.
    f.fill(1000, 1);
    const PrintDocument doc = f.compose();
    QCOMPARE(band(doc, QStringLiteral("1.00")), row);
    const QStringList header = QStringList{"Наименование", "Код", "МКБ", "Пол"}.mid(0, sm) +
                               QStringList{"Графа 1", "Графа 2", "Графа 3"};
    QCOMPARE(band(doc, QStringLiteral("Графа 1")), header);
    QCOMPARE(find(doc, QStringLiteral("Графа 1"))->box.left(), firstValueX);
    // The last column number is sm + 3, for example "7" with four descriptive columns, and its
    // band holds all the column numbers in bold.
    QCOMPARE(band(doc, QString::number(sm + 3)).size(), sm + 3); // the column numbers
    QVERIFY(find(doc, QString::number(sm + 3))->font.bold);
}

void TestPrintOtchet::onlyFilledRows_data()
{
    QTest::addColumn<bool>("onlyFilled");
    QTest::newRow("all rows") << false;
    QTest::newRow("only filled") << true;
}

void TestPrintOtchet::onlyFilledRows()
{
    QFETCH(bool, onlyFilled);
    Form f;
    f.table(1000, 1, 2, 0, 2);
    f.table(2000, 1, 2, 0, 2);
    f.fill(2000, 1);
    // With TIP1 set, only rows that have values are printed; the headings and headers of every
    // table still are.
    f.options.TIP1 = onlyFilled;
    const PrintDocument doc = f.compose();
    // Every table heading and header is printed either way.
    QCOMPARE(pageOf(doc, QStringLiteral("1000 Таблица 1000")), 1);
    QCOMPARE(band(doc, QStringLiteral("1000 Таблица 1000")).size(), 1);
    int headers = 0;
    for (const PrintText& t : doc.pages[0].texts)
        headers += t.text() == QStringLiteral("Наименование") ? 1 : 0;
    QCOMPARE(headers, 2);
    QVERIFY(pageOf(doc, rowName(2000, 1)));
    QCOMPARE(bool(pageOf(doc, rowName(2000, 2))), !onlyFilled);
    QCOMPARE(bool(pageOf(doc, rowName(1000, 1))), !onlyFilled);
    // An absent row keeps its name and prints empty texts for its two values.
    if (!onlyFilled) // an absent row prints with empty values
        QCOMPARE(band(doc, rowName(1000, 2)), (QStringList{rowName(1000, 2), QString(), QString()}));
}

void TestPrintOtchet::moreThan25Columns_data()
{
    QTest::addColumn<int>("sm");
    QTest::addColumn<int>("a");
    QTest::addColumn<QString>("note");
    // Only 25 value columns are printed; the note counts columns with the descriptive ones
    // included: with sm 2 the values are columns 3 to 32, columns 3 to 27 are printed, so the note
    // says 28-32. A single column left out takes the singular form.
    QTest::newRow("30 columns") << 0 << 30 << "Графы 26-30 не напечатаны";
    QTest::newRow("after two row texts") << 2 << 30 << "Графы 28-32 не напечатаны";
    QTest::newRow("one column") << 0 << 26 << "Графа 26 не напечатана";
}

void TestPrintOtchet::moreThan25Columns()
{
    QFETCH(int, sm);
    QFETCH(int, a);
    QFETCH(QString, note);
    Form f;
    f.table(1000, sm, a, 0, 1);
    f.fill(1000, 1);
    const PrintDocument doc = f.compose();
    const QStringList row = band(doc, QStringLiteral("25.00"));
    // The band holds the descriptive texts plus 25 values, ending with "25.00".
    QCOMPARE(row.size(), sm + 25);
    QCOMPARE(row.last(), QStringLiteral("25.00"));
    QCOMPARE(pageOf(doc, QStringLiteral("26.00")), 0);
    QCOMPARE(pageOf(doc, note), 1);
    // The page grows to hold the 25 columns; nothing leaves it.
    QVERIFY(doc.pages[0].size.width() > PageFormat().size.width());
    checkInsidePages(doc);
}

void TestPrintOtchet::listMode()
{
    Form f;
    // A list table prints each value column on its own line as "n. Графа n - value", all 30 of
    // them regardless of the 25-column limit, with no header and no row name.
    f.table(1000, 0, 30, 1, 1);
    f.fill(1000, 1, 2);
    f.row(1000, 1).NAME = QStringLiteral("Список");
    const PrintDocument doc = f.compose();
    QCOMPARE(pageOf(doc, QStringLiteral("1. Графа 1 - 1.00")), 1);
    QCOMPARE(pageOf(doc, QStringLiteral("2. Графа 2 - 2.00")), 1);
    QCOMPARE(pageOf(doc, QStringLiteral("3. Графа 3 - 0.00")), 1);
    QCOMPARE(pageOf(doc, QStringLiteral("30. Графа 30 - 0.00")), 1); // a list holds all 30
    QCOMPARE(pageOf(doc, QStringLiteral("Графа 1")), 0);             // no header
    QCOMPARE(pageOf(doc, QStringLiteral("Список")), 0);
    // One line each, one under the other.
    const PrintText* first = find(doc, QStringLiteral("1. Графа 1 - 1.00"));
    const PrintText* second = find(doc, QStringLiteral("2. Графа 2 - 2.00"));
    // Consecutive list lines are exactly PrintOtchetLayout::LineStep apart.
    QCOMPARE(second->box.top() - first->box.top(), PrintOtchetLayout::LineStep);
}

void TestPrintOtchet::eachTableItsOwnCounts()
{
    Form f;
    f.table(1000, 1, 3, 0, 1);
    f.table(2000, 2, 5, 0, 1);
    f.table(3000, 0, 2, 1, 1);
    // fill sets 30 values in every table, yet each band shows only that table's own columns, and
    // list table 3000 stops at its second column.
    for (int code : {1000, 2000, 3000})
        f.fill(code, 1);
    // currentTable alone does not limit printing here: all three tables appear.
    f.data.currentTable = 1000;
    const PrintDocument doc = f.compose();
    QCOMPARE(band(doc, rowName(1000, 1)), (QStringList{rowName(1000, 1), "1.00", "2.00", "3.00"}));
    QCOMPARE(band(doc, rowName(2000, 1)),
             (QStringList{rowName(2000, 1), "1", "1.00", "2.00", "3.00", "4.00", "5.00"}));
    QVERIFY(pageOf(doc, QStringLiteral("2. Графа 2 - 2.00")));
    QCOMPARE(pageOf(doc, QStringLiteral("3. Графа 3 - 3.00")), 0);
}

void TestPrintOtchet::currentTableOnly()
{
    Form f;
    f.table(1000, 1, 2, 0, 1);
    f.table(2000, 1, 2, 0, 1);
    f.data.currentTable = 2000;
    // With PRNTAB 2, only the current table is printed, so table 2000 starts on page 1.
    f.options.PRNTAB = 2;
    const PrintDocument doc = f.compose();
    QCOMPARE(pageOf(doc, QStringLiteral("1000 Таблица 1000")), 0);
    QCOMPARE(pageOf(doc, rowName(1000, 1)), 0);
    QCOMPARE(pageOf(doc, QStringLiteral("2000 Таблица 2000")), 1);
    QCOMPARE(pageOf(doc, rowName(2000, 1)), 1);
}

void TestPrintOtchet::valuesByPicture()
{
    Form f;
    f.table(1000, 1, 3, 0, 1, 12);
    // columns[0] is the descriptive column, so indexes 1 to 3 are the value columns 1 to 3.
    f.data.columns[1].FORMAT = QStringLiteral("@N_14.2");
    f.data.columns[2].FORMAT = QStringLiteral("@n15.3");
    f.data.columns[3].FORMAT = QStringLiteral("@n_3");
    f.fill(1000, 1);
    f.data.rows[0].DATA[0] = Decimal::parse(QStringLiteral("1234.567"));
    f.data.rows[0].DATA[1] = Decimal::parse(QStringLiteral("-0.5"));
    f.data.rows[0].DATA[2] = 12345;
    const PrintDocument doc = f.compose();
    // 1234.567 at two decimals gives "1234.57", -0.5 at three gives "-0.500", and 12345 does not
    // fit a width of 3, so it prints as "###".
    QCOMPARE(band(doc, rowName(1000, 1)), (QStringList{rowName(1000, 1), "1234.57", "-0.500", "###"}));
}

void TestPrintOtchet::pdfOfAReport()
{
    // The test needs pdftotext to read the PDF back and is skipped when it cannot be found.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    Form f;
    // Forty rows make table 1000 run over a page, so "Лист 2" must appear. Table 3000 has one
    // descriptive column and 30 values: columns 2 to 26 are printed, and the note names 27-31.
    f.table(1000, 2, 4, 0, 40);
    f.table(2000, 0, 3, 1, 1);
    f.table(3000, 1, 30, 0, 3);
    f.fill(1000, 1);
    f.fill(3000, 2);
    const PrintDocument doc = composeOtchet(f.data, f.options, FontTextMeasurer(), printedAt);
    checkInsidePages(doc);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("otchet.pdf"));
    QVERIFY(writePdf(doc, pdf));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // pdftotext ends each page with a form feed, so their count must equal the document's page
    // count.
    QCOMPARE(text.count(QLatin1Char('\f')), doc.pageCount());
    for (const char* expected :
         {"Отчет ЦРБ", "2019г.Ф12 Сведения.", "1000 Таблица 1000", "2000 Таблица 2000", "3000 Таблица 3000",
          "Наименование", "Строка 1000.40", "1. Графа 1 -", "Графы 27-31 не напечатаны", "Лист 2"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
}

QTEST_MAIN(TestPrintOtchet)
#include "tst_printotchet.moc"
