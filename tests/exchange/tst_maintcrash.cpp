// Each writer of the maintenance procedures killed in the middle of its work leaves every
// file it touches as it was, read first by a read-only open; the derived form, built again,
// and the converter, run again, complete the folder.
//
// The test program runs itself as the writer ("--writer <kind> <program folder>"), and the
// test kills it in the transaction of the file being written, before its first spill into
// the file and after it (see KilledWriter.h).

#include "MaintFixture.h"
#include "data/OldLayouts.h"
#include "exchange/BuildNasel.h"
#include "exchange/Convert2015.h"
#include "exchange/ImportDbf.h"
#include "exchange/RepairOtchet.h"
#include "platform/Progress.h"
#include "support/KilledWriter.h"
#include "support/MessageDouble.h"

#include <QCoreApplication>
#include <QtTest>

using namespace exchange;
using namespace maintfixture;

namespace {

// Row count for every generated form, report and DBF; the rebuild and conversion checks compare
// record counts with it.
constexpr int Rows = 20000;

// One report record of district 1 with `value` in the first data column. Its text form, as the
// checks below use it, is district/institution/table/row: value; for example record(0, 1000, 1, 5)
// reads "1/0/1000/1: 5".
dict::otchet record(int institution, int table, int row, int value)
{
    dict::otchet r;
    r.CODREG = 1;
    r.CODUCH = institution;
    r.CODTAB = platform::Decimal(table);
    r.UNICODSTR = row;
    r.DATA[0] = platform::Decimal(value);
    return r;
}

// Rows 1 to Rows of one institution and table, each valued row times scale; with scale 2, row 3
// holds 6.
std::vector<dict::otchet> records(int institution, int table, int scale)
{
    std::vector<dict::otchet> all;
    for (int i = 1; i <= Rows; ++i)
        all.push_back(record(institution, table, i, i * scale));
    return all;
}

// Form 12 with as many rows as the files hold.
void manyRows(const Installation& inst, const QString& year)
{
    // Gives form 12 a row description for each row code 1 to Rows, so every generated record has a
    // row its form knows.
    std::vector<dict::stroka> rows;
    for (int i = 1; i <= Rows; ++i) {
        dict::stroka s;
        s.UNICOD = i;
        s.CODFORM = platform::Decimal(12);
        s.CODTABL = platform::Decimal(1000);
        s.NUMBER = i;
        s.CODSTR = QString::number(i);
        rows.push_back(s);
    }
    inst.removeTable(year + "/Stroka.dat");
    inst.writeRecords(year + "/Stroka.dat", rows);
}

// Body of the child process. Each kind runs one maintenance writer on `folder` for working year
// 2015, and the parent kills it partway through. Reaching the return means the writer finished
// without being killed.
int runWriter(const QString& kind, const QString& folder)
{
    // Called before any writer starts, so that the spill moments the parent waits for come while
    // the write is still under way.
    spillEarly();
    dict::Settings settings;
    settings.programFolder = folder;
    settings.GLOBYEAR = 2015;
    platform::Progress progress;
    if (kind == QLatin1String("dbf")) {
        // Answer 2 to the question about the institution's existing report, so the writer replaces
        // it.
        MessageDouble boxes({2}); // replace the old report
        DbfImportSession session(settings, {});
        std::vector<DbfFileEntry> files = scanDbfFiles(QDir(folder).filePath("import"), 2015);
        // Only the first DBF found under "import" is loaded.
        files.front().mark = true;
        session.load(files, {1, QStringLiteral("Береговой"), 101, QStringLiteral("101")}, &progress);
    } else if (kind == QLatin1String("repair")) {
        MessageDouble boxes({1});
        RepairOtchetBase(SetYearFileNames(folder, 2015), 12, progress);
    } else if (kind == QLatin1String("nasel")) {
        MessageDouble boxes;
        BuildNasel(settings, 2015, NaselForm::Children, {}, progress);
    } else if (kind == QLatin1String("convert")) {
        MessageDouble boxes;
        // The converter starts from the check of the old 2013 folder, as a user would.
        ConvertCheck c = CheckFormat2015(folder, 2013);
        RunConvert2015(c, progress);
    }
    return 0;
}

// Kills the writer of `kind` at `moment` of its transaction on `file` (of the installation).
QString killWriting(const QString& kind, const Installation& inst, const QString& file, KillMoment moment)
{
    // Starts this same program with "--writer kind folder", which main routes to runWriter.
    // Returns a description when the kill at `moment` on `file` did not happen, or empty when it
    // did; every test requires empty.
    return killWriterAt(inst.file(file), moment, {QStringLiteral("--writer"), kind, inst.path()});
}

// Runs each crash test twice, once for each kill moment.
void moments()
{
    QTest::addColumn<KillMoment>("moment");
    QTest::newRow("before its first spill") << KillMoment::BeforeSpill;
    QTest::newRow("after its first spill") << KillMoment::AfterSpill;
}

} // namespace

