#pragma once
// The in-memory forms of an indicator and of its results, shared by the loaders, the
// computation, the runs and the outputs.
//
// An indicator ("показатель") is a table of up to 80 computed columns. Its definition: the
// catalogue entry (QST), the data terms merged by source (QP), the formula steps (QF), the
// extra rows (.MDS) and extra terms (.MDV), and the column pictures. Its result for one run
// is a list of rows (QTAB) whose cells are the texts shown.

#include "platform/Decimal.h"

#include <QString>
#include <array>
#include <vector>

namespace indicators {

// A DECIMAL(n,0) field's value.
inline int intOf(const platform::Decimal& d)
{
    return int(d.toScaled(0));
}

inline constexpr int MaxColumns = 80;    // indicator columns
inline constexpr int ReportColumns = 30; // value columns of a report row
inline constexpr int CellColumns = 50;   // result cells a row keeps
inline constexpr int MaxSeriesYears = 20;
inline constexpr int MaxIndicatorId = 32767; // the term file keeps the id in a SHORT
inline constexpr int PopulationForm = 999;
inline constexpr int PopulationColumn = 99; // with form 999: the row's own population column

// Special row codes of the results.
inline constexpr int RegionUnitRow = 201; // its population columns take the whole sum
inline constexpr int AllRowsTotal = 250;  // "ВСЕГО "
inline constexpr int DistrictTotal = 251; // "По районам"
inline constexpr int InstitutionTotal = 20000;
inline constexpr int CountedUnderOffset = 7000; // codes above it count under the code minus it

enum class Breakdown {
    Districts = 1,     // "по районам"
    Rows = 2,          // "по нозоологиям"
    Institutions = 3,  // "по ЛПУ"
    Kinds = 4,         // "по виду"
    LegalEntities = 5, // "по Ю Л"
};

// One entry of the indicator list, from its catalogue record.
struct QST
{
    int UNICODT = 0;
    int CODFORM = 0;
    QString NAME; // the first 150 characters
    int YEAR1 = 0;
    int YEAR2 = 0;
    int TWO = 0; // continuation id; 0 = none
    int TYPE = 0;
    int SM = 0;
    int A = 0;   // columns, 0..80
    QString XLS; // own template; empty = "ras.xls"
    int MARK = 0;

    bool usesMdv() const { return SM == 7 || SM == 8 || SM == 9; }
    bool usesMds() const { return SM == 7 || SM == 8; }
};

// The data terms of one source (form, table, row) with up to 80 (source, target) pairs.
struct QP
{
    int CODFORM = 0;
    int CODTABL = 0;
    int UNICODSTR = 0;                    // 0 = the row being computed
    std::array<int, MaxColumns> CODGR{};  // source report column 1..30, or 99 (population)
    std::array<int, MaxColumns> CODGRP{}; // target indicator column 1..80; 0 = free slot
    int pairs = 0;

    bool isPopulation() const { return CODFORM == PopulationForm; }
    bool takesOwnPopulation() const { return isPopulation() && pairs > 0 && CODGR[0] == PopulationColumn; }
};

// One formula step.
struct QF
{
    int NUM = 0;
    int CODGRP = 0; // target column T
    int SNAK = 0;   // 1 +, 2 -, 3 *, 4 /
    int CODGR = 0;  // operand column O; 0 = the constant
    double HISLO = 0;
    int CODFOR = 0;    // condition code: 0, 1..3, 11..13
    int UNICODSTR = 0; // codes 1..3: the value to set; 11..13: the numerator column V
};

// One line of the extra-term file: report data of (form, row) added into a target row.
struct MdvLine
{
    int target = 0; // row code of the "rows" breakdown, or the chosen row elsewhere
    int form = 0;
    int row = 0;
    bool subtract = false;
    std::vector<std::pair<int, int>> pairs; // (source report column, target indicator column)
};

// One line of the extra-row file.
struct MdsLine
{
    int code = 0;   // the row's code (its id among the rows)
    int CODNAS = 0; // population column
    QString CODSTR; // row code shown
    QString placementText;
    int placement = 0; // id of the form row whose position it takes; 0 = after all rows
    QString NAME;
};

// A row of the row choice (the row window's list).
struct QS
{
    QString CODSTR;
    QString O; // "o" when marked
    QString POL;
    QString MKB;
    QString NAME;
    int CODNAS = 0;
    int UNICOD = 0;
    int MARK = 0;
    int MDIV = 0; // 1 = from the .MDS file
};

// Column pictures and adaptive flags, and what the outputs show of each column.
struct PokasColumns
{
    std::array<QString, MaxColumns> picture;
    std::array<bool, MaxColumns> adaptive{};
    std::array<QString, MaxColumns> NAME;  // full title
    std::array<QString, MaxColumns> NAMEL; // short heading
    std::array<int, MaxColumns> L{};       // width in list units
    std::array<bool, MaxColumns> loaded{}; // a GrafaP record was read for the column
};

// One result row of the window's list.
struct QTAB
{
    QString CODSTR; // the "N" column
    QString REG;    // row name
    std::array<QString, CellColumns> DATA;
    int NUMBER = 0; // order key
    int MARK = 0;
    platform::Decimal RANG; // the rank table's value
    int COD = 0;            // the row code it was computed for
    QString sortText;       // breakdowns 3, 5: district in three digits and the kind
};

} // namespace indicators
