/*
 * Tests platform::messageText and messageButtons, which turn "|"-separated raw text and button
 * lists into lines and labels, and platform::message, which shows a modal box and returns the
 * 1-based number of the chosen button. While a MessageDouble exists, message must go to it
 * instead: the double records each call, answers from its list, then its script, then a default,
 * and when strict collects boxes no answer was given for. Doubles nest and put back the previous
 * sink when destroyed. Without one, real boxes are driven by a polling timer that clicks or
 * presses keys, including a box raised from a worker thread, which must appear on the GUI thread.
 */
#include "platform/Messages.h"
#include "support/MessageDouble.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

using platform::Icon;

namespace {

// Waits (polling, so that it also catches a box that a worker thread raises later) for the
// next modal message box and hands it to `act`.
void onNextBox(std::function<void(QMessageBox*)> act)
{
    // The timer has no parent and deletes itself once it has found a box.
    auto* timer = new QTimer;
    timer->setInterval(5);
    // act is captured by value so that it outlives this function's return.
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Stopped before act closes the box, so that a later tick cannot act on a second box.
        timer->stop();
        timer->deleteLater();
        act(box);
    });
    timer->start();
}

QStringList buttonTexts(QMessageBox* box)
{
    QStringList texts;
    // Tests compare this list with the caller's labels, relying on buttons() keeping the order the
    // buttons were given.
    for (QAbstractButton* b : box->buttons())
        texts << b->text();
    return texts;
}

} // namespace

class TstMessages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void text_data();
    void text();
    void buttons_data();
    void buttons();
    void doubleRecordsTheCall();
    void doubleAnswersFromScript();
    void strictDoubleReportsUnforeseenBoxes();
    void strictDoubleFailsTheTest();
    void doubleInstallIsScoped();
    void doubleAnswersOnWorkerThread();
    void boxShowsTheCallersButtons_data();
    void boxShowsTheCallersButtons();
    void boxKeys_data();
    void boxKeys();
    void boxFromWorkerThreadIsShownByGuiThread();
};

void TstMessages::text_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("shown");
    // Each bar becomes a line break, two bars give an empty line and a trailing bar a trailing
    // break.
    QTest::newRow("plain") << "Отчет сохранен"
                           << "Отчет сохранен";
    QTest::newRow("one break") << "Нет данных|по форме"
                               << "Нет данных\nпо форме";
    QTest::newRow("empty lines") << "a||b|"
                                 << "a\n\nb\n";
    QTest::newRow("empty") << ""
                           << "";
}

void TstMessages::text()
{
    QFETCH(QString, raw);
    QFETCH(QString, shown);
    QCOMPARE(platform::messageText(raw), shown);
}

void TstMessages::buttons_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("ok") << "&OK" << QStringList{"&OK"};
    QTest::newRow("yes no") << "&Да|&Нет" << QStringList{"&Да", "&Нет"};
    QTest::newRow("exit continue") << "&Выход|&Продолжить" << QStringList{"&Выход", "&Продолжить"};
    // An empty list still gives one OK button, and empty entries between stray bars are dropped.
    QTest::newRow("empty") << "" << QStringList{"&OK"};
    QTest::newRow("stray bars") << "|&Да||&Нет|" << QStringList{"&Да", "&Нет"};
}

void TstMessages::buttons()
{
    QFETCH(QString, list);
    QFETCH(QStringList, labels);
    QCOMPARE(platform::messageButtons(list), labels);
}

void TstMessages::doubleRecordsTheCall()
{
    MessageDouble boxes;
    const int answer =
        platform::message("Удалить отчет?|Данные будут потеряны", "Удаление", Icon::Question, "&Да|&Нет", 2);
    // With no answers given the double answers 1, not the default button 2; it stores both the
    // converted text and the raw text.
    QCOMPARE(answer, 1);
    QCOMPARE(boxes.count(), 1);
    const RecordedMessage m = boxes.last();
    QCOMPARE(m.text, QString("Удалить отчет?\nДанные будут потеряны"));
    QCOMPARE(m.rawText, QString("Удалить отчет?|Данные будут потеряны"));
    QCOMPARE(m.caption, QString("Удаление"));
    QCOMPARE(m.icon, Icon::Question);
    QCOMPARE(m.buttons, QString("&Да|&Нет"));
    QCOMPARE(m.defaultButton, 2);
    QCOMPARE(m.answer, 1);
    QVERIFY(!m.scripted);
}

void TstMessages::doubleAnswersFromScript()
{
    // Answers come from the constructor's list first (2, 3), then the script (1), then the default
    // (2) for every later call, giving 2, 3, 1, 2, 2; only the answer taken from the script is
    // marked scripted.
    MessageDouble boxes({2, 3});
    boxes.script({1});
    boxes.setDefaultAnswer(2);
    QList<int> answers;
    for (int i = 0; i < 5; ++i)
        answers << platform::message(QString::number(i), {}, Icon::None, "&A|&B|&C");
    QCOMPARE(answers, (QList<int>{2, 3, 1, 2, 2}));
    QCOMPARE(boxes.texts(), (QStringList{"0", "1", "2", "3", "4"}));
    QCOMPARE(boxes.pendingAnswers(), 0);
    QVERIFY(boxes.messages().at(2).scripted);
    QVERIFY(!boxes.messages().at(3).scripted);
}

