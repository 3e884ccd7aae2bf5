// The population-health indicators on table files: the base values read by region code in
// key order, files opened for reading only, the window with its recomputation and its boxes,
// and the "pokaz" sheet read back by LibreOffice.

#include "PokasFixture.h"
#include "PokazNaselFixture.h"
#include "support/MessageDouble.h"
#include "support/SheetCsv.h"
#include "support/XlsxReadBack.h"

#include "indicators/PokazNaselWindow.h"
#include "platform/Spreadsheet.h"
#include "support/ModalWindows.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QHeaderView>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

using namespace indicators::nasel;

namespace {

const char* const Rows = R"(table stroka
UNICOD|CODFORM|CODTABL|CODSTR|NUMBER|NAME
1|900|1|2|1|Рождаемость
34|900|1|1|2|Численность населения
35|900|1|3|3|Число коек
36|900|1|4|4|Обеспеченность койками
)";

// Two base records of territory 1 and row 1: the later one in key order gives the value.
const char* const Base2026 = R"(table otchet
CODREG|CODUCH|CODTAB|UNICODSTR|DATA1
1|101|1|1|11.5
1|102|1|1|12.3
250|20000|1|1|10
250|20000|1|97|1
250|20000|1|96|1
251|20001|1|98|1
)";

const char* const Base2025 = R"(table otchet
CODREG|CODUCH|CODTAB|UNICODSTR|DATA1
1|101|1|1|9.5
1|101|1|36|8.8
)";

const char* const Population2026 = R"(table otchet
CODREG|CODUCH|CODTAB|UNICODSTR|DATA1
1|101|1|1|1000
2|201|1|1|520
1|101|1|2|1000
)";

const char* const Beds2026 = R"(table otchet
CODREG|CODUCH|CODTAB|UNICODSTR|DATA1
1|101|1|175|10
2|201|1|175|5
)";

const char* const Beds2025 = R"(table otchet
CODREG|CODUCH|CODTAB|UNICODSTR|DATA1
1|101|1|175|9
)";

const char* const Beds2024 = R"(table otchet
CODREG|CODUCH|CODTAB|UNICODSTR|DATA1
1|101|1|175|8
)";

// Beds and population of 2026 in two institutions of category 3 (101 and 201, districts 1 and
// 2), one of category 2 (5001, the city 101) and one past the cities (201).
const char* const GroupBeds = R"(table otchet
CODREG|CODUCH|CODTAB|UNICODSTR|DATA1
1|101|1|175|10
2|201|1|175|5
101|5001|1|175|1000
201|20101|1|175|100000
)";

const char* const GroupPopulation = R"(table otchet
CODREG|CODUCH|CODTAB|UNICODSTR|DATA1
1|101|1|1|1000
2|201|1|1|520
101|5001|1|1|9000
201|20101|1|1|90000
)";

// The files of every year folder below `folder`, relative to it.
QStringList filesBelow(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

} // namespace

class TestPokazNasel : public QObject
{
    Q_OBJECT
    pokasfixture::Installation m_inst;
    dict::Settings m_settings;
    indicators::PokasReference m_reference;
    platform::SpreadsheetHooks m_previous;
    QStringList m_shown; // working copies the desktop would have opened
    int m_second = 0;

    QString latestCopy() const { return m_shown.isEmpty() ? QString() : m_shown.last(); }

private Q_SLOTS:
    void initTestCase()
    {
        for (const char* year : {"2024", "2025", "2026"})
            m_inst.set(QStringLiteral("%1/Stroka.dat.tbl").arg(year), Rows);
        m_inst.set("2026/F0900.dat.tbl", Base2026).set("2025/F0900.dat.tbl", Base2025);
        m_inst.set("2026/F0999.dat.tbl", Population2026);
        m_inst.set("2026/F0304.dat.tbl", Beds2026).set("2025/F0304.dat.tbl", Beds2025);
        m_inst.set("2024/F0304.dat.tbl", Beds2024);
        QFile xlsx(QStringLiteral(KELVARO_SOURCE_DIR "/sample/XLS/pokaz.xlsx"));
        QVERIFY(xlsx.open(QIODevice::ReadOnly));
        m_inst.texts["XLS/pokaz.xlsx"] = xlsx.readAll();
        m_inst.build();
        m_settings.programFolder = m_inst.path();
        m_previous = platform::setSpreadsheetHooks(
            {[this] { return QDateTime(QDate(2026, 3, 5), QTime(9, 0)).addSecs(m_second++); },
             [this](const QString& path) { m_shown << path; }});
    }
    void cleanupTestCase() { platform::setSpreadsheetHooks(m_previous); }

