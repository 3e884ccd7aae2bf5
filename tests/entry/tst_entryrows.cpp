// Entry by rows: one row at a time written straight into the report-data file.

#include "EntryFixture.h"
#include "support/MessageDouble.h"
#include "support/ModalWindows.h"

#include "entry/EditLock.h"
#include "entry/EnterOtchetStrokaWindow.h"
#include "entry/RowEntry.h"
#include "platform/Table.h"

#include <QLineEdit>
#include <QTest>

using namespace entry;
using platform::Decimal;

namespace {

// Reads an institution's stored record for one row from the form's report-data file, looking it up
// by the institution-and-row key. Returns nullopt when there is no such record. The table is
// opened and closed on each call.
std::optional<dict::otchet> stored(const QString& inst, int institution, int rowId)
{
    platform::Table<dict::otchet> t(inst + "/2025/F0012.dat");
    t.open();
    dict::otchet r;
    r.CODUCH = institution;
    r.UNICODSTR = rowId;
    const bool found = t.get(dict::otchet::KEYCODUCH, r);
    t.close();
    return found ? std::optional(r) : std::nullopt;
}

} // namespace

class TestEntryRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowWithoutRecordIsAddedAsZeros();
    void valuesPastTheRowWindowAreKept();
    void rowCodesOnEightCharacters();
    void lockedReportIsWarned();
    void failedWriteIsReported();
    void rowWindowWritesOnF2();
    void otherInstitutionOntoALock_data();
    void otherInstitutionOntoALock();
};

void TestEntryRows::rowWithoutRecordIsAddedAsZeros()
{
    entryfixture::Installation inst;
    MessageDouble boxes;
    RowEntry e(inst.path(), entryfixture::choice101());
    QVERIFY(e.lock());
    QVERIFY(e.readTables());
    QVERIFY(e.chooseTable(0));
    QCOMPARE(e.columns(), 4);
    const RowValues v = e.readRow(2); // row 3.0 has no record
    // A row without a record reads as all zeros. Writing it creates the record with CODTAB 1000
    // and CODREG 1, and shows no box.
    QVERIFY(std::all_of(v.begin(), v.end(), [](Decimal d) { return d.isZero(); }));
    QVERIFY(e.writeRow(2, v));
    const auto r = stored(inst.path(), 101, 3);
    QVERIFY(r);
    QCOMPARE(r->CODTAB, Decimal(1000));
    QCOMPARE(r->CODREG, 1);
    QCOMPARE(boxes.count(), 0);
}

void TestEntryRows::valuesPastTheRowWindowAreKept()
{
    entryfixture::Installation inst;
    {
        // Before entry starts, the record of row 1.0 gets values in DATA[25] and DATA[29], beyond
        // the four columns the entry works with.
        platform::Table<dict::otchet> t(inst.path() + "/2025/F0012.dat");
        t.open();
        dict::otchet r;
        r.CODUCH = 101;
        r.UNICODSTR = 1;
        QVERIFY(t.get(dict::otchet::KEYCODUCH, r));
        r.DATA[25] = 26;
        r.DATA[29] = 30;
        t.put(r);
        t.close();
    }
    MessageDouble boxes;
    RowEntry e(inst.path(), entryfixture::choice101());
    QVERIFY(e.lock());
    QVERIFY(e.readTables());
    QVERIFY(e.chooseTable(0));
    RowValues v = e.readRow(0);
    QCOMPARE(v[0], Decimal(10));
    // 1.005 is stored rounded to two places, as 1.01. Column 2 keeps its 4 and the far values
    // stay, so writing a row replaces only the columns the entry shows.
    v[0] = Decimal::parse("1.005");
    QVERIFY(e.writeRow(0, v));
    const auto r = stored(inst.path(), 101, 1);
    QCOMPARE(r->DATA[0].toPlain(), QStringLiteral("1.01"));
    QCOMPARE(r->DATA[1], Decimal(4));
    QCOMPARE(r->DATA[25], Decimal(26));
    QCOMPARE(r->DATA[29], Decimal(30));
}

void TestEntryRows::rowCodesOnEightCharacters()
{
    entryfixture::Installation inst;
    {
        platform::Table<dict::stroka> t(inst.path() + "/2025/Stroka.dat");
        t.open();
        dict::stroka s;
        s.CODFORM = 12;
        s.UNICOD = 3;
        QVERIFY(t.get(dict::stroka::KEYUNICOD, s));
        // The row code now has eleven characters. findRow compares only the first eight, so both
        // 12.34567 and 12.345678ZZ find index 2.
        s.CODSTR = QStringLiteral("12.345678XY");
        t.put(s);
        t.close();
    }
    MessageDouble boxes;
    RowEntry e(inst.path(), entryfixture::choice101());
    QVERIFY(e.readTables());
    QVERIFY(e.chooseTable(0));
    QCOMPARE(e.findRow(QStringLiteral("12.34567")), 2);
    QCOMPARE(e.findRow(QStringLiteral("12.345678ZZ")), 2);
    QCOMPARE(e.findRow(QStringLiteral("2.0")), 1);
    // A code that no row has gives -1.
    QCOMPARE(e.findRow(QStringLiteral("9.9")), -1);
}

