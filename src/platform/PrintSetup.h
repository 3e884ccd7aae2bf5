#pragma once
// The program's one printer: chosen with "Выбор принтера", in the frame or in a preview, and
// used by every printout of the program. GUI thread only.
//
//     if (!platform::printOnProgramPrinter(doc))
//         platform::message(QStringLiteral("Отчет не напечатан: ..."));

class QPrinter;
class QWidget;

namespace platform {

struct PrintDocument;

// Created on first use: the system's default printer, at high resolution.
QPrinter& programPrinter();

// The system's printer dialog "Выбор принтера" on the program's printer, modal to the window
// of `parent` alone; true when the choice was taken.
bool choosePrinter(QWidget* parent = nullptr);

// Prints every page on the program's printer; false when it could not be used. A printer
// whose printing failed takes no further choice, so the program then gets a fresh printer
// object that keeps the failed one's choice, for the user to correct.
bool printOnProgramPrinter(const PrintDocument& doc);

} // namespace platform
