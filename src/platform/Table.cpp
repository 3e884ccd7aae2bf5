/*
 * Implements TableBase's record access on a TableFile: a table opens its file when its own open
 * count first rises, counts its related tables as open, and drops the file and resets the cursor
 * when the count returns to zero. A scan keeps a ScanState (the Cursor) and reads rows ahead in
 * batches from a file-order or key-order statement. When a batch runs out, changes direction or
 * goes stale, the scan seeks again from the last record it handed out. Lookups fill the buffer
 * through a separate scratch batch, and writes act on m_current, the record number of the last
 * record read or added. Transaction, Snapshot and Opened are scope guards tied to the TableFile
 * they began on.
 */
#include "platform/Table.h"

#include "platform/TableFile.h"

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <limits>
#include <stdexcept>

namespace platform {

using namespace storage;
using From = ScanState::From;

// Adds nothing to ScanState; the header names only Cursor, so the scan state stays out of the
// public declarations.
struct TableBase::Cursor : ScanState
{
};

namespace {

// Read-ahead starts at one row (a seek reads the record it finds and nothing more), then
// grows to a page's worth.
constexpr int FirstBatch = 1;
// The batch sizes run 1, 16, 64, 256, 1024: refill moves any limit below 16 to 16, then multiplies
// it by 4 up to LargestBatch.
constexpr int SecondBatch = 16;
constexpr int LargestBatch = 1024;
// The limit for the next read after stale rows were dropped; refill then moves it from 2 to 16.
constexpr int AfterWrite = 2;
// Rows read ahead are checked against other programs' commits when they are this old.
constexpr std::int64_t RecheckNs = 1'000'000;

std::int64_t nowNs()
{
    // A steady clock, so a change of the wall clock cannot shorten or stretch RecheckNs.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString withExtension(const QString& name, Driver driver)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Only the last path part is checked for a dot: "DATA\\otch" becomes "DATA/otch" plus the
    // driver's extension, while "a.b/c" also gets one.
    if (!QFileInfo(n).fileName().contains(QLatin1Char('.')))
        n += defaultExtension(driver);
    return n;
}

// Each part of the path that is not there as written is looked up regardless of case.
QString resolvePath(const QString& absolute)
{
    // Recurses towards the root until a parent exists; at the root path() returns the path itself,
    // which stops the recursion. A part that matches nothing is kept as written.
    if (QFileInfo::exists(absolute))
        return absolute;
    const QFileInfo info(absolute);
    QString parent = info.path();
    if (parent != absolute && !QFileInfo::exists(parent))
        parent = resolvePath(parent);
    return resolveCaseInsensitive(parent, info.fileName());
}

void restart(ScanState& s, int key, From from)
{
    s.key = key;
    s.from = from;
    s.values.clear();
    s.recno = 0;
    s.batch.clear();
    // Every set...() starts with a one-row read, and clearing served makes it a new scan.
    s.limit = FirstBatch;
    s.direction = 0;
    s.served.clear();
}

// The last record handed out becomes the position the next read seeks from (invariant 2).
void settle(const TableFile& f, ScanState& s)
{
    // batch.next counts the rows handed out; when none were, the position set by set...() stays.
    // Otherwise From::After makes the next fetch start strictly beyond the last served record, by
    // key values and rowid in key order.
    if (s.batch.next > 0) {
        const int row = s.batch.next - 1;
        s.recno = s.batch.recnos[row];
        if (s.key >= 0)
            s.values = f.keyOfRow(s.key, s.batch, row);
        s.from = From::After;
    }
    s.batch.clear();
}

int fetchFileOrder(TableFile& f, ScanState& s, bool forward, int limit)
{
    std::int64_t from = s.recno;
    // From::Start binds the extreme int64 for the direction, so the whole file qualifies. Recno
    // includes the given record, and After excludes it.
    if (s.from == From::Start)
        from = forward ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    sqlite3_stmt* st = f.fileScan(forward, s.from != From::After);
    sqlite3_bind_int64(st, 1, from);
    sqlite3_bind_int64(st, 2, limit);
    return f.fetch(st, s.batch, limit);
}

int fetchKeyOrder(TableFile& f, ScanState& s, bool forward, int limit)
{
    using Scan = Schema::Scan;
    // The statement's parameters after the m key values are numbered m+1, m+2.
    const int m = int(s.values.size());
    sqlite3_stmt* st = nullptr;
    switch (s.from) {
    case From::Start:
    case From::Recno:
        st = f.keyScan(s.key, forward, Scan::Start);
        sqlite3_bind_int64(st, 1, limit);
        return f.fetch(st, s.batch, limit);
    case From::Values:
        st = f.keyScan(s.key, forward, Scan::From);
        f.bindKey(st, s.values);
        sqlite3_bind_int64(st, m + 1, limit);
        return f.fetch(st, s.batch, limit);
    case From::After:
        break;
    }
    // The rest of the group of equal key values by record number (only a DUP key has
    // groups), then the groups beyond.
    int got = 0;
    // With limit 16, if the group scan returns 5 rows, the scan beyond the group asks for the
    // remaining 11. A key without DUP cannot repeat its values, so it goes straight to the scan
    // beyond.
    if (f.schema().layout().keys[s.key].dup()) {
        st = f.keyScan(s.key, forward, Scan::Group);
        f.bindKey(st, s.values);
        sqlite3_bind_int64(st, m + 1, s.recno);
        sqlite3_bind_int64(st, m + 2, limit);
        got = f.fetch(st, s.batch, limit);
    }
    if (got < limit) {
        st = f.keyScan(s.key, forward, Scan::Beyond);
        f.bindKey(st, s.values);
        sqlite3_bind_int64(st, m + 1, limit - got);
        got += f.fetch(st, s.batch, limit - got);
    }
    return got;
}

void refill(TableFile& f, ScanState& s, int direction)
{
    s.batch.direction = direction;
    s.batch.generation = f.generation();
    const int limit = s.limit;
    // Read before the rows, so that a commit after it shows; one row leaves nothing read
    // ahead to go stale.
    s.batch.dataVersion = limit > 1 ? f.dataVersion() : 0;
    s.batch.checkedAt = limit > 1 ? nowNs() : 0;
    // The current limit is used for this read, and the grown one is used for the next read.
    s.limit = limit < SecondBatch ? SecondBatch : std::min(limit * 4, LargestBatch);
    try {
        if (s.key < 0)
            fetchFileOrder(f, s, direction > 0, limit);
        else
            fetchKeyOrder(f, s, direction > 0, limit);
    } catch (...) {
        // An exception discards any partly read rows before they can be served.
        s.batch.clear();
        throw;
    }
}

// Rows read ahead are stale after any write to the file through this process, or, once they
// have waited a moment, when another program committed since they were read.
bool isStale(TableFile& f, Batch& b)
{
    // An exhausted batch has nothing left to drop.
    if (b.next >= b.rows)
        return false;
    if (b.generation != f.generation())
        return true;
    const std::int64_t now = nowNs();
    // Other programs' commits are checked at most once a millisecond; checkedAt moves on even when
    // nothing changed.
    if (now - b.checkedAt < RecheckNs)
        return false;
    b.checkedAt = now;
    return f.dataVersion() != b.dataVersion;
}

// The next row of the batch that this scan has not served yet (invariant 2: a put may have
// moved a served record ahead of the scan).
bool nextUnserved(ScanState& s)
{
    Batch& b = s.batch;
    while (b.next < b.rows) {
        // insert is true only for a record not served before in this scan; served rows are stepped
        // over.
        if (s.served.insert(b.recnos[b.next]))
            return true;
        ++b.next;
    }
    return false;
}

bool readOn(TableFile& f, ScanState& s, int direction, void* rec, std::int64_t& current)
{
    Batch& b = s.batch;
    // Not-fresh covers another direction, stale rows, and a spent batch. settle discards the rest
    // of the batch and keeps the position at the last row handed out.
    if (s.direction != direction) {
        // Going back over what was served is a new scan.
        s.served.clear();
        s.direction = direction;
    }
    const bool stale = isStale(f, b);
    const bool fresh = b.direction == direction && !stale && b.next < b.rows;
    if (!fresh) {
        // A loop that writes as it reads wastes what was read ahead: read little then.
        if (stale)
            s.limit = AfterWrite;
        settle(f, s);
    }
    while (!nextUnserved(s)) {
        // Past the rows skipped: they lie within the scan, so the position moves on.
        b.next = b.rows;
        settle(f, s);
        refill(f, s, direction);
        // The end of the sequence returns false and leaves the record buffer and current
        // untouched.
        if (b.rows == 0)
            return false;
    }
    f.deliver(b, b.next, rec);
    current = b.recnos[b.next];
    ++b.next;
    return true;
}

} // namespace

QString resolveCaseInsensitive(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    // With an empty folder the name stays relative. The listing is sorted by name, so among
    // several entries differing only in case the first in that order wins; no match gives the
    // exact path.
    const QString exact = folder.isEmpty() ? name : dir.filePath(name);
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& e : entries) {
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return folder.isEmpty() ? e : dir.filePath(e);
    }
    return exact;
}

