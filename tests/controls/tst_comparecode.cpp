// The comparison code as the rules that compare a sum with 0 read it, and its texts.

#include "controls/CompareCode.h"

#include <QTest>

using platform::Decimal;

Q_DECLARE_METATYPE(RuleKind)

class TstCompareCode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sumWithZero_data();
    void sumWithZero();
    void callersReadSixAndSeven();
    void texts_data();
    void texts();
};

void TstCompareCode::sumWithZero_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("fails"); // for the sums -0.01, 0, 0.01: X fails, - holds, ? the caller's
    QTest::newRow("1 =") << 1 << "X-X";
    QTest::newRow("2 >") << 2 << "XX-";
    QTest::newRow("3 >=") << 3 << "X--";
    QTest::newRow("4 <") << 4 << "-XX";
    QTest::newRow("5 <=") << 5 << "--X";
    QTest::newRow("6") << 6 << "???";
    QTest::newRow("7") << 7 << "???";
    QTest::newRow("0") << 0 << "---";
    QTest::newRow("8") << 8 << "---";
}

void TstCompareCode::sumWithZero()
{
    QFETCH(int, code);
    QFETCH(QString, fails);
    const Decimal sums[] = {Decimal::fromRaw(-10), Decimal(), Decimal::fromRaw(10)};
    for (int i = 0; i < 3; ++i) {
        const std::optional<bool> got = CompareCode::sumWithZeroFails(code, sums[i]);
        const QChar want = fails.at(i);
        QCOMPARE(got.has_value(), want != QLatin1Char('?'));
        if (got)
            QCOMPARE(*got, want == QLatin1Char('X'));
    }
}

void TstCompareCode::callersReadSixAndSeven()
{
    const CompareCode::ZeroPolicy filled = [](int code, Decimal sum) { return code == 6 && sum.isZero(); };
    QVERIFY(CompareCode::sumWithZeroFails(6, Decimal(), filled));
    QVERIFY(!CompareCode::sumWithZeroFails(6, Decimal(3), filled));
    QVERIFY(!CompareCode::sumWithZeroFails(7, Decimal(), filled));
    QVERIFY(!CompareCode::sumWithZeroFails(6, Decimal(), nullptr));
    QVERIFY(CompareCode::sumWithZeroFails(1, Decimal(3), filled)); // codes 1 to 5 are not the caller's
}

void TstCompareCode::texts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("interTable");
    QTest::newRow("1") << 1 << "="
                       << "="
                       << "="
                       << "=";
    QTest::newRow("2") << 2 << ">"
                       << ">"
                       << ">"
                       << ">";
    QTest::newRow("3") << 3 << ">="
                       << ">="
                       << ">="
                       << ">=";
    QTest::newRow("4") << 4 << "<"
                       << "<"
                       << "<"
                       << "<";
    QTest::newRow("5") << 5 << "<="
                       << "<="
                       << "<="
                       << "<=";
    QTest::newRow("6") << 6 << "<>0"
                       << "?"
                       << "<>0"
                       << "?";
    QTest::newRow("7") << 7 << "не заполнять"
                       << ""
                       << "не заполнять"
                       << "";
    QTest::newRow("9") << 9 << ""
                       << ""
                       << ""
                       << "";
}

void TstCompareCode::texts()
{
    QFETCH(int, code);
    QFETCH(QString, list);
    QFETCH(QString, column);
    QFETCH(QString, row);
    QFETCH(QString, interTable);
    QCOMPARE(CompareCode::listText(code), list);
    QCOMPARE(CompareCode::errorSign(code, RuleKind::Column), column);
    QCOMPARE(CompareCode::errorSign(code, RuleKind::Row), row);
    QCOMPARE(CompareCode::errorSign(code, RuleKind::InterTable), interTable);
}

QTEST_GUILESS_MAIN(TstCompareCode)
#include "tst_comparecode.moc"
