/*
 * Helpers that set up the read-only lists of the batch windows and their labels. makeList gives a
 * table without row headers that selects one whole row, and listCell fills it with cells that
 * cannot be edited. fitColumns widens columns to sample texts, and showMarked sets a row's cells
 * bold or plain. resizeWithin sizes a window to what it wants, bounded by its parent window or
 * screen.
 */
#include "controls/ListWidgets.h"

#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QTableWidget>

namespace controls::batch {

QTableWidgetItem* listCell(const QString& text, bool right)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setTextAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    if (text.size() > 30) // a long text may not fit its column: shown whole on pointing
        item->setToolTip(text);
    return item;
}

void resizeWithin(QWidget* window, const QSize& wanted)
{
    // Room is left for the frame. Wanting 1200×900 over a 1024×700 parent window gives 984×640;
    // with neither a parent nor a screen, 1024×700 is assumed.
    const QSize decoration(40, 60);
    QSize room(1024, 700);
    if (const QWidget* over = window->parentWidget())
        room = over->window()->size();
    else if (const QScreen* screen = window->screen())
        room = screen->availableGeometry().size();
    window->resize(wanted.boundedTo(room - decoration));
}

QTableWidget* makeList(QWidget* parent, const QStringList& headings)
{
    auto* list = new QTableWidget(0, int(headings.size()), parent);
    list->setHorizontalHeaderLabels(headings);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->verticalHeader()->hide();
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 6);
    list->horizontalHeader()->setStretchLastSection(true);
    return list;
}

QLabel* valueLabel(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

void fitColumns(QTableWidget* list, const QStringList& samples)
{
    const QFontMetrics fm = list->fontMetrics();
    // An empty sample leaves its column's width unchanged; the others get the text's width plus
    // 16.
    for (int c = 0; c < samples.size(); ++c)
        if (!samples[c].isEmpty())
            list->setColumnWidth(c, fm.horizontalAdvance(samples[c]) + 16);
}

void showMarked(QTableWidget* list, int row, bool marked)
{
    // Missing cells are skipped.
    for (int c = 0; c < list->columnCount(); ++c)
        if (QTableWidgetItem* item = list->item(row, c)) {
            QFont f = item->font();
            f.setBold(marked);
            item->setFont(f);
        }
}

} // namespace controls::batch
