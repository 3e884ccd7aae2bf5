/*
 * Sums the chosen cells of report data over institutions into the rows of a breakdown.
 * ComputeDesignReport numbers the cells and groups them by year, form and row, so that each row
 * key of each report file is read in one scan through a DesignSource; FileSource is the one that
 * reads the year folders. Each record passes RecordFilter, and its non-zero values go into Sums
 * under the breakdown's row key. With more cells than DesignWindowCells the sums stay sparse and
 * FillBigReportNames names them. Otherwise the dense rows are named and get a total row; the
 * institution breakdowns may also be folded into legal entities and given group totals by
 * AddGroupTotals.
 */
#include "svod/DesignCompute.h"

#include "data/Reports.h"
#include "data/YearFiles.h"
#include "platform/Table.h"
#include "platform/TableBulkRead.h"
#include "shell/SelectListTables.h"

#include <QStringList>
#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

using platform::Decimal;
using shell::cutRight;

namespace svod {

namespace {

// The longest chain of earlier codes AddOldUchCodes follows from one institution. A longer chain
// is reported and cut off, which also ends a chain whose codes point back into each other.
constexpr int MaxEarlierCodes = 12;

// Converts a directory decimal to an int through its value at scale 0.
int toInt(Decimal d)
{
    return int(d.toScaled(0));
}

// Null when `boln` has no such code. The pointer points into the directory's map, so it stays
// usable only while that map is not changed.
const dict::boln* findBoln(const SwodDirectory& directory, int code)
{
    const auto it = directory.boln.find(code);
    return it == directory.boln.end() ? nullptr : &it->second;
}

// The parent legal entity of an institution (characters 3 to 7 of `BOL:S`), 0 for none.
int legalEntityOf(const dict::boln& b)
{
    QS q;
    fillFromBoln(q, b);
    return q.WHOD;
}

// An empty name for a district the directory does not have; names are trimmed on the right.
QString districtName(const SwodDirectory& directory, int district)
{
    const auto it = directory.districts.find(district);
    return it == directory.districts.end() ? QString() : cutRight(it->second);
}

// UnknownKindKey is the row key rowKey gives institutions missing from `boln`, so that row shows
// UnknownInstitution. Any other kind the directory lacks gets an empty name.
QString kindName(const SwodDirectory& directory, int kind)
{
    if (kind == UnknownKindKey)
        return UnknownInstitution;
    const auto it = directory.kinds.find(kind);
    return it == directory.kinds.end() ? QString() : cutRight(it->second);
}

// The institution's name in the result: "*" after it for an attached village.
QString institutionName(const dict::boln& b)
{
    return b.SEL == 3 ? cutRight(b.NAZV) + QLatin1Char('*') : cutRight(b.NAZV);
}

// Adds element by element; `into` must be at least as long as `values`.
void addInto(std::vector<Decimal>& into, const std::vector<Decimal>& values)
{
    for (std::size_t c = 0; c < values.size(); ++c)
        into[c] += values[c];
}

// Which records are summed: the selection, or the region code as a sum filter, the
// city/village flag and the kinds.
class RecordFilter
{
public:
    // Copies the codes and kinds into hash sets for the per-record tests. The filter keeps
    // references to the filters, the directory and the diagnostics, so all three must outlive it.
    // Legal mode, set by the hand-off's legal-entity flag or by the legal-entity breakdown, makes
    // a unit's kind be judged by its parent entity.
    RecordFilter(const DesignFilters& f, Breakdown breakdown, const SwodDirectory& directory,
                 platform::Diagnostics& diagnostics)
        : m_f(f), m_directory(directory), m_diagnostics(diagnostics), m_codes(f.codes.begin(), f.codes.end()),
          m_kinds(f.kinds.begin(), f.kinds.end()),
          m_legalMode(f.legalEntity == 1 || breakdown == Breakdown::LegalEntities)
    {
    }

