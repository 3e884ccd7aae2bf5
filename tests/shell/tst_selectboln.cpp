/*
 * Tests the institution pick list over a small BOLN table written into a temporary program folder.
 * buildSelectBolnEntries is checked directly against the district, form, year, installation-type
 * and queue-mode filters, and sortForWindow against the window order. SelectBoln is tested in two
 * forms. Its queue form appends entries to the caller's vector. Its window form opens a
 * SelectBolnWindow, driven through onNextWindow, and returns a Pick. A MessageDouble records
 * message boxes so tests can check their texts.
 */
#include "data/InstallBuilder.h"
#include "shell/SelectBoln.h"
#include "shell/SelectBolnWindow.h"
#include "shell/SelectListView.h"
#include "support/MessageDouble.h"
#include "support/ModalWindows.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace shell;

namespace {

// Institutions of three districts and one without a district. District 1: 102 closed in
// 2018, 103 an attached village, 104 opened in 2020, 105 closed in 2019. District 2 holds
// the institution 1234 and its unit 8234.
const char* const Boln = "table boln\n"
                         "UNICOD|CODREG|VID|SEL|SYEAR|EYEAR|NAZV\n"
                         "101|1|1|1|||Береговая ЦРБ\n"
                         "102|1|2|2||2018|Устьинская УБ\n"
                         "103|1|7|3|||Песчанский ФАП\n"
                         "104|1|8|2|2020||Кедровская ВА\n"
                         "105|1|2|2||2019|Ольховская УБ\n"
                         "1234|2|1|1|||Заозерная ЦРБ\n"
                         "8234|2|4|1|||Заозерная ЦРБ, поликлиника\n"
                         "1235|2|2|2|||Ракитинская УБ\n"
                         "7235|2|4|1|||Ракитинская УБ, поликлиника\n"
                         "301|3|1|1|||Лесная ЦРБ\n"
                         "901|0|1|1|||Без района\n";

// Keeps the codes in entry order, so one comparison checks both which institutions were listed and
// in what order.
QList<int> codesOf(const std::vector<BolnEntry>& entries)
{
    QList<int> codes;
    for (const BolnEntry& e : entries)
        codes << e.code;
    return codes;
}

// Each test gets its own folder and table. The working year 2019 applies whenever a query leaves
// the year empty.
struct Installation
{
    TempFolder dir;
    dict::Settings settings;
    Installation()
    {
        settings.programFolder = dir.path();
        settings.GLOBYEAR = 2019;
        dict::writeTableText(QByteArray(Boln), QStringLiteral("BOLN"), dir.filePath(QStringLiteral("BOLN")));
    }
};

// Maps the data columns' -1 to an empty optional, so one int column can mean no district, no form
// or the working year.
std::optional<int> optional(int v)
{
    return v < 0 ? std::nullopt : std::optional<int>(v);
}

} // namespace

class TestSelectBoln : public QObject
{
    Q_OBJECT
    std::unique_ptr<MessageDouble> m_boxes;
private Q_SLOTS:
    // A fresh message double for each test records any box, so none waits for a click. Tests that
    // check boxes create their own.
    void init() { m_boxes = std::make_unique<MessageDouble>(); }
    void cleanup() { m_boxes.reset(); }

    void filters_data();
    void filters();
    void formsThatCountAttachedVillages_data();
    void formsThatCountAttachedVillages();
    void attachedVillageIsMarked();
    void windowOrderIsKindThenName();
    void queueModeAppendsToTheCallersQueue();
    void emptyDistrictLeavesTheCallerAlone();
    void missingInstitutionTableIsShownNotCreated();
    void windowShowsTheDistrictAndPicks();
    void windowClosedPicksNothing();
};

