#pragma once
// `DesignReport`: the report designer ("Конструктор отчетов."), started by "Разрез NEW" of the
// consolidation choice. The user marks cells of a form's tables over years, loads and saves
// them as named slices and computes the table of the chosen breakdown (DesignCompute.h),
// which the result window shows (DesignResult.h).

#include "data/Settings.h"
#include "platform/Diagnostics.h"
#include "shell/SelectList.h"
#include "svod/DesignCells.h"
#include "svod/DesignCompute.h"
#include "svod/SwodChoice.h"
#include "svod/SwodWidgets.h"

#include <QDialog>
#include <QHash>
#include <functional>
#include <memory>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace svod {

// Runs modally on the caller's thread until its window is closed.
void DesignReport(dict::Settings& settings, const SwodHandOff& handOff, QWidget* parent = nullptr);

// The cell list's columns (the first eleven fields of a cell) and their texts.
std::vector<ListColumn> designCellColumns();
QString designCellListText(const QW& cell, int column);

// The filter list "Фильтр отчета" (queue `QP`): the filters, or one line per chosen
// institution (code, name).
std::vector<std::pair<QString, QString>> designFilterList(const SwodHandOff& handOff);

class DesignReportWindow : public QDialog
{
    Q_OBJECT
public:
    DesignReportWindow(dict::Settings& settings, const SwodHandOff& handOff, QWidget* parent = nullptr);
    ~DesignReportWindow() override;

    DesignModel& model() { return *m_model; }
    const DesignFilters& filters() const { return m_filters; }
    Breakdown breakdown() const;
    SubTotals subTotals() const;
    void setBreakdown(Breakdown breakdown);

    // Stand-ins for tests: the form pick, the slice pick and name, the result window.
    std::function<shell::Pick()> pickForm;
    std::function<bool(QString& name, int& number)> pickSlice;
    // Returns true when the user went back to the designer ("Вернуться к разрезу").
    std::function<bool(DesignComputed&, DesignCells&)> showResult;

    QTableView* grid() const { return m_grid; }
    QTableView* cellList() const { return m_cells; }
    QPushButton* button(const QString& useName) const { return m_buttons.value(useName); }
    QLineEdit* yearEntry() const { return m_year; }
    QRadioButton* breakdownButton(Breakdown b) const;
    QComboBox* subTotalsChoice() const { return m_gruppa; }
    QString label(const QString& useName) const;

public Q_SLOTS:
    void refresh();
    void toggleAt(int row, int gridColumn); // a double click on the grid
    void sortAt(int column);                // a double click on the cell list (0-based)
    void chooseYear();
    void chooseForm();
    void chooseTable();
    void findRow();
    void buildSeries();
    void resetCells();
    void loadSlice();
    void saveSlice();
    void compute();

private:
    void build();
    QWidget* buildTop();
    QWidget* buildOptions();
    QPushButton* addButton(const QString& text, const QString& useName,
                           void (DesignReportWindow::*slot)() = nullptr);
    void refreshGrid();
    void showGruppa();
    // Runs a step that reads the form descriptions; a file error is shown.
    bool guarded(const std::function<void()>& step);

    dict::Settings& m_settings;
    SwodHandOff m_handOff;
    std::unique_ptr<DesignForms> m_forms;
    std::unique_ptr<DesignModel> m_model;
    SwodDirectory m_directory;
    DesignFilters m_filters;
    std::vector<std::pair<QString, QString>> m_filterList;

    RowsModel* m_gridRows = nullptr;
    RowsModel* m_cellRows = nullptr;
    QTableView* m_grid = nullptr;
    QTableView* m_cells = nullptr;
    QLineEdit* m_year = nullptr;
    QLineEdit* m_search = nullptr;
    QSpinBox* m_year1 = nullptr;
    QButtonGroup* m_breakdowns = nullptr;
    QButtonGroup* m_modes = nullptr;
    QComboBox* m_gruppa = nullptr;
    QHash<QString, QPushButton*> m_buttons;
    QHash<QString, QLabel*> m_labels;
};

} // namespace svod
