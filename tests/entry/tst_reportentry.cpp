// The report entry without its window: choosing, loading, merging, saving, deleting.

#include "EntryFixture.h"
#include "support/MessageDouble.h"

#include "entry/EntryStart.h"
#include "entry/ReportEntry.h"
#include "entry/ReportStore.h"
#include "entry/TypedValue.h"
#include "platform/FileError.h"
#include "platform/Table.h"

#include <QTest>
#include <map>

using namespace entry;
using platform::Decimal;

namespace {

Decimal dec(const char* text)
{
    return Decimal::parse(QString::fromLatin1(text));
}

// Reads the 2025 form-12 report file straight from disk, bypassing ReportEntry. It keeps the rows
// of one institution (CODUCH) and sorts them by UNICODSTR, so tests can index them in row-id
// order.
std::vector<dict::otchet> storedOf(const QString& inst, int institution)
{
    std::vector<dict::otchet> out;
    platform::Table<dict::otchet> t(inst + "/2025/F0012.dat");
    t.open();
    t.set();
    dict::otchet r;
    while (t.next(r))
        if (r.CODUCH == institution)
            out.push_back(r);
    t.close();
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.UNICODSTR < b.UNICODSTR; });
    return out;
}

// Pick lists that answer from a script of (list type -> pick).
struct ScriptedPickers
{
    // Answers keyed by list type; a type without an entry gets a default EntryPick.
    std::map<int, EntryPick> lists;
    EntryPick boln;
    bool password = true;
    QList<int> asked; // list types in the order asked

    // The lambdas capture this, so the ScriptedPickers must outlive every use of the returned
    // pickers. Each institution pick is recorded in asked as -1.
    EntryPickers pickers()
    {
        EntryPickers p;
        p.askPassword = [this](const dict::Settings&, int) { return password; };
        p.selectList = [this](const dict::Settings&, const YearFiles&, int type) {
            asked << type;
            // lists[type] would insert an entry on a miss, so count is checked first.
            return lists.count(type) ? lists[type] : EntryPick{};
        };
        p.selectBoln = [this](const dict::Settings&, int, const QString&, int) {
            asked << -1;
            return boln;
        };
        return p;
    }
};

} // namespace

class TestReportEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clampYear_data();
    void clampYear();
    void districtLists_data();
    void districtLists();
    void specialDistricts_data();
    void specialDistricts();
    void refusedPassword();
    void storageRounding_data();
    void storageRounding();
    void typedValueRule_data();
    void typedValueRule();
    void zerosAfterRounding_data();
    void zerosAfterRounding();
    void roundTrip();
    void newReportAsksNothing();
    void tableSaveKeepsQuestion();
    void saveFailureKeepsStoredReport();
    void tableSaveFailureKeepsStoredRows();
    void singleTableForm();
    void deleteReport();
    void clearTableWritesNothing();
    void search_data();
    void search();
};

void TestReportEntry::clampYear_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("text");
    QTest::newRow("above") << 2024 << 2022 << QStringLiteral("Период с 2015г. по 2022г.");
    QTest::newRow("below") << 2010 << 2015 << QStringLiteral("Период с 2015г. по 2022г.");
    QTest::newRow("inside") << 2019 << 2019 << QString();
    QTest::newRow("last") << 2022 << 2022 << QString();
}

void TestReportEntry::clampYear()
{
    QFETCH(int, year);
    QFETCH(int, expected);
    QFETCH(QString, text);
    // Years outside 2015–2022 move to the nearer bound, and the message names the range. A year
    // inside gives an empty message.
    const YearClamp c = entry::clampYear(year, 2015, 2022);
    QCOMPARE(c.year, expected);
    QCOMPARE(c.message, text);

    // Through the start: the working year itself is moved, and the message shown.
    dict::Settings s;
    s.GLOBYEAR = year;
    s.GLOBYEAR_S = 2015;
    s.GLOBYEAR_E = 2022;
    ScriptedPickers sp;
    MessageDouble boxes;
    EntryChoice given;
    given.institution = 101;
    const auto chosen = chooseReport(s, false, true, given, sp.pickers());
    QVERIFY(chosen);
    QCOMPARE(chosen->year, expected);
    QCOMPARE(s.GLOBYEAR, expected);
    QCOMPARE(boxes.count(), text.isEmpty() ? 0 : 1);
    if (!text.isEmpty())
        QCOMPARE(boxes.last().rawText, text);

    // A given year is clamped for the entry only.
    s.GLOBYEAR = 2016;
    given.year = year;
    QCOMPARE(chooseReport(s, false, false, given, sp.pickers())->year, expected);
    QCOMPARE(s.GLOBYEAR, 2016);
}

