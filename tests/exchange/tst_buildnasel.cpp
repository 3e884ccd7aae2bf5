// The derived whole-population forms: the columns each year sums, the tables that take part,
// and the build as a whole, which replaces the target only when it succeeded.

#include "MaintFixture.h"
#include "entry/EditLock.h"
#include "exchange/BuildNasel.h"
#include "platform/Progress.h"
#include "support/MessageDouble.h"

#include <QtTest>

using namespace exchange;
using namespace maintfixture;

namespace {

// A source record whose value in column i is the column's number times `scale`.
dict::otchet numbered(int institution, int table, int row, int scale)
{
    // Every record is in district 1; DATA[i] is (i + 1) * scale, so scale 10 gives 10, 20 and so
    // on up to 300.
    dict::otchet r;
    r.CODREG = 1;
    r.CODUCH = institution;
    r.CODTAB = platform::Decimal(table);
    r.UNICODSTR = row;
    for (int i = 0; i < 30; ++i)
        r.DATA[i] = platform::Decimal((i + 1) * scale);
    return r;
}

// Both sources hold row 7 of table 2000 for institution 101; the target is expected as table 4000,
// with 15 = 10 + 5 from the first columns.
const char* const F121 =
    "table otchet\nCODREG|CODUCH|CODTAB|UNICODSTR|DATA1|DATA5|DATA6|DATA9\n1|101|2000|7|10|2|3|1\n";
const char* const F122 =
    "table otchet\nCODREG|CODUCH|CODTAB|UNICODSTR|DATA1|DATA4|DATA5|DATA10\n1|101|2000|7|5|1|1|0\n";

NaselResult build(const Installation& inst, int year, NaselForm option, bool allowed = true)
{
    platform::Progress progress;
    return BuildNasel(
        inst.settings(year), year, option, [allowed](int) { return allowed; }, progress);
}

} // namespace

class TstBuildNasel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void workedExample();
    void columnsOfEachYear_data();
    void columnsOfEachYear();
    void otherTablesUpTo2014();
    void secondBuildGivesTheSameFile();
    void missingSourceAsked();
    void failedBuildKeepsOldTarget();
    void lockedOrClosedYearBuildsNothing();
    void unreadableLockFileBuildsNothing();
};

void TstBuildNasel::workedExample()
{
    Installation inst({2016});
    inst.table("2016/F0121.dat", F121);
    inst.table("2016/F0122.dat", F122);
    MessageDouble boxes;
    const NaselResult r = build(inst, 2016, NaselForm::Children);
    QVERIFY(r.built);
    QVERIFY(boxes.texts().isEmpty());
    // One record is read from each of forms 121 and 122, and none from 123, which is absent.
    QCOMPARE(r.read, (std::array<int, 3>{1, 1, 0}));
    QCOMPARE(texts(inst.records("2016/F0128.dat")), QStringList{"1/101/4000/7: 15 3 4 1"});
    // Children writes F0128 only; F0129 is not made.
    QVERIFY(!inst.exists("2016/F0129.dat"));
}

// Each source's row 5 holds i * scale in column i (scale 1 for 121, 10 for 122, 100 for 123);
// the row is in table 1000 of every source.
void TstBuildNasel::columnsOfEachYear_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("record");
    // From 2016, 345 = 5 + 40 + 300: column 5 of 121, column 4 of 122, column 3 of 123; 909 = 9 +
    // 900 takes nothing from 122.
    QTest::newRow("from 2016") << 2016 << "1/101/4000/5: 111 345 456 909";
    // In 2015 the second sum starts at column 3 of 121: 343 = 3 + 40 + 300.
    QTest::newRow("2015") << 2015 << "1/101/4000/5: 111 343 454 907";
    QTest::newRow("2014")
        << 2014
        << "1/101/4000/5: 111 232 353 464 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 "
           "25 26 27 28 29 30";
    QTest::newRow("2013")
        << 2013
        << "1/101/4000/5: 111 232 353 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 "
           "26 27 28 29 30";
}

