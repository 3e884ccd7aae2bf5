// The bed distribution by kind of institution: the ranges at their bounds, legal entities
// counted once with the beds of their units, records without beds or without an institution,
// the report read without making it, and the window on the sample installation. Also the
// consolidation choice's "Полнота отчета", which opens the new and dropped institutions.

#include "controls/BrowsePolnotaPrevYearWindow.h"
#include "data/InstallBuilder.h"
#include "support/MessageDouble.h"
#include "support/ModalWindows.h"
#include "support/Shots.h"
#include "support/TempFolder.h"
#include "svod/ReportBedsByVidWindow.h"
#include "svod/SelectSwod.h"
#include "svod/SwodFixture.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace svod;
using platform::Decimal;

namespace {

// A dictionary entry of kind vid with S as given; an S like "3 00101" names 101 as the legal
// entity, as the tests below read it.
BedsInstitution unit(int vid, const char* S = "3")
{
    return {vid, QString::fromUtf8(S)};
}

// "kind name: всего | counts of the fourteen ranges" per list entry.
QStringList describe(const std::vector<BedsKind>& list)
{
    QStringList out;
    for (const BedsKind& k : list) {
        QStringList counts;
        for (int n : k.DATA)
            counts << QString::number(n);
        // The total row carries code 0 and the name " ВСЕГО" with a leading blank, hence two
        // spaces after the 0 in the expected texts.
        out << QStringLiteral("%1 %2: %3 | %4").arg(k.COD).arg(k.NAMEVID).arg(k.WSEGO).arg(counts.join(' '));
    }
    return out;
}

} // namespace

class TestBedsByVid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ranges_data();
    void ranges();
    void headers();
    void legalEntitiesCountOnce();
    void missingInstitutions();
    void reportReadWithoutMakingIt();
    void windowOnTheSample();
    void completenessFromTheChoice();
};

void TestBedsByVid::ranges_data()
{
    QTest::addColumn<QString>("beds");
    QTest::addColumn<int>("range");
    // Each range is probed at its lower and upper bound; "25.99" checks that a fraction below 26
    // stays in the first range.
    const std::pair<const char*, int> cases[] = {
        {"1", 0},    {"25", 0},   {"25.99", 0}, {"26", 1},    {"49", 1},    {"50", 2},
        {"99", 2},   {"100", 3},  {"199", 3},   {"200", 4},   {"249", 4},   {"250", 5},
        {"299", 5},  {"300", 6},  {"399", 6},   {"400", 7},   {"499", 7},   {"500", 8},
        {"599", 8},  {"600", 9},  {"699", 9},   {"700", 10},  {"799", 10},  {"800", 11},
        {"899", 11}, {"900", 12}, {"999", 12},  {"1000", 13}, {"25000", 13}};
    for (const auto& [beds, range] : cases)
        QTest::newRow(beds) << QString::fromLatin1(beds) << range;
}

void TestBedsByVid::ranges()
{
    QFETCH(QString, beds);
    QFETCH(int, range);
    // The expected value is the range's index in bedsCountHeaders() minus one, since that list
    // starts with "всего".
    QCOMPARE(bedRange(Decimal::parse(beds)), range);
}

void TestBedsByVid::headers()
{
    QCOMPARE(bedsCountHeaders(),
             (QStringList{"всего", "до 25", "26-49", "50-99", "100-199", "200-249", "250-299", "300-399",
                          "400-499", "500-599", "600-699", "700-799", "800-899", "900-999", "1000 и более"}));
}

