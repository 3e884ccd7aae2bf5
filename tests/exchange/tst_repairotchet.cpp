// The repair of one form's report data: what it deletes and mends, the question before it
// deletes, the file that keeps the deleted records, and the cases in which it changes
// nothing at all.

#include "MaintFixture.h"
#include "exchange/RepairOtchet.h"
#include "platform/Progress.h"
#include "support/ActOnBox.h"
#include "support/MessageDouble.h"

#include <QtTest>

using namespace exchange;
using namespace maintfixture;

namespace {

// Institution 0; row 99 that form 12 does not have; a table code of 0; a sound record.
const char* const ThreeDefects = R"(table otchet
CODREG|CODUCH|CODTAB|UNICODSTR|DATA1
1|0|1000|1|4
1|101|1000|99|5
1|101|0|2|6
1|101|1000|3|7
)";

// Runs the repair on the 2015 folder of the installation with a fresh progress object; the message
// double in scope answers its boxes.
RepairResult repair(const Installation& inst, int form)
{
    platform::Progress progress;
    return RepairOtchetBase(SetYearFileNames(inst.path(), 2015), form, progress);
}

} // namespace

class TstRepairOtchet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void threeDefects();
    void twoFixesOnOneRecord();
    void nothingToRepair();
    void declinedChangesNothing();
    void stopsBeforeAnyChange_data();
    void stopsBeforeAnyChange();
    void nextRepairReplacesKeptRecords();
    void fileChangedUnderTheQuestion_data();
    void fileChangedUnderTheQuestion();
};

void TstRepairOtchet::threeDefects()
{
    Installation inst({2015});
    inst.table("2015/F0012.dat", ThreeDefects);
    // The first button answers the question before deleting, so the repair goes ahead.
    MessageDouble boxes({1});
    const RepairResult r = repair(inst, 12);
    QCOMPARE(r.state, RepairResult::Repaired);
    QCOMPARE(boxes.count(), 2);
    // The question lists each kind of defect with its count before anything is changed.
    QVERIFY(
        boxes.texts()[0].contains("записей с нулевым кодом ЛПУ: 1\nзаписей строк, которых нет в справочнике "
                                  "строк: 1\nисправлений кода таблицы и района: 1"));
    QCOMPARE(boxes.texts()[1], QStringLiteral("Исправлено ошибок 3"));
    // The report lists row 99 that was not found in the row list and the count of records deleted
    // for institution 0.
    QCOMPARE(r.report, QStringLiteral("OTC:UniCodStr=,99, удалено 1 записей с нулевым кодом ЛПУ"));
    // Record 2 is mended to table 1000 and record 3 stays as it was; the two other records are
    // gone.
    QCOMPARE(texts(inst.records("2015/F0012.dat")), (QStringList{"1/101/1000/2: 6", "1/101/1000/3: 7"}));
    // The deleted records are kept beside the file, where no form-file mask finds them.
    QCOMPARE(texts(inst.records("2015/F0012.del")), (QStringList{"1/0/1000/1: 4", "1/101/1000/99: 5"}));
    // The .del file lies beside the form file but is not matched by "F0*.dat".
    QCOMPARE(QDir(inst.file("2015")).entryList({"F0*.dat"}), QStringList{"F0012.dat"});
}

void TstRepairOtchet::twoFixesOnOneRecord()
{
    Installation inst({2015});
    inst.table("2015/F0012.dat",
               "table otchet\nCODREG|CODUCH|CODTAB|UNICODSTR|DATA1\n2|101|0|10|5\n9|777|1000|1|3\n");
    MessageDouble boxes;
    // Strict mode makes any unscripted box a failure. The one scripted answer covers the result
    // box alone, so no question comes when nothing is to be deleted.
    boxes.setStrict(true);
    boxes.script({1});
    const RepairResult r = repair(inst, 12);
    QCOMPARE(boxes.texts(), QStringList{"Исправлено ошибок 2"});
    // Both fixes land on the same record, which ends with district 1 and table 2000.
    QCOMPARE(r.counts.tableCodes, 1);
    QCOMPARE(r.counts.districts, 1);
    // The report carries the row list prefix with no row after it.
    QCOMPARE(r.report, QStringLiteral("OTC:UniCodStr="));
    // An institution the table does not know keeps its district.
    QCOMPARE(texts(inst.records("2015/F0012.dat")), (QStringList{"1/101/2000/10: 5", "9/777/1000/1: 3"}));
    // Nothing was deleted, so no file of deleted records is made.
    QVERIFY(!inst.exists("2015/F0012.del"));
}

void TstRepairOtchet::nothingToRepair()
{
    Installation inst({2015});
    inst.table("2015/F0012.dat", "table otchet\nCODREG|CODUCH|CODTAB|UNICODSTR|DATA1\n1|101|1000|1|5\n");
    const QByteArray before = inst.readFile("2015/F0012.dat");
    MessageDouble boxes;
    QCOMPARE(repair(inst, 12).state, RepairResult::NothingToRepair);
    // The only box says there are no errors, and the file's bytes stay the same.
    QCOMPARE(boxes.texts(), QStringList{"Ошибок нет"});
    QCOMPARE(inst.readFile("2015/F0012.dat"), before);
}

void TstRepairOtchet::declinedChangesNothing()
{
    Installation inst({2015});
    inst.table("2015/F0012.dat", ThreeDefects);
    const QByteArray before = inst.readFile("2015/F0012.dat");
    // The second button declines. After the question no other box follows, the file keeps its
    // bytes and no .del appears.
    MessageDouble boxes({2});
    QCOMPARE(repair(inst, 12).state, RepairResult::Declined);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(inst.readFile("2015/F0012.dat"), before);
    QVERIFY(!inst.exists("2015/F0012.del"));
}

