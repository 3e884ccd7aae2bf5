// The names of the exchange files: what the sending side writes and what the receiving side
// reads back from them.

#include "exchange/ExchangeName.h"

#include <QtTest>

using exchange::ReceivedName;

class TestExchangeName : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void written_data();
    void written();
    void codeThatDoesNotFitIsRefused_data();
    void codeThatDoesNotFitIsRefused();
    void read_data();
    void read();
    void recordsThatFitTheName_data();
    void recordsThatFitTheName();
};

// Columns are the export mode, the chosen institution, the installation's own type and code, the
// year and the form, then the expected name; in the first row mode 2 with own code 12 in 2019 for
// form 30 gives R, 012, year digit 9 and 030.
void TestExchangeName::written_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("institution");
    QTest::addColumn<int>("ownType");
    QTest::addColumn<int>("ownCode");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("name");
    QTest::newRow("district 12, 2019, form 30") << 2 << 0 << 1 << 12 << 2019 << 30 << "R0129030.dat";
    QTest::newRow("institution 45 chosen, 2021, form 7") << 1 << 45 << 1 << 12 << 2021 << 7 << "U0451007.dat";
    QTest::newRow("region 35, 2020, form 12") << 3 << 0 << 0 << 35 << 2020 << 12 << "00350012.dat";
    // A region exporting one district names its files by its own code, not the district's.
    QTest::newRow("region exporting a district") << 2 << 0 << 0 << 35 << 2020 << 12 << "00350012.dat";
    // Institution 0 with own type 2 makes the installation's own code 101 the code after U.
    QTest::newRow("institution installation") << 1 << 0 << 2 << 101 << 2025 << 999 << "U1015999.dat";
    // Mode 1 with no institution falls back to the district name built from own code 7.
    QTest::newRow("mode 1 of a district without an institution")
        << 1 << 0 << 1 << 7 << 2030 << 1 << "R0070001.dat";
    QTest::newRow("institution 0 of a region installation")
        << 3 << 0 << 0 << 0 << 2029 << 47 << "00009047.dat";
    // Widest accepted codes: three digits after U, four for a region, then the year's last digit,
    // 8 for 2028.
    QTest::newRow("widest codes") << 1 << 999 << 0 << 9999 << 2028 << 100 << "U9998100.dat";
    QTest::newRow("widest region code") << 3 << 0 << 0 << 9999 << 2028 << 0 << "99998000.dat";
}

void TestExchangeName::written()
{
    QFETCH(int, mode);
    QFETCH(int, institution);
    QFETCH(int, ownType);
    QFETCH(int, ownCode);
    QFETCH(int, year);
    QFETCH(int, form);
    QFETCH(QString, name);
    const exchange::NamePrefix p = exchange::exportPrefix(mode, institution, ownType, ownCode, year);
    QVERIFY2(p.ok(), qPrintable(p.error));
    // The prefix is five characters, and the form's three digits complete the eight-character
    // stem.
    QCOMPARE(p.prefix.size(), 5);
    QCOMPARE(exchange::ExchangeFileName(p.prefix, form), name);
}

// Each row gives a code too wide for its field, or negative, and the code the error text must
// name.
void TestExchangeName::codeThatDoesNotFitIsRefused_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("institution");
    QTest::addColumn<int>("ownType");
    QTest::addColumn<int>("ownCode");
    QTest::addColumn<int>("code");
    QTest::newRow("institution 1234") << 1 << 1234 << 0 << 35 << 1234;
    QTest::newRow("unit 7101") << 1 << 7101 << 1 << 7 << 7101;
    QTest::newRow("district code 1000") << 2 << 0 << 1 << 1000 << 1000;
    QTest::newRow("own institution 5001") << 1 << 0 << 2 << 5001 << 5001;
    QTest::newRow("region code 20000") << 3 << 0 << 0 << 20000 << 20000;
    QTest::newRow("negative code") << 3 << 0 << 0 << -1 << -1;
}

