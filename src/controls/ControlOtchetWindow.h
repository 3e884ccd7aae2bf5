#pragma once
// The window "Список ошибок" of `ControlOtchet`: the errors of one report, the full text of
// the chosen one, and the printed list.

#include "controls/ControlEngine.h"
#include "platform/PrintDocument.h"

#include <QDialog>
#include <functional>
#include <vector>

class QLabel;
class QModelIndex;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace controls {

class ControlOtchetWindow : public QDialog
{
    Q_OBJECT
public:
    ControlOtchetWindow(int year, std::vector<ControlError> errors, QWidget* parent = nullptr);

    QTableWidget* list() const { return m_list; }        // ?BROWSE:1
    QPlainTextEdit* text() const { return m_text; }      // ?TEXT1
    QPushButton* printButton() const { return m_print; } // ?PRNT1
    QLabel* yearLabel() const { return m_year; }         // ?LOCGLOBYEAR
    QLabel* countLabel() const { return m_count; }       // ?WSEGO
    const std::vector<ControlError>& errors() const { return m_errors; }

    // Where the printed list goes; by default straight to the printer.
    using Printer = std::function<void(const platform::PrintDocument&)>;
    void setPrinter(Printer printer) { m_printer = std::move(printer); }

public Q_SLOTS:
    void showError(const QModelIndex& index); // the error's full text in ?TEXT1
    void printList();                         // the window stays open

private:
    void buildWindow(int year);
    void fillList();

    std::vector<ControlError> m_errors;
    Printer m_printer;
    QTableWidget* m_list = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_print = nullptr;
    QLabel* m_year = nullptr;
    QLabel* m_count = nullptr;
};

} // namespace controls
