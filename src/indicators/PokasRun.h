#pragma once
// The runs of the indicator window: one indicator for one year, for the shown year and the
// year before ("за 2 года"), or as a dynamic series over a period that may pass from one
// indicator to its continuation; batches of marked rows and of marked indicators, gathered
// in one spreadsheet. Also the indicator list, the row choice's rows and the rank column.
//
// No window: the row choice, the column choice, the result window and the batch output are
// hooks that the window (or a test) supplies.

#include "indicators/PokasCompute.h"
#include "indicators/PokasFormat.h"
#include "indicators/PokasStore.h"
#include "svod/RankTable.h"

#include <functional>
#include <memory>
#include <optional>

namespace indicators {

// What the result window, the printout and the spreadsheet show of one run.
struct PokasResult
{
    QST entry; // as listed: the first link of a series
    Breakdown breakdown = Breakdown::Rows;
    int year = 0; // the shown year
    bool twoYears = false;
    std::vector<int> seriesYears; // the years of a series, at most 20; empty otherwise
    int chosenColumn = 0;         // of a series
    QString chosenPicture;
    QString chosenTitle;
    PokasColumns columns;
    std::array<QString, MaxColumns> titles; // the column titles, or the years of a series
    int columnCount = 0;                    // indicator columns, or the years of a series
    std::vector<QTAB> rows;
    QS chosenRow;     // breakdowns 1, 3, 4, 5
    QString rowTitle; // the row of a batch of marked rows
    QString selectionTitle;
    QString windowTitle;
    std::vector<ListColumn> listColumns;

    bool isSeries() const { return !seriesYears.empty(); }
    // Cells a row holds: the columns (twice in two-year mode) or the years, at most 50.
    int cells() const;
};

// The switches and the period of the indicator window.
struct PokasRunOptions
{
    Breakdown breakdown = Breakdown::Rows;
    bool twoYears = false;
    bool series = false;
    int year1 = 1996; // the period of a series; a run may move it to the indicator's years
    int year2 = 0;
};

// The row choice: one chosen row, or the rows marked for a batch.
struct RowChoice
{
    std::vector<QS> rows;
    bool marked = false;    // "печать показателей по отмеченным строкам"
    bool skipEmpty = false; // "Пустые в Excel не выгружать"
};

// The column choice of a series; column 0 = none chosen.
struct ColumnChoice
{
    int column = 0;
    QString picture;
    QString title;
};

// Where the results of a batch go, one below the other.
class PokasBatchOutput
{
public:
    virtual ~PokasBatchOutput() = default;
    virtual void put(const PokasResult& result, bool skipEmptyRows) = 0;
    virtual void finish() = 0;
};

struct PokasRunHooks
{
    std::function<RowChoice(const std::vector<QS>& rows, const QST& entry)> chooseRows;
    std::function<ColumnChoice(const QST& entry)> chooseColumn;
    std::function<void(PokasResult& result)> show;
    std::function<std::unique_ptr<PokasBatchOutput>()> batchOutput;
};

// What the consolidation choice handed over, and where the data lie.
struct PokasContext
{
    QString programFolder;
    int form = 0; // of the consolidation choice
    int year = 0; // handed over
    PokasSelection selection;
    QString selectionTitle;
};

// One computed year of a series and the link that computes it.
struct SeriesYear
{
    int year = 0;
    QST link;
};
// The years of a series: from year1 (raised to the first link's first year unless kept)
// to year2 (lowered to its last year when it has no continuation), following the
// continuations past each link's last year. A missing continuation or one already used
// ends the series at the year before, with a note; more than 20 years are cut to 20.
std::vector<SeriesYear> planSeries(const QST& first, int& year1, int& year2,
                                   const std::function<std::optional<QST>(int)>& lookup, bool keepYear1,
                                   PokasNotes& notes);

// The indicator list from the catalogue (`FillPokasList`): the indicators valid in the
// shown year, or overlapping the period of a series, where only the first link of each
// chain stays; with marking only those computable in the breakdown; sorted by form and name.
std::vector<QST> FillPokasList(const std::vector<QST>& catalogue, const PokasRunOptions& options,
                               int shownYear, bool marking, PokasNotes& notes);

// The indicator of the catalogue whose continuation is `id` (the first in catalogue order).
std::optional<QST> predecessorOf(const std::vector<QST>& catalogue, int id);

// The rows of the row choice: the form rows of the indicator's table in row-number order
// (not for SM 7), then the .MDS rows.
std::vector<QS> pokasRowChoices(const PokasDefinition& definition, const YearRows& rows);

// The result window's title text.
QString resultTitle(const PokasResult& result);

// The cell a clicked list column (1-based) ranks, with the picture and title of its value;
// nothing for the "N" and name columns or past the cells.
struct RankColumn
{
    int cell = 0; // 1-based result cell
    QString picture;
    QString title;
};
std::optional<RankColumn> rankColumn(const PokasResult& result, int clickedListColumn);
// The value a cell ranks with: a fraction counts as 0; otherwise at most two decimals, cut.
platform::Decimal rankValue(const QString& cell);
// "Ранг" over a rank column: every row's `QTAB:RANG` takes its cell's rank value, and the rank
// table gets the names, the district codes (breakdown 1 only) and the totals.
svod::RangSource pokasRangSource(PokasResult& result, const RankColumn& column);

class PokasRunner
{
public:
    PokasRunner(PokasStore& store, const PokasReference& reference, PokasContext context,
                PokasRunHooks hooks);

    // "Ok" without the batch check: one indicator, its result shown.
    void run(const QST& entry, PokasRunOptions& options, PokasNotes& notes);
    // "Печать нескольких показателей": every marked indicator of the list into one sheet.
    void runMarked(const std::vector<QST>& list, PokasRunOptions& options, PokasNotes& notes);

    // One result without asking anything: the chosen row and (series) column given.
    std::optional<PokasResult> compute(const QST& entry, PokasRunOptions& options, const QS& chosenRow,
                                       const ColumnChoice& column, bool keepYear1, PokasNotes& notes);

    // The columns kept from run to run (a column without a GrafaP record keeps its picture).
    PokasColumns& columns() { return m_columns; }

private:
    enum class Mode { Show, Batch };
    void runOne(const QST& entry, PokasRunOptions& options, const ColumnChoice& column, Mode mode,
                PokasBatchOutput* output, PokasNotes& notes);
    std::optional<PokasResult> prepare(const QST& entry, const PokasRunOptions& options, const QS& chosenRow,
                                       PokasDefinition& def, PokasNotes& notes);
    YearSums sumsOf(const PokasDefinition& def, Breakdown breakdown, int year, const QS& chosenRow,
                    bool withYearBefore, std::vector<QTAB>* rows, PokasNotes& notes);
    void computeSingle(PokasResult& r, const PokasDefinition& def, PokasNotes& notes);
    void computeTwoYears(PokasResult& r, PokasNotes& notes);
    void computeSeries(PokasResult& r, const PokasDefinition& first, PokasRunOptions& options, bool keepYear1,
                       PokasNotes& notes);
    Breakdown breakdownFor(const QST& entry, Breakdown chosen) const;

    PokasStore& m_store;
    const PokasReference& m_reference;
    PokasContext m_context;
    PokasRunHooks m_hooks;
    PokasColumns m_columns;
};

} // namespace indicators
