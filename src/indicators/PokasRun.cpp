/*
 * Runs indicators and builds their results. A run is checked, then the hooks are asked for a row
 * or a series column, and compute builds one PokasResult. compute calls prepare, then either
 * computeSeries or computeSingle, and computeTwoYears follows computeSingle when two years are
 * asked. Each of these gets its per-year sums through sumsOf. The result then goes to the show
 * hook or to a batch output. m_columns carries the column pictures from run to run: prepare
 * reloads them into it and copies them into each result. The free functions build the indicator
 * list, follow continuation chains into a series plan, list the row choices and prepare ranking.
 */
#include "indicators/PokasRun.h"

#include "platform/Messages.h"
#include "shell/SelectListTables.h"

#include <algorithm>
#include <set>

namespace indicators {

using shell::cutRight;

namespace {

const QString NotEntered = QStringLiteral("показатель не введен");

// Linear search by COD. The pointer it returns is valid only until `rows` grows, so callers use it
// before any push_back.
QTAB* rowWithCode(std::vector<QTAB>& rows, int code)
{
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const QTAB& q) { return q.COD == code; });
    return it == rows.end() ? nullptr : &*it;
}

// `column` is 1-based, so column 1 reads DATA[0]. A code absent from the sums is formatted as the
// value 0 rather than left blank.
QString cellOf(const YearSums& sums, int code, int column, const QString& picture, bool adaptive, bool series)
{
    const auto acc = sums.rows.find(code);
    const double v = acc == sums.rows.end() ? 0 : acc->second.DATA[column - 1];
    return pokasCellText(v, sums.fractionAt(code, column), picture, adaptive, series);
}

void sortByOrder(std::vector<QTAB>& rows)
{
    // Stable, so rows with the same NUMBER keep the order in which they were added.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const QTAB& a, const QTAB& b) { return a.NUMBER < b.NUMBER; });
}

// The rows of a year before the shown one, in the rows breakdown: named from that year.
QTAB rowOfYearBefore(int code, const YearRows& before)
{
    QTAB q;
    q.COD = code;
    if (const dict::stroka* s = before.find(code)) {
        q.REG = strokaRowName(*s);
        // The '*' prefix marks the code in CODSTR as taken from the year before.
        q.CODSTR = QLatin1Char('*') + cutRight(s->CODSTR);
        q.NUMBER = s->NUMBER;
    } else {
        // A code missing from the year-before rows gets a placeholder name built from the code.
        // NUMBER 999 places it after every row numbered below 999 once sortByOrder runs.
        q.REG = QStringLiteral("?стр.") + QString::number(code);
        q.CODSTR = QStringLiteral("*");
        q.NUMBER = 999;
    }
    return q;
}

// A chain of continuations that comes back to a link it has passed.
QString cycleNote(const std::vector<int>& chain, int again)
{
    // For a chain {5, 8} that comes back to 5, the note lists 5 → 8 → 5.
    QStringList ids;
    for (int id : chain)
        ids << QString::number(id);
    ids << QString::number(again);
    return QStringLiteral("Ошибка в конструкторе: цепочка продолжений замкнута (%1)")
        .arg(ids.join(QStringLiteral(" → ")));
}

bool isInstitutions(Breakdown b)
{
    return b == Breakdown::Institutions || b == Breakdown::LegalEntities;
}

} // namespace

int PokasResult::cells() const
{
    // In two-year mode each indicator column takes two cells. For example, 30 columns give 60
    // cells, which are then capped at CellColumns.
    return std::min(twoYears ? 2 * columnCount : columnCount, CellColumns);
}

