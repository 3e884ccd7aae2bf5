// The field file of the word-processor output: the three kinds of tables, the column map of
// "GR_WORD.txt", the header lines, the federal row codes of the working year, the file's
// bytes, and the whole output on a small installation with a stand-in word processor.

#include "controls/ControlFixture.h"
#include "data/Installation.h"
#include "platform/Codepage.h"
#include "support/MessageDouble.h"
#include "support/TempFolder.h"
#include "svod/WordExport.h"

#include <QDir>
#include <QTest>
#include <functional>

using namespace svod;
using platform::Decimal;

namespace {

Decimal dec(const char* text)
{
    // Parses Latin-1 text, so the test values keep exact decimal digits instead of going through
    // binary floating point.
    return Decimal::parse(QString::fromLatin1(text));
}

// Builds a form 12 table record. Its display name is "Таблица " followed by the code, and NAMEL
// carries the "*" or "**" kind mark.
dict::tabl table(int code, int sm, int a, const QString& namel)
{
    dict::tabl t;
    t.CODFORM = 12;
    t.CODTABL = code;
    t.SM = sm;
    t.A = a;
    t.NAMEL = namel;
    t.NAME = QStringLiteral("Таблица ") + QString::number(code);
    return t;
}

// Fills DATA from position 0 in the order given, so a short list leaves the later data columns at
// their default.
QSUM sum(int id, int table, std::initializer_list<const char*> values)
{
    QSUM q;
    q.UNSTR = id;
    q.CODTAB = table;
    int k = 0;
    for (const char* v : values)
        q.DATA[size_t(k++)] = dec(v);
    return q;
}

// Form 12 of 2025: table 1000 ordinary (3 descriptive columns, 4 data columns), 1001 a "*"
// table of 3 columns, 1100 a "**" table of one column, 1200 a "**" table of two.
// Rows (their numbers are their ids) of 1000: 1 "1.0" (federal 1), 2 "2.0" (federal 2), 3 "2.1*"
// (federal 3), 4 "3.0" (no federal code); row 10 of 1001 (federal codes of columns 1 and 3: 10
// and 30); rows 20 and 21 of 1100, 30 of 1200.
WordSource source()
{
    WordSource s;
    s.year = 2025;
    s.form = 12;
    s.block = 12;
    s.ADRES = QStringLiteral("г. Заречный, ул. Советская, д. 12  ");
    s.NAMEUSER = QStringLiteral("Министерство здравоохранения");
    s.NAMEOBL = QStringLiteral("Заречная область");
    s.title = QStringLiteral("ЦРБ Береговая");
    for (const dict::tabl& t :
         {table(1000, 3, 4, QString()), table(1001, 0, 3, QStringLiteral("*")),
          table(1100, 0, 1, QStringLiteral("**")), table(1200, 2, 2, QStringLiteral("**"))})
        s.tables.emplace(int(t.CODTABL.toScaled(0)), t);
    for (const dict::stroka& r : {fixture::strokaRow(1, 1000, "1.0"), fixture::strokaRow(2, 1000, "2.0"),
                                  fixture::strokaRow(3, 1000, "2.1*"), fixture::strokaRow(4, 1000, "3.0"),
                                  fixture::strokaRow(10, 1001, "1"), fixture::strokaRow(20, 1100, "1"),
                                  fixture::strokaRow(21, 1100, "2"), fixture::strokaRow(30, 1200, "1")})
        s.rows.emplace(r.UNICOD, r);
    // Federal codes are keyed by form, table and row number. The 1010 entries are used only when a
    // column map redirects table 1000 to field table 1010.
    for (auto [t, n, c] : {std::tuple{1000, 1, 1},
                           {1000, 2, 2},
                           {1000, 3, 3},
                           {1001, 1, 10},
                           {1001, 3, 30},
                           {1010, 1, 101},
                           {1010, 2, 102}})
        s.codes.emplace(std::tuple{12, t, n}, c);
    return s;
}

SwodSums sums()
{
    // Id 30 belongs to table 1200 and id 99 to no row, which is why the composer reports both in
    // the Messages list.
    return {sum(1, 1000, {"5", "0", "7.5", "0"}),
            sum(2, 1000, {"1", "2", "0", "3"}),
            sum(3, 1000, {"9"}),
            sum(4, 1000, {"4"}),
            sum(10, 1001, {"11", "12", "0"}),
            sum(20, 1100, {"100"}),
            sum(21, 1100, {"0"}),
            sum(30, 1200, {"1"}),
            sum(99, 1000, {"1"})};
}

// The expected header lines. The trailing spaces of ADRES are gone, and the year line carries the
// report year.
const QStringList Header{QStringLiteral("z_adr              -г. Заречный, ул. Советская, д. 12"),
                         QStringLiteral("z_LPU             -ЦРБ Береговая"),
                         QStringLiteral("z0001_000_00        2025")};

// Holds one data row: change is applied to fresh copies of source() and sums(), and then the
// expected lines and diagnostics are compared.
struct FieldCase
{
    const char* name;
    std::function<void(WordSource&, SwodSums&)> change;
    QStringList lines;
    QStringList messages;
};

// Columns are given as pairs of a 1-based column index and a field number; index 1 goes to GR[0].
QGRWORD mapEntry(int table, int mos, std::initializer_list<std::pair<int, int>> columns, int type1 = 0)
{
    QGRWORD e;
    e.CODTABL = table;
    e.CODTABLMOS = mos;
    e.TYPE1 = type1;
    for (auto [index, number] : columns)
        e.GR[size_t(index - 1)] = number;
    return e;
}

const QStringList OtherTables{QStringLiteral("z1001_002_03          12"),
                              QStringLiteral("z1001_010_03          11"),
                              QStringLiteral("z1100_001_20         100")};
const QStringList Messages{QStringLiteral("не выгружена tab1200"),
                           QStringLiteral("НЕ выгружена строка с unicodom 99")};

const std::vector<FieldCase>& fieldCases()
{
    // The static list lets fieldLines_data and fieldLines refer to the same case by its index.
    static const std::vector<FieldCase> cases{
        {"every kind of table, no column map",
         {},
         Header +
             QStringList{"z1000_001_04           5", "z1000_001_06         7.5", "z1000_002_04           1",
                         "z1000_002_05           2", "z1000_002_07           3", "z1000__04           4"} +
             OtherTables,
         Messages},
        {"column map: field table 1010 and its federal codes, column 2 left out",
         [](WordSource& s, SwodSums&) {
             // Data column 1 maps to field 3, column 3 to 5 and column 4 to 6. Column 2 maps to
             // 200 and writes nothing. The rows take the federal codes of 1010, that is 101 and
             // 102, and row 4, which has none, gives "z1010__03".
             s.map.emplace(1000, mapEntry(1000, 1010, {{1, 3}, {2, 200}, {3, 5}, {4, 6}}));
         },
         Header + QStringList{OtherTables[0], OtherTables[1], "z1010_101_03           5",
                              "z1010_101_05         7.5", "z1010_102_03           1",
                              "z1010_102_06           3", "z1010__03           4", OtherTables[2]},
         Messages},
        {"column map without a field table: the table's own code",
         [](WordSource& s, SwodSums&) {
             // Data columns 2 and 4 have no number in the map, so their lines come out as field
             // 00. Within row 2 the lines are ordered by field number, so 00 comes before 11.
             s.map.emplace(1000, mapEntry(1000, 0, {{1, 11}, {3, 13}}));
         },
         Header +
             QStringList{"z1000_001_11           5", "z1000_001_13         7.5", "z1000_002_00           2",
                         "z1000_002_00           3", "z1000_002_11           1", "z1000__11           4"} +
             OtherTables,
         Messages},
        {"marks of \"*\" columns only: the grafa codes, column 2 left out",
         [](WordSource& s, SwodSums&) {
             // With TYPE1 1, only the column marked 200 is dropped. The other columns keep the
             // default numbering, where the descriptive count plus the data position gives 04, 06
             // and 07.
             s.map.emplace(1000, mapEntry(1000, 0, {{2, 200}}, 1));
         },
         Header +
             QStringList{"z1000_001_04           5", "z1000_001_06         7.5", "z1000_002_04           1",
                         "z1000_002_07           3", "z1000__04           4"} +
             OtherTables,
         Messages},
        {"a value wider than its field is written whole",
         [](WordSource& s, SwodSums& r) {
             // TIP 1 leaves out the header lines. A value is right-aligned in a 12-character
             // field, so 5 becomes 11 spaces then "5", and a longer value pushes straight on from
             // the field name.
             s.TIP = 1;
             r = {sum(1, 1000, {"123456789012.5", "-0.01"})};
         },
         {"z1000_001_04123456789012.5", "z1000_001_05       -0.01"},
         {}},
        {"a federal code of four digits writes nothing of its row",
         [](WordSource& s, SwodSums& r) {
             s.TIP = 1;
             // Only row 1 is dropped with a message; row 2 is still written.
             s.codes[{12, 1000, 1}] = 1000;
             r = {sum(1, 1000, {"5"}), sum(2, 1000, {"1"})};
         },
         {"z1000_002_04           1"},
         {"### не сформирована выгрузка для unicoda1"}},
        {"the title of the whole region names the body that submits",
         [](WordSource& s, SwodSums& r) {
             // The title matches the region name once trailing spaces are ignored, so z_LPU
             // carries NAMEUSER. With no sums, only the header is written.
             s.title = QStringLiteral("Заречная область   ");
             r = {};
         },
         {Header[0], QStringLiteral("z_LPU             -Министерство здравоохранения"), Header[2]},
         {}},
        {"a table missing from tabl writes nothing of its rows",
         [](WordSource& s, SwodSums& r) {
             s.TIP = 1;
             s.tables.erase(1000);
             r = {sum(1, 1000, {"5"}), sum(20, 1100, {"3"})};
         },
         {"z1100_001_20           3"},
         {"нет таблицы в tabl1000"}},
    };
    return cases;
}

} // namespace

class TestWordExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fieldLines_data();
    void fieldLines();
    void grWordBlocks();
    void starColumnsMarked();
    void fileBytes();
    void unmappableTitleWritesNothing();
    void exportOnInstallation();
};

void TestWordExport::fieldLines_data()
{
    QTest::addColumn<int>("index");
    // Each case becomes a named data row that carries only its index into fieldCases.
    for (std::size_t i = 0; i < fieldCases().size(); ++i)
        QTest::newRow(fieldCases()[i].name) << int(i);
}

void TestWordExport::fieldLines()
{
    QFETCH(int, index);
    const FieldCase& c = fieldCases()[size_t(index)];
    WordSource s = source();
    SwodSums rows = sums();
    // The first case has no change and is compared with the fixture as it stands.
    if (c.change)
        c.change(s, rows);
    platform::Diagnostics diagnostics;
    QCOMPARE(composeFieldFile(s, rows, diagnostics), c.lines);
    QCOMPARE(diagnostics.texts(), c.messages);
}

void TestWordExport::grWordBlocks()
{
    const QStringList lines{
        "*0030 01000 1010",
        "01 005",
        "**", // another form
        "",
        "*0012 01000 1010", // this form's table 1000, field table 1010
        "01 003",
        "", // blank lines inside a block are skipped
        "31 007",
        "00 004", // indexes outside 1..30
        "30 200",
        "**",
        "02 009", // outside a block
        "*0012 02000",
        "04 044", // no field table; the file ends the block
    };
    // Only blocks headed "*0012" are read. In the table 1000 block, "01 003" sets GR[0] to 3. The
    // indexes 31 and 00 are ignored. "30 200" leaves GR[29] as NotWritten, so 200 is read as the
    // not-written mark. The "02 009" line after "**" belongs to no block.
    const WordColumnMap map = parseGrWord(lines, 12);
    QCOMPARE(map.size(), std::size_t(2));
    const QGRWORD& t1000 = map.at(1000);
    QCOMPARE(t1000.CODTABLMOS, 1010);
    QCOMPARE(t1000.TYPE1, 0);
    QCOMPARE(t1000.GR[0], 3);
    QCOMPARE(t1000.GR[1], 0);
    QCOMPARE(t1000.GR[29], QGRWORD::NotWritten);
    const QGRWORD& t2000 = map.at(2000);
    QCOMPARE(t2000.CODTABLMOS, 0);
    QCOMPARE(t2000.GR[3], 44);
}