class TstMaintCrash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dbfImportKilled_data() { moments(); }
    void dbfImportKilled();
    void repairKilled_data() { moments(); }
    void repairKilled();
    void derivedFormKilled_data() { moments(); }
    void derivedFormKilled();
    void converterKilledThenCompleted_data() { moments(); }
    void converterKilledThenCompleted();
};

// The report file holds one record of institution 101, and the DBF brings Rows rows of form 12.
// Whenever the kill comes, the file must still open read-only and hold exactly its old record.
void TstMaintCrash::dbfImportKilled()
{
    QFETCH(KillMoment, moment);
    Installation inst({2015});
    manyRows(inst, "2015");
    inst.table("2015/F0012.dat", "table otchet\nCODREG|CODUCH|CODTAB|UNICODSTR|DATA1\n1|101|1000|1|7\n");
    std::vector<DbfRowText> rows;
    for (int i = 1; i <= Rows; ++i)
        rows.push_back({"12", QByteArray::number(i), {QByteArray::number(i)}});
    inst.dbf("import/otchet2015.dbf", dbfRows(30, rows));
    const QStringList before = texts(inst.records("2015/F0012.dat"));

    const QString missed = killWriting("dbf", inst, "2015/F0012.dat", moment);
    QVERIFY2(missed.isEmpty(), qPrintable(missed));
    const QString read = readBackAfterKill(dict::otchet::layout(), inst.file("2015/F0012.dat"));
    QVERIFY2(read.isEmpty(), qPrintable(read));
    // Read in the order of the institution key, which must give the same records as the plain read
    // taken before the kill.
    QCOMPARE(texts(inst.records("2015/F0012.dat", dict::otchet::KEYCODUCH)), before);
}

void TstMaintCrash::repairKilled()
{
    QFETCH(KillMoment, moment);
    Installation inst({2015});
    manyRows(inst, "2015");
    // Rows records of institution 101 in table 0, plus one record with institution code 0, which
    // the repair removes.
    std::vector<dict::otchet> stored = records(101, 0, 1);
    stored.push_back(record(0, 1000, 1, 5));
    inst.removeTable("2015/F0012.dat");
    inst.writeRecords("2015/F0012.dat", stored);
    const QStringList before = texts(inst.records("2015/F0012.dat"));

    const QString missed = killWriting("repair", inst, "2015/F0012.dat", moment);
    QVERIFY2(missed.isEmpty(), qPrintable(missed));
    const QString read = readBackAfterKill(dict::otchet::layout(), inst.file("2015/F0012.dat"));
    QVERIFY2(read.isEmpty(), qPrintable(read));
    QCOMPARE(texts(inst.records("2015/F0012.dat")), before);
    // A deletion file may or may not exist, depending on when the kill came. If it exists, it
    // holds only the removed zero-institution record.
    if (inst.exists("2015/F0012.del"))
        QCOMPARE(texts(inst.records("2015/F0012.del")), QStringList{"1/0/1000/1: 5"});
}

void TstMaintCrash::derivedFormKilled()
{
    QFETCH(KillMoment, moment);
    Installation inst({2015});
    // Forms 121 and 122 are the sources of the children's form 128. That form starts with one
    // record of institution 102, which must survive a killed build.
    inst.writeRecords("2015/F0121.dat", records(101, 1000, 1));
    inst.writeRecords("2015/F0122.dat", records(101, 2000, 2));
    inst.table("2015/F0128.dat", "table otchet\nCODREG|CODUCH|CODTAB|UNICODSTR|DATA1\n1|102|4000|1|99\n");
    const QByteArray before = inst.readFile("2015/F0128.dat");

    // The build writes into F0128.dat.new, so that is the file the kill waits on. F0128.dat itself
    // must stay byte for byte as it was.
    const QString missed = killWriting("nasel", inst, "2015/F0128.dat.new", moment);
    QVERIFY2(missed.isEmpty(), qPrintable(missed));
    const QString read = readBackAfterKill(dict::otchet::layout(), inst.file("2015/F0128.dat"));
    QVERIFY2(read.isEmpty(), qPrintable(read));
    QCOMPARE(inst.readFile("2015/F0128.dat"), before);
    QCOMPARE(texts(inst.records("2015/F0128.dat")), QStringList{"1/102/4000/1: 99"});

    // The next build clears what the killed one left and completes.
    MessageDouble boxes;
    platform::Progress progress;
    QVERIFY(BuildNasel(inst.settings(), 2015, NaselForm::Children, {}, progress).built);
    QCOMPARE(inst.records("2015/F0128.dat").size(), std::size_t(Rows));
    // Besides the full form, only F0128.dat remains, so the rebuild has cleared the .new file the
    // killed build left.
    QCOMPARE(QDir(inst.file("2015")).entryList({"F0128*"}), QStringList{"F0128.dat"});
}