void TestExchangeName::codeThatDoesNotFitIsRefused()
{
    QFETCH(int, mode);
    QFETCH(int, institution);
    QFETCH(int, ownType);
    QFETCH(int, ownCode);
    QFETCH(int, code);
    const exchange::NamePrefix p = exchange::exportPrefix(mode, institution, ownType, ownCode, 2025);
    // A refused prefix is empty, and its error begins with the offending code.
    QVERIFY(!p.ok());
    QVERIFY(p.prefix.isEmpty());
    QVERIFY2(p.error.startsWith(QStringLiteral("Код %1 не помещается в имя файла обмена").arg(code)),
             qPrintable(p.error));
}

// Names of R, U and region senders are read regardless of case; names of other programs come back
// as Other with code 0 and yearDigit -1, their form read as 3 from W1000300 and as 123 from
// w2012301.
void TestExchangeName::read_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("sender");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("yearDigit");
    QTest::addColumn<int>("form");
    QTest::newRow("district") << "R0129030.dat" << true << int(ReceivedName::District) << 12 << 9 << 30;
    QTest::newRow("institution, other case")
        << "u0451007.DAT" << true << int(ReceivedName::Institution) << 45 << 1 << 7;
    QTest::newRow("region") << "00350012.dat" << true << int(ReceivedName::Region) << 35 << 0 << 12;
    QTest::newRow("another program's name")
        << "W1000300.dat" << true << int(ReceivedName::Other) << 0 << -1 << 3;
    QTest::newRow("another program's, lower case")
        << "w2012301.Dat" << true << int(ReceivedName::Other) << 0 << -1 << 123;
    // Refused: a report-data file, a stem of nine characters, a letter among the digits, an
    // unknown first letter, another extension, and the .tmp name of an export's temporary file.
    QTest::newRow("report-data file") << "F0012.dat" << false << 0 << 0 << 0 << 0;
    QTest::newRow("too long") << "R01290301.dat" << false << 0 << 0 << 0 << 0;
    QTest::newRow("letters for digits") << "R01x9030.dat" << false << 0 << 0 << 0 << 0;
    QTest::newRow("other letter") << "X0129030.dat" << false << 0 << 0 << 0 << 0;
    QTest::newRow("other extension") << "R0129030.tps" << false << 0 << 0 << 0 << 0;
    QTest::newRow("temporary file of an export") << "R0129030.dat.tmp" << false << 0 << 0 << 0 << 0;
}

void TestExchangeName::read()
{
    QFETCH(QString, file);
    QFETCH(bool, valid);
    QFETCH(int, sender);
    QFETCH(int, code);
    QFETCH(int, yearDigit);
    QFETCH(int, form);
    const std::optional<ReceivedName> n = exchange::readExchangeName(file);
    QCOMPARE(n.has_value(), valid);
    if (!valid)
        return;
    QCOMPARE(int(n->sender), sender);
    QCOMPARE(n->code, code);
    QCOMPARE(n->yearDigit, yearDigit);
    QCOMPARE(n->form, form);
}

// A district file fits only its district; an institution file fits its code and any unit ending in
// its three digits, such as 7045 for U045; region and other-program files fit anyone.
void TestExchangeName::recordsThatFitTheName_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("district");
    QTest::addColumn<int>("institution");
    QTest::addColumn<bool>("fits");
    QTest::newRow("district file, its district") << "R0129030.dat" << 12 << 5001 << true;
    QTest::newRow("district file, another district") << "R0129030.dat" << 7 << 701 << false;
    QTest::newRow("institution file, its institution") << "U0451007.dat" << 3 << 45 << true;
    QTest::newRow("institution file, a unit ending in its digits") << "U0451007.dat" << 3 << 7045 << true;
    QTest::newRow("institution file, another institution") << "U0451007.dat" << 3 << 46 << false;
    QTest::newRow("region file, anyone") << "00350012.dat" << 9 << 20000 << true;
    QTest::newRow("another program's file, anyone") << "W1000300.dat" << 9 << 901 << true;
}

void TestExchangeName::recordsThatFitTheName()
{
    QFETCH(QString, file);
    QFETCH(int, district);
    QFETCH(int, institution);
    QFETCH(bool, fits);
    // Every row uses a readable name, so the optional is dereferenced without a check.
    QCOMPARE(exchange::fitsName(*exchange::readExchangeName(file), district, institution), fits);
}

QTEST_GUILESS_MAIN(TestExchangeName)
#include "tst_exchangename.moc"
