/*
 * Checks Progress, a counter of work done against a total that one side updates and another reads,
 * and the two readers built on it. Percent is tested for an unknown, partial, exceeded and very
 * large total, and reset and cancel are tested, the latter against a running worker thread.
 * ProgressWatcher is polled by hand to show that it signals only on change. ProgressDialog is
 * tested for its scale, label and cancel button, and for the delay before it shows, which lasts
 * while a message box is open.
 */
#include "platform/Progress.h"
#include "platform/ProgressDialog.h"

#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <limits>
#include <memory>

using platform::Progress;

class TstProgress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void percent_data();
    void percent();
    void resetStartsANewRun();
    void workerStopsWhenCancelled();
    void watcherTellsOnlyChanges();
    void dialogShowsAndCancels();
    void dialogComesUpLateButNeverOverAQuestion();
};

void TstProgress::percent_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("done");
    QTest::addColumn<int>("percent");
    const qint64 huge = std::numeric_limits<qint64>::max();
    // A zero total gives 0 rather than a division by zero.
    QTest::newRow("unknown total") << qint64(0) << qint64(5) << 0;
    QTest::newRow("half") << qint64(10) << qint64(5) << 50;
    // One of three gives 33: the fraction is cut down, not rounded to the nearest.
    QTest::newRow("cut down") << qint64(3) << qint64(1) << 33;
    QTest::newRow("all") << qint64(7) << qint64(7) << 100;
    // Done past the total is held at 100.
    QTest::newRow("more than total") << qint64(10) << qint64(15) << 100;
    // huge / 2 times 100 does not fit in a qint64, so the percent must be worked out without that
    // product and still come to 50.
    QTest::newRow("huge total") << huge << huge / 2 << 50;
}

void TstProgress::percent()
{
    QFETCH(qint64, total);
    QFETCH(qint64, done);
    QFETCH(int, percent);
    Progress p;
    p.setTotal(total);
    p.setDone(done);
    QCOMPARE(p.percent(), percent);
}

void TstProgress::resetStartsANewRun()
{
    Progress p;
    p.setTotal(4);
    p.step(3);
    p.setText("Форма 30");
    p.requestCancel();
    // Reset clears the cancel request as well as the counts and the text, so one Progress can
    // serve the next run.
    p.reset();
    QCOMPARE(p.total(), 0);
    QCOMPARE(p.done(), 0);
    QCOMPARE(p.text(), QString());
    QVERIFY(!p.cancelRequested());
}

void TstProgress::workerStopsWhenCancelled()
{
    Progress p;
    // The largest total keeps the total from being reached while the loop runs.
    p.setTotal(std::numeric_limits<qint64>::max());
    std::unique_ptr<QThread> worker(QThread::create([&p] {
        // The text is set before each step, so the last text names the count one below the final
        // done value.
        while (!p.cancelRequested()) {
            p.setText(QStringLiteral("Запись %1").arg(p.done()));
            p.step();
        }
    }));
    worker->start();
    // Waits until the worker is well under way before cancelling it.
    QTRY_VERIFY(p.done() > 100);
    p.requestCancel();
    // The loop must see the cancel request within five seconds.
    QVERIFY(worker->wait(5000));
    const qint64 stoppedAt = p.done();
    QCOMPARE(p.text(), QStringLiteral("Запись %1").arg(stoppedAt - 1));
}

void TstProgress::watcherTellsOnlyChanges()
{
    Progress p;
    platform::ProgressWatcher watcher(p, 1000000); // polled by hand below
    QSignalSpy spy(&watcher, &platform::ProgressWatcher::changed);
    // Nothing has changed since the watcher was made, so the first poll emits nothing.
    watcher.poll();
    QCOMPARE(spy.count(), 0);
    p.setTotal(20);
    p.step(5);
    p.setText("Импорт");
    watcher.poll();
    QCOMPARE(spy.count(), 1);
    // changed carries done, total and text, in that order.
    QCOMPARE(spy.at(0), (QVariantList{qint64(5), qint64(20), QString("Импорт")}));
    // A poll with no change since the last one emits nothing more.
    watcher.poll();
    QCOMPARE(spy.count(), 1);
    watcher.cancel();
    QVERIFY(p.cancelRequested());
}

void TstProgress::dialogShowsAndCancels()
{
    Progress p;
    p.setTotal(4);
    platform::ProgressDialog dialog(p, "Индексация баз", nullptr, 5);
    dialog.show();
    p.step();
    p.setText("stroka");
    QTRY_COMPARE(dialog.labelText(), QString("stroka"));
    // The dialog works on a scale of 1000, so one step out of 4 shows as 250.
    QCOMPARE(dialog.value(), 250);
    QCOMPARE(dialog.maximum(), 1000);
    auto* cancel = dialog.findChild<QPushButton*>();
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), QString("Прервать"));
    // The button only sets the request; the work itself stops when its loop reads cancelRequested.
    cancel->click();
    QVERIFY(p.cancelRequested());
}

// A run that asks at once: its window must not come up over the box and hide it; it comes
// up once the box is answered. A run that asks nothing shows its window after a while.
void TstProgress::dialogComesUpLateButNeverOverAQuestion()
{
    Progress p;
    platform::ProgressDialog quiet(p, "Индексация баз");
    // With no box open, the dialog starts hidden and comes up on its own within three seconds.
    QVERIFY(!quiet.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(quiet.isVisible(), 3000);
    quiet.close();

    QMessageBox question(QMessageBox::Question, "Исправление базы", "Исправить базу?");
    question.show();
    platform::ProgressDialog dialog(p, "Восстановление ключей");
    QTest::qWait(4500); // past the bar's own show timer too
    QVERIFY(!dialog.isVisible());
    // Once the question is hidden, the dialog may come up.
    question.hide();
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isVisible(), 3000);
}

QTEST_MAIN(TstProgress)
#include "tst_progress.moc"
