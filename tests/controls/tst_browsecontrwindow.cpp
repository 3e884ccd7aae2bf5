// The window of the list of a form's controls on the sample installation: the four lists,
// the chosen rule's formula, the federal formulas, the sorts, another form, the print
// parameters and the text file; the start without a form.

#include "controls/BrowseContrWindow.h"
#include "platform/PrintRender.h"
#include "platform/TxtFile.h"
#include "support/ListText.h"
#include "support/MessageDouble.h"
#include "support/ModalWindows.h"
#include "support/Shots.h"
#include "svod/SwodFixture.h"

#include <QCheckBox>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace controls;

namespace {

// Points at the sample installation, with 2025 as the working year.
dict::Settings sampleSettings()
{
    dict::Settings s;
    s.programFolder = swodfixture::sampleInstallation();
    s.GLOBYEAR = 2025;
    return s;
}

// A pick marked as chosen, standing for the user's choice of a form.
shell::Pick form(int code, const QString& name)
{
    shell::Pick p;
    p.code = code;
    p.name = name;
    p.picked = true;
    return p;
}

} // namespace

class TestBrowseContrWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noFormChosen();
    void listsOfForm12();
    void federalAndSorts();
    void anotherForm();
    void textFileFromThePrintParameters();
    void printoutInAPdf();
};

void TestBrowseContrWindow::noFormChosen()
{
    MessageDouble boxes;
    // The chooser returns a default Pick. No window is made, and only the message about the empty
    // form list is shown.
    QWidget* w = BrowseContr(sampleSettings(), 2025,
                             [](const dict::Settings&, const YearFiles&) { return shell::Pick(); });
    QVERIFY(!w);
    QCOMPARE(boxes.texts(), QStringList{"Не заполнен справочник ФОРМ"});
}

void TestBrowseContrWindow::listsOfForm12()
{
    MessageDouble boxes;
    boxes.setStrict(true);
    BrowseContrWindow w(sampleSettings(), 2025, form(12, "Сведения о числе заболеваний"));
    QCOMPARE(w.windowTitle(), QString("Список  контролей"));
    QCOMPARE(w.tabs()->count(), 4);
    QCOMPARE(w.tabs()->tabText(3), QString("Расчет таблиц"));
    QCOMPARE(headings(w.list(0)), QStringList({"Код", "таблица", "строка", "контроль"}));
    QCOMPARE(headings(w.list(2)), QStringList({"Код контроля", "табл", "CodStr", "Nграфы", ""}));
    QCOMPARE(w.list(0)->rowCount(), int(w.lists().columns.size()));
    QVERIFY(w.list(0)->rowCount() >= 10);
    // Column rules of the sample come first by table, then by formula text; the formula of the
    // current rule is mirrored in formula().
    QCOMPARE(text(w.list(0), 0, 3), QString("г10 <=г7")); // by table, then formula text
    QCOMPARE(w.formula(), QString("г10 <=г7"));
    w.tabs()->setCurrentIndex(1);
    w.list(1)->setCurrentCell(0, 0);
    // Choosing a cell on the rows tab moves formula() to that row rule.
    QVERIFY2(w.formula().startsWith("c1.0=c2.0+c3.0"), qPrintable(w.formula()));
    QCOMPARE(text(w.list(3), 0, 0), QString("с1"));
    for (int r = 0; r < w.list(3)->rowCount(); ++r)
        QVERIFY(text(w.list(3), r, 3) != "ошибка");
    shoot(w, "browsecontr-rows");
}

void TestBrowseContrWindow::federalAndSorts()
{
    MessageDouble boxes;
    BrowseContrWindow w(sampleSettings(), 2025, form(12, "Сведения о числе заболеваний"));
    // Federal display adds a federal-formula column to the rows list, and the inter-table list
    // grows to 6 columns headed by "Код".
    w.showFederal();
    QCOMPARE(headings(w.list(1)).last(), QString("контроль с кодами Москвы"));
    QCOMPARE(headings(w.list(2)).first(), QString("Код"));
    QCOMPARE(w.list(2)->columnCount(), 6);
    QVERIFY2(text(w.list(1), 0, 4).startsWith("т1000c1=c2+c6+c9"), qPrintable(text(w.list(1), 0, 4)));
    w.tabs()->setCurrentIndex(2);
    shoot(w, "browsecontr-federal");

    // By code the inter-table rules come 1, 2, 3...; by table, row and column as loaded.
    w.findChildren<QRadioButton*>().at(0)->click();
    for (int r = 1; r < w.list(2)->rowCount(); ++r)
        QVERIFY(text(w.list(2), r - 1, 0).toInt() < text(w.list(2), r, 0).toInt());
    QCOMPARE(headings(w.list(1)).last(), QString("контроль с кодами Москвы"));
    QCOMPARE(boxes.count(), 0);
}

