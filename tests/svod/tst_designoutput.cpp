// What the designer's result sends out: row numbers, sorts and marks, the cell texts, the
// printout in page groups of 9 (read back from the PDF), the preview of a long printout, and
// the spreadsheets read back by LibreOffice.

#include "DesignFixture.h"
#include "platform/PreviewReport.h"
#include "platform/PrintRender.h"
#include "platform/Spreadsheet.h"
#include "support/MessageDouble.h"
#include "support/PdfText.h"
#include "support/SheetCsv.h"
#include "svod/DesignOutput.h"

#include <QDateTime>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace svod;
using platform::Decimal;

namespace {

// Builds n cells of 2025 in rows 1 to n, all in column 1. Each cell gets NN equal to its row, the
// caption "строка" plus its row (which the printout tests search for) and the picture "@n_12.2".
DesignCells namedCells(int n)
{
    DesignCells cells;
    for (int i = 1; i <= n; ++i) {
        QW c = designfixture::cell(2025, i, 1);
        c.NN = i;
        c.NAMESTR = QStringLiteral("строка%1").arg(i);
        c.NAMEGR = QStringLiteral("графа");
        c.FORMATGR = QStringLiteral("@n_12.2");
        cells.push_back(c);
    }
    return cells;
}

// Builds a result of `rows` district rows followed by one total row, then numbers it as a
// districts result. District i (from 0) holds in cell c (from 0) the value 100*(c+1)+i at two
// decimals, so cell c+1 reads c+1 plus i hundredths. The total row holds 7 in every cell and the
// row count in UCH.
DesignResult districtRows(int cells, int rows)
{
    DesignResult r;
    for (int i = 0; i < rows; ++i) {
        QAC q;
        q.REG = QStringLiteral("Район %1").arg(i + 1);
        q.CODUCH = q.CODREG = i + 1;
        for (int c = 0; c < cells; ++c)
            q.DATA.push_back(Decimal::fromScaled(100 * (c + 1) + i, 2));
        r.push_back(q);
    }
    QAC t;
    t.REG = QStringLiteral("Всего ");
    t.UCH = QString::number(rows);
    // CODREG, VID and SEL all set to TotalCode are what mark this row as the total.
    t.CODREG = t.VID = t.SEL = TotalCode;
    t.DATA.assign(std::size_t(cells), Decimal(7));
    r.push_back(t);
    numberDesignRows(r, Breakdown::Districts);
    return r;
}

// Copies both spreadsheet templates from the source tree's sample into the installation's XLS
// folder, which spreadsheetsReadBack needs before it exports. A failed copy is recorded as a
// failure through QVERIFY, though only this helper returns early.
void copyTemplates(const QString& programFolder)
{
    QDir().mkpath(programFolder + "/XLS");
    for (const char* t : {"RAS_new.xlsx", "RAS1_new.xlsx"})
        QVERIFY(QFile::copy(QStringLiteral(KELVARO_SOURCE_DIR "/sample/XLS/") + QLatin1String(t),
                            programFolder + "/XLS/" + QLatin1String(t)));
}

// Gives the path of the last .xlsx file in the installation's temp1 folder in name order, or an
// empty string when there is none. spreadsheetsReadBack calls it after each export to collect the
// book just written.
QString latest(const QString& programFolder)
{
    QDir t(programFolder + "/temp1");
    const QStringList all = t.entryList({"*.xlsx"}, QDir::Files, QDir::Name);
    return all.isEmpty() ? QString() : t.filePath(all.last());
}

} // namespace

class TestDesignOutput : public QObject
{
    Q_OBJECT
    platform::SpreadsheetHooks m_previous;
    // Seconds added to the fixed clock that init installs. It grows by one on every call, so no
    // two calls return the same time.
    int m_second = 0;

private Q_SLOTS:
    // Before every test, replaces the spreadsheet hooks with a clock that starts at a fixed moment
    // and a second hook that ignores its string. The old hooks are kept for cleanup to restore.
    // m_second is not reset here, so times keep rising across tests.
    void init()
    {
        m_previous = platform::setSpreadsheetHooks(
            {[this] { return QDateTime(QDate(2025, 3, 5), QTime(9, 0)).addSecs(m_second++); },
             [](const QString&) {}});
    }
    void cleanup() { platform::setSpreadsheetHooks(m_previous); }