std::vector<SeriesYear> planSeries(const QST& first, int& year1, int& year2,
                                   const std::function<std::optional<QST>(int)>& lookup, bool keepYear1,
                                   PokasNotes& notes)
{
    // With keepYear1 the caller's start year stands, even if it lies before the first link's first
    // year.
    if (!keepYear1)
        year1 = std::max(year1, first.YEAR1);
    // Only an indicator with no continuation bounds the period end. A chained one lets the loop
    // walk past its last year.
    if (first.TWO == 0)
        year2 = std::min(year2, first.YEAR2);
    std::vector<SeriesYear> plan;
    QST link = first;
    std::vector<int> chain = {first.UNICODT};
    for (int y = year1; y <= year2; ++y) {
        // The first year always uses the first link. A later year switches to the continuation
        // once it passes the current link's YEAR2. For example, with a first link covering
        // 2000–2004 and a continuation covering 2005–2010, years 2000–2004 use the first link and
        // 2005 on use the continuation.
        if (y > year1 && y > link.YEAR2) {
            std::optional<QST> next;
            // A link whose TWO is 0 leaves `next` empty with no note, so the series simply ends at
            // its last year.
            if (link.TWO != 0 && !(next = lookup(link.TWO)))
                notes.add(QStringLiteral("Ошибка в конструкторе ") + QString::number(link.TWO));
            // A continuation already in the chain would loop forever, so it is treated like a
            // missing one.
            if (next && std::find(chain.begin(), chain.end(), next->UNICODT) != chain.end()) {
                notes.add(cycleNote(chain, next->UNICODT));
                next.reset();
            }
            if (!next) {
                // year2 is a reference, so the shortened end reaches the caller's options.
                year2 = y - 1;
                break;
            }
            link = *next;
            chain.push_back(link.UNICODT);
        }
        plan.push_back({y, link});
    }
    // For example, if MaxSeriesYears is 20, a plan of 2000–2024 keeps 2000–2019. year2 then
    // follows the last kept year.
    if (plan.size() > std::size_t(MaxSeriesYears)) {
        notes.add(QStringLiteral("В динамическом ряду не больше %1 лет: показаны %2-%3 гг. из %4-%5")
                      .arg(MaxSeriesYears)
                      .arg(year1)
                      .arg(year1 + MaxSeriesYears - 1)
                      .arg(year1)
                      .arg(year2));
        plan.resize(MaxSeriesYears);
        year2 = plan.back().year;
    }
    return plan;
}

std::vector<QST> FillPokasList(const std::vector<QST>& catalogue, const PokasRunOptions& options,
                               int shownYear, bool marking, PokasNotes& notes)
{
    std::vector<QST> list;
    for (const QST& e : catalogue) {
        // With marking, TYPE 2 indicators are left out of the districts and institution
        // breakdowns. TYPE 1 indicators are left out of the rows breakdown, matching the refusal
        // in run.
        if (marking && e.TYPE == 2 &&
            (options.breakdown == Breakdown::Districts || options.breakdown == Breakdown::Institutions ||
             options.breakdown == Breakdown::LegalEntities))
            continue;
        if (marking && e.TYPE == 1 && options.breakdown == Breakdown::Rows)
            continue;
        // A series keeps any indicator whose years overlap the period. For example, 2000–2004
        // overlaps 2003–2010. A single run keeps only indicators that contain the shown year.
        const bool valid = options.series ? e.YEAR1 <= options.year2 && e.YEAR2 >= options.year1
                                          : e.YEAR1 <= shownYear && shownYear <= e.YEAR2;
        if (valid)
            list.push_back(e);
    }
    if (options.series) {
        // Sorting by first year visits earlier links first, so a continuation is already in
        // `dropped` when the loop reaches it as a possible start.
        std::stable_sort(list.begin(), list.end(),
                         [](const QST& a, const QST& b) { return a.YEAR1 < b.YEAR1; });
        std::set<int> dropped;
        for (const QST& start : list) {
            if (start.TWO == 0 || dropped.count(start.UNICODT))
                continue;
            // Only the first link of a chain is listed; a chain that comes back ends there.
            std::vector<int> walked = {start.UNICODT};
            for (int next = start.TWO; next != 0;) {
                const auto it =
                    std::find_if(list.begin(), list.end(), [&](const QST& e) { return e.UNICODT == next; });
                // The walk follows links only within this filtered list. A continuation outside it
                // ends the chain without a note.
                if (it == list.end())
                    break;
                if (std::find(walked.begin(), walked.end(), next) != walked.end()) {
                    notes.add(cycleNote(walked, next));
                    break;
                }
                walked.push_back(next);
                // Every link after the start is removed from the list. The start stays unless an
                // earlier chain reaches it.
                dropped.insert(next);
                next = it->TWO;
            }
        }
        list.erase(
            std::remove_if(list.begin(), list.end(), [&](const QST& e) { return dropped.count(e.UNICODT); }),
            list.end());
    }
    // The final order is by form, then name. It is stable, so entries with the same form and name
    // keep their year order.
    std::stable_sort(list.begin(), list.end(), [](const QST& a, const QST& b) {
        return std::tie(a.CODFORM, a.NAME) < std::tie(b.CODFORM, b.NAME);
    });
    return list;
}

// Returns a copy of the first catalogue entry whose TWO is `id`, or nothing if none has it.
std::optional<QST> predecessorOf(const std::vector<QST>& catalogue, int id)
{
    for (const QST& e : catalogue)
        if (e.TWO == id)
            return e;
    return std::nullopt;
}