void TestBrowseContrWindow::anotherForm()
{
    MessageDouble boxes;
    BrowseContrWindow w(sampleSettings(), 2025, form(12, "Сведения о числе заболеваний"),
                        [](const dict::Settings&, const YearFiles&) {
                            return form(30, "Сведения о медицинской организации");
                        });
    const int rowsOf12 = w.list(1)->rowCount();
    // chooseForm asks the chooser given to the constructor and reloads the lists for form 30. Its
    // row rules all lie in tables 1100 and above.
    w.chooseForm();
    QVERIFY(w.list(1)->rowCount() != rowsOf12);
    QVERIFY(std::all_of(w.lists().rows.begin(), w.lists().rows.end(),
                        [](const QCS& q) { return q.CODTABL >= 1100; }));
}

void TestBrowseContrWindow::textFileFromThePrintParameters()
{
    const dict::Settings s = sampleSettings();
    BrowseContrWindow w(s, 2025, form(12, "Сведения о числе заболеваний"));
    MessageDouble boxes;
    // Runs when the print parameters window opens: it ticks the second box, the rows section, and
    // writes the text file.
    onNextWindow<BrowseContrPrintWindow>([](BrowseContrPrintWindow* p) {
        p->check(1)->setChecked(true);
        shoot(*p, "browsecontr-print-parameters");
        p->fileButton()->click();
    });
    w.printParameters();
    // The file goes to "export" under the program folder, named with the year cut to 25.
    const QString file = QDir(s.programFolder).filePath("export/c12_25.txt");
    QCOMPARE(boxes.texts(), QStringList{"Файл: " + QDir::toNativeSeparators(file) + " сформирован "});
    const QStringList lines = platform::readLines(file);
    QCOMPARE(lines.mid(0, 2),
             QStringList({"Контроль по строкам", "Код   Таблица   Графа  Контроль по строкам"}));
    // Two heading lines plus one line per row rule shown in the window.
    QCOMPARE(lines.size(), 2 + w.list(1)->rowCount());
}

// The three sections of form 12 on paper, as pdftotext reads them.
void TestBrowseContrWindow::printoutInAPdf()
{
    // The test needs pdftotext to read the PDF back, so it is skipped when pdftotext is absent.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext is not installed");
    MessageDouble boxes;
    BrowseContrWindow w(sampleSettings(), 2025, form(12, "Сведения о числе заболеваний"));
    const platform::FontTextMeasurer measurer;
    const platform::PrintDocument doc = composeBrowseContr(
        readBrowseContrSource(SetYearFileNames(sampleSettings().programFolder, 2025), 12,
                              "Сведения о числе заболеваний"),
        w.lists(), {true, true, true}, measurer, QDateTime(QDate(2025, 3, 4), QTime(9, 30)));
    QTemporaryDir out;
    const QString pdf = out.filePath("contr.pdf");
    QVERIFY(platform::writePdf(doc, pdf));
    // When KELVARO_SHOTS names a folder, the first page is also saved there as an image.
    if (const QString folder = qEnvironmentVariable("KELVARO_SHOTS"); !folder.isEmpty())
        platform::renderPage(doc, 0, 1200).save(folder + "/browsecontr-printout.png");
    QProcess p;
    p.start("pdftotext", {pdf, "-"});
    // Waits up to 30 seconds for pdftotext to finish.
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // Texts from all three sections and two page numbers must survive the round trip through the
    // PDF.
    for (const char* wanted : {"2025 г. Форма 12 Сведения о числе заболеваний", "по стр. г10 <=г7",
                               "по гр.0 c1.0=c2.0+c3.0", "c1г1<=т1000c1.0г4", "Лист 1", "Лист 2"})
        QVERIFY2(text.contains(QString::fromUtf8(wanted)), wanted);
}

QTEST_MAIN(TestBrowseContrWindow)
#include "tst_browsecontrwindow.moc"
