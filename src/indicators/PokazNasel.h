#pragma once
// The population-health indicators ("Показатели здоровья населения") of one territory over
// three years, without their window: the list of the year's pseudo-form 900, its base values
// from F0900.dat, the population of pseudo-form 999, the calculators (CalcPokaz.h), the
// growth and the "pokaz" sheet.
//
//   PokazTableSource files(programFolder);
//   PokazRun run(2026, territory);
//   CalcPokazNasel(run, files, reference);     // run.list: in row-code order
//   ExportPokazExcel(programFolder, run, title, zeros);
//
// Year index k: 1 is the year Y, 2 is Y-1, 3 is Y-2; each reads the files of its own year.
// Nothing here writes a report file: every file is opened for reading, and a missing one
// (or a missing year folder) counts as empty.

#include "data/Reports.h"
#include "indicators/PokasCompute.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace indicators {
class TableReportSource;
}

namespace indicators::nasel {

inline constexpr int IndicatorForm = 900; // the indicators by territory
inline constexpr int PopulationRow = 34;  // the list row that shows the population
inline constexpr int WholeRegion = 250;   // the code of the region's own base values
inline constexpr int AllDistricts = 251;  // likewise for all districts

// The five values of an indicator: the territory in year index 1, 2, 3, the region and the
// districts (both of year index 1).
enum Variant { Y, Y1, Y2, Region, Districts, VariantCount };
using Values = std::array<double, VariantCount>;
// The territory variant of year index k (1..3).
Variant variantOf(int k);
// The variants that the sums of year index k fill: Y, Region and Districts for k = 1.
std::vector<Variant> variantsOf(int k);

// One row of the list (queue `QS`).
struct QS
{
    int CODSTR = 0; // the row code as a whole number kept in a byte
    QString NAME;
    double G1 = 0; // Y-2
    double G2 = 0; // Y-1
    double G3 = 0; // Y
    double G4 = 0; // growth of Y against Y-1, per cent
    double G5 = 0; // Y over the whole region
    double G6 = 0; // Y over the districts
    int UNICOD = 0;

    double& value(Variant v);
};

// One row computed by the windowless calculator (queue `QS1`).
struct QS1
{
    int UNICOD = 0;
    double G1 = 0, G2 = 0, G3 = 0, G5 = 0, G6 = 0;
};

// The population counters P(r, c): rows 1 and 2, columns 1 to 4 and 9, in all five variants;
// whole numbers.
class Population
{
public:
    double P(int row, int column, Variant v) const;
    void add(int row, int column, Variant v, double value);
    void set(int row, int column, Variant v, double value);
    void clear() { m_p = {}; }
    // Drops the fraction of every counter.
    void wholeNumbers();

private:
    static int slot(int row, int column);
    std::array<Values, 2 * 10> m_p{};
};

// Whether a report record counts for the territory. 400, 500 and 600 read as the indicator
// computation reads these groups; every other code as: 0 the whole region, 251 the districts
// and units up to 100, a district its own records, any code above 251 every record.
bool inTerritory(int territory, const ReportRecord& OTC, const PokasReference& reference);

// The report-data files of the three years.
class PokazSource
{
public:
    virtual ~PokazSource() = default;
    // The records of `row` in the file of `form` of `year` with the values of `columns` (the
    // others 0); none for a missing file or year.
    virtual void readRow(int year, int form, int row, ReportColumnSet columns,
                         const std::function<void(const ReportRecord&)>& take) = 0;
    // The records of region code `code` in key order (row id, then file order) as
    // (row id, DATA1); none for a code that no record can have (outside 0..255).
    virtual void readRegion(int year, int form, int code, const std::function<void(int, double)>& take) = 0;
    // The rows of `form` in the year's `stroka`; a missing file gives none and a note.
    virtual std::vector<dict::stroka> rows(int year, int form, QStringList& notes) = 0;
};

// The files of the program folder through the storage layer, opened for reading only.
class PokazTableSource : public PokazSource
{
public:
    explicit PokazTableSource(QString programFolder);
    ~PokazTableSource() override;
    void readRow(int year, int form, int row, ReportColumnSet columns,
                 const std::function<void(const ReportRecord&)>& take) override;
    void readRegion(int year, int form, int code, const std::function<void(int, double)>& take) override;
    std::vector<dict::stroka> rows(int year, int form, QStringList& notes) override;

private:
    bool hasYear(int year); // a year without its folder has no files at all

    QString m_folder;
    std::map<int, bool> m_folders;
    PokasNotes m_ignored; // a missing report file is no news here
    std::map<int, std::unique_ptr<TableReportSource>> m_years;
};

// The sums S(form, row, column) of one calculator in their five variants.
class PokazSums
{
public:
    double S(int form, int row, int column, Variant v) const;
    // The summation scheme for year index k: the territory variant of k from the records
    // that pass the territory filter; with k = 1 also the region (every record) and the
    // districts (district codes below 100).
    void read(int form, int row, const std::vector<int>& columns, int k, int year, int territory,
              PokazSource& source, const PokasReference& reference);

private:
    std::map<std::array<int, 3>, Values> m_sums;
};

// One computation: the year, the territory, the list and what the calculators share.
struct PokazRun
{
    PokazRun(int year, int territory) : year(year), territory(territory) {}

    int year;      // Y
    int territory; // 250 becomes 0 once the base values are read
    std::vector<QS> list;
    Population population;
    Values base78{};       // B of form 32 in its five variants (for form 13)
    QList<int> missingIds; // rows of the region's base values without a list row
    QStringList notes;     // what the reading found missing (the year's rows)

    int yearOf(int k) const { return year - k + 1; }
    // The list row of an indicator; nullptr when the list has none.
    QS* find(int UNICOD);
};

// The list of the year's pseudo-form 900: one row per row of `stroka`, values 0, in
// identifier order.
void loadPokazList(PokazRun& run, PokazSource& source);
// The base values of F0900.dat: the territory of each year, then the region (250) and the
// districts (251) of Y. 250 is read for 0 and becomes 0 afterwards.
void LoadPokaz900(PokazRun& run, PokazSource& source);
// The population of F0999.dat (rows 1 and 2) into the counters and into list row 34. Without
// row 34 nothing is loaded.
void LoadNaselenie999(PokazRun& run, PokazSource& source, const PokasReference& reference);
// The windowless calculator's rows put over the list: all five values of each known row.
void applyDop(PokazRun& run, const std::vector<QS1>& rows);
// "Темп прир.": G3 over G2 in per cent less 100, one decimal, where G2 is above 0.
void computeGrowth(std::vector<QS>& list);
// The whole computation, from the list of the year to the final order by row code.
void CalcPokazNasel(PokazRun& run, PokazSource& source, const PokasReference& reference);

// The message for the region's base values without a list row; empty when there are none.
QString missingIdsText(const QList<int>& ids);

// The list to the "pokaz" sheet, under the years of the computation: names and the six values
// from row 6, zeros only with `zeros`, framed; ends with the closing message, or with what
// failed. Returns whether the sheet was written.
bool ExportPokazExcel(const QString& programFolder, const PokazRun& run, const QString& title, bool zeros,
                      const QString& globTemp = {});

} // namespace indicators::nasel
