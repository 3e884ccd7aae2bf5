/*
 * Checks how LoadSubmittedList turns the records of form 12 into the list of institutions that
 * have reported, and how scanSubmitted walks an open report table. Each test builds a fresh
 * Installation in a temporary folder: settings for year 2025, the district, kind and institution
 * tables, and, when needed, a form 12 file written from a compact "district:institution:row"
 * string. The list's state, its entries flattened by linesOf, and the messages recorded by a
 * MessageDouble that init and cleanup renew around every test are compared with expected values.
 */
#include "data/InstallBuilder.h"
#include "data/Reports.h"
#include "entry/SubmittedList.h"
#include "support/MessageDouble.h"
#include "support/TempFolder.h"

#include <QtTest>

using namespace entry;

namespace {

// Districts 1 and 2, three kinds, and institutions of both districts; 103 is an attached
// village, 202 has a kind that `viduch` does not hold.
struct Installation
{
    TempFolder dir;
    dict::Settings settings;
    YearFiles files;

    // Writes the three installation tables as table text in the program folder and creates the
    // year folder, but writes no form file, so a test that skips writeReports has no F0012.dat.
    Installation()
    {
        settings.programFolder = dir.path();
        settings.GLOBYEAR = 2025;
        settings.NAMEOBL = QStringLiteral("Заречная область");
        dir.yearFolder(2025);
        files = SetYearFileNames(dir.path(), 2025, 12);
        // District 2 is listed before district 1, so the sorted output in the tests is not simply
        // this file's order.
        write("REGION1", "table region1\nCODREG|NAME\n2|Заозерный\n1|Береговой\n");
        write("VIDUCH",
              "table viduch\nCODVID|NAMEUCH\n7|ФАП\n1|Центральная районная больница\n2|Участковая\n");
        // Only 103 has SEL 3, and only 103 comes out with a star; 202 has kind 9, which VIDUCH
        // lacks.
        write("BOLN", "table boln\nUNICOD|CODREG|VID|SEL|NAZV\n"
                      "101|1|1|1|Береговая ЦРБ\n"
                      "102|1|2|2|Устьинская УБ\n"
                      "103|1|7|3|Песчанский ФАП\n"
                      "104|1|1|1|Андреевская ЦРБ\n"
                      "201|2|1|2|Заозерная ЦРБ\n"
                      "202|2|9|2|Кедровская амбулатория\n");
    }
    void write(const char* name, const QByteArray& text) const
    {
        dict::writeTableText(text, QString::fromLatin1(name), dir.filePath(QString::fromLatin1(name)));
    }
    // "district:institution:row ..." as the records of form 12, in that file order.
    void writeReports(const QString& records) const
    {
        // Every record gets CODTAB 1000 and DATA1 1; only district, institution and row vary
        // between the tests.
        QByteArray text = "table otchet\nCODREG|CODUCH|CODTAB|UNICODSTR|DATA1\n";
        for (const QString& r : records.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList f = r.split(QLatin1Char(':'));
            // Example: "1:101:3" becomes the line "1|101|1000|3|1".
            text +=
                (f[0] + QLatin1Char('|') + f[1] + QStringLiteral("|1000|") + f[2] + QStringLiteral("|1\n"))
                    .toUtf8();
        }
        // The form file goes into the 2025 year folder, the path that files.PATHOTCHET names.
        write("2025/F0012.dat", text);
    }
};

// One entry as "district|kind|institution|code|district code".
QStringList linesOf(const std::vector<SubmittedEntry>& entries)
{
    QStringList lines;
    for (const SubmittedEntry& e : entries)
        lines << QStringList{e.NAMEREG, e.NAMEUCH, e.NAZV, QString::number(e.CODUCH),
                             QString::number(e.CODREG)}
                     .join(QLatin1Char('|'));
    return lines;
}

} // namespace

class TestSubmitted : public QObject
{
    Q_OBJECT
    std::unique_ptr<MessageDouble> m_boxes;
private Q_SLOTS:
    void init() { m_boxes = std::make_unique<MessageDouble>(); }
    void cleanup() { m_boxes.reset(); }
    void listOfTheReports_data();
    void listOfTheReports();
    void regionNameComesFromTheSettings();
    void emptyOrMissingFileGivesNoEntries_data();
    void emptyOrMissingFileGivesNoEntries();
    void unreadableFileIsNotTakenForNoReports_data();
    void unreadableFileIsNotTakenForNoReports();
    void installationTableThatDoesNotOpenGivesPlaceholders();
    void scanSeesEveryInstitutionOnce();
};

