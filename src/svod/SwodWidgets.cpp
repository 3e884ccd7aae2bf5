/*
 * Provides the shared list plumbing for these windows. `RowsModel` takes its row count and cell
 * texts from caller-supplied callbacks. `makeList` wraps the model in a read-only, single-row
 * `QTableView`, and `applyWidths` sizes its columns from the model's `ListColumn` entries. The
 * model caches the count in `m_shown`, so after the caller's rows change it must be told through
 * `reset()` or `resetList()`; widths are applied again only when that count differs. `EnterFilter`
 * turns Return and Enter on a list into a callback with the current row, and the other helpers
 * make named buttons, labels and the region and kinds combos.
 */
#include "svod/SwodWidgets.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStandardItemModel>

namespace svod {

namespace {

// Enter on a list.
class EnterFilter : public QObject
{
public:
    // The filter is parented to the list, so it is deleted with it. It reacts only to events of
    // that same list, so it must be installed on it, as `makeList` does.
    EnterFilter(QTableView* list, std::function<void(int)> onEnter)
        : QObject(list), m_list(list), m_onEnter(std::move(onEnter))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only key presses on the watched list are handled; every other event goes to the default
        // filter.
        if (watched == m_list && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // The callback gets -1 when the list has no current index (see `currentRow`).
                // Returning true consumes the key, so the list never sees it and it does not
                // propagate to the dialog.
                m_onEnter(currentRow(m_list));
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTableView* m_list;
    std::function<void(int)> m_onEnter;
};

} // namespace

RowsModel::RowsModel(std::vector<ListColumn> columns, std::function<int()> count, Text text, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns)), m_count(std::move(count)),
      m_text(std::move(text))
{
    // The count is read once and cached; `rowCount` reports this value until `setColumns` or
    // `reset` reads it again.
    m_shown = m_count();
}

void RowsModel::setColumns(std::vector<ListColumn> columns)
{
    // A full reset is used because the new columns may differ in number from the old ones.
    beginResetModel();
    m_columns = std::move(columns);
    m_shown = m_count();
    endResetModel();
}

bool RowsModel::reset()
{
    // The same rows with other values keep the list's column widths and modes; other rows
    // reset it.
    if (m_shown == m_count()) {
        // With zero rows there is no range to report. With 3 rows and 5 columns the signal covers
        // (0,0) to (2,4).
        if (m_shown > 0)
            Q_EMIT dataChanged(index(0, 0), index(m_shown - 1, int(m_columns.size()) - 1));
        // False tells `resetList` to keep the current widths.
        return false;
    }
    beginResetModel();
    m_shown = m_count();
    endResetModel();
    return true;
}

int RowsModel::rowCount(const QModelIndex& parent) const
{
    // This is a flat table, so only the invisible root has rows and columns.
    return parent.isValid() ? 0 : m_shown;
}

int RowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return m_text(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns[std::size_t(index.column())].align);
    return {};
}

QVariant RowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Sections past the columns, the vertical header and other roles fall back to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < int(m_columns.size()))
        return m_columns[std::size_t(section)].header;
    return QAbstractTableModel::headerData(section, orientation, role);
}

QTableView* makeList(RowsModel* model, const QString& objectName, QWidget* parent,
                     std::function<void(int)> onEnter)
{
    auto* list = new QTableView(parent);
    list->setObjectName(objectName);
    list->setModel(model);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setWordWrap(false);
    list->verticalHeader()->hide();
    // Each row is the font's line height plus 6 pixels of padding.
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 6);
    list->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Without a callback no filter is installed, and Enter keeps its default handling.
    if (onEnter)
        list->installEventFilter(new EnterFilter(list, std::move(onEnter)));
    applyWidths(list);
    return list;
}

void resetList(QTableView* list)
{
    // The model must be a `RowsModel`. Widths are applied again only when `reset` replaced the
    // rows.
    if (static_cast<RowsModel*>(list->model())->reset())
        applyWidths(list);
}

void applyWidths(QTableView* list)
{
    const auto* model = static_cast<const RowsModel*>(list->model());
    const int charWidth = list->fontMetrics().averageCharWidth();
    QHeaderView* header = list->horizontalHeader();
    bool stretching = false;
    for (int c = 0; c < int(model->columns().size()); ++c) {
        const ListColumn& column = model->columns()[std::size_t(c)];
        QFont bold = header->font();
        bold.setBold(true);
        // Adds 16 pixels of padding to the bold caption's width.
        const int caption = QFontMetrics(bold).horizontalAdvance(column.header) + 16;
        header->setSectionResizeMode(c, column.stretch ? QHeaderView::Stretch : QHeaderView::Interactive);
        // With a width of 10 characters, an average character of 7 pixels and a caption of 56
        // pixels, the column gets max(80, 56) = 80 pixels.
        list->setColumnWidth(c, std::max(column.chars * charWidth + 10, caption));
        stretching = stretching || column.stretch;
    }
    // When no column stretches, the last one fills the leftover width instead.
    header->setStretchLastSection(!stretching);
}

int currentRow(const QTableView* list)
{
    const QModelIndex index = list->currentIndex();
    return index.isValid() ? index.row() : -1;
}

void selectRow(QTableView* list, int row)
{
    const int n = list->model()->rowCount();
    // On an empty model nothing is selected.
    if (n == 0)
        return;
    // Out-of-range rows are clamped. With 4 rows, 10 becomes 3 and -1 becomes 0.
    row = std::clamp(row, 0, n - 1);
    list->setCurrentIndex(list->model()->index(row, 0));
    list->scrollTo(list->model()->index(row, 0));
}

QPushButton* namedButton(const QString& text, const QString& useName, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(useName);
    // A button without auto-default does not become the dialog's default button when it gets
    // focus.
    button->setAutoDefault(false);
    return button;
}

QLabel* namedLabel(const QString& text, const QString& useName, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(useName);
    return label;
}

QComboBox* makeRegionsCombo(const SwodRegions& regions, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("QSR:NAME"));
    combo->setMinimumContentsLength(24);
    for (const QSR& r : regions)
        combo->addItem(r.NAME, r.CODREG);
    return combo;
}

QComboBox* makeKindsCombo(QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("NAMEVID"));
    combo->setMinimumContentsLength(34);
    // The combo owns this model, and `showKinds` casts back to it.
    combo->setModel(new QStandardItemModel(combo));
    // The kinds text is what the combo shows, not a hint: in the colour of a text.
    QPalette palette = combo->palette();
    palette.setColor(QPalette::PlaceholderText, palette.color(QPalette::Text));
    combo->setPalette(palette);
    return combo;
}

void showKinds(QComboBox* combo, const SwodKinds& kinds, const QString& text)
{
    auto* model = static_cast<QStandardItemModel*>(combo->model());
    model->clear();
    for (const QSV& k : kinds)
        model->appendRow(
            new QStandardItem((k.MARK ? QStringLiteral("✓ ") : QStringLiteral("    ")) + k.NAME));
    // With no current item the combo displays its placeholder, so the kinds text (or `AllKinds`
    // when it is empty) is what appears.
    combo->setCurrentIndex(-1);
    combo->setPlaceholderText(text.isEmpty() ? AllKinds : text);
}

} // namespace svod
