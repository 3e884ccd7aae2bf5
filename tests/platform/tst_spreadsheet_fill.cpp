// The filled working copy: cells, types, escaping, borders and the template's own content,
// read back from the zip; the caller conventions with their messages; and the copy opened
// by LibreOffice.

#include "platform/SheetConventions.h"
#include "platform/Spreadsheet.h"
#include "support/MessageDouble.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <pugixml.hpp>
#include <zip.h>

#include <map>

using namespace platform;

namespace {

// Tests that fill spreadsheet templates through two entry points and check the results by reading
// the saved working copy back from its zip. The first entry point is OpenExcelTemplate with poke
// and execute; the second is SheetExport with text, number, frame and finish. Each test builds a
// throwaway installation whose XLS folder holds the templates, fills a template, and unpacks the
// result with libzip. It then inspects the parts with pugixml through ReadSheet, bordersOf and
// fontOf. init installs hooks for a fixed clock and for recording every file the code would show,
// and cleanup restores the earlier hooks, so each test sees the same working-copy name.
const QString SampleXls = QStringLiteral(KELVARO_SOURCE_DIR "/sample/XLS/");
const QDateTime Fifth = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3));
const char* const MainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const RelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

using Parts = std::map<std::string, std::string>;

// Writes each part as one zip entry, replacing any file already at path. The buffers are passed
// with freep 0, so libzip reads them from parts until zip_close, which must happen while parts is
// alive. A QVERIFY or QCOMPARE failure here only leaves this helper, so callers go on and fail on
// what they read.
void writeZip(const QString& path, const Parts& parts)
{
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QVERIFY(z);
    for (const auto& [name, data] : parts)
        zip_file_add(z, name.c_str(), zip_source_buffer(z, data.data(), data.size(), 0), 0);
    QCOMPARE(zip_close(z), 0);
}

// Unpacks every entry into a name-to-content map. If the file cannot be opened, the map comes back
// empty, and later lookups with operator[] then yield empty strings rather than errors.
Parts readZip(const QString& path)
{
    Parts parts;
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!z)
        return parts;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        std::string data(st.size, '\0');
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        parts[st.name] = data;
    }
    // Closing with zip_discard leaves the file untouched, since nothing was changed.
    zip_discard(z);
    return parts;
}

std::string xmlHead()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
}

