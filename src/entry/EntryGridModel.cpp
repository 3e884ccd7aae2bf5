/*
 * Presents the entry's grid rows as a table model, with four fixed columns followed by one column
 * per layout data column. Reads go straight to the entry's rows, and an edit is parsed and handed
 * to the entry's setValue. The model keeps no copy of the data. When the entry changes its grid by
 * itself, reload or rowChanged must be called so that views re-read it.
 */
#include "entry/EntryGridModel.h"

#include "entry/RashRules.h"
#include "entry/TypedValue.h"

#include <QBrush>
#include <QRegularExpression>

using namespace platform;

namespace entry {

namespace {

// Places of a picture such as "@n15.3" or "@N_14.2"; -1 when it names none.
int picturePlaces(const QString& picture)
{
    // Takes the first digit after a dot: "@n15.3" gives 3, and a picture with no dot and digit
    // gives -1.
    static const QRegularExpression places(QStringLiteral("\\.(\\d)"));
    const auto m = places.match(picture);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

EntryGridModel::EntryGridModel(ReportEntry& entry, QObject* parent)
    : QAbstractTableModel(parent), m_entry(entry)
{
}

int EntryGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_entry.grid().size());
}

int EntryGridModel::dataColumns() const
{
    return int(m_entry.layout().columns.size());
}

int EntryGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FirstDataColumn + dataColumns();
}

int EntryGridModel::dataColumnOf(int modelColumn)
{
    return modelColumn >= FirstDataColumn ? modelColumn - FirstDataColumn + 1 : 0;
}

QString EntryGridModel::displayText(Decimal value, const QString& picture)
{
    if (value.isZero())
        return QString();
    const int places = picturePlaces(picture);
    // A picture with no places, or with more than three, shows the value's own digits unrounded.
    if (places < 0 || places > 3)
        return value.toPlain();
    const Decimal shown = value.round(places);
    QString text = shown.toPlain();
    // Pads the text to the picture's places. If the value rounded to 3 places reads "2.5", it
    // becomes "2.500". A whole "7" with 2 places gains a dot and becomes "7.00".
    if (places > 0) {
        const int dot = text.indexOf(QLatin1Char('.'));
        const int have = dot < 0 ? 0 : int(text.size()) - dot - 1;
        if (dot < 0)
            text += QLatin1Char('.');
        text += QString(places - have, QLatin1Char('0'));
    }
    return text;
}

QVariant EntryGridModel::data(const QModelIndex& index, int role) const
{
    // Rows past the entry's grid give an empty variant rather than an index out of range.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const QT& row = m_entry.grid()[index.row()];
    switch (index.column()) {
    case CodeColumn:
        return role == Qt::DisplayRole ? QVariant(row.CODSTR.trimmed()) : QVariant();
    case ErrorColumn:
        if (role == Qt::DisplayRole)
            return row.ERROR;
        if (role == Qt::ForegroundRole)
            return QBrush(Qt::red);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    case NameColumn:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return row.S.trimmed();
        if (role == Qt::BackgroundRole)
            return QBrush(nameBackground());
        return {};
    case PolColumn:
        return role == Qt::DisplayRole ? QVariant(row.POL.trimmed()) : QVariant();
    default:
        return dataCell(row, index.column(), role);
    }
}

QVariant EntryGridModel::dataCell(const QT& row, int column, int role) const
{
    const int k = dataColumnOf(column);
    if (k < 1 || k > dataColumns())
        return {};
    const Decimal v = row.DATA[k - 1];
    switch (role) {
    case Qt::DisplayRole:
        return displayText(v, m_entry.layout().columns[k - 1].picture);
    case Qt::EditRole:
        // The editor gets blank text for zero and plain unformatted digits otherwise, so it does
        // not see the picture's padding.
        return v.isZero() ? QString() : v.toPlain();
    case Qt::TextAlignmentRole:
        // The last data column is centred and the other data columns are right-aligned.
        return int((k == dataColumns() ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter);
    case Qt::BackgroundRole: {
        const auto& rules = m_entry.layout().rash.rules;
        // A cell is shaded when its column or its row is calculated under the layout's rash rules.
        if (isCalculatedColumn(rules, k) || isCalculatedRow(rules, row.NUMBER))
            return QBrush(calculatedBackground());
        return {};
    }
    default:
        return {};
    }
}

bool EntryGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int k = dataColumnOf(index.column());
    if (role != Qt::EditRole || !index.isValid() || k < 1 || k > dataColumns())
        return false;
    // Returning false after a refusal leaves the cell's value as it was.
    const std::optional<Decimal> v = parseTypedValue(value.toString());
    if (!v) {
        showRefusedValue(value.toString());
        return false;
    }
    // An unchanged value returns true without calling setValue or emitting dataChanged, so
    // committing an editor without changing it leaves the entry untouched.
    if (m_entry.grid()[index.row()].DATA[k - 1] == *v)
        return true;
    m_entry.setValue(index.row(), k, *v);
    Q_EMIT dataChanged(index, index);
    return true;
}

QVariant EntryGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    const int k = dataColumnOf(section);
    if (role == Qt::ToolTipRole && k >= 1 && k <= dataColumns())
        return m_entry.layout().columns[k - 1].caption.trimmed();
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case CodeColumn:
        return QStringLiteral("Nстроки");
    case ErrorColumn:
        return QStringLiteral("Ош.");
    case NameColumn:
        return QStringLiteral("Название");
    case PolColumn:
        return QString();
    default:
        break;
    }
    if (k < 1 || k > dataColumns())
        return {};
    const GridColumn& c = m_entry.layout().columns[k - 1];
    // The header has two lines, the column number and the short caption. The view's fitColumns
    // splits it at the newline to size the column.
    return QString(QString::number(c.number) + QLatin1Char('\n') + c.shortCaption.trimmed());
}

Qt::ItemFlags EntryGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Only data columns become editable; the four fixed columns keep the base flags.
    if (dataColumnOf(index.column()) >= 1)
        f |= Qt::ItemIsEditable;
    return f;
}

void EntryGridModel::reload()
{
    // An empty reset is enough because the model holds no state of its own; it makes views re-read
    // the counts and every cell.
    beginResetModel();
    endResetModel();
}

void EntryGridModel::rowChanged(int row)
{
    if (row >= 0 && row < rowCount())
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

} // namespace entry