void TestReportEntry::districtLists_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("listType");
    // Forms 900 to 970 pick their district from list type 22; the others, including 899 and 971,
    // use list type 2.
    QTest::newRow("12") << 12 << 2;
    QTest::newRow("899") << 899 << 2;
    QTest::newRow("900") << 900 << 22;
    QTest::newRow("950") << 950 << 22;
    QTest::newRow("970") << 970 << 22;
    QTest::newRow("971") << 971 << 2;
}

void TestReportEntry::districtLists()
{
    QFETCH(int, form);
    QFETCH(int, listType);
    QCOMPARE(districtListType(form), listType);

    dict::Settings s;
    s.GLOBYEAR = s.GLOBYEAR_S = s.GLOBYEAR_E = 2025;
    ScriptedPickers sp;
    sp.lists[1] = EntryPick{form, QStringLiteral("Форма"), true};
    MessageDouble boxes;
    // The form list (type 1) answers, but the district list has no scripted answer. The choice
    // then fails silently after asking exactly those two lists.
    QVERIFY(!chooseReport(s, true, true, EntryChoice(), sp.pickers())); // no district picked
    QCOMPARE(sp.asked, (QList<int>{1, listType}));
    QCOMPARE(boxes.count(), 0);
}

void TestReportEntry::specialDistricts_data()
{
    QTest::addColumn<int>("district");
    QTest::addColumn<int>("institution");
    // Districts 250 and 251 map to fixed institution codes without asking the institution list.
    // Other codes of 250 and above fail with "Не выбрано учреждение". Below 250 the institution
    // list is asked (recorded as -1) and its answer, 305, is used.
    QTest::newRow("whole region") << 250 << 20000;
    QTest::newRow("all districts") << 251 << 20001;
    QTest::newRow("group 400") << 400 << 0;
    QTest::newRow("252") << 252 << 0;
    QTest::newRow("district 3") << 3 << 305;
}

void TestReportEntry::specialDistricts()
{
    QFETCH(int, district);
    QFETCH(int, institution);
    dict::Settings s;
    s.GLOBYEAR = s.GLOBYEAR_S = s.GLOBYEAR_E = 2025;
    ScriptedPickers sp;
    sp.lists[1] = EntryPick{950, QStringLiteral("Форма"), true};
    sp.lists[22] = EntryPick{district, QStringLiteral("Район"), true};
    sp.boln = EntryPick{305, QStringLiteral("ЦРБ"), true};
    MessageDouble boxes;
    const auto chosen = chooseReport(s, true, true, EntryChoice(), sp.pickers());
    QCOMPARE(sp.asked.contains(-1), district < 250);
    if (institution == 0) {
        QVERIFY(!chosen);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Не выбрано учреждение")});
        return;
    }
    QVERIFY(chosen);
    QCOMPARE(chosen->institution, institution);
    QCOMPARE(chosen->district, district);
    QCOMPARE(boxes.count(), 0);
}

void TestReportEntry::refusedPassword()
{
    // A refused password stops before any list is asked and shows only PasswordRefusal.
    dict::Settings s;
    ScriptedPickers sp;
    sp.password = false;
    MessageDouble boxes;
    QVERIFY(!chooseReport(s, true, true, EntryChoice(), sp.pickers()));
    QCOMPARE(boxes.texts(), QStringList{PasswordRefusal});
    QVERIFY(sp.asked.isEmpty());
}

