#pragma once
// The grid of the entry's current table as a table model: the row code, the error mark, the
// row name, the code column and one column per data column. Data cells take a typed number
// by the rule of TypedValue.h (a refused one is said and the cell keeps its value); every
// edit reaches the entry and sets its change mark.

#include "entry/ReportEntry.h"

#include <QAbstractTableModel>
#include <QColor>

namespace entry {

class EntryGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { CodeColumn, ErrorColumn, NameColumn, PolColumn, FirstDataColumn };

    explicit EntryGridModel(ReportEntry& entry, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The data column (1-based) of a model column; 0 for the descriptive ones.
    static int dataColumnOf(int modelColumn);
    static int modelColumnOf(int dataColumn) { return dataColumn - 1 + FirstDataColumn; }
    int dataColumns() const;

    // After the entry changed the grid on its own (table loaded, calculated, cleared).
    void reload();
    // After one row changed (row window).
    void rowChanged(int row);

    // The text of a value in a column's picture: the picture's places when it has them, else
    // the digits the value has; zero is blank.
    static QString displayText(platform::Decimal value, const QString& picture);

    static QColor nameBackground() { return QColor(255, 255, 230); }
    static QColor calculatedBackground() { return QColor(204, 255, 153); }

private:
    QVariant dataCell(const QT& row, int column, int role) const;

    ReportEntry& m_entry;
};

} // namespace entry
