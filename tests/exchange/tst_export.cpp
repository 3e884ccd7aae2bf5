// The export of reports: the forms offered, their "Наличие", the subject's records copied into
// an exchange file written whole or not at all, and the folders offered.

#include "ImportFixture.h"
#include "controls/BatchFixture.h"
#include "data/Exchange.h"
#include "exchange/ExportOtchet.h"
#include "platform/IniStore.h"
#include "support/MessageDouble.h"
#include "support/TempFolder.h"

#include <QtTest>

#ifdef Q_OS_LINUX
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

// A stand-in for fsync that notes whether a folder was synced while a file stood in it under
// its final name, then syncs as the system does.
namespace syncwatch {
// The folder whose sync is watched and the full path the finished file must already have at that
// moment. While the folder is empty no descriptor is examined, which is why the test clears it as
// soon as the export returns.
QString folder, file;
// Set by the fsync below and never cleared by it, so the test resets it to false before each
// export.
bool syncedWithFile = false;
} // namespace syncwatch

// Defined with C linkage in the test program, so the export's calls to fsync reach this function
// first. The system's fsync is still called in every case, so the export sees the real result.
extern "C" int fsync(int fd)
{
    using Fsync = int (*)(int);
    // Looked up once, on the first call. RTLD_NEXT skips this definition and finds the next one in
    // load order, which is the system's.
    static const auto real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    struct stat st;
    // Only folders matter here. fstat tells a folder descriptor from the file's own descriptor,
    // and a descriptor fstat cannot examine is simply passed on.
    if (!syncwatch::folder.isEmpty() && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        // On Linux, /proc/self/fd/N is a link to the path of what the descriptor has open. This
        // turns a bare descriptor into the folder's name.
        const QString link = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd));
        // Both paths are canonicalized, so a temp path reached through a symlink still matches.
        // The file must already exist under its final name when the folder is synced, which means
        // the rename came before the sync.
        if (QFileInfo(link).canonicalFilePath() == QFileInfo(syncwatch::folder).canonicalFilePath() &&
            QFileInfo::exists(syncwatch::file))
            syncwatch::syncedWithFile = true;
    }
    return real(fd);
}
#endif

using exchange::ExportForm;
using exchange::ExportSubject;
using platform::Decimal;

namespace {

// Renders each record as text through the fixture, keeping the vector's order, so lists of records
// compare readably in QCOMPARE.
QStringList recordsText(const std::vector<dict::Otchet2>& records)
{
    QStringList list;
    for (const dict::otchet& r : records)
        list << importfixture::text(r);
    return list;
}

// A form file of 1,200 records over several pages: 30 institutions of 3 districts, 40 rows
// each, written row after row (so that no key's order is the file's), with values of every
// size and sign.
std::vector<dict::otchet> manyReports()
{
    std::vector<dict::otchet> all;
    for (int row = 1; row <= 40; ++row)
        for (int i = 0; i < 30; ++i) {
            dict::otchet OTC;
            // The district cycles 1, 2, 3 with i, so neighbouring records belong to different
            // districts. For example, i = 4 gives district 2.
            OTC.CODREG = i % 3 + 1;
            // The institution code is 100 × district plus a serial within the district, giving ten
            // institutions per district. i = 4 gives 200 + 1 + 1 = 202, and i = 29 gives 300 + 9 +
            // 1 = 310.
            OTC.CODUCH = 100 * (i % 3 + 1) + i / 3 + 1;
            // Ten rows go to each table code: rows 1 to 10 to 1000, rows 11 to 20 to 2000, and so
            // on up to 4000 for rows 31 to 40.
            OTC.CODTAB = 1000 * ((row - 1) / 10 + 1);
            OTC.UNICODSTR = row;
            for (int k = 0; k < 30; ++k) {
                // Each value is a fixed product reduced modulo 100000007, so the data is the same
                // on every run. For i = 0, k = 0, row = 1: 7 × 7919 × 3 × 12 = 1995588.
                const std::int64_t v = (std::int64_t(i + 7) * 7919 * (k + 3) * (row + 11)) % 100000007;
                // Every fourth column (k = 3, 7, …) is negated. Every fifth column (k = 4, 9, …)
                // keeps the whole value, and the rest are divided by 100 + k. For the example
                // above, k = 0 gives 1995588 / 100 = 19955, which is passed to fromScaled with
                // scale 2.
                OTC.DATA[k] = Decimal::fromScaled((k % 4 == 3 ? -v : v) / (k % 5 == 4 ? 1 : 100 + k), 2);
            }
            all.push_back(OTC);
        }
    return all;
}

// The bytes of an exchange file that are the file's own: all but the version of the library
// that wrote it (bytes 96 to 99 of the header).
QByteArray ownBytes(QByteArray file)
{
    // Data shorter than the header is compared as it is. Otherwise the four version bytes are
    // zeroed; the caller does this on both sides, so only the version may differ.
    if (file.size() >= 100)
        file.replace(96, 4, QByteArray(4, '\0'));
    return file;
}

// The expected files are read from the source tree, through a path fixed when the test is built.
QString golden(const QString& name)
{
    return QStringLiteral(KELVARO_SOURCE_DIR "/tests/exchange/golden/") + name;
}

// Renders each form as code, then OTM, then MARK, e.g. "12+0". In the expected lists, forms with
// records for the subject show '+' and the others '-'. MARK turns 1 once a form is chosen.
QStringList availability(const std::vector<ExportForm>& forms)
{
    QStringList list;
    for (const ExportForm& f : forms)
        list << f.UNICODFOR.toPlain() + f.OTM + QString::number(f.MARK);
    return list;
}

} // namespace

