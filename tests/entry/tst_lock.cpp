// The edit lock of a report: a second entry is warned, and an entry removes only its own lock.

#include "EntryFixture.h"
#include "support/MessageDouble.h"

#include "entry/EditLock.h"
#include "entry/ReportEntry.h"

#include <QTest>

using namespace entry;

namespace {
const QString LockText =
    QStringLiteral("Если был сбой-зайдите в меню \"Помощь\" и восстановите все ключи|Если Вы уверены, "
                   "|что oтчет не занят другим пользователем нажмите продолжить.");
}

class TestLock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondEntryIsWarned();
    void exitLeavesFirstLock();
    void continuedEntryLeavesOtherLock();
    void closingRemovesOwnLock();
    void otherReportsAreFree();
};

void TestLock::secondEntryIsWarned()
{
    entryfixture::Installation inst;
    MessageDouble boxes({1});
    ReportEntry first(inst.path(), entryfixture::choice101());
    QCOMPARE(first.loadReport(), ReportEntry::Load::Loaded);
    QVERIFY(first.lockOwned());
    QCOMPARE(boxes.count(), 0);

    ReportEntry second(inst.path(), entryfixture::choice101());
    QCOMPARE(second.loadReport(), ReportEntry::Load::Refused);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().rawText, LockText);
    QVERIFY(boxes.last().rawText.contains(QStringLiteral("o") + QStringLiteral("тчет"))); // Latin o
    QCOMPARE(boxes.last().buttons, QStringLiteral("&Выход|&Продолжить"));
}

void TestLock::exitLeavesFirstLock()
{
    entryfixture::Installation inst;
    MessageDouble boxes({1});
    ReportEntry first(inst.path(), entryfixture::choice101());
    QCOMPARE(first.loadReport(), ReportEntry::Load::Loaded);
    {
        ReportEntry second(inst.path(), entryfixture::choice101());
        QCOMPARE(second.loadReport(), ReportEntry::Load::Refused);
    }
    QVERIFY(EditLock(inst.path()).isLocked(2025, 101, 12));
    QVERIFY(first.closeEntry());
    QVERIFY(!EditLock(inst.path()).isLocked(2025, 101, 12));
}

void TestLock::continuedEntryLeavesOtherLock()
{
    entryfixture::Installation inst;
    MessageDouble boxes({2});
    ReportEntry first(inst.path(), entryfixture::choice101());
    QCOMPARE(first.loadReport(), ReportEntry::Load::Loaded);
    {
        ReportEntry second(inst.path(), entryfixture::choice101());
        QCOMPARE(second.loadReport(), ReportEntry::Load::Loaded); // "&Продолжить"
        QVERIFY(!second.lockOwned());
        QVERIFY(second.closeEntry());
    }
    QVERIFY(EditLock(inst.path()).isLocked(2025, 101, 12));
}

void TestLock::closingRemovesOwnLock()
{
    entryfixture::Installation inst;
    MessageDouble boxes;
    boxes.setStrict(true);
    {
        ReportEntry e(inst.path(), entryfixture::choice101());
        QCOMPARE(e.loadReport(), ReportEntry::Load::Loaded);
        QVERIFY(EditLock(inst.path()).isLocked(2025, 101, 12));
        QVERIFY(e.closeEntry());
        QVERIFY(!EditLock(inst.path()).isLocked(2025, 101, 12));
    }
    // An entry that ends without its closing step lets go of its lock all the same.
    {
        ReportEntry e(inst.path(), entryfixture::choice101());
        QCOMPARE(e.loadReport(), ReportEntry::Load::Loaded);
    }
    QVERIFY(!EditLock(inst.path()).isLocked(2025, 101, 12));
    QCOMPARE(boxes.count(), 0);
}

void TestLock::otherReportsAreFree()
{
    entryfixture::Installation inst;
    MessageDouble boxes;
    boxes.setStrict(true);
    EditLock a(inst.path());
    QVERIFY(a.take(2025, 101, 12));
    EditLock b(inst.path());
    QVERIFY(b.take(2025, 101, 30)); // another form
    QVERIFY(b.take(2026, 101, 12)); // another year; the lock on form 30 is let go
    QVERIFY(!EditLock(inst.path()).isLocked(2025, 101, 30));
    QVERIFY(!b.take(2025, 101, 12));
    QVERIFY(!b.owned());
    b.release();
    QVERIFY(a.owned());
    QVERIFY(EditLock(inst.path()).isLocked(2025, 101, 12));
}

QTEST_GUILESS_MAIN(TestLock)
#include "tst_lock.moc"
