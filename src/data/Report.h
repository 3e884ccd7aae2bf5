#pragma once
// A report held in memory: what one institution gave for one form in one year, as the
// entry window and the controls see it.

#include "platform/Decimal.h"

#include <QString>
#include <array>
#include <vector>

namespace dict {

// One row of a report with any value (queue `QSU`), sorted by row id. Values by column
// position: DATA[0] is the first data column (stored as `OTC:DATA1`); the entry holds them
// with 3 places, the store keeps 2. Positions 31 to 35 are carried but never stored.
struct QSU
{
    int UNICODSTR = 0;
    platform::Decimal CODTABL;
    std::array<platform::Decimal, 35> DATA{};
    QString ERROR; // one character: the row's error mark
};

// One table of a form (queue `QST`), sorted by table code.
struct QST
{
    platform::Decimal CODTABL;
    QString NAME;
    int SM = 0;      // descriptive columns before the data columns (`TAB:SM`)
    int A = 0;       // data columns (`TAB:A`)
    int TYPE = 0;    // 1 = printed as a list (`TAB:TYPE`)
    QString XLS;     // spreadsheet template, blank = none
    int UNICODT = 0; // `TAB:UNICODT`: the key of the table's stored list format
};

using ReportRows = std::vector<QSU>;
using FormTables = std::vector<QST>;

} // namespace dict