class TestExport : public QObject
{
    Q_OBJECT
    std::unique_ptr<batchfixture::Installation> m_shared; // for the tests that write only elsewhere
    // The shared installation's working year 2025; the file names are built anew on each call.
    YearFiles year() const { return SetYearFileNames(m_shared->path(), 2025); }

private Q_SLOTS:
    // One installation serves the whole class. Tests that use it only read its files and write
    // into their own temp folders.
    void initTestCase() { m_shared = std::make_unique<batchfixture::Installation>(); }
    void formsOfTheYearThatAreOn();
    void availability_data();
    void availability();
    void markAllTakesOnlyAvailableForms();
    void subjectsRecords_data();
    void subjectsRecords();
    void formWithoutReportsGivesAnEmptyFile();
    void exchangeFileBytes_data();
    void exchangeFileBytes();
    void existingFileIsReplacedWhole();
    void renameReachesTheDisk();
    void fileThatCannotBeMadeTwice();
    void failedReadLeavesTheOldFile();
    void fileThatCannotTakeItsNameSaysWhyInRussian();
    void markedFormsInListOrder();
    void startFromTheSettings_data();
    void startFromTheSettings();
    void foldersOffered();
};

void TestExport::formsOfTheYearThatAreOn()
{
    QStringList codes;
    for (const ExportForm& f : exchange::readExportForms(year()))
        codes << f.UNICODFOR.toPlain() + ":" + f.NAMEFOR.left(8);
    // The fixture's year offers these four forms, in this order. Names are cut to 8 characters, so
    // 850's name gives "Форма с ".
    QCOMPARE(codes, QStringList({"12:Сведения", "30:Сведения", "47:Сведения", "850:Форма с "}));
}

void TestExport::availability_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("district");
    QTest::addColumn<int>("institution");
    QTest::addColumn<QStringList>("marks");
    QTest::newRow("one institution with both forms")
        << 1 << 1 << 101 << QStringList{"12+0", "30+0", "47-0", "850-0"};
    QTest::newRow("one institution with one form")
        << 1 << 2 << 201 << QStringList{"12+0", "30-0", "47-0", "850-0"};
    QTest::newRow("institution without reports")
        << 1 << 101 << 5001 << QStringList{"12-0", "30-0", "47-0", "850-0"};
    // District mode ignores the institution. District 2 has records only in form 12, as the region
    // row of subjectsRecords shows.
    QTest::newRow("a district") << 2 << 2 << 0 << QStringList{"12+0", "30-0", "47-0", "850-0"};
    // For the whole region any record makes a form available. Forms 47 and 850 still show '-'
    // because they hold no records at all.
    QTest::newRow("the region: any record") << 3 << 0 << 0 << QStringList{"12+0", "30+0", "47-0", "850-0"};
}

