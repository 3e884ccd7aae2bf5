// The batch controls: the forms list, the sums of each mode, the run over report-data files
// and over exchange files, and the result's order, text file and printout.

#include "BatchFixture.h"
#include "controls/CheckOtchetContr.h"
#include "data/Exchange.h"
#include "platform/Codepage.h"
#include "support/MessageDouble.h"
#include "support/TempFolder.h"

#include <QtTest>

using namespace controls;

using batch::QS1;
using batch::QSUM;
using batch::QU;
using platform::Decimal;

namespace {

Decimal dec(const char* text)
{
    return Decimal::parse(QString::fromLatin1(text));
}

// Every run and every sums test reads the installation's files for the same year, 2025.
YearFiles yearOf(const batchfixture::Installation& inst)
{
    return SetYearFileNames(inst.path(), 2025);
}

// Each code becomes a form with mark 1 and its last two fields left empty, unlike the exchange
// runs, which put a file path in the last field.
std::vector<batch::QF> formsMarked(std::initializer_list<int> codes)
{
    std::vector<batch::QF> forms;
    for (int c : codes)
        forms.push_back({Decimal(c), 1, {}, {}});
    return forms;
}

// "code/institution/deviation" of each error, in list order.
QStringList summary(const std::vector<QS1>& errors)
{
    // COD is trimmed, so a padded code such as "c5   " compares as "c5"; OTKL is written in plain
    // decimal form, so a deviation reads as "-1" or "5".
    QStringList list;
    for (const QS1& e : errors)
        list << QStringLiteral("%1/%2/%3").arg(e.COD.trimmed()).arg(e.CODUCH).arg(e.OTKL.toPlain());
    return list;
}

// A fresh progress object is used, so these runs are never cancelled; cancelledRunSaysSo builds
// its own progress object so that it can request a cancel.
batch::CheckRun run(const batchfixture::Installation& inst, const batch::CheckRequest& request)
{
    platform::Progress progress;
    platform::Diagnostics diagnostics;
    return batch::runBatchControls(yearOf(inst), request, progress, diagnostics);
}

// Values fill DATA from index 0 in the order given, and columns not listed keep their default
// value; for example {"5"} sets only DATA[0].
dict::Otchet2 exchangeRow(int district, int institution, int table, int row,
                          std::initializer_list<const char*> values)
{
    dict::Otchet2 r;
    r.CODREG = district;
    r.CODUCH = institution;
    r.CODTAB = table;
    r.UNICODSTR = row;
    int i = 0;
    for (const char* v : values)
        r.DATA[i++] = dec(v);
    return r;
}

// The controls over the reports of one exchange file as the import writes them for `kind`,
// with 101 as the target.
batch::CheckRun checkExchange(const batchfixture::Installation& inst,
                              const std::vector<dict::Otchet2>& records, int kind)
{
    // The records go into a temporary folder under a fixed file name, and the form entry refers to
    // the file by its full path.
    TempFolder dir;
    dir.writeRecords<dict::Otchet2>("R0015012.dat", records);
    batch::CheckRequest r;
    r.exchangeFiles = true;
    // Form 12 is marked 1, and its last field holds the exchange file's path.
    r.forms = {{Decimal(12), 1, {}, dir.filePath("R0015012.dat")}};
    // The data tables carry the kind as an int; it is turned back into FileReports here.
    r.fileReports = batch::FileReports(kind);
    r.target = {101, 1, "Береговая ЦРБ"};
    return run(inst, r);
}

// Each row is rendered as "UNSTR:CODTAB:DATA0,DATA1,DATA2,DATA3", for example
// "3:1000:0.2,-3.05,0,0"; only the first four data columns are compared.
QStringList sumsText(const std::vector<QSUM>& sums)
{
    QStringList list;
    for (const QSUM& q : sums)
        list << QStringLiteral("%1:%2:%3,%4,%5,%6")
                    .arg(q.UNSTR)
                    .arg(q.CODTAB.toPlain(), q.DATA[0].toPlain(), q.DATA[1].toPlain(), q.DATA[2].toPlain(),
                         q.DATA[3].toPlain());
    return list;
}

} // namespace

