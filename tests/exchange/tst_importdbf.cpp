// Loading the invoicing program's DBF files into reports: the file's year and layout, the
// reading of its fields, the split of form 14, the empty-row rule, the replace questions
// per report, and everything that keeps a file from being loaded.

#include "MaintFixture.h"
#include "entry/EditLock.h"
#include "exchange/ImportDbf.h"
#include "support/ActOnBox.h"
#include "support/MessageDouble.h"

#include <QtTest>

using namespace exchange;
using namespace maintfixture;

namespace {

// The target that every load in this file uses unless a test builds its own: region 1 and
// institution 101, the two numbers that open each stored record text such as "1/101/1000/1: 5".
DbfTarget target101()
{
    // The institution text is built by dbfInstitutionText; longInstitutionNameCutInQuestionOnly
    // pins its shape as number, district name and full name joined by spaces.
    return {1, QStringLiteral("Береговой"), 101,
            dbfInstitutionText(101, QStringLiteral("Береговой"), QStringLiteral("Береговая ЦРБ"))};
}

// Values at their columns (1-based), blanks elsewhere.
QList<QByteArray> at(std::initializer_list<std::pair<int, const char*>> values)
{
    // Builds one DBF record's field texts by column, for example at({{1, "5"}, {3, "7"}}) gives
    // {"5", "", "7"}; columns past the last one named are not added at all.
    QList<QByteArray> cols;
    for (const auto& [column, text] : values) {
        // Grows the list with blank fields up to the wanted column, so a column named after a
        // higher one only overwrites its slot.
        while (cols.size() < column)
            cols << QByteArray();
        cols[column - 1] = text;
    }
    return cols;
}

// Scans the installation's import folder and marks every entry, so load() takes every DBF file
// found there. The working year is passed to the scan because it is the year given to files whose
// names carry none.
std::vector<DbfFileEntry> markedFiles(const Installation& inst, int workingYear = 2015)
{
    std::vector<DbfFileEntry> files = scanDbfFiles(inst.file("import"), workingYear);
    for (DbfFileEntry& f : files)
        f.mark = true;
    return files;
}

// The session is passed in rather than made here, because what it remembers between loads (replace
// answers, password answers) is what several tests check.
DbfLoadResult loadAll(const Installation& inst, DbfImportSession& session, int workingYear = 2015)
{
    std::vector<DbfFileEntry> files = markedFiles(inst, workingYear);
    return session.load(files, target101(), nullptr);
}

// Builds a row directly, with no file. Columns are 1-based as in at(); the ones not named keep the
// values a fresh DbfRow holds, which the empty-row cases below read as zero.
DbfRow rowOf(int form, int row, std::initializer_list<std::pair<int, int>> values)
{
    DbfRow r;
    r.form = form;
    r.row = row;
    for (const auto& [column, v] : values)
        r.values[column - 1] = platform::Decimal(v);
    return r;
}

// An existing form-12 report holding one record of institution 101. Its text is "1/101/1000/3:
// 99", so finding that text after a load shows the old report was kept, and not finding it shows
// it was replaced.
const char* const OldReport = "table otchet\nCODREG|CODUCH|CODTAB|UNICODSTR|DATA1\n1|101|1000|3|99\n";

} // namespace

// Test slots run in declaration order. Each *_data slot feeds rows to the slot of the same name,
// and every other slot builds its own installation, so no test depends on what an earlier one
// wrote.
class TstImportDbf : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void yearOfName_data();
    void yearOfName();
    void readNumber_data();
    void readNumber();
    void form14Split_data();
    void form14Split();
    void emptyRowRule_data();
    void emptyRowRule();
    void form14FileOf2015();
    void layoutsAndFields();
    void dataDbfTakesWorkingYear();
    void replaceYesThenLaterFilesAdd();
    void longInstitutionNameCutInQuestionOnly();
    void replaceNoSkipsLaterFilesOfReport();
    void yearsAreAskedApart();
    void laterLoadAsksNoMore();
    void filesNotLoaded_data();
    void filesNotLoaded();
    void noInstitutionRefused();
    void pastYearAskedOncePerYear();
    void lockedReportAsks();
    void damagedReportFileLoadsNothing_data();
    void damagedReportFileLoadsNothing();
    void splitRowCountsOnceOrNotAtAll();
    void doneCountsTheWholeLoad();
};

