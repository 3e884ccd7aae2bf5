// The window "Ранговая таблица": its list, the ranges recomputed with a typed step, bounds
// typed by hand, the cities added, the map and the spreadsheet buttons, the map hidden for
// rows of a table; and the window "Карта" as the user sees it.

#include "support/MessageDouble.h"
#include "support/ModalWindows.h"
#include "support/Shots.h"
#include "svod/ViewRang.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

using namespace svod;
using platform::Decimal;

namespace {

Decimal d(const char* text)
{
    return Decimal::parse(QString::fromLatin1(text));
}

// The sample's districts, its two cities and the region's row, as a districts breakdown
// hands them over.
RangSource sampleDistricts()
{
    RangSource s;
    s.districts = true;
    s.year = 2026;
    s.title = "Заболеваемость детей 0-14 лет: всего (на 1000 детского населения). Заречная область";
    s.columnTitle = "на 1000";
    s.picture = "@n9.1";
    const std::pair<const char*, const char*> names[] = {
        {"Береговой", "712.4"},  {"Заозерный", "655"},  {"Краснополянский", "803.9"},
        {"Лесной", "590.2"},     {"Луговской", "655"},  {"Михайловский", "701.3"},
        {"Никольский", "744.8"}, {"Озерский", "620.5"}, {"Сосновский", "688.1"},
        {"Степной", "760"}};
    int code = 1;
    for (const auto& [name, value] : names)
        s.rows.push_back({name, {}, {}, code++, false, d(value)});
    s.rows.push_back({"г. Заречный", {}, {}, 101, false, d("820.6")});
    s.rows.push_back({"г. Новоборск", {}, {}, 102, false, d("790.2")});
    s.rows.push_back({"ВСЕГО ", {}, {}, 250, false, d("715.7")});
    s.rows.push_back({"По районам", {}, {}, 251, false, d("690.4")});
    return s;
}

QString text(const QAbstractItemModel* m, int row, int column)
{
    return m->index(row, column).data().toString();
}

void type(QLineEdit* field, const QString& value)
{
    field->selectAll();
    QTest::keyClicks(field, value);
}

} // namespace

class TstRankWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listAndRanges();
    void boundsTypedByHand();
    void citiesMapAndSheet();
    void rowsOfATable();
    void mapWindow();
};

void TstRankWindow::listAndRanges()
{
    ViewRangWindow w(QString(), QString(), sampleDistricts());
    QCOMPARE(w.windowTitle(), QString("Ранговая таблица"));
    const QAbstractItemModel* m = w.list()->model();
    QCOMPARE(m->columnCount(), 5); // no row codes: no "Стр"
    QStringList heads;
    for (int c = 0; c < m->columnCount(); ++c)
        heads << m->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(heads.join('|'), QString("Название|Данные|Ранг|Диапазон|рег"));
    QCOMPARE(m->rowCount(), 14);
    QCOMPARE(text(m, 0, 0), QString("Лесной"));
    QCOMPARE(text(m, 0, 1), QString("590.2"));
    QCOMPARE(text(m, 0, 2), QString("1"));
    QCOMPARE(text(m, 0, 3), QString("1"));
    QCOMPARE(w.field("LOCMIN:2")->text(), QString("590.200"));
    QCOMPARE(w.field("LOCMAX:2")->text(), QString("803.900"));
    QCOMPARE(w.field("DI:2")->text(), QString("42.740"));
    QCOMPARE(w.field("D2_5")->text(), QString("803.90"));
    QCOMPARE(w.count()->value(), 5);
    QVERIFY(w.button("KARTA")->isVisibleTo(&w));

    // Three ranges of a typed step: only the lower part of the values is covered.
    w.count()->setValue(3);
    type(w.field("DI:2"), "50");
    w.button("RASH1")->click();
    QVERIFY(w.table().stepTyped());
    QCOMPARE(w.table().upper(3), d("740.2"));
    QCOMPARE(w.field("LOCMAX:2")->text(), QString("740.200"));
    QCOMPARE(w.field("D1_4")->text(), QString("0.00"));
    int outside = 0;
    for (const RangRow& q : w.table().rows())
        outside += q.CODREG < 100 && q.D == 0;
    QCOMPARE(outside, 3); // 744.8, 760, 803.9
    shoot(w, "rank-table");
}

