#pragma once
// The printout of an indicator result table, composed as pages of a display list; the
// window hands them to the preview (`PrintPokasTable`).

#include "indicators/PokasRun.h"
#include "platform/PrintDocument.h"
#include "platform/PrintMeasure.h"

#include <QDateTime>

namespace indicators {

// The column layout of the printout, in column units (90 thousandths of an inch).
struct PokasPrintLayout
{
    struct Cell
    {
        QString title; // at most 40 characters
        int width = 0;
    };
    QString nameHeading;
    int nameWidth = 0;             // never below 15
    bool nameTakesTheRest = false; // the name column is what the value cells leave of 125 units
    std::vector<Cell> cells;       // the value cells printed, at most 25
    int breakColumn = 0;           // the first column at which the widths pass 55 units; 0 = none
};
inline constexpr double PokasPrintUnit = 90;
inline constexpr double PokasNumberWidth = 6; // the "N стр" column, in units

PokasPrintLayout LayoutReportColumns(const PokasResult& result);

// The title line: year, name, selection and the chosen row.
QString pokasPrintTitle(const PokasResult& result);

// The pages: the title and print time, the header row, for breakdowns other than 1 a row
// numbering the cells as the spreadsheet columns, then the rows; a page that is full goes on
// on the next, which repeats the header and numbering rows.
platform::PrintDocument composePokasTable(const PokasResult& result, const platform::TextMeasurer& measurer,
                                          const QDateTime& printedAt);

} // namespace indicators