void TstImportDbf::yearOfName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("year");
    // The year is taken only from the four characters just before the first dot, and only when all
    // four are digits. Otherwise the fallback year passed to yearOfDbfName is returned.
    QTest::newRow("year at the end") << "otchet2019.dbf" << 2019;
    QTest::newRow("form and year") << "f14_2015.dbf" << 2015;
    QTest::newRow("no year") << "data.dbf" << 2025;
    QTest::newRow("short name") << "x.dbf" << 2025;
    // The first dot ends the name part, so 2018 is read and 2019 is ignored.
    QTest::newRow("first dot counts") << "otch2018.2019.dbf" << 2018;
    // "20a9" is not four digits, so the fallback 2025 is returned.
    QTest::newRow("letters among digits") << "otchet20a9.dbf" << 2025;
    QTest::newRow("only the year") << "2016.DBF" << 2016;
}

void TstImportDbf::yearOfName()
{
    QFETCH(QString, name);
    QFETCH(int, year);
    // 2025 is the fallback, so any row expecting 2025 is a name with no usable year.
    QCOMPARE(yearOfDbfName(name, 2025), year);
}

void TstImportDbf::readNumber_data()
{
    QTest::addColumn<QString>("text");
    // A rejected text must leave the number empty and put the trimmed text into the problem
    // message.
    QTest::addColumn<QString>("value"); // empty: rejected
    // A field of blanks reads as zero and is not rejected.
    QTest::newRow("blank") << "            "
                           << "0";
    QTest::newRow("padded") << "  12.5 "
                            << "12.5";
    QTest::newRow("negative") << "-7"
                              << "-7";
    QTest::newRow("plus") << "+3"
                          << "3";
    QTest::newRow("point first") << ".5"
                                 << "0.5";
    QTest::newRow("point last") << "5."
                                << "5";
    // Values are rounded to two decimals, half away from zero, so 1.235 becomes 1.24 and -0.005
    // becomes -0.01.
    QTest::newRow("rounded up") << "1.235"
                                << "1.24";
    // Rounding looks only at the third decimal as written: 1.2349 gives 1.23. It is not first
    // rounded to 1.235 and then up.
    QTest::newRow("rounded on the digits as written") << "1.2349"
                                                      << "1.23";
    QTest::newRow("negative half away from zero") << "-0.005"
                                                  << "-0.01";
    // The field holds at most 13 integer digits and 2 decimals. Fourteen integer digits are
    // refused.
    QTest::newRow("largest") << "9999999999999.99"
                             << "9999999999999.99";
    QTest::newRow("leading zeros") << "000000000000042"
                                   << "42";
    QTest::newRow("decimal comma") << "12,5"
                                   << "";
    QTest::newRow("exponent") << "1e3"
                              << "";
    QTest::newRow("text") << "abc"
                          << "";
    QTest::newRow("point alone") << "."
                                 << "";
    QTest::newRow("two numbers") << "12 5"
                                 << "";
    QTest::newRow("too many digits") << "10000000000000"
                                     << "";
    // Rounding this gives 10000000000000.00, which has 14 integer digits, so the number is refused
    // rather than stored.
    QTest::newRow("rounds past the field") << "9999999999999.995"
                                           << "";
}

void TstImportDbf::readNumber()
{
    QFETCH(QString, text);
    QFETCH(QString, value);
    const DbfNumber n = readDbfNumber(text);
    if (value.isEmpty()) {
        QVERIFY(!n.value);
        QVERIFY(n.problem.contains(text.trimmed()));
    } else {
        // On success the problem text is printed as the failure message, so an unexpected refusal
        // shows why.
        QVERIFY2(n.value, qPrintable(n.problem));
        QCOMPARE(n.value->toPlain(), value);
    }
}

