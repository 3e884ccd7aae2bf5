// The spreadsheet output of indicator results, read back by LibreOffice: headers, the rows
// from row 11, two-year pairs, results appended one below the other, zeros by option; the
// clean-up program only from the INI file.

#include "PokasFixture.h"
#include "support/MessageDouble.h"

#include "indicators/PokasExcel.h"
#include "platform/Spreadsheet.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <pugixml.hpp>
#include <zip.h>

using namespace indicators;

namespace {

// Sample templates shipped with the sources. The trailing slash lets Folder append file names
// directly.
const QString SampleXls = QStringLiteral(KELVARO_SOURCE_DIR "/sample/XLS/");

// A program folder with the sample templates and one template of an indicator's own.
struct Folder
{
    // The temporary directory and everything copied into it are removed when the Folder goes out
    // of scope, so each test starts from a fresh program folder.
    QTemporaryDir dir;
    Folder()
    {
        QDir(dir.path()).mkdir("XLS");
        for (const QString& f : QDir(SampleXls).entryList({"*.xlsx"}))
            QFile::copy(SampleXls + f, dir.path() + "/XLS/" + f);
        // The extra copy gives ras.xlsx a second name, f12pok.xlsx. sheetsReadBack selects it
        // through entry.XLS "f12pok.xls" to exercise an indicator's own template.
        QFile::copy(SampleXls + "ras.xlsx", dir.path() + "/XLS/f12pok.xlsx");
    }
    QString path() const { return dir.path(); }
};

// A result of `rows` rows by districts with three columns; row r shows r, blank, r/2.
PokasResult result(int rows, bool twoYears = false)
{
    PokasResult r;
    r.entry.NAME = QStringLiteral("Заболеваемость");
    r.entry.A = 3;
    r.breakdown = Breakdown::Districts;
    r.year = 2025;
    r.twoYears = twoYears;
    r.columnCount = 3;
    r.selectionTitle = QStringLiteral("Заречная область");
    r.chosenRow.NAME = QStringLiteral("Всего");
    r.titles[0] = QStringLiteral("Случаев");
    r.titles[1] = QStringLiteral("Население");
    r.titles[2] = QStringLiteral("На 1000");
    for (int i = 1; i <= rows; ++i) {
        QTAB q;
        q.COD = i;
        q.CODSTR = QString::number(i);
        q.REG = QStringLiteral("Район %1").arg(i);
        // Cells are filled in groups of three across r.cells(), and the middle cell of every
        // triple stays empty. With twoYears, each year's triple therefore carries the same
        // numbers.
        for (int c = 0; c < r.cells(); c += 3) {
            q.DATA[c] = QString::number(i);
            // The value is written with a decimal comma. Row 1 gets "5,5" and row 12 gets "60,5",
            // which LibreOffice reads back as 5.5 and 60.5.
            q.DATA[c + 2] = QString::number(i * 5) + QStringLiteral(",5");
        }
        r.rows.push_back(q);
    }
    return r;
}

// The rows of the first sheet as LibreOffice reads them, one string per row.
std::map<QString, QStringList> readBack(const QStringList& workbooks)
{
    std::map<QString, QStringList> sheets;
    QTemporaryDir out;
    QProcess p;
    // All workbooks are converted by a single soffice run. The private UserInstallation profile
    // inside the temporary directory keeps the conversion away from the user's own profile.
    p.start(QStandardPaths::findExecutable("soffice"),
            QStringList{"-env:UserInstallation=file://" + out.path() + "/profile", "--headless",
                        "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1", "--outdir",
                        out.path()} +
                workbooks);
    // The whole batch gets up to 240000 ms, which is four minutes. The exit is not checked; a
    // failed conversion shows up only as a missing CSV.
    p.waitForFinished(240000);
    for (const QString& w : workbooks) {
        // The CSV is named after the workbook without its extension. A workbook whose CSV is
        // missing gets no entry, and the size comparison in sheetsReadBack catches that.
        QFile csv(out.path() + "/" + QFileInfo(w).completeBaseName() + ".csv");
        // Quotes are stripped before the text is split into lines, so callers can pick fields with
        // section(','). The list index is the sheet row minus one.
        if (csv.open(QIODevice::ReadOnly))
            sheets[w] = QString::fromUtf8(csv.readAll()).remove('"').split('\n');
    }
    return sheets;
}

// Whether a cell ("E22") of the workbook's first sheet has a border.
bool framed(const QString& workbook, const char* cell)
{
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(workbook).constData(), ZIP_RDONLY, &error);
    // Reads a whole zip member into a string. A member that is not found yields an empty string,
    // so the XML loaded from it is empty and the lookup below finds no cell.
    auto part = [&](const char* name) {
        std::string data;
        zip_stat_t st;
        if (zip_stat(z, name, 0, &st) == 0) {
            data.resize(st.size);
            zip_file_t* f = zip_fopen(z, name, 0);
            zip_fread(f, data.data(), st.size);
            zip_fclose(f);
        }
        return data;
    };
    pugi::xml_document sheet, styles;
    sheet.load_string(part("xl/worksheets/sheet1.xml").c_str());
    styles.load_string(part("xl/styles.xml").c_str());
    // Both parts are already copied into strings, so the archive can be closed here without
    // writing anything back.
    zip_discard(z);
    // The XPath query finds the cell element by its r reference. A cell never written to the sheet
    // has no element and counts as unframed.
    const pugi::xml_node c = sheet.select_node((std::string("//c[@r='") + cell + "']").c_str()).node();
    if (!c)
        return false;
    // The s attribute indexes the cellXfs list in styles.xml. A cell without it gets 0, which is
    // the first entry.
    const int s = c.attribute("s").as_int();
    int i = 0;
    // Counts through the xf entries up to index s. A borderId of 0 is taken as no border, and an
    // index past the end of the list gives false.
    for (pugi::xml_node xf : styles.child("styleSheet").child("cellXfs").children("xf"))
        if (i++ == s)
            return xf.attribute("borderId").as_int() != 0;
    return false;
}

} // namespace