void TstMessages::strictDoubleReportsUnforeseenBoxes()
{
    MessageDouble boxes({2});
    boxes.setStrict(true);
    QCOMPARE(platform::message("ожидали"), 2);
    // A strict double with its answers used up answers 1 and lists the box's converted text as
    // unexpected; clear empties that list so destruction does not fail the test.
    QCOMPARE(platform::message("лишнее|сообщение"), 1);
    QCOMPARE(boxes.unexpected(), QStringList{"лишнее\nсообщение"});
    boxes.clear(); // the test has seen it: the double must not fail this test
    QVERIFY(boxes.unexpected().isEmpty());
}

void TstMessages::strictDoubleFailsTheTest()
{
    // The expected failure is used up by the double's own failure; had the double let the box
    // pass, the check below would take it and report an unexpected pass.
    QEXPECT_FAIL("", "an unforeseen box fails the test when the double goes", Continue);
    {
        MessageDouble boxes;
        boxes.setStrict(true);
        platform::message("никто не ждал");
    }
    QVERIFY(true);
}

void TstMessages::doubleInstallIsScoped()
{
    // Each double installs itself as the sink while it lives and gives back the sink it found, so
    // nested doubles unwind in order.
    platform::MessageSink* const before = platform::messageSink();
    {
        MessageDouble outer;
        {
            MessageDouble inner;
            platform::message("внутри");
            QCOMPARE(inner.texts(), QStringList{"внутри"});
        }
        QCOMPARE(platform::messageSink(), static_cast<platform::MessageSink*>(&outer));
        platform::message("снаружи");
        QCOMPARE(outer.texts(), QStringList{"снаружи"});
    }
    QCOMPARE(platform::messageSink(), before);
}

void TstMessages::doubleAnswersOnWorkerThread()
{
    MessageDouble boxes({2});
    std::atomic<int> answer{0};
    std::unique_ptr<QThread> worker(QThread::create(
        [&answer] { answer = platform::message("из потока", {}, Icon::Warning, "&Да|&Нет"); }));
    worker->start();
    // The GUI thread does not run its event loop here: the double must not need it.
    QVERIFY(worker->wait(5000));
    // The double answered on the worker thread from its list, without any box being shown.
    QCOMPARE(answer.load(), 2);
    QCOMPARE(boxes.texts(), QStringList{"из потока"});
}

void TstMessages::boxShowsTheCallersButtons_data()
{
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<int>("press");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("ok") << "&OK" << 1 << QStringList{"&OK"};
    QTest::newRow("yes") << "&Да|&Нет" << 1 << QStringList{"&Да", "&Нет"};
    QTest::newRow("no") << "&Да|&Нет" << 2 << QStringList{"&Да", "&Нет"};
    QTest::newRow("continue") << "&Выход|&Продолжить" << 2 << QStringList{"&Выход", "&Продолжить"};
}

void TstMessages::boxShowsTheCallersButtons()
{
    QFETCH(QString, buttons);
    QFETCH(int, press);
    QFETCH(QStringList, labels);
    QStringList seen;
    QString shownText;
    Qt::TextFormat format = Qt::AutoText;
    onNextBox([&](QMessageBox* box) {
        seen = buttonTexts(box);
        shownText = box->text();
        format = box->textFormat();
        // press is 1-based, hence the index press - 1; message must return the same number.
        box->buttons().at(press - 1)->click();
    });
    const int answer =
        platform::message("Файл <b>F0030.dat</b>|не найден", "Ошибка", Icon::Critical, buttons);
    QCOMPARE(answer, press);
    QCOMPARE(seen, labels);
    // The bar turns into a line break while the tags stay as written, because the box shows plain
    // text.
    QCOMPARE(shownText, QString("Файл <b>F0030.dat</b>\nне найден"));
    QCOMPARE(format, Qt::PlainText);
}

void TstMessages::boxKeys_data()
{
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("answer");
    // Enter takes the 1-based default button and Escape the last one; a default of 7 with two
    // buttons is out of range, and Enter then gives 2, the last.
    QTest::newRow("enter takes the default") << "&Да|&Нет" << 2 << int(Qt::Key_Return) << 2;
    QTest::newRow("enter, first default") << "&Выход|&Продолжить" << 1 << int(Qt::Key_Return) << 1;
    QTest::newRow("escape takes the last") << "&Да|&Нет" << 1 << int(Qt::Key_Escape) << 2;
    QTest::newRow("default out of range") << "&Да|&Нет" << 7 << int(Qt::Key_Return) << 2;
}

void TstMessages::boxKeys()
{
    QFETCH(QString, buttons);
    QFETCH(int, defaultButton);
    QFETCH(int, key);
    QFETCH(int, answer);
    onNextBox([key](QMessageBox* box) { QTest::keyClick(box, Qt::Key(key)); });
    QCOMPARE(platform::message("Сохранить изменения?", {}, Icon::Question, buttons, defaultButton), answer);
}

void TstMessages::boxFromWorkerThreadIsShownByGuiThread()
{
    QThread* boxThread = nullptr;
    onNextBox([&boxThread](QMessageBox* box) {
        boxThread = box->thread();
        box->buttons().at(1)->click();
    });
    std::atomic<int> answer{0};
    std::unique_ptr<QThread> worker(QThread::create(
        [&answer] { answer = platform::message("Продолжить?", {}, Icon::Question, "&Да|&Нет"); }));
    worker->start();
    // QTRY_VERIFY_WITH_TIMEOUT keeps the GUI event loop running while it waits, which the box
    // needs in order to be shown on the GUI thread; the second button is clicked, so the worker
    // gets 2.
    QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 10000);
    QCOMPARE(answer.load(), 2);
    QCOMPARE(boxThread, qApp->thread());
}

QTEST_MAIN(TstMessages)
#include "tst_messages.moc"