    void printGroups_data();
    void printGroups();
    void nineteenCellsPrintAs991();
    void cellsPast27AreNamedOnTheLastPage();
    void longPrintoutIsPreviewedWhole();
    void sortsMarksAndNumbers();
    void cellTexts();
    void templates_data();
    void templates();
    void spreadsheetsReadBack();
};

// Expected group sizes by cell count: groups of nine in order, at most three of them. Cells past
// 27 get no group, as the row for 30 shows.
void TestDesignOutput::printGroups_data()
{
    QTest::addColumn<int>("cells");
    QTest::addColumn<QString>("groups");
    QTest::newRow("1") << 1 << "1";
    QTest::newRow("9") << 9 << "9";
    QTest::newRow("10") << 10 << "9 1";
    QTest::newRow("18") << 18 << "9 9";
    QTest::newRow("19") << 19 << "9 9 1";
    QTest::newRow("27") << 27 << "9 9 9";
    QTest::newRow("30") << 30 << "9 9 9";
}

// Besides the sizes, checks that the groups cover the cells without gaps or overlaps: each group
// starts one after the last cell of the group before, beginning at 1. For 10 cells the groups are
// 1..9, then 10.
void TestDesignOutput::printGroups()
{
    QFETCH(int, cells);
    QStringList sizes;
    int next = 1;
    for (const auto& g : designPrintGroups(cells)) {
        sizes << QString::number(g.size());
        QCOMPARE(g.front(), next);
        next = g.back() + 1;
    }
    QTEST(sizes.join(QLatin1Char(' ')), "groups");
}

// Composes a printout of 19 cells over three districts and a total, writes it as a PDF and reads
// its text back with pdftotext, splitting pages on form feeds. The 19 cells must spread 9, 9 and 1
// over three pages. The test is skipped when pdftotext is not on the path.
void TestDesignOutput::nineteenCellsPrintAs991()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    const DesignCells cells = namedCells(19);
    DesignPrint p;
    p.formName = QStringLiteral("Сведения");
    p.title = QStringLiteral("Заречная область");
    p.header = QStringLiteral("Район");
    const platform::FontTextMeasurer measurer;
    const platform::PrintDocument doc = composeDesignPrint(districtRows(19, 3), cells, p, measurer,
                                                           QDateTime(QDate(2025, 3, 5), QTime(9, 0)));
    // The composed document itself must already have three pages before any PDF is written.
    QCOMPARE(doc.pageCount(), 3);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("design.pdf");
    QVERIFY(platform::writePdf(doc, pdf));
    // Empty pieces are dropped, so an empty piece after the last form feed is not counted as a
    // page.
    const QStringList pages = pdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), 3);
    // A caption counts only when a newline or a space follows it, so "строка1" is not found inside
    // "строка10" to "строка19".
    const auto captions = [](const QString& page) {
        QList<int> found;
        for (int i = 1; i <= 19; ++i)
            if (page.contains(QStringLiteral("строка%1").arg(i) + QLatin1Char('\n')) ||
                page.contains(QStringLiteral("строка%1 ").arg(i)))
                found << i;
        return found;
    };
    QCOMPARE(captions(pages[0]), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    QCOMPARE(captions(pages[1]), (QList<int>{10, 11, 12, 13, 14, 15, 16, 17, 18}));
    QCOMPARE(captions(pages[2]), QList<int>{19});
    QVERIFY(pages[2].contains(QStringLiteral("19.02"))); // cell 19 of district 3: 19.00 + 0.02
    // The first page carries the form name and the title joined by a space.
    QVERIFY(pages[0].contains(QStringLiteral("Сведения Заречная область")));
    // With no more than 27 cells, the note about cells found only in the spreadsheet export must
    // not appear.
    QVERIFY(!pages[2].contains(QStringLiteral("Excel")));
}

// With thirty cells, the text of all pages holds captions up to cell 27 only. The last page names
// cells 28 to 30 as found only in the Excel export.
void TestDesignOutput::cellsPast27AreNamedOnTheLastPage()
{
    const DesignCells cells = namedCells(30);
    DesignPrint p;
    const platform::FixedTextMeasurer measurer;
    const platform::PrintDocument doc = composeDesignPrint(districtRows(30, 2), cells, p, measurer, {});
    QString all;
    for (const auto& page : doc.pages)
        for (const auto& t : page.texts)
            all += t.text() + QLatin1Char('\n');
    QVERIFY(all.contains(QStringLiteral("строка27")));
    QVERIFY(!all.contains(QStringLiteral("строка28")));
    QString last;
    for (const auto& t : doc.pages.back().texts)
        last += t.text() + QLatin1Char(' ');
    QVERIFY2(last.contains(QStringLiteral("с 28-й по 30-ю есть только в выгрузке в Excel")),
             qPrintable(last));
}

