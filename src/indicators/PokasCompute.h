#pragma once
// The computation of one indicator for one year by one of five breakdowns ("разрез"):
// the report data of the year summed into accumulator rows of 80 real-valued columns,
// the totals, the formula over every row, and the result rows with their names.
//
// No window: the report files reach the computation through a ReportSource, the reference
// tables through PokasReference, and what the user should be told goes to PokasNotes.

#include "data/Reports.h"
#include "indicators/PokasDefinitions.h"
#include "indicators/PokasNotes.h"
#include "indicators/PokasTypes.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

namespace indicators {

// A loaded indicator: the link of a chain that computes one year.
struct PokasDefinition
{
    QST entry;
    PokasFormula formula;
    OwnTable own;
    std::vector<MdsLine> mds; // for SM 7 and 8
    QStringList mdvText;      // the .MDV lines, parsed for each computation (SM 7, 8, 9)
};

// An institution as the sums look it up (by its code as stored, without folding).
struct BolnInfo
{
    int CODREG = 0;
    int VID = 0;
    int SEL = 0;
    QString S;
    QString NAZV;
};

// The installation's institutions, districts and kinds.
struct PokasReference
{
    std::unordered_map<int, BolnInfo> boln;
    std::map<int, QString> region1; // in key order
    std::map<int, QString> viduch;

    const BolnInfo* institution(int code) const;
};

// The consolidation choice as the sums read it.
struct PokasSelection
{
    std::vector<int> institutions; // the selected codes, ascending; empty = no selection
    std::vector<int> districts;    // the distinct districts of the selection, ascending
    int regionGroup = 0;           // 0, a district 1..250, 251, 400, 500, 600
    int cityVillage = 0;           // 0 both, 1 city, 2 village
    bool gorsdrav = false;         // "Горздрав": the selection does not limit the sums

    bool hasSelection() const { return !institutions.empty(); }
    bool selected(int code) const;
    // The institutions whose records of `sourceForm` the filter keeps; null = any.
    const std::vector<int>* limits(int sourceForm) const;
    // Fills both lists from (institution, district) pairs.
    void setInstitutions(const std::vector<std::pair<int, int>>& institutionsWithDistricts);
};

// One record of a report-data file as the sums read it.
struct ReportRecord
{
    int CODREG = 0;
    int CODUCH = 0;
    std::array<double, ReportColumns> DATA{};
};

// A set of report columns: bit k stands for DATA k+1.
using ReportColumnSet = std::uint32_t;
inline constexpr ReportColumnSet AllReportColumns = (ReportColumnSet(1) << ReportColumns) - 1;
// The set of the columns numbered 1..30.
inline ReportColumnSet reportColumns(const std::vector<int>& columns)
{
    ReportColumnSet set = 0;
    for (int c : columns)
        set |= ReportColumnSet(1) << (c - 1);
    return set;
}

// The report-data files of one year, one form at a time.
class ReportSource
{
public:
    virtual ~ReportSource() = default;
    // Hands over every record of row `row` in the file of `form`; with `only` (ascending
    // codes), the records of those institutions, since the filter would drop the others.
    // Only the values of `columns` are read; the others are 0. A missing file has none.
    virtual void readRow(int form, int row, const std::vector<int>* only, ReportColumnSet columns,
                         const std::function<void(const ReportRecord&)>& take) = 0;
};

// The rows of one form in one year's `stroka`.
struct YearRows
{
    int year = 0;
    std::vector<dict::stroka> rows; // in the order of table and row number

    const dict::stroka* find(int id) const;
    std::vector<const dict::stroka*> ofTable(int table) const;
    void index();

private:
    std::unordered_map<int, std::size_t> m_byId;
};

// An accumulator row.
struct QAC
{
    int COD = 0;
    int CODNAS = 0;
    std::array<double, MaxColumns> DATA{};
};

// What one year's computation yields.
struct YearSums
{
    std::map<int, QAC> rows;                         // by row code
    std::map<std::pair<int, int>, QString> fraction; // (row code, column 1..80) -> "12/40"
    std::map<int, std::set<int>> kinds;              // kind -> the institutions met

    int kindPairs() const;
    const QString* fractionAt(int code, int column) const;
};

// What one computation reads.
struct PokasYearInput
{
    const PokasDefinition* definition = nullptr;
    Breakdown breakdown = Breakdown::Rows;
    const PokasSelection* selection = nullptr;
    const PokasReference* reference = nullptr;
    QS chosen;                          // breakdowns 1, 3, 4, 5; UNICOD 0 = no row chosen
    ReportSource* reports = nullptr;    // of the computed year
    const YearRows* rows = nullptr;     // the year's rows of the indicator's own form
    const YearRows* previous = nullptr; // two-year mode: the rows of the year before
};

// Whether a record counts. `wholeFilter` false: only its district by the region-group code.
bool FilterOtchetRecord(const ReportRecord& OTC, int sourceForm, const PokasSelection& selection,
                        const PokasReference& reference, bool wholeFilter = true);

// Breakdowns 1, 3, 4, 5.
YearSums ComputeBreakdownTotals(const PokasYearInput& in, PokasNotes& notes);
// Breakdown 2.
YearSums SumOtchetByRows(const PokasYearInput& in, PokasNotes& notes);
// Either, by the input's breakdown.
YearSums computeYear(const PokasYearInput& in, PokasNotes& notes);

// The extra terms of the "rows" breakdown.
void SumMdvData(const PokasYearInput& in, YearSums& sums, PokasNotes& notes);
// The formula steps over one row, and over every row.
void applyFormula(const std::vector<QF>& steps, QAC& row, std::map<std::pair<int, int>, QString>& fraction);
void ApplyPokasFormula(const std::vector<QF>& steps, YearSums& sums);

// The result rows of a year: which rows are shown, their names, "N" and order.
std::vector<QTAB> resultRows(const PokasYearInput& in, const YearSums& sums, PokasNotes& notes);
// Breakdowns 3 and 5: names from `boln`, sorted by district and kind, numbered.
void FillQtabUchNames(std::vector<QTAB>& rows, const PokasReference& reference, PokasNotes& notes);
// Breakdown 2: names from the year's rows and the .MDS lines, sorted by order; rows named by
// neither are removed.
void FillQtabRowNames(std::vector<QTAB>& rows, const YearRows& year, const PokasDefinition& definition);
// The name a row of the rows breakdown takes from a `stroka` record.
QString strokaRowName(const dict::stroka& STR);

} // namespace indicators
