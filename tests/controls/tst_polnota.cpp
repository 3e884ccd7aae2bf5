// Completeness of submissions and the new and dropped institutions of a form: the counts by
// district and by institution, the comments and the totals, any number of forms, the lists of
// new and dropped institutions with their sorts, the printout, and files that are only read.

#include "PolnotaFixture.h"

#include "controls/BrowsePolnota.h"
#include "controls/BrowsePolnotaPrevYear.h"
#include "platform/PrintRender.h"
#include "support/PdfText.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace controls;

namespace {

// Checks the completeness tables and the lists of new and dropped institutions that are read from
// a fixture folder built once in initTestCase, plus a table built from in-memory entries and a PDF
// printout. Expected rows are turned into PolnotaRow and then into the same text as real rows, so
// a failure shows the differing rows as text. Tests that must prove files are left untouched build
// their own TempFolder and compare snapshots taken before and after, so the shared folder is never
// written to.
struct Expected
{
    int code;
    QString name;
    QString comment;
    std::vector<std::pair<int, int>> counts; // by form of the table
    int district;
};

// "code|name|comment|WSEGO/WSEGO_|KOL/KOL1 ..." of a row, for failures that read.
QString describe(const PolnotaRow& r)
{
    QString s =
        QStringLiteral("%1|%2|%3|%4/%5|").arg(r.CODUCH).arg(r.NAME, r.COMENT).arg(r.WSEGO).arg(r.WSEGO_);
    // Each pair ends with a space, so counts {{0,1},{1,1}} in district 1 end the text as "0/1 1/1
    // |1".
    for (const PolnotaCount& c : r.counts)
        s += QStringLiteral("%1/%2 ").arg(c.KOL).arg(c.KOL1);
    return s + QStringLiteral("|%1").arg(r.CODREG);
}

QString describe(const Expected& e)
{
    PolnotaRow r;
    r.CODUCH = e.code;
    r.NAME = e.name;
    r.COMENT = e.comment;
    r.CODREG = e.district;
    // The totals are summed from the pairs, so an expected row never states them: {{4,3},{7,5}}
    // gives WSEGO 11 and WSEGO_ 8.
    for (const auto& [now, before] : e.counts) {
        r.counts.push_back({now, before});
        r.WSEGO += now;
        r.WSEGO_ += before;
    }
    return describe(r);
}

// Both lists are compared whole, so a row out of place fails just as a wrong count does.
void compareRows(const PolnotaTable& table, const std::vector<Expected>& expected)
{
    QStringList got, want;
    for (const PolnotaRow& r : table.rows)
        got << describe(r);
    for (const Expected& e : expected)
        want << describe(e);
    QCOMPARE(got, want);
}

QStringList codes(const std::vector<PolnotaInstitution>& list)
{
    QStringList out;
    // An institution with no names gives "9999 //", because all three names are empty.
    for (const PolnotaInstitution& q : list)
        out << QStringLiteral("%1 %2/%3/%4").arg(q.CODUCH).arg(q.NAMEREG, q.NAMEUCH, q.NAZV);
    return out;
}

} // namespace

class TestPolnota : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void byDistricts();
    void byInstitutions();
    void firstYearHasNoPreviousYear();
    void countingTwiceGivesTheSameTotals();
    void filesAreOnlyRead();
    void previousYearFolderMissing();
    void moreThan65Forms();
    void newAndDropped();
    void nothingBeforeMeansEverythingIsNew();
    void printoutInAPdf();

private:
    // Built once and read by the tests that need no folder of their own.
    TempFolder m_dir;
    QString m_folder;
};

void TestPolnota::initTestCase()
{
    m_folder = m_dir.path() + "/inst";
    polnotafixture::build(m_folder);
}

