#pragma once
// The queues of one report entry besides the report itself (QSU) and its tables (QST):
// the grid rows of the current table, its rows list, its column rules and its calculations.

#include "platform/Decimal.h"

#include <QString>
#include <array>
#include <vector>

namespace entry {

// The grid can hold 35 data columns; the report stores the first 30 of them.
inline constexpr int GridColumns = 35;
inline constexpr int StoredColumns = 30;

// One grid row of the current table (queue `QT`), sorted by row number.
struct QT
{
    QString CODSTR; // row code shown to the user
    QString ERROR;  // "?" when the row failed an on-entry check
    QString S;      // row name
    QString POL;    // sex mark and ICD codes
    std::array<platform::Decimal, GridColumns> DATA{};
    int UNICODSTR = 0;
    int NUMBER = 0;

    bool storedValuesZero() const // the first 30 values are all 0
    {
        for (int k = 0; k < StoredColumns; ++k)
            if (!DATA[k].isZero())
                return false;
        return true;
    }
};

// One line of the rows window (queue `QS`).
struct QS
{
    QString CODSTR;
    QString NAMEL;
    int NUMBER = 0;
    int UNICODSTR = 0;
};

// A data column of the current table.
struct GridColumn
{
    QString caption;      // GRA:NAME
    int number = 0;       // GRA:COD, the absolute column number
    QString picture;      // GRA:FORMAT, "@n_12" when blank
    QString shortCaption; // GRA:NAMEL
    QString header() const { return QString::number(number) + QLatin1Char(' ') + shortCaption.trimmed(); }
};

// An on-entry column rule of the current table (queue `QC`).
struct QC
{
    int UNICOD = 0;      // the rule's number
    QString CODSTR;      // row code the rule applies to; blank or "0" = every row
    int S = 0;           // target column (absolute)
    int SNAK = 0;        // compare code
    std::vector<int> S1; // term columns (absolute, negative = subtracted), up to the first 0
    int UNICODSTR = 0;   // the rule's row, 0 = none
};

// A table calculation of the current table (queue `QRASH`).
struct QRASH
{
    int TIPRASH = 0;      // 1 column rule, 2 row rule
    int GS = 0;           // target: data-column index (1) or row number (2); 0 = none
    std::vector<int> GS1; // signed terms: data-column indexes (1) or row numbers (2)
    int IDCONTR = 0;      // the rule's number
};

using GridRows = std::vector<QT>;

} // namespace entry