class TestPokasExcel : public QObject
{
    Q_OBJECT
    platform::SpreadsheetHooks m_previous;
    // Seconds added to the fixed clock time. The count keeps rising across calls within one test.
    int m_second = 0;

private Q_SLOTS:
    void init()
    {
        // The first hook returns 5 March 2025 09:00 plus one more second on each call, and the
        // second hook ignores its text. The previous hooks are kept so cleanup can restore them.
        m_previous = platform::setSpreadsheetHooks(
            {[this] { return QDateTime(QDate(2025, 3, 5), QTime(9, 0)).addSecs(m_second++); },
             [](const QString&) {}});
    }
    void cleanup() { platform::setSpreadsheetHooks(m_previous); }

    void sheetsReadBack()
    {
        if (QStandardPaths::findExecutable("soffice").isEmpty())
            QSKIP("soffice is not installed");
        Folder folder;
        MessageDouble boxes;
        // This start-program callback reports success without starting anything, so no clean-up
        // program runs during the test.
        const auto none = [](const QString&, const QStringList&, const QString&) { return true; };
        QStringList books;
        // Takes the output in temp1 whose name sorts last. It relies on each new workbook's name
        // sorting after the earlier ones, and is called right after each put.
        auto latest = [&] {
            QDir t(folder.path() + "/temp1");
            const QStringList all = t.entryList({"*.xlsx"}, QDir::Files, QDir::Name);
            return t.filePath(all.last());
        };

        PokasSheet alone(folder.path(), false, false, none);
        QVERIFY(alone.put(result(12)));
        books << latest();
        // The second constructor flag is on only for zeros, and the third only for appended.
        PokasSheet zeros(folder.path(), true, false, none);
        QVERIFY(zeros.put(result(2)));
        books << latest();
        PokasSheet pairs(folder.path(), false, false, none);
        QVERIFY(pairs.put(result(2, true)));
        books << latest();
        PokasSheet appended(folder.path(), false, true, none);
        PokasResult first = result(12), second = result(12), third = result(2);
        second.rowTitle = QStringLiteral("Инфекционные");
        third.rows[0].DATA = {};
        third.rowTitle = QStringLiteral("Новообразования");
        QVERIFY(appended.put(first));
        // The first result starts at row 11 and fills rows 11 to 22 with its 12 rows. The next one
        // starts at 24, leaving row 23 blank, and likewise 24 + 12 + 1 = 37.
        QCOMPARE(appended.nextRow(), 24);
        QVERIFY(appended.put(second));
        QCOMPARE(appended.nextRow(), 37);
        // The extra true is passed only with the last of the appended results, before finish().
        QVERIFY(appended.put(third, true));
        QVERIFY(appended.finish());
        books << latest();
        PokasResult own = result(1);
        own.entry.XLS = QStringLiteral("f12pok.xls");
        PokasSheet ownTemplate(folder.path(), false, false, none);
        QVERIFY(ownTemplate.put(own));
        books << latest();
        // There is one completion message per workbook: five in all, even though the appended
        // workbook took three puts.
        QCOMPARE(boxes.texts(), QStringList(5, "Выгрузка в Excel завершена"));

        // Borders run from the heading row 9 down to the last data row 22, across columns A to E
        // (the name, N and three data columns). A23 below and F22 to the right stay unframed.
        QVERIFY(framed(books[0], "A11") && framed(books[0], "E22") && framed(books[0], "E9"));
        QVERIFY(!framed(books[0], "A23") && !framed(books[0], "F22"));
        QVERIFY(!framed(books[3], "A11")); // append mode draws no borders

        // The CSV rows are indexed from 0, so sheet row n is at index n - 1. For example, a[8] is
        // row 9 and a[10] is row 11.
        const auto sheets = readBack(books);
        QCOMPARE(int(sheets.size()), books.size());
        const QStringList& a = sheets.at(books[0]);
        QCOMPARE(a[0].section(',', 0, 0), QString("Заболеваемость"));
        QCOMPARE(a[1].section(',', 0, 0), QString("2025 год.Заречная область"));
        QCOMPARE(a[2].section(',', 0, 0), QString("Всего"));
        QCOMPARE(a[8].section(',', 0, 4), QString("Районы, N,Случаев,Население,На 1000"));
        // Row 10 numbers the data columns 3, 4, 5, after the name and N columns.
        QCOMPARE(a[9].section(',', 2, 4), QString("3,4,5"));
        QCOMPARE(a[10].section(',', 0, 4), QString("Район 1,1,1,,5.5"));
        QCOMPARE(a[21].section(',', 0, 4), QString("Район 12,12,12,,60.5"));
        // Either the sheet ends after row 22, or row 23 holds only empty fields.
        QVERIFY(a.size() < 23 || QString(a[22]).remove(',').isEmpty());

        // With the zero option, the empty middle cell reads 0 instead of blank.
        QCOMPARE(sheets.at(books[1])[10].section(',', 0, 4), QString("Район 1,1,1,0,5.5"));

        const QStringList& p = sheets.at(books[2]);
        // In two-year mode each title appears twice, once for 2024 (the year before the result
        // year) and once for 2025. Both years carry the same numbers because result() fills every
        // triple alike.
        QCOMPARE(p[8].section(',', 2, 7), QString("Случаев,Случаев,Население,Население,На 1000,На 1000"));
        QCOMPARE(p[9].section(',', 2, 7), QString("2024г.,2025г.,2024г.,2025г.,2024г.,2025г."));
        QCOMPARE(p[10].section(',', 0, 7), QString("Район 1,1,1,,5.5,1,,5.5"));

        const QStringList& b = sheets.at(books[3]);
        QCOMPARE(b[21].section(',', 0, 1), QString("Район 12,12"));
        QVERIFY(QString(b[22]).remove(',').isEmpty());
        // Row 24 holds the second result's first row, with its rowTitle in column F. Row 23 before
        // it is the blank separator.
        QCOMPARE(b[23].section(',', 0, 5), QString("Район 1,1,1,,5.5,Инфекционные"));
        QCOMPARE(b[36].section(',', 0, 5),
                 QString("Район 2,2,2,,10.5,Новообразования")); // its empty row 1 left out

        const QStringList& o = sheets.at(books[4]);
        QCOMPARE(o[8].section(',', 0, 0), QString("Районы"));
        QVERIFY(QString(o[9]).remove(',').isEmpty()); // the own template gets no column headings
        QCOMPARE(o[10].section(',', 0, 4), QString("Район 1,1,1,,5.5"));
    }