class TestCheckOtchetContr : public QObject
{
    Q_OBJECT
    // The tests that change nothing share one installation.
    std::unique_ptr<batchfixture::Installation> m_shared;
    const batchfixture::Installation& shared() const { return *m_shared; }

private Q_SLOTS:
    // Built once before any test runs; tests that delete or write installation files, such as
    // formsListWithoutTheSwitchFile, build their own installation instead.
    void initTestCase() { m_shared = std::make_unique<batchfixture::Installation>(); }
    void rowSumsKeepTheFirstTableAndSumExactly();
    void rowSumsRefuseASumBeyondTheRange();
    void formsListLeavesOutHighAndSwitchedOffForms();
    void formsListWithoutTheSwitchFile();
    void sums_data();
    void sums();
    void modes_data();
    void modes();
    void exchangeFileReportsAreTheOnesTheImportWrites_data();
    void exchangeFileReportsAreTheOnesTheImportWrites();
    void repeatedExchangeRecordsAreCheckedAsLoaded_data();
    void repeatedExchangeRecordsAreCheckedAsLoaded();
    void unreadableExchangeFileIsNeverClean();
    void longExchangePathIsReadWhole();
    void missingReportFileIsNoted();
    void cancelledRunSaysSo();
    void callerInstitutionsAreTheOpenOnes();
    void districtDisplayName_data();
    void districtDisplayName();
    void errorsSortedByNameThenGivenTheirDistrict();
    void textFileLines();
    void textFileInTheExportFolder();
    void textFileFolderThatCannotBeMade();
    void printout();
};

// Adds row 7 with table 2000, then row 3, then row 7 again with table 9999. take() must list row 3
// before row 7 and keep 2000 as row 7's table, because the first add wins. It must also sum
// exactly: 0.1 + 0.2 = 0.3 and 1 + (-3.05) = -2.05.
void TestCheckOtchetContr::rowSumsKeepTheFirstTableAndSumExactly()
{
    batch::RowSums sums;
    // Only the first two of the 30 entries are given; the rest are default values, which the
    // expected text shows as 0.
    const Decimal a[30] = {dec("0.1"), dec("1")};
    const Decimal b[30] = {dec("0.2"), dec("-3.05")};
    sums.add(7, Decimal(2000), a, 30);
    sums.add(3, Decimal(1000), b, 30);
    sums.add(7, Decimal(9999), b, 30);
    const std::vector<QSUM> rows = sums.take();
    QCOMPARE(sumsText(rows), QStringList({"3:1000:0.2,-3.05,0,0", "7:2000:0.3,-2.05,0,0"}));
    // take() hands over the rows and leaves the collector empty.
    QVERIFY(sums.empty());
    sums.add(7, Decimal(1), a, 30); // emptied: a new report starts afresh
    QCOMPARE(sumsText(sums.take()), QStringList({"7:1:0.1,1,0,0"}));
}

void TestCheckOtchetContr::rowSumsRefuseASumBeyondTheRange()
{
    batch::RowSums sums;
    Decimal big[30];
    // The raw value is 2^62, because (2^63 - 1) / 2 + 1 = 2^62. One add fits, but a second add
    // would make 2^63, one past the int64 maximum.
    big[0] = Decimal::fromRaw(std::numeric_limits<std::int64_t>::max() / 2 + 1);
    sums.add(1, Decimal(1000), big, 30);
    // The second add must throw DecimalOverflow rather than wrap around to a negative sum.
    QVERIFY_THROWS_EXCEPTION(platform::DecimalOverflow, sums.add(1, Decimal(1000), big, 30));
}

// Each listed form is rendered as "code:mark"; every form in the list starts unmarked (0), and 47
// is missing from it.
void TestCheckOtchetContr::formsListLeavesOutHighAndSwitchedOffForms()
{
    const batchfixture::Installation& inst = shared();
    QStringList codes;
    for (const batch::QF& f : batch::readCheckForms(inst.path(), yearOf(inst)))
        codes << f.COD.toPlain() + QLatin1Char(':') + QString::number(f.MARK);
    // 47 is off in FORM1; 31 is off only in the year's switch, which this list does not read.
    QCOMPARE(codes, QStringList({"12:0", "30:0", "31:0"}));
}