std::vector<QS> pokasRowChoices(const PokasDefinition& definition, const YearRows& rows)
{
    std::vector<QS> out;
    // SM 7 offers no form rows, only the .MDS rows if the entry uses them.
    if (definition.entry.SM != 7)
        for (const dict::stroka* s : rows.ofTable(definition.own.table)) {
            QS q;
            q.CODSTR = cutRight(s->CODSTR);
            q.POL = s->POL.trimmed();
            q.MKB = cutRight(s->CODMKB);
            q.NAME = cutRight(s->NAME);
            q.CODNAS = s->CODNAS;
            q.UNICOD = s->UNICOD;
            out.push_back(q);
        }
    if (definition.entry.usesMds())
        for (const MdsLine& m : definition.mds) {
            QS q;
            q.CODSTR = m.CODSTR;
            q.NAME = m.NAME;
            q.CODNAS = m.CODNAS;
            q.UNICOD = m.code;
            // MDIV 1 tells an .MDS row apart from a form row, whose MDIV is left at its default.
            // Its UNICOD is the .MDS line's code.
            q.MDIV = 1;
            out.push_back(q);
        }
    return out;
}

QString resultTitle(const PokasResult& r)
{
    const QS& row = r.chosenRow;
    QString t = cutRight(r.entry.NAME) + QLatin1Char(':') + cutRight(row.NAME);
    // The rows breakdown omits POL and ends the title with the row's MKB, then the selection
    // title.
    if (r.breakdown == Breakdown::Rows)
        return t + QLatin1Char(' ') + cutRight(row.MKB) + QLatin1Char(' ') + cutRight(r.selectionTitle);
    // For example, entry "A", row "B", POL "m" and MKB "X" give "A:B (m X). " followed by the
    // selection title.
    if (!row.POL.trimmed().isEmpty())
        t += QStringLiteral(" (") + row.POL.trimmed() + QLatin1Char(' ') + cutRight(row.MKB) +
             QStringLiteral("). ");
    else
        t += QLatin1Char(' ') + cutRight(row.MKB) + QStringLiteral(". ");
    return t + cutRight(r.selectionTitle);
}

std::optional<RankColumn> rankColumn(const PokasResult& r, int clickedListColumn)
{
    // The first two list columns are not cells, so list column 3 is cell 1.
    const int k = clickedListColumn - 2;
    if (k < 1 || k > r.cells())
        return std::nullopt;
    RankColumn c;
    c.cell = k;
    if (r.isSeries()) {
        bool adaptive = false;
        splitColumnFormat(r.chosenPicture, c.picture, adaptive);
        c.title = r.titles[k - 1];
    } else if (r.twoYears) {
        const int column = (k + 1) / 2;
        c.picture = r.columns.picture[column - 1];
        c.title =
            QString::number(k % 2 ? r.year - 1 : r.year) + QStringLiteral("г. ") + r.columns.NAME[column - 1];
    } else {
        c.picture = r.columns.picture[k - 1];
        c.title = r.columns.NAME[k - 1];
    }
    return c;
}

platform::Decimal rankValue(const QString& cell)
{
    QString t = cell.trimmed();
    // A cell that cellValue rejects ranks as a default Decimal.
    if (!cellValue(t))
        return platform::Decimal(); // a fraction or no number
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    // Keeps the point and two digits, cutting without rounding. For example, "12,3456" becomes
    // "12.34".
    if (point >= 0)
        t.truncate(point + 3);
    bool ok = false;
    const platform::Decimal d = platform::Decimal::parse(t, &ok);
    return ok ? d : platform::Decimal();
}

svod::RangSource pokasRangSource(PokasResult& r, const RankColumn& column)
{
    svod::RangSource s;
    s.districts = r.breakdown == Breakdown::Districts;
    s.year = r.year;
    s.title = r.windowTitle;
    // Only the first 10 characters of the picture go to the rank table.
    s.picture = column.picture.left(10);
    s.columnTitle = column.title;
    for (QTAB& q : r.rows) {
        // Writes RANG into the result's own rows, which is why the result is taken non-const.
        q.RANG = rankValue(q.DATA[std::size_t(column.cell - 1)]);
        // Without codes the totals are known by their order keys.
        const bool total = q.NUMBER == svod::RangTotalInstitution || q.NUMBER == svod::RangRegionCode;
        s.rows.push_back({q.REG, QString(), QString(), q.NUMBER, total, q.RANG});
    }
    return s;
}