// A statistician's workbook: a title in a shared string, a bold header cell, column widths,
// a merged title row, a formula kept and one overwritten (with its calculation chain), and
// a second sheet.
Parts fixtureWorkbook()
{
    // The default and r: namespaces shared by the workbook and sheet roots; the r prefix is needed
    // for r:id on the sheet entries.
    const std::string ns = std::string(" xmlns=\"") + MainNs + "\" xmlns:r=\"" + RelNs + "\"";
    const std::string ct = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    Parts p;
    p["[Content_Types].xml"] =
        xmlHead() +
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" +
        ct +
        "sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" +
        ct +
        "worksheet+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet2.xml\" ContentType=\"" +
        ct +
        "worksheet+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" ContentType=\"" +
        ct +
        "styles+xml\"/>"
        "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"" +
        ct +
        "sharedStrings+xml\"/>"
        "<Override PartName=\"/xl/calcChain.xml\" ContentType=\"" +
        ct + "calcChain+xml\"/></Types>";
    p["_rels/.rels"] =
        xmlHead() +
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
        rel + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    p["xl/workbook.xml"] = xmlHead() + "<workbook" + ns + "><sheets>" +
                           "<sheet name=\"Данные\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Справка\" "
                           "sheetId=\"2\" r:id=\"rId2\"/>"
                           "</sheets></workbook>";
    // Sheet2's target is written from the package root, while the other targets are relative to
    // xl/.
    p["xl/_rels/workbook.xml.rels"] =
        xmlHead() +
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
        rel +
        "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"" +
        rel +
        "worksheet\" Target=\"/xl/worksheets/sheet2.xml\"/>"
        "<Relationship Id=\"rId3\" Type=\"" +
        rel +
        "styles\" Target=\"styles.xml\"/>"
        "<Relationship Id=\"rId4\" Type=\"" +
        rel +
        "sharedStrings\" Target=\"sharedStrings.xml\"/>"
        "<Relationship Id=\"rId5\" Type=\"" +
        rel + "calcChain\" Target=\"calcChain.xml\"/></Relationships>";
    // Cell format 1 uses font 1, the bold 12-point Arial; format 0 is the plain default. The one
    // border entry has no styled sides.
    p["xl/styles.xml"] =
        xmlHead() + "<styleSheet xmlns=\"" + MainNs + "\">" +
        "<fonts count=\"2\"><font><sz val=\"10\"/><name val=\"Arial\"/></font>"
        "<font><b/><sz val=\"12\"/><name val=\"Arial\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
        "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
        "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
        "borderId=\"0\"/></cellStyleXfs>"
        "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
        "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/></cellXfs>"
        "</styleSheet>";
    p["xl/sharedStrings.xml"] = xmlHead() + "<sst xmlns=\"" + MainNs +
                                "\" count=\"1\" uniqueCount=\"1\"><si><t>Итого по области</t></si></sst>";
    // Lists both formula cells, C11 and D20. Poking a value into C11 is what the first test
    // expects to remove this part.
    p["xl/calcChain.xml"] =
        xmlHead() + "<calcChain xmlns=\"" + MainNs + "\"><c r=\"C11\" i=\"1\"/><c r=\"D20\"/></calcChain>";
    // Row 1 carries a spans hint, and the dimension stops at column D; both are checked after
    // filling. B9 starts as a bold inline string that will be overwritten.
    p["xl/worksheets/sheet1.xml"] =
        xmlHead() + "<worksheet" + ns + "><dimension ref=\"A1:D20\"/>" +
        "<cols><col min=\"1\" max=\"1\" width=\"40\" customWidth=\"1\"/>"
        "<col min=\"2\" max=\"5\" width=\"12.5\" customWidth=\"1\"/></cols><sheetData>"
        "<row r=\"1\" spans=\"1:4\"><c r=\"A1\" s=\"1\" t=\"s\"><v>0</v></c></row>"
        "<row r=\"9\"><c r=\"B9\" s=\"1\" t=\"inlineStr\"><is><t>старое</t></is></c></row>"
        "<row r=\"11\"><c r=\"C11\"><f>1+1</f><v>2</v></c></row>"
        "<row r=\"20\"><c r=\"D20\"><f>SUM(B11:B12)</f><v>0</v></c></row>"
        "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"A2:E2\"/></mergeCells>"
        "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
        "</worksheet>";
    p["xl/worksheets/sheet2.xml"] =
        xmlHead() + "<worksheet" + ns + "><sheetData><row r=\"1\">" +
        "<c r=\"A1\" t=\"inlineStr\"><is><t>справочный лист</t></is></c></row></sheetData></worksheet>";
    return p;
}

// A cell as read back: its type, value (the text of <v> or of the inline string) and format.
struct ReadCell
{
    // The t attribute as written; it is empty for numbers, so numeric cells compare against an
    // empty string.
    QString type;
    QString value;
    // Stays 0 when the cell has no s attribute, because as_int returns 0 for a missing attribute.
    int style = 0;
    bool formula = false;
    // False when no cell with that reference exists; the other fields then keep their defaults.
    bool exists = false;
};