void TestCheckOtchetContr::formsListWithoutTheSwitchFile()
{
    // This test uses its own installation, because it deletes FORM1.TPS.
    batchfixture::Installation inst;
    QVERIFY(QFile::remove(inst.path() + "/FORM1.TPS"));
    // The double records the message boxes, so the test can check that the missing file is not
    // reported to the user.
    MessageDouble boxes;
    QStringList codes;
    for (const batch::QF& f : batch::readCheckForms(inst.path(), yearOf(inst)))
        codes << f.COD.toPlain();
    // Without FORM1.TPS, 47 is listed as well, and the list afterwards checks that the file is not
    // created again.
    QCOMPARE(codes, QStringList({"12", "30", "31", "47"}));
    QCOMPARE(boxes.count(), 0);
    QVERIFY(!QFile::exists(inst.path() + "/FORM1.TPS"));
}

void TestCheckOtchetContr::sums_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("rows");
    // Institution 101's three rows are the ones the exchange tests write for 101 as well: 10,4,3,1
    // / 6,2,2,1 / 4,2,1,0.
    QTest::newRow("institution") << "institution" << 101
                                 << QStringList{"1:1000:10,4,3,1", "2:1000:6,2,2,1", "3:1000:4,2,1,0"};
    // The district's sums add row 10 of table 2000, and a larger row 1 and row 2, to what
    // institution 101 gives alone.
    QTest::newRow("district with its institution 0")
        << "district" << 1
        << QStringList{"1:1000:15,7,6,1", "2:1000:11,5,5,1", "3:1000:4,2,1,0", "10:2000:7,1,1,0"};
    QTest::newRow("region with the stored region report")
        << "region" << 0
        << QStringList{"1:1000:118,8,7,1", "2:1000:13,6,6,1", "3:1000:4,2,1,0", "10:2000:7,1,1,0"};
    // An institution with no report gives an empty list, not an error.
    QTest::newRow("institution without a report") << "institution" << 5001 << QStringList{};
}

void TestCheckOtchetContr::sums()
{
    QFETCH(QString, what);
    QFETCH(int, code);
    QFETCH(QStringList, rows);
    const batchfixture::Installation& inst = shared();
    // This is the year's stored report table for form 12.
    platform::Table<dict::otchet> otchet(yearOf(inst).otchetPath(12));
    otchet.open();
    const std::vector<QSUM> sums = what == "institution" ? batch::institutionSums(otchet, code)
                                   : what == "district"  ? batch::districtSums(otchet, code)
                                                         : batch::regionSums(otchet);
    // The table is closed before the compare, because a failing QCOMPARE returns from the function
    // and would skip the close.
    otchet.close();
    QCOMPARE(sumsText(sums), rows);
}

void TestCheckOtchetContr::modes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("forms");
    QTest::addColumn<QList<int>>("subjects"); // institutions (mode 2) or districts (mode 4)
    QTest::addColumn<int>("chosen");          // the institution (mode 1) or district (mode 3)
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QStringList>("names");

    // In mode 1, the errors for 102 carry institution 0 and an empty name, not the chosen
    // institution.
    QTest::newRow("1 one institution carries no institution")
        << 1 << QList<int>{12} << QList<int>{} << 102 << QStringList{"гр1/0/-1", "гр1/0/-1"}
        << QStringList{"", ""};
    QTest::newRow("1 a clean institution")
        << 1 << QList<int>{12} << QList<int>{} << 101 << QStringList{} << QStringList{};
    // In mode 2, each error names its own institution. 102 fails on both forms, and 201 fails only
    // on form 12.
    QTest::newRow("2 each institution by itself, both forms")
        << 2 << QList<int>{30, 12} << QList<int>{101, 102, 201} << 0
        << QStringList{"гр1/102/-1", "гр1/102/-1", "c5/201/1", "гр2/102/1"}
        << QStringList{"Устьинская участковая больница", "Устьинская участковая больница", "Заозерная ЦРБ",
                       "Устьинская участковая больница"};
    QTest::newRow("3 one district as one sum")
        << 3 << QList<int>{12} << QList<int>{} << 2 << QStringList{"c5/0/1"} << QStringList{""};
    QTest::newRow("3 a clean district")
        << 3 << QList<int>{12} << QList<int>{} << 1 << QStringList{} << QStringList{};
    // In mode 4, the error's institution field holds the district code (2), and its name is the
    // district's name.
    QTest::newRow("4 every district, the errors under the district")
        << 4 << QList<int>{12} << QList<int>{1, 2, 101} << 0 << QStringList{"c5/2/1"}
        << QStringList{"Заозерный"};
    // In mode 5, the region's sum, which includes the stored region report, gives a deviation of
    // 101 with institution 0.
    QTest::newRow("5 the region sums its stored reports too")
        << 5 << QList<int>{12} << QList<int>{} << 0 << QStringList{"c5/0/101"} << QStringList{""};
}

