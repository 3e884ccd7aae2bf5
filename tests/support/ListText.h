#pragma once
// The texts a QTableWidget shows, for window tests: the column headings and a cell's text
// (empty where the cell has no item).

#include <QStringList>
#include <QTableWidget>

inline QStringList headings(QTableWidget* list)
{
    QStringList h;
    for (int c = 0; c < list->columnCount(); ++c)
        h << list->horizontalHeaderItem(c)->text();
    return h;
}

inline QString text(QTableWidget* list, int row, int column)
{
    return list->item(row, column) ? list->item(row, column)->text() : QString();
}