void TestExport::availability()
{
    QFETCH(int, mode);
    QFETCH(int, district);
    QFETCH(int, institution);
    QFETCH(QStringList, marks);
    std::vector<ExportForm> forms = exchange::readExportForms(year());
    // Marks the forms in place. The subject is given as mode, district, institution.
    exchange::markAvailable(forms, year(), {mode, district, institution});
    QCOMPARE(::availability(forms), marks);
    // Form 47 has no report file in the fixture. Checking availability must not create one, or
    // later tests would find a file the installation never had.
    QVERIFY(!QFile::exists(year().otchetPath(47))); // a reader makes no file
}

void TestExport::markAllTakesOnlyAvailableForms()
{
    std::vector<ExportForm> forms = exchange::readExportForms(year());
    exchange::markAvailable(forms, year(), {3, 0, 0});
    // Choosing all sets MARK only on the forms marked available, so 47 and 850 stay at 0.
    exchange::markAllAvailable(forms, true);
    QCOMPARE(::availability(forms), QStringList({"12+1", "30+1", "47-0", "850-0"}));
    forms[2].MARK = 1; // marked by hand
    // Clearing all resets every form, including 47, which was marked by hand though it is not
    // available.
    exchange::markAllAvailable(forms, false);
    QCOMPARE(::availability(forms), QStringList({"12+0", "30+0", "47-0", "850-0"}));
}

void TestExport::subjectsRecords_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("district");
    QTest::addColumn<int>("institution");
    QTest::addColumn<QStringList>("records");
    // An institution gets only its own records, in the file's row order.
    QTest::newRow("one institution, by row")
        << 1 << 1 << 101
        << QStringList{"1 101 1000 1 10 4 3 1", "1 101 1000 2 6 2 2 1", "1 101 1000 3 4 2 1"};
    // The district's records are interleaved in file order rather than grouped by institution. Its
    // institution 0 record in table 2000 comes along; the district 0 record of 20000 does not.
    QTest::newRow("one district, institution 0 too")
        << 2 << 1 << 0 << QStringList{"1 101 1000 1 10 4 3 1", "1 102 1000 1 5 3 3", "1 101 1000 2 6 2 2 1",
                                      "1 102 1000 2 5 3 3",    "1 101 1000 3 4 2 1", "1 0 2000 10 7 1 1"};
    // The region takes every record, district 0 included, nine in all.
    QTest::newRow("the region, every record in file order")
        << 3 << 0 << 0 << QStringList{"1 101 1000 1 10 4 3 1", "1 101 1000 2 6 2 2 1", "1 101 1000 3 4 2 1",
                                      "1 102 1000 1 5 3 3",    "1 102 1000 2 5 3 3",   "2 201 1000 1 3 1 1",
                                      "2 201 1000 2 2 1 1",    "1 0 2000 10 7 1 1",    "0 20000 1000 1 100"};
}

void TestExport::subjectsRecords()
{
    QFETCH(int, mode);
    QFETCH(int, district);
    QFETCH(int, institution);
    QFETCH(QStringList, records);
    TempFolder out;
    platform::Progress progress;
    // The return value is the number of records copied, and the progress counter must show the
    // same number.
    const qint64 n = exchange::writeExchangeFile(year().otchetPath(12), out.filePath("R0015012.dat"),
                                                 {mode, district, institution}, progress);
    QCOMPARE(n, qint64(records.size()));
    QCOMPARE(progress.done(), n);
    QCOMPARE(recordsText(out.readRecords<dict::Otchet2>("R0015012.dat")), records);
    // Only the finished file is left in the folder; no temporary file remains.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{"R0015012.dat"});
}

void TestExport::exchangeFileBytes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("district");
    QTest::addColumn<int>("institution");
    QTest::addColumn<QString>("file");
    // Each row names both the file written and its golden copy.
    QTest::newRow("one institution") << 1 << 0 << 205 << "U2055012.dat";
    QTest::newRow("one district") << 2 << 3 << 0 << "R0035012.dat";
    QTest::newRow("the region") << 3 << 0 << 0 << "00355012.dat";
}