// The units' beds go to their legal entity, which counts once under its own kind; an
// entity whose records hold no beds is not there.
void TestBedsByVid::legalEntitiesCountOnce()
{
    const std::map<int, BedsInstitution> boln{{101, unit(1)},
                                              {102, unit(2, "3 00101")},
                                              {103, unit(7, "3 00101")},
                                              {201, unit(1)},
                                              {301, unit(1)},
                                              {401, unit(3)},
                                              {402, unit(3, "3 00401")},
                                              {501, unit(3)},
                                              {601, unit(5, "3")},
                                              {602, unit(5, "2 00601")}};
    // 102 and 103 add 20 + 10 = 30 to 101; 402 adds 1 to 401's 999 for 1000; 602 adds 400 to 601's
    // 600 for 1000; 201, 301 and 501 stand alone.
    const std::vector<BedsRecord> records{{102, Decimal(20)},  {103, Decimal(10)},  {201, Decimal(25)},
                                          {301, Decimal(26)},  {401, Decimal(999)}, {402, Decimal(1)},
                                          {501, Decimal(999)}, {601, Decimal(600)}, {602, Decimal(400)}};
    platform::Diagnostics diagnostics;
    const auto entities = bedsByEntity(records, boln, diagnostics);
    QVERIFY(diagnostics.isEmpty());
    // Six entities remain: 101, 201, 301, 401, 501 and 601; the units are folded into them.
    QCOMPARE(int(entities.size()), 6);
    QCOMPARE(entities.at(101).KOLKOEK, Decimal(30));
    QCOMPARE(entities.at(101).CODVID, 1); // the entity's kind, not its units'
    // Kind 1: 201 at 25 in range 0, 301 at 26 and 101 at 30 in range 1; kind 3: 501 at 999 in
    // range 12, 401 at 1000 in range 13; kind 5 has no name in the map, so its name is empty.
    const std::vector<BedsKind> list = countBedsByVid(entities, {{1, "ЦРБ"}, {3, "Городская больница"}});
    QCOMPARE(describe(list), (QStringList{"1 ЦРБ: 3 | 1 2 0 0 0 0 0 0 0 0 0 0 0 0",
                                          "3 Городская больница: 2 | 0 0 0 0 0 0 0 0 0 0 0 0 1 1",
                                          "5 : 1 | 0 0 0 0 0 0 0 0 0 0 0 0 0 1",
                                          "0  ВСЕГО: 6 | 1 2 0 0 0 0 0 0 0 0 0 0 1 2"}));
}

void TestBedsByVid::missingInstitutions()
{
    const std::map<int, BedsInstitution> boln{{101, unit(1)}, {102, unit(2, "3 00077")}};
    platform::Diagnostics diagnostics;
    // Code 5 appears twice and is not in boln; 102 names 77, also absent; only 101 with 40 beds
    // remains, in range 1 (26-49).
    const auto entities = bedsByEntity(
        {{5, Decimal(10)}, {102, Decimal(10)}, {101, Decimal(40)}, {5, Decimal(3)}}, boln, diagnostics);
    // Code 5 is expected once in the diagnostics although two records carry it.
    QCOMPARE(diagnostics.texts(), (QStringList{"?codUch=5", "?codUch_whod=77"}));
    QCOMPARE(int(entities.size()), 1);
    QCOMPARE(
        describe(countBedsByVid(entities, {})),
        (QStringList{"1 : 1 | 0 1 0 0 0 0 0 0 0 0 0 0 0 0", "0  ВСЕГО: 1 | 0 1 0 0 0 0 0 0 0 0 0 0 0 0"}));
}

// Only row 175 with beds in column 1 counts; a year without the form's file gives the total
// alone, and neither run makes a file.
void TestBedsByVid::reportReadWithoutMakingIt()
{
    TempFolder dir;
    // 103 reports 0 beds in column 1 and 5 in column 2; row 176 of 101 holds 500 but is another
    // row.
    swodfixture::writeText(dir.path() + "/src/BOLN.tbl",
                           "table boln\nUNICOD|CODREG|VID|S|NAZV\n"
                           "101|1|1|3|ЦРБ\n102|1|2|3 00101|УБ\n103|1|2|3 00101|ФАП\n");
    swodfixture::writeText(dir.path() + "/src/VIDUCH.tbl",
                           "table viduch\nCODVID|NAMEUCH\n1|Центральная районная больница\n");
    swodfixture::writeText(dir.path() + "/src/2025/F0304.dat.tbl",
                           "table otchet\nCODREG|CODUCH|CODTAB|UNICODSTR|DATA1|DATA2\n"
                           "1|101|1|175|40|38\n1|102|1|175|10|10\n1|103|1|175|0|5\n1|101|1|176|500|0\n");
    swodfixture::writeText(dir.path() + "/src/2026/Forma.tbl", "table forma\nUNICOD|NAME\n12|Сведения\n");
    const QString inst = dir.path() + "/inst";
    dict::buildInstallation(dir.path() + "/src", inst);
    // The folder's state before the reads, compared after them to show nothing was written.
    const auto before = dir.snapshot();
    platform::Diagnostics diagnostics;
    // 101 has 40 and its unit 102 adds 10, so one entity with 50 beds lands in range 2 (50-99).
    QCOMPARE(describe(ReportBedsByVidList(inst, 2025, diagnostics)),
             (QStringList{"1 Центральная районная больница: 1 | 0 0 1 0 0 0 0 0 0 0 0 0 0 0",
                          "0  ВСЕГО: 1 | 0 0 1 0 0 0 0 0 0 0 0 0 0 0"}));
    // 2026 has a form table but no F0304 file, and 2027 no folder at all; both give only the zero
    // total.
    QCOMPARE(describe(ReportBedsByVidList(inst, 2026, diagnostics)),
             (QStringList{"0  ВСЕГО: 0 | 0 0 0 0 0 0 0 0 0 0 0 0 0 0"}));
    QCOMPARE(describe(ReportBedsByVidList(inst, 2027, diagnostics)),
             (QStringList{"0  ВСЕГО: 0 | 0 0 0 0 0 0 0 0 0 0 0 0 0 0"}));
    // Neither the missing file nor the missing year is reported as a problem.
    QVERIFY(diagnostics.isEmpty());
    QCOMPARE(dir.snapshot(), before);
    QVERIFY(!QFileInfo::exists(inst + "/2027"));
}

