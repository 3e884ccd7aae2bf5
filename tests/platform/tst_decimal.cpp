/*
 * Tests Decimal, a signed fixed-point number kept as a qint64 count of thousandths, together with
 * the double helpers beside it. Parsing accepts a point or a comma, surrounding blanks and a sign,
 * and rounds a fourth decimal half away from zero. Malformed text is reported through ok, while a
 * number too large to hold throws DecimalOverflow. Further cases cover rounding to fewer places,
 * scaled integers, DECIMAL(p,s) limits, arithmetic, overflow that leaves the operand unchanged,
 * and the two text forms: plain, with a point, and sheet, with a comma and excess digits cut off.
 */
#include "platform/Decimal.h"

#include <QTest>
#include <limits>

using platform::Decimal;
using platform::DecimalOverflow;

// Needed so Decimal can serve as a QTest data column.
Q_DECLARE_METATYPE(platform::Decimal)

class TstDecimal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void parseRefuses_data();
    void parseRefuses();
    void parseOverflowThrows();
    void round_data();
    void round();
    void scaled_data();
    void scaled();
    void fits_data();
    void fits();
    void arithmetic();
    void overflowThrows();
    void plain_data();
    void plain();
    void sheet_data();
    void sheet();
    void roundDouble_data();
    void roundDouble();
    void plainNumber_data();
    void plainNumber();
    void fromDouble();
};

// Builds a Decimal straight from its thousandths count, so raw(1) is 0.001 and the qint64 limits
// are the largest and smallest values.
static Decimal raw(qint64 r)
{
    return Decimal::fromRaw(r);
}

void TstDecimal::parse_data()
{
    QTest::addColumn<QString>("text");
    // Expected values are counts of thousandths, so "-12.345" gives -12345.
    QTest::addColumn<qint64>("thousandths");
    QTest::newRow("integer") << "12" << qint64(12000);
    QTest::newRow("negative") << "-12.345" << qint64(-12345);
    QTest::newRow("comma") << "12,5" << qint64(12500);
    QTest::newRow("blanks") << " 7 " << qint64(7000);
    QTest::newRow("plus") << "+3.1" << qint64(3100);
    QTest::newRow("leading point") << ".5" << qint64(500);
    QTest::newRow("trailing point") << "5." << qint64(5000);
    QTest::newRow("leading zeros") << "000012.000" << qint64(12000);
    // A fourth decimal of 5 or more rounds up, away from zero for negatives: 0.0005 gives 1
    // thousandth, while 0.0004999 gives 0.
    QTest::newRow("4th digit rounds up") << "0.0005" << qint64(1);
    QTest::newRow("4th digit rounds down") << "0.0004999" << qint64(0);
    QTest::newRow("negative half away") << "-0.0005" << qint64(-1);
    // Rounding carries across the point: 9.9995 is 9999.5 thousandths, which rounds to 10000, that
    // is 10.000.
    QTest::newRow("carry") << "9.9995" << qint64(10000);
    QTest::newRow("minus zero") << "-0" << qint64(0);
    QTest::newRow("DECIMAL(15,2) max") << "9999999999999.99" << qint64(9999999999999990);
    // The qint64 maximum, 9223372036854775807 thousandths, is the largest value text can give; one
    // thousandth more throws in parseOverflowThrows.
    QTest::newRow("near int64 max") << "9223372036854775.807" << std::numeric_limits<qint64>::max();
}

void TstDecimal::parse()
{
    QFETCH(QString, text);
    QFETCH(qint64, thousandths);
    bool ok = false;
    QCOMPARE(Decimal::parse(text, &ok).raw(), thousandths);
    QVERIFY(ok);
}

