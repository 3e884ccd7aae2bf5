/*
 * A dialog that shows the current table of a report entry in a grid, with buttons for saving,
 * moving between tables, checking, printing and export, and with a search field and two check
 * boxes. The accessors expose its widgets and the model. The three function members let callers
 * replace the control, print and help windows. The window keeps references to the settings and the
 * entry it is given, so both must outlive it.
 */
#pragma once
// The entry window: the grid of the current table of a report entry, with its buttons.

#include "data/Settings.h"
#include "entry/EntryStart.h"
#include "entry/ReportEntry.h"

#include <QDialog>
#include <QHash>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace entry {

class EntryGridModel;
class EntryGridView;

class EnterOtchetWindow : public QDialog
{
    Q_OBJECT
public:
    // The settings and entry are stored as references in m_settings and m_entry; the pickers are
    // stored by value in m_pickers.
    EnterOtchetWindow(dict::Settings& settings, ReportEntry& entry, bool interactive, EntryPickers pickers,
                      QWidget* parent = nullptr);

    bool reportDeleted() const { return m_deleted; }

    EntryGridView* grid() const { return m_grid; }
    EntryGridModel* model() const { return m_model; }
    QPushButton* button(const QString& useName) const; // "?SAVEOTH", "?RT", ...
    QCheckBox* columnMode() const { return m_columnMode; }
    QCheckBox* checksOff() const { return m_checksOff; }
    QLineEdit* searchText() const { return m_search; }
    QLabel* tableLabel() const { return m_table; }

    // What the control, print and help buttons run; tests stand in for the windows.
    std::function<void(ReportEntry&, QWidget*)> runControl;
    std::function<void(ReportEntry&, QWidget*)> runPrint;
    std::function<void(const dict::Settings&, QWidget*)> runHelp;

public Q_SLOTS:
    void openRowWindow(int row);
    void selectTable();
    void selectRow();
    void nextTable();
    void previousTable();
    void saveReport();
    void saveTable();
    void deleteReport();
    void clearTable();
    void calculate();
    void control();
    void print();
    void exportExcel();
    void search();
    void newForm();
    void newInstitution();
    void help();
    void reject() override; // the closing step

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    QWidget* buildButtons();
    // The slot is a pointer to a parameterless member of this window, such as one of the public
    // slots above.
    QPushButton* addButton(const QString& useName, const QString& text, const QString& tip,
                           void (EnterOtchetWindow::*slot)());
    void showTable(int row = 0);
    void changeTable(int index);
    void commitEdit();
    void afterLoad(ReportEntry::Load load);

    dict::Settings& m_settings;
    ReportEntry& m_entry;
    bool m_interactive;
    EntryPickers m_pickers;
    // This starts false, so reportDeleted() reads false unless something sets it.
    bool m_deleted = false;
    EntryGridView* m_grid = nullptr;
    EntryGridModel* m_model = nullptr;
    QLabel* m_form = nullptr;
    QLabel* m_table = nullptr;
    QLabel* m_uch = nullptr;
    QLabel* m_year = nullptr;
    QLineEdit* m_search = nullptr;
    QCheckBox* m_columnMode = nullptr;
    QCheckBox* m_checksOff = nullptr;
    QHash<QString, QPushButton*> m_buttons;
};

} // namespace entry
