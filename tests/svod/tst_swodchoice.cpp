// The region codes as marks of the institution list, the city/village flag and the title
// made from the marks.

#include "svod/SwodChoice.h"

#include <QTest>

using namespace svod;

// Each slot below pairs a _data table with its test, except cityVillage, which checks all four
// inputs of cityVillageFlag directly.
class TstSwodChoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void regionReading_data();
    void regionReading();
    void cityVillage();
    void titleFromMarks_data();
    void titleFromMarks();
};

void TstSwodChoice::regionReading_data()
{
    QTest::addColumn<int>("code");
    // Rows: districts 1, 99, 100, 101, 150, 199, 200 with categories 3, 1, 2, 3, 1, 2, 3.
    QTest::addColumn<QString>("belongs");
    QTest::newRow("0 the whole region") << 0 << "XXXXXXX";
    // 251 takes only the first two pairs, districts 1 and 99; districts from 100 up are outside
    // it.
    QTest::newRow("251 districts") << 251 << "XX-----";
    // 400 takes districts 101, 150 and 199 but neither 100 nor 200.
    QTest::newRow("400 cities") << 400 << "---XXX-";
    // 500 goes by category, not district: the three pairs of category 3 are taken, from district 1
    // to 200.
    QTest::newRow("500 municipal") << 500 << "X--X--X";
    // 600 takes the two pairs of category 1, districts 99 and 150.
    QTest::newRow("600 category 1") << 600 << "-X--X--";
    QTest::newRow("district 99") << 99 << "-X-----";
    QTest::newRow("unit 150") << 150 << "----X--";
    // 250 takes none of the seven pairs, and isGroupCode is false for it, as it is for the plain
    // district codes 0, 99 and 150.
    QTest::newRow("250 is no group") << 250 << "-------";
}

void TstSwodChoice::regionReading()
{
    QFETCH(int, code);
    QFETCH(QString, belongs);
    // The two arrays are read in step: pair i is (districts[i], categories[i]), giving one
    // character of the seven-character string.
    const int districts[] = {1, 99, 100, 101, 150, 199, 200};
    const int categories[] = {3, 1, 2, 3, 1, 2, 3};
    QString got;
    for (int i = 0; i < 7; ++i)
        got += belongsToRegion(code, districts[i], categories[i]) ? 'X' : '-';
    QCOMPARE(got, belongs);
    QCOMPARE(isGroupCode(code), code == 251 || code == 400 || code == 500 || code == 600);
}

void TstSwodChoice::cityVillage()
{
    QCOMPARE(cityVillageFlag(true, true), CityVillage::Both);
    QCOMPARE(cityVillageFlag(true, false), CityVillage::City);
    QCOMPARE(cityVillageFlag(false, true), CityVillage::Village);
    // With neither box set the flag is Both, the same as with both set.
    QCOMPARE(cityVillageFlag(false, false), CityVillage::Both);
}

void TstSwodChoice::titleFromMarks_data()
{
    QTest::addColumn<QString>("marks"); // one character per row below: x marked
    QTest::addColumn<QString>("kinds");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("marked");
    // With nothing marked the title is the region name alone.
    QTest::newRow("none") << "----"
                          << ""
                          << "Заречная область" << 0;
    // The trailing spaces of row 0's NAMER and NAME are dropped and " р-н " is put between them.
    QTest::newRow("one district row") << "x---"
                                      << ""
                                      << "Береговой р-н Береговая ЦРБ" << 1;
    // Row 2 (code 101) and row 3 (code 150) get no " р-н "; the two names are joined by one space.
    QTest::newRow("one city row") << "--x-"
                                  << ""
                                  << "г. Заречный Городская больница № 1" << 1;
    // Two marked rows are joined by ';' with no space.
    QTest::newRow("two") << "x-x-"
                         << ""
                         << "Береговой р-н Береговая ЦРБ;г. Заречный Городская больница № 1" << 2;
    // Three marked rows fall back to the region name, with marked still counting 3.
    QTest::newRow("three") << "xxx-"
                           << ""
                           << "Заречная область" << 3;
    // The kinds text is added after one space, as given, leading comma included.
    QTest::newRow("three, kinds") << "xxx-"
                                  << ",Поликлиника,Диспансер"
                                  << "Заречная область ,Поликлиника,Диспансер" << 3;
    // The kinds text "Все виды ЛПУ" is not added.
    QTest::newRow("three, all kinds") << "-xxx"
                                      << "Все виды ЛПУ"
                                      << "Заречная область" << 3;
    // With a single row the kinds are not added to its name.
    QTest::newRow("one, kinds not named") << "---x"
                                          << ",Диспансер"
                                          << "??? Без района" << 1;
}

void TstSwodChoice::titleFromMarks()
{
    QFETCH(QString, marks);
    QFETCH(QString, kinds);
    QFETCH(QString, title);
    QFETCH(int, marked);
    SwodList rows(4);
    rows[0].NAMER = "Береговой   ", rows[0].CODREG = 1, rows[0].NAME = "Береговая ЦРБ  ";
    rows[1].NAMER = "Заозерный", rows[1].CODREG = 2, rows[1].NAME = "Заозерная ЦРБ";
    rows[2].NAMER = "г. Заречный", rows[2].CODREG = 101, rows[2].NAME = "Городская больница № 1";
    rows[3].NAMER = "???", rows[3].CODREG = 150, rows[3].NAME = "Без района";
    for (int i = 0; i < 4; ++i)
        rows[i].setMark(marks.at(i) == 'x');
    const SwodTitle t = MakeSwodTitle(rows, "Заречная область", kinds);
    QCOMPARE(t.title, title);
    QCOMPARE(t.marked, marked);
    // regionName is the title cut to 70 characters, the whole title for each row above.
    QCOMPARE(t.regionName, title.left(70));
}

QTEST_GUILESS_MAIN(TstSwodChoice)
#include "tst_swodchoice.moc"