    // A selection decides alone: only its codes pass, earlier codes included, and region,
    // city/village and kinds are not looked at. Example: region 5, both city and village, no
    // kinds: byBoln is false, so only records with codreg 5 pass and `boln` is never read.
    bool pass(int codreg, int coduch) const
    {
        if (m_f.selection)
            return m_codes.contains(coduch);
        // The city/village flag and the kinds can only be judged from the institution's `boln`
        // record.
        const bool byBoln = m_f.cityVillage != CityVillage::Both || !m_kinds.empty();
        // A region of 0 or below, with no `boln` test, lets every record through without any
        // lookup.
        if (m_f.region <= 0 && !byBoln)
            return true;
        if (!inRegion(codreg, coduch))
            return false;
        if (!byBoln)
            return true;
        // An institution missing from `boln` is rejected, with a message for each of its records
        // that reaches this test.
        const dict::boln* b = findBoln(m_directory, coduch);
        if (!b) {
            m_diagnostics.add(QStringLiteral("нет ЛПУ c OTC:codUch=") + QString::number(coduch));
            return false;
        }
        // City takes only SEL 1; Village takes SEL 2 and above, so attached villages (SEL 3) count
        // as villages.
        if (m_f.cityVillage == CityVillage::City && b->SEL != 1)
            return false;
        if (m_f.cityVillage == CityVillage::Village && b->SEL < 2)
            return false;
        if (m_kinds.empty())
            return true;
        // Only a positive parent code redirects the kind test. A parent that `boln` lacks rejects
        // the record with a message instead of falling back to the unit's own kind.
        if (m_legalMode) {
            if (const int parent = legalEntityOf(*b); parent > 0) {
                b = findBoln(m_directory, parent);
                if (!b) {
                    m_diagnostics.add(QStringLiteral("исправить sub(bol:s,3,5) в codUch=") +
                                      QString::number(coduch));
                    return false;
                }
            }
        }
        return m_kinds.contains(toInt(b->VID));
    }

private:
    // Region groups work by codreg ranges: districts up to 99, cities 100 to 200, municipal up to
    // 200. Category1 instead needs an institution whose S field starts with '3'. Any other value
    // is a single region code that codreg must equal, and a negative value passes everything.
    bool inRegion(int codreg, int coduch) const
    {
        switch (m_f.region) {
        case 0:
            return true;
        case RegionGroup::Districts:
            return codreg <= 99;
        case RegionGroup::Cities:
            return codreg >= 100 && codreg <= 200;
        case RegionGroup::Municipal:
            return codreg <= 200;
        case RegionGroup::Category1: {
            const dict::boln* b = findBoln(m_directory, coduch);
            return b && b->S.startsWith(QLatin1Char('3'));
        }
        default:
            return m_f.region < 0 || codreg == m_f.region;
        }
    }

    const DesignFilters& m_f;
    const SwodDirectory& m_directory;
    platform::Diagnostics& m_diagnostics;
    std::unordered_set<int> m_codes;
    std::unordered_set<int> m_kinds;
    bool m_legalMode;
};

// The cells of one row of one form and year, read in one scan.
struct RowCells
{
    std::vector<int> columns;               // distinct GR, in the order first asked
    std::vector<std::pair<int, int>> cells; // (cell index, position in `columns`)
};
using RowKey = std::tuple<int, int, int>; // year, form, row

// A cell of a damaged slice may name a column that no record has: it sums nothing, and the
// user is told which cell it is.
QString outsideColumnText(const QW& w)
{
    return QStringLiteral("Ячейка ") + QString::number(w.NN) + QStringLiteral(" (") +
           QString::number(w.YEAR) + QStringLiteral(" г., форма ") + QString::number(w.FORMA) +
           QStringLiteral(", строка ") + QString::number(w.UNICODSTR) + QStringLiteral(", графа ") +
           QString::number(w.GR) + QStringLiteral("): ") + outsideColumnReason() +
           QStringLiteral(", ячейка не считается");
}

// The std::map orders the groups by year, form and row, so the rows of one file come one after
// another and FileSource opens each file once. Cells without a value column are reported and
// skipped. The cell index is the cell's position in the list, which is NN-1 after
// ComputeDesignReport's numbering. Example: cells 0 to 2 of one row with GR 3, 7, 3 give columns
// [3, 7] and cells (0,0), (1,1), (2,0).
std::map<RowKey, RowCells> groupCells(const DesignCells& cells, platform::Diagnostics& diagnostics)
{
    std::map<RowKey, RowCells> groups;
    for (int c = 0; c < int(cells.size()); ++c) {
        const QW& w = cells[std::size_t(c)];
        if (!w.hasValueColumn()) {
            diagnostics.add(outsideColumnText(w));
            continue;
        }
        RowCells& g = groups[{w.YEAR, w.FORMA, w.UNICODSTR}];
        auto at = std::find(g.columns.begin(), g.columns.end(), w.GR);
        // A new column goes at the end, since `at` is end() here; the positions of earlier columns
        // are kept.
        if (at == g.columns.end())
            at = g.columns.insert(at, w.GR);
        g.cells.emplace_back(c, int(at - g.columns.begin()));
    }
    return groups;
}

// Where the sums go: the table of up to 120 cells or the sparse result.
class Sums
{
public:
    // cellCount is the length of every row. `sparse` keeps the sums in a hash map keyed by place
    // and cell instead of full rows.
    Sums(int cellCount, bool sparse) : m_cells(cellCount), m_sparse(sparse) {}

