/*
 * Builds the rank table from a caller's rows. Each source row becomes a rank row, the rows are
 * sorted ascending by value with dense ranks, and the value ranges come from the minimum, the
 * maximum and the range count. The constructor sets the minimum, maximum and regional value, then
 * computeStep and compute fix the step, the bounds and each row's range. assign alone re-reads
 * bounds typed by hand, while mergeCities re-ranks by position and rebuilds the ranges.
 * ExportRangToExcel writes the rows and all five ranges to a sheet.
 */
#include "svod/RankTable.h"

#include "platform/SheetConventions.h"
#include "shell/SelectListTables.h"

#include <algorithm>

using platform::Decimal;
using shell::cutRight;

namespace svod {

namespace {

constexpr int NameLength = 150;
constexpr int RowCodeLength = 10;

// Cities and the districts around them, added together by "Ольховоск+Ольх.р-н ...".
constexpr std::pair<int, int> CityDistricts[] = {{8, 101}, {25, 102}};

// Row codes are kept only when the source gives them. The name is cut, the extra text is appended
// in parentheses, and the whole is cut again, so "name (extra)" never exceeds 150 characters. With
// district codes the district is kept; otherwise the total flag is kept, which setsRange reads.
RangRow rankRow(const RangSourceRow& r, const RangSource& source)
{
    RangRow q;
    if (source.rowCodes)
        q.CODSTR = r.rowCode.left(RowCodeLength);
    q.S = r.name.left(NameLength);
    if (!r.extra.trimmed().isEmpty())
        q.S = QString(cutRight(q.S) + QStringLiteral(" (") + cutRight(r.extra) + QLatin1Char(')'))
                  .left(NameLength);
    q.DATES = r.value;
    if (source.districts)
        q.CODREG = r.district;
    else
        q.total = r.total;
    return q;
}

// Stable and ascending, so rows of equal value keep the caller's order.
void sortByValue(std::vector<RangRow>& rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const RangRow& a, const RangRow& b) { return a.DATES < b.DATES; });
}

// Finds the first row with that code. Without district codes every CODREG is 0, so mergeCities
// finds no pair and only re-ranks.
RangRow* rowOf(std::vector<RangRow>& rows, int code)
{
    const auto it =
        std::find_if(rows.begin(), rows.end(), [code](const RangRow& q) { return q.CODREG == code; });
    return it == rows.end() ? nullptr : &*it;
}

} // namespace

RankTable::RankTable(const RangSource& source) : m_source(source)
{
    // With district codes the minimum starts at the first source row's value, whatever its code,
    // and the maximum starts at the default zero. Without codes, the first range-setting row gives
    // both ends.
    if (!m_source.rows.empty())
        m_min = m_source.rows.front().value;
    bool first = true;
    for (const RangSourceRow& r : m_source.rows) {
        RangRow q = rankRow(r, m_source);
        if (m_source.districts && q.CODREG == RangRegionCode)
            m_regional = q.DATES;
        if (setsRange(q)) {
            if (!m_source.districts && first) // without codes the rows alone give both ends
                m_min = m_max = q.DATES;
            first = false;
            m_max = std::max(m_max, q.DATES);
            m_min = std::min(m_min, q.DATES);
        }
        m_rows.push_back(std::move(q));
    }
    sortByValue(m_rows);
    // Dense ranks: equal values share one, values of 0 and below rank 0.
    int rank = 0;
    Decimal previous;
    // Example: values -2, 0, 3, 3, 5 give ranks 0, 0, 1, 1, 2.
    for (RangRow& q : m_rows) {
        if (q.DATES > previous) {
            ++rank;
            previous = q.DATES;
        }
        q.RANG = rank;
    }
    computeStep(m_max);
    compute();
}

QString RankTable::picture() const
{
    return m_source.picture.trimmed().isEmpty() ? QStringLiteral("@s12") : m_source.picture;
}

bool RankTable::setsRange(const RangRow& row) const
{
    // With district codes only districts below 100 count, not the region 250 or the cities 101 and
    // 102. Without codes, any row not flagged as a total counts.
    return m_source.districts ? row.CODREG < 100 : !row.total;
}

void RankTable::setCount(int n)
{
    m_count = std::clamp(n, 1, RangMaxRanges);
}

void RankTable::setStep(Decimal typed)
{
    m_step = typed;
    m_stepTyped = true;
}

void RankTable::setBounds(int i, Decimal low, Decimal high)
{
    m_low[std::size_t(i - 1)] = low;
    m_high[std::size_t(i - 1)] = high;
}

