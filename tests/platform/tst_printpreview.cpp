/*
 * Drives the print preview window through its widgets, found by object name, and checks what it
 * shows and what it prints. Each test builds a fixed document of numbered landscape pages, opens a
 * PreviewWindow on it and clicks its buttons with QTest. The print tests point programPrinter() at
 * a PDF file in a temporary folder. That output is then checked by the file's size and, when
 * pdftotext is on the path, by its text.
 */
#include "platform/PreviewReport.h"
#include "platform/PrintPager.h"
#include "platform/PrintSetup.h"
#include "support/MessageDouble.h"
#include "support/ModalWindows.h"
#include "support/PdfText.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

namespace {

// Builds a document of count pages with one wrapped line, "Таблица N", on each. A new page is
// started before every line but the first, so count lines give count pages. The timestamp is a
// constant, so it is the same on every run.
PrintDocument pages(int count)
{
    FixedTextMeasurer m;
    PageWriter w(PageFormat::a4(QPageLayout::Landscape), m, QDateTime(QDate(2019, 3, 5), QTime(14, 7, 9)));
    for (int i = 1; i <= count; ++i) {
        if (i > 1)
            w.newPage();
        w.add(w.wrapped(QStringLiteral("Таблица ") + QString::number(i), w.left(), 3000, PrintFont{}));
    }
    return w.finish();
}

// Finds a child widget of type W by object name. When there is none, qFatal ends the whole run, so
// a renamed control stops the tests at once instead of being used as a null pointer.
template <class W> W* child(QWidget& window, const char* name)
{
    W* w = window.findChild<W*>(QString::fromLatin1(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

// A preview whose printer writes a PDF file.
std::unique_ptr<PreviewWindow> printingToPdf(int count, const QString& pdf)
{
    auto w = std::make_unique<PreviewWindow>(pages(count));
    // The window prints through programPrinter(), so its format and file are set here, before any
    // click, and the tests then read the PDF at that path.
    programPrinter().setOutputFormat(QPrinter::PdfFormat);
    programPrinter().setOutputFileName(pdf);
    w->show();
    return w;
}

} // namespace

class TestPrintPreview : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pageCountAndButtons_data();
    void pageCountAndButtons();
    void nextAndPreviousStayInside();
    void printSendsEveryPageAndCloses();
    void closingPrintsNothing();
    void failedPrintKeepsWindowOpen();
    void printerChoiceOpensTheSystemDialog();
};

void TestPrintPreview::pageCountAndButtons_data()
{
    // The label joins the page count and the word with no space between them. The page buttons are
    // expected only when there is more than one page.
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("buttons");
    QTest::newRow("one page") << 1 << "1страниц" << false;
    QTest::newRow("two pages") << 2 << "2страниц" << true;
    QTest::newRow("three pages") << 3 << "3страниц" << true;
}

void TestPrintPreview::pageCountAndButtons()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    QFETCH(bool, buttons);
    PreviewWindow w(pages(count));
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("Просмотр"));
    QCOMPARE(child<QLabel>(w, "KOLSTR")->text(), text);
    QCOMPARE(child<QLineEdit>(w, "NEXTENTRY")->text(), QStringLiteral("1"));
    QCOMPARE(child<QPushButton>(w, "NEXTPAGE")->isVisible(), buttons);
    QCOMPARE(child<QPushButton>(w, "UPPAGE")->isVisible(), buttons);
    QCOMPARE(child<QPushButton>(w, "BUTTON4")->text(), QStringLiteral("Выбор принтера"));
    QCOMPARE(child<QPushButton>(w, "PRINTREPORT")->text(), QStringLiteral("Print"));
    // The first page must already be drawn into the image label by the time the window is shown.
    QVERIFY(!child<QLabel>(w, "IMAGEFIELD")->pixmap().isNull());
}

