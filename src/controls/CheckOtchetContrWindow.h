#pragma once
// The windows of `CheckOtchetContr`: "Список внутриформенные контроли", where the forms and
// the mode of a run are chosen, and "Внутриформенные контроли", the errors of a run with
// their printout and text file.

#include "controls/CheckOtchetContr.h"
#include "shell/SelectList.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QModelIndex;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace controls::batch {

// The pick lists a run asks (the shell's; tests stand in).
struct CheckPickers
{
    std::function<shell::Pick()> district;                                      // `SelectList` type 2
    std::function<shell::Pick(int district, const QString& title)> institution; // `SelectBoln`
    std::function<std::vector<QU>(std::optional<int> district)> institutions;   // its list mode
    std::function<std::vector<QU>()> districts;                                 // every `region1` record
};
CheckPickers shellCheckPickers(const dict::Settings& settings, int year);

// What the result window shows above the list.
struct ResultHeading
{
    QString district;    // ?LOCNAZVREG
    QString institution; // ?LOCNAZVUCH
    int year = 0;        // ?GLOBYEAR
};

class CheckResultWindow : public QDialog
{
    Q_OBJECT
public:
    CheckResultWindow(const QString& programFolder, ResultHeading heading, std::vector<QS1> errors,
                      QWidget* parent = nullptr);

    QTableWidget* list() const { return m_list; }          // ?LIST2
    QPlainTextEdit* text() const { return m_text; }        // ?QS1:S
    QPushButton* printButton() const { return m_print; }   // ?PRNT
    QPushButton* textButton() const { return m_textFile; } // ?TXT:2
    QLabel* countLabel() const { return m_count; }         // ?KOL_QS1
    const std::vector<QS1>& errors() const { return m_errors; }

    using Printer = std::function<void(const platform::PrintDocument&)>;
    void setPrinter(Printer printer) { m_printer = std::move(printer); }
    // The moment the text file is named by; the clock when not set.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

public Q_SLOTS:
    void showError(const QModelIndex& index);
    void printList();
    void writeTextFile(); // "Файл: … сформирован " or the failure

private:
    void buildWindow();
    void fillList();

    QString m_programFolder;
    ResultHeading m_heading;
    std::vector<QS1> m_errors;
    Printer m_printer;
    std::function<QDateTime()> m_clock;
    QTableWidget* m_list = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_textFile = nullptr;
    QLabel* m_count = nullptr;
};

class CheckOtchetContrWindow : public QDialog
{
    Q_OBJECT
public:
    CheckOtchetContrWindow(const dict::Settings& settings, int year, std::vector<QF> forms,
                           CheckPickers pickers, QWidget* parent = nullptr);

    QButtonGroup* modes() const { return m_modes; }          // ?OPTION1
    QCheckBox* oneDistrict() const { return m_oneDistrict; } // ?LOCRAI
    QTableWidget* forms() const { return m_list; }           // ?LIST1
    QPushButton* markAllButton() const { return m_all; }     // ?ALLES
    QPushButton* clearButton() const { return m_clear; }     // ?SBROS
    QPushButton* runButton() const { return m_run; }         // ?OK
    QLabel* current() const { return m_current; }            // ?U
    QLabel* state() const { return m_state; }                // ?STR_MESSAGE
    const std::vector<QF>& formList() const { return m_forms; }
    int mode() const;
    void setMode(int mode);

    // Runs each result window through this instead of its own event loop (tests).
    void setResultRunner(std::function<void(CheckResultWindow&)> runner) { m_runResult = std::move(runner); }

public Q_SLOTS:
    void toggleMark(int row);
    void markAll();
    void clearMarks();
    void startRun(); // ?OK "Контроль"

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    void showMarks();
    // The subject of the mode; false when nothing was chosen.
    bool chooseSubject(CheckRequest& request, ResultHeading& heading);

    const dict::Settings& m_settings;
    int m_year;
    std::vector<QF> m_forms;
    CheckPickers m_pickers;
    std::function<void(CheckResultWindow&)> m_runResult;
    bool m_running = false;
    QButtonGroup* m_modes = nullptr;
    QCheckBox* m_oneDistrict = nullptr;
    QTableWidget* m_list = nullptr;
    QPushButton* m_all = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_run = nullptr;
    QPushButton* m_exit = nullptr;
    QLabel* m_current = nullptr;
    QLabel* m_state = nullptr;
};

// The whole of a run after its subject is chosen: the worker with its progress window, the
// messages of the run, then "Ошибок нет" or the result window (through `runResult`).
CheckOutcome runAndShow(const dict::Settings& settings, int year, const CheckRequest& request,
                        ResultHeading heading, bool withDistrict, QWidget* parent,
                        const std::function<void(CheckResultWindow&)>& runResult = {},
                        const std::function<void(const QString&)>& showCurrent = {});

} // namespace controls::batch
