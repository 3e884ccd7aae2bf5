/*
 * Reads, replaces and deletes one institution's records in the report-data table, whose KEYCODUCH
 * key orders records by institution and then by row id. No method keeps the table open between
 * calls: each one opens it by path, so the only shared state is the path and the write hook. Each
 * write method does all its work inside one Transaction and calls commit() last, so a throw from
 * the file or the hook skips the commit. Loading reads from a Snapshot and stops at the first
 * record of another institution.
 */
#include "entry/ReportStore.h"

#include "platform/Table.h"

#include <algorithm>
#include <limits>

using namespace platform;

namespace entry {

namespace {

dict::otchet keyOf(int institution, int rowId)
{
    dict::otchet k;
    k.CODUCH = institution;
    k.UNICODSTR = rowId;
    return k;
}

// Positions on the institution's first row; next() then gives its rows in row-id order.
void seekInstitution(Table<dict::otchet>& t, int institution)
{
    // The smallest short row id makes the starting key fall before every row id the institution
    // can have, so the first next() returns its first record.
    t.setKeyFrom(dict::otchet::KEYCODUCH, keyOf(institution, std::numeric_limits<short>::min()));
}

// Every stored row of the institution, in one statement; returns how many there were.
std::int64_t removeInstitution(Table<dict::otchet>& t, int institution)
{
    return t.removeGroup(dict::otchet::KEYCODUCH, keyOf(institution, 0), 1);
}

// Whether a record stores anything: the test runs on the rounded values, so that a row of
// 0.004 is not written as a record of zeros.
bool storesValues(const dict::otchet& rec)
{
    // Runs on a record built by recordOf, whose values are already rounded, so 0.004 becomes 0 and
    // the row counts as empty.
    return std::any_of(std::begin(rec.DATA), std::end(rec.DATA), [](Decimal d) { return !d.isZero(); });
}

} // namespace

ReportStore::ReportStore(QString path) : m_path(std::move(path)) {}

dict::otchet ReportStore::recordOf(int institution, int district, Decimal table, int rowId,
                                   const Decimal* values, int count)
{
    dict::otchet r;
    r.CODUCH = institution;
    r.CODREG = district;
    r.CODTAB = table;
    r.UNICODSTR = rowId;
    // Only the first min(count, StoredColumns) values are set and the rest keep their defaults;
    // with count 25, positions 25 onward stay 0.
    for (int k = 0; k < std::min(count, StoredColumns); ++k)
        r.DATA[k] = values[k].round(2);
    return r;
}

dict::ReportRows ReportStore::load(int institution) const
{
    Table<dict::otchet> t(m_path);
    const Opened open(t, Access::ReadIfPresent);
    dict::ReportRows rows;
    if (!open)
        return rows; // nobody has entered the form yet; the first save makes the file
    // Another program's save in the middle of the rows would hand over a mix of two reports.
    const Snapshot one(t);
    seekInstitution(t, institution);
    dict::otchet r;
    // Stops at the first record of another institution or at the end of the table.
    while (t.next(r) && r.CODUCH == institution) {
        dict::QSU q;
        q.UNICODSTR = r.UNICODSTR;
        q.CODTABL = r.CODTAB;
        std::copy(std::begin(r.DATA), std::end(r.DATA), q.DATA.begin());
        rows.push_back(q);
    }
    // A stable sort keeps the read order of records that share a row id.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const dict::QSU& a, const dict::QSU& b) { return a.UNICODSTR < b.UNICODSTR; });
    return rows;
}

int ReportStore::saveWhole(int institution, int district, const dict::ReportRows& rows,
                           Progress* progress) const
{
    Table<dict::otchet> t(m_path);
    const Opened open(t, Access::Write);
    Transaction tx(t);
    if (progress) {
        progress->setTotal(qint64(rows.size()));
        progress->setText(QStringLiteral("Идет подготовка к сохранению отчета"));
    }
    // Removes every stored row first, so a row that is now all zero is gone from the file, not
    // just skipped.
    const std::int64_t removed = removeInstitution(t, institution);
    if (progress) {
        progress->step(removed);
        // The bar is reset after the delete step, so its total of rows.size() is then counted
        // again by one step per row in the adding loop.
        progress->setDone(0);
        progress->setText(QStringLiteral("Идет сохранение отчета !"));
    }
    int added = 0;
    for (const dict::QSU& q : rows) {
        const dict::otchet rec =
            recordOf(institution, district, q.CODTABL, q.UNICODSTR, q.DATA.data(), StoredColumns);
        // Empty rows are not written, but they still advance the progress below, so the bar ends
        // at rows.size().
        if (storesValues(rec)) {
            if (m_hook)
                m_hook(rec);
            t.add(rec);
            ++added;
        }
        if (progress)
            progress->step();
    }
    tx.commit();
    return added;
}

void ReportStore::saveTable(int institution, int district, Decimal table, const GridRows& grid) const
{
    Table<dict::otchet> t(m_path);
    const Opened open(t, Access::Write);
    Transaction tx(t);
    for (const QT& row : grid) {
        dict::otchet found = keyOf(institution, row.UNICODSTR);
        const bool present = t.get(dict::otchet::KEYCODUCH, found);
        // An existing record keeps its stored district; only a new record takes `district`.
        const dict::otchet rec = recordOf(institution, present ? found.CODREG : district, table,
                                          row.UNICODSTR, row.DATA.data(), StoredColumns);
        if (!storesValues(rec)) {
            if (present)
                t.remove();
            continue;
        }
        if (m_hook)
            m_hook(rec);
        if (present) {
            dict::otchet put = found;
            put.CODTAB = table;
            // The whole DATA array is copied from rec, so positions past StoredColumns are set to
            // rec's defaults and the stored values there are not kept.
            std::copy(std::begin(rec.DATA), std::end(rec.DATA), std::begin(put.DATA));
            t.put(put);
        } else {
            t.add(rec);
        }
    }
    tx.commit();
}

int ReportStore::deleteReport(int institution, Progress* progress) const
{
    Table<dict::otchet> t(m_path);
    const Opened open(t, Access::Write);
    Transaction tx(t);
    if (progress)
        progress->setText(QStringLiteral("Идет удаление отчета"));
    const int deleted = int(removeInstitution(t, institution));
    if (progress)
        progress->step(deleted);
    tx.commit();
    return deleted;
}

std::optional<dict::otchet> ReportStore::readRow(int institution, int rowId) const
{
    Table<dict::otchet> t(m_path);
    const Opened open(t, Access::ReadIfPresent);
    dict::otchet r = keyOf(institution, rowId);
    // Gives nullopt both when the file does not exist yet and when the institution has no record
    // with that row id.
    if (!open || !t.get(dict::otchet::KEYCODUCH, r))
        return std::nullopt;
    return r;
}

void ReportStore::writeRow(const dict::otchet& row, int columns) const
{
    Table<dict::otchet> t(m_path);
    const Opened open(t, Access::Write);
    Transaction tx(t);
    dict::otchet r = keyOf(row.CODUCH, row.UNICODSTR);
    const bool present = t.get(dict::otchet::KEYCODUCH, r);
    dict::otchet rec = present ? r : row;
    if (!present)
        std::fill(std::begin(rec.DATA), std::end(rec.DATA), Decimal());
    for (int k = 0; k < std::min(columns, StoredColumns); ++k)
        rec.DATA[k] = row.DATA[k].round(2);
    if (m_hook)
        m_hook(rec);
    if (present)
        t.put(rec);
    else
        t.add(rec);
    tx.commit();
}

} // namespace entry