    // Base values by region code in key order: the later of two records of one row wins; only
    // files are read, none is made, also for years without folders.
    void baseValuesFromFiles()
    {
        const QStringList before = filesBelow(m_inst.path());
        PokazTableSource files(m_inst.path());
        PokazRun run(2026, 1);
        CalcPokazNasel(run, files, m_reference);
        QCOMPARE(pokazfixture::rowOf(run, 1)->G3, 12.3);
        QCOMPARE(run.missingIds, (QList<int>{96, 97}));
        PokazRun earlier(2024, 1); // 2023 and 2022 have no folder
        CalcPokazNasel(earlier, files, m_reference);
        QCOMPARE(int(earlier.list.size()), 4);
        QCOMPARE(filesBelow(m_inst.path()), before);
    }

    // The window opens on the territory as given (250 shown as 0) and the years of the call;
    // the region's rows without a list row come in one box.
    void windowOpens()
    {
        MessageDouble boxes;
        PokazNaselWindow w(m_settings, m_reference, QStringLiteral("Заречная область"), 250, 2026);
        QCOMPARE(boxes.texts(), QStringList{"Нет id 96, 97"});
        QCOMPARE(w.label("?CODREG"), QStringLiteral("0"));
        QCOMPARE(w.label("?PNAMEREG"), QStringLiteral("Заречная область"));
        QVERIFY(w.zeros()->isChecked());
        QTableWidget* list = w.list();
        QCOMPARE(list->rowCount(), 4);
        QStringList headers;
        for (int c = 0; c < list->columnCount(); ++c)
            headers << list->horizontalHeaderItem(c)->text();
        QCOMPARE(headers, (QStringList{"№", "Наименование", "2024", "2025", "2026", "Темп прир.",
                                       "по области", "по р-нам обл."}));
        // Row code order: 34 (code 1) first, then 1 (code 2).
        QCOMPARE(list->item(0, 1)->text(), QStringLiteral("Численность населения"));
        QCOMPARE(list->item(0, 4)->text(), QStringLiteral("1520"));
        QCOMPARE(list->item(1, 4)->text(), QStringLiteral("10"));
        QCOMPARE(list->item(2, 2)->text(), QStringLiteral("8"));
        QCOMPARE(list->item(2, 5)->text(), QStringLiteral("66.7")); // 15 against 9
        list->setCurrentCell(2, 0);
        QCOMPARE(w.label("?QS:UNICOD"), QStringLiteral("35"));
        QCOMPARE(w.label("?QS:NAME"), QStringLiteral("Число коек"));
    }

    // Another year and the cross button: every column for the new three years; a year without
    // a folder gives no box and zeros.
    void recomputeForAnotherYear()
    {
        MessageDouble boxes;
        PokazNaselWindow w(m_settings, m_reference, QStringLiteral("Береговой район"), 1, 2026);
        boxes.clear();
        w.year()->setValue(2025);
        QTest::mouseClick(w.findChild<QWidget*>("?BUTTON2"), Qt::LeftButton);
        QVERIFY(boxes.texts().isEmpty());
        QCOMPARE(w.run().year, 2025);
        QTableWidget* list = w.list();
        QCOMPARE(list->horizontalHeaderItem(2)->text(), QStringLiteral("2023"));
        QCOMPARE(list->horizontalHeaderItem(4)->text(), QStringLiteral("2025"));
        const int beds = 2; // "Число коек" has the row code 3
        QCOMPARE(list->item(beds, 1)->text(), QStringLiteral("Число коек"));
        QCOMPARE(list->item(beds, 2)->text(), QStringLiteral("0"));
        QCOMPARE(list->item(beds, 3)->text(), QStringLiteral("8"));
        QCOMPARE(list->item(beds, 4)->text(), QStringLiteral("9"));
        QCOMPARE(list->item(1, 4)->text(), QStringLiteral("9.5"));
        QCOMPARE(list->item(3, 4)->text(), QStringLiteral("8.8")); // no population in 2025
    }