void TstImportDbf::form14Split_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("year");
    // Each record is written as "region/institution/table/row: values". The three tables 2000,
    // 2010 and 2020 take row numbers 5, 1005 and 2005, so the row number grows by 1000 per table.
    QTest::addColumn<QStringList>("records");
    // Every column holds its own number.
    QTest::newRow("30 columns after 2016")
        << int(DbfLayout::Columns30) << 2017
        << QStringList{"1/101/2000/5: 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18",
                       "1/101/2020/2005: 19 20 21 22 23 24 25 26 27 28 29 30"};
    // Up to 2016 form 14 splits three ways, nine columns to each of 2000/5 and 2010/1005, and the
    // rest to 2020/2005.
    QTest::newRow("30 columns up to 2016")
        << int(DbfLayout::Columns30) << 2016
        << QStringList{"1/101/2000/5: 1 2 3 4 5 6 7 8 9", "1/101/2010/1005: 10 11 12 13 14 15 16 17 18",
                       "1/101/2020/2005: 19 20 21 22 23 24 25 26 27 28 29 30"};
    // The 25-column layout splits at the same places; only its last piece is shorter and ends at
    // column 25.
    QTest::newRow("25 columns after 2016")
        << int(DbfLayout::Columns25) << 2017
        << QStringList{"1/101/2000/5: 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18",
                       "1/101/2020/2005: 19 20 21 22 23 24 25"};
    QTest::newRow("25 columns up to 2016")
        << int(DbfLayout::Columns25) << 2015
        << QStringList{"1/101/2000/5: 1 2 3 4 5 6 7 8 9", "1/101/2010/1005: 10 11 12 13 14 15 16 17 18",
                       "1/101/2020/2005: 19 20 21 22 23 24 25"};
}

void TstImportDbf::form14Split()
{
    QFETCH(int, layout);
    QFETCH(int, year);
    QFETCH(QStringList, records);
    const auto l = DbfLayout(layout);
    DbfRow row = rowOf(14, 5, {});
    // Column i is given the value i + 1, so each value in a record tells which DBF column it came
    // from.
    for (int i = 0; i < columnsOf(l); ++i)
        row.values[i] = platform::Decimal(i + 1);
    // The arguments after the year are the source table 2000, region 1 and institution 101, which
    // is what lets form 14 split here.
    QCOMPARE(texts(otchetRecordsOf(row, l, year, 2000, 1, 101)), records);
}

void TstImportDbf::emptyRowRule_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("column1");
    QTest::addColumn<int>("value1");
    QTest::addColumn<int>("column2");
    QTest::addColumn<int>("value2");
    // The expected number of stored records. Zero means the row was dropped as empty.
    QTest::addColumn<int>("records");
    const int c30 = int(DbfLayout::Columns30), c25 = int(DbfLayout::Columns25);
    // A form-12 row whose only non-zero values sit in columns 11 and 21 counts as empty, just like
    // an all-zero row.
    QTest::newRow("all zero") << 12 << 1000 << c30 << 1 << 0 << 2 << 0 << 0;
    QTest::newRow("only columns 11 and 21") << 12 << 1000 << c30 << 11 << 4 << 21 << 6 << 0;
    QTest::newRow("column 11 and another") << 12 << 1000 << c30 << 11 << 4 << 12 << 1 << 1;
    // Emptiness is not judged by the sum: 5 and -5 add to zero, yet the row is kept.
    QTest::newRow("values that cancel") << 12 << 1000 << c25 << 5 << 5 << 6 << -5 << 1;
    // For form 14, table 2000, in the 30-column layout, no row is dropped. Even an all-zero row
    // gives both pieces of the 2017 split.
    QTest::newRow("form 14 table 2000, 30 columns, only 11") << 14 << 2000 << c30 << 11 << 4 << 1 << 0 << 2;
    QTest::newRow("form 14 table 2000, 30 columns, all zero") << 14 << 2000 << c30 << 1 << 0 << 2 << 0 << 2;
    // In the 25-column layout the same row with only column 21 set is dropped. Other form-14
    // tables follow the usual rule.
    QTest::newRow("form 14 table 2000, 25 columns, only 21") << 14 << 2000 << c25 << 21 << 4 << 1 << 0 << 0;
    QTest::newRow("form 14 other table, only 11") << 14 << 1000 << c30 << 11 << 4 << 1 << 0 << 0;
}

