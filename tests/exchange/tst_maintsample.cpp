// The maintenance procedures on the sample installation, as its users meet them: the DBF
// files under "import", the form file with the defects the repair mends, the old year folder
// of 2013 and the forms of the age groups.

#include "data/Catalogue.h"
#include "data/Installation.h"
#include "data/YearFiles.h"
#include "exchange/BuildNasel.h"
#include "exchange/Convert2015.h"
#include "exchange/ExportOtchet.h"
#include "exchange/ImportDbf.h"
#include "exchange/RepairOtchet.h"
#include "platform/Progress.h"
#include "platform/Table.h"
#include "support/MessageDouble.h"
#include "support/SampleInstallation.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace exchange;

// Tests run in the order they are declared, all against one copy of the sample, so later tests see
// what earlier ones wrote. For example, the DBF load and the population build both work in the
// 2026 folder.
class TstMaintSample : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void dbfFilesLoad();
    void repairMendsThePlantedDefects();
    void oldYearConverts();
    void wholePopulationBuilds();
    void regionExports();

private:
    // Settings pointing at the copied installation with the given working year.
    dict::Settings settings(int year) const
    {
        dict::Settings s;
        s.programFolder = m_folder;
        s.GLOBYEAR = year;
        return s;
    }
    QTemporaryDir m_dir;
    QString m_folder;
};

void TstMaintSample::initTestCase()
{
    m_folder = m_dir.filePath(QStringLiteral("sample"));
    copySampleInstallation(m_folder);
}

void TstMaintSample::dbfFilesLoad()
{
    std::vector<DbfFileEntry> files = scanDbfFiles(QDir(m_folder).filePath("import"), 2026);
    QCOMPARE(files.size(), std::size_t(3));
    QCOMPARE(files[0].name, QStringLiteral("data.dbf"));
    QCOMPARE(files[0].year, 2026);
    QCOMPARE(files[1].year, 2026);
    // The first two DBFs are for 2026 and the third for 2025, the year before the working year.
    QCOMPARE(files[2].year, 2025);
    for (DbfFileEntry& f : files)
        f.mark = true;
    // Answer 2 to each of the three replace questions, so every existing report is replaced.
    MessageDouble boxes({2, 2, 2}); // replace the reports the institution has
    DbfImportSession session(settings(2026), {});
    const DbfLoadResult r =
        session.load(files, {1, QStringLiteral("Береговой"), 101, QStringLiteral("101")}, nullptr);
    QCOMPARE(files[0].imp1or3, 3);
    QCOMPARE(files[1].imp1or3, 3);
    // The checks pin mode 3 for the two files of the working year and mode 1 for the file of the
    // year before.
    QCOMPARE(files[2].imp1or3, 1);
    QVERIFY(r.loaded > 20);
    QCOMPARE(r.errors, 0);
    QCOMPARE(r.notLoaded.size(), 2); // the row 999 the form does not have, the value "12,5"
}

void TstMaintSample::repairMendsThePlantedDefects()
{
    MessageDouble boxes({1});
    platform::Progress progress;
    // Form 123 of 2025 in the sample carries planted defects; answer 1 lets the repair proceed.
    const RepairResult r = RepairOtchetBase(SetYearFileNames(m_folder, 2025), 123, progress);
    QCOMPARE(r.state, RepairResult::Repaired);
    QCOMPARE(boxes.last().text, QStringLiteral("Исправлено ошибок 4"));
    // The report lists the bad row code 99 and the one record with institution code 0 that was
    // deleted.
    QCOMPARE(r.report, QStringLiteral("OTC:UniCodStr=,99, удалено 1 записей с нулевым кодом ЛПУ"));
}

void TstMaintSample::oldYearConverts()
{
    ConvertCheck c = CheckFormat2015(m_folder, 2013);
    QVERIFY(c.formaOld && c.strokaOld);
    // The 2013 folder has the old directory tables and two old report files to convert.
    QCOMPARE(c.files.size(), std::size_t(2));
    MessageDouble boxes;
    platform::Progress progress;
    QVERIFY(RunConvert2015(c, progress));
    for (const ConvertEntry& e : c.files) {
        QCOMPARE(e.errorCode, 0);
        QVERIFY(e.newRecords > 0);
        // Conversion must neither drop nor add records.
        QCOMPARE(e.newRecords, e.oldRecords);
    }
    const ConvertCheck again = CheckFormat2015(m_folder, 2013);
    QVERIFY(!again.formaOld && !again.strokaOld);
}

void TstMaintSample::wholePopulationBuilds()
{
    MessageDouble boxes;
    platform::Progress progress;
    // Builds all the age-group forms of 2026, and each of its three sources must have given
    // records.
    const NaselResult r = BuildNasel(settings(2026), 2026, NaselForm::All, {}, progress);
    QVERIFY(r.built);
    QVERIFY(r.read[0] > 0 && r.read[1] > 0 && r.read[2] > 0);
    // Every row of form 121's age tables gives a record; its injuries (table 4000) are not merged.
    platform::Table<dict::otchet> f121(SetYearFileNames(m_folder, 2026).otchetPath(121));
    f121.setMayCreate(false);
    f121.open();
    f121.set();
    int ageRows = 0, injuries = 0;
    for (dict::otchet OTC; f121.next(OTC);)
        ++(OTC.CODTAB == platform::Decimal(4000) ? injuries : ageRows);
    QVERIFY(injuries > 0);
    // Every age row gives at least one record in the built forms; injuries are not counted, since
    // they are not merged.
    QVERIFY(r.written >= ageRows);
    // The build shows no message at all.
    QVERIFY(boxes.texts().isEmpty());
}

// The sample's own code fits the names of the exchange files: the region's reports go out.
void TstMaintSample::regionExports()
{
    // The user table is found by its fixed catalogue name; its first record gives the user type
    // and code that make the export prefix.
    platform::Table<dict::user1> settings(QDir(m_folder).filePath(dict::catalogueEntry("user1")->fixedName));
    settings.setMayCreate(false);
    settings.open();
    settings.set();
    dict::user1 USE;
    QVERIFY(settings.next(USE));
    settings.close();
    const NamePrefix prefix = exportPrefix(WholeRegion, 0, USE.TIPUSER, USE.KODUSER, 2026);
    QVERIFY2(prefix.error.isEmpty(), qPrintable(prefix.error));
    std::vector<ExportForm> forms = readExportForms(SetYearFileNames(m_folder, 2026));
    for (ExportForm& f : forms)
        f.MARK = f.UNICODFOR == platform::Decimal(12);
    QTemporaryDir out;
    platform::Progress progress;
    const ExportRun run = exportMarkedForms(forms, out.path(), prefix.prefix, {WholeRegion, 0, 0},
                                            SetYearFileNames(m_folder, 2026), progress);
    QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
    QCOMPARE(run.results.size(), std::size_t(1));
    QVERIFY(run.results[0].N > 0);
    // The file is named from the prefix and the form code.
    QVERIFY(QFileInfo::exists(QDir(out.path()).filePath(ExchangeFileName(prefix.prefix, 12))));
}

QTEST_GUILESS_MAIN(TstMaintSample)
#include "tst_maintsample.moc"
