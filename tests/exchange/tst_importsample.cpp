// The incoming folder of the sample installation: each kind of file there gives the import's
// message for it, and the controls find the report that was changed on its way.

#include "ImportFixture.h"
#include "exchange/ExportOtchet.h"
#include "exchange/ImportOtchet.h"
#include "support/MessageDouble.h"
#include "support/SampleInstallation.h"

#include <QTemporaryDir>
#include <QtTest>

// Import tests that share one copy of the sample installation; initTestCase copies it before
// either test runs, and the second test writes the reports it loads into that copy.
class TestImportSample : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_program;
    // Working year 2026 under the copied installation. The scanned files carry years 2004 to 2006,
    // so the load must report that the year in a file name differs from the working year.
    YearFiles year() const { return SetYearFileNames(m_program, 2026); }
    QString folder() const
    {
        // Takes the first exchange folder named in the installation's settings and resolves it
        // against the program folder; the first test pins that entry to "obmen\\".
        return QDir(m_program).filePath(exchange::folderPath(exchange::settingsFolders(m_program).value(0)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_program = m_dir.filePath("sample");
        copySampleInstallation(m_program);
    }
    void theFolderIsTheFirstOffered();
    void everyFileGivesItsMessage();
};

void TestImportSample::theFolderIsTheFirstOffered()
{
    QCOMPARE(exchange::settingsFolders(m_program).value(0), QString("obmen\\"));
    platform::Progress progress;
    const exchange::ImportScan scan = exchange::scanImportFolder(folder(), year(), progress);
    QStringList files;
    for (const exchange::ImportFile& f : scan.files)
        files << QStringLiteral("%1 %2 %3")
                     .arg(f.UNICODFOR.toPlain())
                     .arg(f.YEAR)
                     .arg(QFileInfo(f.PATH).fileName());
    // Each entry is form code, year and file name. The list also pins the order the scan returns:
    // by form, then year, then name.
    QCOMPARE(files, QStringList({"12 2006 R0016012.dat", "12 2006 U1996012.dat", "30 2005 R0015030.dat",
                                 "30 2006 R0016030.dat", "47 2004 R0014047.dat", "47 2006 R0016047.dat"}));
    // Every scanned file except the stranger's belongs to district 1, so the scan reports 1 as the
    // common district.
    QCOMPARE(scan.commonDistrict, 1);
    const auto stranger = std::find_if(scan.institutions.begin(), scan.institutions.end(),
                                       [](const exchange::FoundInstitution& u) { return u.COD == 199; });
    QVERIFY(stranger != scan.institutions.end());
    // Institution 199 occurs in a file but appears in no institution list, so the scan leaves its
    // name empty.
    QVERIFY(stranger->NAMEUCH.isEmpty()); // in no list
}

void TestImportSample::everyFileGivesItsMessage()
{
    platform::Progress progress;
    exchange::ImportScan scan = exchange::scanImportFolder(folder(), year(), progress);
    // Marks every file so both the control run and the load consider all of them.
    for (exchange::ImportFile& f : scan.files)
        f.MARK = 1;
    exchange::ImportTarget all;
    // Both the control request and the load use this one target: every institution of the scan's
    // common district.
    all.mode = exchange::ImportTarget::AllInstitutions;
    all.CODREG = scan.commonDistrict;
    all.districtName = scan.commonDistrictName;

    platform::Diagnostics diagnostics;
    const controls::batch::CheckRun controls = controls::batch::runBatchControls(
        year(), exchange::importCheckRequest(scan, all), progress, diagnostics);
    QVERIFY(!controls.errors.empty());
    for (const controls::batch::QS1& e : controls.errors)
        QCOMPARE(e.CODUCH, 101);
    QCOMPARE(controls.unreadable.size(), 2); // the damaged file and the old one

    // Every question answered yes lets the deletions of reports 12 and 30 go ahead, and every
    // message shown is recorded for the checks below.
    MessageDouble boxes; // "ДА" to every question
    const auto rows = exchange::loadImportFiles(scan, all, year(), progress);
    const QString shown = boxes.texts().join('#');
    for (const char* text :
         {"R0014047.dat не читается ERRORCODE=47", "R0014047.dat старый формат", "R0016047.dat пустой",
          "R0015030.dat не читается ERRORCODE=36", "УДАЛИТЬ ОТЧЕТЫ 12 по всем ЛПУ из списка Береговой ",
          "УДАЛИТЬ ОТЧЕТЫ 30 по всем ЛПУ из списка Береговой ",
          "Год в имени файла не совпадает с рабочим годом 2026"})
        QVERIFY2(shown.contains(QString::fromUtf8(text)), text);
    QCOMPARE(rows.size(), 3u); // the two of district 1 and the stranger's
    // The stranger's report reaches the form 12 file even though its institution is in no list.
    QCOMPARE(importfixture::reportOf(year().otchetPath(12), 199).isEmpty(), false);
}

QTEST_GUILESS_MAIN(TestImportSample)
#include "tst_importsample.moc"