void TestSubmitted::listOfTheReports_data()
{
    QTest::addColumn<QString>("records");
    QTest::addColumn<QStringList>("lines");
    // Institution 20000 with district 250 is the whole-region report and 20001 with 251 the
    // all-districts report: their names come from the settings or fixed text, not the tables, and
    // two records still give one entry.
    QTest::newRow("only the whole region")
        << "250:20000:1 250:20000:2" << QStringList{"Заречная область|||20000|250"};
    QTest::newRow("only all districts") << "251:20001:1" << QStringList{"Районы|области||20001|251"};
    QTest::newRow("whole region and all districts")
        << "251:20001:3 250:20000:1"
        << QStringList{"Заречная область|||20000|250", "Районы|области||20001|251"};
    // Kind names are cut to 15 characters: "Центральная районная больница" shows as "Центральная
    // рай".
    QTest::newRow("two records of one institution give one entry")
        << "1:101:1 1:101:2" << QStringList{"Береговой|Центральная рай|Береговая ЦРБ|101|1"};
    // Of 101's two records, the one with row 3 decides the district although it is second in the
    // file, giving district 1.
    QTest::newRow("district of the institution's first record by row")
        << "2:101:7 1:101:3" << QStringList{"Береговой|Центральная рай|Береговая ЦРБ|101|1"};
    // Failed lookups give placeholders instead of dropping the entry: a missing institution has
    // kind 0 and name ?codUch-<code>, a missing district ?CodReg-<code>, a missing kind
    // ?vid<kind>.
    QTest::newRow("institution missing from boln")
        << "1:999:1" << QStringList{"Береговой|?vid0|?codUch-999|999|1"};
    QTest::newRow("district missing from region1")
        << "7:101:1" << QStringList{"?CodReg-7|Центральная рай|Береговая ЦРБ|101|7"};
    QTest::newRow("kind missing from viduch")
        << "2:202:1" << QStringList{"Заозерный|?vid9|Кедровская амбулатория|202|2"};
    // Code 250 only means the whole region together with institution 20000; with an ordinary
    // institution it is looked up in REGION1 and not found.
    QTest::newRow("ordinary institution reported with a region group code")
        << "250:102:1" << QStringList{"?CodReg-250|Участковая|Устьинская УБ|102|250"};
    QTest::newRow("attached village is marked")
        << "1:103:1" << QStringList{"Береговой|ФАП|Песчанский ФАП*|103|1"};
    // Kinds go by code, not name: 1, 2, 7 gives Центральная, Участковая, ФАП, although the last
    // two come first alphabetically. Within kind 1, Андреевская precedes Береговая by name, and
    // district 250 comes last.
    QTest::newRow("sorted by district, kind, name")
        << "250:20000:1 2:201:1 1:103:1 1:102:4 1:101:1 1:104:2 1:101:2"
        << QStringList{"Береговой|Центральная рай|Андреевская ЦРБ|104|1",
                       "Береговой|Центральная рай|Береговая ЦРБ|101|1",
                       "Береговой|Участковая|Устьинская УБ|102|1",
                       "Береговой|ФАП|Песчанский ФАП*|103|1",
                       "Заозерный|Центральная рай|Заозерная ЦРБ|201|2",
                       "Заречная область|||20000|250"};
}

void TestSubmitted::listOfTheReports()
{
    QFETCH(QString, records);
    QFETCH(QStringList, lines);
    Installation inst;
    inst.writeReports(records);
    const SubmittedList list = LoadSubmittedList(inst.settings, inst.files);
    QCOMPARE(list.state, SubmittedList::Read);
    QCOMPARE(linesOf(list.entries), lines);
    // A read file shows no message, even when entries carry placeholders.
    QCOMPARE(m_boxes->texts(), QStringList());
}

void TestSubmitted::regionNameComesFromTheSettings()
{
    Installation inst;
    // The padded name shows up trimmed in the entry.
    inst.settings.NAMEOBL = QStringLiteral("Северная область                        ");
    inst.writeReports("250:20000:1");
    const SubmittedList list = LoadSubmittedList(inst.settings, inst.files);
    QCOMPARE(linesOf(list.entries), QStringList{"Северная область|||20000|250"});
}