void TstDecimal::parseRefuses_data()
{
    QTest::addColumn<QString>("text");
    // Exponent, hexadecimal, grouped, double-signed, lone-sign and non-ASCII digit forms must all
    // be refused, as must empty and blank text.
    for (const char* t :
         {"1.2.3", "", "abc", "1e3", "1e-3", "-", ".", " ", "1 000", "12a", "--1", "0x10", "1,2,3", "١٢"})
        QTest::newRow(t[0] ? t : "empty") << QString::fromUtf8(t);
}

void TstDecimal::parseRefuses()
{
    QFETCH(QString, text);
    bool ok = true;
    // A refused parse yields a default Decimal and clears ok, which starts out true so that the
    // change shows.
    QCOMPARE(Decimal::parse(text, &ok), Decimal());
    QVERIFY(!ok);
}

void TstDecimal::parseOverflowThrows()
{
    // Well-formed text that is too large throws instead of reporting through ok.
    QVERIFY_THROWS_EXCEPTION(DecimalOverflow, Decimal::parse("9223372036854775.808"));
    QVERIFY_THROWS_EXCEPTION(DecimalOverflow, Decimal::parse("-99999999999999999999"));
}

void TstDecimal::round_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("places");
    QTest::addColumn<QString>("expected");
    // round works on the exact thousandths, so halves go away from zero: 1.005 gives 1.01, -2.345
    // gives -2.35, and 1.45 at one place gives 1.5.
    QTest::newRow("0.005") << "0.005" << 2 << "0.01";
    QTest::newRow("-0.005") << "-0.005" << 2 << "-0.01";
    QTest::newRow("1.005") << "1.005" << 2 << "1.01";
    QTest::newRow("-2.345") << "-2.345" << 2 << "-2.35";
    QTest::newRow("0.004") << "0.004" << 2 << "0";
    QTest::newRow("-0.004") << "-0.004" << 2 << "0";
    QTest::newRow("1.45 to 1") << "1.45" << 1 << "1.5";
    // 2.5 at 0 places gives 3, so ties are not rounded to even.
    QTest::newRow("2.5 to 0") << "2.5" << 0 << "3";
    QTest::newRow("-2.5 to 0") << "-2.5" << 0 << "-3";
    // 9.995 at two places carries into the units and gives 10.
    QTest::newRow("carry 9.995") << "9.995" << 2 << "10";
    QTest::newRow("3 places unchanged") << "1.234" << 3 << "1.234";
}

void TstDecimal::round()
{
    QFETCH(QString, text);
    QFETCH(int, places);
    QFETCH(QString, expected);
    QCOMPARE(Decimal::parse(text).round(places), Decimal::parse(expected));
}

void TstDecimal::scaled_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("places");
    QTest::addColumn<qint64>("scaled");
    QTest::addColumn<QString>("back");
    QTest::newRow("2 places") << "12.34" << 2 << qint64(1234) << "12.34";
    // toScaled(p) gives the value times 10^p as an integer, rounded half away from zero, so 12.345
    // at 2 places is 1235. fromScaled divides back, so the round trip returns 12.35.
    QTest::newRow("2 places rounds") << "12.345" << 2 << qint64(1235) << "12.35";
    QTest::newRow("2 places negative") << "-12.345" << 2 << qint64(-1235) << "-12.35";
    QTest::newRow("0 places") << "7.5" << 0 << qint64(8) << "8";
    QTest::newRow("3 places") << "-0.001" << 3 << qint64(-1) << "-0.001";
    // More places than the three stored only multiplies: 1.5 at 4 places is 15000.
    QTest::newRow("4 places") << "1.5" << 4 << qint64(15000) << "1.5";
    QTest::newRow("max DECIMAL(15,2)")
        << "9999999999999.99" << 2 << qint64(999999999999999) << "9999999999999.99";
}

void TstDecimal::scaled()
{
    QFETCH(QString, text);
    QFETCH(int, places);
    QFETCH(qint64, scaled);
    QFETCH(QString, back);
    const Decimal d = Decimal::parse(text);
    QCOMPARE(d.toScaled(places), scaled);
    QCOMPARE(Decimal::fromScaled(scaled, places), Decimal::parse(back));
}

