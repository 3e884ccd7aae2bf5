// The edit lock of a report: a second entry is warned; an entry removes its own lock, and one
// that went on over another lock removes that one, so a lock left behind goes after one entry;
// never a lock that a later entry took after that one was gone.

#include "EntryFixture.h"
#include "support/MessageDouble.h"

#include "data/Installation.h"
#include "entry/EditLock.h"
#include "entry/ReportEntry.h"
#include "entry/RowEntry.h"
#include "platform/Table.h"

#include <QTest>

#include <memory>

using namespace entry;

namespace {

// A lock record that no entry holds, as a run that ended abnormally leaves it.
void leaveLock(const QString& programFolder, int institution)
{
    platform::Table<dict::WWOD> t(QDir(programFolder).filePath(QStringLiteral("WWOD")));
    const platform::Opened open(t, platform::Access::Write);
    dict::WWOD w;
    w.YEAR = 2025;
    w.CODUCH = institution;
    w.CODFORM = platform::Decimal(12);
    t.add(w);
}

EntryChoice choice102()
{
    EntryChoice c = entryfixture::choice101();
    c.institution = 102;
    c.institutionName = QStringLiteral("Устьинская участковая больница");
    return c;
}

const QString LockText =
    QStringLiteral("Если был сбой-зайдите в меню \"Помощь\" и восстановите все ключи|Если Вы уверены, "
                   "|что oтчет не занят другим пользователем нажмите продолжить.");
} // namespace

class TestLock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondEntryIsWarned();
    void exitLeavesFirstLock();
    void continuedEntryTakesLockOver();
    void leftLockGoesAfterOneEntry_data();
    void leftLockGoesAfterOneEntry();
    void closingRemovesOwnLock();
    void continuedEntryLeavesNewerLock_data();
    void continuedEntryLeavesNewerLock();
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

// "&Продолжить" over a lock that is there: the entry removes that record when it closes.
void TestLock::continuedEntryTakesLockOver()
{
    entryfixture::Installation inst;
    MessageDouble boxes({2});
    ReportEntry first(inst.path(), entryfixture::choice101());
    QCOMPARE(first.loadReport(), ReportEntry::Load::Loaded);
    {
        ReportEntry second(inst.path(), entryfixture::choice101());
        QCOMPARE(second.loadReport(), ReportEntry::Load::Loaded); // "&Продолжить"
        QVERIFY(second.lockOwned());
        QVERIFY(EditLock(inst.path()).isLocked(2025, 101, 12));
        QVERIFY(second.closeEntry());
    }
    QVERIFY(!EditLock(inst.path()).isLocked(2025, 101, 12));
    QVERIFY(first.closeEntry()); // the record is gone already: nothing to remove, no message
    QCOMPARE(boxes.count(), 1);
}

// A lock left behind; an entry goes on over it and lets go on one of its ways out; the next
// entry of that report takes a lock of its own without the message.
void TestLock::leftLockGoesAfterOneEntry_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QList<int>>("answers"); // after "&Продолжить"
    QTest::newRow("closing") << QStringLiteral("close") << QList<int>{};
    QTest::newRow("ended without closing") << QStringLiteral("end") << QList<int>{};
    QTest::newRow("Форма / ЛПУ") << QStringLiteral("switch") << QList<int>{2}; // "Сохранить отчет ?": "&Нет"
    QTest::newRow("Удалить отчет") << QStringLiteral("delete") << QList<int>{2}; // "УДАЛИТЬ ОТЧЕТ ?": "&ДА"
    QTest::newRow("by rows, closing") << QStringLiteral("rows end") << QList<int>{};
    QTest::newRow("by rows, ЛПУ") << QStringLiteral("rows switch") << QList<int>{};
}