void TstImportDbf::emptyRowRule()
{
    QFETCH(int, form);
    QFETCH(int, table);
    QFETCH(int, layout);
    QFETCH(int, column1);
    QFETCH(int, value1);
    QFETCH(int, column2);
    QFETCH(int, value2);
    QFETCH(int, records);
    const DbfRow row = rowOf(form, 5, {{column1, value1}, {column2, value2}});
    // The year is fixed at 2017, so a kept form-14 table-2000 row gives two records.
    QCOMPARE(int(otchetRecordsOf(row, DbfLayout(layout), 2017, table, 1, 101).size()), records);
}

void TstImportDbf::form14FileOf2015()
{
    Installation inst({2015});
    // A 2015 file takes the three-way split, and columns 1, 10 and 19 each open their own piece.
    inst.dbf("import/f14_2015.dbf", dbfRows(30, {{"14", "5", at({{1, "1"}, {10, "10"}, {19, "19"}})}}));
    MessageDouble boxes;
    DbfImportSession session(inst.settings(), {});
    const DbfLoadResult r = loadAll(inst, session);
    // The one DBF row counts once, though it is stored as three records.
    QCOMPARE(r.loaded, 1);
    QVERIFY(boxes.texts().isEmpty()); // the window says "ГОТОВО"
    QCOMPARE(texts(inst.records("2015/F0014.dat")),
             (QStringList{"1/101/2000/5: 1", "1/101/2010/1005: 10", "1/101/2020/2005: 19"}));
}

// One file with what a file may hold: a 25-column file with a blank field, a value with a
// decimal comma, a row the form does not have, a deleted record, a row of another form, a
// form code and a row number beyond their fields.
void TstImportDbf::layoutsAndFields()
{
    Installation inst({2015});
    // Records are numbered from 1 in file order, and the deleted fourth record still takes its
    // number. That is why the form-1000 and row-40000 records are listed as records 6 and 7.
    inst.dbf("import/otchet2015.dbf", dbfRows(25, {{"12", "1", at({{1, "5"}, {2, ""}, {3, "7"}})},
                                                   {"12", "2", at({{1, "12,5"}})},
                                                   {"12", "99", at({{1, "1"}})},
                                                   {"12", "3", at({{1, "4"}}), true},
                                                   {"14", "5", at({{1, "8"}})},
                                                   {"1000", "1", at({{1, "1"}})},
                                                   {"12", "40000", at({{1, "1"}})},
                                                   {"12", "10", at({{25, "2.555"}})}}));
    MessageDouble boxes;
    DbfImportSession session(inst.settings(), {});
    std::vector<DbfFileEntry> files = markedFiles(inst);
    const DbfLoadResult r = session.load(files, target101(), nullptr);
    // The blank column 2 is stored as 0. Row 10 is stored under table 2000, and its 2.555 is
    // rounded to 2.56 in column 25.
    QCOMPARE(texts(inst.records("2015/F0012.dat")),
             (QStringList{"1/101/1000/1: 5 0 7",
                          "1/101/2000/10: 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 2.56"}));
    // Only rows 1 and 10 load. The deleted record and the form-14 record are skipped without a
    // line in notLoaded.
    QCOMPARE(r.loaded, 2);
    QCOMPARE(files[0].imp1or3, 3);
    QCOMPARE(files[0].loaded, 2);
    QCOMPARE(files[0].form, 12);
    QCOMPARE(files[0].formName, QStringLiteral("Сведения о числе заболеваний"));
    const QString path = QDir::toNativeSeparators(inst.file("import/otchet2015.dbf"));
    // Record problems are listed in record order. Row codes the form does not have (here 99)
    // follow them, each with the file path.
    QCOMPARE(r.notLoaded, (QStringList{" запись 2 из " + path + ": COL1 «12,5» не число;",
                                       " запись 6 из " + path + ": код формы 1000 вне 1..999;",
                                       " запись 7 из " + path + ": номер строки 40000 вне -32768..32767;",
                                       " код 99 из " + path + ";"}));
}