void TstBuildNasel::columnsOfEachYear()
{
    QFETCH(int, year);
    QFETCH(QString, record);
    NaselSources s;
    s.f121 = {numbered(101, 1000, 5, 1)};
    s.f122 = {numbered(101, 1000, 5, 10)};
    s.f123 = {numbered(101, 1000, 5, 100)};
    // buildNaselRecords does the computation alone, with no files, locks or messages.
    QCOMPARE(texts(buildNaselRecords(year, NaselForm::All, s)), QStringList{record});
}

// Up to 2014 tables other than 1000 to 3000 keep their code and take part; from 2015 they
// are left out. A row only a later source has is made from it.
void TstBuildNasel::otherTablesUpTo2014()
{
    NaselSources s;
    s.f121 = {numbered(101, 5000, 8, 1), numbered(101, 3000, 9, 1)};
    s.f122 = {numbered(101, 5000, 8, 10), numbered(102, 2000, 9, 10)};
    // In 2014 table 5000 keeps its code and sums per column, 11 = 1 + 10, while table 3000 becomes
    // 4000; in 2015 table 5000 is gone.
    QCOMPARE(texts(buildNaselRecords(2014, NaselForm::Children, s)),
             (QStringList{
                 "1/101/5000/8: 11 32 53 64 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 "
                 "27 28 29 30",
                 "1/101/4000/9: 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 "
                 "29 30",
                 "1/102/4000/9: 10 30 50 60"}));
    QCOMPARE(texts(buildNaselRecords(2015, NaselForm::Children, s)),
             (QStringList{"1/101/4000/9: 1 3 4 7", "1/102/4000/9: 10 40 50 100"}));
}

void TstBuildNasel::secondBuildGivesTheSameFile()
{
    Installation inst({2016});
    inst.table("2016/F0121.dat", F121);
    inst.table("2016/F0122.dat", F122);
    inst.table("2016/F0123.dat", "table otchet\nCODREG|CODUCH|CODTAB|UNICODSTR|DATA1\n2|201|3000|7|4\n");
    // The earlier record of institution 102 in F0129 is replaced, not kept beside the new ones.
    inst.table("2016/F0129.dat", "table otchet\nCODREG|CODUCH|CODTAB|UNICODSTR|DATA1\n1|102|4000|1|99\n");
    MessageDouble boxes;
    build(inst, 2016, NaselForm::All);
    const QStringList first = texts(inst.records("2016/F0129.dat"));
    QCOMPARE(first, (QStringList{"1/101/4000/7: 15 3 4 1", "2/201/4000/7: 4"}));
    build(inst, 2016, NaselForm::All);
    QCOMPARE(texts(inst.records("2016/F0129.dat")), first);
    // Only the target file remains, with nothing beside it.
    QCOMPARE(QDir(inst.file("2016")).entryList({"F0129*"}), QStringList{"F0129.dat"});
}

void TstBuildNasel::missingSourceAsked()
{
    Installation inst({2016});
    inst.table("2016/F0121.dat", F121);
    inst.table("2016/F0122.dat", F122);
    inst.table("2016/F0129.dat", "table otchet\nCODREG|CODUCH|CODTAB|UNICODSTR|DATA1\n1|102|4000|1|99\n");
    const QByteArray before = inst.readFile("2016/F0129.dat");
    MessageDouble boxes({2});
    QVERIFY(!build(inst, 2016, NaselForm::All).built);
    QCOMPARE(boxes.count(), 1);
    QVERIFY(boxes.texts()[0].contains("формы 123"));
    // The target is unchanged byte for byte after the refused build.
    QCOMPARE(inst.readFile("2016/F0129.dat"), before);

    boxes.script({1});
    QVERIFY(build(inst, 2016, NaselForm::All).built);
    QCOMPARE(texts(inst.records("2016/F0129.dat")), QStringList{"1/101/4000/7: 15 3 4 1"});
}