void TestBedsByVid::windowOnTheSample()
{
    MessageDouble boxes;
    std::unique_ptr<QWidget> w(ReportBedsByVid(swodfixture::sampleInstallation(), 2026));
    QVERIFY(w);
    // No message box may have been shown while building the window.
    QVERIFY(boxes.texts().isEmpty());
    auto* window = qobject_cast<ReportBedsByVidWindow*>(w.get());
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QString("форма47 2000"));
    const std::vector<BedsKind>& kinds = window->kinds();
    QVERIFY(kinds.size() >= 2);
    QCOMPARE(kinds.back().NAMEVID, QString(" ВСЕГО"));
    int entities = 0;
    // Sums every kind row except the last, the total, which must equal that sum.
    for (std::size_t n = 0; n + 1 < kinds.size(); ++n)
        entities += kinds[n].WSEGO;
    QCOMPARE(kinds.back().WSEGO, entities);
    QTableWidget* list = window->list();
    // Fifteen count columns follow two leading ones: the last header, index 16, is the top range,
    // and column 1 holds the name.
    QCOMPARE(list->columnCount(), 17);
    QCOMPARE(list->horizontalHeaderItem(16)->text(), QString("1000 и более"));
    QCOMPARE(list->item(list->rowCount() - 1, 1)->text(), QString(" ВСЕГО"));
    // No spreadsheet button: it would export nothing.
    QVERIFY(window->findChildren<QPushButton*>().isEmpty());
    shoot(*window, "beds-by-vid");
}

// "Полнота отчета" of the choice opens the new and dropped institutions of its form and year.
void TestBedsByVid::completenessFromTheChoice()
{
    dict::Settings s;
    s.programFolder = swodfixture::sampleInstallation();
    s.NAMEOBL = QStringLiteral("Заречная область");
    s.GLOBYEAR = s.GLOBYEAR_E = 2026;
    s.GLOBYEAR_S = 2024;
    SelectSwodModel m(s.NAMEOBL);
    m.setForm(2026, 30, QStringLiteral("Сведения о медицинской организации"));
    SelectSwodWindow w(s, m, swodCallees());
    // The button is enabled for this form and year of the sample installation.
    QVERIFY(w.button("POLOTH")->isEnabled());
    std::vector<int> added;
    // The handler is registered before the click so it catches the window the button opens;
    // rejecting it closes that window and returns control to the test.
    onNextWindow<controls::BrowsePolnotaPrevYearWindow>([&](controls::BrowsePolnotaPrevYearWindow* p) {
        QCOMPARE(p->lists().form, 30);
        QCOMPARE(p->lists().year, 2026);
        for (const controls::PolnotaInstitution& q : p->lists().QS)
            added.push_back(q.CODUCH);
        p->reject();
    });
    w.button("POLOTH")->click();
    // The order of the list is not checked, only its codes.
    std::sort(added.begin(), added.end());
    QCOMPARE(added, (std::vector<int>{1002, 5006}));
}

QTEST_MAIN(TestBedsByVid)
#include "tst_bedsbyvid.moc"