void TestLock::leftLockGoesAfterOneEntry()
{
    QFETCH(QString, way);
    QFETCH(QList<int>, answers);
    entryfixture::Installation inst;
    leaveLock(inst.path(), 101);
    {
        MessageDouble boxes({2}); // the lock message: "&Продолжить"
        for (int a : answers)
            boxes.script({a});
        boxes.setStrict(true);
        if (way.startsWith(QStringLiteral("rows"))) {
            RowEntry e(inst.path(), entryfixture::choice101());
            QVERIFY(e.lock());
            if (way == QStringLiteral("rows switch"))
                QVERIFY(e.switchTo(choice102()));
            else
                QVERIFY(EditLock(inst.path()).isLocked(2025, 101, 12)); // held while the entry runs
        } else {
            ReportEntry e(inst.path(), entryfixture::choice101());
            QCOMPARE(e.loadReport(), ReportEntry::Load::Loaded);
            if (way == QStringLiteral("close")) {
                QVERIFY(e.closeEntry());
            } else if (way == QStringLiteral("switch")) {
                QVERIFY(e.leaveReport());
                QVERIFY(!EditLock(inst.path()).isLocked(2025, 101, 12));
                QCOMPARE(e.switchTo(choice102()), ReportEntry::Load::Loaded);
            } else if (way == QStringLiteral("delete")) {
                QVERIFY(e.deleteOtchet());
                boxes.clear(); // "Удалено ..."
            }
        }
        QCOMPARE(boxes.pendingAnswers(), 0);
    }
    QVERIFY(!EditLock(inst.path()).isLocked(2025, 101, 12));

    MessageDouble boxes;
    boxes.setStrict(true);
    ReportEntry next(inst.path(), entryfixture::choice101());
    QCOMPARE(next.loadReport(), ReportEntry::Load::Loaded);
    QVERIFY(next.lockOwned());
    QVERIFY(EditLock(inst.path()).isLocked(2025, 101, 12));
    QCOMPARE(boxes.count(), 0);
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

// A holds the lock and B goes on over it; A closes, C then takes a lock of its own. However B
// lets go, C's lock stays, and D is warned about it.
void TestLock::continuedEntryLeavesNewerLock_data()
{
    QTest::addColumn<QString>("way"); // how B lets go
    QTest::newRow("closing") << QStringLiteral("close");
    QTest::newRow("ended without closing") << QStringLiteral("end");
    QTest::newRow("ЛПУ") << QStringLiteral("switch");
    QTest::newRow("by rows, closing") << QStringLiteral("rows end");
    QTest::newRow("by rows, ЛПУ") << QStringLiteral("rows switch");
}

void TestLock::continuedEntryLeavesNewerLock()
{
    QFETCH(QString, way);
    entryfixture::Installation inst;
    MessageDouble boxes;
    boxes.setStrict(true);
    auto a = std::make_unique<ReportEntry>(inst.path(), entryfixture::choice101());
    QCOMPARE(a->loadReport(), ReportEntry::Load::Loaded);

    boxes.script({2}); // B meets A's lock: "&Продолжить"
    std::unique_ptr<ReportEntry> b;
    std::unique_ptr<RowEntry> bRows;
    if (way.startsWith(QStringLiteral("rows"))) {
        bRows = std::make_unique<RowEntry>(inst.path(), entryfixture::choice101());
        QVERIFY(bRows->lock());
    } else {
        b = std::make_unique<ReportEntry>(inst.path(), entryfixture::choice101());
        QCOMPARE(b->loadReport(), ReportEntry::Load::Loaded);
    }
    QCOMPARE(boxes.pendingAnswers(), 0);

    QVERIFY(a->closeEntry());
    a.reset();
    QVERIFY(!EditLock(inst.path()).isLocked(2025, 101, 12));
    ReportEntry c(inst.path(), entryfixture::choice101());
    QCOMPARE(c.loadReport(), ReportEntry::Load::Loaded); // no message: the strict double says so
    QVERIFY(c.lockOwned());

    if (way == QStringLiteral("close")) {
        QVERIFY(b->closeEntry());
    } else if (way == QStringLiteral("switch")) {
        boxes.script({2}); // "Сохранить отчет ?": "&Нет"
        QVERIFY(b->leaveReport());
        QCOMPARE(b->switchTo(choice102()), ReportEntry::Load::Loaded);
    } else if (way == QStringLiteral("rows switch")) {
        QVERIFY(bRows->switchTo(choice102()));
    }
    b.reset();
    bRows.reset();
    QCOMPARE(boxes.pendingAnswers(), 0);
    QVERIFY(EditLock(inst.path()).isLocked(2025, 101, 12));

    boxes.script({1}); // D meets C's lock: "&Выход"
    ReportEntry d(inst.path(), entryfixture::choice101());
    QCOMPARE(d.loadReport(), ReportEntry::Load::Refused);
    QCOMPARE(boxes.last().rawText, LockText);
    QCOMPARE(boxes.pendingAnswers(), 0);
    QVERIFY(EditLock(inst.path()).isLocked(2025, 101, 12));

    QVERIFY(c.closeEntry());
    QVERIFY(!EditLock(inst.path()).isLocked(2025, 101, 12));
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