void TestCheckOtchetContr::modes()
{
    QFETCH(int, mode);
    QFETCH(QList<int>, forms);
    QFETCH(QList<int>, subjects);
    QFETCH(int, chosen);
    QFETCH(QStringList, errors);
    QFETCH(QStringList, names);
    const batchfixture::Installation& inst = shared();
    // These are the institution codes with their district and name, and next the districts. The
    // subjects of the data rows are looked up here, so a code missing from these maps throws from
    // at().
    const std::map<int, std::pair<int, QString>> boln{{101, {1, "Береговая ЦРБ"}},
                                                      {102, {1, "Устьинская участковая больница"}},
                                                      {201, {2, "Заозерная ЦРБ"}}};
    const std::map<int, QString> districts{{1, "Береговой"}, {2, "Заозерный"}, {101, "Заречный"}};
    batch::CheckRequest r;
    r.mode = mode;
    for (int f : forms)
        r.forms.push_back({Decimal(f), 1, {}, {}});
    // Form 47 is added to every run with mark 0; an unmarked form must add neither errors nor
    // notes.
    r.forms.push_back({Decimal(47), 0, {}, {}}); // unmarked: never read
    for (int s : subjects)
        r.subjects.push_back(mode == batch::DistrictSlice ? QU{0, s, districts.at(s)}
                                                          : QU{s, boln.at(s).first, boln.at(s).second});
    // The chosen code goes in the first field in one-institution mode, and in the second field for
    // every other mode.
    r.chosen = mode == batch::OneInstitution ? QU{chosen, 1, {}} : QU{0, chosen, {}};
    const batch::CheckRun result = run(inst, r);
    QCOMPARE(summary(result.errors), errors);
    QStringList got;
    for (const QS1& e : result.errors)
        got << e.UCH;
    QCOMPARE(got, names);
    QVERIFY(!result.cancelled);
    QVERIFY(result.unreadable.isEmpty());
    // No file is unreadable here, so failed() holds exactly when there are errors.
    QCOMPARE(result.failed(), !errors.isEmpty());
    // An error's CODFORM follows its code: гр2 errors come from form 30, all others from form 12.
    // CODREG is filled from the institution's district only in institution-slice mode, and is 0 in
    // every other mode.
    for (const QS1& e : result.errors) {
        QCOMPARE(e.CODFORM, Decimal(e.COD.startsWith("гр2") ? 30 : 12));
        if (mode == batch::InstitutionSlice)
            QCOMPARE(e.CODREG, boln.at(e.CODUCH).first);
        else
            QCOMPARE(e.CODREG, 0);
    }
}

void TestCheckOtchetContr::exchangeFileReportsAreTheOnesTheImportWrites_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("errors");
    // 999 is in no `boln`: the import loads it all the same, so it is checked.
    QTest::newRow("every institution of the file, 0 left out")
        << int(batch::FileReports::EveryInstitution) << QStringList{"гр1/999/-1", "гр1/999/-1"};
    // Institution 101's rows on their own are clean, so the target-only kind reports nothing.
    QTest::newRow("the target only") << int(batch::FileReports::Target) << QStringList{};
    // The sum of 101, 999 and 0 is what a consolidated load writes for 101.
    QTest::newRow("the sum written for the target")
        << int(batch::FileReports::Sum) << QStringList{"c5/101/5"};
}

void TestCheckOtchetContr::exchangeFileReportsAreTheOnesTheImportWrites()
{
    QFETCH(int, kind);
    QFETCH(QStringList, errors);
    // The records interleave institutions 999, 101 and 0 over rows 1 and 2, so grouping them by
    // institution cannot rely on the order of the records.
    const batch::CheckRun result = checkExchange(
        shared(),
        {exchangeRow(1, 999, 1000, 1, {"1", "1", "1"}), exchangeRow(1, 101, 1000, 1, {"10", "4", "3", "1"}),
         exchangeRow(1, 0, 1000, 1, {"5"}), exchangeRow(1, 101, 1000, 2, {"6", "2", "2", "1"}),
         exchangeRow(1, 999, 1000, 2, {"1", "1", "1"}), exchangeRow(1, 101, 1000, 3, {"4", "2", "1"})},
        kind);
    QCOMPARE(summary(result.errors), errors);
    QVERIFY(result.unreadable.isEmpty());
}