// 15000 rows of one cell with the institutions breakdown must give more than 255 pages, and the
// preview must still reach the last one. Stepping five times past the end leaves it on the page
// equal to the page count, so the preview counts pages from 1.
void TestDesignOutput::longPrintoutIsPreviewedWhole()
{
    const DesignCells cells = namedCells(1);
    DesignPrint p;
    p.breakdown = Breakdown::Institutions;
    const platform::FixedTextMeasurer measurer;
    const platform::PrintDocument doc = composeDesignPrint(districtRows(1, 15000), cells, p, measurer, {});
    QVERIFY2(doc.pageCount() > 255, qPrintable(QString::number(doc.pageCount())));
    platform::PreviewWindow w(doc);
    for (int i = 0; i < doc.pageCount() + 5; ++i)
        w.nextPage();
    QCOMPARE(w.page(), doc.pageCount());
    // The last row is on the last page.
    QString last;
    for (const auto& t : doc.pages.back().texts)
        last += t.text() + QLatin1Char('|');
    // districtRows puts the total row last, so finding its "Всего" on the final page shows every
    // row was laid out.
    QVERIFY(last.contains(QStringLiteral("Всего")));
}

// Three rows and a total go through three sorts. order() writes each row's N before its UCH, so
// every expected string also checks the renumbering from 1, with the total kept last as N 4.
void TestDesignOutput::sortsMarksAndNumbers()
{
    DesignResult rows;
    const auto row = [](int codreg, int vid, int sel, const char* uch) {
        QAC r;
        r.CODREG = codreg, r.VID = vid, r.SEL = sel, r.UCH = QString::fromUtf8(uch);
        return r;
    };
    rows = {row(2, 1, 2, "б"), row(1, 2, 1, "а"), row(1, 1, 3, "в"),
            row(TotalCode, TotalCode, TotalCode, "3")};
    const auto order = [&] {
        QStringList s;
        for (const QAC& r : rows)
            s << QString::number(r.N) + r.UCH;
        return s.join(QLatin1Char(' '));
    };
    // By districts, the two rows with CODREG 1 come before the one with CODREG 2, and of those two
    // the one with VID 1 leads.
    sortDesignResult(rows, DesignSort::Districts, Breakdown::LegalEntities);
    QCOMPARE(order(), QStringLiteral("1в 2а 3б 43")); // the total row: 3 rows above it
    // By kinds, the VID 1 rows lead: "в" with CODREG 1 comes before "б" with CODREG 2, then "а"
    // with VID 2.
    sortDesignResult(rows, DesignSort::Kinds, Breakdown::Institutions);
    QCOMPARE(order(), QStringLiteral("1в 2б 3а 43"));
    // By city and village, the rows follow SEL 1, 2, 3.
    sortDesignResult(rows, DesignSort::CityVillage, Breakdown::Institutions);
    QCOMPARE(order(), QStringLiteral("1а 2б 3в 43"));
    // The total text is built from the total row's UCH, here "3".
    QCOMPARE(designTotalText(rows), QStringLiteral("ВСЕГО : 3"));
    // keepMarkedRows leaves only rows with MARK set. One marked row leaves one row, and with none
    // marked nothing is left, the total row included.
    rows[1].MARK = 1;
    DesignResult marked = rows;
    keepMarkedRows(marked);
    QCOMPARE(int(marked.size()), 1);
    rows[1].MARK = 0;
    keepMarkedRows(rows);
    QVERIFY(rows.empty());
}

// Texts of one cell: NAMESTR loses its trailing spaces, POL joins the text only when the second
// argument is true, and both captions put NAMEGR before NAMESTR.
void TestDesignOutput::cellTexts()
{
    QW c = designfixture::cell(2024, 3, 2);
    c.NAMESTR = QStringLiteral("Болезни крови  ");
    c.POL = QStringLiteral("м D50-D89");
    c.NAMEGR = QStringLiteral("в возрасте 0-4 лет");
    QCOMPARE(designCellText(c, true), QStringLiteral("2024г.Болезни крови м D50-D89 / в возрасте 0-4 лет"));
    QCOMPARE(designCellText(c, false), QStringLiteral("2024г.Болезни крови / в возрасте 0-4 лет"));
    QCOMPARE(designCellCaption(c), QStringLiteral("2024г. в возрасте 0-4 лет. Болезни крови"));
    QCOMPARE(designPrintCaption(c), QStringLiteral("2024г.в возрасте 0-4 лет/ Болезни крови"));
    c.NAMEGR = QString(60, QLatin1Char('x'));
    c.NAMESTR = QString(80, QLatin1Char('y'));
    // The caption is cut to 100 characters: with 60 x and 80 y, NAMEGR keeps 50 x.
    QCOMPARE(designCellCaption(c).size(), 100);
    QCOMPARE(designCellCaption(c).count(QLatin1Char('x')), 50);
}

