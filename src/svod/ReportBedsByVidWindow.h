#pragma once
// The window of `ReportBedsByVid`: the kinds of institution with the number of legal entities
// of each kind in every range of bed numbers, and the total.

#include "svod/ReportBedsByVid.h"

#include <QDialog>

class QTableWidget;

namespace svod {

class ReportBedsByVidWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ReportBedsByVidWindow(std::vector<BedsKind> list, QWidget* parent = nullptr);

    const std::vector<BedsKind>& kinds() const { return m_list; }
    QTableWidget* list() const { return m_table; } // `?LIST2`

private:
    QSize room() const;

    std::vector<BedsKind> m_list;
    QTableWidget* m_table = nullptr;
};

// The headers of the fifteen counting columns: "всего", "до 25", ..., "1000 и более".
QStringList bedsCountHeaders();

} // namespace svod

// `ReportBedsByVid` for the working year `year`: the messages of skipped records once, then
// the window over `parent`, not yet shown, for the caller to run modally; nullptr when the
// report could not be read.
QWidget* ReportBedsByVid(const QString& programFolder, int year, QWidget* parent = nullptr);