void TstImportDbf::dataDbfTakesWorkingYear()
{
    Installation inst({2015, 2016});
    // The name carries no year, so the file takes the working year given to the scan.
    inst.dbf("import/data.dbf", dbfRows(30, {{"12", "1", at({{1, "3"}})}}));
    MessageDouble boxes;
    DbfImportSession session(inst.settings(2016), {});
    const std::vector<DbfFileEntry> files = markedFiles(inst, 2016);
    QCOMPARE(files.front().year, 2016);
    loadAll(inst, session, 2016);
    QCOMPARE(texts(inst.records("2016/F0012.dat")), QStringList{"1/101/1000/1: 3"});
    // Nothing is written into 2015, even though that year's folder exists.
    QVERIFY(!QFile::exists(inst.file("2015/F0012.dat")));
}

void TstImportDbf::replaceYesThenLaterFilesAdd()
{
    Installation inst({2015});
    inst.table("2015/F0012.dat", OldReport);
    inst.dbf("import/a2015.dbf", dbfRows(30, {{"12", "1", at({{1, "1"}})}}));
    inst.dbf("import/b2015.dbf", dbfRows(25, {{"12", "2", at({{1, "2"}})}}));
    // The scripted answer 2 to the replace question deletes the old report.
    MessageDouble boxes({2});
    boxes.setStrict(true);
    DbfImportSession session(inst.settings(), {});
    // Both files load into the replaced report. The 25-column second file is added to the first
    // without a second question.
    QCOMPARE(loadAll(inst, session).loaded, 2);
    // The box shows the question with line breaks where dbfReplaceQuestion uses '|'. It is asked
    // once per report, not once per file.
    QCOMPARE(boxes.texts(),
             QStringList{"Oтчет по форме 12 ИЗ ЛПУ Береговой/101 Береговой Береговая ЦРБ)\nза 2015год уже "
                         "введен( либо часть отчета).\nУдалить старый отчет?"});
    QCOMPARE(texts(inst.records("2015/F0012.dat")), (QStringList{"1/101/1000/1: 1", "1/101/1000/2: 2"}));
}

// The window shows the institution's text whole; the question takes its 50 characters.
void TstImportDbf::longInstitutionNameCutInQuestionOnly()
{
    const QString name = QStringLiteral("Береговая центральная районная больница");
    const DbfTarget t{1, QStringLiteral("Береговой"), 101, dbfInstitutionText(101, "Береговой", name)};
    QCOMPARE(t.institutionText, "101 Береговой " + name);
    // Only the question is cut, to the first 50 characters of the institution text; the target
    // keeps the text whole.
    QCOMPARE(dbfReplaceQuestion(12, 2015, t),
             "Oтчет по форме 12 ИЗ ЛПУ Береговой/" + t.institutionText.left(50) +
                 ")|за 2015год уже введен( либо часть отчета).|Удалить старый отчет?");
}

void TstImportDbf::replaceNoSkipsLaterFilesOfReport()
{
    Installation inst({2015});
    inst.table("2015/F0012.dat", OldReport);
    inst.dbf("import/a2015.dbf", dbfRows(30, {{"12", "1", at({{1, "1"}})}}));
    inst.dbf("import/b2015.dbf", dbfRows(30, {{"12", "2", at({{1, "2"}})}}));
    inst.dbf("import/c2015.dbf", dbfRows(30, {{"14", "7", at({{1, "4"}})}}));
    // The answer 1 keeps the old report and skips every later file of that form, year and
    // institution.
    MessageDouble boxes({1});
    DbfImportSession session(inst.settings(), {});
    std::vector<DbfFileEntry> files = markedFiles(inst);
    QCOMPARE(session.load(files, target101(), nullptr).loaded, 1);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(texts(inst.records("2015/F0012.dat")), QStringList{"1/101/1000/3: 99"});
    // imp1or3 0 marks a file left out. The form-14 file, which had no old report and so raised no
    // question, still loads.
    QCOMPARE(files[0].imp1or3, 0);
    QCOMPARE(files[1].imp1or3, 0);
    QCOMPARE(files[2].imp1or3, 1);
    QCOMPARE(texts(inst.records("2015/F0014.dat")), QStringList{"1/101/1000/7: 4"});
}

