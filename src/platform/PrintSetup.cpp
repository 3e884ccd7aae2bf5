/*
 * Keeps one QPrinter for the whole program in a function-local static, created on first use by
 * programPrinter and shared by the dialog and by printing. After a failed print,
 * printOnProgramPrinter swaps it for a fresh object that carries over the failed one's format,
 * printer name, output file, copies, colour and duplex.
 */
#include "platform/PrintSetup.h"

#include "platform/FrameHost.h"
#include "platform/PrintRender.h"

#include <QPrintDialog>
#include <QPrinter>
#include <memory>

namespace platform {

namespace {

std::unique_ptr<QPrinter>& printerSlot()
{
    static std::unique_ptr<QPrinter> printer;
    return printer;
}

// A new printer object with the choice of `old`.
std::unique_ptr<QPrinter> freshPrinter(const QPrinter& old)
{
    // Only the settings copied below carry over; everything else starts at the new object's
    // defaults.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(old.outputFormat());
    // The printer name is carried only for native output; file output keeps its file name below.
    if (old.outputFormat() == QPrinter::NativeFormat)
        printer->setPrinterName(old.printerName());
    printer->setOutputFileName(old.outputFileName());
    printer->setCopyCount(old.copyCount());
    printer->setColorMode(old.colorMode());
    printer->setDuplex(old.duplex());
    return printer;
}

} // namespace

QPrinter& programPrinter()
{
    auto& slot = printerSlot();
    if (!slot)
        slot = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *slot;
}

bool choosePrinter(QWidget* parent)
{
    // The dialog edits the program printer itself, so an accepted choice stays on it for later
    // printouts.
    QPrintDialog dialog(&programPrinter(), parent);
    dialog.setWindowTitle(QStringLiteral("Выбор принтера"));
    return execModal(dialog) == QDialog::Accepted;
}

bool printOnProgramPrinter(const PrintDocument& doc)
{
    QPrinter& printer = programPrinter();
    if (printDocument(doc, printer))
        return true;
    // This destroys the old printer: `printer` must not be used after this line.
    printerSlot() = freshPrinter(printer);
    return false;
}

} // namespace platform