void TestWordExport::starColumnsMarked()
{
    auto column = [](int table, int cod, int type, const QString& namel) {
        dict::grafa g;
        g.CODFORM = 12;
        g.CODTABL = table;
        g.COD = cod;
        g.TYPEGR = type;
        g.NAMEL = namel;
        return g;
    };
    // The map starts from the file with table 1000, where column 1 is set to 3.
    WordColumnMap map = parseGrWord({"*0012 01000 1010", "01 003", "**"}, 12);
    const std::vector<dict::grafa> columns{column(1000, 5, 0, "*всего"), column(1000, 6, 0, "0-4 *"),
                                           column(2000, 4, 0, "*"), column(2000, 1, 2, "*код"),
                                           column(3000, 3, 0, "*")}; // 3000 is no table of the form
    // Table 1000 has 3 descriptive columns, so column 5 is data column 2 and becomes NotWritten,
    // while column 6, whose name has "*" only later on, keeps 0. Table 2000 has 2 descriptive
    // columns: column 4 is data column 2, column 1 is descriptive, and table 2000 is added with
    // TYPE1 1. Column 3000 names no listed table and adds nothing.
    markStarColumns(map, columns, {table(1000, 3, 4, {}), table(2000, 2, 5, {})});
    QCOMPARE(map.size(), std::size_t(2));
    QCOMPARE(map.at(1000).TYPE1, 0); // read from the file: its numbers stay in use
    QCOMPARE(map.at(1000).GR[0], 3);
    QCOMPARE(map.at(1000).GR[1], QGRWORD::NotWritten);
    QCOMPARE(map.at(1000).GR[2], 0);
    QCOMPARE(map.at(2000).TYPE1, 1);
    QCOMPARE(map.at(2000).GR[1], QGRWORD::NotWritten);
    QCOMPARE(map.at(2000).GR[0], 0); // the descriptive column is no data column
}

