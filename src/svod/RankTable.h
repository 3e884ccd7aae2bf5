#pragma once
// The rank table (`ViewRang`) without its window: the rows of one value column of a caller's
// table, sorted by value with dense ranks, grouped into at most five value ranges, the two
// cities added to their districts, the sheet "rang" and the bounds handed to the map.
//
// Which rows set the minimum and maximum of the ranges: with district codes the districts
// (codes below 100), without them every row but the totals (institution 20000, region 250),
// so that a caller without codes gets ranges over its own values. The row of code 250 gives
// the regional value.

#include "platform/Decimal.h"

#include <QString>
#include <array>
#include <vector>

namespace svod {

// One row of the caller's table, as the caller hands it over.
struct RangSourceRow
{
    QString name;       // cut to 150 characters
    QString extra;      // appended in parentheses when not blank
    QString rowCode;    // the "Стр" column
    int district = 0;   // with district codes
    bool total = false; // a total row (without district codes)
    platform::Decimal value;
};

struct RangSource
{
    std::vector<RangSourceRow> rows;
    bool rowCodes = false;  // the caller gives row codes ("Стр"): no map
    bool districts = false; // the caller gives district codes
    int year = 0;
    QString title;
    QString picture; // of the value; "@s12" when empty
    QString columnTitle;
};

// One rank row (queue `QS`).
struct RangRow
{
    QString CODSTR;
    QString S;
    platform::Decimal DATES;
    int RANG = 0;
    int D = 0; // range number, 0 = none
    int CODREG = 0;
    bool total = false; // a total row of a caller without district codes: sets no range
};

// Codes of the rows that total others.
inline constexpr int RangRegionCode = 250;
inline constexpr int RangTotalInstitution = 20000;
inline constexpr int RangMaxRanges = 5;

class RankTable
{
public:
    explicit RankTable(const RangSource& source);

    const std::vector<RangRow>& rows() const { return m_rows; }
    const RangSource& source() const { return m_source; }
    bool hasMap() const { return m_source.districts && !m_source.rowCodes; }
    QString picture() const;

    platform::Decimal minimum() const { return m_min; }
    platform::Decimal maximum() const { return m_max; }
    void setMinimum(platform::Decimal v) { m_min = v; }
    platform::Decimal regional() const { return m_regional; }

    // `?KOLDIAP`: clamped into 1..5, nothing recomputed.
    int count() const { return m_count; }
    void setCount(int n);
    // `?DI:2`: a step typed by the user is kept by every later computation.
    platform::Decimal step() const { return m_step; }
    void setStep(platform::Decimal typed);
    bool stepTyped() const { return m_stepTyped; }

    // Bounds of range i (1..5); typed by hand they are used by assign().
    platform::Decimal lower(int i) const { return m_low[std::size_t(i - 1)]; }
    platform::Decimal upper(int i) const { return m_high[std::size_t(i - 1)]; }
    void setBounds(int i, platform::Decimal low, platform::Decimal high);

    // "Расчет": the ranges from the minimum and the step, then the rows assigned. A step
    // computed here (not typed) lets the last range end at the true maximum, which the
    // rounded step may fall short of.
    void compute();
    // The rows' range numbers from the bounds as they are.
    void assign();
    // "Ольховоск+Ольх.р-н Верхнеград+Верх.р-н": cities 101 and 102 added to districts 8 and
    // 25, ranks by position, the ranges computed anew.
    void mergeCities();

    // The bounds for the map: lower 1, upper 1, lower 2, ... for the current count, 2 places.
    std::vector<platform::Decimal> mapBounds() const;

private:
    bool setsRange(const RangRow& row) const;
    void computeStep(platform::Decimal top);
    void computeBounds(platform::Decimal beyondValue);

    RangSource m_source;
    std::vector<RangRow> m_rows;
    platform::Decimal m_min;
    platform::Decimal m_max;
    platform::Decimal m_stepTop; // the maximum a computed step was taken from
    platform::Decimal m_regional;
    platform::Decimal m_step;
    bool m_stepTyped = false;
    int m_count = RangMaxRanges;
    std::array<platform::Decimal, RangMaxRanges> m_low{};
    std::array<platform::Decimal, RangMaxRanges> m_high{};
};

// "Выгрузка в Excel" of the rank table into "rang.xls", its working copy in the settings'
// temporary folder `globTemp`; false when it failed (shown).
bool ExportRangToExcel(const RankTable& table, const QString& programDir, const QString& globTemp = {});

} // namespace svod