void TestReportEntry::storageRounding_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored");
    // Storage rounds half away from zero to 2 places: 1.005 → 1.01 and −2.345 → −2.35.
    QTest::newRow("half up") << "1.005"
                             << "1.01";
    QTest::newRow("negative half") << "-2.345"
                                   << "-2.35";
    QTest::newRow("below half") << "2.344"
                                << "2.34";
    QTest::newRow("integer") << "7"
                             << "7";
}

void TestReportEntry::storageRounding()
{
    QFETCH(QString, value);
    QFETCH(QString, stored);
    entryfixture::Installation inst;
    // One row is saved whole under 300 and read back through load with the same key; saveWhole is
    // expected to report 1 row written.
    ReportStore store(inst.path() + "/2025/F0012.dat");
    dict::ReportRows rows(1);
    rows[0].UNICODSTR = 3;
    rows[0].CODTABL = 1000;
    rows[0].DATA[1] = Decimal::parse(value);
    QCOMPARE(store.saveWhole(300, 3, rows), 1);
    const dict::ReportRows back = store.load(300);
    QCOMPARE(back.size(), 1u);
    QCOMPARE(back[0].DATA[1].toPlain(), stored);
}

void TestReportEntry::typedValueRule_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("value"); // empty: refused
    // Blank input counts as 0 and a comma is read as the decimal point. At most 13 integer digits
    // are allowed after rounding to 2 places: …994 passes and keeps all three places, while …995
    // rounds up to 14 digits and is refused.
    QTest::newRow("blank is 0") << "  "
                                << "0";
    QTest::newRow("comma") << " 12,5 "
                           << "12.5";
    QTest::newRow("12 digits") << "123456789012"
                               << "123456789012";
    QTest::newRow("13 digits, 3 places") << "-9999999999999.994"
                                         << "-9999999999999.994";
    QTest::newRow("rounds to 14 digits") << "9999999999999.995" << QString();
    QTest::newRow("14 digits") << "12345678901234" << QString();
    QTest::newRow("lone minus") << "-" << QString();
    QTest::newRow("exponent") << "1e3" << QString();
    QTest::newRow("two points") << "1.2.3" << QString();
}

void TestReportEntry::typedValueRule()
{
    QFETCH(QString, typed);
    QFETCH(QString, value);
    const std::optional<Decimal> d = parseTypedValue(typed);
    QCOMPARE(bool(d), !value.isEmpty());
    if (d)
        QCOMPARE(d->raw(), Decimal::parse(value).raw());
}

// A row is stored only when its values rounded to 2 places are not all 0: one of 0.004 is no
// record (and deletes the one there was), by either save.
void TestReportEntry::zerosAfterRounding_data()
{
    QTest::addColumn<bool>("whole");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored"); // empty: no record
    // Each value is run through both saves, giving six data rows.
    for (const bool whole : {true, false}) {
        const char* save = whole ? "whole save" : "table save";
        QTest::addRow("%s, 0.004", save) << whole << "0.004" << QString();
        QTest::addRow("%s, -0.004", save) << whole << "-0.004" << QString();
        QTest::addRow("%s, 0.005", save) << whole << "0.005"
                                         << "0.01";
    }
}

void TestReportEntry::zerosAfterRounding()
{
    QFETCH(bool, whole);
    QFETCH(QString, value);
    QFETCH(QString, stored);
    entryfixture::Installation inst;
    MessageDouble boxes;
    ReportEntry e(inst.path(), entryfixture::choice101());
    QCOMPARE(e.loadReport(), ReportEntry::Load::Loaded);
    // Row 1.0 is cleared first, so the value put in its column 2 alone decides whether its record
    // stays.
    for (int k = 1; k <= 4; ++k)
        e.setValue(0, k, Decimal()); // row 1.0, stored before
    e.setValue(0, 2, Decimal::parse(value));
    QVERIFY(whole ? e.saveOtchet() : e.saveTabl());
    const auto rows = storedOf(inst.path(), 101);
    const auto row1 = std::find_if(rows.begin(), rows.end(), [](auto& r) { return r.UNICODSTR == 1; });
    // A missing record maps to an empty string, which matches the "no record" rows.
    QCOMPARE(row1 == rows.end() ? QString() : row1->DATA[1].toPlain(), stored);
}

