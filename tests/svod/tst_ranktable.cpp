// The rank table without its window: dense ranks, the value ranges over the districts (a
// typed step kept, a computed one reaching the true maximum), a caller without district codes,
// the cities added to their districts, the bounds for the map, and the sheet "rang" as
// LibreOffice reads it.

#include "support/MessageDouble.h"
#include "support/SheetCsv.h"
#include "support/TempFolder.h"
#include "svod/RankTable.h"

#include "platform/Spreadsheet.h"

#include <QDateTime>
#include <QDir>
#include <QTest>

using namespace svod;
using platform::Decimal;

namespace {

Decimal d(const char* text)
{
    return Decimal::parse(QString::fromLatin1(text));
}

// Rows "code=value" with district codes.
RangSource districts(std::initializer_list<std::pair<int, const char*>> rows)
{
    RangSource s;
    s.districts = true;
    s.year = 2026;
    for (const auto& [code, value] : rows)
        s.rows.push_back({QStringLiteral("Район %1").arg(code), {}, {}, code, false, d(value)});
    return s;
}

QString ranges(const RankTable& t)
{
    QStringList out;
    for (int i = 1; i <= t.count(); ++i)
        out << QStringLiteral("[%1,%2]").arg(t.lower(i).toPlain(), t.upper(i).toPlain());
    return out.join(QLatin1Char(' '));
}

// "code:range" of every row in the table's order.
QString assigned(const RankTable& t)
{
    QStringList out;
    for (const RangRow& q : t.rows())
        out << QStringLiteral("%1:%2").arg(q.CODREG).arg(q.D);
    return out.join(QLatin1Char(' '));
}

} // namespace

class TstRankTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void denseRanks_data();
    void denseRanks();
    void rangesOverDistricts();
    void fewerRangesKeepATypedStep();
    void computedStepReachesTheMaximum();
    void withoutDistrictCodes();
    void citiesAddedToTheirDistricts();
    void namesAndMapBounds();
    void sheetReadBack();
};

void TstRankTable::denseRanks_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("ranks"); // in value order
    QTest::newRow("ties") << QStringList{"5", "0", "7", "5"} << "0 1 1 2";
    QTest::newRow("negatives rank 0") << QStringList{"-5", "2", "-3", "0"} << "0 0 0 1";
    QTest::newRow("fractions") << QStringList{"0.5", "0.25", "0.5"} << "1 2 2";
    QTest::newRow("none") << QStringList{} << "";
}

void TstRankTable::denseRanks()
{
    QFETCH(QStringList, values);
    QFETCH(QString, ranks);
    RangSource s;
    for (const QString& v : values)
        s.rows.push_back({v, {}, {}, 0, false, Decimal::parse(v)});
    const RankTable t(s);
    QStringList got;
    for (std::size_t i = 0; i < t.rows().size(); ++i) {
        got << QString::number(t.rows()[i].RANG);
        if (i > 0)
            QVERIFY(t.rows()[i - 1].DATES <= t.rows()[i].DATES);
    }
    QCOMPARE(got.join(' '), ranks);
}

void TstRankTable::rangesOverDistricts()
{
    // Districts 10..60, the region's total and a city: only the districts set the ranges.
    const RankTable t(districts(
        {{1, "30"}, {2, "10"}, {3, "20"}, {4, "60"}, {5, "40"}, {6, "50"}, {250, "210"}, {101, "5"}}));
    QCOMPARE(t.minimum(), d("10"));
    QCOMPARE(t.maximum(), d("60"));
    QCOMPARE(t.step(), d("10"));
    QVERIFY(!t.stepTyped());
    QCOMPARE(ranges(t), QString("[10,20] [20,30] [30,40] [40,50] [50,60]"));
    QCOMPARE(t.regional(), d("210"));
    // 20 lies on two ranges and takes the first; the city and the total lie in none.
    QCOMPARE(assigned(t), QString("101:0 2:1 3:1 1:2 5:3 6:4 4:5 250:0"));
    QVERIFY(t.hasMap());
}

