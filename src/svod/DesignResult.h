#pragma once
// `ShowDesignReport`: the designer's result window "Просмотр отчетов". Up to 120 cells it shows
// the table with its sorts, row marks and the cell descriptions, prints it with the preview
// and sends it to the spreadsheet; above that it tells so and sends the sparse result to the
// spreadsheet at once.

#include "data/Settings.h"
#include "svod/DesignCompute.h"
#include "svod/DesignOutput.h"
#include "svod/SwodWidgets.h"

#include <QDialog>
#include <QHash>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QLabel;

namespace svod {

struct DesignResultContext
{
    QString formName;
    QString title;
    Breakdown breakdown = Breakdown::Districts;
    SubTotals subTotals = SubTotals::None;
};

// Returns true when the user went back to the designer ("Вернуться к разрезу").
bool ShowDesignReport(dict::Settings& settings, DesignComputed& result, DesignCells& cells,
                      const DesignResultContext& context, QWidget* parent = nullptr);

class DesignResultWindow : public QDialog
{
    Q_OBJECT
public:
    DesignResultWindow(dict::Settings& settings, DesignComputed& result, DesignCells& cells,
                       const DesignResultContext& context, QWidget* parent = nullptr);

    bool backToDesigner() const { return m_back; }
    // Stand-ins for tests: the preview of the printout, the spreadsheet output.
    std::function<void(const platform::PrintDocument&)> preview;
    std::function<void()> excel;
    // The rank table of the pointed cell.
    std::function<void(const RangSource&)> rank;

    QTableView* list() const { return m_list; }
    QPushButton* button(const QString& useName) const { return m_buttons.value(useName); }
    QCheckBox* check(const QString& useName) const { return m_checks.value(useName); }
    QButtonGroup* sorts() const { return m_sorts; }
    QString label(const QString& useName) const;
    const DesignResult& rows() const { return m_result.rows; }

    // The first data column of the list; columns before it are the names (and the marks).
    int firstValueColumn() const;

public Q_SLOTS:
    // Shows the description of a value column's cell, with the row's sex/diagnosis text when
    // the column is pointed at (not clicked).
    void pointAt(int column, bool pointed = true);
    void print();
    void toExcel();
    void sortBy(int sort);
    void showMarks(bool on);
    void keepMarked();
    void toggleMark(int row);
    void showRank(); // "Ранг"

private:
    void build();
    void refresh();
    QPushButton* addButton(const QString& text, const QString& useName);
    QCheckBox* addCheck(const QString& text, const QString& useName);

    dict::Settings& m_settings;
    DesignComputed& m_result;
    DesignCells& m_cells;
    DesignResultContext m_context;
    bool m_back = false;
    bool m_marks = false;
    int m_pointed = -1; // the cell of the column pointed at, 0-based: the one "Ранг" ranks

    RowsModel* m_rows = nullptr;
    RowsModel* m_cellRows = nullptr;
    QTableView* m_list = nullptr;
    QButtonGroup* m_sorts = nullptr;
    QHash<QString, QPushButton*> m_buttons;
    QHash<QString, QCheckBox*> m_checks;
    QHash<QString, QLabel*> m_labels;
};

} // namespace svod