// The template is chosen by cell count and breakdown. Up to 250 cells it takes the .XLS names and
// from 251 the .xlsx ones; the rows named districts and kinds get RAS_new, the others RAS1_new.
void TestDesignOutput::templates_data()
{
    QTest::addColumn<int>("cells");
    QTest::addColumn<int>("breakdown");
    QTest::addColumn<QString>("name");
    QTest::newRow("districts") << 5 << 1 << "RAS_new.XLS";
    QTest::newRow("kinds") << 5 << 3 << "RAS_new.XLS";
    QTest::newRow("institutions") << 5 << 2 << "RAS1_new.XLS";
    QTest::newRow("250 cells") << 250 << 5 << "RAS1_new.XLS";
    QTest::newRow("251 cells") << 251 << 5 << "RAS1_new.xlsx";
    QTest::newRow("251 cells, districts") << 251 << 1 << "RAS_new.xlsx";
}

void TestDesignOutput::templates()
{
    QFETCH(int, cells);
    QFETCH(int, breakdown);
    QTEST(designTemplate(cells, Breakdown(breakdown)), "name");
}

// Writes four books from one installation: zeros left out, zeros written, institutions with
// district subtotals, and a sparse result of 121 cells. LibreOffice then turns the books into CSV
// rows, and titles, headers, values and totals are checked by position. The test is skipped
// without soffice.
void TestDesignOutput::spreadsheetsReadBack()
{
    if (!sheetcsv::available())
        QSKIP("soffice is not installed");
    designfixture::Installation inst;
    copyTemplates(inst.path());
    MessageDouble boxes;
    const SwodDirectory d = designfixture::directory();
    platform::Diagnostics diagnostics;
    const auto source = designFileSource(inst.path(), diagnostics);
    // Computes without filters and numbers the rows, returning the cells beside the result so each
    // export gets the cells its result was computed from.
    const auto computeFor = [&](DesignCells cells, Breakdown b, SubTotals s) {
        DesignComputed r = ComputeDesignReport(cells, b, s, {}, d, *source, diagnostics);
        numberDesignRows(r.rows, b);
        return std::pair(r, cells);
    };
    DesignCells two{designfixture::cell(2025, 1, 1), designfixture::cell(2025, 1, 4)};
    for (QW& c : two) {
        c.NAMESTR = QStringLiteral("Всего");
        c.NAMEGR = QStringLiteral("графа %1").arg(c.GR);
    }
    DesignSheet sheet;
    sheet.formName = QStringLiteral("Сведения");
    sheet.title = QStringLiteral("Заречная область");
    sheet.programDir = inst.path();
    QStringList books;

    auto [districts, dc] = computeFor(two, Breakdown::Districts, SubTotals::None);
    sheet.header = districts.header;
    QVERIFY(ExcelDesignReport(districts.rows, dc, sheet)); // zeros left out
    books << latest(inst.path());
    // The same result again with zeros written, giving the second book, whose blank cells are
    // compared below.
    sheet.zeros = true;
    QVERIFY(ExcelDesignReport(districts.rows, dc, sheet));
    books << latest(inst.path());
    sheet.zeros = false;

    auto [counted, cc] = computeFor(two, Breakdown::Institutions, SubTotals::Districts);
    sheet.breakdown = Breakdown::Institutions;
    sheet.subTotals = SubTotals::Districts;
    sheet.header = counted.header;
    QVERIFY(ExcelDesignReport(counted.rows, cc, sheet));
    books << latest(inst.path());

    // 121 cells make the result sparse, so the export goes through ExcelBigDesignReport with the
    // big layout instead of the rows.
    auto [sparse, sc] = computeFor(designfixture::cycle(121), Breakdown::Institutions, SubTotals::None);
    QVERIFY(sparse.sparse);
    sheet.subTotals = SubTotals::None;
    QVERIFY(ExcelBigDesignReport(sparse.big, sc, sheet));
    books << latest(inst.path());
    // Each export ends with the same message, four in all.
    QCOMPARE(boxes.texts(), QStringList(4, "Выгрузка в Excel завершена"));
    // Duplicates are removed before counting, so two exports landing in the same file would fail
    // the count of 4.
    books.removeDuplicates();
    QCOMPARE(books.size(), 4);

    const auto sheets = sheetcsv::read(books);
    QCOMPARE(int(sheets.size()), 4);
    // Rows and fields count from 0 in the CSV. Field 1 of rows 0 and 1 holds the form name and the
    // title, row 8 holds the headers, and the data rows start at row 9.
    const QStringList& a = sheets.at(books[0]);
    QCOMPARE(a[0].section(',', 1, 1), QStringLiteral("Сведения"));
    QCOMPARE(a[1].section(',', 1, 1), QStringLiteral("Заречная область"));
    QCOMPARE(a[5].section(',', 3, 4), QStringLiteral("2025,2025"));
    QCOMPARE(a[8].section(',', 1, 1), QStringLiteral("Регион"));
    QCOMPARE(a[8].section(',', 3, 4), QStringLiteral("графа 1,графа 4"));
    QCOMPARE(a[9].section(',', 0, 4), QStringLiteral("1,Береговой,,18,1.75"));
    QCOMPARE(a[10].section(',', 0, 4), QStringLiteral("2,Заозерный,,128,")); // zero left out
    QCOMPARE(a[11].section(',', 0, 4), QStringLiteral("3,Пустой,,,"));
    // The total row holds the row count 3 in field 2 and the sums: 18 + 128 = 146, and 1.75 as the
    // only value of the second cell.
    QCOMPARE(a[12].section(',', 0, 4), QStringLiteral("4,Всего,3,146,1.75"));
    const QStringList& z = sheets.at(books[1]);
    // With zeros written, the cells left blank in the first book read 0.
    QCOMPARE(z[10].section(',', 0, 4), QStringLiteral("2,Заозерный,,128,0"));
    QCOMPARE(z[11].section(',', 0, 4), QStringLiteral("3,Пустой,,0,0"));

    // The count column moves the cells one to the right; totals put their count into it.
    const QStringList& c = sheets.at(books[2]);
    QCOMPARE(c[8].section(',', 1, 3), QStringLiteral("Регион,ЛПУ,Количество ЛПУ"));
    QCOMPARE(c[8].section(',', 4, 5), QStringLiteral("графа 1,графа 4"));
    QCOMPARE(c[9].section(',', 0, 5), QStringLiteral("1,Береговой,Береговая ЦРБ,,10,1.5"));
    int subTotal = -1;
    for (int r = 9; r < c.size(); ++r)
        if (c[r].section(',', 1, 1) == QStringLiteral("Всего.Береговой"))
            subTotal = r;
    QVERIFY(subTotal > 0);
    // The subtotal row "Всего.Береговой" has an empty field 2, its count 3 in the count column,
    // and then its sums.
    QCOMPARE(c[subTotal].section(',', 2, 5), QStringLiteral(",3,18,1.75"));

    // The sparse layout: cell numbers in row 5, rows from row 10, the totals below them.
    const QStringList& s = sheets.at(books[3]);
    // Cell numbers run from field 3, so cell k sits in field k + 2: cell 121 is in field 123.
    QCOMPARE(s[4].section(',', 3, 4), QStringLiteral("1,2"));
    QCOMPARE(s[4].section(',', 123, 123), QStringLiteral("121"));
    QCOMPARE(s[8].section(',', 0, 1), QStringLiteral("Регион,ЛПУ"));
    QCOMPARE(s[9].section(QLatin1Char(','), 0, 3), QStringLiteral("1,,,100")); // 999: not in boln, no names
    QCOMPARE(s[10].section(',', 0, 3), QStringLiteral("2,Береговой,Береговая ЦРБ,10"));
    // The totals row starts with "Всего:" and sums 146 in the first cell.
    QCOMPARE(s[16].section(',', 1, 3), QStringLiteral("Всего:,,146"));
    QCOMPARE(s[16].section(',', 123, 123), QStringLiteral("146")); // cell 121 = row 1, column 1
}

QTEST_MAIN(TestDesignOutput)
#include "tst_designoutput.moc"