void TestEntryRows::lockedReportIsWarned()
{
    entryfixture::Installation inst;
    // Another EditLock holds the report of 2025, institution 101, form 12. The scripted answer 1
    // picks &Выход in the lock box.
    EditLock other(inst.path());
    QVERIFY(other.take(2025, 101, 12));
    MessageDouble boxes({1});
    {
        RowEntry e(inst.path(), entryfixture::choice101());
        QVERIFY(!e.lock()); // "&Выход"
    }
    QCOMPARE(boxes.last().rawText, LockMessage);
    QCOMPARE(boxes.last().buttons, QStringLiteral("&Выход|&Продолжить"));
    // Leaving through &Выход keeps the other lock in place.
    QVERIFY(EditLock(inst.path()).isLocked(2025, 101, 12));
    other.release();
    {
        // Once the other lock is released, the entry takes the lock itself, and the lock is gone
        // again when the entry is destroyed at the end of the block.
        RowEntry e(inst.path(), entryfixture::choice101());
        QVERIFY(e.lock());
        QVERIFY(EditLock(inst.path()).isLocked(2025, 101, 12));
    }
    QVERIFY(!EditLock(inst.path()).isLocked(2025, 101, 12));
}

void TestEntryRows::failedWriteIsReported()
{
    entryfixture::Installation inst;
    MessageDouble boxes;
    RowEntry e(inst.path(), entryfixture::choice101());
    QVERIFY(e.readTables());
    QVERIFY(e.chooseTable(0));
    // Every write now throws a file error. writeRow then returns false and shows one box, and the
    // stored value stays 10.
    e.store().setWriteHook([](const dict::otchet&) {
        throw platform::FileError(platform::FileErrorCode::AccessDenied, "otchet", "F0012.dat");
    });
    RowValues v = e.readRow(0);
    v[0] = 99;
    QVERIFY(!e.writeRow(0, v));
    QCOMPARE(boxes.count(), 1);
    QVERIFY(boxes.last().rawText.startsWith(QStringLiteral("Строка не записана.")));
    QCOMPARE(stored(inst.path(), 101, 1)->DATA[0], Decimal(10));
}

void TestEntryRows::rowWindowWritesOnF2()
{
    entryfixture::Installation inst;
    MessageDouble boxes;
    dict::Settings s;
    s.programFolder = inst.path();
    RowEntry e(inst.path(), entryfixture::choice101());
    QVERIFY(e.readTables());
    QVERIFY(e.chooseTable(0));
    EnterOtchetStrokaWindow w(s, e, EntryPickers());
    // The row window for the found row gets 6,5 in column 2 and then F2. The comma is read as a
    // decimal point, and only institution 101's record changes.
    onNextWindow<RowStrokaWindow>([](RowStrokaWindow* rw) {
        rw->valueEdit(2)->setText(QStringLiteral("6,5"));
        QTest::keyClick(rw->valueEdit(2), Qt::Key_F2);
    });
    w.rowCodeEdit()->setText(QStringLiteral("2.0"));
    w.findRow();
    QCOMPARE(w.currentRow(), 1);
    const auto r = stored(inst.path(), 102, 2); // another institution's row is not touched
    QCOMPARE(r->DATA[1], Decimal(1));
    QCOMPARE(stored(inst.path(), 101, 2)->DATA[1].toPlain(), QStringLiteral("6.5"));
}

// "ЛПУ" onto a report somebody else has locked: "&Выход" stays on the previous institution
// with its lock; "&Продолжить" goes on over the other lock and takes it over.
void TestEntryRows::otherInstitutionOntoALock_data()
{
    QTest::addColumn<bool>("lockedByOther");
    // Answer 0 scripts nothing because no box is expected. Answers 1 and 2 pick the first or the
    // second button of the lock box.
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("institution"); // the entry's afterwards
    QTest::addColumn<bool>("oldLocked");  // 101
    QTest::newRow("free report") << false << 0 << 102 << false;
    QTest::newRow("locked, &Выход") << true << 1 << 101 << true;
    QTest::newRow("locked, &Продолжить") << true << 2 << 102 << false;
}

void TestEntryRows::otherInstitutionOntoALock()
{
    QFETCH(bool, lockedByOther);
    QFETCH(int, answer);
    QFETCH(int, institution);
    QFETCH(bool, oldLocked);
    entryfixture::Installation inst;
    EditLock other(inst.path());
    if (lockedByOther)
        QVERIFY(other.take(2025, 102, 12));
    MessageDouble boxes;
    if (answer)
        boxes.script({answer});
    dict::Settings s;
    s.programFolder = inst.path();
    RowEntry e(inst.path(), entryfixture::choice101());
    QVERIFY(e.lock());
    QVERIFY(e.readTables());
    QVERIFY(e.chooseTable(0));
    EntryPickers p;
    // The pickers choose district 1 and institution 102, which is the report the other lock may
    // hold.
    p.selectList = [](const dict::Settings&, const YearFiles&, int) {
        return EntryPick{1, "Береговой", true};
    };
    p.selectBoln = [](const dict::Settings&, int, const QString&, int) {
        return EntryPick{102, QStringLiteral("Устьинская участковая больница"), true};
    };
    EnterOtchetStrokaWindow w(s, e, p);
    w.show();
    w.chooseInstitution();
    // The window stays open whatever the answer.
    QVERIFY(w.isVisible());
    QCOMPARE(boxes.count(), lockedByOther ? 1 : 0);
    QCOMPARE(e.choice().institution, institution);
    QCOMPARE(EditLock(inst.path()).isLocked(2025, 101, 12), oldLocked);
    e.release();
    // What stays locked once the entry lets go is only a lock it did not go on over.
    QCOMPARE(EditLock(inst.path()).isLocked(2025, 102, 12), lockedByOther && answer == 1);
    QCOMPARE(EditLock(inst.path()).isLocked(2025, 101, 12), false);
}

QTEST_MAIN(TestEntryRows)
#include "tst_entryrows.moc"