    // The place of a row key's row, made when new.
    std::size_t row(int key, int codreg)
    {
        // Places are given in the order keys first appear. In dense mode a new row starts at zero
        // and takes CODREG from the record that made it; later records under the same key do not
        // change it.
        const auto [it, added] = m_index.try_emplace(key, m_keys.size());
        if (added) {
            m_keys.push_back(key);
            if (!m_sparse) {
                QAC r;
                r.CODREG = codreg;
                r.CODUCH = key;
                r.DATA.assign(std::size_t(m_cells), Decimal());
                m_rows.push_back(std::move(r));
            }
        }
        return it->second;
    }
    void add(std::size_t row, int cell, Decimal value)
    {
        // The sparse key is place * cellCount + cell in 64 bits, so large place counts cannot
        // overflow. Example: 200 cells, place 3, cell 17 give key 617.
        if (m_sparse)
            m_values[std::uint64_t(row) * std::uint64_t(m_cells) + std::uint64_t(cell)] += value;
        else
            m_rows[row].DATA[std::size_t(cell)] += value;
    }

    // Stable sort by key; the rows are moved out, so this is meant to be called once.
    DesignResult rows()
    {
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [](const QAC& a, const QAC& b) { return a.CODUCH < b.CODUCH; });
        return std::move(m_rows);
    }
    // One row per key sorted by CODUCH, and one sum for each non-zero value, with the cell turned
    // 1-based. Example: key 617 with 200 cells decodes to the key at place 3 and NN 18. The sums
    // are sorted by institution, then by cell.
    DesignSparse sparse() const
    {
        DesignSparse s;
        for (int key : m_keys) {
            QS_S q;
            q.CODUCH = key;
            s.rows.push_back(q);
        }
        std::sort(s.rows.begin(), s.rows.end(),
                  [](const QS_S& a, const QS_S& b) { return a.CODUCH < b.CODUCH; });
        s.sums.reserve(m_values.size());
        for (const auto& [at, value] : m_values)
            if (!value.isZero())
                s.sums.push_back({m_keys[std::size_t(at / std::uint64_t(m_cells))],
                                  int(at % std::uint64_t(m_cells)) + 1, value});
        std::sort(s.sums.begin(), s.sums.end(), [](const QSUM_S& a, const QSUM_S& b) {
            return a.CODUCH != b.CODUCH ? a.CODUCH < b.CODUCH : a.NN < b.NN;
        });
        return s;
    }

private:
    int m_cells;
    bool m_sparse;
    std::unordered_map<int, std::size_t> m_index;        // row key -> place
    std::vector<int> m_keys;                             // by place
    DesignResult m_rows;                                 // by place, up to 120 cells
    std::unordered_map<std::uint64_t, Decimal> m_values; // (place, cell index)
};

QAC emptyRow(int key, int codreg, int cellCount)
{
    QAC r;
    r.CODUCH = key;
    r.CODREG = codreg;
    r.DATA.assign(std::size_t(cellCount), Decimal());
    return r;
}

// TotalCode in CODREG, VID and SEL marks the total row; UCH holds the number of rows above it.
QAC totalRow(int rowCount, const std::vector<Decimal>& totals)
{
    QAC t;
    t.REG = QStringLiteral("Всего ");
    t.UCH = QString::number(rowCount);
    t.DATA = totals;
    t.CODREG = t.VID = t.SEL = TotalCode;
    return t;
}

std::vector<Decimal> cellTotals(const DesignResult& rows, int cellCount)
{
    std::vector<Decimal> totals(std::size_t(cellCount), Decimal{});
    for (const QAC& r : rows)
        addInto(totals, r.DATA);
    return totals;
}

// The sort is stable, so rows with equal keys keep the order they had.
template <class Key> void sortRows(DesignResult& rows, Key key)
{
    std::stable_sort(rows.begin(), rows.end(), [&](const QAC& a, const QAC& b) { return key(a) < key(b); });
}

auto byRegionKind = [](const QAC& r) { return std::make_tuple(r.CODREG, r.VID, r.UCH); };
auto byKindRegion = [](const QAC& r) { return std::make_tuple(r.VID, r.CODREG, r.UCH); };

// `FillGroupNames` and the total row of the breakdowns 1 and 3.
void finishDistrictsOrKinds(DesignResult& rows, Breakdown breakdown, int cellCount,
                            const SwodDirectory& directory)
{
    // The totals are taken before empty district rows are added; those rows are zero, so the sum
    // is the same. lower_bound relies on the rows being sorted by CODUCH, as Sums::rows leaves
    // them, so each inserted district keeps that order. A row whose code the directory lacks keeps
    // an empty REG.
    const std::vector<Decimal> totals = cellTotals(rows, cellCount);
    if (breakdown == Breakdown::Districts) {
        for (const auto& [code, name] : directory.districts) {
            auto it = std::lower_bound(rows.begin(), rows.end(), code,
                                       [](const QAC& r, int k) { return r.CODUCH < k; });
            if (it == rows.end() || it->CODUCH != code)
                it = rows.insert(it, emptyRow(code, code, cellCount));
            it->REG = cutRight(name);
        }
    } else {
        for (QAC& r : rows)
            r.REG = kindName(directory, r.CODUCH);
    }
    // The count in the total row includes the empty district rows just added.
    rows.push_back(totalRow(int(rows.size()), totals));
}

// Steps of the breakdowns 2, 4 and 5 up to the sub-totals.
void finishInstitutions(DesignResult& rows, Breakdown breakdown, SubTotals subTotals, int cellCount,
                        const SwodDirectory& directory, platform::Diagnostics& diagnostics)
{
    // QU starts with the codes that already have rows, so an entity that has data of its own never
    // gets a second, empty row.
    const bool legalMode = breakdown == Breakdown::LegalEntities || subTotals == SubTotals::LegalEntities;
    std::set<int> QU;
    if (legalMode)
        for (const QAC& r : rows)
            QU.insert(r.CODUCH);
    std::vector<Decimal> totals(std::size_t(cellCount), Decimal{});
    // Only the rows that were there on entry are processed. Entity rows appended below are filled
    // already and stay out of the totals, which is right because they are zero. The index loop
    // survives push_back reallocating the vector.
    const std::size_t present = rows.size();
    for (std::size_t i = 0; i < present; ++i) {
        QAC& r = rows[i];
        r.REG = districtName(directory, r.CODREG);
        addInto(totals, r.DATA);
        r.WHOD = r.CODUCH;
        const dict::boln* b = findBoln(directory, r.CODUCH);
        // An institution missing from `boln` keeps WHOD = CODUCH and its district name. It is
        // still counted in the totals, and in legal mode no entity row is made for it.
        if (!b) {
            diagnostics.add(QStringLiteral("Не найден код ЛПУ ") + QString::number(r.CODUCH));
            continue;
        }
        r.VID = toInt(b->VID);
        r.SEL = b->SEL;
        r.UCH = institutionName(*b);
        // A unit (non-zero parent) takes the parent as WHOD and LEVEL 1. A row without a parent is
        // its own entity and keeps its own kind in VID1.
        if (const int parent = legalEntityOf(*b); parent != 0) {
            r.WHOD = parent;
            r.LEVEL = 1;
        } else {
            r.VID1 = r.VID;
        }
        const int whod = r.WHOD;
        if (!legalMode || QU.contains(whod))
            continue;
        QU.insert(whod);
        // An entity missing from `boln` gets no row. It stays in QU, so it is not looked up again
        // for its other units.
        if (const dict::boln* entity = findBoln(directory, whod)) {
            QAC e = emptyRow(whod, toInt(entity->CODREG), cellCount);
            e.WHOD = whod;
            e.VID = e.VID1 = toInt(entity->VID);
            e.SEL = entity->SEL;
            e.UCH = institutionName(*entity);
            e.REG = districtName(directory, e.CODREG);
            rows.push_back(std::move(e)); // `r` is not used after this
        }
    }
    // For legal-entity sub-totals, units take the kind of their entity in VID1.
    if (subTotals == SubTotals::LegalEntities)
        for (QAC& r : rows)
            if (r.LEVEL == 1)
                if (const dict::boln* entity = findBoln(directory, r.WHOD))
                    r.VID1 = toInt(entity->VID);
    QAC total = totalRow(int(rows.size()), totals);
    total.LEVEL = 3;
    total.WHOD = TotalCode;
    rows.push_back(std::move(total));
    // Sorting by total flag, WHOD and LEVEL puts each entity's own row (LEVEL 0) before its units,
    // and the total row last.
    if (breakdown == Breakdown::LegalEntities) {
        sortRows(rows, [](const QAC& r) { return std::make_tuple(r.isTotal(), r.WHOD, r.LEVEL); });
        // The units are folded into their legal entity's own row. Units whose entity has no
        // row of its own (it is not in `boln`) stay rows of their own, so that the rows add
        // up to the total.
        DesignResult folded;
        // A run is the rows sharing WHOD and total flag. Example: entity 500 with a zero row and
        // units 501 and 502 carrying 3 and 4 give one row 500 carrying 7. An entity row that had
        // data of its own keeps it, and the units are added on top.
        for (std::size_t i = 0; i < rows.size();) {
            std::size_t end = i;
            while (end < rows.size() && rows[end].WHOD == rows[i].WHOD &&
                   rows[end].isTotal() == rows[i].isTotal())
                ++end;
            const auto own =
                std::find_if(rows.begin() + std::ptrdiff_t(i), rows.begin() + std::ptrdiff_t(end),
                             [](const QAC& r) { return r.LEVEL != 1; });
            if (rows[i].isTotal() || own == rows.begin() + std::ptrdiff_t(end)) {
                folded.insert(folded.end(), rows.begin() + std::ptrdiff_t(i),
                              rows.begin() + std::ptrdiff_t(end));
            } else {
                QAC entity = *own;
                for (std::size_t k = i; k < end; ++k)
                    if (rows[k].LEVEL == 1)
                        addInto(entity.DATA, rows[k].DATA);
                folded.push_back(std::move(entity));
            }
            i = end;
        }
        rows = std::move(folded);
    }
    // The final order is by district, then kind, then name.
    sortRows(rows, byRegionKind);
}

// The key of the row a record is summed into: the district, the kind (UnknownKindKey when `boln`
// lacks the institution), or, for any other breakdown, the institution code.
int rowKey(Breakdown breakdown, int codreg, int coduch, const SwodDirectory& directory)
{
    switch (breakdown) {
    case Breakdown::Districts:
        return codreg;
    case Breakdown::Kinds: {
        // An institution that `boln` does not know counts in a row of its own.
        const dict::boln* b = findBoln(directory, coduch);
        return b ? toInt(b->VID) : UnknownKindKey;
    }
    default:
        return coduch;
    }
}

// The report-data files of the year folders through the bulk read: one file open at a
// time, in one snapshot while it is open, so that the cells of one file see one state of it.
class FileSource : public DesignSource
{
public:
    FileSource(QString programFolder, platform::Diagnostics& diagnostics)
        : m_programFolder(std::move(programFolder)), m_diagnostics(diagnostics)
    {
    }
    ~FileSource() override { closeFile(); }

