#pragma once
// The list view of the pick lists: rows sortable by a click on a column header, type-ahead
// search by name (case-insensitive, any alphabet), Enter or a double click picks the
// current row.

#include <QElapsedTimer>
#include <QTableView>

class QSortFilterProxyModel;
class QStandardItemModel;

namespace shell {

class SelectListView : public QTableView
{
    Q_OBJECT
public:
    // `headers` are the column captions; `nameColumn` is the column typing searches.
    SelectListView(const QStringList& headers, int nameColumn, QWidget* parent = nullptr);

    // Replaces the rows; `values[r][c]` is shown in column c (numbers sort as numbers). The
    // rows keep this order until a header is clicked; the first becomes current.
    void setRows(const std::vector<QVariantList>& values);
    int rowCount() const;
    // The index into the rows given to setRows() of the current row; -1 when there is none.
    int currentEntry() const;
    void setCurrentEntry(int entry);
    // The text of column `column` of the row shown at `row` (in view order).
    QString shownText(int row, int column) const;

    void keyboardSearch(const QString& search) override;

Q_SIGNALS:
    void pickRequested();
    void currentEntryChanged(int entry);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QModelIndex findName(const QString& text) const;

    QStandardItemModel* m_model;
    QSortFilterProxyModel* m_proxy;
    int m_nameColumn;
    QString m_search;
    QElapsedTimer m_lastKey;
};

} // namespace shell