void TestCheckOtchetContr::repeatedExchangeRecordsAreCheckedAsLoaded_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("errors");
    // A plain load keeps the first record of a row: 101's report is clean as it is written.
    QTest::newRow("every institution") << int(batch::FileReports::EveryInstitution) << QStringList{};
    QTest::newRow("the target only") << int(batch::FileReports::Target) << QStringList{};
    // A consolidated load sums both: row 1 is 11, 5, 4 where rows 2 and 3 give 10, 4, 3.
    QTest::newRow("the sum written for the target")
        << int(batch::FileReports::Sum) << QStringList{"c5/101/1", "c5/101/1", "c5/101/1"};
}

void TestCheckOtchetContr::repeatedExchangeRecordsAreCheckedAsLoaded()
{
    QFETCH(int, kind);
    QFETCH(QStringList, errors);
    // The fourth record repeats 101's row 1 after rows 2 and 3. A plain load must keep the first
    // copy, while a consolidated load adds the two together.
    const batch::CheckRun result = checkExchange(shared(),
                                                 {exchangeRow(1, 101, 1000, 1, {"10", "4", "3", "1"}),
                                                  exchangeRow(1, 101, 1000, 2, {"6", "2", "2", "1"}),
                                                  exchangeRow(1, 101, 1000, 3, {"4", "2", "1"}),
                                                  exchangeRow(1, 101, 1000, 1, {"1", "1", "1"})},
                                                 kind);
    QCOMPARE(summary(result.errors), errors);
    QVERIFY(result.unreadable.isEmpty());
}

// A file that is not a table gives no errors, yet it must still make the run fail.
void TestCheckOtchetContr::unreadableExchangeFileIsNeverClean()
{
    const batchfixture::Installation& inst = shared();
    TempFolder dir;
    dir.writeFile("R0015012.dat", "not a table file at all");
    batch::CheckRequest r;
    r.exchangeFiles = true;
    r.forms = {{Decimal(12), 1, {}, dir.filePath("R0015012.dat")}};
    const batch::CheckRun result = run(inst, r);
    QVERIFY(result.errors.empty());
    QCOMPARE(result.unreadable.size(), 1);
    // The entry starts with the file's full path, followed by the table's error text.
    QVERIFY2(result.unreadable[0].startsWith(dir.filePath("R0015012.dat") + " Otchet2-err 36"),
             qPrintable(result.unreadable[0]));
    QVERIFY(result.failed());
}

void TestCheckOtchetContr::longExchangePathIsReadWhole()
{
    const batchfixture::Installation& inst = shared();
    TempFolder dir;
    // With a folder name of 130 characters, the full path is longer than 120 characters.
    const QString folder = QString(130, QLatin1Char('k'));
    dir.makeFolder(folder);
    const QString name = folder + "/R0015012.dat";
    dir.writeRecords<dict::Otchet2>(
        name, {exchangeRow(1, 102, 1000, 1, {"5", "3", "3"}), exchangeRow(1, 102, 1000, 2, {"5", "3", "3"})});
    QVERIFY(dir.filePath(name).size() > 120);
    // A clean report where the cut path would point must not be read instead.
    dir.writeRecords<dict::Otchet2>(
        dir.filePath(name).left(120).mid(dir.path().size() + 1),
        {exchangeRow(1, 102, 1000, 1, {"9", "0", "0"}), exchangeRow(1, 102, 1000, 2, {"9", "0", "0"})});
    batch::CheckRequest r;
    r.exchangeFiles = true;
    r.forms = {{Decimal(12), 1, {}, dir.filePath(name)}};
    // The decoy's rows, 9,0,0, would be clean. Getting the two гр1 errors from the rows 5,3,3
    // shows that the full path was opened.
    QCOMPARE(summary(run(inst, r).errors), QStringList({"гр1/102/-1", "гр1/102/-1"}));
}