// Reports of two years are two reports: each is asked about and goes into its own year.
void TstImportDbf::yearsAreAskedApart()
{
    Installation inst({2015, 2016});
    inst.table("2015/F0012.dat", OldReport);
    inst.table("2016/F0012.dat", OldReport);
    inst.dbf("import/a2015.dbf", dbfRows(30, {{"12", "1", at({{1, "1"}})}}));
    inst.dbf("import/b2016.dbf", dbfRows(30, {{"12", "2", at({{1, "2"}})}}));
    // Answers are used in order of the questions: 2 replaces the 2015 report, and 1 keeps the old
    // 2016 one.
    MessageDouble boxes({2, 1});
    DbfImportSession session(inst.settings(), {});
    loadAll(inst, session);
    QCOMPARE(boxes.count(), 2);
    QVERIFY(boxes.texts()[0].contains("за 2015год"));
    QVERIFY(boxes.texts()[1].contains("за 2016год"));
    QCOMPARE(texts(inst.records("2015/F0012.dat")), QStringList{"1/101/1000/1: 1"});
    QCOMPARE(texts(inst.records("2016/F0012.dat")), QStringList{"1/101/1000/3: 99"});
}

void TstImportDbf::laterLoadAsksNoMore()
{
    Installation inst({2015});
    inst.table("2015/F0012.dat", OldReport);
    inst.dbf("import/a2015.dbf", dbfRows(30, {{"12", "1", at({{1, "1"}})}}));
    MessageDouble boxes({2});
    DbfImportSession session(inst.settings(), {});
    loadAll(inst, session);
    // The same file is rewritten with another row. The session has already been told to replace
    // this report, so the new row is added with no question.
    inst.dbf("import/a2015.dbf", dbfRows(30, {{"12", "2", at({{1, "2"}})}}));
    boxes.clear();
    QCOMPARE(loadAll(inst, session).loaded, 1);
    QVERIFY(boxes.texts().isEmpty());
    QCOMPARE(texts(inst.records("2015/F0012.dat")), (QStringList{"1/101/1000/1: 1", "1/101/1000/2: 2"}));

    // A second institution's report of the same form is a report of its own.
    DbfTarget other{1, QStringLiteral("Береговой"), 102, QStringLiteral("102 Береговой Береговая УБ")};
    // The new row of institution 102 is added without a question; the file then holds the two rows
    // of 101 and this one.
    std::vector<DbfFileEntry> files = markedFiles(inst);
    boxes.clear();
    QCOMPARE(session.load(files, other, nullptr).loaded, 1);
    QVERIFY(boxes.texts().isEmpty());
    QCOMPARE(inst.records("2015/F0012.dat").size(), std::size_t(3));
}

void TstImportDbf::filesNotLoaded_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    DbfImage noColumns = dbfRows(30, {{"12", "1", at({{1, "1"}})}});
    // Only 20 fields remain, matching neither the 25-column nor the 30-column layout.
    noColumns.fields.resize(20);
    for (auto& r : noColumns.records)
        r.second = r.second.mid(0, 20);
    QTest::newRow("neither layout") << noColumns.bytes() << "x2015.dbf не читается ";
    QTest::newRow("not a DBF file") << QByteArray("no dBase file here at all, not even close")
                                    << "x2015.dbf не читается ";
    // A file with no records and a file whose records are all deleted give the same "empty"
    // message.
    QTest::newRow("no records") << dbfRows(25, {}).bytes() << "x2015.dbf пустой ";
    QTest::newRow("only deleted records")
        << dbfRows(25, {{"12", "1", at({{1, "1"}}), true}}).bytes() << "x2015.dbf пустой ";
    QTest::newRow("form not in the form list")
        << dbfRows(30, {{"77", "1", at({{1, "1"}})}}).bytes() << "В справочнике нет формы 77";
}

void TstImportDbf::filesNotLoaded()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    Installation inst({2015});
    inst.write("import/x2015.dbf", bytes);
    MessageDouble boxes;
    DbfImportSession session(inst.settings(), {});
    std::vector<DbfFileEntry> files = markedFiles(inst);
    session.load(files, target101(), nullptr);
    // Each bad file raises exactly one box, is marked as not loaded, and creates no report file in
    // the year folder.
    QCOMPARE(boxes.count(), 1);
    QVERIFY2(boxes.texts()[0].startsWith(text), qPrintable(boxes.texts()[0]));
    QCOMPARE(files[0].imp1or3, 0);
    QVERIFY(QDir(inst.file("2015")).entryList({"F0*"}).isEmpty());
}

