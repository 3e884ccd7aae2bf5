// The printout of a result table: its column layout, the numbering row, the page breaks,
// and the PDF read back with pdftotext.

#include "PokasFixture.h"

#include "indicators/PokasPrint.h"
#include "platform/PrintRender.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace indicators;
using pokasfixture::fetch;

namespace {

// Builds a printable result with one column per width. Row i gets code 100*i, the name "Строка i",
// and "i,5" in its first cell; the other cells stay empty. With twoYears the layout doubles the
// columns.
PokasResult result(Breakdown b, const QList<int>& widths, bool twoYears = false, int rows = 3)
{
    PokasResult r;
    r.entry.NAME = QStringLiteral("Заболеваемость детей");
    r.breakdown = b;
    r.year = 2025;
    r.twoYears = twoYears;
    r.columnCount = int(widths.size());
    r.selectionTitle = QStringLiteral("Заречная область");
    r.chosenRow.NAME = QStringLiteral("Всего");
    for (int c = 0; c < widths.size(); ++c) {
        r.columns.L[c] = widths[c];
        r.columns.NAME[c] = QStringLiteral("Графа %1").arg(c + 1);
    }
    for (int i = 1; i <= rows; ++i) {
        QTAB q;
        q.CODSTR = QString::number(100 * i);
        q.REG = QStringLiteral("Строка %1").arg(i);
        q.DATA[0] = QStringLiteral("%1,5").arg(i);
        r.rows.push_back(q);
    }
    return r;
}

// Collects the text of each item on a page, in page order, so a check can look for a whole printed
// string.
QStringList textsOf(const platform::PrintPage& page)
{
    QStringList out;
    for (const platform::PrintText& t : page.texts)
        out << t.text();
    return out;
}

} // namespace