TableBase::TableBase(const Layout& layout) : m_layout(layout), m_cursor(std::make_unique<Cursor>())
{
    restart(*m_cursor, -1, From::Start);
}

TableBase::~TableBase() = default;

void TableBase::setName(const QString& name)
{
    m_name = name;
}

QString TableBase::path() const
{
    // An open file's path wins; otherwise the name is resolved against the current folder.
    if (m_file)
        return m_file->path();
    if (m_name.isEmpty())
        return {};
    return resolvePath(QFileInfo(withExtension(m_name, m_layout.driver)).absoluteFilePath());
}

void TableBase::open(Access access)
{
    if (access == Access::Foreign) {
        openForeign(false);
        return;
    }
    // ReadIfPresent acts as Read here. Counts rise only after openOnDisk succeeds, so a throw
    // leaves them unchanged.
    if (!m_file)
        openOnDisk(false, true, access == Access::Write && m_mayCreate);
    ++m_opens;
    countAsRelation(+1);
}

void TableBase::openForeign(bool writable)
{
    if (!m_file)
        openOnDisk(true, writable, false);
    ++m_opens;
    countAsRelation(+1);
}

void TableBase::close()
{
    // A close beyond the opens does nothing.
    if (m_opens == 0)
        return;
    --m_opens;
    countAsRelation(-1);
    if (m_opens == 0)
        closeOnDisk();
}