void TstImportDbf::noInstitutionRefused()
{
    Installation inst({2015});
    inst.dbf("import/a2015.dbf", dbfRows(30, {{"12", "1", at({{1, "1"}})}}));
    MessageDouble boxes;
    DbfImportSession session(inst.settings(), {});
    std::vector<DbfFileEntry> files = markedFiles(inst);
    DbfTarget none = target101();
    // Institution 0 refuses the whole load with one box before any report file is written.
    none.institution = 0;
    QVERIFY(session.load(files, none, nullptr).refused);
    QCOMPARE(boxes.texts(), QStringList{"Не выбрано учреждение"});
    QVERIFY(!QFile::exists(inst.file("2015/F0012.dat")));
}

// A year without its folder and a closed year whose password was refused skip their files;
// the password is asked once per year for the whole session.
void TstImportDbf::pastYearAskedOncePerYear()
{
    Installation inst({2015, 2016});
    inst.dbf("import/a2015.dbf", dbfRows(30, {{"12", "1", at({{1, "1"}})}, {"12", "2", at({{1, "1,5"}})}}));
    inst.dbf("import/b2015.dbf", dbfRows(30, {{"14", "7", at({{1, "1"}})}}));
    inst.dbf("import/c2016.dbf", dbfRows(30, {{"12", "1", at({{1, "2"}})}}));
    inst.dbf("import/d2019.dbf", dbfRows(30, {{"12", "1", at({{1, "3"}})}}));
    QList<int> asked;
    // The callback is told which closed year needs its password, and answers whether the password
    // was given. Here 2015 is refused and 2016 accepted.
    DbfImportSession session(inst.settings(2016), [&asked](int year) {
        asked << year;
        return year != 2015;
    });
    MessageDouble boxes;
    // The rows of a file left out are not listed: its own message tells it.
    const DbfLoadResult first = loadAll(inst, session, 2016);
    // a2015 holds an unreadable "1,5", yet notLoaded stays empty because the file was left out
    // whole.
    QVERIFY(first.notLoaded.isEmpty());
    // Only c2016 loads: a2015 and b2015 fall under the refused password, and d2019 has no year
    // folder.
    QCOMPARE(first.loaded, 1);
    loadAll(inst, session, 2016);
    // The second load asks no password again, so each year is asked once per session.
    QCOMPARE(asked, (QList<int>{2015, 2016}));
    QCOMPARE(boxes.texts().mid(0, 2),
             (QStringList{"Отчеты за 2015 год закрыты паролем: файлы этого года не загружены",
                          "Файл d2019.dbf не загружен: нет папки 2019 года"}));
    QVERIFY(!QFile::exists(inst.file("2015/F0012.dat")));
    QVERIFY(!QFile::exists(inst.file("2015/F0014.dat")));
    // A missing year folder is not created by the load.
    QVERIFY(!QDir(inst.path()).exists("2019"));
    QCOMPARE(texts(inst.records("2016/F0012.dat")), QStringList{"1/101/1000/1: 2"});
}

void TstImportDbf::lockedReportAsks()
{
    Installation inst({2015});
    inst.dbf("import/a2015.dbf", dbfRows(30, {{"12", "1", at({{1, "1"}})}}));
    entry::EditLock other(inst.path());
    // A second lock holder takes form 12 of institution 101 for 2015, so the import meets a report
    // that is already held.
    QVERIFY(other.take(2015, 101, 12));
    MessageDouble boxes({1});
    DbfImportSession session(inst.settings(), {});
    loadAll(inst, session);
    // The first box shows the lock message. The answer 1 writes nothing.
    QCOMPARE(boxes.texts().first(), platform::messageText(entry::LockMessage));
    QVERIFY(!QFile::exists(inst.file("2015/F0012.dat")));

    // On the next load the answer 2 goes past the lock and writes the report. The other holder
    // keeps its lock afterwards.
    boxes.script({2});
    loadAll(inst, session);
    QCOMPARE(texts(inst.records("2015/F0012.dat")), QStringList{"1/101/1000/1: 1"});
    QVERIFY(other.isLocked(2015, 101, 12));
}

