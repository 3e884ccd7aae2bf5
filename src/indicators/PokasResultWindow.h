#pragma once
// The result window "Медицинская статистика.Годовая отчетность": the result table of a run
// with its row filters, the graph of a dynamic series, printing and the spreadsheet output.

#include "data/Settings.h"
#include "indicators/PokasGraph.h"
#include "indicators/PokasRun.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QChart;
class QChartView;
class QLabel;
class QPushButton;
class QTableWidget;

namespace indicators {

// The graph of a series: the other rows thin and grey, the current row red and thick, only
// the current row when a value is negative; the range from 0, a line at value 0, the values
// at the points as the cells show them.
class PokasGraphView : public QWidget
{
    Q_OBJECT
public:
    explicit PokasGraphView(QWidget* parent = nullptr);
    void setGraph(PokasGraph graph);
    void setCurrentRow(int row);
    QChart* chart() const;
    QChartView* view() const { return m_view; }

private:
    void draw();

    PokasGraph m_graph;
    int m_current = 0;
    QChartView* m_view = nullptr;
};

class PokasResultWindow : public QDialog
{
    Q_OBJECT
public:
    PokasResultWindow(const dict::Settings& settings, PokasResult result, const QString& programFolder,
                      QWidget* parent = nullptr);

    // The rank table of the clicked column (a stand-in for tests).
    std::function<void(const svod::RangSource&)> rank;

    const PokasResult& result() const { return m_result; }
    QTableWidget* table() const { return m_table; }
    PokasGraphView* graph() const { return m_graph; }

public Q_SLOTS:
    void keepFilledRows();       // "только заполненные строки"
    void keepMarkedRows();       // "Оставить только отмеч.строки"
    void print();                // "Печать"
    void exportToExcel();        // "Excel"
    void setRowMarking(bool on); // "Отметка строк"
    void setGraphShown(bool on); // "График"
    void showRank();             // "Ранг"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void fillTable();
    void fitNameColumn();
    void rowChosen(int row);

    const dict::Settings& m_settings;
    PokasResult m_result;
    QString m_programFolder;
    QTableWidget* m_table = nullptr;
    QLabel* m_rowName = nullptr;
    QCheckBox* m_filled = nullptr;
    QCheckBox* m_marking = nullptr;
    QPushButton* m_keepMarked = nullptr;
    QCheckBox* m_zeros = nullptr;
    QCheckBox* m_graphShown = nullptr;
    PokasGraphView* m_graph = nullptr;
    int m_nameListed = 0; // the name column's width in the list format
    int m_nameNeeded = 0; // what its longest name needs
    int m_clicked = -1;   // the list column clicked last: the one "Ранг" ranks
};

} // namespace indicators