void TstDecimal::fits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("digits");
    QTest::addColumn<int>("places");
    QTest::addColumn<bool>("fits");
    // fits(p, s) holds when the value, rounded to s places, has at most p − s integer digits; for
    // 15,2 that is 13.
    QTest::newRow("max 15,2") << "9999999999999.99" << 15 << 2 << true;
    QTest::newRow("one past max 15,2") << "10000000000000" << 15 << 2 << false;
    // 9999999999999.995 rounds up to 10000000000000.00, which has 14 integer digits, so it no
    // longer fits.
    QTest::newRow("rounds past max 15,2") << "9999999999999.995" << 15 << 2 << false;
    QTest::newRow("negative max 15,2") << "-9999999999999.99" << 15 << 2 << true;
    QTest::newRow("negative past 15,2") << "-10000000000000" << 15 << 2 << false;
    QTest::newRow("3,0 999") << "999" << 3 << 0 << true;
    QTest::newRow("3,0 999.5") << "999.5" << 3 << 0 << false;
    QTest::newRow("3,0 1000") << "1000" << 3 << 0 << false;
    QTest::newRow("5,0 zero") << "0" << 5 << 0 << true;
    // 20,2 allows 18 integer digits, more than the 16 of the largest possible value, so even the
    // maximum fits.
    QTest::newRow("20,2 anything") << "9223372036854775.807" << 20 << 2 << true;
}

void TstDecimal::fits()
{
    QFETCH(QString, text);
    QFETCH(int, digits);
    QFETCH(int, places);
    QFETCH(bool, fits);
    QCOMPARE(Decimal::parse(text).fits(digits, places), fits);
}

void TstDecimal::arithmetic()
{
    QCOMPARE(Decimal::parse("1.5") + Decimal::parse("2.25"), Decimal::parse("3.75"));
    QCOMPARE(Decimal::parse("1.5") - Decimal::parse("2.25"), Decimal::parse("-0.75"));
    // Products are rounded back to thousandths half away from zero, so 0.001 × 0.5 = 0.0005
    // becomes 0.001, and -0.0005 becomes -0.001.
    QCOMPARE(Decimal::parse("1.5") * Decimal::parse("2.25"), Decimal::parse("3.375"));
    QCOMPARE(Decimal::parse("0.001") * Decimal::parse("0.5"), Decimal::parse("0.001")); // 0.0005 half away
    QCOMPARE(Decimal::parse("-0.001") * Decimal::parse("0.5"), Decimal::parse("-0.001"));
    // Quotients round the same way, so 2/3 gives 0.667.
    QCOMPARE(Decimal(2) / Decimal(3), Decimal::parse("0.667"));
    QCOMPARE(Decimal(-2) / Decimal(3), Decimal::parse("-0.667"));
    QCOMPARE(Decimal(1) / Decimal(8), Decimal::parse("0.125"));
    // fromInt takes whole units and multiplies them by 1000 into thousandths.
    QCOMPARE(Decimal::fromInt(123456789012), Decimal::parse("123456789012"));
    QVERIFY(Decimal::parse("-1") < Decimal::parse("0.001"));
}