class ReadSheet
{
public:
    explicit ReadSheet(const std::string& xml)
    {
        // parse_ws_pcdata keeps text nodes made only of whitespace, so a value consisting solely
        // of spaces reads back as written instead of vanishing.
        m_doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata);
    }
    pugi::xml_node root() const { return m_doc.document_element(); }
    ReadCell cell(const char* ref) const
    {
        // Searches the whole sheetData subtree depth-first and takes the first c element whose r
        // matches exactly. A missing cell gives a null node.
        const pugi::xml_node c = root().child("sheetData").find_node([&](const pugi::xml_node& n) {
            return std::strcmp(n.name(), "c") == 0 && std::strcmp(n.attribute("r").value(), ref) == 0;
        });
        ReadCell out;
        if (!c)
            return out;
        out.exists = true;
        out.type = QString::fromUtf8(c.attribute("t").value());
        out.style = c.attribute("s").as_int();
        out.formula = bool(c.child("f"));
        // Inline strings keep their text in is/t, and every other type keeps it in v. For a poked
        // empty cell both are absent, and the value is then an empty string.
        out.value = QString::fromUtf8(out.type == "inlineStr" ? c.child("is").child("t").text().get()
                                                              : c.child("v").text().get());
        return out;
    }

private:
    pugi::xml_document m_doc;
};

// The sides of the border of a cell format: "left top" and so on, each with its style.
QString bordersOf(const std::string& stylesXml, int xf)
{
    pugi::xml_document doc;
    doc.load_buffer(stylesXml.data(), stylesXml.size());
    const pugi::xml_node root = doc.document_element();
    std::vector<pugi::xml_node> xfs, borders;
    for (pugi::xml_node n : root.child("cellXfs").children("xf"))
        xfs.push_back(n);
    for (pugi::xml_node n : root.child("borders").children("border"))
        borders.push_back(n);
    if (size_t(xf) >= xfs.size())
        return "no format";
    const int id = xfs[size_t(xf)].attribute("borderId").as_int();
    if (size_t(id) >= borders.size())
        return "no border";
    QStringList sides;
    for (const char* side : {"left", "right", "top", "bottom"})
        if (const char* style = borders[size_t(id)].child(side).attribute("style").value(); *style)
            sides << QString("%1=%2").arg(side, style);
    return sides.join(' ');
}

// Returns the fontId of cell format xf, counting cellXfs from zero, or -1 when the stylesheet has
// fewer formats.
int fontOf(const std::string& stylesXml, int xf)
{
    pugi::xml_document doc;
    doc.load_buffer(stylesXml.data(), stylesXml.size());
    int i = 0;
    for (pugi::xml_node n : doc.document_element().child("cellXfs").children("xf"))
        if (i++ == xf)
            return n.attribute("fontId").as_int();
    return -1;
}

// A program folder whose "XLS" folder holds the sample templates.
struct Installation
{
    QTemporaryDir dir;
    Installation()
    {
        QDir(dir.path()).mkdir("XLS");
        // Only .xlsx files are copied, yet the tests open names ending in .xls. fillsTheFirstSheet
        // shows the same thing: the name form.xls is opened against a form.xlsx written into the
        // folder.
        for (const QString& f : QDir(SampleXls).entryList({"*.xlsx"}))
            QFile::copy(SampleXls + f, dir.path() + "/XLS/" + f);
    }
    QString path() const { return dir.path(); }
    // The working copy that filling produces under the fixed clock from init. It lives in temp1
    // next to the XLS folder, and its name is not taken from the template.
    QString copy() const { return dir.path() + "/temp1/5090703.xlsx"; }
};

} // namespace

class TestSpreadsheetFill : public QObject
{
    Q_OBJECT

    SpreadsheetHooks m_previous;
    // Paths passed to the show hook, in call order; empty means the code opened nothing.
    QStringList m_shown;

private Q_SLOTS:
    void init()
    {
        m_shown.clear();
        // The clock always returns Fifth, which keeps the working-copy name the same in every
        // test, and the show hook records paths instead of opening them.
        m_previous = setSpreadsheetHooks({[] { return Fifth; }, [this](const QString& p) { m_shown << p; }});
    }
    void cleanup() { setSpreadsheetHooks(m_previous); }