void TestSelectBoln::filters_data()
{
    QTest::addColumn<int>("tipUser");
    QTest::addColumn<int>("ownCode");
    QTest::addColumn<int>("workingYear");
    QTest::addColumn<int>("district"); // -1: none
    QTest::addColumn<int>("form");     // -1: none
    QTest::addColumn<int>("year");     // -1: the working year
    QTest::addColumn<bool>("queueMode");
    QTest::addColumn<QList<int>>("codes");

    // An institution is listed from SYEAR through EYEAR inclusive. 105, with EYEAR 2019, still
    // shows in 2019. 102, with EYEAR 2018, shows only up to 2018. 104 appears from 2020.
    QTest::newRow("open in 2019") << 0 << 0 << 2019 << 1 << -1 << -1 << false << QList<int>{101, 105};
    QTest::newRow("open in 2018") << 0 << 0 << 2018 << 1 << -1 << -1 << false << QList<int>{101, 102, 105};
    QTest::newRow("open in 2020") << 0 << 0 << 2020 << 1 << -1 << -1 << false << QList<int>{101, 104};
    QTest::newRow("the caller's year over the working year")
        << 0 << 0 << 2019 << 1 << -1 << 2018 << false << QList<int>{101, 102, 105};
    // The attached village 103 (VID 7) is listed only for a form that counts attached villages, or
    // in queue mode, where the year bounds still apply.
    QTest::newRow("form 31 lists the attached village")
        << 0 << 0 << 2019 << 1 << 31 << -1 << false << QList<int>{101, 103, 105};
    QTest::newRow("form 30 does not") << 0 << 0 << 2019 << 1 << 30 << -1 << false << QList<int>{101, 105};
    QTest::newRow("queue mode always lists it")
        << 0 << 0 << 2019 << 1 << -1 << -1 << true << QList<int>{101, 103, 105};
    QTest::newRow("queue mode keeps the years")
        << 0 << 0 << 2020 << 1 << 30 << -1 << true << QList<int>{101, 103, 104};
    // With GLOBTIPUSER 2 and a form, only the own institution 1234 and its unit 8234 are listed,
    // and nothing in another district. Without a form the whole district shows. A district
    // installation (type 1) sees its whole district even with a form.
    QTest::newRow("institution 1234, form 30")
        << 2 << 1234 << 2019 << 2 << 30 << -1 << false << QList<int>{1234, 8234};
    QTest::newRow("institution 1234, form 12")
        << 2 << 1234 << 2019 << 2 << 12 << -1 << false << QList<int>{1234, 8234};
    QTest::newRow("institution 1234, other district")
        << 2 << 1234 << 2019 << 1 << 12 << -1 << false << QList<int>{};
    QTest::newRow("institution 1234, queue mode")
        << 2 << 1234 << 2019 << 2 << 30 << -1 << true << QList<int>{1234, 8234};
    QTest::newRow("institution 1234 without a form sees the district")
        << 2 << 1234 << 2019 << 2 << -1 << -1 << false << QList<int>{1234, 8234, 1235, 7235};
    QTest::newRow("district installation, form 30")
        << 1 << 2 << 2019 << 2 << 30 << -1 << false << QList<int>{1234, 8234, 1235, 7235};
    // Without a district, institutions follow district order 1, 2, 3, and 901, whose district is
    // 0, is left out.
    QTest::newRow("all districts in their order")
        << 0 << 0 << 2019 << -1 << -1 << -1 << false << QList<int>{101, 105, 1234, 8234, 1235, 7235, 301};
    QTest::newRow("district without institutions")
        << 0 << 0 << 2019 << 7 << -1 << -1 << false << QList<int>{};
}

void TestSelectBoln::filters()
{
    QFETCH(int, tipUser);
    QFETCH(int, ownCode);
    QFETCH(int, workingYear);
    QFETCH(int, district);
    QFETCH(int, form);
    QFETCH(int, year);
    QFETCH(bool, queueMode);
    QFETCH(QList<int>, codes);
    Installation inst;
    inst.settings.GLOBTIPUSER = tipUser;
    inst.settings.GLOBKODUSER = ownCode;
    inst.settings.GLOBYEAR = workingYear;
    const BolnQuery query{optional(district), optional(form), optional(year)};
    // In queue mode, SelectBoln must append to an empty queue the same codes that
    // buildSelectBolnEntries returns.
    QCOMPARE(codesOf(buildSelectBolnEntries(inst.settings, query, queueMode)), codes);
    if (queueMode) {
        std::vector<BolnEntry> queue;
        SelectBoln(inst.settings, query, queue);
        QCOMPARE(codesOf(queue), codes);
    }
}

void TestSelectBoln::formsThatCountAttachedVillages_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<bool>("counts");
    // The false rows sit right next to true ones (6 before 7, 12 after 11, 30 and 32 around 31,
    // 211 and 213 around 212), so a range bound that is off by one fails a row.
    for (int f : {7, 8, 11, 31, 33, 37, 121, 125, 129, 212})
        QTest::addRow("form %d", f) << f << true;
    for (int f : {0, 6, 12, 30, 32, 38, 120, 130, 211, 213})
        QTest::addRow("form %d", f) << f << false;
}

void TestSelectBoln::formsThatCountAttachedVillages()
{
    QFETCH(int, form);
    QFETCH(bool, counts);
    QCOMPARE(formCountsAttachedVillages(form), counts);
}

void TestSelectBoln::attachedVillageIsMarked()
{
    Installation inst;
    // District 1 with form 31 yields 101, 103 and 105 in file order. Only the attached village
    // gets the marker appended to its name, while its district and kind stay as read.
    const auto entries = buildSelectBolnEntries(inst.settings, BolnQuery{1, 31, {}}, false);
    QCOMPARE(entries.size(), 3u);
    QCOMPARE(entries[1].name, QStringLiteral("Песчанский ФАП*(приписное село)"));
    QCOMPARE(entries[1].district, 1);
    QCOMPARE(entries[1].vid, 7);
    QCOMPARE(entries[0].name, QStringLiteral("Береговая ЦРБ"));
}

void TestSelectBoln::windowOrderIsKindThenName()
{
    Installation inst;
    auto entries = buildSelectBolnEntries(inst.settings, BolnQuery{2, {}, {}}, false);
    // Sorting is by kind, then by name: 1234 (kind 1), 1235 (kind 2), then the two kind-4 units by
    // name. This puts 8234 before 7235 although its code is larger.
    sortForWindow(entries);
    QCOMPARE(codesOf(entries), (QList<int>{1234, 1235, 8234, 7235}));
}