    // A template name that leaves "XLS" writes nothing and says so.
    void templateStaysInsideXls()
    {
        Folder folder;
        MessageDouble boxes;
        PokasResult r = result(1);
        // "../ras.xls" would resolve out of XLS into the program folder itself.
        r.entry.XLS = QStringLiteral("../ras.xls");
        PokasSheet sheet(folder.path(), false, false,
                         [](const QString&, const QStringList&, const QString&) { return true; });
        QVERIFY(!sheet.put(r));
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.last().text.startsWith("Выгрузка в Excel не выполнена."));
        // Passes whether temp1 was never created or was created but left empty.
        QVERIFY(!QFileInfo::exists(folder.path() + "/temp1") ||
                QDir(folder.path() + "/temp1").entryList(QDir::Files).isEmpty());
    }

    // "del_xl" starts only from the path the INI file gives, with no arguments.
    void cleanUpProgram()
    {
        Folder folder;
        MessageDouble boxes;
        QStringList started;
        const StartProgram record = [&](const QString& program, const QStringList& arguments,
                                        const QString& dir) {
            // Records the program, its arguments joined by spaces, and the working directory, so
            // an empty argument list shows as "||".
            started << program + "|" + arguments.join(' ') + "|" + dir;
            return true;
        };
        // With no kelvaro.INI in the folder, nothing is started.
        startDelXl(folder.path(), record);
        QVERIFY(started.isEmpty());
        // The INI names the program by a path relative to the program folder.
        pokasfixture::writeBytes(folder.path() + "/kelvaro.INI", "[Excel]\ndel_xl=tools/del_xl.sh\n");
        PokasSheet sheet(folder.path(), false, false, record);
        QVERIFY(sheet.put(result(1)));
        // The path is resolved against the program folder, and the program is started with no
        // arguments and the program folder as its working directory.
        QCOMPARE(started, QStringList{folder.path() + "/tools/del_xl.sh||" + folder.path()});
    }
};

QTEST_GUILESS_MAIN(TestPokasExcel)
#include "tst_pokasexcel.moc"