// Form 47 has no report file in whole-region mode. The run records one note, and no error or
// unreadable entry.
void TestCheckOtchetContr::missingReportFileIsNoted()
{
    const batchfixture::Installation& inst = shared();
    batch::CheckRequest r;
    r.mode = batch::WholeRegion;
    r.forms = formsMarked({47});
    const batch::CheckRun result = run(inst, r);
    QVERIFY(result.errors.empty());
    QVERIFY(result.unreadable.isEmpty());
    QCOMPARE(result.notes.size(), 1);
    QVERIFY(result.notes[0].startsWith("Форма 47: отчетов нет"));
    // The run must not create the missing report file in the year's folder.
    QVERIFY(!QFile::exists(inst.year() + "/F0047.dat"));
}

void TestCheckOtchetContr::cancelledRunSaysSo()
{
    const batchfixture::Installation& inst = shared();
    batch::CheckRequest r;
    r.mode = batch::InstitutionSlice;
    r.forms = formsMarked({12, 30});
    r.subjects = {{102, 1, {}}, {201, 2, {}}};
    platform::Progress progress;
    platform::Diagnostics diagnostics;
    // The cancel is requested before the run starts. The result must say it was cancelled and
    // carry no errors.
    progress.requestCancel();
    const batch::CheckRun result = batch::runBatchControls(yearOf(inst), r, progress, diagnostics);
    QVERIFY(result.cancelled);
    QVERIFY(result.errors.empty());
}

void TestCheckOtchetContr::callerInstitutionsAreTheOpenOnes()
{
    const batchfixture::Installation& inst = shared();
    const dict::Settings s = inst.settings();
    QStringList all;
    // With no district given, the result lists five institutions in this order, including 5001 of
    // district 101.
    for (const QU& u : batch::openInstitutions(s, 2025, std::nullopt))
        all << QStringLiteral("%1/%2/%3").arg(u.CODUCH).arg(u.CODREG).arg(u.NAME);
    QCOMPARE(all, QStringList({"101/1/Береговая ЦРБ", "102/1/Устьинская участковая больница",
                               "103/1/Песчанский ФАП*(приписное село)", "201/2/Заозерная ЦРБ",
                               "5001/101/Городская больница № 1"}));
    // With district 2, only 201 is left.
    QCOMPARE(batch::openInstitutions(s, 2025, 2).size(), 1u);
}

void TestCheckOtchetContr::districtDisplayName_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    // The rows sit at 5, 99/100 and 199/200, the edges between the three display forms. Trailing
    // spaces of the stored name are dropped before " р-н" is added.
    QTest::newRow("district") << 5 << "Луговской   "
                              << "Луговской р-н";
    QTest::newRow("last district") << 99 << "Степной"
                                   << "Степной р-н";
    QTest::newRow("city") << 100 << "Заречный"
                          << "г. Заречный";
    QTest::newRow("last city") << 199 << "Новоборск"
                               << "г. Новоборск";
    QTest::newRow("other unit") << 200 << "Облздрав"
                                << "Облздрав";
}

void TestCheckOtchetContr::districtDisplayName()
{
    QFETCH(int, code);
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QCOMPARE(batch::districtDisplayName(code, name), shown);
}

void TestCheckOtchetContr::errorsSortedByNameThenGivenTheirDistrict()
{
    // Errors 0 and 2 share the name "ЦРБ" and differ in district and in COD; error 1 has no COD
    // set.
    std::vector<QS1> errors(3);
    errors[0].UCH = "ЦРБ";
    errors[0].CODREG = 2;
    errors[0].COD = "first";
    errors[1].UCH = "Амбулатория";
    errors[1].CODREG = 1;
    errors[2].UCH = "ЦРБ";
    errors[2].CODREG = 1;
    errors[2].COD = "second";
    std::vector<QS1> alone = errors;
    const std::map<int, QString> districts{{1, "Береговой  "}, {2, "Заозерный"}};
    // With true, the list is sorted by name, and each name is then prefixed with its district's
    // name without trailing spaces. The two "ЦРБ" errors keep their input order (first, then
    // second), although their districts are 2 and 1.
    batch::arrangeErrors(errors, true, districts);
    QStringList names;
    for (const QS1& e : errors)
        names << e.UCH + "|" + e.COD;
    QCOMPARE(names, QStringList({"Береговой Амбулатория|", "Заозерный ЦРБ|first", "Береговой ЦРБ|second"}));
    // With false, the list is still sorted: Амбулатория moves to the front and "first" lands at
    // index 1, but no name gets a district prefix.
    batch::arrangeErrors(alone, false, districts);
    QCOMPARE(alone[1].UCH, QString("ЦРБ"));
    QCOMPARE(alone[1].COD, QString("first"));
}

