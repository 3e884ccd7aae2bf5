#pragma once
// What the consolidation's windows share: a read-only table model over a vector of rows
// with columns given as texts of a row, the list view they show it in, and named buttons.

#include "svod/SelectSwodModel.h"

#include <QAbstractTableModel>
#include <QPushButton>
#include <QTableView>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;

namespace svod {

struct ListColumn
{
    QString header;
    int chars = 10; // width in average characters; never narrower than the header
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool stretch = false; // takes the width the list has to spare
};

// The rows are the caller's; reset() after they change (the model shows as many as the count
// gave then).
class RowsModel : public QAbstractTableModel
{
public:
    using Text = std::function<QString(int row, int column)>;
    RowsModel(std::vector<ListColumn> columns, std::function<int()> count, Text text,
              QObject* parent = nullptr);

    void setColumns(std::vector<ListColumn> columns);
    const std::vector<ListColumn>& columns() const { return m_columns; }
    bool reset(); // true when the rows were replaced (the list's widths must be set anew)

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<ListColumn> m_columns;
    std::function<int()> m_count;
    Text m_text;
    int m_shown = 0;
};

// A list of whole rows, one selected at a time, not editable, column widths from the model's
// columns; Enter on it calls `onEnter` with the current row.
QTableView* makeList(RowsModel* model, const QString& objectName, QWidget* parent,
                     std::function<void(int)> onEnter = {});
// Sets the widths of the list's columns from its model: a column is as wide as its
// characters and its header; a stretching column takes what is left.
void applyWidths(QTableView* list);
// After the rows changed: the list shows them, with its widths set anew when there are others.
void resetList(QTableView* list);
int currentRow(const QTableView* list);
void selectRow(QTableView* list, int row);

// A button with the use name as object name that never takes Enter from a list.
QPushButton* namedButton(const QString& text, const QString& useName, QWidget* parent);
QLabel* namedLabel(const QString& text, const QString& useName, QWidget* parent);

// The combos of districts and groups, and of kinds: the kinds combo lists every kind with a
// mark for the selected ones and shows the kinds text.
QComboBox* makeRegionsCombo(const SwodRegions& regions, QWidget* parent);
QComboBox* makeKindsCombo(QWidget* parent);
void showKinds(QComboBox* combo, const SwodKinds& kinds, const QString& text);

} // namespace svod
