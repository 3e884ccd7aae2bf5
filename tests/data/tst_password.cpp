/*
 * Checks the password fields of a user record: setPassword fills SALT and HASH from a text, and
 * checkPassword tests a later text against that pair. The cases fix the sizes of both fields,
 * expect only the first five characters to count on either side, and expect a new salt from each
 * call. The last test damages a good pair one field at a time and expects nothing to match it.
 */
#include "data/Password.h"

#include <QElapsedTimer>
#include <QTest>

using dict::checkPassword;
using dict::setPassword;

class TestPassword : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storedOnlyAsSaltedHash();
    void check_data();
    void check();
    void freshSaltEveryTime();
    void damagedOrMissingHashMatchesNothing_data();
    void damagedOrMissingHashMatchesNothing();
};

void TestPassword::storedOnlyAsSaltedHash()
{
    dict::TovrUser u;
    setPassword(u, QStringLiteral("12345"));
    // A new pair is 32 characters of salt and 64 of hash; the damage cases below cut exactly these
    // lengths.
    QCOMPARE(u.SALT.size(), 32);
    QCOMPARE(u.HASH.size(), 64);
    // Neither field may carry the password text itself.
    QVERIFY(!u.HASH.contains(QStringLiteral("12345")));
    QVERIFY(!u.SALT.contains(QStringLiteral("12345")));
}

void TestPassword::check_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("match");
    QTest::newRow("same") << "12345"
                          << "12345" << true;
    QTest::newRow("other") << "12345"
                           << "12346" << false;
    QTest::newRow("prefix") << "12345"
                            << "1234" << false;
    QTest::newRow("case counts") << "Пароль"
                                 << "пароль" << false;
    QTest::newRow("cyrillic") << "Ёжик"
                              << "Ёжик" << true;
    // Only the first five characters of a typed password count, as in the entry field.
    QTest::newRow("sixth character ignored") << "12345"
                                             << "123459" << true;
    // setPassword keeps only five characters as well: stored "1234567" becomes "12345", so typing
    // "12345" matches.
    QTest::newRow("stored longer, cut too") << "1234567"
                                            << "12345" << true;
    // Trailing blanks in the typed text do not count, so "abc  " matches "abc".
    QTest::newRow("trailing blanks") << "abc"
                                     << "abc  " << true;
    QTest::newRow("empty password") << ""
                                    << "" << true;
    // An empty typed text matches only an empty stored password, as in the row above.
    QTest::newRow("empty typed") << "12345"
                                 << "" << false;
}

void TestPassword::check()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, match);
    dict::TovrUser u;
    setPassword(u, stored);
    QCOMPARE(checkPassword(u, typed), match);
}

void TestPassword::freshSaltEveryTime()
{
    dict::TovrUser a, b;
    setPassword(a, QStringLiteral("54321"));
    setPassword(b, QStringLiteral("54321"));
    QVERIFY(a.SALT != b.SALT);
    QVERIFY(a.HASH != b.HASH);
    QVERIFY(checkPassword(a, QStringLiteral("54321")));
    QVERIFY(checkPassword(b, QStringLiteral("54321")));
    // A hash moved to another salt does not verify.
    dict::TovrUser mixed = a;
    mixed.HASH = b.HASH;
    QVERIFY(!checkPassword(mixed, QStringLiteral("54321")));
}

void TestPassword::damagedOrMissingHashMatchesNothing_data()
{
    QTest::addColumn<QString>("salt");
    QTest::addColumn<QString>("hash");
    QTest::newRow("never set") << ""
                               << "";
    QTest::newRow("cut hash") << "keep"
                              << "cut";
    QTest::newRow("not hex") << "keep"
                             << "zz";
    QTest::newRow("cut salt") << "cut"
                              << "keep";
}

void TestPassword::damagedOrMissingHashMatchesNothing()
{
    QFETCH(QString, salt);
    QFETCH(QString, hash);
    dict::TovrUser u;
    // Even the empty password yields a full pair, and the intact pair would match the empty text;
    // the rows then damage it.
    setPassword(u, QString());
    const QString goodSalt = u.SALT, goodHash = u.HASH;
    // "keep" uses the good salt, "cut" drops its last two of 32 characters, and anything else,
    // such as the empty row, is used as it stands.
    u.SALT = salt == "keep" ? goodSalt : salt == "cut" ? goodSalt.left(30) : salt;
    // "zz" becomes 64 'z' characters, the right length but no hex digits; "cut" leaves 62 of 64.
    u.HASH = hash == "keep"  ? goodHash
             : hash == "cut" ? goodHash.left(62)
             : hash == "zz"  ? QString(64, 'z')
                             : hash;
    QVERIFY(!checkPassword(u, QString()));
}

QTEST_GUILESS_MAIN(TestPassword)
#include "tst_password.moc"
