// A program killed in the middle of an import or an export: the receiving form file keeps its
// old reports whole, and no exchange file stands under its final name half-written.
//
// The test starts itself again as the child that does the work ("--child import|export ...")
// and kills it in its transaction: the import before its first spill into the form file and
// after it (see KilledWriter.h), the export once the journal of the file it writes is there.

#include "ImportFixture.h"
#include "controls/BatchFixture.h"
#include "exchange/ExportOtchet.h"
#include "exchange/ImportOtchet.h"
#include "support/KilledWriter.h"
#include "support/MessageDouble.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>
#include <cstring>

using importfixture::reports;

namespace {

constexpr int BigInstitutions = 1500; // of 150 rows each: an export that lasts
constexpr int LoadInstitutions = 200; // a load that spills its cache into the form file
constexpr int Rows = 150;

// Writes a big file of district 1: the institutions 101, 102 and 1002.., values from `base` on.
template <class R> void writeBig(const QString& path, int base, int institutions = BigInstitutions)
{
    platform::Table<R> t(path);
    t.open();
    platform::Transaction tx(t);
    R r;
    r.CODREG = 1;
    for (int u = 0; u < institutions; ++u)
        for (int row = 1; row <= Rows; ++row) {
            r.CODUCH = u < 2 ? 101 + u : 1000 + u;
            r.CODTAB = 1000;
            r.UNICODSTR = row;
            for (int c = 0; c < 30; ++c)
                r.DATA[c] = base + u + row + c;
            t.add(r);
        }
    tx.commit();
    t.close();
}

int childImport(const QString& program, const QString& folder)
{
    spillEarly();
    MessageDouble yes; // "ДА" to every question
    const YearFiles year = SetYearFileNames(program, 2025);
    platform::Progress progress;
    exchange::ImportScan scan = exchange::scanImportFolder(folder, year, progress);
    for (exchange::ImportFile& f : scan.files)
        f.MARK = 1;
    exchange::ImportTarget all;
    all.mode = exchange::ImportTarget::AllInstitutions;
    all.CODREG = scan.commonDistrict;
    exchange::loadImportFiles(scan, all, year, progress);
    return 0;
}

int childExport(const QString& program, const QString& target)
{
    platform::Progress progress;
    exchange::writeExchangeFile(SetYearFileNames(program, 2025).otchetPath(12), target,
                                {exchange::WholeRegion, 0, 0}, progress);
    return 0;
}

// Starts the child and kills it once `started` holds; false when the child ended first.
bool killMidway(const QStringList& arguments, const std::function<bool()>& started)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForStarted())
        return false;
    QElapsedTimer timer;
    timer.start();
    while (!started())
        if (child.waitForFinished(1) || timer.elapsed() > 60000)
            return false;
    child.kill();
    child.waitForFinished();
    return true;
}

} // namespace

class TestCrashSafety : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void importKilledKeepsTheOldReports_data();
    void importKilledKeepsTheOldReports();
    void exportKilledLeavesNoFileUnderItsName();
};

void TestCrashSafety::importKilledKeepsTheOldReports_data()
{
    QTest::addColumn<KillMoment>("moment");
    QTest::newRow("before its first spill") << KillMoment::BeforeSpill;
    QTest::newRow("after its first spill") << KillMoment::AfterSpill;
}

void TestCrashSafety::importKilledKeepsTheOldReports()
{
    QFETCH(KillMoment, moment);
    batchfixture::Installation inst;
    TempFolder folder;
    // 101 and 102 have reports: the load deletes them, then adds the file's many records.
    const QString f12 = inst.year() + "/F0012.dat";
    writeBig<dict::Otchet2>(folder.filePath("R0015012.dat"), 1, LoadInstitutions);
    const QStringList before = reports(f12);
    const QString missed = killWriterAt(f12, moment, {"--child", "import", inst.path(), folder.path()});
    QVERIFY2(missed.isEmpty(), qPrintable(missed));
    // The old reports are there, whole and checked, from a read-only open on.
    const QString read = readBackAfterKill(dict::otchet::layout(), f12);
    QVERIFY2(read.isEmpty(), qPrintable(read));
    QCOMPARE(reports(f12), before);
}

void TestCrashSafety::exportKilledLeavesNoFileUnderItsName()
{
    batchfixture::Installation inst;
    // A big report-data file for the export to copy.
    const QString f12 = inst.year() + "/F0012.dat";
    QVERIFY(QFile::remove(f12));
    writeBig<dict::otchet>(f12, 0);
    TempFolder folder;
    for (bool earlierFile : {false, true}) {
        const QString target = folder.filePath("00355012.dat");
        QByteArray old;
        if (earlierFile) {
            importfixture::writeExchange(target, {"1 101 1000 1 1"});
            old = folder.readFile("00355012.dat");
        }
        const QString temporary = exchange::temporaryName(target);
        QVERIFY(killMidway({"--child", "export", inst.path(), target},
                           [&] { return QFile::exists(temporary + "-journal"); }));
        if (earlierFile)
            QCOMPARE(folder.readFile("00355012.dat"), old); // the earlier file, untouched
        else
            QVERIFY(!QFile::exists(target));
        // The next export replaces what the killed one left.
        platform::Progress progress;
        QCOMPARE(exchange::writeExchangeFile(f12, target, {exchange::WholeRegion, 0, 0}, progress),
                 qint64(BigInstitutions) * Rows);
        QVERIFY(!QFile::exists(temporary));
        QFile::remove(target);
    }
}

int main(int argc, char* argv[])
{
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0) {
        QCoreApplication app(argc, argv);
        const QString what = QString::fromLocal8Bit(argv[2]);
        const QString a = QString::fromLocal8Bit(argv[3]), b = QString::fromLocal8Bit(argv[4]);
        return what == QLatin1String("import") ? childImport(a, b) : childExport(a, b);
    }
    QCoreApplication app(argc, argv);
    TestCrashSafety test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashsafety.moc"