// Related tables are counted as open; their files stay as they are.
void TableBase::countAsRelation(int delta)
{
    for (TableBase* r : m_relations) {
        if (r != this)
            r->m_relationOpens = std::max(0, r->m_relationOpens + delta);
    }
}

bool TableBase::isOpen() const
{
    return m_opens > 0 || m_relationOpens > 0;
}

bool TableBase::isOpenOnDisk() const
{
    return m_file != nullptr;
}

bool TableBase::readOnly() const
{
    return m_file && m_file->readOnly();
}

void TableBase::openOnDisk(bool foreign, bool writable, bool create)
{
    const QString p = path();
    if (p.isEmpty())
        throw FileError(FileErrorCode::FileNotFound, label(), QString(),
                        QStringLiteral("имя файла не задано"));
    TableFile::Options o;
    // Only an own write open may create the file; a foreign open writes only when asked and alone
    // takes the verdict.
    o.create = !foreign && create;
    o.foreign = foreign;
    o.write = !foreign || writable;
    o.verdict = foreign ? m_verdict : nullptr;
    m_file = std::make_unique<TableFile>(m_layout, p, o);
    // Positions and record numbers belong to the previous file, so the cursor and current are
    // reset.
    restart(*m_cursor, -1, From::Start);
    m_current = 0;
}

void TableBase::closeOnDisk()
{
    m_file.reset();
    restart(*m_cursor, -1, From::Start);
    m_current = 0;
}

namespace {

TableFile& openFile(const std::unique_ptr<TableFile>& file, const TableBase& t)
{
    if (!file)
        throw FileError(FileErrorCode::FileNotOpen, t.label(), t.path(),
                        QStringLiteral("таблица не открыта"));
    return *file;
}

// The one record of a lookup; the buffer is filled only when there is one (invariant 4).
bool readOne(TableFile& f, sqlite3_stmt* st, void* rec, std::int64_t& current)
{
    // The scratch batch keeps a lookup from disturbing the scan's read-ahead.
    Batch& b = f.scratch();
    if (f.fetch(st, b, 1) == 0)
        return false;
    f.deliver(b, 0, rec);
    current = b.recnos[0];
    return true;
}

void checkKey(const TableBase& t, int key)
{
    if (key < 0 || key >= int(t.layout().keys.size()))
        throw std::invalid_argument("no such key in " + t.label().toStdString());
}

} // namespace

void TableBase::set()
{
    openFile(m_file, *this);
    restart(*m_cursor, -1, From::Start);
}

void TableBase::setKey(int key)
{
    openFile(m_file, *this);
    checkKey(*this, key);
    restart(*m_cursor, key, From::Start);
}

void TableBase::setKeyFrom(int key, const void* rec)
{
    TableFile& f = openFile(m_file, *this);
    checkKey(*this, key);
    restart(*m_cursor, key, From::Values);
    // The key values are copied at set time, so later changes to the buffer do not move the scan.
    m_cursor->values = f.keyOf(key, rec);
}

void TableBase::setFromPointer(std::int64_t recno)
{
    openFile(m_file, *this);
    restart(*m_cursor, -1, From::Recno);
    m_cursor->recno = recno;
}

bool TableBase::nextRaw(void* rec)
{
    return readOn(openFile(m_file, *this), *m_cursor, +1, rec, m_current);
}

bool TableBase::previousRaw(void* rec)
{
    return readOn(openFile(m_file, *this), *m_cursor, -1, rec, m_current);
}

bool TableBase::getRaw(int key, void* rec)
{
    TableFile& f = openFile(m_file, *this);
    checkKey(*this, key);
    sqlite3_stmt* st = f.keyGet(key);
    // A hit overwrites the buffer and current, but the scan position stays where it was.
    f.bindKey(st, f.keyOf(key, rec));
    return readOne(f, st, rec, m_current);
}

