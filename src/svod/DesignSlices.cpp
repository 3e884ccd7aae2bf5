/*
 * Reads and writes the designer's saved slices through one helper that opens a header or cell
 * table in the program folder for the length of a block, either for writing or for reading only
 * when the file exists. Headers are scanned whole: readRasresN collects them, while nextRasresN
 * and addRasresN take the highest number plus one. Cells are keyed by slice number: SaveRasres
 * removes a number's cells and adds the list anew in one transaction, and readRasres walks the key
 * from that number until the number changes.
 */
#include "svod/DesignSlices.h"

#include "platform/Table.h"
#include "shell/SelectListTables.h"

#include <algorithm>

namespace svod {

namespace {

// Opens for the block; a file that was never made is no error for a reader: no slice was
// ever saved.
template <class R> class SliceTable
{
public:
    // m_t is declared before m_open, so the table exists when m_open opens it, and m_open is
    // destroyed before the table it refers to.
    SliceTable(const QString& programFolder, const char* label, bool write)
        : m_t(shell::installationTable(programFolder, label)),
          m_open(m_t, write ? platform::Access::Write : platform::Access::ReadIfPresent)
    {
    }
    bool isOpen() const { return bool(m_open); }
    platform::Table<R>& operator*() { return m_t; }

private:
    platform::Table<R> m_t;
    platform::Opened m_open;
};

} // namespace

std::vector<dict::RasresN> readRasresN(const QString& programFolder)
{
    std::vector<dict::RasresN> all;
    SliceTable<dict::RasresN> t(programFolder, "RasresN", false);
    if (!t.isOpen())
        return all;
    (*t).set();
    dict::RasresN r;
    while ((*t).next(r))
        all.push_back(r);
    return all;
}

// Example: headers numbered 1, 4 and 2 give 5; no headers at all give 1.
int nextRasresN(const QString& programFolder)
{
    int highest = 0;
    for (const dict::RasresN& r : readRasresN(programFolder))
        highest = std::max(highest, r.IDQW);
    return highest + 1;
}

dict::RasresN addRasresN(const QString& programFolder, const QString& name)
{
    // The scan keeps the last record read so that its CODFORM passes to the new header; with no
    // headers, `last` stays default-constructed.
    SliceTable<dict::RasresN> t(programFolder, "RasresN", true);
    dict::RasresN last;
    int highest = 0;
    (*t).set();
    dict::RasresN r;
    while ((*t).next(r)) {
        highest = std::max(highest, r.IDQW);
        last = r;
    }
    dict::RasresN added;
    added.IDQW = highest + 1;
    added.NAME = name;
    added.CODFORM = last.CODFORM;
    (*t).add(added);
    return added;
}

void SaveRasres(const QString& programFolder, int number, const DesignCells& cells)
{
    SliceTable<dict::Rasres> t(programFolder, "Rasres", true);
    platform::Transaction tx(*t);
    dict::Rasres from;
    from.IDQW = number;
    (*t).setKeyFrom(dict::Rasres::KEYID, from);
    dict::Rasres r;
    // Each matching record is removed in turn as the scan reaches it, so the old cells of this
    // slice are gone before the new ones are added.
    while ((*t).next(r) && r.IDQW == number)
        (*t).remove();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const QW& c = cells[i];
        dict::Rasres add;
        add.IDQW = number;
        // NN is the 1-based position in the list, so the third cell is stored as 3 and read back
        // in that order.
        add.NN = int(i) + 1;
        add.YEAR = c.YEAR;
        add.FORMA = c.FORMA;
        add.UNICODSTR = c.UNICODSTR;
        add.GR = c.GR;
        (*t).add(add);
    }
    // Commits only after every removal and addition, so the replacement forms one unit.
    tx.commit();
}

std::vector<dict::Rasres> readRasres(const QString& programFolder, int number)
{
    std::vector<dict::Rasres> cells;
    SliceTable<dict::Rasres> t(programFolder, "Rasres", false);
    if (!t.isOpen())
        return cells;
    dict::Rasres from;
    from.IDQW = number;
    (*t).setKeyFrom(dict::Rasres::KEYID, from);
    dict::Rasres r;
    while ((*t).next(r) && r.IDQW == number)
        cells.push_back(r);
    return cells;
}

} // namespace svod