    void fillsTheFirstSheet()
    {
        Installation inst;
        writeZip(inst.path() + "/XLS/form.xlsx", fixtureWorkbook());
        QString templ = "form.xls";
        auto s = OpenExcelTemplate(QString(), templ, inst.path());
        s->poke("R11C1", "Больница & поликлиника <№1>");
        // A decimal comma makes the value a number: it is stored untyped with a dot, giving 12.75.
        // A dot-separated value such as D11's 12.5 stays an inline string.
        s->poke("R11C2", "12,75");
        // C11 held the formula 1+1, so this overwrite is what drops the calculation chain checked
        // at the end of the test.
        s->poke("R11C3", "-0,5");
        s->poke("R11C4", "12.5");
        s->poke("R9C2", "Графа 3");
        s->poke("R12C2", "1520");
        s->poke("R12C5", "  отступ");
        s->poke("R10C2", "x");
        // Emptying a cell that was just set leaves it in place with no type and no value, rather
        // than removing it.
        s->poke("R10C2", "");
        s->poke("R3C1", "2024 год.Свод");
        s->poke("R12C3", "1234567890123,45");
        s->execute("[SELECT(\"R9C1:R10C5\")]");
        s->execute("[BORDER(1,1,1,1)]");
        // Corners are given bottom-right first, and the range still covers A11:E12, as the border
        // checks on B11 and E12 show.
        s->execute("[SELECT(\"R12C5:R11C1\")]");
        s->execute("[BORDER(1,1,1,1,1,0,0,0,0,0,0)]");
        s->close();
        // Closing shows exactly one file: the working copy.
        QCOMPARE(m_shown, QStringList{inst.copy()});

        const Parts before = fixtureWorkbook();
        Parts after = readZip(inst.copy());
        ReadSheet sheet(after["xl/worksheets/sheet1.xml"]);
        const std::string& styles = after["xl/styles.xml"];

        // Types and values; escaping and Cyrillic survive the round trip.
        const struct
        {
            const char* ref;
            const char* type;
            const char* value;
        } expected[] = {{"A11", "inlineStr", "Больница & поликлиника <№1>"},
                        {"B11", "", "12.75"},
                        {"C11", "", "-0.5"},
                        {"D11", "inlineStr", "12.5"},
                        {"B9", "inlineStr", "Графа 3"},
                        {"B12", "", "1520"},
                        {"E12", "inlineStr", "  отступ"},
                        {"B10", "", ""},
                        {"A3", "inlineStr", "2024 год.Свод"},
                        {"C12", "", "1234567890123.45"},
                        {"A1", "s", "0"}};
        for (const auto& e : expected) {
            const ReadCell c = sheet.cell(e.ref);
            QVERIFY2(c.exists, e.ref);
            QCOMPARE(c.type, QString(e.type));
            QCOMPARE(c.value, QString::fromUtf8(e.value));
        }
        QVERIFY(!sheet.cell("C11").formula);
        QVERIFY(sheet.cell("D20").formula);

        // Rows and cells stay in order, so the spreadsheet reads them.
        int lastRow = 0;
        for (pugi::xml_node row : sheet.root().child("sheetData").children("row")) {
            QVERIFY(row.attribute("r").as_int() > lastRow);
            lastRow = row.attribute("r").as_int();
            // Only row 1 is untouched by the fill. Rows that are written or created must not carry
            // a spans hint, because it could understate their new cells.
            QCOMPARE(bool(row.attribute("spans")),
                     lastRow == 1); // stale hints go, untouched rows keep theirs
        }
        // The dimension grows from D to E because E12 was written, while row 20 still sets its
        // last row.
        QCOMPARE(QString(sheet.root().child("dimension").attribute("ref").value()), QString("A1:E20"));

        // Borders: the header block framed by its outline and inner lines, the data block
        // with every side; the header cell keeps its bold font; the title cell is untouched.
        QCOMPARE(bordersOf(styles, sheet.cell("A9").style), QString("left=thin right=thin top=thin"));
        QCOMPARE(bordersOf(styles, sheet.cell("C10").style),
                 QString("left=thin right=thin top=thin bottom=thin"));
        QCOMPARE(bordersOf(styles, sheet.cell("B11").style),
                 QString("left=thin right=thin top=thin bottom=thin"));
        QCOMPARE(bordersOf(styles, sheet.cell("E12").style),
                 QString("left=thin right=thin top=thin bottom=thin"));
        // Drawing a border on B9 produced a new format, yet it still points at the bold font 1
        // from the template.
        QCOMPARE(fontOf(styles, sheet.cell("B9").style), 1);
        QCOMPARE(sheet.cell("A1").style, 1);
        // The data frame stops at column E; no cell is created past the selected range.
        QVERIFY(!sheet.cell("F12").exists);

        // The rest of the template is kept.
        QCOMPARE(after["xl/worksheets/sheet2.xml"], before.at("xl/worksheets/sheet2.xml"));
        QCOMPARE(after["xl/sharedStrings.xml"], before.at("xl/sharedStrings.xml"));
        QCOMPARE(QString(sheet.root().child("cols").first_child().attribute("width").value()), QString("40"));
        QCOMPARE(QString(sheet.root().child("mergeCells").child("mergeCell").attribute("ref").value()),
                 QString("A2:E2"));
        QVERIFY(sheet.root().child("pageMargins"));

        // A formula was overwritten: its calculation chain goes and the workbook recalculates.
        QVERIFY(!after.count("xl/calcChain.xml"));
        QVERIFY(after["xl/_rels/workbook.xml.rels"].find("calcChain") == std::string::npos);
        QVERIFY(after["[Content_Types].xml"].find("calcChain") == std::string::npos);
        QVERIFY(after["xl/workbook.xml"].find("fullCalcOnLoad=\"1\"") != std::string::npos);
    }

