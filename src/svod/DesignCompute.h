#pragma once
// The designer's computation behind "Продолжить" (`ComputeDesignReport`): every chosen cell
// summed over the report-data records that pass the selection or the filters, one result
// row per district, institution, kind or legal entity, with the total row and, on request,
// sub-total rows. Up to 120 cells the result is a table for the window; above that a sparse
// result that only the spreadsheet shows.
//
// The cells of one row of one form and year share one scan of that row's records. Values
// are summed exactly in hundredths; a sum beyond the range of a value throws
// platform::DecimalOverflow. Messages raised per record go to the Diagnostics, each text
// once with its count.

#include "platform/Decimal.h"
#include "platform/Diagnostics.h"
#include "platform/Progress.h"
#include "svod/DesignTypes.h"
#include "svod/SelectSwodModel.h"
#include "svod/SwodChoice.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace svod {

// The records of one row of a form's report data of a year: for each, its district, its
// institution and the values of the asked columns (GR 1..30, in the order asked).
class DesignSource
{
public:
    using Take = std::function<void(int codreg, int coduch, const platform::Decimal* values)>;
    virtual ~DesignSource() = default;
    virtual void scanRow(int year, int form, int row, const std::vector<int>& columns, const Take& take) = 0;
};

// The report-data files of the year folders, read through the storage layer's bulk read;
// one file open at a time and read in one snapshot, changed when the year or the form
// changes. A missing file is no
// records and is told once in the Diagnostics. Throws platform::FileError.
std::unique_ptr<DesignSource> designFileSource(const QString& programFolder,
                                               platform::Diagnostics& diagnostics);

// What the designer got from the consolidation choice, as the computation reads it.
struct DesignFilters
{
    bool selection = false; // institutions were chosen: only `codes` are summed
    std::vector<int> codes; // `QUCH_OLD`: the chosen ones with their earlier codes
    int region = 0;         // a district, a group code as a sum filter, or 0
    int cityVillage = CityVillage::Both;
    int legalEntity = 0;    // 1: kinds are those of the legal entities
    std::vector<int> kinds; // `QV`: the kinds of the kind filter, sorted; empty = inactive
};

// `AddOldUchCodes`: the chosen institutions with the codes they reported under before, each
// followed back through `BOL:IDOLD` at most 12 steps. A code that `boln` does not know is
// left out; the codes left out are told once, together.
std::vector<int> AddOldUchCodes(const SwodInstitutions& QSU, const SwodDirectory& directory,
                                platform::Diagnostics& diagnostics);

// The filters of a hand-off: the selection extended by earlier codes, or the region code,
// the city/village flag and the marked kinds.
DesignFilters designFilters(const SwodHandOff& handOff, const SwodDirectory& directory,
                            platform::Diagnostics& diagnostics);
// The breakdown the designer starts with: 2 with a region code, a kind filter or a
// selection, else 1; 5 for the legal-entity flag.
Breakdown startBreakdown(const SwodHandOff& handOff, const DesignFilters& filters);

struct DesignComputed
{
    QString header; // the header of the breakdown column
    bool sparse = false;
    bool cancelled = false;                // stopped by the user: nothing to show
    DesignResult rows;                     // up to 120 cells
    DesignSparse big;                      // more than 120 cells
    std::vector<platform::Decimal> totals; // the cell totals
};

// The header text of a breakdown's row column: "Район", "ЛПУ", "Вид ЛПУ", "", "ЛПУ (Юр.лицо)".
QString breakdownHeader(Breakdown breakdown);

// Numbers the cells 1, 2, ... (their columns in the result) and computes the table. A cell
// whose column lies outside 1..30 (a damaged slice) keeps its column of the result but sums
// nothing; the Diagnostics name it.
DesignComputed ComputeDesignReport(DesignCells& cells, Breakdown breakdown, SubTotals subTotals,
                                   const DesignFilters& filters, const SwodDirectory& directory,
                                   DesignSource& source, platform::Diagnostics& diagnostics,
                                   platform::Progress* progress = nullptr);

// `AddGroupTotals`: sub-total rows over the rows (the total row left as it is), then the
// rows in their final order.
void AddGroupTotals(DesignResult& rows, SubTotals subTotals, const SwodDirectory& directory);

// `AddFullUchList`: an empty row for every chosen institution without one, then the rows in
// the breakdown's order (breakdown 5 unsorted).
void AddFullUchList(DesignResult& rows, const SwodInstitutions& QSU, Breakdown breakdown, int cellCount,
                    const SwodDirectory& directory);

// `FillBigReportNames`: the names of the sparse result's rows, their order and numbers.
void FillBigReportNames(DesignSparse& big, Breakdown breakdown, const SwodDirectory& directory);

// "Не найден код ЛПУ ": the name of the kinds breakdown's row of unknown institutions.
inline const QString UnknownInstitution = QStringLiteral("Не найден код ЛПУ ");

} // namespace svod
