// Reports travel from one installation to another: a district exports, the region imports,
// and the reports arrive value by value; a second import in each mode then leaves exactly the
// reports it should.

#include "ImportFixture.h"
#include "controls/BatchFixture.h"
#include "exchange/ExportOtchet.h"
#include "exchange/ImportOtchet.h"
#include "support/MessageDouble.h"
#include "support/TempFolder.h"

#include <QtTest>

using exchange::ImportTarget;
using importfixture::reportOf;
using importfixture::reports;

namespace {

// The district's installation sends district 1 of form 12 and 30 into the folder.
void exportDistrict(const batchfixture::Installation& from, const QString& folder)
{
    // User type 1 and code 1 are passed into the export prefix.
    dict::Settings s = from.settings();
    s.GLOBTIPUSER = 1;
    s.GLOBKODUSER = 1;
    const YearFiles year = SetYearFileNames(from.path(), 2025);
    std::vector<exchange::ExportForm> forms = exchange::readExportForms(year);
    // Only forms 12 and 30 are marked for export.
    for (exchange::ExportForm& f : forms)
        f.MARK = f.UNICODFOR == platform::Decimal(12) || f.UNICODFOR == platform::Decimal(30);
    const exchange::ExportSubject subject{exchange::OneDistrict, 1, 0};
    const exchange::NamePrefix prefix =
        exchange::exportPrefix(subject.mode, 0, s.GLOBTIPUSER, s.GLOBKODUSER, 2025);
    // The prefix of this subject, user and year is fixed; the files written in the folder take it.
    QCOMPARE(prefix.prefix, QString("R0015"));
    platform::Progress progress;
    const exchange::ExportRun run =
        exchange::exportMarkedForms(forms, folder, prefix.prefix, subject, year, progress);
    QVERIFY(run.failure.isEmpty());
    QCOMPARE(run.results.size(), 2u);
}

std::vector<exchange::ImportResult> importInto(const batchfixture::Installation& to, const QString& folder,
                                               ImportTarget target)
{
    const YearFiles year = SetYearFileNames(to.path(), 2025);
    platform::Progress progress;
    exchange::ImportScan scan = exchange::scanImportFolder(folder, year, progress);
    // Every file found is marked, so the whole folder loads.
    for (exchange::ImportFile& f : scan.files)
        f.MARK = 1;
    // A load into all institutions takes its district from the scanned files.
    if (target.mode == ImportTarget::AllInstitutions)
        target.CODREG = scan.commonDistrict;
    return exchange::loadImportFiles(scan, target, year, progress);
}

// Keeps the records whose second space-separated field is not "0", that is, those not of
// institution 0.
QStringList withoutInstitution0(const QStringList& records)
{
    QStringList kept;
    for (const QString& r : records)
        if (r.section(' ', 1, 1) != "0")
            kept << r;
    return kept;
}

// Keeps the records whose first space-separated field is the given district.
QStringList ofDistrict(const QStringList& records, int district)
{
    QStringList kept;
    for (const QString& r : records)
        if (r.section(' ', 0, 0).toInt() == district)
            kept << r;
    return kept;
}

} // namespace

class TestRoundTrip : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void reportsArriveValueByValue();
    void secondImport_data();
    void secondImport();
};

void TestRoundTrip::reportsArriveValueByValue()
{
    batchfixture::Installation district;
    batchfixture::Installation region(false);
    TempFolder folder;
    exportDistrict(district, folder.path());
    MessageDouble boxes;
    // Strict mode fails the test on any box, since a first import has nothing to replace.
    boxes.setStrict(true); // nothing to replace, nothing to ask
    ImportTarget all;
    all.mode = ImportTarget::AllInstitutions;
    const auto rows = importInto(region, folder.path(), all);
    QCOMPARE(rows.size(), 2u);
    for (int form : {12, 30}) {
        // Each form's file in the region must equal the district's file limited to district 1,
        // without institution 0.
        const QString sent = SetYearFileNames(district.path(), 2025).otchetPath(form);
        const QString arrived = SetYearFileNames(region.path(), 2025).otchetPath(form);
        // Institution 0 travels in the file but is never loaded as an institution's report.
        QCOMPARE(reports(arrived), withoutInstitution0(ofDistrict(reports(sent), 1)));
    }
    // Institution 101's form 12 arrives with these three records.
    QCOMPARE(reportOf(region.year() + "/F0012.dat", 101),
             QStringList({"1 101 1000 1 10 4 3 1", "1 101 1000 2 6 2 2 1", "1 101 1000 3 4 2 1"}));
}