    // A bare workbook without a styles part gets one when borders are drawn.
    void createsStylesWhenMissing()
    {
        Installation inst;
        Parts bare = fixtureWorkbook();
        bare.erase("xl/styles.xml");
        std::string& rels = bare["xl/_rels/workbook.xml.rels"];
        const size_t at = rels.find("<Relationship Id=\"rId3\"");
        // Cuts the whole rId3 Relationship element, up to and including its closing "/>", so the
        // package no longer links a styles part.
        rels.erase(at, rels.find("/>", at) + 2 - at);
        QVERIFY(rels.find("styles") == std::string::npos);
        writeZip(inst.path() + "/XLS/bare.xlsx", bare);
        QString templ = "bare.xlsx";
        auto s = OpenExcelTemplate(QString(), templ, inst.path());
        // Row and column numbers are given directly here; R11C1 is cell A11.
        s->poke(11, 1, "1");
        s->execute("[SELECT(\"R11C1:R12C2\")]");
        s->execute("[BORDER(1,1,1,1)]");
        s->close();
        Parts after = readZip(inst.copy());
        // A styles part is created, and both the relationship and the content-type entry must
        // point to it. Without them the spreadsheet would ignore the new formats.
        QVERIFY(after.count("xl/styles.xml"));
        QVERIFY(after["[Content_Types].xml"].find("/xl/styles.xml") != std::string::npos);
        QVERIFY(after["xl/_rels/workbook.xml.rels"].find("styles.xml") != std::string::npos);
        ReadSheet sheet(after["xl/worksheets/sheet1.xml"]);
        QCOMPARE(bordersOf(after["xl/styles.xml"], sheet.cell("B12").style),
                 QString("left=thin right=thin top=thin bottom=thin"));
    }

