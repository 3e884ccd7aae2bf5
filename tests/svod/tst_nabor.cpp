// Institution sets: marking the members, the members without a report, the editor's list,
// filters and marks, and storing, updating and deleting sets.

#include "data/Auxiliary.h"
#include "support/MessageDouble.h"
#include "support/TempFolder.h"
#include "svod/BrowseNabor.h"
#include "svod/SwodListFixture.h"

#include <QTest>

using namespace svod;
using namespace swodfixture;

namespace {

// Builds a set with the given number, name and member codes; the code vector is moved in, so
// callers may pass a temporary list.
QN set(int id, const QString& name, std::vector<int> codes)
{
    return QN{id, name, std::move(codes)};
}

// Joins the members' IDLPU codes with single spaces, in the order the call returned them, so an
// empty result gives an empty string and matches the data rows whose expected text is "".
QString codesOf(const std::vector<QUN>& members)
{
    QStringList out;
    for (const QUN& m : members)
        out << QString::number(m.IDLPU);
    return out.join(' ');
}

// The directory of the fixture with years: 202 closed in 2024, 7102 a unit counted under
// 102, 1002 opening in 2026, 103 an attached village, 401 closed in 1999.
SwodDirectory directoryWithYears()
{
    // Starts from the shared fixture directory and changes only the entries named in the comment
    // above, so the tests built on it differ from the plain fixture just by these years and extra
    // codes.
    SwodDirectory d = directory();
    d.boln[202].EYEAR = 2024;
    d.boln[7102] = bol(7102, 1, 4, 1, "3 00102", "Устьинская поликлиника");
    d.boln[1002] = bol(1002, 2, 2, 2, "3", "Привольненская УБ");
    d.boln[1002].SYEAR = 2026;
    d.boln[401] = bol(401, 2, 2, 2, "3", "Старая УБ");
    d.boln[401].EYEAR = 1999;
    return d;
}

} // namespace

class TstNabor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each private slot is one test case, and a slot ending in _data supplies the rows for the
    // slot of the same name.
    void membersMarked_data();
    void membersMarked();
    void withoutReport_data();
    void withoutReport();
    void compareTwoSetsInTurn();
    void editorList();
    void editorMarksTheSet();
    void districtsAddToTheMarks();
    void editorChecksAndReset();
    void filtersKeptBetweenEditings();
    void storing();
    void storingTwiceUnderOneName();
    void moreThan250Refused();
    void editedSetGoneIsNotStored();
    void numbersAbove999();
    void listSortedByNumber();
    void noSetAtAll();
};

void TstNabor::membersMarked_data()
{
    QTest::addColumn<QString>("members");
    QTest::addColumn<QString>("marked");
    QTest::newRow("plain codes") << "101 5001"
                                 << "101 5001";
    // Marking 102 also marks 7102, because 7102 is counted under 102; the reverse does not hold,
    // as the next row shows.
    QTest::newRow("a member marks its unit above 7000") << "102"
                                                        << "102 7102";
    QTest::newRow("a unit's own code marks only it") << "7102"
                                                     << "7102";
    QTest::newRow("no member reported") << "777"
                                        << "";
}

void TstNabor::membersMarked()
{
    QFETCH(QString, members);
    QFETCH(QString, marked);
    std::vector<Submission> s = submissions();
    // Adds a report from 7102 so that the unit is a row of the list and can be marked at all.
    s.push_back({7102, 1});
    platform::Diagnostics diagnostics;
    SwodList rows = buildSwodList(s, directoryWithYears(), NAMEOBL, diagnostics);
    rows[0].setMark(true); // marks from before are cleared
    std::vector<int> codes;
    // Turns the space-separated data column into codes; every data row here has at least one code.
    for (const QString& c : members.split(' '))
        codes.push_back(c.toInt());
    markSetMembers(rows, set(1, "Сеть", codes));
    QCOMPARE(swodfixture::marked(rows), marked);
    // The O column mirrors MARK on every row: "o" when marked and a space otherwise, including
    // rows whose mark was cleared.
    for (const QS& r : rows)
        QCOMPARE(r.O, r.MARK ? QString("o") : QString(" "));
}