// A repair believes the row list and the institution table only when both could have their
// keys rebuilt and the row list describes the form; else it deletes nothing.
void TstRepairOtchet::stopsBeforeAnyChange_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");
    // Form 0 stops at the form check.
    QTest::newRow("form 0") << 0 << ""
                            << "Форма ?";
    // Form 30's file has the same defects, but the row list has no rows for it.
    QTest::newRow("rows of another form only") << 30 << ""
                                               << "В справочнике строк";
    QTest::newRow("row list damaged") << 12 << "2015/Stroka.dat"
                                      << "где stroka ?errorcode()=36";
    QTest::newRow("no institution table") << 12 << "BOLN.DAT"
                                          << "где boln ?errorcode()=2";
}

void TstRepairOtchet::stopsBeforeAnyChange()
{
    QFETCH(int, form);
    QFETCH(QString, damage);
    QFETCH(QString, message);
    Installation inst({2015});
    inst.table("2015/F0012.dat", ThreeDefects);
    // Both form files hold defects, so a repair that went ahead for either one would change its
    // bytes.
    inst.table("2015/F0030.dat", ThreeDefects);
    if (damage == QLatin1String("BOLN.DAT"))
        QFile::remove(inst.file(damage));
    else if (!damage.isEmpty())
        inst.write(damage, "damaged beyond repair");
    const QByteArray f12 = inst.readFile("2015/F0012.dat"), f30 = inst.readFile("2015/F0030.dat");
    MessageDouble boxes;
    // Each case stops with one box, whose text starts with the row's message.
    QCOMPARE(repair(inst, form).state, RepairResult::Stopped);
    QCOMPARE(boxes.count(), 1);
    QVERIFY2(boxes.texts()[0].startsWith(message), qPrintable(boxes.texts()[0]));
    QCOMPARE(inst.readFile("2015/F0012.dat"), f12);
    QCOMPARE(inst.readFile("2015/F0030.dat"), f30);
    // No case may leave a file of deleted records in the year folder.
    QVERIFY(QDir(inst.file("2015")).entryList({"*.del"}).isEmpty());
}

void TstRepairOtchet::nextRepairReplacesKeptRecords()
{
    Installation inst({2015});
    inst.table("2015/F0012.dat", ThreeDefects);
    MessageDouble boxes;
    // The first repair writes F0012.del with two records.
    repair(inst, 12);
    inst.table("2015/F0012.dat", "table otchet\nCODREG|CODUCH|CODTAB|UNICODSTR|DATA1\n1|101|1000|55|8\n");
    repair(inst, 12);
    // The second repair's deleted record takes the place of the first repair's two: the .del holds
    // only what the last repair deleted.
    QCOMPARE(texts(inst.records("2015/F0012.del")), QStringList{"1/101/1000/55: 8"});
    QVERIFY(inst.records("2015/F0012.dat").empty());
    // The form file is left empty, and no file named F0012.del.new remains.
    QVERIFY(!inst.exists("2015/F0012.del.new"));
}

// The file is opened again for the changes: gone or damaged by then, it is reported, and
// neither it nor the file of deleted records is made.
void TstRepairOtchet::fileChangedUnderTheQuestion_data()
{
    QTest::addColumn<QByteArray>("replacement"); // empty: the file is removed
    QTest::addColumn<QString>("error");
    QTest::newRow("removed") << QByteArray()
                             << "Файл таблицы не найден.\nТаблица: otchet\nФайл: %1\nКод ошибки: 2";
    QTest::newRow("damaged") << QByteArray("damaged beyond repair")
                             << "Файл повреждён или не является файлом этой таблицы.\nТаблица: otchet\nФайл: "
                                "%1\nКод ошибки: 36";
}

void TstRepairOtchet::fileChangedUnderTheQuestion()
{
    QFETCH(QByteArray, replacement);
    QFETCH(QString, error);
    Installation inst({2015});
    inst.table("2015/F0012.dat", ThreeDefects);
    // The file is removed, or replaced, only while the question before deleting is on screen. This
    // imitates a change between the first read and the reopening for the changes.
    ActOnBox boxes([&](const QString& text) {
        if (!text.endsWith("Исправить базу?"))
            return;
        QVERIFY(QFile::remove(inst.file("2015/F0012.dat")));
        if (!replacement.isEmpty())
            inst.write("2015/F0012.dat", replacement);
    });
    QCOMPARE(repair(inst, 12).state, RepairResult::Stopped);
    // Two boxes come: the question and the error met when the file is opened again.
    QCOMPARE(boxes.count(), 2);
    // The error text names the table and the file with native separators.
    const QString shown = error.arg(QDir::toNativeSeparators(inst.file("2015/F0012.dat")));
    QVERIFY2(boxes.texts()[1].startsWith(shown), qPrintable(boxes.texts()[1]));
    // A replacement file is left with exactly the bytes written into it.
    QCOMPARE(inst.exists("2015/F0012.dat"), !replacement.isEmpty());
    if (!replacement.isEmpty())
        QCOMPARE(inst.readFile("2015/F0012.dat"), replacement);
    // Neither F0012.del nor any file whose name starts with it is left behind.
    QVERIFY(QDir(inst.file("2015")).entryList({"F0012.del*"}).isEmpty());
}

QTEST_GUILESS_MAIN(TstRepairOtchet)
#include "tst_repairotchet.moc"