// The exchange file of a subject is byte for byte the one this program has always written.
void TestExport::exchangeFileBytes()
{
    QFETCH(int, mode);
    QFETCH(int, district);
    QFETCH(int, institution);
    QFETCH(QString, file);
    TempFolder out;
    // The source is built in the temp folder from manyReports, so the comparison never depends on
    // the shared installation's data.
    out.writeRecords<dict::otchet>("F0012.dat", manyReports());
    platform::Progress progress;
    exchange::writeExchangeFile(out.filePath("F0012.dat"), out.filePath(file), {mode, district, institution},
                                progress);
    QFile expected(golden(file));
    QVERIFY2(expected.open(QIODevice::ReadOnly), qPrintable(expected.fileName()));
    // The whole bytes are compared except the version, so any change of record order, layout or
    // value encoding fails the test.
    QVERIFY(ownBytes(out.readFile(file)) == ownBytes(expected.readAll()));
}

void TestExport::formWithoutReportsGivesAnEmptyFile()
{
    TempFolder out;
    platform::Progress progress;
    // A form with no report file still gives a successful write of zero records and an empty
    // exchange file.
    QCOMPARE(
        exchange::writeExchangeFile(year().otchetPath(47), out.filePath("00350047.dat"), {3, 0, 0}, progress),
        0);
    QCOMPARE(out.readRecords<dict::Otchet2>("00350047.dat").size(), 0u);
    // Reading a source that is missing does not create it.
    QVERIFY(!QFile::exists(year().otchetPath(47)));
}

void TestExport::existingFileIsReplacedWhole()
{
    TempFolder out;
    dict::Otchet2 stale;
    stale.CODUCH = 777;
    // Two stale records of institution 777 already sit at the target.
    out.writeRecords<dict::Otchet2>("U1015012.dat", {stale, stale});
    platform::Progress progress;
    QCOMPARE(exchange::writeExchangeFile(year().otchetPath(12), out.filePath("U1015012.dat"), {1, 1, 101},
                                         progress),
             3);
    // Exactly the three new records remain, and none of the stale ones are kept alongside them.
    QCOMPARE(recordsText(out.readRecords<dict::Otchet2>("U1015012.dat")).size(), 3);
    // The write goes through a name with ".tmp" appended, which must be gone once it finishes.
    QVERIFY(!out.exists("U1015012.dat.tmp"));
}

// The folder is synced after the finished file took its name, so the name is on the disk
// before the export tells it written.
void TestExport::renameReachesTheDisk()
{
#ifndef Q_OS_LINUX
    QSKIP("the stand-in for fsync is Linux's");
#else
    TempFolder out;
    // The watch is set before the export, so every folder sync during the write is examined.
    syncwatch::folder = out.path();
    syncwatch::file = out.filePath("U1015012.dat");
    syncwatch::syncedWithFile = false;
    platform::Progress progress;
    const qint64 n = exchange::writeExchangeFile(year().otchetPath(12), out.filePath("U1015012.dat"),
                                                 {1, 1, 101}, progress);
    // Cleared right away, so later fsync calls in this process are no longer examined.
    syncwatch::folder.clear();
    QCOMPARE(n, 3);
    QVERIFY(syncwatch::syncedWithFile);
#endif
}

void TestExport::fileThatCannotBeMadeTwice()
{
    TempFolder out;
    platform::Progress progress;
    const QString target = out.filePath("no such folder/R0015012.dat");
    // The target's folder does not exist, so the file cannot be created, and the export throws
    // ExportCreateError.
    QVERIFY_THROWS_EXCEPTION(exchange::ExportCreateError,
                             exchange::writeExchangeFile(year().otchetPath(12), target, {3, 0, 0}, progress));
    QVERIFY(!QFile::exists(target));
    // The export does not create the missing folder either.
    QVERIFY(!QFileInfo::exists(out.filePath("no such folder")));
}