void TstNabor::withoutReport_data()
{
    QTest::addColumn<QString>("members");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("missing");
    // Even in 2024, the year it closed, 202 counts as without a report, while 101 and 5002
    // reported and are left out.
    QTest::newRow("reported members left out") << "101 202 5002" << 2024 << "202";
    // In 2025, 202 (closed in 2024) and 1002 (opening in 2026) are outside the year, so nothing is
    // listed; with 2026 the next rows show 1002 listed.
    QTest::newRow("closed the year before") << "202 1002" << 2025 << "";
    QTest::newRow("opened the year after") << "1002" << 2025 << "";
    QTest::newRow("opened in the year") << "1002" << 2026 << "1002";
    QTest::newRow("only the unit reported") << "102 888" << 2025 << "102 888";
}

void TstNabor::withoutReport()
{
    QFETCH(QString, members);
    QFETCH(int, year);
    QFETCH(QString, missing);
    std::vector<int> codes;
    for (const QString& c : members.split(' '))
        codes.push_back(c.toInt());
    platform::Diagnostics diagnostics;
    // 102 has not reported, its unit 7102 has: 102 counts as without a report.
    std::vector<Submission> reported{{101, 1}, {5002, 101}, {7102, 1}};
    const SwodList rows = buildSwodList(reported, directoryWithYears(), NAMEOBL, diagnostics);
    // The fresh directory is passed again because CompareNabor reads the opening and closing years
    // and the names from it as well as from the rows.
    const std::vector<QUN> got = CompareNabor(set(1, "Сеть", codes), rows, directoryWithYears(), year);
    QCOMPARE(codesOf(got), missing);
    // 888 is not in the directory, so only it comes back without a name or a region name; every
    // known member carries both.
    for (const QUN& m : got) {
        const bool known = m.IDLPU != 888;
        QCOMPARE(m.NAME.isEmpty(), !known);
        QCOMPARE(m.NAMER.isEmpty(), !known);
    }
}

void TstNabor::compareTwoSetsInTurn()
{
    const NaborList sets{set(1, "Первый", {201, 202}), set(2, "Второй", {5001, 15001})};
    SelectNaborWindow w(sets);
    QStringList compared;
    // Replaces the comparison with a recorder, so clicking only collects the names of the sets, in
    // click order.
    w.compare = [&](const QN& s, QWidget*) { compared << s.NAME; };
    selectRow(w.list(), 0);
    w.compareButton()->click();
    selectRow(w.list(), 1);
    w.compareButton()->click();
    QCOMPARE(compared, QStringList({"Первый", "Второй"}));
    QCOMPARE(w.taken(), 1); // the set compared last is taken
    // What the second window lists is the second set's members alone.
    platform::Diagnostics diagnostics;
    // Only 5001 reported, so of the second set {5001, 15001} just 15001 is listed as missing.
    const SwodList rows = buildSwodList({{5001, 101}}, directory(), NAMEOBL, diagnostics);
    QCOMPARE(codesOf(CompareNabor(sets[1], rows, directory(), 2025)), QString("15001"));
}

void TstNabor::editorList()
{
    const SwodList rows = buildNaborList(directoryWithYears(), NAMEOBL);
    QStringList codes;
    for (const QS& r : rows)
        codes << QString::number(r.COD);
    // No attached village (103), no code above 7000 (7102, 15001), nothing closed before 2000
    // (401).
    QCOMPARE(codes.join(' '), QString("101 102 201 1002 202 5001 5002"));
    // Rows follow the order checked above, so index 4 is 202 with its closing year and index 3 is
    // 1002 with its opening year.
    const QS& closed = rows[4];
    QCOMPARE(closed.EYEAR, 2024);
    QCOMPARE(rows[3].SYEAR, 2026);
    // The last of the seven rows is 5002, carrying its region's name and the number 7.
    QCOMPARE(rows.back().NAMER, QString("г. Заречный"));
    QCOMPARE(rows.back().N, 7);
}