// The store and reference are held by reference and must outlive the runner.
PokasRunner::PokasRunner(PokasStore& store, const PokasReference& reference, PokasContext context,
                         PokasRunHooks hooks)
    : m_store(store), m_reference(reference), m_context(std::move(context)), m_hooks(std::move(hooks))
{
}

Breakdown PokasRunner::breakdownFor(const QST& entry, Breakdown chosen) const
{
    // TYPE 2 and above are always computed in the rows breakdown, whatever was chosen.
    return entry.TYPE >= 2 ? Breakdown::Rows : chosen;
}

void PokasRunner::run(const QST& entry, PokasRunOptions& options, PokasNotes& notes)
{
    // An id below 1 means no indicator is chosen.
    if (entry.UNICODT < 1) {
        platform::message(QStringLiteral("Выберите показатель."));
        return;
    }
    if (entry.TYPE == 1 && options.breakdown == Breakdown::Rows) {
        platform::message(QStringLiteral(
            "Данный показатель считается только в разрезе \"РАЙОНОВ\" и \"ЛПУ\"|Выберите разрез."));
        return;
    }
    ColumnChoice column;
    if (options.series) {
        column = m_hooks.chooseColumn(entry);
        // Column 0 means the column choice was cancelled, so nothing runs.
        if (column.column == 0)
            return;
    }
    runOne(entry, options, column, Mode::Show, nullptr, notes);
}

void PokasRunner::runMarked(const std::vector<QST>& list, PokasRunOptions& options, PokasNotes& notes)
{
    // One output collects every marked indicator, and finish is called once after the loop, even
    // if no indicator ran.
    std::unique_ptr<PokasBatchOutput> output = m_hooks.batchOutput();
    for (const QST& entry : list) {
        if (!entry.MARK || entry.UNICODT < 1)
            continue;
        ColumnChoice column;
        if (options.series) {
            // This changes the caller's options: series runs in a batch never use two-year mode.
            options.twoYears = false;
            column = m_hooks.chooseColumn(entry);
            // A cancelled column choice skips only this indicator.
            if (column.column == 0)
                continue;
        }
        runOne(entry, options, column, Mode::Batch, output.get(), notes);
    }
    output->finish();
}

void PokasRunner::runOne(const QST& entry, PokasRunOptions& options, const ColumnChoice& column, Mode mode,
                         PokasBatchOutput* output, PokasNotes& notes)
{
    // The definition decides whether a row must be chosen. compute loads it again for the run
    // itself.
    const PokasDefinition def = m_store.definition(entry, notes);
    if (!def.formula.hasTerms()) {
        notes.add(NotEntered);
        return;
    }
    QS chosen;
    // A row is asked for only outside the rows breakdown and only when the definition names no row
    // of its own.
    if (breakdownFor(entry, options.breakdown) != Breakdown::Rows && def.own.row == 0) {
        // The choices come from the shown year's rows of the definition's form.
        const YearRows rows =
            readYearRows(SetYearFileNames(m_context.programFolder, m_context.year), def.own.form, notes);
        const RowChoice choice = m_hooks.chooseRows(pokasRowChoices(def, rows), entry);
        if (choice.marked) {
            // When runOne is called on its own, marked rows get a private output that is finished
            // here. Inside a batch they join the batch's output.
            std::unique_ptr<PokasBatchOutput> own = output ? nullptr : m_hooks.batchOutput();
            PokasBatchOutput* out = output ? output : own.get();
            for (const QS& row : choice.rows) {
                // Each row works on a copy of the options, because planSeries may lower year2 and
                // that must not shorten the next row's period. keepYear1 is passed as true, so
                // year1 is not raised either.
                PokasRunOptions each = options;
                if (std::optional<PokasResult> r = compute(entry, each, row, column, true, notes)) {
                    r->rowTitle = row.NAME;
                    out->put(*r, choice.skipEmpty);
                }
            }
            if (own)
                own->finish();
            return;
        }
        // An empty choice leaves the default QS as the chosen row.
        if (!choice.rows.empty())
            chosen = choice.rows.front();
    }
    std::optional<PokasResult> r = compute(entry, options, chosen, column, false, notes);
    if (!r)
        return;
    // Notes are shown before the result window.
    if (mode == Mode::Show) {
        // What the run met is told as it goes: before its result, not after that is closed.
        notes.show();
        m_hooks.show(*r);
    } else
        output->put(*r, false);
}