// Forms switched off, forms above 800 and forms nobody reported get no columns; institutions
// of district 201 are rows of their own, without a district name; institution 0 is no report.
void TestPolnota::byDistricts()
{
    // Counts year 2025 against 2024.
    const PolnotaTable t = countPolnotaTable(m_folder, 2025, 2024, PolnotaView::Districts);
    QCOMPARE(t.forms, (std::vector<int>{12, 30}));
    compareRows(t, {{0, "ИТОГО", "", {{4, 3}, {7, 5}}, 0},
                    {1, "Яблоневый", "ф12(0/1);", {{0, 1}, {1, 1}}, 1},
                    {5, "Луговской", "ф12(3/2);", {{3, 2}, {4, 4}}, 5},
                    {7, "", "ф30(1/0);", {{0, 0}, {1, 0}}, 7},
                    {2011, "Областная больница", "ф12(1/0);ф30(1/0);", {{1, 0}, {1, 0}}, 201}});
}

void TestPolnota::byInstitutions()
{
    const PolnotaTable t = countPolnotaTable(m_folder, 2025, 2024, PolnotaView::Institutions);
    QCOMPARE(t.forms, (std::vector<int>{12, 30}));
    compareRows(t, {{0, "ИТОГО", "", {{4, 3}, {7, 5}}, 0},
                    {102, "Яблоневый Сливовая УБ", "ф30(1/0);", {{0, 0}, {1, 0}}, 1},
                    {101, "Яблоневый Яблоневая ЦРБ", "ф12(0/1);ф30(0/1);", {{0, 1}, {0, 1}}, 1},
                    {504, "Луговской Вторая ЦРБ", "ф30(1/0);", {{0, 0}, {1, 0}}, 5},
                    {502, "Луговской Заречьевская УБ", "", {{1, 1}, {1, 1}}, 5},
                    {501, "Луговской Луговская ЦРБ", "", {{1, 1}, {1, 1}}, 5},
                    {503, "Луговской Лужковская УБ", "ф12(1/0);ф30(1/0);", {{1, 0}, {1, 0}}, 5},
                    {505, "Луговской Старая УБ", "ф30(0/1);", {{0, 0}, {0, 1}}, 5},
                    {506, "Луговской Старая ЦРБ", "ф30(0/1);", {{0, 0}, {0, 1}}, 5},
                    {9999, "", "ф30(1/0);", {{0, 0}, {1, 0}}, 7},
                    {2011, "Областная больница", "ф12(1/0);ф30(1/0);", {{1, 0}, {1, 0}}, 201}});
}

void TestPolnota::firstYearHasNoPreviousYear()
{
    // The same year on both sides yields no previous counts, but the current total of 11 still
    // equals 4 + 7 from byDistricts.
    const PolnotaTable t = countPolnotaTable(m_folder, 2025, 2025, PolnotaView::Districts);
    QCOMPARE(t.rows.front().WSEGO, 11);
    QCOMPARE(t.rows.front().WSEGO_, 0);
    for (const PolnotaRow& r : t.rows)
        for (const PolnotaCount& c : r.counts)
            QCOMPARE(c.KOL1, 0);
}

void TestPolnota::countingTwiceGivesTheSameTotals()
{
    const PolnotaTable first = countPolnotaTable(m_folder, 2025, 2024, PolnotaView::Districts);
    const PolnotaTable second = countPolnotaTable(m_folder, 2025, 2024, PolnotaView::Districts);
    // Only the totals row and the row count are compared, which is enough to show that nothing
    // from the first count carries into the second.
    QCOMPARE(describe(second.rows.front()), describe(first.rows.front()));
    QCOMPARE(second.rows.size(), first.rows.size());
}

// No report-data file is made for a form nobody entered, in either year.
void TestPolnota::filesAreOnlyRead()
{
    TempFolder dir;
    polnotafixture::build(dir.path());
    const auto before = dir.snapshot();
    countPolnotaTable(dir.path(), 2025, 2024, PolnotaView::Institutions);
    // Forms 13 and 47 are also read, so a reader that made empty files for unreported forms would
    // change the snapshot.
    readPolnotaPrevYear(dir.path(), 2025, 13, QStringLiteral("Сведения о прерывании беременности"));
    readPolnotaPrevYear(dir.path(), 2025, 47, QStringLiteral("Сведения о сети"));
    QCOMPARE(dir.snapshot(), before);
}