void TstDecimal::overflowThrows()
{
    // Each step below leaves the qint64 range of thousandths or divides by zero, and must throw
    // DecimalOverflow.
    const Decimal max = raw(std::numeric_limits<qint64>::max());
    const Decimal min = raw(std::numeric_limits<qint64>::min());
    QVERIFY_THROWS_EXCEPTION(DecimalOverflow, max + raw(1));
    QVERIFY_THROWS_EXCEPTION(DecimalOverflow, min - raw(1));
    // The minimum has no positive counterpart in qint64, so negating it overflows.
    QVERIFY_THROWS_EXCEPTION(DecimalOverflow, -min);
    // 10^16 units need 10^19 thousandths, above the qint64 maximum of about 9.22 × 10^18.
    QVERIFY_THROWS_EXCEPTION(DecimalOverflow, Decimal::fromInt(10000000000000000));
    // 4 × 10^9 squared is 1.6 × 10^19, far past the largest value of about 9.22 × 10^15.
    QVERIFY_THROWS_EXCEPTION(DecimalOverflow, Decimal::parse("4000000000") * Decimal::parse("4000000000"));
    QVERIFY_THROWS_EXCEPTION(DecimalOverflow, max / Decimal::parse("0.5"));
    // Division by zero is reported as DecimalOverflow as well.
    QVERIFY_THROWS_EXCEPTION(DecimalOverflow, Decimal(1) / Decimal(0));
    // At four places the maximum would need ten times its thousandths count.
    QVERIFY_THROWS_EXCEPTION(DecimalOverflow, max.toScaled(4));
    // At 2 places fromScaled must multiply by ten to reach thousandths, so the qint64 maximum
    // overflows.
    QVERIFY_THROWS_EXCEPTION(DecimalOverflow, Decimal::fromScaled(std::numeric_limits<qint64>::max(), 2));
    Decimal sum = max;
    QVERIFY_THROWS_EXCEPTION(DecimalOverflow, sum += raw(1));
    QCOMPARE(sum, max); // a failed step leaves the value as it was
}

void TstDecimal::plain_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plain");
    QTest::newRow("12") << "12"
                        << "12";
    QTest::newRow("12.5") << "12.5"
                          << "12.5";
    QTest::newRow("-0.5") << "-0.5"
                          << "-0.5";
    QTest::newRow("0.001") << "0.001"
                           << "0.001";
    QTest::newRow("zero") << "0"
                          << "0";
    // Zero prints without a sign, however it was written.
    QTest::newRow("minus zero") << "-0.000"
                                << "0";
    // toPlain drops trailing zeros after the point, and drops the point too when nothing is left
    // after it.
    QTest::newRow("trailing zeros") << "100.100"
                                    << "100.1";
    QTest::newRow("max 15,2") << "9999999999999.99"
                              << "9999999999999.99";
    // Sixteen significant digits are rounded to fifteen, so ...456 becomes ...46, and
    // 9999999999999.999 carries to 10000000000000.
    QTest::newRow("16 digits round to 15") << "1234567890123.456"
                                           << "1234567890123.46";
    QTest::newRow("16 digits carry") << "9999999999999.999"
                                     << "10000000000000";
}

void TstDecimal::plain()
{
    QFETCH(QString, text);
    QFETCH(QString, plain);
    QCOMPARE(Decimal::parse(text).toPlain(), plain);
}

void TstDecimal::sheet_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("places");
    QTest::addColumn<QString>("sheet");
    QTest::newRow("12") << "12" << 2 << "12";
    QTest::newRow("12.5") << "12.5" << 2 << "12,5";
    // toSheet cuts rather than rounds, toward zero: 1.239 at 2 places gives 1,23 and -1.239 gives
    // -1,23.
    QTest::newRow("1.239 cut") << "1.239" << 2 << "1,23";
    QTest::newRow("-1.239 cut") << "-1.239" << 2 << "-1,23";
    QTest::newRow("-0.5") << "-0.5" << 3 << "-0,5";
    QTest::newRow("0.001 at 3") << "0.001" << 3 << "0,001";
    // A value cut to zero prints as 0 with no sign.
    QTest::newRow("0.001 at 2") << "0.001" << 2 << "0";
    QTest::newRow("-0.001 at 2") << "-0.001" << 2 << "0";
    QTest::newRow("zero") << "0" << 2 << "0";
    // 1.999 at 0 places is cut to 1.
    QTest::newRow("1.999 at 0") << "1.999" << 0 << "1";
    QTest::newRow("12.10 trailing zero") << "12.10" << 2 << "12,1";
}