bool TableBase::getByPointerRaw(std::int64_t recno, void* rec)
{
    TableFile& f = openFile(m_file, *this);
    sqlite3_stmt* st = f.rowGet();
    sqlite3_bind_int64(st, 1, recno);
    return readOne(f, st, rec, m_current);
}

void TableBase::addRaw(const void* rec)
{
    m_current = openFile(m_file, *this).insert(rec);
}

void TableBase::putRaw(const void* rec)
{
    TableFile& f = openFile(m_file, *this);
    if (m_current == 0)
        f.fail(FileErrorCode::RecordNotAvailable, QStringLiteral("нет прочитанной записи"));
    // update returns false when the record was deleted after it was read.
    if (!f.update(m_current, rec))
        f.fail(FileErrorCode::RecordNotFound, QStringLiteral("запись %1 удалена").arg(m_current));
}

void TableBase::remove()
{
    TableFile& f = openFile(m_file, *this);
    if (m_current == 0)
        f.fail(FileErrorCode::RecordNotAvailable, QStringLiteral("нет прочитанной записи"));
    const std::int64_t recno = m_current;
    // Current is cleared before the erase, so a second remove throws RecordNotAvailable whether or
    // not the first erase succeeded.
    m_current = 0;
    if (!f.erase(recno))
        f.fail(FileErrorCode::RecordNotFound, QStringLiteral("запись %1 удалена").arg(recno));
}

std::int64_t TableBase::removeGroup(int key, const void* rec, int parts)
{
    TableFile& f = openFile(m_file, *this);
    checkKey(*this, key);
    storage::KeyValues values = f.keyOf(key, rec);
    // For a three-part key, parts 2 deletes the records whose first two components match; parts 0
    // or 4 throws.
    if (parts < 1 || parts > int(values.size()))
        throw std::invalid_argument("key parts out of range in " + label().toStdString());
    values.resize(std::size_t(parts));
    return f.eraseGroup(key, values);
}

std::int64_t TableBase::records()
{
    return openFile(m_file, *this).count();
}

void TableBase::removeAll()
{
    openFile(m_file, *this).eraseAll();
    m_current = 0;
}

void TableBase::rebuildKeys(const Layout& layout, const QString& path)
{
    TableFile::Options o;
    o.create = false;
    // The file is opened apart from any TableBase, and a missing file is never created.
    TableFile f(layout, resolvePath(QFileInfo(path).absoluteFilePath()), o);
    f.rebuildKeys();
}

void TableBase::checkIntegrity(const Layout& layout, const QString& path)
{
    TableFile::Options o;
    o.create = false;
    o.write = false;
    TableFile f(layout, resolvePath(QFileInfo(path).absoluteFilePath()), o);
    f.checkIntegrity();
}

Transaction::Transaction(TableBase& table) : m_table(table), m_file(table.file())
{
    if (!m_file)
        throw FileError(FileErrorCode::FileNotOpen, table.label(), table.path(),
                        QStringLiteral("таблица не открыта"));
    m_file->begin();
    // The nesting depth lets commit and the destructor tell whether this level is still the open
    // one on that file.
    m_depth = m_file->depth();
}

Transaction::~Transaction()
{
    // If the table was closed or reopened, or the depth changed, there is nothing of this
    // transaction left to roll back.
    if (!m_done && m_table.file() == m_file && m_file->depth() == m_depth)
        m_file->rollback();
}

Opened::Opened(TableBase& table, Access access) : m_table(table)
{
    try {
        m_table.open(access);
    } catch (const FileError& e) {
        // A table without a disk name is no missing file.
        if (access != Access::ReadIfPresent || e.code() != FileErrorCode::FileNotFound || e.path().isEmpty())
            throw;
        return;
    }
    m_open = true;
}

Opened::~Opened()
{
    if (m_open)
        m_table.close();
}

Snapshot::Snapshot(TableBase& table) : m_table(table)
{
    TableFile* f = table.file();
    if (!f)
        throw FileError(FileErrorCode::FileNotOpen, table.label(), table.path(),
                        QStringLiteral("таблица не открыта"));
    f->beginRead();
    // The file's id is kept, so a snapshot outliving a reopen does not end a read on the new file.
    m_file = f->id();
}

// A table closed inside the snapshot ended it with its file.
Snapshot::~Snapshot()
{
    if (TableFile* f = m_table.file(); f && f->id() == m_file)
        f->endRead();
}

void Transaction::commit()
{
    // A second commit does nothing.
    if (m_done)
        return;
    if (m_table.file() != m_file || m_file->depth() != m_depth)
        throw FileError(FileErrorCode::FileNotOpen, m_table.label(), m_table.path(),
                        QStringLiteral("транзакция уже завершена"));
    m_file->commit();
    m_done = true;
}

} // namespace platform