void TestWordExport::fileBytes()
{
    TempFolder dir;
    WordSource s = source();
    // TIP 0 keeps the header, so the file holds the three header lines and one field line, each
    // ended by CR LF.
    s.TIP = 0;
    platform::Diagnostics diagnostics;
    QVERIFY(writeFieldFile(dir.path(), composeFieldFile(s, {sum(1, 1000, {"5"})}, diagnostics)));
    QByteArray expected =
        "z_adr              -\xe3. \xc7\xe0\xf0\xe5\xf7\xed\xfb\xe9, \xf3\xeb. \xd1\xee\xe2\xe5\xf2"
        "\xf1\xea\xe0\xff, \xe4. 12\r\n"
        "z_LPU             -\xd6\xd0\xc1 \xc1\xe5\xf0\xe5\xe3\xee\xe2\xe0\xff\r\n"
        "z0001_000_00        2025\r\n"
        "z1000_001_04           5\r\n";
    QCOMPARE(dir.readFile("test.txt"), expected);
}

void TestWordExport::unmappableTitleWritesNothing()
{
    TempFolder dir;
    dir.writeFile("test.txt", "old fields\r\n");
    WordSource s = source();
    // The check mark cannot be written in the file's code page.
    s.title = QStringLiteral("ЦРБ ✓ Береговая");
    platform::Diagnostics diagnostics;
    MessageDouble boxes;
    QVERIFY(!writeFieldFile(dir.path(), composeFieldFile(s, sums(), diagnostics)));
    QCOMPARE(boxes.count(), 1);
    // The single box names the code page and the field that failed, and the old file is left
    // unchanged.
    QVERIFY2(boxes.last().text.contains("Windows-1251") && boxes.last().text.contains("z_LPU"),
             qPrintable(boxes.last().text));
    QCOMPARE(dir.readFile("test.txt"), QByteArray("old fields\r\n"));
}

