// The texts of result cells and the columns of the result list.

#include "PokasFixture.h"

#include "indicators/PokasFormat.h"

#include <QTest>

using namespace indicators;
using pokasfixture::fetch;

namespace {

// Renders each column as "width caption", so a whole column list compares as one QStringList.
QStringList shown(const std::vector<ListColumn>& columns)
{
    QStringList out;
    for (const ListColumn& c : columns)
        out << QStringLiteral("%1 %2").arg(c.width).arg(c.caption);
    return out;
}

// The expected lists drop the trailing space of "население ", and their widths 32, 36 and 40 are
// not these L values.
PokasColumns threeColumns()
{
    PokasColumns c;
    c.NAMEL[0] = QStringLiteral("случаев");
    c.L[0] = 8;
    c.NAMEL[1] = QStringLiteral("население ");
    c.L[1] = 0;
    c.NAMEL[2] = QStringLiteral("на 1000");
    c.L[2] = 6;
    return c;
}

} // namespace

class TestPokasFormat : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cellTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<bool>("adaptive");
        QTest::addColumn<bool>("series");
        QTest::addColumn<QString>("text");
        // A zero value gives an empty cell, even in adaptive mode.
        QTest::newRow("zero is empty") << 0.0 << "@n7.2" << true << false << "";
        // Adaptive mode adds decimals only when the picture's two decimals would read 0, so 0.004
        // becomes "0,004" rather than "0,00".
        QTest::newRow("0.004 adaptive") << 0.004 << "@n7.2" << true << false << "0,004";
        QTest::newRow("0.004 plain") << 0.004 << "@n7.2" << false << false << "0,00";
        QTest::newRow("0.000004 adaptive") << 0.000004 << "@n7.2" << true << false << "0,000004";
        // Inside a series, 0.000004 stays at four zero decimals instead of showing all six digits.
        QTest::newRow("0.000004 in a series") << 0.000004 << "@n7.2" << true << true << "0,0000";
        QTest::newRow("0.04 in a series") << 0.04 << "@n7.1" << true << true << "0,04";
        QTest::newRow("adaptive only when it reads 0") << 0.5 << "@n7.1" << true << false << "0,5";
        QTest::newRow("negative small") << -0.004 << "@n7.2" << true << false << "-0,004";
        // Without adaptive mode, -0.004 rounds to zero and the minus sign is dropped.
        QTest::newRow("negative rounding to 0 has no sign") << -0.004 << "@n7.2" << false << false << "0,00";
        // 29 x 100 / 2000 is 1.45, which as a double lies slightly below 1.45. The expected "1,5"
        // therefore needs rounding up.
        QTest::newRow("29x100/2000 in one decimal")
            << 29.0 * 100 / 2000 << "@n7.1" << false << false << "1,5";
        QTest::newRow("half away from zero") << -2.5 << "@n7" << false << false << "-3";
        // The picture "n_9.3" works without a leading @ and gives three decimals.
        QTest::newRow("picture without @") << 1.23456 << "n_9.3" << false << false << "1,235";
        QTest::newRow("string picture: six after the comma")
            << 1.0 / 3 << "@S15" << false << false << "0,333333";
        // The @s5 string picture keeps only the first five characters.
        QTest::newRow("string picture cut") << 123456789.125 << "@s5" << false << false << "12345";
        // Eight digits do not fit width 7, so the cell shows seven '#' characters.
        QTest::newRow("too wide") << 12345678.0 << "@n7" << false << false << "#######";
        QTest::newRow("whole number") << 1234.5 << "@n10.2" << false << false << "1234,50";
    }
    void cellTexts()
    {
        QCOMPARE(FormatPokasValue(fetch<double>("value"), fetch<QString>("picture"), fetch<bool>("adaptive"),
                                  fetch<bool>("series")),
                 fetch<QString>("text"));
    }

    void fractionCells()
    {
        const QString f = QStringLiteral("12/40");
        // A fraction text replaces the number and is right-aligned in width 7: two spaces plus
        // five characters. Without a fraction, 0.3 shows as "0,30".
        QCOMPARE(pokasCellText(0.3, &f, QStringLiteral("@n7.2"), false, false), QStringLiteral("  12/40"));
        QCOMPARE(pokasCellText(0.3, nullptr, QStringLiteral("@n7.2"), false, false), QStringLiteral("0,30"));
        // cellValue gives no value for a fraction or an empty text, and reads the decimal comma.
        QVERIFY(!cellValue(QStringLiteral("  12/40")));
        QVERIFY(!cellValue(QString()));
        QCOMPARE(*cellValue(QStringLiteral("-0,004")), -0.004);
        QVERIFY(cellIsEmptyOrZero(QStringLiteral("0,00")));
        QVERIFY(cellIsEmptyOrZero(QStringLiteral("  ")));
        QVERIFY(!cellIsEmptyOrZero(QStringLiteral("  12/40")));
        QTAB row;
        // Column numbers start at 1, so column 50 lands in DATA[49]. The writes to 51 and 0 must
        // leave that cell as "x".
        PutQtabCell(row, 50, QStringLiteral("x"));
        PutQtabCell(row, 51, QStringLiteral("y"));
        PutQtabCell(row, 0, QStringLiteral("z"));
        QCOMPARE(row.DATA[49], QStringLiteral("x"));
    }

    void listColumns_data()
    {
        QTest::addColumn<int>("breakdown");
        QTest::addColumn<int>("A");
        QTest::addColumn<bool>("twoYears");
        QTest::addColumn<QList<int>>("years");
        QTest::addColumn<QStringList>("columns");
        // For institutions, N and ЛПУ come first, then one column per title.
        QTest::newRow("institutions")
            << 3 << 3 << false << QList<int>{}
            << QStringList{"9 N", "55 ЛПУ", "32 случаев", "36 население", "40 на 1000"};
        // With two years and A = 2, each column is preceded by its 2024 copy, whose caption
        // prefixes the year to the title.
        QTest::newRow("two years") << 1 << 2 << true << QList<int>{}
                                   << QStringList{"9 N",        "45 РЕГИОН",        "32 2024случаев",
                                                  "32 случаев", "36 2024население", "40 население"};
        // A year list replaces the titled columns with one "г." column per year.
        QTest::newRow("series") << 2 << 3 << false << QList<int>{2023, 2024}
                                << QStringList{"9 N", "45 Название", "40 2023г.", "40 2024г."};
        QTest::newRow("kinds") << 4 << 1 << false << QList<int>{}
                               << QStringList{"9 N", "45 ВИД", "40 случаев"};
    }
    void listColumns()
    {
        const QList<int> years = fetch<QList<int>>("years");
        QCOMPARE(shown(BuildQtabFormat(Breakdown(fetch<int>("breakdown")), threeColumns(), fetch<int>("A"),
                                       std::vector<int>(years.begin(), years.end()), fetch<bool>("twoYears"),
                                       2025)),
                 fetch<QStringList>("columns"));
    }

    // 60 columns show as 50 cells; in two-year mode 25 columns in pairs.
    void cellsKept()
    {
        // The list has 2 leading columns plus 50 cells. In two-year mode, 25 columns in pairs also
        // give 50.
        QCOMPARE(BuildQtabFormat(Breakdown::Rows, PokasColumns{}, 60, {}, false, 2025).size(), 52u);
        QCOMPARE(BuildQtabFormat(Breakdown::Rows, PokasColumns{}, 60, {}, true, 2025).size(), 52u);
    }

    void storedFormats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("columns"); // empty: it does not parse
        QTest::newRow("the built first columns")
            << "9L|_FM~N~L@s10@45L|_FM~РЕГИОН~L@S150@E(,0DFFFFFH,,)" << QStringList{"9 N", "45 РЕГИОН"};
        QTest::newRow("indent, header justification and picture")
            << "10R(2)|M~Всего~C(0)@n10.2@#3#20L*~на 1000~@s15@Z(1)" << QStringList{"10 Всего", "20 на 1000"};
        // Without a header the caption is empty, but the format still parses.
        QTest::newRow("no header") << "12L@s12@" << QStringList{"12 "};
        // A format without a picture does not parse.
        QTest::newRow("no picture") << "12L~x~" << QStringList{};
        QTest::newRow("not a format") << "Графы показателя" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void storedFormats()
    {
        const auto parsed = parseListFormat(fetch<QString>("format"));
        const QStringList columns = fetch<QStringList>("columns");
        // Parsing succeeds exactly when the row expects columns.
        QCOMPARE(bool(parsed), !columns.isEmpty());
        if (parsed)
            QCOMPARE(shown(*parsed), columns);
    }

    // A stored format gives widths and headings as far as it goes, never more columns.
    void storedFormatOverBuilt()
    {
        const std::vector<ListColumn> built =
            BuildQtabFormat(Breakdown::Institutions, threeColumns(), 3, {}, false, 2025);
        // The two stored columns set the widths and captions of the first two built columns; the
        // rest stay as built.
        QCOMPARE(shown(applyStoredFormat(built, QStringLiteral("9L~№~@s3@60L~Учреждение~@s60@"))),
                 QStringList({"9 №", "60 Учреждение", "32 случаев", "36 население", "40 на 1000"}));
        // An unparsable stored format leaves the built list unchanged.
        QCOMPARE(shown(applyStoredFormat(built, QStringLiteral("x"))), shown(built));
        // A width of twenty nines, far beyond int range, still keeps the built column count.
        QCOMPARE(applyStoredFormat(built, QString::fromLatin1(QByteArray(20, '9')) + "L@s@").size(),
                 built.size());
    }
};

QTEST_GUILESS_MAIN(TestPokasFormat)
#include "tst_pokasformat.moc"
