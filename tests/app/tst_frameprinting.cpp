// One printer for the program: chosen once with "Выбор принтера" in the frame, it takes the
// control list, the list of submitted reports and a report printed from its preview; after a
// failed print a new choice prints. The report's printout holds every column caption whole.

#include "FrameFixture.h"

#include "controls/ControlOtchetWindow.h"
#include "data/YearFiles.h"
#include "entry/EnterOtchetWindow.h"
#include "entry/PrintBolnList.h"
#include "entry/PrintOtchet.h"
#include "entry/PrintOtchetData.h"
#include "platform/FrameHost.h"
#include "platform/PreviewReport.h"
#include "platform/PrintSetup.h"
#include "support/MessageDouble.h"
#include "support/PdfText.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace app;

namespace {

// Answers the printer dialog: printing to the PDF file `path`.
void choosePdf(const QString& path)
{
    whenModal<QPrintDialog>([path](QPrintDialog* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Выбор принтера"));
        auto* printers = d->findChild<QComboBox*>(QStringLiteral("printers"));
        QVERIFY(printers);
        printers->setCurrentIndex(printers->count() - 1); // "Print to File (PDF)" comes last
        auto* file = d->findChild<QLineEdit*>(QStringLiteral("filename"));
        QVERIFY(file);
        file->setText(path);
        d->accept();
    });
}

QString withoutBlanks(QString s)
{
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

struct PrintingFrame : SampleEntryFrame
{
    void choosePrinterInTheFrame(const QString& pdf)
    {
        choosePdf(pdf);
        frame->action(QStringLiteral("?PRINTSETUP"))->trigger();
    }

    // The whole report of form 12 printed from the entry's preview; `inPreview` acts on the
    // preview first and says whether "Print" should follow.
    void printReport(const std::function<void(platform::PreviewWindow*)>& inPreview = {})
    {
        whenModal<entry::EnterOtchetWindow>([inPreview](entry::EnterOtchetWindow* w) {
            w->runControl = nullptr;
            whenModal<entry::PrintOtchetWindow>([inPreview](entry::PrintOtchetWindow* options) {
                whenModal<platform::PreviewWindow>([inPreview](platform::PreviewWindow* preview) {
                    if (inPreview)
                        inPreview(preview);
                    if (preview->isVisible())
                        QTest::mouseClick(preview->findChild<QPushButton*>(QStringLiteral("PRINTREPORT")),
                                          Qt::LeftButton);
                    if (preview->isVisible())
                        preview->reject();
                });
                options->accept();
            });
            QTest::mouseClick(w->button(QStringLiteral("?PRNT1")), Qt::LeftButton);
            w->reject();
        });
        frame->action(QStringLiteral("?ВВОДОТЧЕТОВВВОДОТЧЕТОВ"))->trigger();
    }

    // The captions of every column of form 12, as its description holds them.
    QStringList captionsOfForm12()
    {
        entry::PrintOtchetData data;
        data.formCode = 12;
        dict::Dictionary own(context.settings.programFolder);
        SetYearFileNames(context.settings.programFolder, 2025, 12).pointTables(own);
        entry::readFormDescription(own, data);
        QStringList captions;
        for (const dict::grafa& c : data.columns)
            if (!c.NAME.trimmed().isEmpty())
                captions << c.NAME.trimmed();
        return captions;
    }
};

} // namespace

class TstFramePrinting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyPrintoutTakesThePrinterOfTheFrame();
    void newChoiceAfterAFailedPrintPrints();
};

void TstFramePrinting::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
}

void TstFramePrinting::everyPrintoutTakesThePrinterOfTheFrame()
{
    PrintingFrame f;
    MessageDouble boxes({2}); // no save on leaving the entry
    const QString pdf = f.dir.filePath(QStringLiteral("chosen.pdf"));
    f.choosePrinterInTheFrame(pdf);
    QCOMPARE(platform::programPrinter().outputFileName(), pdf);

    // The control list.
    std::vector<controls::ControlError> errors{
        {QStringLiteral("гр17"), 1000, 5, QStringLiteral("Не выполнено условие гр4>=гр5"), 0}};
    controls::ControlOtchetWindow controls(2025, errors, f.frame.get());
    QTest::mouseClick(controls.printButton(), Qt::LeftButton);
    QVERIFY(pdfText(pdf, QStringLiteral("-raw")).contains(QStringLiteral("Не выполнено условие гр4>=гр5")));
    QFile::remove(pdf);

    // The list of the institutions that submitted a form.
    const std::vector<entry::SubmittedEntry> submitted{{QStringLiteral("Береговой"), QStringLiteral("УБ"),
                                                        QStringLiteral("Устьинская участковая больница"), 102,
                                                        1, 3}};
    QVERIFY(entry::PrintBolnList(submitted, 12, QStringLiteral("Сведения о числе заболеваний")));
    QVERIFY(pdfText(pdf, QStringLiteral("-raw")).contains(QStringLiteral("Устьинская участковая больница")));
    QFile::remove(pdf);

    // A report, from its preview: every caption whole.
    f.printReport();
    const QString report = withoutBlanks(pdfText(pdf, QStringLiteral("-raw")));
    QVERIFY(report.contains(QStringLiteral("2025г.Ф12")));
    const QStringList captions = f.captionsOfForm12();
    QVERIFY(captions.contains(QStringLiteral("Зарегистрировано заболеваний – всего")));
    for (const QString& caption : captions)
        QVERIFY2(report.contains(withoutBlanks(caption)), qPrintable(caption));
    QVERIFY(boxes.texts().filter(QStringLiteral("не напечатан")).isEmpty());
}

void TstFramePrinting::newChoiceAfterAFailedPrintPrints()
{
    PrintingFrame f;
    MessageDouble boxes;
    boxes.setDefaultAnswer(2);
    // A printer that cannot print: the file printer with no file, as the system's default is on
    // a machine without printers. Its failed print leaves it refusing every change.
    platform::programPrinter().setOutputFormat(QPrinter::PdfFormat);
    platform::programPrinter().setOutputFileName({});
    const QString pdf = f.dir.filePath(QStringLiteral("second.pdf"));
    bool failedFirst = false;
    f.printReport([&](platform::PreviewWindow* preview) {
        QTest::mouseClick(preview->findChild<QPushButton*>(QStringLiteral("PRINTREPORT")), Qt::LeftButton);
        QVERIFY(preview->isVisible()); // the failure keeps the preview
        failedFirst = boxes.texts().filter(QStringLiteral("Выберите принтер")).size() == 1;
        choosePdf(pdf);
        QTest::mouseClick(preview->findChild<QPushButton*>(QStringLiteral("BUTTON4")), Qt::LeftButton);
    });
    QVERIFY(failedFirst);
    QCOMPARE(platform::programPrinter().outputFileName(), pdf);
    QVERIFY(withoutBlanks(pdfText(pdf, QStringLiteral("-raw"))).contains(QStringLiteral("2025г.Ф12")));
}

QTEST_MAIN(TstFramePrinting)
#include "tst_frameprinting.moc"