void TestExport::failedReadLeavesTheOldFile()
{
    TempFolder out;
    out.yearFolder(2025);
    // The source has the form's file name but holds text, so reading it fails with
    // InvalidDataFile.
    out.writeFile("2025/F0012.dat", "damaged in transit");
    dict::Otchet2 kept;
    kept.CODUCH = 777;
    out.writeRecords<dict::Otchet2>("R0015012.dat", {kept});
    const QByteArray before = out.readFile("R0015012.dat");
    platform::Progress progress;
    // The export's FileError is captured so its code can be checked.
    const platform::FileError e = fileErrorOf([&] {
        exchange::writeExchangeFile(out.filePath("2025/F0012.dat"), out.filePath("R0015012.dat"), {3, 0, 0},
                                    progress);
    });
    QCOMPARE(e.code(), platform::FileErrorCode::InvalidDataFile);
    // The earlier exchange file is byte for byte as it was; a failed read never reaches the
    // replacement.
    QCOMPARE(out.readFile("R0015012.dat"), before);
    QVERIFY(!out.exists("R0015012.dat.tmp"));
}

// A folder stands where the finished file would go: the rename fails, and the user reads why
// in Russian, not in the system's words.
void TestExport::fileThatCannotTakeItsNameSaysWhyInRussian()
{
    TempFolder out;
    // A folder holding a file occupies the target name, so the finished file cannot be renamed
    // into place.
    out.makeFolder("U1015012.dat");
    out.writeFile("U1015012.dat/kept.txt", "kept");
    platform::Progress progress;
    const platform::FileError e = fileErrorOf([&] {
        exchange::writeExchangeFile(year().otchetPath(12), out.filePath("U1015012.dat"), {1, 1, 101},
                                    progress);
    });
    QCOMPARE(e.detail(), "файл не удалось переименовать: на месте файла находится папка");
    // The system's own English message for the same condition, which must not appear in the user's
    // text.
    const QString english = QString::fromStdString(std::make_error_code(std::errc::is_a_directory).message());
    QVERIFY2(!e.message().contains(english), qPrintable(e.message()));
    // The folder and its contents survive the failed export.
    QCOMPARE(out.readFile("U1015012.dat/kept.txt"), "kept");
    QVERIFY(!out.exists("U1015012.dat.tmp"));
}

void TestExport::markedFormsInListOrder()
{
    TempFolder out;
    std::vector<ExportForm> forms = exchange::readExportForms(year());
    // The marks are set out of order; the results must still follow the list's order.
    forms[1].MARK = 1; // 30
    forms[0].MARK = 1; // 12
    forms[2].MARK = 1; // 47, no reports: an empty file all the same
    platform::Progress progress;
    // Each file is named from the prefix plus a three-digit form code, e.g. "00355" + "012" +
    // ".dat".
    const exchange::ExportRun run =
        exchange::exportMarkedForms(forms, out.path(), "00355", {3, 0, 0}, year(), progress);
    QVERIFY(run.failure.isEmpty());
    QStringList rows;
    for (const exchange::ExportResult& r : run.results)
        rows << QStringLiteral("%1|%2|%3|%4")
                    .arg(r.UNICODFOR.toPlain(), r.NAMEFOR.left(8))
                    .arg(r.N)
                    .arg(r.FILE);
    // A result's FILE holds the native path cut to 50 characters, so the expected value is cut the
    // same way.
    const auto file = [&](const char* name) { return QDir::toNativeSeparators(out.filePath(name)).left(50); };
    // For the region, form 12 gives the nine records seen in subjectsRecords and form 30 gives
    // two. Form 47 is still written, with zero records.
    QCOMPARE(rows,
             QStringList({"12|Сведения|9|" + file("00355012.dat"), "30|Сведения|2|" + file("00355030.dat"),
                          "47|Сведения|0|" + file("00355047.dat")}));

    // A folder that is not there ends the run at the first file.
    const exchange::ExportRun failed =
        exchange::exportMarkedForms(forms, out.filePath("gone"), "00355", {3, 0, 0}, year(), progress);
    // createFailed marks a file that could not be made, and no result rows are reported for the
    // run.
    QVERIFY(failed.createFailed);
    QVERIFY(failed.results.empty());
    QVERIFY(!failed.failure.isEmpty());
}