    // The fields are CODREG, CODUCH and then one DATA field per column, read back as positions 0,
    // 1 and 2 + k. Only records whose KEYCODSTR equals the row are read. The one `values` buffer
    // is refilled for each record, so `take` must use the values before it returns. A missing file
    // takes nothing, so its cells sum to nothing.
    void scanRow(int year, int form, int row, const std::vector<int>& columns, const Take& take) override
    {
        if (!openFile(year, form))
            return;
        QStringList names{QStringLiteral("CODREG"), QStringLiteral("CODUCH")};
        for (int c : columns)
            names << QStringLiteral("DATA%1").arg(c);
        platform::BulkRead read(*m_table, dict::otchet::KEYCODSTR, names);
        std::vector<Decimal> values(columns.size());
        read.equal({platform::KeyPart(row)}, [&](const platform::BulkRow& r) {
            for (std::size_t k = 0; k < columns.size(); ++k)
                values[k] = r.decimal(int(k) + 2);
            take(r.integer(0), r.integer(1), values.data());
        });
    }

private:
    // Remembers the last year and form. A missing file is remembered as a null snapshot, so
    // repeated calls for it return false at once and report it only once.
    bool openFile(int year, int form)
    {
        if (m_year == year && m_form == form)
            return m_snapshot != nullptr;
        closeFile();
        m_year = year;
        m_form = form;
        const QString path = SetYearFileNames(m_programFolder, year, form).PATHOTCHET;
        m_table = std::make_unique<platform::Table<dict::otchet>>(path);
        bool present = false;
        try {
            // ReadIfPresent reports an absent file as false; FileNotFound and PathNotFound are
            // treated the same way. Any other file error goes up to the caller of
            // ComputeDesignReport.
            m_open = std::make_unique<platform::Opened>(*m_table, platform::Access::ReadIfPresent);
            present = bool(*m_open);
        } catch (const platform::FileError& e) {
            if (e.code() != platform::FileErrorCode::FileNotFound &&
                e.code() != platform::FileErrorCode::PathNotFound)
                throw;
        }
        if (!present) {
            m_diagnostics.add(QStringLiteral("Нет отчетов формы ") + QString::number(form) +
                              QStringLiteral(" за ") + QString::number(year) + QStringLiteral("г. (") +
                              m_table->path() + QLatin1Char(')'));
            closeFile();
            return false;
        }
        m_snapshot = std::make_unique<platform::Snapshot>(*m_table);
        return true;
    }
    // Released in reverse order of creation, because the snapshot and the opened state both refer
    // to the table.
    void closeFile()
    {
        m_snapshot.reset();
        m_open.reset();
        m_table.reset();
    }

