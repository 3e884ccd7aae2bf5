/*
 * Tests Diagnostics, which collects messages and counts a repeated text at the place where it
 * first appeared. It keeps at most a limit of distinct texts and counts every add it drops. It
 * turns the result into lines, with a final line for the number of hidden messages.
 * showDiagnostics puts those lines into a single message box, which MessageDouble intercepts here,
 * and an empty collection shows no box.
 */
#include "platform/Diagnostics.h"
#include "support/MessageDouble.h"

#include <QTest>
#include <QThread>

#include <memory>
#include <vector>

using platform::Diagnostics;

class TstDiagnostics : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void collected_data();
    void collected();
    void limitKeepsMemoryBounded();
    void clearStartsAfresh();
    void fillFromSeveralThreads();
    void shownOnceInOneBox();
    void nothingShownWhenEmpty();
};

void TstDiagnostics::collected_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<QStringList>("lines");
    // A maxLines of -1 asks for every kept line.
    QTest::newRow("distinct, in order")
        << 10 << QStringList{"b", "a", "c"} << -1 << QStringList{"b", "a", "c"};
    // A repeated text stays at its first position and gets a repeat count instead of a new line.
    QTest::newRow("repeats counted at first place")
        << 10 << QStringList{"Нет строки 5", "x", "Нет строки 5", "Нет строки 5"} << -1
        << QStringList{"Нет строки 5 (повторений: 3)", "x"};
    // With limit 2 only a and b are kept. The three adds of c, d and c all count as not shown,
    // while the repeat of a adds to its own item.
    QTest::newRow("over the limit") << 2 << QStringList{"a", "b", "c", "d", "a", "c"} << -1
                                    << QStringList{"a (повторений: 2)", "b", "Не показано сообщений: 3"};
    // lines(2) shows two items and counts both adds of c as hidden, so the final count is 2 rather
    // than 1.
    QTest::newRow("box cut, hidden repeats counted")
        << 10 << QStringList{"a", "b", "c", "c"} << 2 << QStringList{"a", "b", "Не показано сообщений: 2"};
    QTest::newRow("none") << 10 << QStringList{} << -1 << QStringList{};
}

void TstDiagnostics::collected()
{
    QFETCH(int, limit);
    QFETCH(QStringList, added);
    QFETCH(int, maxLines);
    QFETCH(QStringList, lines);
    Diagnostics d(limit);
    for (const QString& text : added)
        d.add(text);
    QCOMPARE(d.lines(maxLines), lines);
}

void TstDiagnostics::limitKeepsMemoryBounded()
{
    Diagnostics d(1000);
    for (int i = 0; i < 50000; ++i)
        d.add(QStringLiteral("Запись %1: нет строки").arg(i));
    // Texts 0 to 999 fill the limit and the other 49000 are dropped; this repeat of text 0 raises
    // its count to 2.
    d.add(QStringLiteral("Запись 0: нет строки"));
    QCOMPARE(d.size(), 1000);
    QCOMPARE(d.omitted(), 49000);
    QCOMPARE(d.items().front().count, 2);
    QCOMPARE(d.texts().back(), QStringLiteral("Запись 999: нет строки"));
}

void TstDiagnostics::clearStartsAfresh()
{
    Diagnostics d(1);
    d.add("a");
    d.add("b");
    // clear also resets the omitted count, so with limit 1 the new b is kept.
    d.clear();
    QVERIFY(d.isEmpty());
    QCOMPARE(d.omitted(), 0);
    d.add("b");
    QCOMPARE(d.lines(), QStringList{"b"});
}

void TstDiagnostics::fillFromSeveralThreads()
{
    Diagnostics d(1000);
    std::vector<std::unique_ptr<QThread>> workers;
    for (int w = 0; w < 4; ++w) {
        // Four threads each add 20000 texts drawn from 100 distinct values; 100 items whose counts
        // total 80000 show that no concurrent add was lost.
        workers.emplace_back(QThread::create([&d] {
            for (int i = 0; i < 20000; ++i)
                d.add(QString::number(i % 100));
        }));
        workers.back()->start();
    }
    for (auto& w : workers)
        QVERIFY(w->wait(30000));
    QCOMPARE(d.size(), 100);
    int total = 0;
    for (const Diagnostics::Item& item : d.items())
        total += item.count;
    QCOMPARE(total, 80000);
}

void TstDiagnostics::shownOnceInOneBox()
{
    Diagnostics d;
    d.add("Учреждение 101: нет отчета");
    d.add("Учреждение 102: нет отчета");
    d.add("Учреждение 101: нет отчета");
    MessageDouble boxes;
    // The repeat of 101 folds into the first line, and the lines are joined with newlines into one
    // box.
    platform::showDiagnostics(d, "Контроль", platform::Icon::Warning);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text,
             QString("Учреждение 101: нет отчета (повторений: 2)\nУчреждение 102: нет отчета"));
    QCOMPARE(boxes.last().caption, QString("Контроль"));
}

void TstDiagnostics::nothingShownWhenEmpty()
{
    MessageDouble boxes;
    boxes.setStrict(true);
    platform::showDiagnostics(Diagnostics{});
    QCOMPARE(boxes.count(), 0);
}

QTEST_MAIN(TstDiagnostics)
#include "tst_diagnostics.moc"