void RankTable::computeStep(Decimal top)
{
    // Example: a minimum of 10, a top of 60 and a count of 5 give a step of 10 and ranges 10-20,
    // 20-30, ..., 50-60.
    m_step = (top - m_min) / Decimal(m_count);
    m_stepTop = top;
    m_stepTyped = false;
}

// Ranges 1..count from the minimum and the step; ranges beyond the count get `beyondValue`
// for both bounds (0, or past the maximum after the cities).
void RankTable::computeBounds(Decimal beyondValue)
{
    for (int i = 1; i <= RangMaxRanges; ++i) {
        if (i > m_count) {
            setBounds(i, beyondValue, beyondValue);
            continue;
        }
        setBounds(i, m_min + m_step * Decimal(i - 1), m_min + m_step * Decimal(i));
    }
    // A computed step is rounded to thousandths: the last range still reaches the value the
    // step came from, so the largest row keeps its range.
    Decimal& last = m_high[std::size_t(m_count - 1)];
    if (!m_stepTyped && m_stepTop >= m_low[std::size_t(m_count - 1)])
        last = m_stepTop;
}

void RankTable::compute()
{
    // The count is clamped again before computeBounds uses it to index the last bound.
    setCount(m_count);
    computeBounds(Decimal());
    // The maximum follows the last range's upper bound, so a typed step moves it.
    m_max = upper(m_count);
    assign();
}

void RankTable::assign()
{
    for (RangRow& q : m_rows) {
        q.D = 0;
        // Adjacent ranges share a bound and the first match wins, so with 10-20 and 20-30 a value
        // of 20 falls in range 1. A value in no range keeps 0.
        for (int i = 1; i <= m_count; ++i)
            if (lower(i) <= q.DATES && q.DATES <= upper(i)) {
                q.D = i;
                break;
            }
    }
}

void RankTable::mergeCities()
{
    // Pairs are (district, city). The city's value moves into its district and the city is left at
    // 0.
    for (const auto& [district, city] : CityDistricts) {
        RangRow* d = rowOf(m_rows, district);
        RangRow* c = rowOf(m_rows, city);
        // A city whose district is not in the table keeps its own value.
        if (!d || !c)
            continue;
        d->DATES += c->DATES;
        c->DATES = Decimal();
    }
    sortByValue(m_rows);
    int position = 0;
    for (RangRow& q : m_rows) {
        // Ranks here are positions 1, 2, 3, ..., not dense ranks, so equal values get different
        // ranks.
        q.RANG = ++position;
        // The minimum and maximum only widen, because they start from their current values.
        if (setsRange(q)) {
            m_max = std::max(m_max, q.DATES);
            m_min = std::min(m_min, q.DATES);
        }
    }
    setCount(m_count);
    computeStep(m_max);
    // Ranges past the count get both bounds 100 above the maximum instead of 0.
    computeBounds(m_max + Decimal(100));
    assign();
}

std::vector<Decimal> RankTable::mapBounds() const
{
    std::vector<Decimal> out;
    for (int i = 1; i <= m_count; ++i) {
        out.push_back(lower(i).round(2));
        out.push_back(upper(i).round(2));
    }
    return out;
}

bool ExportRangToExcel(const RankTable& table, const QString& programDir, const QString& globTemp)
{
    platform::SheetExport s(programDir, globTemp);
    if (!s.open(QString(), QStringLiteral("rang.xls")))
        return false;
    const RangSource& source = table.source();
    const auto always = platform::SheetZeros::Write;
    s.text(2, 1, QString::number(source.year) + QStringLiteral(" год"));
    s.text(3, 1, source.title);
    s.text(10, 2, source.columnTitle);
    int row = platform::SheetDataRow;
    for (const RangRow& q : table.rows()) {
        s.text(row, 1, q.S);
        s.number(row, 2, q.DATES, 2, always);
        s.number(row, 3, Decimal::fromInt(q.RANG), 0, always);
        s.number(row, 4, Decimal(q.D), 0, always);
        ++row;
    }
    s.text(10, 5, QStringLiteral("Диапазон"));
    // All five ranges are written whatever the count; those past it hold the value computeBounds
    // gave them.
    for (int i = 1; i <= RangMaxRanges; ++i) {
        s.number(i + 10, 5, table.lower(i), 2, always);
        s.number(i + 10, 6, table.upper(i), 2, always);
    }
    return s.finish();
}

} // namespace svod