    QString m_programFolder;
    platform::Diagnostics& m_diagnostics;
    int m_year = 0;
    int m_form = 0;
    std::unique_ptr<platform::Table<dict::otchet>> m_table;
    std::unique_ptr<platform::Opened> m_open;
    std::unique_ptr<platform::Snapshot> m_snapshot;
};

} // namespace

// The diagnostics are held by reference and must outlive the source.
std::unique_ptr<DesignSource> designFileSource(const QString& programFolder,
                                               platform::Diagnostics& diagnostics)
{
    return std::make_unique<FileSource>(programFolder, diagnostics);
}

// Each selected institution known to `boln` gives its own code, then the chain of earlier codes
// from IDOLD, so that reports filed under earlier codes are summed too. Example: 300 with IDOLD
// 250, and 250 with IDOLD 0, give 300 and 250. Codes `boln` lacks are gathered into one message
// and left out. The list may hold duplicates.
std::vector<int> AddOldUchCodes(const SwodInstitutions& QSU, const SwodDirectory& directory,
                                platform::Diagnostics& diagnostics)
{
    std::vector<int> codes;
    QStringList unknown;
    for (const svod::QSU& u : QSU) {
        const dict::boln* b = findBoln(directory, u.CODUCH);
        if (!b) {
            unknown << QString::number(u.CODUCH);
            continue;
        }
        codes.push_back(u.CODUCH);
        // `followed` counts the earlier codes already added. At MaxEarlierCodes the chain is cut
        // with a message, and the next code is not added.
        for (int followed = 0; b->IDOLD != 0; ++followed) {
            if (followed == MaxEarlierCodes) {
                diagnostics.add(QStringLiteral("11в boln неверен старый уникод в лпу ") +
                                QString::number(b->UNICOD));
                break;
            }
            // The earlier code is added before it is looked up, so a code missing from `boln`
            // still counts while ending the chain.
            codes.push_back(b->IDOLD);
            const dict::boln* earlier = findBoln(directory, b->IDOLD);
            if (!earlier) {
                diagnostics.add(QStringLiteral("в boln неверен старый уникод в лпу ") +
                                QString::number(b->UNICOD));
                break;
            }
            b = earlier;
        }
    }
    if (!unknown.isEmpty())
        diagnostics.add(QStringLiteral("Нет в boln кодов ЛПУ (их отчеты не суммируются): ") +
                        unknown.join(QStringLiteral(", ")));
    return codes;
}

