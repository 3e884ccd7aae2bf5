// The institution list: from `boln` for the working year, from the consolidation choice's
// list with its two checks, its sorts, and the window's caption and count.

#include "svod/BrowseBoln.h"
#include "svod/SwodListFixture.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QTest>

using namespace svod;
using namespace swodfixture;

namespace {

// Joins the COD of each entry with single spaces, so a whole list's membership and order compare
// as one string; an empty list gives an empty string.
QString codesOf(const BolnList& list)
{
    QStringList out;
    for (const QU& q : list)
        out << QString::number(q.COD);
    return out.join(' ');
}

// Starts from the fixture directory and shifts years so that working year 2025 meets each case:
// 201 ends in that year, 202 ended the year before, 5001 starts the year after. It also adds
// entries 998, 999 and 777.
SwodDirectory withYears()
{
    SwodDirectory d = directory();
    d.boln[201].EYEAR = 2025;  // closed in the working year: still listed
    d.boln[202].EYEAR = 2024;  // closed the year before
    d.boln[5001].SYEAR = 2026; // opens the next year
    d.boln[998] = bol(998, 2, 1, 1, "3", "Служебный код");
    d.boln[999] = bol(999, 2, 1, 1, "3", "Служебный код");
    d.boln[777] = bol(777, 0, 1, 1, "3", "Без района");
    return d;
}

} // namespace

class TstBrowseBoln : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromBoln_data();
    void fromBoln();
    void fromTheChoice_data();
    void fromTheChoice();
    void sorts();
    void longListNumberedToItsEnd();
    void window();
};

// Each row pairs the legal-entity check with the codes expected, in list order, from withYears()
// for working year 2025.
void TstBrowseBoln::fromBoln_data()
{
    QTest::addColumn<bool>("legalOnly");
    QTest::addColumn<QString>("codes");
    // Not listed: 202 (closed 2024), 5001 (opens 2026), 998, 999, 103 (attached village), 777
    // (no district).
    QTest::newRow("all") << false << "101 102 201 5002 15001";
    QTest::newRow("legal entities") << true << "101 201 5002 15001";
}

// Besides membership, checks that N runs from 1 at the front to the list size at the back. It also
// checks that the front entry carries its looked-up names, and that O stays empty when the list
// comes from boln rather than from a choice.
void TstBrowseBoln::fromBoln()
{
    QFETCH(bool, legalOnly);
    QFETCH(QString, codes);
    const BolnList list = FillBolnList(withYears(), 2025, legalOnly);
    QCOMPARE(codesOf(list), codes);
    QCOMPARE(list.front().N, 1);
    QCOMPARE(list.back().N, int(list.size()));
    QCOMPARE(list.front().NAMESEL, QString("город"));
    QCOMPARE(list.front().NAMER, QString("Береговой"));
    QCOMPARE(list.front().NAMEU, QString("ЦРБ"));
    QCOMPARE(list.back().NAMER, QString()); // district 150 is not in region1
    QVERIFY(list.front().O.isEmpty());
}

// The combined row keeps only the codes found in both single-check rows: of the marked 102, 201
// and 202, only 201 is also in the legal-entity row.
void TstBrowseBoln::fromTheChoice_data()
{
    QTest::addColumn<bool>("legalOnly");
    QTest::addColumn<bool>("markedOnly");
    QTest::addColumn<QString>("codes");
    QTest::newRow("everything in the choice's order")
        << false << false << "101 102 103 999 201 202 5001 5002 15001 20000 20001";
    QTest::newRow("marked") << false << true << "102 201 202";
    QTest::newRow("legal entities") << true << false << "101 999 201 5001 5002 15001 20000 20001";
    QTest::newRow("marked legal entities") << true << true << "201";
}