// Report year 2025, working year 2026: the federal codes come from 2026 whatever 2025 holds;
// the column map, the document folder and the temporary folder are found whatever their case.
void TestWordExport::exportOnInstallation()
{
    TempFolder dir;
    dict::user1 USE;
    USE.ADRES = QStringLiteral("ул. Речная, 1");
    USE.NAMEUSER = QStringLiteral("Управление");
    // The user record supplies the address and the submitting body, and the region-wide title
    // below selects that body for z_LPU.
    dir.writeRecords<dict::user1>("USER1", {USE});
    dir.yearFolder(2025);
    dir.yearFolder(2026);
    dict::forma FOR;
    FOR.UNICOD = 12;
    FOR.TIP = 0;
    dir.writeRecords<dict::forma>("2025/Forma", {FOR});
    dir.writeRecords<dict::tabl>("2025/Tabl.dat", {table(1000, 3, 4, {})});
    dict::grafa star;
    star.CODFORM = 12;
    star.CODTABL = 1000;
    // Table 1000 has 3 descriptive columns, so COD 7 is data column 4, and its leading "*" keeps
    // row 1's value 8 out of the file.
    star.COD = 7; // data column 4
    star.NAMEL = QStringLiteral("*расчет");
    dir.writeRecords<dict::grafa>("2025/Grafa", {star});
    dir.writeRecords<dict::stroka>("2025/Stroka.dat",
                                   {fixture::strokaRow(1, 1000, "1.0"), fixture::strokaRow(2, 1000, "2.0")});
    auto code = [](int table, int number, int federal) {
        dict::strdbf r;
        r.CODFORM = 12;
        r.CODTABL = table;
        r.NUMBER = number;
        r.CODSTR = federal;
        return r;
    };
    dir.writeRecords<dict::strdbf>("2025/strdbf.tps", {code(1010, 1, 555)});
    // Only the 2026 codes are used, so table 1010 number 1 gets 7 rather than 2025's 555. Row 2
    // has no 1010 code and is written as "z1010__08".
    dir.writeRecords<dict::strdbf>("2026/strdbf.tps", {code(1010, 1, 7), code(1000, 1, 999)});
    // Maps data column 1 to field 8 and column 2 to field 9, with table 1000 redirected to 1010.
    dir.writeFile("2025/gr_word.TXT", "*0012 01000 1010\r\n01 008\r\n02 009\r\n**\r\n");
    dir.makeFolder("doc2025");
    dir.writeFile("doc2025/12.doc", "{\\rtf1 form 12}");
    dir.makeFolder("temp1");
    dir.writeFile("temp1/test.txt", "old");
    dir.writeFile("temp1/12.DOC", "old copy");

    dict::Settings settings;
    settings.programFolder = dir.path();
    // The upper-case setting resolves to the existing temp1 folder, so no TEMP1 folder is created.
    settings.GLOBTEMP = QStringLiteral("\\TEMP1\\");
    settings.NAMEOBL = QStringLiteral("Заречная область");
    settings.GLOBYEAR = 2026;
    QStringList started;
    // The start callback records the program and its arguments instead of launching anything, and
    // returns an empty string.
    const StartProgram start = [&](const QString& program, const QStringList& arguments) {
        started << program << arguments;
        return QString();
    };
    MessageDouble boxes;
    QVERIFY(ExportWord(settings, 2025, 12, {sum(1, 1000, {"5", "6", "0", "8"}), sum(2, 1000, {"1"})},
                       QStringLiteral("Заречная область"), start));
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(platform::decode(dir.readFile("temp1/test.txt"), platform::Codepage::Windows1251),
             QStringLiteral("z_adr              -ул. Речная, 1\r\n"
                            "z_LPU             -Управление\r\n"
                            "z0001_000_00        2025\r\n"
                            "z1010_007_08           5\r\n"
                            "z1010_007_09           6\r\n"
                            "z1010__08           1\r\n"));
    QVERIFY(!dir.exists("TEMP1"));
    // The old 12.DOC is replaced by a fresh copy of the year's document under the lower-case name,
    // and that copy is what gets opened.
    QVERIFY(!dir.exists("temp1/12.DOC"));
    QCOMPARE(dir.readFile("temp1/12.doc"), QByteArray("{\\rtf1 form 12}"));
    QCOMPARE(started, QStringList({"lowriter", QDir(dir.filePath("temp1")).filePath("12.doc")}));

    // A year folder without the form's files reads as empty and gets none of them: only the
    // field file changes.
    dir.yearFolder(2024);
    auto before = dir.snapshot();
    boxes.clear();
    // With no form files in 2024, the export fails after writing the field file, and the missing
    // document path is reported as the settings build it.
    QVERIFY(!ExportWord(settings, 2024, 12, {}, QStringLiteral("ЦРБ"), start));
    auto after = dir.snapshot();
    // Removing the field file from both snapshots shows that nothing else in the folder changed.
    QVERIFY(after.remove("temp1/test.txt") == 1 && before.remove("temp1/test.txt") == 1);
    QCOMPARE(after, before);
    QCOMPARE(boxes.texts(),
             QStringList({"Не найден документ " + QDir::toNativeSeparators(dir.filePath("DOC2024/12.Doc"))}));
}

// Runs without a GUI application, since these tests create no widgets.
QTEST_GUILESS_MAIN(TestWordExport)
#include "tst_wordexport.moc"