void TstRankTable::fewerRangesKeepATypedStep()
{
    RankTable t(districts({{1, "30"}, {2, "10"}, {3, "20"}, {4, "60"}, {5, "40"}, {6, "50"}}));
    t.setCount(3);
    QCOMPARE(ranges(t), QString("[10,20] [20,30] [30,40]")); // nothing computed by the count alone
    t.setStep(d("10"));
    t.compute();
    QCOMPARE(ranges(t), QString("[10,20] [20,30] [30,40]"));
    QCOMPARE(t.maximum(), d("40"));
    QCOMPARE(assigned(t), QString("2:1 3:1 1:2 5:3 6:0 4:0"));
    QCOMPARE(t.upper(4), Decimal()); // bounds past the count are 0
    t.setCount(0);
    QCOMPARE(t.count(), 1);
    t.setCount(9);
    QCOMPARE(t.count(), 5);
}

void TstRankTable::computedStepReachesTheMaximum()
{
    // (10.002 - 0.5) / 5 rounds to 1.9 in thousandths: 0.5 + 5 * 1.9 = 10 falls short of the
    // largest value, which keeps its range all the same.
    RankTable t(districts({{1, "0.5"}, {2, "10.002"}, {3, "4"}}));
    QCOMPARE(t.step(), d("1.9"));
    QCOMPARE(t.upper(5), d("10.002"));
    QCOMPARE(t.upper(4), d("8.1"));
    QCOMPARE(assigned(t), QString("1:1 3:2 2:5"));
    // Three ranges with the step untyped: the last one still ends at the maximum.
    t.setCount(3);
    t.compute();
    QCOMPARE(ranges(t), QString("[0.5,2.4] [2.4,4.3] [4.3,10.002]"));
    QCOMPARE(assigned(t), QString("1:1 3:2 2:3"));
}

void TstRankTable::withoutDistrictCodes()
{
    // An institutions breakdown: no codes, the total row marked. The ranges span the rows
    // without the total, so every institution gets one.
    RangSource s;
    s.year = 2026;
    s.rows = {{"Всего", {}, {}, 0, true, d("23")},
              {"ЦРБ", {}, {}, 0, false, d("12")},
              {"ФАП", {}, {}, 0, false, d("3")},
              {"Поликлиника", {}, {}, 0, false, d("8")}};
    const RankTable t(s);
    QCOMPARE(t.minimum(), d("3"));
    QCOMPARE(t.maximum(), d("12"));
    QCOMPARE(t.step(), d("1.8"));
    QStringList got;
    for (const RangRow& q : t.rows())
        got << q.S + "=" + QString::number(q.D);
    QCOMPARE(got.join(' '), QString("ФАП=1 Поликлиника=3 ЦРБ=5 Всего=0"));
    QCOMPARE(t.regional(), Decimal());
    QVERIFY(!t.hasMap());
}

void TstRankTable::citiesAddedToTheirDistricts()
{
    RankTable t(districts({{8, "10"}, {101, "5"}, {25, "7"}, {102, "4"}, {1, "20"}, {250, "46"}}));
    t.setStep(d("3")); // the merge computes a step of its own
    t.mergeCities();
    QStringList got;
    for (const RangRow& q : t.rows())
        got << QStringLiteral("%1=%2#%3").arg(q.CODREG).arg(q.DATES.toPlain()).arg(q.RANG);
    // Ranks are positions, counting every row.
    QCOMPARE(got.join(' '), QString("102=0#1 101=0#2 25=11#3 8=15#4 1=20#5 250=46#6"));
    QVERIFY(!t.stepTyped());
    QCOMPARE(t.minimum(), d("7")); // kept from before: it is not reset
    QCOMPARE(t.maximum(), d("20"));
    QCOMPARE(t.step(), d("2.6"));
    QCOMPARE(ranges(t), QString("[7,9.6] [9.6,12.2] [12.2,14.8] [14.8,17.4] [17.4,20]"));
    QCOMPARE(assigned(t), QString("102:0 101:0 25:2 8:4 1:5 250:0"));

    // Three ranges: those past the count lie beyond the maximum.
    RankTable three(districts({{8, "10"}, {101, "5"}, {1, "20"}}));
    three.setCount(3);
    three.mergeCities();
    QCOMPARE(three.lower(4), d("120"));
    QCOMPARE(three.upper(5), d("120"));
    // A city whose district is not in the table keeps its value.
    RankTable alone(districts({{102, "4"}, {1, "20"}}));
    alone.mergeCities();
    QCOMPARE(alone.rows().front().CODREG, 102);
    QCOMPARE(alone.rows().front().DATES, d("4"));
}

