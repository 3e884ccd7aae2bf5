#pragma once
// The sums of a consolidated report (`SumSwodOtchet`) and their deviation from the previous
// year (`ComputeSwodOtkl`): every report row of a form summed column by column over the
// marked institutions, one district, or every report of the form's file.
//
// Each file is read in one scan that sees one state of it. Values are summed exactly in
// hundredths, the places the file stores; a sum beyond the range of a value throws
// platform::DecimalOverflow. A file that cannot be read throws platform::FileError; a
// missing file is never created.

#include "data/Installation.h"
#include "platform/Decimal.h"
#include "platform/Diagnostics.h"
#include "platform/Progress.h"

#include <QString>
#include <array>
#include <map>
#include <unordered_map>
#include <vector>

namespace svod {

inline constexpr int SwodColumns = 30;

// One summed row (queue `QSUM`), sorted by row id.
struct QSUM
{
    int UNSTR = 0;            // row id (`OTC:UNICODSTR`)
    platform::Decimal CODTAB; // table of the row
    QString ERROR;            // the error mark: blank
    std::array<platform::Decimal, SwodColumns> DATA{};
};
using SwodSums = std::vector<QSUM>;

// What is summed: the institutions given; without any, the district `region` (above 0);
// else every record of the file.
struct SwodScope
{
    std::vector<int> institutions;
    int region = 0;
};

struct SwodSumResult
{
    SwodSums sums;
    // A record of a district or whole-file scan had institution or district code 0 ("Нулевой
    // код в базе"); it was summed all the same.
    bool zeroCode = false;
};

// The institutions' rows are summed whatever their ids; the district and whole-file scans
// keep only rows with ids above 0.
SwodSumResult SumSwodOtchet(const QString& otchetPath, const SwodScope& scope,
                            platform::Progress* progress = nullptr);

// The entry of a row id, nullptr when the sums have none.
const QSUM* findSum(const SwodSums& sums, int rowId);

// The column map of `IzmGraf.txt` for one form: by table code as text, element n - 1 =
// the previous year's column of this year's column n (1..24), 0 = none.
using IzmGrafColumns = std::array<int, 24>;
using IzmGraf = std::map<QString, IzmGrafColumns>;

// Reads the lines of the form from the file; "Ошибка в IzmGraf.txt" goes to `diagnostics`
// for every line whose column is not from 1 to 24. A missing file is an empty map: no
// table renumbered. Throws platform::FileError when the file is there but unreadable.
IzmGraf LoadIzmGraf(const QString& path, int form, platform::Diagnostics& diagnostics);
// The same from its lines.
IzmGraf parseIzmGraf(const QStringList& lines, int form, platform::Diagnostics& diagnostics);

// The codes whose reports of the previous year stand for `codes` in the deviation: an
// institution opened in `year` with a previous code reads that code; one opened in `year`
// without it has no report to read; every other code, also one missing from `boln`, reads
// itself. Each code is listed once, in the order it first comes.
std::vector<int> previousYearCodes(const std::vector<int>& codes, int year,
                                   const std::unordered_map<int, dict::boln>& boln);

// What the deviation found of the previous year.
enum class PreviousYear {
    Subtracted, // its reports were read and subtracted
    NoFolder,   // no folder of the previous year: nothing subtracted
    NoReports,  // its folder has no report file of the form: nothing subtracted
};

// Subtracts the previous year's sums over `scope` (in the previous year's file
// `previousOtchetPath`) from `sums`, column by column through the map: a table with a map
// entry subtracts from its column n the mapped previous column (none when that is 0 or
// above 30, or n above 24); a table without one subtracts the same column. A row found only
// in the previous year gets an entry of its own. `sums` stays sorted.
PreviousYear ComputeSwodOtkl(SwodSums& sums, const QString& previousOtchetPath, const SwodScope& scope,
                             const IzmGraf& map, platform::Progress* progress = nullptr);

} // namespace svod