// Marks 102, 201 and 202 in the fixture model and builds with BolnSort::None, so the expected
// order is the choice's own row order.
void TstBrowseBoln::fromTheChoice()
{
    QFETCH(bool, legalOnly);
    QFETCH(bool, markedOnly);
    QFETCH(QString, codes);
    SelectSwodModel m = model();
    for (int code : {102, 201, 202})
        m.toggleMark(rowOf(m, code));
    const BolnList list = FillBolnFromList(m.rows(), legalOnly, markedOnly, BolnSort::None);
    QCOMPARE(codesOf(list), codes);
    // N must run 1..n over the kept rows only, so filtering leaves no gaps in the numbering.
    for (int i = 0; i < int(list.size()); ++i)
        QCOMPARE(list[i].N, i + 1);
    // When only marked rows are kept, the first carries "o" in O.
    if (markedOnly)
        QCOMPARE(list.front().O, QString("o"));
}

void TstBrowseBoln::sorts()
{
    BolnList list = FillBolnFromList(model().rows(), false, false, BolnSort::Kind);
    QCOMPARE(codesOf(list), QString("999 20000 20001 101 201 102 15001 5001 103 202 5002"));
    // 999 was the fourth row taken from the choice (101 102 103 999 ...), so it keeps N 4 even
    // though the Kind sort puts it first.
    QCOMPARE(list.front().N, 4); // numbered as taken, before the sort
    // After a Village sort, the entry with an empty NAMESEL is expected first, "село*" last, and
    // the front's N is 1.
    sortBolnList(list, BolnSort::Village);
    QCOMPARE(list.front().NAMESEL, QString());
    QCOMPARE(list.back().NAMESEL, QString("село*"));
    QCOMPARE(list.front().N, 1);
    sortBolnList(list, BolnSort::District);
    QCOMPARE(list.back().COD, 20001);
}

// 300 entries, with district 1 + code % 3, are all expected in the 2025 list; N reaches 300 both
// after the fill and after a Kind sort.
void TstBrowseBoln::longListNumberedToItsEnd()
{
    SwodDirectory d;
    for (int code = 1; code <= 300; ++code)
        d.boln[code] = bol(code, 1 + code % 3, 1, 1, "3", "ЛПУ");
    BolnList list = FillBolnList(d, 2025, false);
    QCOMPARE(int(list.size()), 300);
    QCOMPARE(list.back().N, 300);
    sortBolnList(list, BolnSort::Kind);
    QCOMPARE(list.back().N, 300);
}

// Form 0 with a directory builds at once, and its count of 5 matches the "all" row of fromBoln;
// after Ok with the legal-entity check, it matches that row's 4. For form 47 with the model rows,
// the caption names the form, the marked-only check is shown, and nothing is built until Ok. After
// the window's Kind sort, 999 comes first with N 1, whereas in sorts() it keeps N 4 from the fill.
void TstBrowseBoln::window()
{
    dict::Settings s;
    s.GLOBYEAR = 2025;
    BrowseBolnWindow menu(s, 0, nullptr, withYears());
    QCOMPARE(menu.windowTitle(), QString("Список ЛПУ. 2025год."));
    QCOMPARE(menu.count(), QString("5"));
    QVERIFY(!menu.markedOnly()->isVisibleTo(&menu));
    menu.legalOnly()->setChecked(true);
    menu.ok()->click();
    QCOMPARE(menu.count(), QString("4"));

    SelectSwodModel m = model();
    m.toggleMark(rowOf(m, 201));
    BrowseBolnWindow choice(s, 47, &m.rows(), {});
    QCOMPARE(choice.windowTitle(), QString("Список ЛПУ сдавших отчет по форме 47"));
    QCOMPARE(choice.count(), QString("0")); // built by "Ok"
    QVERIFY(choice.markedOnly()->isVisibleTo(&choice));
    choice.markedOnly()->setChecked(true);
    choice.ok()->click();
    QCOMPARE(codesOf(choice.lines()), QString("201"));
    choice.markedOnly()->setChecked(false);
    choice.ok()->click();
    choice.sort()->button(BolnSort::Kind)->click();
    QCOMPARE(choice.lines().front().COD, 999);
    QCOMPARE(choice.lines().front().N, 1);
}

QTEST_MAIN(TstBrowseBoln)
#include "tst_browseboln.moc"