// Load, edit, set a row back to zeros, save, load again.
void TestReportEntry::roundTrip()
{
    entryfixture::Installation inst;
    MessageDouble boxes;
    {
        // The entry lives in its own scope, so it is gone before the boxes are checked and the
        // file is read back.
        ReportEntry e(inst.path(), entryfixture::choice101());
        QCOMPARE(e.loadReport(), ReportEntry::Load::Loaded);
        QCOMPARE(e.tables().size(), 2u);
        QCOMPARE(e.grid().size(), 3u);
        QCOMPARE(e.grid()[0].DATA[0], Decimal(10));
        QCOMPARE(e.layout().columns.size(), 4u);
        QCOMPARE(e.layout().columns[2].picture, QStringLiteral("@n_12")); // blank picture
        e.setValue(1, 2, dec("3.125"));                                   // row 2.0, column 5
        QVERIFY(e.changed());
        // gotoTable(1) switches the grid to the second table; the edit made in table 1000 stays
        // pending and is still saved.
        QVERIFY(e.gotoTable(1));
        QCOMPARE(e.grid()[0].DATA[0], Decimal(5));
        for (int k = 1; k <= 3; ++k)
            e.setValue(0, k, Decimal()); // row 10 back to zeros
        QVERIFY(e.saveOtchet());
        QVERIFY(!e.changed());
        e.closeEntry();
    }
    QCOMPARE(boxes.texts(),
             (QStringList{QStringLiteral("Сохранено 2 записей из 2"), QStringLiteral("ЗАПИСАНО .")}));
    const auto stored = storedOf(inst.path(), 101);
    // Two records remain: row 1 and the edited row 2, while the zeroed row is deleted.
    QCOMPARE(stored.size(), 2u); // row 10 is gone
    QCOMPARE(stored[0].UNICODSTR, 1);
    QCOMPARE(stored[0].CODTAB, Decimal(1000)); // the table code corrected from 999
    QCOMPARE(stored[1].UNICODSTR, 2);
    QCOMPARE(stored[1].CODTAB, Decimal(1000));
    // 3.125 is stored as 3.13, by the half-away rounding shown in storageRounding.
    QCOMPARE(stored[1].DATA[1].toPlain(), QStringLiteral("3.13"));
    QCOMPARE(stored[1].CODREG, 1);
    QCOMPARE(storedOf(inst.path(), 102).size(), 1u); // another institution untouched

    // A fresh entry reads the rounded value back.
    ReportEntry again(inst.path(), entryfixture::choice101());
    QCOMPARE(again.loadReport(), ReportEntry::Load::Loaded);
    QCOMPARE(again.grid()[1].DATA[1].toPlain(), QStringLiteral("3.13"));
}

void TestReportEntry::newReportAsksNothing()
{
    entryfixture::Installation inst;
    const auto before = storedOf(inst.path(), 101);
    MessageDouble boxes;
    // No box may appear at all: loading and closing an untouched new report must neither ask nor
    // tell anything.
    boxes.setStrict(true);
    EntryChoice c = entryfixture::choice101();
    c.institution = 555;
    ReportEntry e(inst.path(), c);
    QCOMPARE(e.loadReport(), ReportEntry::Load::Loaded);
    for (const QT& row : e.grid())
        QVERIFY(row.storedValuesZero());
    QVERIFY(e.checksOff()); // a new report of a table with calculations
    QVERIFY(e.closeEntry());
    QCOMPARE(boxes.count(), 0);
    QVERIFY(storedOf(inst.path(), 555).empty());
}