void TstNabor::editorMarksTheSet()
{
    NaborFilters filters;
    NaborEditor e(buildNaborList(directory(), NAMEOBL), set(3, "Сеть", {102, 5002}), filters,
                  buildSwodRegions(directory().districts, NAMEOBL), NAMEOBL);
    // The editor marks the set's members on construction; KOLOTM follows the mark count (2, then 3
    // after row 0 is toggled) and KOLLPU is 6 for the plain directory.
    QCOMPARE(marked(e.rows()), QString("102 5002"));
    QCOMPARE(e.KOLOTM(), 2);
    QCOMPARE(e.KOLLPU(), 6);
    // The constructor fills the shared filters: the region name is NAMEOBL and both the city and
    // village switches are on.
    QCOMPARE(filters.regionName, NAMEOBL);
    QVERIFY(filters.gorod && filters.selo);
    e.toggleMark(0);
    QCOMPARE(e.KOLOTM(), 3);
    // Sorting puts the three marked rows first, so index 3 is the first unmarked row.
    e.sortByMark();
    QCOMPARE(e.rows()[0].COD, 101); // marked first, by district and kind
    QCOMPARE(e.rows()[2].COD, 5002);
    QCOMPARE(e.rows()[3].MARK, 0);
}

void TstNabor::districtsAddToTheMarks()
{
    NaborFilters filters;
    const SwodRegions regions = buildSwodRegions(directory().districts, NAMEOBL);
    NaborEditor e(buildNaborList(directory(), NAMEOBL), set(3, "Сеть", {5001}), filters, regions, NAMEOBL);
    int districts = -1;
    // Looks up the index of the district with code 251; it stays -1 if that code is missing.
    for (int i = 0; i < int(regions.size()); ++i)
        if (regions[i].CODREG == 251)
            districts = i;
    // Choosing a district adds its rows to the marks already set rather than replacing them.
    e.chooseRegion(districts);
    QCOMPARE(marked(e.rows()), QString("101 102 201 202 5001")); // 5001 stays marked
    // A kind then decides every row by its kind.
    int poly = -1;
    for (int i = 0; i < int(filters.kinds.kinds.size()); ++i)
        if (filters.kinds.kinds[i].CODVID == 4)
            poly = i;
    // Choosing a kind then replaces every mark: only 202 and 5002 are of kind 4, and 5001 loses
    // its mark.
    e.chooseKind(poly);
    QCOMPARE(marked(e.rows()), QString("202 5002"));
}

void TstNabor::editorChecksAndReset()
{
    NaborFilters filters;
    NaborEditor e(buildNaborList(directory(), NAMEOBL), set(0, "", {}), filters,
                  buildSwodRegions(directory().districts, NAMEOBL), NAMEOBL);
    QCOMPARE(e.KOLOTM(), 0);
    e.setGorod(false); // nothing marked: the filter pass over the region (every row), cities out
    QCOMPARE(marked(e.rows()), QString("102 201 202"));
    e.setSelo(false); // marks there: only the village rows go
    QCOMPARE(marked(e.rows()), QString());
    // Reset turns both switches back on, restores the kind text to every kind and clears every
    // mark.
    e.reset();
    QVERIFY(filters.gorod && filters.selo);
    QCOMPARE(filters.kinds.text, QString("Все виды ЛПУ"));
    QCOMPARE(e.KOLOTM(), 0);
}

void TstNabor::filtersKeptBetweenEditings()
{
    // The filters outlive the first editor, which writes its choices into them; the second editor
    // starts from those choices.
    NaborFilters filters;
    const SwodRegions regions = buildSwodRegions(directory().districts, NAMEOBL);
    {
        NaborEditor e(buildNaborList(directory(), NAMEOBL), set(0, "", {}), filters, regions, NAMEOBL);
        e.chooseKind(1);
        e.setSelo(false);
    }
    NaborEditor again(buildNaborList(directory(), NAMEOBL), set(2, "Сеть", {101}), filters, regions, NAMEOBL);
    QCOMPARE(again.filters().kinds.count, 1);
    QVERIFY(!again.filters().selo);
    QCOMPARE(marked(again.rows()), QString("101")); // the set's marks, not the filters'
}

