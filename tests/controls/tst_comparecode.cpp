// The comparison code as the rules that compare a sum with 0 read it, and its texts.

#include "controls/CompareCode.h"

#include <QTest>

using namespace controls;

using platform::Decimal;

// Registers RuleKind with Qt's meta-type system, which a type needs before it can travel in a
// QVariant or a QTest data column.
Q_DECLARE_METATYPE(RuleKind)

class TstCompareCode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sumWithZero_data();
    void sumWithZero();
    void texts_data();
    void texts();
};

void TstCompareCode::sumWithZero_data()
{
    QTest::addColumn<int>("code");
    // For the sums -0.01, 0, 0.01: X fails (the key is listed), - holds.
    QTest::addColumn<QString>("interTableRow");
    QTest::addColumn<QString>("interForm");
    QTest::addColumn<QString>("sign");
    // Codes 1 to 5 read alike in both families: code 2 fails at -0.01 and at 0 and holds only at
    // 0.01, so it demands a sum above 0.
    QTest::newRow("1 =") << 1 << "X-X"
                         << "X-X"
                         << "= ";
    QTest::newRow("2 >") << 2 << "XX-"
                         << "XX-"
                         << "> ";
    QTest::newRow("3 >=") << 3 << "X--"
                          << "X--"
                          << ">=";
    QTest::newRow("4 <") << 4 << "-XX"
                         << "-XX"
                         << "< ";
    QTest::newRow("5 <=") << 5 << "--X"
                          << "--X"
                          << "<=";
    // Code 6 is where the families part: an inter-table row fails at every sum, while a form holds
    // at every sum.
    QTest::newRow("6 проверка на 0") << 6 << "XXX"
                                     << "---"
                                     << "пр";
    // Codes 7, 0 and 8 split the two families just as code 6 does, but have no sign text.
    QTest::newRow("7") << 7 << "XXX"
                       << "---"
                       << "";
    QTest::newRow("0") << 0 << "XXX"
                       << "---"
                       << "";
    QTest::newRow("8") << 8 << "XXX"
                       << "---"
                       << "";
}

void TstCompareCode::sumWithZero()
{
    QFETCH(int, code);
    QFETCH(QString, interTableRow);
    QFETCH(QString, interForm);
    QFETCH(QString, sign);
    // fromRaw counts thousandths, so -10 and 10 give -0.01 and 0.01, and a default Decimal is the
    // 0 between them, in the order the pattern characters are read.
    const Decimal sums[] = {Decimal::fromRaw(-10), Decimal(), Decimal::fromRaw(10)};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(CompareCode::sumWithZeroFails(code, sums[i], CompareCode::ZeroFamily::InterTableRow),
                 interTableRow.at(i) == QLatin1Char('X'));
        QCOMPARE(CompareCode::sumWithZeroFails(code, sums[i], CompareCode::ZeroFamily::InterForm),
                 interForm.at(i) == QLatin1Char('X'));
    }
    // The sign text depends on the code alone, not on the family.
    QCOMPARE(CompareCode::zeroSignText(code), sign);
}

void TstCompareCode::texts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("interTable");
    // Codes 1 to 5 give the same text in the list and as the error sign of every rule kind.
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
    // Code 6 reads <>0 in the list and for row rules but ? for column and inter-table rules; code
    // 7 is blank outside the list and row rules, and code 9 is blank everywhere.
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