void TestSelectBoln::queueModeAppendsToTheCallersQueue()
{
    Installation inst;
    MessageDouble boxes;
    boxes.setStrict(true);
    // The queue already holds one entry; SelectBoln must keep it and add its entries after it.
    std::vector<BolnEntry> queue{{5, 9, 1, QStringLiteral("уже в очереди")}};
    SelectBoln(inst.settings, BolnQuery{3, {}, {}}, queue);
    QCOMPARE(codesOf(queue), (QList<int>{5, 301}));
    QCOMPARE(queue[1].district, 3);
    // Nothing to add: nothing shown, the queue as it was.
    SelectBoln(inst.settings, BolnQuery{7, {}, {}}, queue);
    QCOMPARE(queue.size(), 2u);
    QCOMPARE(boxes.count(), 0);
}

void TestSelectBoln::emptyDistrictLeavesTheCallerAlone()
{
    Installation inst;
    MessageDouble boxes;
    // In the window form, an empty district shows one box and returns a Pick with sourceEmpty set,
    // unlike queue mode, which stays silent.
    const Pick p = SelectBoln(inst.settings, BolnQuery{7, {}, {}}, QStringLiteral("Степной"));
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Введите дерево ЛПУ")});
    QVERIFY(!p.picked);
    QVERIFY(p.sourceEmpty);
}

// The list only reads the institutions: a missing table is its file's error and stays missing,
// by district and over every district.
void TestSelectBoln::missingInstitutionTableIsShownNotCreated()
{
    // Both paths, district 3 and every district, must report the missing table and leave the
    // folder as it was. The snapshot comparison catches any file the read would create.
    for (const bool byDistrict : {true, false}) {
        TempFolder dir;
        dict::Settings settings;
        settings.programFolder = dir.path();
        settings.GLOBYEAR = 2025;
        const auto before = dir.snapshot();
        MessageDouble boxes;
        const Pick p =
            SelectBoln(settings, BolnQuery{byDistrict ? std::optional<int>(3) : std::nullopt, {}, {}},
                       QStringLiteral("Лесной"));
        QVERIFY(!p.picked);
        QVERIFY(boxes.count() >= 1);
        // The first box must name the BOLN file. Its text is printed if the check fails.
        QVERIFY2(boxes.texts().first().contains(QStringLiteral("BOLN"), Qt::CaseInsensitive),
                 qPrintable(boxes.texts().first()));
        QCOMPARE(dir.snapshot(), before);
    }
}

void TestSelectBoln::windowShowsTheDistrictAndPicks()
{
    Installation inst;
    QString title, text, firstCode, thirdName;
    onNextWindow<SelectBolnWindow>([&](SelectBolnWindow* w) {
        title = w->windowTitle();
        // The STRING_1 label shows the district name passed to SelectBoln, cut to its first 30
        // characters.
        text = w->findChild<QLabel*>(QStringLiteral("STRING_1"))->text();
        firstCode = w->list()->shownText(0, 0);
        // Row 2 holds 8234 because the window shows entries in sortForWindow's order, not in file
        // order.
        thirdName = w->list()->shownText(2, 1);
        // Down then Return picks row 1, which is 1235.
        QTest::keyClick(w->list(), Qt::Key_Down);
        QTest::keyClick(w->list(), Qt::Key_Return);
        // If the keys did not close the window, reject ends its modal loop, so SelectBoln returns
        // and the checks fail instead of the test hanging.
        if (w->isVisible())
            w->reject();
    });
    const Pick p = SelectBoln(inst.settings, BolnQuery{2, {}, {}},
                              QStringLiteral("Заозерный район с очень длинным названием"));
    QCOMPARE(title, QStringLiteral("Учреждения УЗ Заречной области"));
    QCOMPARE(text, QStringLiteral("Заозерный район с очень длинны"));
    QCOMPARE(firstCode, QStringLiteral("1234"));
    QCOMPARE(thirdName, QStringLiteral("Заозерная ЦРБ, поликлиника"));
    QVERIFY(p.picked);
    QCOMPARE(p.code, 1235);
    QCOMPARE(p.name, QStringLiteral("Ракитинская УБ"));
}

void TestSelectBoln::windowClosedPicksNothing()
{
    Installation inst;
    // Escape closes the window without a pick. The Pick keeps code 0 and an empty name, and
    // sourceEmpty stays false because the district had institutions.
    onNextWindow<SelectBolnWindow>([](SelectBolnWindow* w) { QTest::keyClick(w->list(), Qt::Key_Escape); });
    const Pick p = SelectBoln(inst.settings, BolnQuery{2, {}, {}}, QStringLiteral("Заозерный"));
    QVERIFY(!p.picked);
    QVERIFY(!p.sourceEmpty);
    QCOMPARE(p.code, 0);
    QVERIFY(p.name.isEmpty());
}

QTEST_MAIN(TestSelectBoln)
#include "tst_selectboln.moc"