void TestPolnota::previousYearFolderMissing()
{
    TempFolder dir;
    polnotafixture::build(dir.path());
    const auto before = dir.snapshot();
    // With no folder for 2020, the previous totals are 0 and the current year still counts 8.
    const PolnotaTable t = countPolnotaTable(dir.path(), 2024, 2020, PolnotaView::Districts);
    QCOMPARE(t.rows.front().WSEGO, 8);
    QCOMPARE(t.rows.front().WSEGO_, 0);
    // With no previous year, nothing is dropped. Reading must not create the 2023 folder either,
    // as the last check shows.
    const PolnotaPrevYear p = readPolnotaPrevYear(dir.path(), 2024, 30, QString());
    QCOMPARE(p.KOLOLD, 0);
    QCOMPARE(int(p.QS.size()), 5);
    QCOMPARE(dir.snapshot(), before);
    QVERIFY(!dir.exists("2023"));
}

// Every form with reports gets its pair of columns, however many there are, and the totals
// row sums every one of them.
void TestPolnota::moreThan65Forms()
{
    std::vector<QAC> entries;
    // Read through the asserts, the third field is the current count and the fourth the previous
    // one. 501 reports every form now and the odd forms before, and 502 reports before on every
    // form and now on all but the multiples of 3.
    for (int form = 1; form <= 70; ++form) {
        entries.push_back({501, form, 1, form % 2, 5});
        entries.push_back({502, form, form % 3 == 0 ? 0 : 1, 1, 5});
    }
    PolnotaNames names;
    names.region1[5] = QStringLiteral("Луговской");
    const PolnotaTable t = buildPolnota(entries, PolnotaView::Institutions, names);
    QCOMPARE(int(t.forms.size()), 70);
    QCOMPARE(t.forms.back(), 70);
    QCOMPARE(int(t.rows.size()), 3);
    const PolnotaRow& total = t.rows.front();
    QCOMPARE(total.NAME, QString("ИТОГО"));
    // Form 70 is not a multiple of 3, so both institutions report it now. Form 69 is one, so only
    // 501 does.
    QCOMPARE(total.counts[69].KOL, 2);
    QCOMPARE(total.counts[68].KOL, 1); // form 69: 502 reported nothing
    // 70 from 501 plus 70 less the 23 multiples of 3 up to 69 from 502. The previous total is 35
    // odd forms plus 70.
    QCOMPARE(total.WSEGO, 70 + 47);
    QCOMPARE(total.WSEGO_, 35 + 70);
    QCOMPARE(t.rows[1].WSEGO + t.rows[2].WSEGO, total.WSEGO);
    // The comment keeps to its field.
    QCOMPARE(t.rows[1].COMENT.size(), PolnotaCommentSize);
    QVERIFY(t.rows[1].COMENT.startsWith("ф2(1/0);ф4(1/0);"));
}

// New: by district name, then kind; dropped: by district code, then kind. An institution
// without a record of `boln` keeps empty names; institution 0 is none.
void TestPolnota::newAndDropped()
{
    const PolnotaPrevYear p =
        readPolnotaPrevYear(m_folder, 2025, 30, QStringLiteral("Сведения о медицинской организации"));
    // These equal form 30's totals of now and before in byDistricts (7 and 5), not the lengths of
    // the two lists.
    QCOMPARE(p.KOLNEW, 7);
    QCOMPARE(p.KOLOLD, 5);
    // Sorted by district name, so the institution with no names comes first.
    QCOMPARE(codes(p.QS), (QStringList{"9999 //", "504 Луговской/Центральная рай/Вторая ЦРБ",
                                       "503 Луговской/Участковая боль/Лужковская УБ",
                                       "2011 Областные/Центральная рай/Областная больница",
                                       "102 Яблоневый/Участковая боль/Сливовая УБ"}));
    QCOMPARE(codes(p.QO), (QStringList{"101 Яблоневый/Центральная рай/Яблоневая ЦРБ",
                                       "506 Луговской/Центральная рай/Старая ЦРБ",
                                       "505 Луговской/Участковая боль/Старая УБ"}));
}