// A selection is made when the hand-off lists institutions. Kinds are taken only when there is no
// selection, and only from marked entries with a non-zero code, then sorted. Codes are filled only
// when the region, kinds or selection narrow the records.
DesignFilters designFilters(const SwodHandOff& handOff, const SwodDirectory& directory,
                            platform::Diagnostics& diagnostics)
{
    DesignFilters f;
    f.selection = !handOff.QSU.empty();
    f.region = handOff.CodRegGroup;
    f.cityVillage = handOff.cityVillage;
    f.legalEntity = handOff.legalEntity;
    if (!f.selection)
        for (const QSV& v : handOff.QSV)
            if (v.MARK && v.CODVID != 0)
                f.kinds.push_back(v.CODVID);
    std::sort(f.kinds.begin(), f.kinds.end());
    if (f.region > 0 || !f.kinds.empty() || f.selection)
        f.codes = AddOldUchCodes(handOff.QSU, directory, diagnostics);
    return f;
}

// The legal-entity flag wins. Any narrowing (a positive region, kinds or a selection) shows
// institutions, and otherwise the report starts by districts.
Breakdown startBreakdown(const SwodHandOff& handOff, const DesignFilters& filters)
{
    if (handOff.legalEntity == 1)
        return Breakdown::LegalEntities;
    return filters.region > 0 || !filters.kinds.empty() || filters.selection ? Breakdown::Institutions
                                                                             : Breakdown::Districts;
}

QString breakdownHeader(Breakdown breakdown)
{
    switch (breakdown) {
    case Breakdown::Districts:
        return QStringLiteral("Район");
    case Breakdown::Institutions:
        return QStringLiteral("ЛПУ");
    case Breakdown::Kinds:
        return QStringLiteral("Вид ЛПУ");
    case Breakdown::CityVillage:
        return QString();
    case Breakdown::LegalEntities:
        return QStringLiteral("ЛПУ (Юр.лицо)");
    }
    return QString();
}