void TestPrintPreview::nextAndPreviousStayInside()
{
    PreviewWindow w(pages(3));
    w.show();
    auto* next = child<QPushButton>(w, "NEXTPAGE");
    auto* previous = child<QPushButton>(w, "UPPAGE");
    auto* entry = child<QLineEdit>(w, "NEXTENTRY");
    auto* image = child<QLabel>(w, "IMAGEFIELD");
    // Kept so the test can check that moving to another page redraws the image and that coming
    // back gives the same pixels.
    const QImage first = image->pixmap().toImage();

    // Previous on the first page must leave the window on page 1.
    QTest::mouseClick(previous, Qt::LeftButton);
    QCOMPARE(w.page(), 1);
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(w.page(), 2);
    QCOMPARE(entry->text(), QStringLiteral("2"));
    QVERIFY(image->pixmap().toImage() != first);
    // Two clicks from page 2 would go past page 3, so the page must stop at the last one.
    QTest::mouseClick(next, Qt::LeftButton);
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(w.page(), 3);
    QCOMPARE(entry->text(), QStringLiteral("3"));
    // Four clicks back from page 3 check the lower bound the same way.
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(previous, Qt::LeftButton);
    QCOMPARE(w.page(), 1);
    QCOMPARE(image->pixmap().toImage(), first);
}

void TestPrintPreview::printSendsEveryPageAndCloses()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    auto w = printingToPdf(3, pdf);
    QTest::mouseClick(child<QPushButton>(*w, "PRINTREPORT"), Qt::LeftButton);
    // Printing accepts the dialog, hides the window and leaves a non-empty PDF behind.
    QCOMPARE(w->result(), int(QDialog::Accepted));
    QVERIFY(!w->isVisible());
    QVERIFY(QFileInfo(pdf).size() > 0);
    // The text check needs the external pdftotext tool. Without it, the test ends after the file
    // check.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        return;
    const QString text = pdfText(pdf, QStringLiteral("-raw"));
    // pdftotext ends each page with a form feed, so three form feeds mean all three pages were
    // printed.
    QCOMPARE(text.count(QLatin1Char('\f')), 3);
    QVERIFY(text.contains(QStringLiteral("Таблица 3")));
}

void TestPrintPreview::closingPrintsNothing()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    auto w = printingToPdf(2, pdf);
    w->close();
    // Closing without printing rejects the dialog, and no PDF file is created.
    QCOMPARE(w->result(), int(QDialog::Rejected));
    QVERIFY(!QFileInfo::exists(pdf));
}

void TestPrintPreview::failedPrintKeepsWindowOpen()
{
    // Collects the message boxes shown while it lives, so the failure box can be counted and read.
    MessageDouble boxes;
    QTemporaryDir dir;
    // The sub-folders do not exist inside the temporary folder, so the PDF cannot be written and
    // printing fails.
    auto w = printingToPdf(1, dir.filePath(QStringLiteral("no/such/folder/out.pdf")));
    QTest::mouseClick(child<QPushButton>(*w, "PRINTREPORT"), Qt::LeftButton);
    QVERIFY(w->isVisible());
    QCOMPARE(boxes.count(), 1);
    QVERIFY(boxes.last().text.startsWith(QStringLiteral("Отчет не напечатан")));
}

void TestPrintPreview::printerChoiceOpensTheSystemDialog()
{
    PreviewWindow w(pages(2));
    w.show();
    QString title;
    // The handler runs on the next QPrintDialog to open. Rejecting it there lets the modal dialog
    // return, so the click below can finish.
    onNextWindow<QPrintDialog>([&](QPrintDialog* dialog) {
        title = dialog->windowTitle();
        dialog->reject();
    });
    QTest::mouseClick(child<QPushButton>(w, "BUTTON4"), Qt::LeftButton);
    QCOMPARE(title, QStringLiteral("Выбор принтера"));
    QVERIFY(w.isVisible()); // the choice alone neither prints nor closes
    // Choosing a printer does not move away from the first page.
    QCOMPARE(w.page(), 1);
}

QTEST_MAIN(TestPrintPreview)
#include "tst_printpreview.moc"