void TstNabor::storing()
{
    TempFolder dir;
    MessageDouble boxes;
    boxes.setStrict(true);
    NaborList list;
    NaborFilters filters;
    const SwodRegions regions = buildSwodRegions(directory().districts, NAMEOBL);
    // A new set in an empty table is set 1; one with no row marked has no members.
    NaborEditor empty(buildNaborList(directory(), NAMEOBL), set(0, "", {}), filters, regions, NAMEOBL);
    empty.name = "Пустой";
    // save returns the number given to the set; with an empty list and table the first number is
    // 1.
    QCOMPARE(empty.save(dir.path(), list), 1);
    NaborEditor e(buildNaborList(directory(), NAMEOBL), set(0, "", {}), filters, regions, NAMEOBL);
    e.toggleMark(3); // 202
    e.toggleMark(0); // 101
    e.name = "Два";
    QCOMPARE(e.save(dir.path(), list), 2);
    std::vector<dict::Nabor> stored = dir.readRecords<dict::Nabor>("NABOR.TPS");
    QCOMPARE(int(stored.size()), 2);
    // A set with no members is stored with a zero in its first member slot.
    QCOMPARE(stored[0].IDLPU[0], 0);
    QCOMPARE(stored[1].NAME, QString("Два"));
    // Rows were toggled as 202 and then 101, but members are stored in list order, and a zero ends
    // the list after the last one.
    QCOMPARE(stored[1].IDLPU[0], 101); // list order
    QCOMPARE(stored[1].IDLPU[1], 202);
    QCOMPARE(stored[1].IDLPU[2], 0);
    QCOMPARE(stored[1].TIP, 0);
    QCOMPARE(int(list.size()), 2);
    QCOMPARE(readNabor(dir.path()).at(1).IDLPU, std::vector<int>({101, 202}));

    // Edited: replaced by its number, the list entry in place.
    NaborEditor edit(buildNaborList(directory(), NAMEOBL), list[1], filters, regions, NAMEOBL);
    edit.toggleMark(0);
    edit.name = "Один";
    QCOMPARE(edit.save(dir.path(), list), 2);
    QCOMPARE(int(list.size()), 2);
    QCOMPARE(list[1].NAME, QString("Один"));
    QCOMPARE(list[1].IDLPU, std::vector<int>({202}));
    QVERIFY(deleteNabor(dir.path(), 1));
    // The second delete finds no set 1 and reports false, leaving one stored set.
    QVERIFY(!deleteNabor(dir.path(), 1));
    QCOMPARE(int(readNabor(dir.path()).size()), 1);
}

void TstNabor::storingTwiceUnderOneName()
{
    TempFolder dir;
    NaborList list;
    NaborFilters filters;
    NaborEditor e(buildNaborList(directory(), NAMEOBL), set(0, "", {}), filters,
                  buildSwodRegions(directory().districts, NAMEOBL), NAMEOBL);
    e.toggleMark(0);
    e.name = "Сеть";
    QCOMPARE(e.save(dir.path(), list), 1);
    e.toggleMark(1);
    // Saving again under the name just stored overwrites that set (now two members) instead of
    // adding a second one.
    QCOMPARE(e.save(dir.path(), list), 1); // the same name: the set just stored
    QCOMPARE(int(readNabor(dir.path()).size()), 1);
    QCOMPARE(readNabor(dir.path())[0].IDLPU.size(), std::size_t(2));
    QCOMPARE(int(list.size()), 1);
    e.name = "Сеть 2";
    QCOMPARE(e.save(dir.path(), list), 2); // another name: a further set
    QCOMPARE(int(readNabor(dir.path()).size()), 2);
    QCOMPARE(int(list.size()), 2);
}

