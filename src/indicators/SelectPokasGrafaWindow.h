#pragma once
// The column choice of a series, "Показатели" (`SelectPokasGrafa`): the indicator's
// columns; a double click returns one, closing the window returns none.

#include "data/Reports.h"
#include "indicators/PokasRun.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QTableWidget;

namespace indicators {

class SelectPokasGrafaWindow : public QDialog
{
    Q_OBJECT
public:
    SelectPokasGrafaWindow(std::vector<dict::grafa> columns, int workingYear, QWidget* parent = nullptr);

    ColumnChoice choice() const { return m_choice; }
    int currentRow() const;

public Q_SLOTS:
    // "Найти": from the current row down, the first column whose title begins with the
    // search text (leading blanks of both ignored, letter case kept); past the end none.
    void find();
    void chooseCurrent();

private:
    std::vector<dict::grafa> m_columns;
    ColumnChoice m_choice;
    QTableWidget* m_table = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_title = nullptr;
};

// The row `find` moves to: the first from `from` whose title begins with `text`; -1 past
// the end.
int findColumnTitle(const std::vector<dict::grafa>& columns, int from, const QString& text);

} // namespace indicators