std::optional<PokasResult> PokasRunner::compute(const QST& entry, PokasRunOptions& options,
                                                const QS& chosenRow, const ColumnChoice& column,
                                                bool keepYear1, PokasNotes& notes)
{
    PokasDefinition def = m_store.definition(entry, notes);
    std::optional<PokasResult> r = prepare(entry, options, chosenRow, def, notes);
    if (!r)
        return r;
    // A series replaces the column pictures with the one chosen column and replaces the titles
    // with years.
    if (options.series) {
        r->chosenColumn = column.column;
        r->chosenPicture = column.picture;
        r->chosenTitle = column.title;
        computeSeries(*r, def, options, keepYear1, notes);
    } else {
        computeSingle(*r, def, notes);
        if (r->twoYears)
            computeTwoYears(*r, notes);
    }
    r->windowTitle = resultTitle(*r);
    r->listColumns =
        BuildQtabFormat(r->breakdown, r->columns, r->columnCount, r->seriesYears, r->twoYears, r->year);
    // A stored format is applied only to a plain single-year result.
    if (!r->isSeries() && !r->twoYears)
        r->listColumns = applyStoredFormat(r->listColumns, m_store.storedFormat(entry.UNICODT));
    return r;
}

std::optional<PokasResult> PokasRunner::prepare(const QST& entry, const PokasRunOptions& options,
                                                const QS& chosenRow, PokasDefinition& def, PokasNotes& notes)
{
    if (!def.formula.hasTerms()) {
        notes.add(NotEntered);
        return std::nullopt;
    }
    PokasResult r;
    r.entry = entry;
    r.breakdown = breakdownFor(entry, options.breakdown);
    r.year = m_context.year;
    // Two-year mode is ignored in a series.
    r.twoYears = options.twoYears && !options.series;
    r.chosenRow = chosenRow;
    r.selectionTitle = m_context.selectionTitle;
    // Loads the pictures into the kept m_columns first, so a column with no record keeps the
    // picture from an earlier run.
    m_store.loadPictures(entry, m_columns);
    r.columns = m_columns;
    r.titles = m_columns.NAME;
    // The column count comes from the entry's A. computeSeries later replaces it with the number
    // of years.
    r.columnCount = entry.A;
    return r;
}

YearSums PokasRunner::sumsOf(const PokasDefinition& def, Breakdown breakdown, int year, const QS& chosenRow,
                             bool withYearBefore, std::vector<QTAB>* rows, PokasNotes& notes)
{
    const YearFiles files = SetYearFileNames(m_context.programFolder, year);
    // A year without its folder has nothing to sum: its cells stay empty, the run goes on.
    if (!hasYearFolder(files, notes)) {
        if (rows)
            rows->clear();
        return YearSums{};
    }
    const YearRows strokaRows = readYearRows(files, def.own.form, notes);
    YearRows before;
    // The year-before rows are read only in the rows breakdown. Otherwise `previous` points to an
    // empty YearRows when withYearBefore is set.
    if (withYearBefore && breakdown == Breakdown::Rows)
        before = readYearRows(SetYearFileNames(m_context.programFolder, year - 1), def.own.form, notes);
    TableReportSource reports(files, notes);
    PokasYearInput in;
    in.definition = &def;
    in.breakdown = breakdown;
    in.selection = &m_context.selection;
    in.reference = &m_reference;
    in.chosen = chosenRow;
    in.reports = &reports;
    in.rows = &strokaRows;
    // `in` points to locals of this call, so resultRows must be built here, before they go out of
    // scope.
    in.previous = withYearBefore ? &before : nullptr;
    YearSums sums = computeYear(in, notes);
    if (rows)
        *rows = resultRows(in, sums, notes);
    return sums;
}

void PokasRunner::computeSingle(PokasResult& r, const PokasDefinition& def, PokasNotes& notes)
{
    const YearSums sums = sumsOf(def, r.breakdown, r.year, r.chosenRow, r.twoYears, &r.rows, notes);
    // Two-year mode leaves half the cells for the year before. The shown year's column c goes to
    // cell 2c, so c=3 fills cell 6.
    const int columns = std::min(r.columnCount, r.twoYears ? CellColumns / 2 : CellColumns);
    for (QTAB& q : r.rows)
        for (int c = 1; c <= columns; ++c)
            PutQtabCell(q, r.twoYears ? 2 * c : c,
                        cellOf(sums, q.COD, c, r.columns.picture[c - 1], r.columns.adaptive[c - 1], false));
}