void TstRankWindow::boundsTypedByHand()
{
    ViewRangWindow w(QString(), QString(), sampleDistricts());
    type(w.field("D1_1"), "600");
    type(w.field("D2_5"), "900");
    w.button("RASHDIAP")->click();
    QCOMPARE(w.table().lower(1), d("600"));
    QCOMPARE(w.table().upper(5), d("900"));
    QCOMPARE(w.table().upper(1), d("632.94")); // untouched
    for (const RangRow& q : w.table().rows()) {
        if (q.CODREG == 4)
            QCOMPARE(q.D, 0); // 590.2 is below the first range now
        if (q.CODREG == 101)
            QCOMPARE(q.D, 5); // 820.6 lies within 761.16..900
    }
    // A text that is no number leaves the bound as it was.
    type(w.field("D1_2"), "abc");
    w.button("RASHDIAP")->click();
    QCOMPARE(w.table().lower(2), d("632.94"));
    // The sheet writes the bounds as typed.
    Decimal written;
    w.excel = [&](const RankTable& t) { written = t.upper(3); };
    type(w.field("D2_3"), "720");
    w.button("EXCEL")->click();
    QCOMPARE(written, d("720"));
}

void TstRankWindow::citiesMapAndSheet()
{
    ViewRangWindow w(QString(), QString(), sampleDistricts());
    int maps = 0, sheets = 0;
    std::vector<Decimal> bounds;
    w.showMap = [&](RankTable& t) {
        ++maps;
        bounds = t.mapBounds();
    };
    w.excel = [&](const RankTable&) { ++sheets; };
    w.button("BUTTON6")->click();
    QCOMPARE(w.button("BUTTON6")->text(), QString("Ольховоск+Ольх.р-н Верхнеград+Верх.р-н"));
    // District 8 takes city 101; district 25 is not in the table, so city 102 keeps its value.
    for (const RangRow& q : w.table().rows()) {
        if (q.CODREG == 8)
            QCOMPARE(q.DATES, d("1441.1"));
        if (q.CODREG == 101)
            QCOMPARE(q.DATES, Decimal());
        if (q.CODREG == 102)
            QCOMPARE(q.DATES, d("790.2"));
    }
    QCOMPARE(w.table().rows().back().RANG, 14);
    QCOMPARE(w.field("LOCMAX:2")->text(), QString("1441.100"));
    w.button("KARTA")->click();
    QCOMPARE(maps, 1);
    QCOMPARE(int(bounds.size()), 10);
    QCOMPARE(bounds.back(), d("1441.1"));
    w.button("EXCEL")->click();
    QCOMPARE(sheets, 1);
}

void TstRankWindow::rowsOfATable()
{
    RangSource s = sampleDistricts();
    s.rowCodes = true;
    s.rows[0].rowCode = "1.1";
    ViewRangWindow w(QString(), QString(), s);
    QCOMPARE(w.list()->model()->headerData(0, Qt::Horizontal).toString(), QString("Стр"));
    QVERIFY(!w.button("KARTA")->isVisibleTo(&w));
}

void TstRankWindow::mapWindow()
{
    ShowKartaWindow w(QStringLiteral(KELVARO_SOURCE_DIR "/sample"));
    QCOMPARE(w.windowTitle(), QString("Карта"));
    const KartaOptions o = w.options();
    QVERIFY(!o.table && o.title && o.legend && !o.regional);
    QCOMPARE(o.font, 1);
    QCOMPARE(o.scheme, 1);
    shoot(w, "karta-window");
}

QTEST_MAIN(TstRankWindow)
#include "tst_rankwindow.moc"