// The cells are renumbered first because a cell's sum goes by its position, so the caller's list
// changes. Progress counts groups, that is rows of files. A cancel returns at once with
// `cancelled` set and no rows.
DesignComputed ComputeDesignReport(DesignCells& cells, Breakdown breakdown, SubTotals subTotals,
                                   const DesignFilters& filters, const SwodDirectory& directory,
                                   DesignSource& source, platform::Diagnostics& diagnostics,
                                   platform::Progress* progress)
{
    for (std::size_t c = 0; c < cells.size(); ++c)
        cells[c].NN = int(c) + 1;
    DesignComputed out;
    out.header = breakdownHeader(breakdown);
    const int cellCount = int(cells.size());
    out.sparse = cellCount > DesignWindowCells;
    const RecordFilter filter(filters, breakdown, directory, diagnostics);
    Sums sums(cellCount, out.sparse);
    const auto groups = groupCells(cells, diagnostics);
    if (progress)
        progress->setTotal(std::int64_t(groups.size()));
    for (const auto& [at, group] : groups) {
        if (progress && progress->cancelRequested()) {
            out.cancelled = true;
            return out;
        }
        const auto& [year, form, row] = at;
        const RowCells& g = group;
        // A record whose chosen values are all zero makes no row. The first non-zero value creates
        // the row. Example: by districts, a record with codreg 7, coduch 701 and values [0, 5]
        // adds 5 to the second cell of row 7.
        source.scanRow(year, form, row, g.columns, [&](int codreg, int coduch, const Decimal* values) {
            if (!filter.pass(codreg, coduch))
                return;
            // A value of 0 makes no row.
            std::size_t at = 0;
            bool found = false;
            for (const auto& [cell, column] : g.cells) {
                if (values[column].isZero())
                    continue;
                if (!found) {
                    at = sums.row(rowKey(breakdown, codreg, coduch, directory), codreg);
                    found = true;
                }
                sums.add(at, cell, values[column]);
            }
        });
        if (progress)
            progress->step();
    }
    // The sparse result gets neither a total row nor sub-totals; its totals are summed cell by
    // cell from the non-zero sums by NN.
    if (out.sparse) {
        out.big = sums.sparse();
        FillBigReportNames(out.big, breakdown, directory);
        out.totals.assign(std::size_t(cellCount), Decimal());
        for (const QSUM_S& s : out.big.sums)
            out.totals[std::size_t(s.NN - 1)] += s.DATA;
        return out;
    }
    out.rows = sums.rows();
    // By districts and by kinds no sub-totals are added.
    if (breakdown == Breakdown::Districts || breakdown == Breakdown::Kinds) {
        finishDistrictsOrKinds(out.rows, breakdown, cellCount, directory);
    } else {
        finishInstitutions(out.rows, breakdown, subTotals, cellCount, directory, diagnostics);
        if (subTotals != SubTotals::None)
            AddGroupTotals(out.rows, subTotals, directory);
    }
    out.totals = out.rows.back().DATA;
    return out;
}

// Sorting by total flag and group key brings each group's rows together and keeps the total row
// out of the way, since it is skipped below.
void AddGroupTotals(DesignResult& rows, SubTotals subTotals, const SwodDirectory& directory)
{
    if (subTotals == SubTotals::None || rows.empty())
        return;
    const auto keyOf = [&](const QAC& r) {
        return subTotals == SubTotals::Districts ? r.CODREG : subTotals == SubTotals::Kinds ? r.VID : r.WHOD;
    };
    if (subTotals == SubTotals::Districts)
        sortRows(rows, [](const QAC& r) { return std::make_tuple(r.isTotal(), r.CODREG); });
    else if (subTotals == SubTotals::Kinds)
        sortRows(rows, [](const QAC& r) { return std::make_tuple(r.isTotal(), r.VID); });
    else
        sortRows(rows, [](const QAC& r) { return std::make_tuple(r.isTotal(), r.WHOD, r.LEVEL); });

    // The group now being summed: its key, row count, and the name, VID1 and CODREG of its first
    // row, with the running sums.
    struct Group
    {
        int key = 0;
        int count = 0;
        QString name;
        int VID1 = 0;
        int CODREG = 0;
        std::vector<Decimal> sums;
    };
    DesignResult added;
    // A group of one row gets no sub-total. A sub-total row has LEVEL 3, the group's row count in
    // UCH and SubTotalCode in SEL. Example: rows (district 7, A), (7, B), (9, C) by districts give
    // one sub-total "Всего." plus A's name with A+B, and none for district 9.
    const auto close = [&](const Group& g) {
        if (g.count < 2)
            return;
        QAC s;
        s.DATA = g.sums;
        s.LEVEL = 3;
        s.UCH = QString::number(g.count);
        s.SEL = SubTotalCode;
        s.REG = QStringLiteral("Всего ") + QString::number(g.key);
        switch (subTotals) {
        case SubTotals::Districts:
            s.REG = QStringLiteral("Всего.") + g.name;
            s.CODREG = g.key;
            s.VID = SubTotalCode;
            break;
        case SubTotals::Kinds:
            // A kind the directory lacks keeps the default "Всего <key>" name.
            if (directory.kinds.contains(g.key))
                s.REG = QStringLiteral("Всего.") + kindName(directory, g.key);
            s.VID = g.key;
            s.CODREG = SubTotalCode;
            break;
        default:
            s.REG = QStringLiteral("Всего.") + g.name;
            s.CODUCH = s.WHOD = g.key;
            s.VID1 = g.VID1;
            s.CODREG = g.CODREG;
            break;
        }
        added.push_back(std::move(s));
    };
    Group g;
    for (QAC& r : rows) {
        if (r.isTotal())
            continue;
        // A row joining an open group adds its data and, when its LEVEL was 0, takes LEVEL 2.
        if (g.count > 0 && keyOf(r) == g.key) {
            addInto(g.sums, r.DATA);
            if (r.LEVEL == 0)
                r.LEVEL = 2;
            ++g.count;
            continue;
        }
        if (g.count > 0)
            close(g);
        // The group name is the first 30 characters of its first row's REG.
        g = Group{keyOf(r), 1, r.REG.left(30), r.VID1, r.CODREG, r.DATA};
    }
    if (g.count > 0)
        close(g);
    rows.insert(rows.end(), added.begin(), added.end());

    switch (subTotals) {
    case SubTotals::Districts:
        sortRows(rows, byRegionKind);
        break;
    case SubTotals::Kinds:
        sortRows(rows, byKindRegion);
        break;
    default:
        // For legal entities every remaining LEVEL 0 row becomes LEVEL 3 before the sort by
        // district, entity, level and VID1. Each sub-total then gets its entity's `boln` name
        // appended.
        for (QAC& r : rows)
            if (r.LEVEL == 0)
                r.LEVEL = 3;
        sortRows(rows, [](const QAC& r) { return std::make_tuple(r.CODREG, r.WHOD, r.LEVEL, r.VID1); });
        for (QAC& r : rows)
            if (r.SEL == SubTotalCode)
                if (const dict::boln* entity = findBoln(directory, r.WHOD))
                    r.REG += QLatin1Char(' ') + cutRight(entity->NAZV);
        break;
    }
}

