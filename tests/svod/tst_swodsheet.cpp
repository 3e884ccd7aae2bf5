// The spreadsheets of the consolidated view and of the institution list, read back by
// LibreOffice: the common template with its header rows, a table's own template, a table of
// 300 rows whole, zeros only when asked, the deviation in the title line, and the institution
// list from row 11 with the parent code 0 written.

#include "support/MessageDouble.h"
#include "support/SheetCsv.h"
#include "support/XlsxReadBack.h"
#include "svod/BrowseBolnList.h"
#include "svod/SwodFixture.h"
#include "svod/SwodListFixture.h"
#include "svod/SwodView.h"

#include "platform/Spreadsheet.h"

#include <QDateTime>
#include <QTest>

using namespace svod;

class TstSwodSheet : public QObject
{
    Q_OBJECT
    platform::SpreadsheetHooks m_previous;
    int m_second = 0;

    // The working copy written last.
    static QString latest(const QString& programFolder)
    {
        QDir t(programFolder + "/temp1");
        const QStringList all = t.entryList({"*.xlsx"}, QDir::Files, QDir::Name);
        return all.isEmpty() ? QString() : t.filePath(all.last());
    }

private Q_SLOTS:
    void init()
    {
        m_previous = platform::setSpreadsheetHooks(
            {[this] { return QDateTime(QDate(2025, 3, 5), QTime(9, 0)).addSecs(m_second++); },
             [](const QString&) {}});
    }
    void cleanup() { platform::setSpreadsheetHooks(m_previous); }

    void sheetsReadBack();
};

void TstSwodSheet::sheetsReadBack()
{
    if (!sheetcsv::available())
        QSKIP("soffice is not installed");
    TempFolder dir;
    const QString inst = dir.path() + "/inst";
    swodfixture::buildLongForm(inst);
    MessageDouble boxes;
    SwodHandOff h;
    h.year = 2025, h.form = 12, h.formName = "Сведения", h.title = "Береговой район ";
    h.QSU = {{101, {}, 1}, {102, {}, 1}};
    SwodView v(inst, h);
    QVERIFY(v.open());

    QStringList books;
    QVERIFY(v.exportExcel()); // 1000 with "swod": no template of its own
    books << latest(inst);
    v.setZeros(true);
    QVERIFY(v.exportExcel());
    books << latest(inst);
    v.setZeros(false);
    v.showTable(1); // 2000 with "own.xls"
    QVERIFY(v.exportExcel());
    books << latest(inst);
    v.showTable(0);
    v.computeDeviation(); // no folder of 2024: nothing subtracted, the title says the deviation
    QVERIFY(v.deviation());
    QVERIFY(v.exportExcel());
    books << latest(inst);
    const BolnList list = FillBolnFromList(swodfixture::model().rows(), false, false, BolnSort::None);
    QVERIFY(ExportBolnExcel(list, inst));
    books << latest(inst);
    QCOMPARE(boxes.texts(), QStringList(5, "Выгрузка в Excel завершена"));
    books.removeDuplicates();
    QCOMPARE(books.size(), 5);

    // The header block is framed with the common template only; the data block always.
    const xlsxback::Sheet common = xlsxback::readFirstSheet(books[0]);
    QVERIFY(common.framed("A9") && common.framed("E10") && common.framed("A11") && common.framed("E310"));
    QVERIFY(!common.framed("A311") && !common.framed("F310"));
    const xlsxback::Sheet own = xlsxback::readFirstSheet(books[2]);
    QVERIFY(!own.framed("A9") && own.framed("A11") && own.framed("C12") && !own.framed("D12"));

    const auto sheets = sheetcsv::read(books);
    QCOMPARE(int(sheets.size()), books.size());
    const QStringList& a = sheets.at(books[0]);
    QVERIFY(a.size() >= 310);
    QCOMPARE(a[1].section(',', 0, 0), QString("Длинная таблица"));
    QCOMPARE(a[2].section(',', 0, 0), QString("2025 год.Береговой район"));
    QCOMPARE(a[8].section(',', 0, 4), QString("Наименование,№ строки,Всего,Доля,Пусто"));
    QCOMPARE(a[9].section(',', 0, 4), QString("1,2,3,4,5"));
    QCOMPARE(a[10], QString("Строка 1,1,2,12.75,"));
    QCOMPARE(a[309], QString("Строка 300,300,600,12.75,"));
    QVERIFY(a.size() < 311 || QString(a[310]).remove(',').isEmpty());

    QCOMPARE(sheets.at(books[1])[10].section(',', 0, 4), QString("Строка 1,1,2,12.75,0"));

    const QStringList& c = sheets.at(books[2]);
    QCOMPARE(c[1].section(',', 0, 0), QString("Своя таблица"));
    QVERIFY(!c[8].contains("Наименование")); // the own template keeps its header rows
    QCOMPARE(c[10].section(',', 0, 1), QString("Своя строка 1,7"));
    QCOMPARE(QString(c[11]).remove(','), QString("Своя строка 2"));

    QCOMPARE(sheets.at(books[3])[2].section(',', 0, 0),
             QString("2025 год.Береговой район (отклонение от 2024 г.)"));

    const QStringList& b = sheets.at(books[4]);
    QCOMPARE(b[10].section(',', 0, 7), QString("1,101,0,,Береговой,ЦРБ,город,Береговая ЦРБ"));
    QCOMPARE(b[11].section(',', 0, 2), QString("2,102,101"));
    QCOMPARE(b[10 + int(list.size()) - 1].section(',', 0, 0), QString::number(list.size()));
    QVERIFY(b.size() <= 10 + int(list.size()) || QString(b[10 + int(list.size())]).remove(',').isEmpty());
}

QTEST_MAIN(TstSwodSheet)
#include "tst_swodsheet.moc"
