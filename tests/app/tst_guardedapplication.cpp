// The program's one guard against exceptions in event handlers: a handler that throws inside
// a modal window's event loop ends its event with a Russian message, and both the modal window
// and the window under it stay open and go on working.

#include "app/GuardedApplication.h"
#include "platform/Decimal.h"
#include "platform/FileError.h"
#include "support/MessageDouble.h"
#include "support/ModalWindows.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <stdexcept>

class TstGuardedApplication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void failureInAHandlerKeepsTheWindows_data();
    void failureInAHandlerKeepsTheWindows();
    void failureText();
};

using Thrower = std::function<void()>;
Q_DECLARE_METATYPE(Thrower)

void TstGuardedApplication::failureInAHandlerKeepsTheWindows_data()
{
    QTest::addColumn<Thrower>("thrower");
    QTest::addColumn<QString>("shown"); // a part of the text shown
    QTest::newRow("a library's own failure")
        << Thrower([] { throw std::invalid_argument("no column DATA0 in otchet"); })
        << "Действие прервано из-за непредвиденной ошибки программы.\nПричина: no column DATA0 in otchet\n";
    QTest::newRow("a file error") << Thrower([] {
        throw platform::FileError(platform::FileErrorCode::AccessDenied, "otchet", "/inst/2025/F0030.dat");
    }) << "F0030.dat";
    QTest::newRow("a sum out of range")
        << Thrower([] { throw platform::DecimalOverflow("overflow"); }) << "сумма вне диапазона значений";
    QTest::newRow("not an exception class")
        << Thrower([] { throw 7; }) << "Действие прервано из-за непредвиденной ошибки программы.\nОкна";
}

void TstGuardedApplication::failureInAHandlerKeepsTheWindows()
{
    QFETCH(Thrower, thrower);
    QFETCH(QString, shown);
    MessageDouble boxes;
    QWidget frame;
    frame.show();
    QDialog dialog(&frame);
    auto* failing = new QPushButton(QStringLiteral("Продолжить"), &dialog);
    int pressed = 0;
    connect(failing, &QPushButton::clicked, &dialog, [&] {
        if (++pressed == 1)
            thrower();
    });
    bool openAfterFailure = false;
    onNextWindow<QDialog>([&](QDialog* d) {
        // Through the event loop, as a user's click comes.
        QMetaObject::invokeMethod(failing, &QPushButton::click, Qt::QueuedConnection);
        QTimer::singleShot(20, d, [&, d] {
            openAfterFailure = d->isVisible() && frame.isVisible();
            failing->click(); // the window still answers, and the button works again
            QTimer::singleShot(20, d, &QDialog::accept);
        });
    });
    QCOMPARE(platform::execModal(dialog), int(QDialog::Accepted));
    QVERIFY(openAfterFailure);
    QVERIFY(frame.isVisible());
    QCOMPARE(pressed, 2);
    QCOMPARE(boxes.count(), 1);
    QVERIFY2(boxes.last().text.contains(shown), qPrintable(boxes.last().text));
}

void TstGuardedApplication::failureText()
{
    QCOMPARE(
        app::unexpectedFailureText(QStringLiteral("  ")),
        QStringLiteral("Действие прервано из-за непредвиденной ошибки программы.|Окна программы остаются "
                       "открытыми; повторите действие или сообщите разработчику."));
}

int main(int argc, char** argv)
{
    app::GuardedApplication application(argc, argv);
    TstGuardedApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_guardedapplication.moc"
