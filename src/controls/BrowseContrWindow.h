#pragma once
// The window "Список  контролей" of `BrowseContr`: the form, the four lists of formulas in
// tabs, the full formula of the chosen rule, the federal formulas, the sorts and the print
// parameters. It stands beside the frame and keeps the year it was opened on.

#include "controls/BrowseContr.h"
#include "data/Settings.h"
#include "shell/SelectList.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

namespace controls {

// Picks a form of the year; the window's "Форма" and the start of the procedure use it.
using FormPicker = std::function<shell::Pick(const dict::Settings&, const YearFiles&)>;

class BrowseContrWindow : public QDialog
{
    Q_OBJECT
public:
    BrowseContrWindow(const dict::Settings& settings, int year, const shell::Pick& form, FormPicker pick = {},
                      QWidget* parent = nullptr);

    const BrowseContrLists& lists() const { return m_lists; }
    QTabWidget* tabs() const { return m_tabs; }
    QTableWidget* list(int tab) const { return m_list[tab]; }
    QString formula() const; // the full formula shown above the lists
    bool federalShown() const { return m_federal; }

public Q_SLOTS:
    void chooseForm();
    void showFederal(); // the button "Контроли ...": the federal formula columns
    void sortBy(BrowseSort sort);
    void printParameters();

private:
    void buildWindow();
    void load(const shell::Pick& form);
    void fill();
    void showChosen(int tab);

    dict::Settings m_settings;
    YearFiles m_files;
    FormPicker m_pick;
    BrowseContrSource m_source;
    BrowseContrLists m_lists;
    bool m_federal = false;
    QLabel* m_formCode = nullptr;
    QLabel* m_formName = nullptr;
    QPlainTextEdit* m_formula = nullptr;
    QTabWidget* m_tabs = nullptr;
    QTableWidget* m_list[4] = {};
    QRadioButton* m_byCode = nullptr;
    QRadioButton* m_byTable = nullptr;
    QPushButton* m_federalButton = nullptr;
};

// The print parameters "Параметры печати": the sections, then "на принтер" or the text file.
class BrowseContrPrintWindow : public QDialog
{
    Q_OBJECT
public:
    enum Output { None, Printer, TextFile };
    explicit BrowseContrPrintWindow(QWidget* parent = nullptr);
    BrowseSections sections() const;
    Output output() const { return m_output; }
    QCheckBox* check(int n) const { return m_checks[n]; }
    QPushButton* printerButton() const { return m_printer; }
    QPushButton* fileButton() const { return m_file; }

private:
    QCheckBox* m_checks[3] = {};
    QPushButton* m_printer = nullptr;
    QPushButton* m_file = nullptr;
    Output m_output = None;
};

} // namespace controls

// `BrowseContr` for the working year `year`: the form chosen first (nothing chosen: "Не
// заполнен справочник ФОРМ" and nullptr), then the window, not yet shown, deleted when it
// closes.
QWidget* BrowseContr(const dict::Settings& settings, int year, const controls::FormPicker& pick = {});
