#pragma once
// The row choice of a run (`SelectPokasRows`): one row of the indicator's table, or with
// "печать показателей по отмеченным строкам" the rows marked for a batch.

#include "indicators/PokasRun.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace indicators {

class SelectPokasRowsWindow : public QDialog
{
    Q_OBJECT
public:
    SelectPokasRowsWindow(std::vector<QS> rows, const QST& entry, QWidget* parent = nullptr);

    // What the window ended with: nothing when it was closed without a choice.
    RowChoice choice() const;
    const std::vector<QS>& rows() const { return m_rows; }

public Q_SLOTS:
    void chooseCurrent();   // double click or Enter on a row
    void accept() override; // "Ok"
    void markAll();

private:
    void showRow(int row);
    void showMark(int row);
    void markingToggled(bool on);

    std::vector<QS> m_rows;
    bool m_chosen = false;
    QTableWidget* m_table = nullptr;
    QLabel* m_mkb = nullptr;
    QLabel* m_name = nullptr;
    QCheckBox* m_marking = nullptr;
    QPushButton* m_markAll = nullptr;
    QCheckBox* m_skipEmpty = nullptr;
};

} // namespace indicators