void TestPolnota::nothingBeforeMeansEverythingIsNew()
{
    // With 2023 as the previous year, form 12's three reports of 2024 are all new.
    const PolnotaPrevYear p = readPolnotaPrevYear(m_folder, 2024, 12, QString());
    QCOMPARE(p.KOLNEW, 3);
    QCOMPARE(p.KOLOLD, 0);
    QCOMPARE(int(p.QS.size()), 3);
    QVERIFY(p.QO.empty());
}

// Both lists on paper, as pdftotext reads them: the title, the headings twice, each list with
// its year, and the line of dashes between them.
void TestPolnota::printoutInAPdf()
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext is not installed");
    const PolnotaPrevYear p =
        readPolnotaPrevYear(m_folder, 2025, 30, QStringLiteral("Сведения о медицинской организации"));
    const platform::FontTextMeasurer measurer;
    // A fixed time keeps the printout the same on every run.
    const platform::PrintDocument doc =
        composePolnotaPrevYear(p, measurer, QDateTime(QDate(2026, 1, 5), QTime(9, 7)));
    QTemporaryDir out;
    const QString pdf = out.filePath("polnota.pdf");
    QVERIFY(platform::writePdf(doc, pdf));
    // When the variable names a folder, a page image and the PDF are copied there for viewing.
    if (const QString folder = qEnvironmentVariable("KELVARO_SHOTS"); !folder.isEmpty()) {
        platform::renderPage(doc, 0, 1200).save(folder + "/polnota-prevyear-printout.png");
        QFile::copy(pdf, folder + "/polnota-prevyear-printout.pdf");
    }
    const QStringList lines = pdfText(pdf).split('\n', Qt::SkipEmptyParts);
    // Returns the first line at or after from that contains the text, or -1.
    auto find = [&](const QString& text, int from = 0) {
        for (int i = from; i < lines.size(); ++i)
            if (lines[i].contains(text))
                return i;
        return -1;
    };
    const int title = find("Полнота отчета по форме: 30 Сведения о медицинской организации");
    QVERIFY(title >= 0);
    const QRegularExpression heading("Район\\s+Учреждение\\s+Год\\s+Вид ЛПУ");
    // The heading must follow the title directly.
    QVERIFY(lines[title + 1].contains(heading));
    const int lushki = find("Лужковская УБ");
    QVERIFY(lushki > title);
    QVERIFY(
        lines[lushki].contains(QRegularExpression("Луговской\\s+Лужковская УБ\\s+2025\\s+Участковая боль$")));
    // The line of 70 dashes separates the new list from the dropped one.
    const int dashes = find(QString(70, '-'));
    QVERIFY(dashes > lushki);
    QVERIFY(lines[dashes + 1].contains(heading));
    // The search starts at the dashes so that it finds the dropped list's line; that line carries
    // 2024, while the new list carries 2025.
    const int old = find("Старая ЦРБ", dashes);
    QVERIFY(lines[old].contains(QRegularExpression("Луговской\\s+Старая ЦРБ\\s+2024\\s+Центральная рай$")));
    QVERIFY(find("Яблоневая ЦРБ") > dashes);
    // Every word, the kinds of the last column too, on an A4 sheet upright.
    const std::vector<PdfWord> words = pdfWords(pdf);
    QVERIFY(!words.empty());
    for (const PdfWord& w : words) {
        // 595.3 by 841.9 points is an upright A4 sheet. Each word must lie inside it on the left,
        // right and bottom.
        QVERIFY2(qAbs(w.pageSize.width() - 595.3) < 1 && qAbs(w.pageSize.height() - 841.9) < 1,
                 qPrintable(QString::number(w.pageSize.width())));
        QVERIFY2(w.box.left() >= 0 && w.box.right() <= w.pageSize.width() &&
                     w.box.bottom() <= w.pageSize.height(),
                 qPrintable(w.text));
    }
}

QTEST_MAIN(TestPolnota)
#include "tst_polnota.moc"
