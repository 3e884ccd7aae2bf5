/*
 * Drives AskPassword and passwordMatches through table-driven Qt tests. Each askPassword row sets
 * the user code in the settings and passes the report year and today's date. A ModalWatch types
 * into any password window that opens, then presses OK or closes it. The row then checks the
 * returned value, whether a window opened, the window's title and entry length, and which boxes
 * the message double recorded. The passwordMatches rows check the comparison of typed text with
 * the code on its own.
 */
#include "shell/AskPassword.h"
#include "shell/AskPasswordWindow.h"
#include "support/MessageDouble.h"
#include "support/ModalWindows.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace shell;

class TstAskPassword : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void askPassword_data();
    void askPassword();
    void passwordMatches_data();
    void passwordMatches();
};

void TstAskPassword::askPassword_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("kodUser");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("pressOk");
    QTest::addColumn<bool>("windowExpected");
    QTest::addColumn<int>("result");

    // Up to and including 31 January of the year after `year`, and in any earlier date, no
    // password is asked: no window opens and the result is 1. From 1 February of the next year on,
    // the window asks.
    QTest::newRow("January of the next year")
        << 2019 << QDate(2020, 1, 15) << 20000 << "" << true << false << 1;
    QTest::newRow("31 January of the next year")
        << 2019 << QDate(2020, 1, 31) << 20000 << "" << true << false << 1;
    QTest::newRow("the year itself") << 2019 << QDate(2019, 3, 10) << 20000 << "" << true << false << 1;
    QTest::newRow("a later year") << 2021 << QDate(2020, 6, 1) << 20000 << "" << true << false << 1;
    QTest::newRow("February: right password")
        << 2019 << QDate(2020, 2, 1) << 20000 << "20000" << true << true << 1;
    QTest::newRow("February: wrong password")
        << 2019 << QDate(2020, 2, 1) << 20000 << "12345" << true << true << 0;
    // Only the January right after the year is free: with year 2018 and 15 January 2020 the window
    // opens, and "1" does not match 20000.
    QTest::newRow("January two years on") << 2018 << QDate(2020, 1, 15) << 20000 << "1" << true << true << 0;
    // A code of 0 accepts the empty entry, while a set code rejects it. Letters never match, not
    // even code 0.
    QTest::newRow("no settings, empty password") << 2019 << QDate(2020, 2, 1) << 0 << "" << true << true << 1;
    QTest::newRow("code set, empty password")
        << 2019 << QDate(2020, 2, 1) << 20000 << "" << true << true << 0;
    QTest::newRow("letters are no number") << 2019 << QDate(2020, 2, 1) << 0 << "abc" << true << true << 0;
    // Closing the window still checks what was typed, so "734" against code 734 gives 1.
    QTest::newRow("close box counts what was typed")
        << 2019 << QDate(2020, 2, 1) << 734 << "734" << false << true << 1;
    QTest::newRow("a code of seven digits")
        << 2019 << QDate(2020, 2, 1) << 1234567 << "1234567" << true << true << 1;
    QTest::newRow("six digits of a seven-digit code")
        << 2019 << QDate(2020, 2, 1) << 1234567 << "123456" << true << true << 0;
    // The entry's maximum length keeps the first seven of the eight typed digits. Those equal
    // 1234567, so the result is 1.
    QTest::newRow("no more digits than the code field")
        << 2019 << QDate(2020, 2, 1) << 1234567 << "12345678" << true << true << 1;
}

void TstAskPassword::askPassword()
{
    QFETCH(int, year);
    QFETCH(QDate, today);
    QFETCH(int, kodUser);
    QFETCH(QString, typed);
    QFETCH(bool, pressOk);
    QFETCH(bool, windowExpected);
    QFETCH(int, result);

    MessageDouble boxes;
    dict::Settings settings;
    settings.GLOBKODUSER = kodUser;
    settings.GLOBYEAR = 1990; // a global that disagrees: only the year passed counts
    QString title;
    int maxLength = 0;
    // Types into the window, then "OK" or the close box.
    const ModalWatch<AskPasswordWindow> typer([&](AskPasswordWindow* w) {
        title = w->windowTitle();
        maxLength = w->entry()->maxLength();
        QTest::keyClicks(w->entry(), typed);
        if (pressOk)
            QTest::mouseClick(w->okButton(), Qt::LeftButton);
        else
            w->close();
    });
    QCOMPARE(AskPassword(settings, year, today), result);
    // A count of 0 on the free rows shows that AskPassword decides them without opening a window.
    QCOMPARE(typer.count(), windowExpected ? 1 : 0);
    if (windowExpected) {
        QCOMPARE(title, QStringLiteral("Пароль"));
        QCOMPARE(maxLength, dict::SubjectCodeDigits);
    }
    // The wrong-password box must appear exactly when the result is 0, so every accepted row
    // leaves the double empty.
    const QStringList expected = result == 0 ? QStringList{QStringLiteral("Пароль не верен")} : QStringList{};
    QCOMPARE(boxes.texts(), expected);
}

void TstAskPassword::passwordMatches_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("kodUser");
    QTest::addColumn<bool>("matches");
    // The typed text is trimmed, leading zeros are accepted, and empty or all-blank text counts as
    // code 0. A sign or any non-digit fails, so "-0" does not equal 0.
    QTest::newRow("digits") << "20000" << 20000 << true;
    QTest::newRow("blanks around") << " 734 " << 734 << true;
    QTest::newRow("leading zeros") << "00734" << 734 << true;
    QTest::newRow("other number") << "735" << 734 << false;
    QTest::newRow("empty for code 0") << "" << 0 << true;
    QTest::newRow("blanks for code 0") << "   " << 0 << true;
    QTest::newRow("empty for a code") << "" << 734 << false;
    QTest::newRow("sign") << "-0" << 0 << false;
    QTest::newRow("digits and letters") << "73a" << 73 << false;
}

void TstAskPassword::passwordMatches()
{
    QFETCH(QString, typed);
    QFETCH(int, kodUser);
    QFETCH(bool, matches);
    QCOMPARE(::passwordMatches(typed, kodUser), matches);
}

QTEST_MAIN(TstAskPassword)
#include "tst_askpassword.moc"