// A sum past the field fails the build: the old target stays as it was, nothing is left beside it.
void TstBuildNasel::failedBuildKeepsOldTarget()
{
    Installation inst({2016});
    // 9999999999999 + 1 goes past the field, per the comment above.
    inst.table("2016/F0121.dat",
               "table otchet\nCODREG|CODUCH|CODTAB|UNICODSTR|DATA1\n1|101|1000|7|9999999999999\n");
    inst.table("2016/F0122.dat", "table otchet\nCODREG|CODUCH|CODTAB|UNICODSTR|DATA1\n1|101|1000|7|1\n");
    inst.table("2016/F0128.dat", "table otchet\nCODREG|CODUCH|CODTAB|UNICODSTR|DATA1\n1|102|4000|1|99\n");
    const QByteArray before = inst.readFile("2016/F0128.dat");
    MessageDouble boxes;
    QVERIFY(!build(inst, 2016, NaselForm::Children).built);
    QCOMPARE(boxes.count(), 1);
    QVERIFY(boxes.texts()[0].startsWith("База формы 128 не создана, прежний файл оставлен"));
    QCOMPARE(inst.readFile("2016/F0128.dat"), before);
    QCOMPARE(QDir(inst.file("2016")).entryList({"F0128*"}), QStringList{"F0128.dat"});
}

void TstBuildNasel::lockedOrClosedYearBuildsNothing()
{
    Installation inst({2016});
    inst.table("2016/F0121.dat", F121);
    inst.table("2016/F0122.dat", F122);
    entry::EditLock lock(inst.path());
    // The lock taken here for form 128 stops the Children build, and no target is made.
    QVERIFY(lock.take(2016, 102, 128));
    MessageDouble boxes({1});
    QVERIFY(!build(inst, 2016, NaselForm::Children).built);
    QCOMPARE(boxes.texts(), QStringList{platform::messageText(entry::LockMessage)});
    QVERIFY(!inst.exists("2016/F0128.dat"));

    // The lock of another form does not stop the build.
    boxes.clear();
    // Building All makes F0129, whose form is not locked.
    QVERIFY(build(inst, 2016, NaselForm::All).built);
    boxes.clear();
    lock.release();
    // With the lock released, a refusal from the callback still stops the build.
    QVERIFY(!build(inst, 2016, NaselForm::Children, false).built);
    QCOMPARE(boxes.texts(), QStringList{"Отчеты за 2016 год закрыты паролем: база формы 128 не создана"});
    QVERIFY(!inst.exists("2016/F0128.dat"));
}

// The entries' lock file is read before anything is built; when it cannot be, the build
// says why and makes nothing.
void TstBuildNasel::unreadableLockFileBuildsNothing()
{
    Installation inst({2016});
    inst.table("2016/F0121.dat", F121);
    inst.table("2016/F0122.dat", F122);
    const QByteArray damaged("not a table file at all");
    // The lock file is replaced by bytes that are no table file, so it fails to open before any
    // target is touched.
    inst.write("WWOD.DAT", damaged);
    MessageDouble boxes;
    QVERIFY(!build(inst, 2016, NaselForm::Children).built);
    QCOMPARE(boxes.count(), 1);
    const QString shown = "База формы 128 не создана, прежний файл оставлен.\nФайл повреждён или не является "
                          "файлом этой таблицы.\nТаблица: WWOD\nФайл: " +
                          QDir::toNativeSeparators(inst.file("WWOD.DAT")) + "\nКод ошибки: 36";
    QVERIFY2(boxes.texts()[0].startsWith(shown), qPrintable(boxes.texts()[0]));
    // The damaged lock file is left as it was.
    QCOMPARE(inst.readFile("WWOD.DAT"), damaged);
    QCOMPARE(QDir(inst.file("2016")).entryList({"F0128*"}), QStringList{});
}

// Runs under QTEST_GUILESS_MAIN, which makes a QCoreApplication rather than a widget application.
QTEST_GUILESS_MAIN(TstBuildNasel)
#include "tst_buildnasel.moc"