void PokasRunner::computeTwoYears(PokasResult& r, PokasNotes& notes)
{
    QST link = r.entry;
    // If the indicator starts in the shown year, the year before is computed by its predecessor,
    // the catalogue entry whose continuation it is.
    if (link.YEAR1 == r.year)
        if (std::optional<QST> before = predecessorOf(m_store.catalogue(m_context.form, notes), link.UNICODT))
            link = *before;
    const PokasDefinition def = m_store.definition(link, notes);
    const int y = r.year - 1;
    const YearSums sums = sumsOf(def, r.breakdown, y, r.chosenRow, false, nullptr, notes);
    YearRows before;
    if (r.breakdown == Breakdown::Rows)
        before = readYearRows(SetYearFileNames(m_context.programFolder, y), def.own.form, notes);
    // The year before fills the odd cells 2c−1. A row present only in the shown year keeps its odd
    // cells empty.
    const int columns = std::min(r.columnCount, CellColumns / 2);
    for (const auto& entry : sums.rows) {
        const int code = entry.first;
        QTAB* q = rowWithCode(r.rows, code);
        if (!q) {
            // A code found only in the year before gets a new row. In the rows breakdown that row
            // is named from the year before; otherwise it is blank apart from its code.
            r.rows.push_back(r.breakdown == Breakdown::Rows ? rowOfYearBefore(code, before) : QTAB{});
            q = &r.rows.back();
            q->COD = code;
        }
        for (int c = 1; c <= columns; ++c)
            PutQtabCell(*q, 2 * c - 1,
                        cellOf(sums, code, c, r.columns.picture[c - 1], r.columns.adaptive[c - 1], false));
    }
    // New rows were appended at the end, so the rows breakdown is re-sorted by NUMBER.
    if (r.breakdown == Breakdown::Rows)
        sortByOrder(r.rows);
    if (isInstitutions(r.breakdown)) {
        FillQtabUchNames(r.rows, m_reference, notes);
        if (QTAB* total = rowWithCode(r.rows, InstitutionTotal))
            total->CODSTR = QStringLiteral("Я");
    }
}

void PokasRunner::computeSeries(PokasResult& r, const PokasDefinition& first, PokasRunOptions& options,
                                bool keepYear1, PokasNotes& notes)
{
    // planSeries writes the possibly moved period back into options.
    const std::vector<SeriesYear> plan = planSeries(
        r.entry, options.year1, options.year2, [this](int id) { return m_store.entry(id); }, keepYear1,
        notes);
    QString picture;
    bool adaptive = false;
    // The chosen column's format is split once and used for every year.
    splitColumnFormat(r.chosenPicture, picture, adaptive);
    const int column = r.chosenColumn;
    r.rows.clear();
    for (std::size_t i = 0; i < plan.size(); ++i) {
        // The first year reuses the definition compute already loaded. Later years load the
        // definition of their link.
        const PokasDefinition def = i == 0 ? first : m_store.definition(plan[i].link, notes);
        r.seriesYears.push_back(plan[i].year);
        // The title is set even for a year that is skipped below, so every planned year keeps its
        // place. For example, 2001 becomes "2001г.".
        r.titles[i] = QString::number(plan[i].year) + QStringLiteral("г.");
        // Only the rows breakdown skips a year without a formula. The other breakdowns still sum
        // it.
        if (r.breakdown == Breakdown::Rows && !def.formula.hasTerms()) {
            notes.add(NotEntered);
            continue;
        }
        std::vector<QTAB> rows;
        const YearSums sums = sumsOf(def, r.breakdown, plan[i].year, r.chosenRow, false, &rows, notes);
        // Rows are merged by code across years: a code first seen in a later year is added with
        // empty cells for the years before it.
        for (QTAB& q : rows) {
            const QString text = cellOf(sums, q.COD, column, picture, adaptive, true);
            QTAB* have = rowWithCode(r.rows, q.COD);
            if (!have) {
                r.rows.push_back(q);
                have = &r.rows.back();
            }
            // Year i of the plan fills cell i+1.
            PutQtabCell(*have, int(i) + 1, text);
        }
    }
    r.columnCount = int(plan.size());
    // Clears the titles left over from the column names beyond the last year.
    for (std::size_t i = plan.size(); i < r.titles.size(); ++i)
        r.titles[i].clear();
    if (isInstitutions(r.breakdown))
        FillQtabUchNames(r.rows, m_reference, notes);
    if (r.breakdown == Breakdown::Rows)
        sortByOrder(r.rows);
}

} // namespace indicators
