/*
 * Tests DragGuard, which on construction records whether desktop drag is on, switches it off if
 * so, and restores it when the guard goes out of scope, also when the guarded code throws.
 * FakeDesktop stands in for the setting and logs each write. The tests check both the final state
 * and that nothing is written when drag was already off.
 */
#include "platform/DesktopDrag.h"

#include <QTest>

#include <stdexcept>

namespace {

// A desktop that remembers every change made to it.
class FakeDesktop : public platform::DesktopDrag
{
public:
    explicit FakeDesktop(bool on) : state(on) {}
    bool enabled() override { return state; }
    void setEnabled(bool on) override
    {
        state = on;
        changes << on;
    }
    // The current setting, which enabled() returns.
    bool state;
    // One entry for each setEnabled call, in order.
    QList<bool> changes;
};

} // namespace

class TstDesktopDrag : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void guard_data();
    void guard();
    void systemSettingIsOffHere();
};

void TstDesktopDrag::guard_data()
{
    QTest::addColumn<bool>("onAtStart");
    QTest::addColumn<bool>("throws");
    QTest::addColumn<QList<bool>>("changes");
    // Expected writes: off and then on when drag started on, and none when it started off.
    QTest::newRow("on, run ends") << true << false << QList<bool>{false, true};
    QTest::newRow("on, run throws") << true << true << QList<bool>{false, true};
    QTest::newRow("off, run ends") << false << false << QList<bool>{};
    QTest::newRow("off, run throws") << false << true << QList<bool>{};
}

void TstDesktopDrag::guard()
{
    QFETCH(bool, onAtStart);
    QFETCH(bool, throws);
    QFETCH(QList<bool>, changes);
    FakeDesktop desktop(onAtStart);
    // Starts true so that the later check fails unless the value read under the guard was false.
    bool seenDuring = true;
    try {
        platform::DragGuard guard(desktop);
        QCOMPARE(guard.wasEnabled(), onAtStart);
        seenDuring = desktop.enabled();
        if (throws)
            throw std::runtime_error("the main window failed");
    } catch (const std::runtime_error&) {
        QVERIFY(throws);
    }
    QVERIFY(!seenDuring);
    QCOMPARE(desktop.state, onAtStart);
    QCOMPARE(desktop.changes, changes);
}

void TstDesktopDrag::systemSettingIsOffHere()
{
#ifdef Q_OS_WIN
    QSKIP("the desktop setting is real on Windows");
#endif
    // Without an argument the guard uses the system setting, which is expected to read as off on
    // builds other than Windows.
    platform::DragGuard guard;
    QVERIFY(!guard.wasEnabled());
    QVERIFY(!platform::systemDesktopDrag().enabled());
}

QTEST_MAIN(TstDesktopDrag)
#include "tst_desktopdrag.moc"
