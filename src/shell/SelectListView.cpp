/*
 * Shows a list as a QTableView over a QStandardItemModel, seen through a sort proxy that compares
 * text case-insensitively and by locale. setRows fills the source model and tags every cell with
 * the position of its row in the caller's vector under EntryRole. Through that tag, currentEntry
 * and setCurrentEntry translate between view rows and the caller's entries whatever column sort is
 * active. Keystrokes typed within the application's keyboard interval build one type-ahead text,
 * matched in the name column. Enter and a double click both emit pickRequested, and every move of
 * the current row emits currentEntryChanged.
 */
#include "shell/SelectListView.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

namespace shell {

namespace {
// Holds the row's index in the vector given to setRows; unlike the view row, it does not change
// when the proxy re-sorts.
constexpr int EntryRole = Qt::UserRole + 1;
}

SelectListView::SelectListView(const QStringList& headers, int nameColumn, QWidget* parent)
    : QTableView(parent), m_model(new QStandardItemModel(0, int(headers.size()), this)),
      m_proxy(new QSortFilterProxyModel(this)), m_nameColumn(nameColumn)
{
    m_model->setHorizontalHeaderLabels(headers);
    m_proxy->setSourceModel(m_model);
    m_proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_proxy->setSortLocaleAware(true);
    setModel(m_proxy);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    horizontalHeader()->setSectionResizeMode(nameColumn, QHeaderView::Stretch);
    // No column sorts until the user asks: the rows come in the order of the list.
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    setSortingEnabled(true);
    // Fires for a double click on any cell, not only the name column.
    connect(this, &QAbstractItemView::doubleClicked, this, [this] { Q_EMIT pickRequested(); });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { Q_EMIT currentEntryChanged(currentEntry()); });
}

void SelectListView::setRows(const std::vector<QVariantList>& values)
{
    // Clears the old rows first, so each call replaces the list rather than extending it.
    m_model->removeRows(0, m_model->rowCount());
    for (std::size_t r = 0; r < values.size(); ++r) {
        QList<QStandardItem*> items;
        for (const QVariant& v : values[r]) {
            auto* item = new QStandardItem;
            item->setData(v, Qt::DisplayRole);
            // Only Int values are right-aligned; other numeric types, such as double, keep the
            // default alignment.
            if (v.typeId() == QMetaType::Int)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Every cell of the row carries the tag, so the current index in any column yields the
            // entry.
            item->setData(int(r), EntryRole);
            items << item;
        }
        m_model->appendRow(items);
    }
    resizeColumnsToContents();
    // With no rows nothing is made current, so currentEntry returns -1.
    if (!values.empty())
        setCurrentEntry(0);
}

int SelectListView::rowCount() const
{
    return m_proxy->rowCount();
}

int SelectListView::currentEntry() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.data(EntryRole).toInt() : -1;
}

void SelectListView::setCurrentEntry(int entry)
{
    // A linear search in view order, because sorting may have moved the entry anywhere; an entry
    // that is not found leaves the current row as it was.
    for (int row = 0; row < m_proxy->rowCount(); ++row) {
        const QModelIndex i = m_proxy->index(row, m_nameColumn);
        if (i.data(EntryRole).toInt() == entry) {
            setCurrentIndex(i);
            scrollTo(i);
            return;
        }
    }
}

QString SelectListView::shownText(int row, int column) const
{
    return m_proxy->index(row, column).data(Qt::DisplayRole).toString();
}

QModelIndex SelectListView::findName(const QString& text) const
{
    const QModelIndex start = m_proxy->index(0, m_nameColumn);
    // Prefix matches win over substring matches: "ко" picks the first name that starts with it,
    // and only when no name does, the first name that contains it; both searches ignore case.
    for (Qt::MatchFlags how : {Qt::MatchStartsWith, Qt::MatchContains}) {
        const QModelIndexList hits = m_proxy->match(start, Qt::DisplayRole, text, 1, how);
        if (!hits.isEmpty())
            return hits.first();
    }
    return {};
}

// Letters typed in quick succession make one search text; a pause starts a new one.
void SelectListView::keyboardSearch(const QString& search)
{
    if (search.isEmpty())
        return;
    // The timer is invalid before the first keystroke, and that also starts a new text.
    if (!m_lastKey.isValid() || m_lastKey.elapsed() > QApplication::keyboardInputInterval())
        m_search.clear();
    m_lastKey.restart();
    m_search += search;
    QModelIndex hit = findName(m_search);
    // When the extended text matches nothing, the search retries with the latest keystroke alone:
    // after "ab" then "c", with no name containing "abc", it searches for "c".
    if (!hit.isValid() && m_search != search) {
        m_search = search;
        hit = findName(m_search);
    }
    // With no hit, the current row stays where it was.
    if (hit.isValid()) {
        setCurrentIndex(hit);
        scrollTo(hit);
    }
}

void SelectListView::keyPressEvent(QKeyEvent* event)
{
    // Enter is accepted even when no row is current, so it never reaches the dialog around the
    // view.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (currentIndex().isValid())
            Q_EMIT pickRequested();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace shell