void TestSubmitted::emptyOrMissingFileGivesNoEntries_data()
{
    QTest::addColumn<bool>("fileThere");
    QTest::newRow("empty file") << true;
    QTest::newRow("missing file") << false;
}

void TestSubmitted::emptyOrMissingFileGivesNoEntries()
{
    QFETCH(bool, fileThere);
    Installation inst;
    // No records writes just the header line, an empty table.
    if (fileThere)
        inst.writeReports({});
    const SubmittedList list = LoadSubmittedList(inst.settings, inst.files);
    QCOMPARE(list.state, SubmittedList::Read);
    QVERIFY(list.entries.empty());
    QCOMPARE(m_boxes->texts(), QStringList());
    // The list only reads: a form nobody has entered keeps having no file.
    QCOMPARE(QFileInfo::exists(inst.files.PATHOTCHET), fileThere);
}

void TestSubmitted::unreadableFileIsNotTakenForNoReports_data()
{
    QTest::addColumn<QString>("problem");
    QTest::newRow("not a table file") << "garbage";
    QTest::newRow("year folder missing") << "no year";
}

void TestSubmitted::unreadableFileIsNotTakenForNoReports()
{
    QFETCH(QString, problem);
    Installation inst;
    if (problem == "garbage") {
        // 4096 bytes of 'x' are not table text, so reading must fail rather than give an empty
        // list.
        inst.dir.writeFile("2025/F0012.dat", QByteArray(4096, 'x'));
    } else {
        // The file names now point at 2019, whose year folder was never created.
        inst.files = SetYearFileNames(inst.dir.path(), 2019, 12);
    }
    const SubmittedList list = LoadSubmittedList(inst.settings, inst.files);
    QCOMPARE(list.state, SubmittedList::Unreadable);
    QVERIFY(list.entries.empty());
    QCOMPARE(m_boxes->count(), 1); // the file error, and nothing more
    // An unreadable file must not be reported as having no reports.
    QVERIFY(!m_boxes->texts().contains("ОТЧЕТОВ НЕТ"));
    // Loading must not create the missing year folder.
    QVERIFY(!inst.dir.exists("2019"));
}

void TestSubmitted::installationTableThatDoesNotOpenGivesPlaceholders()
{
    Installation inst;
    // A garbage REGION1.DAT keeps the district table from opening. The list is still read, the
    // district shows ?CodReg-1, and exactly one message is shown.
    inst.dir.writeFile("REGION1.DAT", QByteArray(4096, 'x'));
    inst.writeReports("1:101:1");
    const SubmittedList list = LoadSubmittedList(inst.settings, inst.files);
    QCOMPARE(list.state, SubmittedList::Read);
    QCOMPARE(linesOf(list.entries), QStringList{"?CodReg-1|Центральная рай|Береговая ЦРБ|101|1"});
    QCOMPARE(m_boxes->count(), 1);
}

// Institutions with many rows, institutions with one, extreme codes and rows: the pass that
// skips an institution's rows must still see every institution exactly once.
void TestSubmitted::scanSeesEveryInstitutionOnce()
{
    Installation inst;
    std::vector<dict::otchet> records;
    // Codes ascend up to the largest int, 2147483647, which is also the order the scan must give
    // them in.
    const int codes[] = {1, 2, 3, 500, 501, 9999, 20000, 20001, 2147483647};
    for (int code : codes)
        for (int row : {-32768, -1, 0, 1, 2, 300, 32767}) {
            // Odd codes keep only row 300, one record each; even codes get seven rows from -32768
            // to 32767, so runs of many records and of one alternate.
            if (code % 2 == 1 && row != 300)
                continue;
            dict::otchet OTC;
            OTC.CODUCH = code;
            OTC.CODREG = code % 200;
            OTC.UNICODSTR = row;
            records.push_back(OTC);
        }
    // The file is written from otchet records and read through a Table opened here, so
    // scanSubmitted runs without LoadSubmittedList or the installation tables.
    inst.dir.writeRecords("2025/F0012.dat", records);
    platform::Table<dict::otchet> otchet(inst.files.PATHOTCHET);
    otchet.open();
    QList<int> seen;
    for (const SubmittedEntry& e : scanSubmitted(otchet))
        seen << e.CODUCH;
    otchet.close();
    // Each code exactly once, in ascending order, none skipped or repeated.
    QCOMPARE(seen, QList<int>(std::begin(codes), std::end(codes)));
}

QTEST_GUILESS_MAIN(TestSubmitted)
#include "tst_submitted.moc"
