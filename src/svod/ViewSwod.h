#pragma once
// `ViewSwod`: the consolidated report ("СВОД") of one form over what the consolidation choice
// handed over, one table at a time, with the deviation from the previous year, the form's
// controls, printing and the spreadsheet.

#include "data/Settings.h"
#include "svod/SwodView.h"
#include "svod/SwodWidgets.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QLabel;

namespace svod {

// Runs modally on the caller's thread.
void ViewSwod(dict::Settings& settings, const SwodHandOff& handOff, QWidget* parent = nullptr);

// The table choice ("Enter-выбор из списка"): the index of the table taken, -1 when none.
int chooseSwodTable(const dict::FormTables& tables, int current, QWidget* parent);

class ViewSwodWindow : public QDialog
{
    Q_OBJECT
public:
    ViewSwodWindow(SwodView& view, QWidget* parent = nullptr);

    // Stand-ins for the control, the printout and the table choice (tests).
    std::function<void(SwodView&, QWidget*)> runControl;
    std::function<void(SwodView&, QWidget*)> runPrint;
    std::function<int(const dict::FormTables&, int, QWidget*)> runChooseTable;
    // " Word  ": the word-processor output of the sums (ViewSwod sets it).
    std::function<void(SwodView&, QWidget*)> runWord;
    // "Ранг": the rank table of the clicked value column.
    std::function<void(const RangSource&, QWidget*)> runRank;

    QPushButton* button(const QString& useName) const { return m_buttons.value(useName); }
    QCheckBox* zeros() const { return m_zeros; }
    QCheckBox* onlyFilled() const { return m_onlyFilled; }
    QTableView* list() const { return m_list; }
    QString label(const QString& useName) const;

    // The list column clicked last (0-based), -1 before any: the one "Ранг" ranks.
    int clickedColumn() const { return m_clicked; }

public Q_SLOTS:
    void refresh();
    void rank();

private:
    void build();
    QPushButton* addButton(const QString& text, const QString& useName, const QString& tip,
                           std::function<void()> act);
    void showRow(int row);
    QString cellText(int row, int column) const;
    std::vector<ListColumn> listColumns() const;

    SwodView& m_view;
    RowsModel* m_rows = nullptr;
    QTableView* m_list = nullptr;
    QCheckBox* m_zeros = nullptr;
    QCheckBox* m_onlyFilled = nullptr;
    QHash<QString, QPushButton*> m_buttons;
    QHash<QString, QLabel*> m_labels;
    std::pair<int, bool> m_shown{-1, false}; // the table and format the columns are of
    int m_clicked = -1;
};

} // namespace svod