void TestReportEntry::tableSaveKeepsQuestion()
{
    entryfixture::Installation inst;
    MessageDouble boxes({1, 2}); // table saved; "СОХРАНИТЬ  ОТЧЕТ ?" answered "&Нет"
    ReportEntry e(inst.path(), entryfixture::choice101());
    QCOMPARE(e.loadReport(), ReportEntry::Load::Loaded);
    e.setValue(2, 1, Decimal(9));
    // saveTabl writes only the current table, so closing still asks about the whole report. With
    // that answered "no", the table save alone adds row 3, for three stored rows.
    QVERIFY(e.saveTabl());
    QVERIFY(e.closeEntry());
    QCOMPARE(boxes.texts(), (QStringList{QStringLiteral("Данная таблица записана в базу"),
                                         QStringLiteral("СОХРАНИТЬ  ОТЧЕТ ?")}));
    const auto stored = storedOf(inst.path(), 101);
    QCOMPARE(stored.size(), 3u);
    QCOMPARE(stored[1].UNICODSTR, 3);
    QCOMPARE(stored[1].DATA[0], Decimal(9));
}

// A write that fails half-way through the whole-report save leaves the report stored
// before, says so, and never says "ЗАПИСАНО .".
void TestReportEntry::saveFailureKeepsStoredReport()
{
    entryfixture::Installation inst;
    const auto before = storedOf(inst.path(), 101);
    MessageDouble boxes;
    ReportEntry e(inst.path(), entryfixture::choice101());
    QCOMPARE(e.loadReport(), ReportEntry::Load::Loaded);
    e.setValue(1, 1, Decimal(4));
    e.setValue(2, 1, Decimal(5));
    // The second write throws after one row has gone through. The stored report must still match
    // what was read before, field by field.
    int adds = 0;
    e.store().setWriteHook([&](const dict::otchet& r) {
        if (++adds == 2)
            throw platform::FileError(platform::FileErrorCode::AccessDenied, "otchet",
                                      r.CODUCH == 101 ? "F0012.dat" : "");
    });
    QVERIFY(!e.saveOtchet());
    QVERIFY(e.changed()); // the closing question still comes
    QVERIFY(!boxes.texts().contains(QStringLiteral("ЗАПИСАНО .")));
    // Only one box appears: the critical failure message.
    QCOMPARE(boxes.count(), 1);
    QVERIFY(boxes.last().rawText.startsWith(QStringLiteral("Отчет не сохранен")));
    QCOMPARE(boxes.last().icon, platform::Icon::Critical);

    const auto after = storedOf(inst.path(), 101);
    QCOMPARE(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        QCOMPARE(after[i].UNICODSTR, before[i].UNICODSTR);
        QCOMPARE(after[i].CODTAB, before[i].CODTAB);
        QVERIFY(std::equal(std::begin(after[i].DATA), std::end(after[i].DATA), std::begin(before[i].DATA)));
    }

    // Once the file takes writes again, the same entry saves everything.
    e.store().setWriteHook({});
    boxes.clear();
    QVERIFY(e.saveOtchet());
    QCOMPARE(boxes.last().rawText, QStringLiteral("ЗАПИСАНО ."));
    QCOMPARE(storedOf(inst.path(), 101).size(), 4u);
}

void TestReportEntry::tableSaveFailureKeepsStoredRows()
{
    entryfixture::Installation inst;
    const auto before = storedOf(inst.path(), 101);
    MessageDouble boxes;
    ReportEntry e(inst.path(), entryfixture::choice101());
    QCOMPARE(e.loadReport(), ReportEntry::Load::Loaded);
    e.setValue(0, 1, Decimal(1));
    e.setValue(2, 1, Decimal(2));
    int writes = 0;
    // The second write fails midway through the table. The success message must not appear, and
    // row 1's stored value must stay as it was.
    e.store().setWriteHook([&](const dict::otchet&) {
        if (++writes == 2)
            throw platform::FileError(platform::FileErrorCode::AccessDenied, "otchet", "F0012.dat");
    });
    QVERIFY(!e.saveTabl());
    QVERIFY(!boxes.texts().contains(QStringLiteral("Данная таблица записана в базу")));
    const auto after = storedOf(inst.path(), 101);
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after[0].DATA[0], before[0].DATA[0]);
}