class TestPokasPrint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Breakdown codes: 1 districts, 2 rows, 3 institutions. QList<int>(10, 15) is ten columns of
    // width 15 and QList<int>(30, 1) is thirty of width 1. breakColumn is 0 where the layout sets
    // no break, and cells counts the printed cells, e.g. 25 of 30.
    void columnLayout_data()
    {
        QTest::addColumn<int>("breakdown");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<bool>("twoYears");
        QTest::addColumn<int>("cells");
        QTest::addColumn<int>("breakColumn");
        QTest::addColumn<int>("nameWidth");
        QTest::addColumn<QString>("heading");
        // Three columns of 6, 8 and 7 give three cells, and the districts name column is 15 wide
        // under the heading "Районы".
        QTest::newRow("districts") << 1 << QList<int>{6, 8, 7} << false << 3 << 0 << 15 << "Районы";
        QTest::newRow("institutions") << 3 << QList<int>{6, 0} << false << 2 << 0 << 28 << "ЛПУ";
        QTest::newRow("rows take the rest")
            << 2 << QList<int>{6, 8, 7} << false << 3 << 0 << 104 << "Наименование";
        QTest::newRow("wide columns keep a name")
            << 2 << QList<int>(10, 15) << false << 10 << 4 << 15 << "Наименование";
        // Four columns over two years would make eight cells, but printing stops after the break
        // at column 3 with six cells.
        QTest::newRow("two years stop after the break")
            << 4 << QList<int>{20, 20, 20, 20} << true << 6 << 3 << 15 << "Наименование";
        QTest::newRow("two years without a break")
            << 4 << QList<int>{10, 10} << true << 4 << 0 << 85 << "Наименование";
        QTest::newRow("30 columns print 25")
            << 5 << QList<int>(30, 1) << false << 25 << 0 << 100 << "Наименование";
    }
    // Feeds each data row into LayoutReportColumns and compares the cell count, break column, name
    // width and heading.
    void columnLayout()
    {
        const PokasPrintLayout l = LayoutReportColumns(
            result(Breakdown(fetch<int>("breakdown")), fetch<QList<int>>("widths"), fetch<bool>("twoYears")));
        QCOMPARE(int(l.cells.size()), fetch<int>("cells"));
        QCOMPARE(l.breakColumn, fetch<int>("breakColumn"));
        QCOMPARE(l.nameWidth, fetch<int>("nameWidth"));
        QCOMPARE(l.nameHeading, fetch<QString>("heading"));
    }

    // Two years turn each column into a pair of cells: first the year before, titled "2024г.",
    // then the shown year. Each keeps the column's width of 6.
    void twoYearTitles()
    {
        const PokasPrintLayout l = LayoutReportColumns(result(Breakdown::Rows, {6, 6}, true));
        QCOMPARE(l.cells[0].title, QStringLiteral("2024г. Графа 1"));
        QCOMPARE(l.cells[1].title, QStringLiteral("2025г. Графа 1"));
        QCOMPARE(l.cells[0].width, 6);
    }

    // A series prints one cell per year, titled from r.titles. The cell is 10 wide even though the
    // only column is 6.
    void seriesColumns()
    {
        PokasResult r = result(Breakdown::Rows, {6});
        r.seriesYears = {2023, 2024, 2025};
        r.columnCount = 3;
        r.titles[2] = QStringLiteral("2025г.");
        const PokasPrintLayout l = LayoutReportColumns(r);
        QCOMPARE(l.cells.size(), 3u);
        QCOMPARE(l.cells[2].title, QStringLiteral("2025г."));
        QCOMPARE(l.cells[2].width, 10);
    }

    // The numbering row (spreadsheet column numbers) for every breakdown but districts; an
    // empty cell prints as a dash.
    void bands()
    {
        // The fixed measurer and fixed time make the wrapped title and the "05.03.25  09:07:03"
        // stamp predictable.
        const platform::FixedTextMeasurer m;
        const QDateTime at(QDate(2025, 3, 5), QTime(9, 7, 3));
        const QStringList rows = textsOf(composePokasTable(result(Breakdown::Rows, {6, 6}), m, at).pages[0]);
        QVERIFY(rows.contains("2025год. Заболеваемость детей. Заречная область. Всего")); // as wrapped
        QVERIFY(rows.contains("05.03.25  09:07:03"));
        QVERIFY(rows.contains("N стр"));
        QVERIFY(rows.contains("Графа 2"));
        // "3" and "4" are the numbering row's labels for the two data cells. The districts page
        // below has neither, since it prints no numbering row.
        QVERIFY(rows.contains("3") && rows.contains("4"));
        // Each of the three rows has an empty second cell, and each prints as the dash "    -".
        QCOMPARE(rows.count("    -"), 3);
        QVERIFY(rows.contains("2,5"));
        const QStringList districts =
            textsOf(composePokasTable(result(Breakdown::Districts, {6, 6}), m, at).pages[0]);
        QVERIFY(!districts.contains("3") && !districts.contains("4"));
        QVERIFY(districts.contains("Районы"));
    }

    // A full page goes on on the next in every breakdown, with the headings again.
    void pageBreaks_data()
    {
        QTest::addColumn<int>("breakdown");
        QTest::newRow("districts") << 1;
        QTest::newRow("rows") << 2;
    }
    // 120 rows force more than one page. Each page repeats the "N стр" heading and, except by
    // districts, the numbering row "3". Counting "Строка " texts over all pages proves every row
    // is printed exactly once.
    void pageBreaks()
    {
        const platform::FixedTextMeasurer m;
        const platform::PrintDocument doc = composePokasTable(
            result(Breakdown(fetch<int>("breakdown")), {6, 6}, false, 120), m, QDateTime::currentDateTime());
        QVERIFY(doc.pageCount() > 1);
        int printed = 0;
        for (const platform::PrintPage& p : doc.pages) {
            const QStringList texts = textsOf(p);
            QVERIFY(texts.contains("N стр"));
            QCOMPARE(texts.contains("3"), fetch<int>("breakdown") != 1);
            printed += int(texts.filter(QRegularExpression("^Строка ")).size());
            for (const platform::PrintText& t : p.texts)
                QVERIFY2(t.box.bottom() <= p.size.height(), qPrintable(t.text()));
        }
        QCOMPARE(printed, 120);
    }

    // A column too narrow for a word of its heading is widened, so that the heading breaks
    // between words only; the name column that takes the rest gives the room back.
    void headingsKeepTheirWords_data()
    {
        QTest::addColumn<int>("breakdown");
        QTest::newRow("institutions") << 3;
        QTest::newRow("rows") << 2;
    }
    // "narrow" is the same table with short headings and serves as the baseline. With the long
    // headings, each must wrap onto several lines, each line must fit its box by the real font
    // measurer, and the last heading's right edge must stay within the page.
    void headingsKeepTheirWords()
    {
        const platform::FontTextMeasurer m;
        PokasResult r = result(Breakdown(fetch<int>("breakdown")), {6, 6});
        r.rows[0].REG = QStringLiteral("Зарегистрировано заболеваний – всего");
        const platform::PrintPage narrow = composePokasTable(r, m, QDateTime::currentDateTime()).pages[0];
        r.columns.NAME[0] = QStringLiteral("Зарегистрировано заболеваний");
        r.columns.NAME[1] = QStringLiteral("Заболеваемость на 1000 детей");
        const platform::PrintPage page = composePokasTable(r, m, QDateTime::currentDateTime()).pages[0];
        double right = 0;
        for (const QString& title : {r.columns.NAME[0], r.columns.NAME[1]}) {
            const auto t = std::find_if(page.texts.begin(), page.texts.end(),
                                        [&](const platform::PrintText& p) { return p.text() == title; });
            QVERIFY2(t != page.texts.end(), qPrintable(textsOf(page).join('|')));
            QVERIFY(t->lines.size() > 1);
            for (const QString& line : t->lines)
                QVERIFY2(m.width(line, t->font) <= t->box.width(), qPrintable(line));
            right = t->box.right();
        }
        // The table keeps its width where the names take the rest.
        QCOMPARE(right <= narrow.size.width(), true);
        if (r.breakdown == Breakdown::Rows)
            QCOMPARE(page.rules.front().line.x2(), narrow.rules.front().line.x2());
    }

    // Skips when pdftotext is absent. The second row must read back on one line as code 200, the
    // name with its comma, "2,5", a dash for the empty cell, and "12/40".
    void pdfText()
    {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext is not installed");
        QTemporaryDir dir;
        const platform::FontTextMeasurer m;
        PokasResult r = result(Breakdown::Institutions, {8, 8, 8});
        r.rows[1].REG = QStringLiteral("Береговой,Береговая ЦРБ");
        r.rows[1].DATA[2] = QStringLiteral("  12/40");
        const QString pdf = dir.filePath("pokas.pdf");
        QVERIFY(
            platform::writePdf(composePokasTable(r, m, QDateTime(QDate(2025, 3, 5), QTime(9, 7, 3))), pdf));
        QProcess p;
        // "-layout" keeps a row's cells on one text line, and "-" sends the text to standard
        // output for reading below.
        p.start("pdftotext", {"-layout", pdf, "-"});
        QVERIFY(p.waitForFinished());
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains("2025год. Заболеваемость детей. Заречная область. Всего"), qPrintable(text));
        QVERIFY2(text.contains(QRegularExpression("200\\s+Береговой,Береговая ЦРБ\\s+2,5\\s+-\\s+12/40")),
                 qPrintable(text));
        QVERIFY(text.contains("ЛПУ"));
    }
};

QTEST_MAIN(TestPokasPrint)
#include "tst_pokasprint.moc"