void TstRankTable::namesAndMapBounds()
{
    RangSource s = districts({{1, "1.234"}, {2, "7"}});
    s.rowCodes = true;
    s.rows[0].extra = "муж. A00-B99  ";
    s.rows[0].rowCode = "1.10.100.1000";
    s.rows[1].name = QString(160, QChar(u'я'));
    s.rows[1].extra = "   ";
    RankTable t(s);
    QCOMPARE(t.rows()[0].S, QString("Район 1 (муж. A00-B99)"));
    QCOMPARE(t.rows()[0].CODSTR, QString("1.10.100.1"));
    QCOMPARE(t.rows()[1].S, QString(150, QChar(u'я')));
    QVERIFY(!t.hasMap()); // row codes: rows of a table, not districts
    QCOMPARE(t.picture(), QString("@s12"));
    t.setCount(2);
    t.setStep(d("2.8835"));
    t.compute();
    const std::vector<Decimal> bounds = t.mapBounds();
    QCOMPARE(int(bounds.size()), 4);
    QCOMPARE(bounds[1], d("4.12")); // 1.234 + 2.884, to 2 places
    QCOMPARE(bounds[3], d("7"));
}

void TstRankTable::sheetReadBack()
{
    TempFolder dir;
    QVERIFY(QDir().mkpath(dir.path() + "/XLS"));
    QVERIFY(QFile::copy(QStringLiteral(KELVARO_SOURCE_DIR "/sample/XLS/rang.xlsx"),
                        dir.path() + "/XLS/rang.xlsx"));
    const auto previous = platform::setSpreadsheetHooks(
        {[] { return QDateTime(QDate(2026, 3, 5), QTime(9, 0)); }, [](const QString&) {}});
    RangSource s = districts({{1, "12.345"}, {2, "0"}, {3, "7"}});
    s.title = "Заболеваемость детей";
    s.columnTitle = "на 1000";
    const RankTable t(s);
    MessageDouble boxes;
    // The working copy goes to the settings' temporary folder.
    const QString temp = dir.path() + "/Users/temp";
    QVERIFY(ExportRangToExcel(t, dir.path(), temp));
    platform::setSpreadsheetHooks(previous);
    QCOMPARE(boxes.texts(), QStringList{"Выгрузка в Excel завершена"});
    const QStringList copies = QDir(temp).entryList({"*.xlsx"}, QDir::Files);
    QCOMPARE(copies.size(), 1);
    if (!sheetcsv::available())
        QSKIP("soffice is not installed");
    const QString book = temp + "/" + copies.first();
    const QStringList rows = sheetcsv::read({book}).at(book);
    QCOMPARE(rows.value(1).section(',', 0, 0), QString("2026 год"));
    QCOMPARE(rows.value(2).section(',', 0, 0), QString("Заболеваемость детей"));
    QCOMPARE(rows.value(9).section(',', 1, 1), QString("на 1000"));
    QCOMPARE(rows.value(9).section(',', 4, 4), QString("Диапазон"));
    // Name, value cut to 2 decimals, rank, range; beside them the bounds of the ranges.
    QCOMPARE(rows.value(10).section(',', 0, 5), QString("Район 2,0,0,1,0,2.46"));
    QCOMPARE(rows.value(11).section(',', 0, 5), QString("Район 3,7,1,3,2.46,4.93"));
    QCOMPARE(rows.value(12).section(',', 0, 5), QString("Район 1,12.34,2,5,4.93,7.4"));
    QCOMPARE(rows.value(14).section(',', 4, 5), QString("9.87,12.34"));
}

QTEST_GUILESS_MAIN(TstRankTable)
#include "tst_ranktable.moc"