void TstDecimal::sheet()
{
    QFETCH(QString, text);
    QFETCH(int, places);
    QFETCH(QString, sheet);
    QCOMPARE(Decimal::parse(text).toSheet(places), sheet);
}

void TstDecimal::roundDouble_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("places");
    QTest::addColumn<double>("expected");
    QTest::newRow("1.45") << 1.45 << 1 << 1.5;
    QTest::newRow("-1.45") << -1.45 << 1 << -1.5;
    // The expectations follow the decimal literals as written, 2.675 to 2.68 and 1.005 to 1.01,
    // although neither double is exact in binary.
    QTest::newRow("2.675") << 2.675 << 2 << 2.68;
    QTest::newRow("1.005") << 1.005 << 2 << 1.01;
    QTest::newRow("0.285") << 0.285 << 2 << 0.29;
    // 100/3 is 33.333…, which gives 33.3 at one place.
    QTest::newRow("rate 1/3") << 100.0 / 3.0 << 1 << 33.3;
    QTest::newRow("0.5 to 0") << 0.5 << 0 << 1.0;
    QTest::newRow("-0.4 to 0") << -0.4 << 0 << 0.0;
    QTest::newRow("big") << 123456789.125 << 2 << 123456789.13;
    // A value far below half a hundredth becomes 0.
    QTest::newRow("tiny") << 1e-20 << 2 << 0.0;
}

void TstDecimal::roundDouble()
{
    QFETCH(double, value);
    QFETCH(int, places);
    QFETCH(double, expected);
    QCOMPARE(platform::roundDouble(value, places), expected);
}

void TstDecimal::plainNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("12") << 12.0 << "12";
    QTest::newRow("12.5") << 12.5 << "12.5";
    QTest::newRow("-0.5") << -0.5 << "-0.5";
    QTest::newRow("0.001") << 0.001 << "0.001";
    // plainNumber writes a double without an exponent at 15 significant digits, so 0.1 + 0.2 reads
    // as 0.3, 1/3 as fifteen threes, and 1e20 is written out in full.
    QTest::newRow("0.1+0.2") << 0.1 + 0.2 << "0.3";
    QTest::newRow("1/3") << 1.0 / 3.0 << "0.333333333333333";
    QTest::newRow("1e20") << 1e20 << "100000000000000000000";
    QTest::newRow("zero") << 0.0 << "0";
    // Negative zero prints as 0.
    QTest::newRow("minus zero") << -0.0 << "0";
}

void TstDecimal::plainNumber()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(platform::plainNumber(value), text);
}

void TstDecimal::fromDouble()
{
    // fromDouble rounds to thousandths half away from zero as the literal reads, so 2.0005 gives
    // 2.001.
    QCOMPARE(Decimal::fromDouble(2.0005), Decimal::parse("2.001"));
    QCOMPARE(Decimal::fromDouble(-1.45), Decimal::parse("-1.45"));
    QCOMPARE(Decimal::fromDouble(12.34).round(2).toScaled(2), qint64(1234));
    // sheetNumber cuts like toSheet, so 2.675 at 2 places gives 2,67, unlike the 2.68 from
    // roundDouble.
    QCOMPARE(platform::sheetNumber(2.675, 2), QStringLiteral("2,67"));
    QCOMPARE(platform::sheetNumber(0.1 + 0.2, 2), QStringLiteral("0,3"));
    // Values outside the qint64 range and NaN both throw DecimalOverflow.
    QVERIFY_THROWS_EXCEPTION(DecimalOverflow, Decimal::fromDouble(1e300));
    QVERIFY_THROWS_EXCEPTION(DecimalOverflow, Decimal::fromDouble(std::numeric_limits<double>::quiet_NaN()));
}

QTEST_GUILESS_MAIN(TstDecimal)
#include "tst_decimal.moc"