    // The choice hands over a group code as chosen; the window sums the group's own records,
    // reading the institutions for the group of category 3.
    void groupFromTheChoice_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("beds");
        QTest::addColumn<QString>("population");
        QTest::newRow("600: category 3") << 600 << "15"
                                         << "1520";
        QTest::newRow("400: the city") << 400 << "1000"
                                       << "9000";
        QTest::newRow("500: up to 200") << 500 << "1015"
                                        << "10520";
        QTest::newRow("0: the region") << 0 << "101015"
                                       << "100520";
    }
    void groupFromTheChoice()
    {
        QFETCH(int, code);
        QFETCH(QString, beds);
        QFETCH(QString, population);
        pokasfixture::Installation inst;
        inst.set("2026/Stroka.dat.tbl", Rows);
        inst.set("2026/F0304.dat.tbl", GroupBeds).set("2026/F0999.dat.tbl", GroupPopulation);
        inst.build();
        dict::Settings settings;
        settings.programFolder = inst.path();
        svod::SwodHandOff handOff;
        handOff.title = QStringLiteral("Группа");
        handOff.CodRegGroup = code;
        handOff.year = 2026;
        QStringList shown;
        onNextWindow<PokazNaselWindow>([&](PokazNaselWindow* w) {
            QTableWidget* list = w->list();
            shown << w->label("?CODREG") << list->item(0, 4)->text() << list->item(2, 4)->text()
                  << list->item(2, 6)->text();
            w->reject();
        });
        MessageDouble boxes;
        BrowsePokazNasel(settings, handOff, nullptr);
        QCOMPARE(shown, (QStringList{QString::number(code), population, beds, "101015"}));
    }

    // The sheet takes the years of the computation, not a year typed since.
    void exportTakesTheComputedYear()
    {
        MessageDouble boxes;
        PokazNaselWindow w(m_settings, m_reference, QStringLiteral("Береговой район"), 1, 2026);
        boxes.clear();
        w.year()->setValue(2025);
        QTest::mouseClick(w.findChild<QWidget*>("?EXCEL1"), Qt::LeftButton);
        QCOMPARE(boxes.texts(), QStringList{"Выгрузка в Excel завершена"});
        const xlsxback::Sheet sheet = xlsxback::readFirstSheet(latestCopy());
        QCOMPARE(sheet.text("B5"), QStringLiteral("2024"));
        QCOMPARE(sheet.text("D5"), QStringLiteral("2026"));
        QCOMPARE(sheet.text("D8"), QStringLiteral("10"));
    }

    // The texts of the sheet as LibreOffice reads them: a comma and at most two decimals, cut;
    // zeros by the option; the list framed from row 6 to its last row, columns 1 to 7.
    void sheetReadBack()
    {
        if (!sheetcsv::available())
            QSKIP("soffice is not installed");
        PokazRun run(2026, 12);
        QS a;
        a.NAME = QStringLiteral("Показатель   ");
        a.G1 = 12.3;
        a.G2 = 1520;
        a.G3 = 12.345;
        a.G4 = -5;
        a.G6 = 0.005;
        QS b;
        b.NAME = QStringLiteral("Второй");
        run.list = {a, b};
        MessageDouble boxes;
        QStringList books;
        for (bool zeros : {false, true}) {
            QVERIFY(ExportPokazExcel(m_inst.path(), run, QStringLiteral("Район 12   "), zeros));
            books << latestCopy();
        }
        QCOMPARE(boxes.texts(), QStringList(2, "Выгрузка в Excel завершена"));
        const xlsxback::Sheet framed = xlsxback::readFirstSheet(books[0]);
        QVERIFY(framed.framed("A6") && framed.framed("G7"));
        QVERIFY(!framed.framed("A8") && !framed.framed("H6"));

        const auto sheets = sheetcsv::read(books);
        const QStringList& off = sheets.at(books[0]);
        QCOMPARE(off[0].section(',', 0, 0), QStringLiteral("Показатели здоровья населения. "));
        QCOMPARE(off[1].section(',', 0, 0), QStringLiteral("Район 12"));
        QCOMPARE(off[4].section(',', 1, 3), QStringLiteral("2024,2025,2026"));
        QCOMPARE(off[5].section(',', 0, 6), QStringLiteral("Показатель,12.3,1520,12.34,-5,,0"));
        QCOMPARE(off[6].section(',', 0, 6), QStringLiteral("Второй,,,,,,"));
        const QStringList& on = sheets.at(books[1]);
        QCOMPARE(on[5].section(',', 0, 6), QStringLiteral("Показатель,12.3,1520,12.34,-5,0,0"));
        QCOMPARE(on[6].section(',', 0, 6), QStringLiteral("Второй,0,0,0,0,0,0"));
        // The texts poked, as the working copy keeps them.
        const xlsxback::Sheet cells = xlsxback::readFirstSheet(books[1]);
        QCOMPARE(cells.text("B6") + " " + cells.text("C6") + " " + cells.text("D6"),
                 QStringLiteral("12.3 1520 12.34"));
    }
};

QTEST_MAIN(TestPokazNasel)
#include "tst_pokaznasel.moc"