void TestCheckOtchetContr::textFileLines()
{
    QS1 e;
    e.COD = "c5   ";
    e.CODUCH = 201;
    e.UCH = "Заозерный Заозерная ЦРБ";
    e.OTKL = dec("-12345678901.25"); // wider than its column: every digit stays
    e.S = "т1000г4с1.0(3)=(2)c2.0+3.0";
    QS1 f;
    // This code is longer than its column; the expected line keeps only its first eight
    // characters, "гр123456".
    f.COD = "гр123456789";
    f.OTKL = dec("1.5");
    f.S = QString(300, QLatin1Char('x'));
    // The district and institution names are passed with trailing spaces. The header joins them
    // with a single space after "год 2025".
    const QStringList lines = batch::controlTextLines({e, f}, 2025, "Береговой р-н  ", "Береговая ЦРБ  ");
    const QString rule(110, QLatin1Char('-'));
    // Each error gives a code line, its S text written whole (300 characters here) and a 110-dash
    // rule line.
    QCOMPARE(lines, QStringList({"Всего ошибок2 год 2025Береговой р-н Береговая ЦРБ", rule,
                                 "  КодКонтроля   Код Учреждение ", rule,
                                 "  c5        201 Заозерный Заозерная ЦРБ ошибка:-12345678901.25", e.S, rule,
                                 "  гр123456  0  ошибка:1.5         ", f.S, rule}));
}

void TestCheckOtchetContr::textFileInTheExportFolder()
{
    TempFolder dir;
    const QDateTime at(QDate(2025, 3, 4), QTime(9, 5, 7));
    // For the 4th of the month at 09:05:07, the name is "cont4090507.txt".
    QCOMPARE(batch::controlTextFileName(at), QString("cont4090507.txt"));
    const QString path = batch::writeControlTextFile(
        dir.path(), {"Всего ошибок0 год 2025 ", QString(300, QLatin1Char('x'))}, at);
    QCOMPARE(path, dir.filePath("export/cont4090507.txt"));
    // The file goes under "export" in the given folder. It is encoded as Windows-1251 with CRLF
    // line ends, and each line is cut to 255 bytes, so the 300 x's become 255.
    QCOMPARE(dir.readFile("export/cont4090507.txt"),
             platform::encode("Всего ошибок0 год 2025 ", platform::Codepage::Windows1251) + "\r\n" +
                 QByteArray(255, 'x') + "\r\n");
}

void TestCheckOtchetContr::textFileFolderThatCannotBeMade()
{
    TempFolder dir;
    // A plain file named "export" takes the place of the folder, so the folder cannot be created.
    dir.writeFile("export", "a file where the folder should be");
    const platform::FileError e =
        fileErrorOf([&] { batch::writeControlTextFile(dir.path(), {"x"}, QDateTime::currentDateTime()); });
    // The failure must surface as a FileError with PathNotFound.
    QCOMPARE(e.code(), platform::FileErrorCode::PathNotFound);
}

void TestCheckOtchetContr::printout()
{
    QS1 e;
    e.COD = "гр12345";
    e.UCH = QString(40, QChar(u'Ж'));
    e.OTKL = dec("-1.5");
    e.S = "т1000с1.0 г4(5)>=(6)г5+г6";
    // The fixed measurer makes the layout the same on every machine, so the page count can be
    // checked.
    platform::FixedTextMeasurer measurer;
    const platform::PrintDocument doc =
        batch::composeBatchErrors({e, e}, measurer, QDateTime::currentDateTime());
    QCOMPARE(doc.pageCount(), 1);
    QStringList texts;
    for (const platform::PrintText& t : doc.pages[0].texts)
        texts << t.text();
    // On the printout the code is cut to "гр123", and the 40-character name is cut to 30
    // characters.
    QCOMPARE(texts.mid(0, 5),
             QStringList({"Внутриформенные контроли", "гр123", QString(30, QChar(u'Ж')), "-1.5", e.S}));
    // Both errors fit on the one page, each with its own S line.
    QCOMPARE(texts.count(e.S), 2);
}

// The controls under test run without widgets, so no GUI application is created.
QTEST_GUILESS_MAIN(TestCheckOtchetContr)
#include "tst_checkotchetcontr.moc"