// Adds a zero row for each selected institution that has no row yet and that `boln` knows; a code
// listed twice is added once. The rows are then re-sorted for the breakdown, and legal entities
// keep their order.
void AddFullUchList(DesignResult& rows, const SwodInstitutions& QSU, Breakdown breakdown, int cellCount,
                    const SwodDirectory& directory)
{
    std::set<int> present;
    for (const QAC& r : rows)
        present.insert(r.CODUCH);
    for (const svod::QSU& u : QSU) {
        if (present.contains(u.CODUCH))
            continue;
        const dict::boln* b = findBoln(directory, u.CODUCH);
        if (!b)
            continue;
        QAC r = emptyRow(u.CODUCH, toInt(b->CODREG), cellCount);
        r.VID = toInt(b->VID);
        r.SEL = b->SEL;
        r.UCH = institutionName(*b);
        r.REG = districtName(directory, r.CODREG);
        rows.push_back(std::move(r));
        present.insert(u.CODUCH);
    }
    switch (breakdown) {
    case Breakdown::Districts:
    case Breakdown::Institutions:
        sortRows(rows, byRegionKind);
        break;
    case Breakdown::Kinds:
        sortRows(rows, byKindRegion);
        break;
    case Breakdown::CityVillage:
        sortRows(rows, [](const QAC& r) { return std::make_tuple(r.SEL, r.CODREG, r.VID, r.UCH); });
        break;
    case Breakdown::LegalEntities:
        break;
    }
}

// The sparse rows must arrive sorted by CODUCH, as Sums::sparse leaves them, for the lower_bound
// that adds districts without data. Institution rows that `boln` lacks keep their zero fields.
void FillBigReportNames(DesignSparse& big, Breakdown breakdown, const SwodDirectory& directory)
{
    auto& rows = big.rows;
    if (breakdown == Breakdown::Districts) {
        for (const auto& [code, name] : directory.districts) {
            auto it = std::lower_bound(rows.begin(), rows.end(), code,
                                       [](const QS_S& r, int k) { return r.CODUCH < k; });
            if (it == rows.end() || it->CODUCH != code) {
                QS_S q;
                q.CODUCH = code;
                it = rows.insert(it, q);
            }
        }
        for (QS_S& r : rows) {
            r.CODREG = r.CODUCH;
            r.REG = districtName(directory, r.CODUCH);
        }
    } else if (breakdown == Breakdown::Kinds) {
        for (QS_S& r : rows)
            r.REG = kindName(directory, r.CODUCH);
    } else {
        for (QS_S& r : rows) {
            const dict::boln* b = findBoln(directory, r.CODUCH);
            if (!b)
                continue;
            r.VID = toInt(b->VID);
            r.SEL = b->SEL;
            r.CODREG = toInt(b->CODREG);
            r.WHOD = legalEntityOf(*b);
            if (r.WHOD != 0) {
                r.LEVEL = 1;
            } else {
                r.WHOD = r.CODUCH;
                r.VID1 = r.VID;
            }
            r.UCH = institutionName(*b);
            r.REG = districtName(directory, r.CODREG);
        }
    }
    // After the stable sort by district, kind and name, NN is the row's 1-based place. The sums
    // refer to rows by CODUCH, so this reordering does not affect them.
    std::stable_sort(rows.begin(), rows.end(), [](const QS_S& a, const QS_S& b) {
        return std::make_tuple(a.CODREG, a.VID, a.UCH) < std::make_tuple(b.CODREG, b.VID, b.UCH);
    });
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].NN = int(i) + 1;
}

} // namespace svod
