#pragma once
// The queues of the report designer: the chosen cells (a slice in memory), the grid of the
// current table, and the results of the computation (the table of up to 120 cells, or the
// sparse result of more).

#include "platform/Decimal.h"

#include <QString>
#include <array>
#include <vector>

namespace svod {

// Columns of a report-data record; a cell's GR is 1..DesignValueColumns.
inline constexpr int DesignValueColumns = 30;
// Up to this many cells the result is a table shown in the window; above it a sparse
// result that only the spreadsheet shows.
inline constexpr int DesignWindowCells = 120;

// One chosen cell (queue `QW`). A cell is the year, the form, the row (`UNICODSTR`) and the
// column GR; the other fields are looked up in the year's form descriptions.
struct QW
{
    int NN = 0; // position in the list (1, 2, ...)
    int YEAR = 0;
    int FORMA = 0;
    int CODTABL = 0;
    int NUMBER = 0; // the row's order number
    QString CODSTR; // the row code shown to the user
    int UNICODSTR = 0;
    int CODGR = 0;    // the column's code in `grafa`: GR + `TAB:SM`
    QString NAMESTR;  // row name
    QString POL;      // sex mark and diagnosis codes
    QString NAMEGR;   // column name
    int GR = 0;       // data column 1..30
    QString FORMATGR; // the column's picture

    bool sameCell(int year, int form, int row, int gr) const
    {
        return YEAR == year && FORMA == form && UNICODSTR == row && GR == gr;
    }
    // A damaged slice may hold a column outside the data columns; such a cell sums nothing.
    bool hasValueColumn() const { return GR >= 1 && GR <= DesignValueColumns; }
};
using DesignCells = std::vector<QW>;

// Why a column outside the data columns sums nothing; the cell list names such a column
// "графа <GR>: " and this, as the message about the cell does.
inline QString outsideColumnReason()
{
    return QStringLiteral("графы с таким номером нет (1..") + QString::number(DesignValueColumns) +
           QStringLiteral(")");
}

// One row of the grid of the current table (queue `QT`); DATA[k] is the mark of data
// column k + 1.
struct DesignGridRow
{
    QString CODSTR;
    QString S;   // short row name
    QString POL; // sex mark and diagnosis codes, joined by a blank
    int UNICODSTR = 0;
    int NUMBER = 0;
    std::vector<bool> DATA; // one per data column of the table
};

// A data column of the current table.
struct DesignColumn
{
    int COD = 0;     // `GRA:COD`
    QString NAME;    // `GRA:NAME`
    QString picture; // `GRA:FORMAT`, "@n_12" when blank
    QString header;  // the code and the short name, cut to 15 characters
};

// Breakdowns (`?OPTION1`).
enum class Breakdown { Districts = 1, Institutions = 2, Kinds = 3, CityVillage = 4, LegalEntities = 5 };
// Sub-totals (`?GRUPPA`).
enum class SubTotals { None, Districts, Kinds, LegalEntities };

// Codes the total and sub-total rows carry, so that they sort after every data row.
inline constexpr int TotalCode = 2500;
inline constexpr int SubTotalCode = 2000;
// The row of the kinds breakdown for the institutions that `boln` does not know: outside
// every kind code (DECIMAL(3,0)), before the total.
inline constexpr int UnknownKindKey = 1000;

// One row of the result (queue `QAC`).
struct QAC
{
    int N = 0;
    QString REG;                         // district name; kind name; "Всего " or the sub-total text
    QString UCH;                         // institution name; the number of rows of a total
    std::vector<platform::Decimal> DATA; // one per cell
    int CODUCH = 0;                      // the row key
    int VID = 0;
    int SEL = 0;
    int CODREG = 0;
    platform::Decimal value; // one column's values, for the rank table (`QAC:DATA`)
    int VID1 = 0;
    int WHOD = 0;
    int LEVEL = 0; // 0 plain, 1 unit of a legal entity, 2 later member of a group, 3 totals
    int MARK = 0;

    bool isTotal() const { return SEL == TotalCode; }
};
using DesignResult = std::vector<QAC>;

// One row of the sparse result (queue `Q_S`).
struct QS_S
{
    int NN = 0;
    QString REG;
    QString UCH;
    int CODUCH = 0; // the row key
    int VID = 0;
    int SEL = 0;
    int CODREG = 0;
    int VID1 = 0;
    int WHOD = 0;
    int LEVEL = 0;
};

// One non-zero value of the sparse result (queue `QSUM`), sorted by row key and cell.
struct QSUM_S
{
    int CODUCH = 0; // the row key
    int NN = 0;     // the cell number
    platform::Decimal DATA;
};

struct DesignSparse
{
    std::vector<QS_S> rows;   // by row key until named, then in output order and numbered
    std::vector<QSUM_S> sums; // by row key and cell number
};

} // namespace svod