    // New cells take the row's format where the template sets one (the header rows).
    void newCellsTakeTheRowFormat()
    {
        Installation inst;
        QString templ = "swod.xls";
        auto s = OpenExcelTemplate(QString(), templ, inst.path());
        s->poke(9, 3, "Всего");
        s->close();
        Parts after = readZip(inst.copy());
        const ReadCell c = ReadSheet(after["xl/worksheets/sheet1.xml"]).cell("C9");
        // C9 was not in the template, so a non-zero format can only come from its row. The
        // wrapText check shows the template's formatted stylesheet was kept.
        QVERIFY(c.style > 0);
        QVERIFY(after["xl/styles.xml"].find("wrapText=\"1\"") != std::string::npos);
    }

    void numberTexts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<bool>("writeZeros");
        // The expected text of B11; an empty text means the cell must not be written at all.
        QTest::addColumn<QString>("cell"); // "" = left empty
        QTest::newRow("12.75 at 2") << "decimal" << 12.75 << 2 << false << "12.75";
        // Extra places are cut, not rounded: 1.239 at 2 places becomes 1.23, and 12.345 at 2
        // places becomes 12.34.
        QTest::newRow("1.239 cut at 2") << "decimal" << 1.239 << 2 << false << "1.23";
        QTest::newRow("12.345 at 3") << "decimal" << 12.345 << 3 << false << "12.345";
        // Trailing zeros are dropped, so 12.0 at 2 places is written as 12.
        QTest::newRow("whole number") << "decimal" << 12.0 << 2 << false << "12";
        QTest::newRow("negative") << "decimal" << -0.5 << 2 << false << "-0.5";
        QTest::newRow("zero left out") << "decimal" << 0.0 << 2 << false << "";
        QTest::newRow("zero written") << "decimal" << 0.0 << 2 << true << "0";
        QTest::newRow("double 12.3") << "double" << 12.3 << 2 << false << "12.3";
        QTest::newRow("double 12.345 cut") << "double" << 12.345 << 2 << false << "12.34";
        QTest::newRow("double 1520") << "double" << 1520.0 << 2 << false << "1520";
        QTest::newRow("double zero left out") << "double" << 0.0 << 2 << false << "";
        QTest::newRow("double zero written") << "double" << 0.0 << 2 << true << "0";
    }
    void numberTexts()
    {
        QFETCH(QString, kind);
        QFETCH(double, value);
        QFETCH(int, places);
        QFETCH(bool, writeZeros);
        QFETCH(QString, cell);
        Installation inst;
        // Collects the message boxes the export raises; the tests read them through texts(),
        // count() and last().
        MessageDouble boxes;
        SheetExport sheet(inst.path());
        QVERIFY(sheet.open(QString(), "swod.xls"));
        const SheetZeros zeros = writeZeros ? SheetZeros::Write : SheetZeros::Skip;
        if (kind == "decimal")
            sheet.number(11, 2, Decimal::fromDouble(value), places, zeros);
        else
            sheet.number(11, 2, value, places, zeros);
        QVERIFY(sheet.finish());
        const ReadCell c = ReadSheet(readZip(inst.copy())["xl/worksheets/sheet1.xml"]).cell("B11");
        // A skipped zero leaves no cell, and a default ReadCell has an empty value, so the second
        // comparison holds in both cases.
        QCOMPARE(c.exists, !cell.isEmpty());
        QCOMPARE(c.value, cell);
        // Every number is stored untyped, whether it came from Decimal or double.
        QCOMPARE(c.type, QString());
    }

    void exportEndsWithClosingMessage()
    {
        Installation inst;
        MessageDouble boxes;
        SheetExport sheet(inst.path());
        QVERIFY(sheet.open(QString(), "swod.xls"));
        // The working copy is reported without its extension; the written file adds .xlsx.
        QCOMPARE(sheet.workingCopy(), inst.path() + "/temp1/5090703");
        sheet.text(2, 1, "Таблица 1000   ");
        sheet.text(11, 1, "Всего");
        sheet.number(11, 2, Decimal::fromDouble(3.5), 3, SheetZeros::Skip);
        sheet.frameHeader(2, {BorderGrid});
        sheet.frame(SheetDataRow, 11, 2, {BorderGrid, BorderFull});
        QVERIFY(sheet.finish());
        QCOMPARE(boxes.texts(), QStringList{"Выгрузка в Excel завершена"});
        QCOMPARE(m_shown, QStringList{inst.copy()});
        ReadSheet read(readZip(inst.copy())["xl/worksheets/sheet1.xml"]);
        // Trailing spaces of text are trimmed before it is written.
        QCOMPARE(read.cell("A2").value, QString("Таблица 1000"));
        // The framing calls create B10 even though no value was put there.
        QVERIFY(read.cell("B10").exists); // framed, though not poked
    }

    // The export of a caller that hands over the settings' temporary folder lands there.
    void exportGoesToTheSettingsTempFolder()
    {
        Installation inst;
        MessageDouble boxes;
        // A settings folder written with backslashes and trailing separators maps onto an ordinary
        // subfolder of the installation: TEMP1/3.
        SheetExport sheet(inst.path(), "\\TEMP1\\3\\");
        QVERIFY(sheet.open(QString(), "swod.xls"));
        QCOMPARE(sheet.workingCopy(), inst.path() + "/TEMP1/3/5090703");
        sheet.text(2, 1, "Таблица 1000");
        QVERIFY(sheet.finish());
        QCOMPARE(m_shown, QStringList{inst.path() + "/TEMP1/3/5090703.xlsx"});
        // When the settings folder is used, the default temp1 folder is never created.
        QVERIFY(!QFileInfo::exists(inst.path() + "/temp1"));
    }

    // No session, no success: one box that says what failed, and nothing opened.
    void failedExportSaysWhat_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing template") << "nothere.xls"
                                          << ""
                                          << "Не найден шаблон Excel nothere.xls";
        // Names containing folder parts are refused before any file is touched.
        QTest::newRow("not a plain name") << "../../etc/x.xls"
                                          << ""
                                          << "Недопустимое имя шаблона";
        QTest::newRow("legacy workbook") << "old.xls"
                                         << "legacy"
                                         << "old.xls сохранен в старом формате";
        QTest::newRow("temp1 not writable") << "swod.xls"
                                            << "temp1 file"
                                            << "temp1";
        QTest::newRow("bad item") << "swod.xls"
                                  << "bad poke"
                                  << "Неверная ячейка Excel";
        // The copy is replaced by a folder of the same name after opening, so writing it at finish
        // fails.
        QTest::newRow("copy lost before closing") << "swod.xls"
                                                  << "lose copy"
                                                  << "рабочую копию";
    }
    void failedExportSaysWhat()
    {
        QFETCH(QString, templ);
        QFETCH(QString, setup);
        QFETCH(QString, reason);
        Installation inst;
        if (setup == "legacy") {
            QFile f(inst.path() + "/XLS/old.xls");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0'));
        } else if (setup == "temp1 file") {
            // A plain file named temp1 takes the place of the working-copy folder, so the folder
            // cannot be created.
            QFile f(inst.path() + "/temp1");
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        MessageDouble boxes;
        SheetExport sheet(inst.path());
        // Only the bad poke and lost copy cases open successfully; every other case fails here.
        // The following calls run either way, and finish must still report exactly one failure.
        const bool opened = sheet.open(QString(), templ);
        if (setup == "lose copy") {
            QVERIFY(QFile::remove(inst.copy()));
            QVERIFY(QDir().mkpath(inst.copy())); // a folder where the copy was
        }
        sheet.text(11, 1, "Всего");
        if (setup == "bad poke")
            sheet.poke(0, 1, "x");
        sheet.frame(SheetDataRow, 11, 1, {BorderGrid});
        QVERIFY(!sheet.finish());
        QCOMPARE(opened, setup == "bad poke" || setup == "lose copy");
        // Each failing case yields exactly one critical box. It starts with the common failure
        // sentence and contains the case's reason.
        QCOMPARE(boxes.count(), 1);
        QVERIFY2(boxes.last().rawText.startsWith("Выгрузка в Excel не выполнена."),
                 qPrintable(boxes.last().rawText));
        QVERIFY2(boxes.last().rawText.contains(reason), qPrintable(boxes.last().rawText));
        QCOMPARE(boxes.last().icon, Icon::Critical);
        QVERIFY(m_shown.isEmpty());
        if (setup == "bad poke")
            QVERIFY(!QFileInfo::exists(inst.copy()));
    }

    void selectCommandText() { QCOMPARE(selectCommand(9, 1, 10, 5), QString("[SELECT(\"R9C1:R10C5\")]")); }

    // Every shipped template, filled, opens in a real spreadsheet program with the poked values.
    void libreOfficeReadsTheCopies()
    {
        const QString soffice = QStandardPaths::findExecutable("soffice");
        // The test depends on an installed spreadsheet program and is skipped when none is found.
        if (soffice.isEmpty())
            QSKIP("soffice is not installed");
        Installation inst;
        int second = 0; // one working copy per template
        // Each call moves the clock forward one second, so each template gets its own copy name
        // and no fill overwrites an earlier one. These hooks replace the ones from init, and
        // cleanup still restores m_previous.
        setSpreadsheetHooks({[&] { return Fifth.addSecs(second++); }, [](const QString&) {}});
        MessageDouble boxes;
        const QStringList templates{"swod.xls", "RAS_new.XLS", "RAS1_new.XLS",
                                    "ras.xls",  "rang.xls",    "pokaz.XLS"};
        QStringList copies;
        for (const QString& templ : templates) {
            SheetExport sheet(inst.path());
            QVERIFY(sheet.open(QString(), templ));
            sheet.text(2, 1, "Таблица 2100 & прочее");
            sheet.text(11, 1, "Больница <№1>");
            sheet.number(11, 2, Decimal::fromDouble(12.75), 2, SheetZeros::Skip);
            sheet.number(11, 3, 1520.0, 2, SheetZeros::Skip);
            sheet.poke(11, 4, "12.5");
            sheet.frameHeader(4, {BorderGrid});
            sheet.frame(SheetDataRow, 11, 4, {BorderGrid, BorderFull});
            QVERIFY(sheet.finish());
            copies << sheet.workingCopy() + ".xlsx";
        }
        QCOMPARE(boxes.texts(), QStringList(templates.size(), "Выгрузка в Excel завершена"));

        QTemporaryDir out;
        QProcess p;
        // A profile folder inside the temporary directory keeps the conversion separate from any
        // profile the user already has. All copies are converted in one run.
        p.start(soffice, QStringList{"-env:UserInstallation=file://" + out.path() + "/profile", "--headless",
                                     "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1", "--outdir",
                                     out.path()} +
                             copies);
        // Allows up to 240 seconds for converting all six copies.
        QVERIFY(p.waitForFinished(240000));
        for (const QString& copy : copies) {
            QFile csv(out.path() + "/" + QFileInfo(copy).completeBaseName() + ".csv");
            QVERIFY2(csv.open(QIODevice::ReadOnly),
                     qPrintable(copy + QString::fromUtf8(p.readAllStandardError())));
            // Text cells may come quoted; the values are what counts.
            const QStringList lines = QString::fromUtf8(csv.readAll()).remove('"').split('\n');
            QVERIFY(lines.size() > 10);
            QCOMPARE(lines[1].section(',', 0, 0), QString("Таблица 2100 & прочее"));
            // The decimal 12.75, the double 1520 and the dot text 12.5 must all read back as
            // shown, whatever type each was stored as.
            QCOMPARE(lines[10].section(',', 0, 3), QString("Больница <№1>,12.75,1520,12.5"));
        }
    }
};

QTEST_GUILESS_MAIN(TestSpreadsheetFill)
#include "tst_spreadsheet_fill.moc"