void TstMaintCrash::converterKilledThenCompleted()
{
    QFETCH(KillMoment, moment);
    Installation inst({2013});
    inst.table("2013/Forma", "table forma old\nUNICOD|NAME\n12|Сведения о числе заболеваний\n");
    inst.table("2013/Stroka.dat",
               "table stroka old\nUNICOD|CODFORM|CODTABL|NUMBER|CODSTR\n1|12|1000|1|1.0\n");
    std::vector<dict::OldOtchet> old;
    for (int i = 1; i <= Rows; ++i) {
        dict::OldOtchet r;
        r.CODREG = 1;
        r.CODUCH = 101;
        r.CODTAB = platform::Decimal(1000);
        r.UNICODSTR = i;
        // The old layout keeps the value in its 25th data column; the conversion must carry all
        // Rows records over.
        r.DATA[24] = platform::Decimal(i);
        old.push_back(r);
    }
    inst.writeRecords("2013/F0012.dat", old);
    inst.table("2013/F0030.dat", "table otchet old\nCODREG|CODUCH|CODTAB|UNICODSTR|DATA1\n1|101|1100|5|3\n");
    QMap<QString, QByteArray> originals;
    for (const char* n : {"Forma.DAT", "Stroka.dat", "F0012.dat", "F0030.dat"})
        originals[n] = inst.readFile(QStringLiteral("2013/") + n);

    // The converter writes F0012.dat.new, so that is the file the kill waits on.
    const QString missed = killWriting("convert", inst, "2013/F0012.dat.new", moment);
    QVERIFY2(missed.isEmpty(), qPrintable(missed));
    const QString read = readBackAfterKill(dict::OldOtchet::layout(), inst.file("2013/F0012.dat"));
    QVERIFY2(read.isEmpty(), qPrintable(read));
    // Every name holds the old file or the whole new one; a kept copy is the old file.
    for (auto it = originals.cbegin(); it != originals.cend(); ++it) {
        const QString name = "2013/" + it.key();
        const bool unchanged = inst.readFile(name) == it.value();
        if (!unchanged)
            QCOMPARE(inst.readFile("2013/Temp15/" + it.key()), it.value());
        if (inst.exists("2013/Temp15/" + it.key()))
            QCOMPARE(inst.readFile("2013/Temp15/" + it.key()), it.value());
    }
    // The kill comes while F0012 is being converted, so F0012 and the later F0030 still hold their
    // old contents.
    QCOMPARE(inst.readFile("2013/F0012.dat"), originals["F0012.dat"]);
    QCOMPARE(inst.readFile("2013/F0030.dat"), originals["F0030.dat"]);

    MessageDouble boxes;
    ConvertCheck c = CheckFormat2015(inst.path(), 2013);
    platform::Progress progress;
    // A second run over the same folder must finish and turn both directory tables into the new
    // format.
    QVERIFY(RunConvert2015(c, progress));
    const ConvertCheck done = CheckFormat2015(inst.path(), 2013);
    QVERIFY(!done.formaOld && !done.strokaOld);
    QCOMPARE(done.formaStatus, QStringLiteral("Forma.dat в папке 2013 в правильном формате"));
    for (const ConvertEntry& e : done.files)
        QCOMPARE(e.errorCode, 0);
    // Temp15 now holds a copy of every original file.
    for (auto it = originals.cbegin(); it != originals.cend(); ++it)
        QCOMPARE(inst.readFile("2013/Temp15/" + it.key()), it.value());
    QCOMPARE(inst.records("2013/F0012.dat").size(), std::size_t(Rows));
    // Only the four converted files remain among the folder's plain files; no .new file is left
    // behind.
    QCOMPARE(QDir(inst.file("2013")).entryList(QDir::Files),
             (QStringList{"F0012.dat", "F0030.dat", "Forma.DAT", "Stroka.dat"}));
}

int main(int argc, char** argv)
{
    // Exactly three arguments after "--writer" select the writer mode that killWriting starts. Any
    // other command line runs the tests.
    if (argc == 4 && qstrcmp(argv[1], "--writer") == 0) {
        QCoreApplication app(argc, argv);
        return runWriter(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    TstMaintCrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_maintcrash.moc"
