#pragma once
// The read-only lists of the batch controls and of the exchange windows: rows chosen whole,
// cells that cannot be edited, marked rows in bold.

#include <QString>
#include <QStringList>

class QLabel;
class QSize;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

namespace controls::batch {

QTableWidgetItem* listCell(const QString& text, bool right = false);
QTableWidget* makeList(QWidget* parent, const QStringList& headings);
// A label whose value stands out from its caption.
QLabel* valueLabel(QWidget* parent, const QString& text = {});
// Columns wide enough for the sample texts (an empty sample leaves the column as it is).
void fitColumns(QTableWidget* list, const QStringList& samples);
// Gives the window `wanted` as its first size, within the window it opens over (its title bar
// and borders left aside) or, without one, within the screen: the lists scroll the rest.
void resizeWithin(QWidget* window, const QSize& wanted);
// A marked row is shown in bold.
void showMarked(QTableWidget* list, int row, bool marked);

} // namespace controls::batch
