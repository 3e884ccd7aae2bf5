#pragma once
// What the entry reads from a year's form descriptions: the tables of a form, and for one
// table its rows, data columns, column rules and calculations. Throws platform::FileError.

#include "data/Report.h"
#include "data/Reports.h"
#include "data/YearFiles.h"
#include "entry/EntryTypes.h"
#include "entry/RashRules.h"

#include <QStringList>
#include <vector>

namespace entry {

// The tables of the form (`tabl`), sorted by code; the template is blank when `TAB:NAMEL`
// holds "*".
dict::FormTables readFormTables(const YearFiles& files, int form);

struct TableLayout
{
    GridRows rows;                    // sorted by row number, all values 0
    std::vector<dict::stroka> source; // the rows as `stroka` holds them, in the same order
    std::vector<QS> list;             // the rows window's lines
    std::vector<GridColumn> columns;  // data columns 1..A (at most 35)
    std::vector<dict::grafa> grafa;   // every column of the table, descriptive ones too
    std::vector<QC> rules;            // on-entry column checks
    ResolvedRash rash;                // calculations of "Rash.txt"
};

// The rows of the table (`stroka`), its columns (`grafa`), its column rules (`ContrGr`) and
// its calculations ("Rash.txt" of the year folder).
TableLayout readTableLayout(const YearFiles& files, int form, const dict::QST& table);

// The same for a window: a file that cannot be read is shown and gives an empty layout.
TableLayout loadTableLayout(const YearFiles& files, int form, const dict::QST& table);

// The row text that a descriptive column of kind `GRA:TYPEGR` shows: 1 the name, 2 the row
// code, 3 the ICD codes, 4 the sex mark; other kinds show nothing.
QString descriptiveText(const dict::stroka& row, int kind);

// The picture of a data column: "@n_12" when the column gives none.
QString columnPicture(const QString& format);

} // namespace entry