// A report file that cannot be read, before the load or once its replace question is up,
// is reported with the file's error and stays as it is.
void TstImportDbf::damagedReportFileLoadsNothing_data()
{
    QTest::addColumn<bool>("underTheQuestion");
    QTest::newRow("before the load") << false;
    QTest::newRow("under the replace question") << true;
}

void TstImportDbf::damagedReportFileLoadsNothing()
{
    QFETCH(bool, underTheQuestion);
    Installation inst({2015});
    inst.table("2015/F0012.dat", OldReport);
    inst.dbf("import/a2015.dbf", dbfRows(30, {{"12", "1", at({{1, "1"}})}}));
    const QByteArray damaged("not a table file at all");
    if (!underTheQuestion)
        inst.write("2015/F0012.dat", damaged);
    // The callback runs as each box appears, before the scripted answer 2 is given. It damages the
    // report only while the replace question is up.
    ActOnBox boxes(
        [&](const QString& text) {
            if (text.endsWith("Удалить старый отчет?"))
                inst.write("2015/F0012.dat", damaged);
        },
        {2});
    DbfImportSession session(inst.settings(), {});
    std::vector<DbfFileEntry> files = markedFiles(inst);
    QCOMPARE(session.load(files, target101(), nullptr).loaded, 0);
    // The question and then the file error make two boxes; a report damaged beforehand raises only
    // the error.
    QCOMPARE(boxes.texts().size(), underTheQuestion ? 2 : 1);
    QCOMPARE(boxes.last().caption, QStringLiteral("Ошибка файла"));
    const QString shown = "Файл повреждён или не является файлом этой таблицы.\nТаблица: otchet\nФайл: " +
                          QDir::toNativeSeparators(inst.file("2015/F0012.dat")) + "\nКод ошибки: 36";
    QVERIFY2(boxes.last().text.startsWith(shown), qPrintable(boxes.last().text));
    QCOMPARE(files[0].loaded, 0);
    // The damaged report is left byte for byte as it was, and no row of the file counts as loaded.
    QCOMPARE(inst.readFile("2015/F0012.dat"), damaged);
}

// A split row goes in whole or not at all, and counts once either way.
void TstImportDbf::splitRowCountsOnceOrNotAtAll()
{
    Installation inst({2017});
    // Year 2017, so form-14 table-2000 rows take the two-way split into 2000/r and 2020/r+1000.
    inst.dbf("import/f2017.dbf", dbfRows(30, {{"14", "2005", at({{1, "1"}})},
                                              {"14", "5", at({{1, "2"}, {19, "3"}})},
                                              {"14", "6", at({{1, "4"}})}}));
    MessageDouble boxes;
    DbfImportSession session(inst.settings(2017), {});
    const DbfLoadResult r = loadAll(inst, session, 2017);
    // Row 5 is stored in neither piece and counted once in errors. Rows 2005 and 6 count once
    // each, though row 6 gives two records.
    QCOMPARE(r.loaded, 2);
    QCOMPARE(r.errors, 1);
    // The second piece of row 6 has no non-zero values and is still stored, shown as
    // "1/101/2020/2006: ".
    QCOMPARE(texts(inst.records("2017/F0014.dat")),
             (QStringList{"1/101/1000/2005: 1", "1/101/2000/6: 4", "1/101/2020/2006: "}));
}

void TstImportDbf::doneCountsTheWholeLoad()
{
    Installation inst({2015});
    inst.dbf("import/a2015.dbf", dbfRows(30, {{"12", "1", at({{1, "1"}})}, {"12", "2", at({{1, "1"}})}}));
    inst.dbf("import/b2015.dbf", dbfRows(30, {{"14", "7", at({{1, "1"}})}}));
    MessageDouble boxes;
    DbfImportSession session(inst.settings(), {});
    const DbfLoadResult r = loadAll(inst, session);
    // loaded sums over all files, 2 rows from a2015 and 1 from b2015. A clean load raises no box.
    QCOMPARE(r.loaded, 3);
    QVERIFY(boxes.texts().isEmpty());
}

// Runs the slots without a GUI application object; message boxes are caught by the test doubles
// made in each test.
QTEST_GUILESS_MAIN(TstImportDbf)
#include "tst_importdbf.moc"