void TestRoundTrip::secondImport_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("consolidated");
    QTest::addColumn<int>("answer");
    // mode selects the import target, and answer is the button given to each question: 1 for yes,
    // 2 for no.
    QTest::addColumn<QStringList>("report102"); // form 12 of 102 afterwards; the others stay as they were

    const QStringList same{"1 102 1000 1 5 3 3", "1 102 1000 2 5 3 3"};
    const QStringList changed{"1 102 1000 1 6 3 3", "1 102 1000 2 6 3 3"};
    // The sum of district 1's file: 101, the new 102 and institution 0.
    const QStringList sum{"1 102 1000 1 16 7 6 1", "1 102 1000 2 12 5 5 1", "1 102 1000 3 4 2 1",
                          "1 102 2000 10 7 1 1"};
    // With yes, 102 takes the corrected values; with no, it keeps the first import's values.
    QTest::newRow("all institutions, yes") << 0 << false << 1 << changed;
    QTest::newRow("all institutions, no") << 0 << false << 2 << same;
    QTest::newRow("one institution, yes") << 1 << false << 1 << changed;
    QTest::newRow("one institution, no") << 1 << false << 2 << same;
    // Summing into 102 with yes replaces 102 with the sum of the district's file.
    QTest::newRow("summed into one, yes") << 1 << true << 1 << sum;
    QTest::newRow("summed into one, no") << 1 << true << 2 << same;
}

void TestRoundTrip::secondImport()
{
    QFETCH(int, mode);
    QFETCH(bool, consolidated);
    QFETCH(int, answer);
    QFETCH(QStringList, report102);
    batchfixture::Installation district;
    batchfixture::Installation region(false);
    TempFolder folder;
    exportDistrict(district, folder.path());
    ImportTarget all;
    all.mode = ImportTarget::AllInstitutions;
    {
        // The first import runs with its own double, so its boxes are not counted below.
        MessageDouble quiet;
        importInto(region, folder.path(), all);
    }
    const QString f12 = region.year() + "/F0012.dat";
    const QStringList before = reports(f12);

    // The district corrects 102 and sends both forms again.
    {
        platform::Table<dict::otchet> t(district.year() + "/F0012.dat");
        t.open();
        dict::otchet r;
        r.CODUCH = 102;
        // Positions on the first record of institution 102. The loop ends at the first record of
        // another institution.
        t.setKeyFrom(dict::otchet::KEYCODUCH, r);
        while (t.next(r) && r.CODUCH == 102) {
            r.DATA[0] = 6;
            t.put(r);
        }
        t.close();
    }
    // The second export writes both forms into the same folder again.
    exportDistrict(district, folder.path());

    ImportTarget target;
    target.mode = mode;
    target.consolidated = consolidated;
    // A chosen target names district 1 and institution 102 as the one receiving the reports.
    if (mode == ImportTarget::Chosen) {
        target.CODUCH = 102;
        target.CODREG = 1;
        target.districtName = "Береговой";
        target.institutionName = "Устьинская участковая больница";
    }
    MessageDouble boxes;
    // Every box is answered with the row's button.
    boxes.setDefaultAnswer(answer);
    importInto(region, folder.path(), target);
    QCOMPARE(boxes.count(), 2); // one question for each form's file
    QCOMPARE(reportOf(f12, 102), report102);
    QStringList others = reports(f12), othersBefore = before;
    // Records of every institution other than 102 must be the same as after the first import.
    others.removeIf([](const QString& r) { return r.section(' ', 1, 1) == "102"; });
    othersBefore.removeIf([](const QString& r) { return r.section(' ', 1, 1) == "102"; });
    QCOMPARE(others, othersBefore);
    // Institution 0 travels in the files but never becomes a report in the region.
    QVERIFY(reportOf(f12, 0).isEmpty()); // never loaded as a report of its own
}

QTEST_GUILESS_MAIN(TestRoundTrip)
#include "tst_roundtrip.moc"