void TestReportEntry::singleTableForm()
{
    entryfixture::Installation inst;
    {
        // Table 2000 is removed from Tabl.dat, so form 12 has one table, and the save of the whole
        // report leaves nothing for closing to ask.
        platform::Table<dict::tabl> t(inst.path() + "/2025/Tabl.dat");
        t.open();
        dict::tabl r;
        r.CODFORM = 12;
        r.CODTABL = 2000;
        QVERIFY(t.get(dict::tabl::TAB1, r));
        t.remove();
        t.close();
    }
    MessageDouble boxes({2}); // "СОХРАНИТЬ  ОТЧЕТ ?" would be answered "&Нет"
    ReportEntry e(inst.path(), entryfixture::choice101());
    QCOMPARE(e.loadReport(), ReportEntry::Load::Loaded);
    e.setValue(1, 4, Decimal(8));
    QVERIFY(e.saveOtchet());
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("ЗАПИСАНО .")});
    QVERIFY(e.closeEntry());
    QCOMPARE(boxes.count(), 1); // nothing left to ask
    const auto stored = storedOf(inst.path(), 101);
    QCOMPARE(stored.size(), 3u); // the row of table 2000 is not touched
    QCOMPARE(stored[1].DATA[3], Decimal(8));
}

void TestReportEntry::deleteReport()
{
    entryfixture::Installation inst;
    // The first delete is answered 1 ("&НЕТ") and refused; the second is answered 2 and goes
    // through.
    MessageDouble boxes({1, 2});
    ReportEntry e(inst.path(), entryfixture::choice101());
    QCOMPARE(e.loadReport(), ReportEntry::Load::Loaded);
    QVERIFY(!e.deleteOtchet()); // "&НЕТ"
    QCOMPARE(storedOf(inst.path(), 101).size(), 2u);
    QVERIFY(e.deleteOtchet());
    QCOMPARE(boxes.texts().last(), QStringLiteral("Удалено 2 записей из 2"));
    QVERIFY(storedOf(inst.path(), 101).empty());
    QCOMPARE(storedOf(inst.path(), 102).size(), 1u);
    // A completed delete also releases the edit lock. This is checked on the entry and through a
    // fresh EditLock for 2025, 101, 12.
    QVERIFY(!e.lockOwned());
    QVERIFY(!EditLock(inst.path()).isLocked(2025, 101, 12));
}

void TestReportEntry::clearTableWritesNothing()
{
    entryfixture::Installation inst;
    MessageDouble boxes({2});
    ReportEntry e(inst.path(), entryfixture::choice101());
    QCOMPARE(e.loadReport(), ReportEntry::Load::Loaded);
    // Clearing zeroes table 1000 in memory only. Nothing is marked changed, the two stored rows
    // remain, and the report keeps its table-2000 row.
    QVERIFY(e.clearTabl());
    QCOMPARE(boxes.last().rawText, QStringLiteral("Очистить таблицу 1000?"));
    QVERIFY(e.grid()[0].storedValuesZero());
    QVERIFY(!e.changed());
    QCOMPARE(e.report().size(), 1u); // the row of table 2000 stays
    QCOMPARE(storedOf(inst.path(), 101).size(), 2u);
}

void TestReportEntry::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("found");
    // found is the grid index of the matching row in the second table, or -1 when none matches.
    // Only the first letter of the search text is matched in either case, and a search from 0
    // wraps round to row 0.
    QTest::newRow("other case of the first letter") << "кровь" << 0 << 1;
    QTest::newRow("wraps to the start") << "Всего" << 0 << 0;
    QTest::newRow("digits only as typed") << "1" << 0 << -1;
    QTest::newRow("case of later letters counts") << "кРовь" << 0 << -1;
}

void TestReportEntry::search()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, found);
    entryfixture::Installation inst;
    MessageDouble boxes;
    ReportEntry e(inst.path(), entryfixture::choice101());
    QCOMPARE(e.loadReport(), ReportEntry::Load::Loaded);
    QVERIFY(e.gotoTable(1)); // "Всего взрослых", "из них кровь сельских жителей"
    QCOMPARE(e.findRowByText(text, from), found);
}

QTEST_GUILESS_MAIN(TestReportEntry)
#include "tst_reportentry.moc"