void TestExport::startFromTheSettings_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("district");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("subjectDistrict");
    QTest::addColumn<int>("institution");
    QTest::addColumn<QString>("districtName");
    QTest::addColumn<QString>("institutionText");
    QTest::addColumn<bool>("wrong");
    // A type 0 user is the region, mode 3, with no district or institution.
    QTest::newRow("region") << 0 << 35 << 0 << 3 << 0 << 0 << ""
                            << "" << false;
    // A district user's own code becomes the subject's district; GLOBCODREG (1 here) is not used
    // for it.
    QTest::newRow("district: its own code") << 1 << 2 << 1 << 2 << 2 << 0 << "Заозерный"
                                            << "" << false;
    // An institution user takes GLOBCODREG as its district. The text is the code, the district
    // name and the institution's name.
    QTest::newRow("institution") << 2 << 101 << 1 << 1 << 1 << 101 << "Береговой"
                                 << "101  Береговой Береговая ЦРБ" << false;
    // District 9 is unknown, so the settings are flagged wrong; the subject is still filled in
    // from the code.
    QTest::newRow("district not in region1") << 1 << 9 << 0 << 2 << 9 << 0 << ""
                                             << "" << true;
    // An unknown institution also flags the settings, while the district's name is still found.
    QTest::newRow("institution not in boln") << 2 << 999 << 1 << 1 << 1 << 999 << "Береговой"
                                             << "" << true;
}

void TestExport::startFromTheSettings()
{
    QFETCH(int, type);
    QFETCH(int, code);
    QFETCH(int, district);
    QFETCH(int, mode);
    QFETCH(int, subjectDistrict);
    QFETCH(int, institution);
    QFETCH(QString, districtName);
    QFETCH(QString, institutionText);
    QFETCH(bool, wrong);
    // A copy of the shared settings, so the changes below never reach the installation.
    dict::Settings s = m_shared->settings();
    s.GLOBTIPUSER = type;
    s.GLOBKODUSER = code;
    s.GLOBCODREG = district;
    const exchange::ExportStart start = exchange::exportStart(s);
    QCOMPARE(start.subject.mode, mode);
    QCOMPARE(start.subject.district, subjectDistrict);
    QCOMPARE(start.subject.institution, institution);
    QCOMPARE(start.districtName, districtName);
    QCOMPARE(start.institutionText, institutionText);
    QCOMPARE(start.settingsWrong, wrong);
}

void TestExport::foldersOffered()
{
    // Blanks around an entry are trimmed, empty entries are dropped, and the order of the
    // arguments is kept.
    QCOMPARE(exchange::exchangeFolders(" C:\\OBMEN\\ ", "", "A:\\"), QStringList({"C:\\OBMEN\\", "A:\\"}));
    QCOMPARE(exchange::exchangeFolders("", "D:\\", "A:\\"), QStringList({"D:\\", "A:\\"}));
    // folderPath turns backslashes into forward slashes and keeps the trailing one.
    QCOMPARE(exchange::folderPath("C:\\OBMEN\\2025\\"), QString("C:/OBMEN/2025/"));
    // A name that already ends in a backslash is left as it is; otherwise the native separator is
    // appended.
    QCOMPARE(exchange::withSeparator("obmen\\"), QString("obmen\\"));
    QVERIFY(exchange::withSeparator("obmen").endsWith(QDir::separator()));

    TempFolder dir;
    // Without a setting in the folder, a non-empty default is still offered.
    QVERIFY(!exchange::defaultExchangeFolder(dir.path()).isEmpty());
    {
        // The store lives only in this block, so it is gone before the folder is asked for again.
        platform::IniStore ini(dir.filePath("kelvaro.INI"));
        ini.setValue("Exchange", "Folder", "/media/flash/");
    }
    QCOMPARE(exchange::defaultExchangeFolder(dir.path()), QString("/media/flash/"));
    // The shared installation's settings name no folders, which gives two empty entries rather
    // than an empty list.
    QCOMPARE(exchange::settingsFolders(m_shared->path()), QStringList({"", ""}));
}

QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"