void TstNabor::moreThan250Refused()
{
    TempFolder dir;
    SwodDirectory d;
    for (int code = 1; code <= 251; ++code)
        d.boln[code] = bol(code, 1, 1, 1, "3", "ЛПУ");
    NaborList list;
    NaborFilters filters;
    NaborEditor e(buildNaborList(d, NAMEOBL), set(0, "", {}), filters, {}, NAMEOBL);
    // Marks all 251 rows, one more than a set may hold.
    for (int i = 0; i < 251; ++i)
        e.toggleMark(i);
    e.name = "Все";
    MessageDouble boxes;
    // A refused save returns 0, shows the count in its message, and neither creates the table nor
    // touches the list.
    QCOMPARE(e.save(dir.path(), list), 0);
    QCOMPARE(boxes.texts(), QStringList("В наборе не более 250 учреждений (отмечено 251)"));
    QVERIFY(list.empty());
    QVERIFY(!dir.exists("NABOR.TPS"));
    // Unmarking one row brings the count to exactly 250, which is accepted.
    e.toggleMark(0);
    QCOMPARE(e.save(dir.path(), list), 1);
    QCOMPARE(readNabor(dir.path())[0].IDLPU.size(), std::size_t(250));
}

void TstNabor::editedSetGoneIsNotStored()
{
    TempFolder dir;
    NaborList list{set(7, "Старый", {101})};
    // The table exists but is empty, so the set 7 that the editor was opened with is no longer
    // there.
    dir.writeRecords<dict::Nabor>("NABOR.TPS", {});
    NaborFilters filters;
    NaborEditor e(buildNaborList(directory(), NAMEOBL), list[0], filters, {}, NAMEOBL);
    MessageDouble boxes;
    QCOMPARE(e.save(dir.path(), list), 0);
    QCOMPARE(boxes.count(), 1);
    QVERIFY(readNabor(dir.path()).empty());
}

void TstNabor::numbersAbove999()
{
    TempFolder dir;
    dict::Nabor a, b;
    a.ID = 1, a.NAME = "А";
    b.ID = 999, b.NAME = "Б";
    dir.writeRecords<dict::Nabor>("NABOR.TPS", {a, b});
    NaborList list = readNabor(dir.path());
    NaborFilters filters;
    NaborEditor e(buildNaborList(directory(), NAMEOBL), set(0, "", {}), filters, {}, NAMEOBL);
    e.name = "В";
    // With 1 and 999 taken, the new set gets 2: the lowest free number, not the one after the
    // highest.
    QCOMPARE(e.save(dir.path(), list), 2); // the lowest free number, as the list shows three digits
}

void TstNabor::listSortedByNumber()
{
    // Numbers reused after deletions: the file holds them as 1, 2, 7, 5.
    TempFolder dir;
    std::vector<dict::Nabor> stored;
    for (int id : {1, 2, 7, 5}) {
        dict::Nabor n;
        // Each record's first member is 100 plus its number, so the check below also shows that
        // fields stay with their own record after sorting.
        n.ID = id, n.NAME = QString::number(id * 10), n.IDLPU[0] = 100 + id;
        stored.push_back(n);
    }
    dir.writeRecords<dict::Nabor>("NABOR.TPS", stored);
    QStringList got;
    for (const QN& q : readNabor(dir.path()))
        got << QString("%1:%2:%3").arg(q.ID).arg(q.NAME).arg(q.IDLPU.at(0));
    // readNabor returns the sets sorted by number, whatever their order in the file.
    QCOMPARE(got.join(' '), QString("1:10:101 2:20:102 5:50:105 7:70:107"));
}

void TstNabor::noSetAtAll()
{
    TempFolder dir;
    dict::Settings s;
    // The program folder is an empty temporary folder, so there is no NABOR.TPS to read.
    s.programFolder = dir.path();
    platform::Diagnostics diagnostics;
    SwodList rows = buildSwodList({{101, 1}}, directory(), NAMEOBL, diagnostics);
    rows[0].setMark(true);
    MessageDouble boxes;
    // In mode 2, having no sets shows one message, returns false and leaves the existing marks as
    // they were.
    QVERIFY(!SelectNabor(s, 2, rows));
    QCOMPARE(boxes.texts(), QStringList("Данные отсутствуют"));
    QCOMPARE(rows[0].MARK, 1); // nothing changed
    QVERIFY(!dir.exists("NABOR.TPS"));
    QVERIFY(!SelectNabor(s, 1, rows)); // other modes do nothing
    QCOMPARE(boxes.count(), 1);
}

// QTEST_MAIN runs every private slot in turn; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_MAIN(TstNabor)
#include "tst_nabor.moc"
