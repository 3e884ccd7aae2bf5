#pragma once
// Keyed tables, one SQLite database file per table file.
//
// Invariants this layer keeps:
//  1. rowid is the record number and the file order; a key orders by its components,
//     then by rowid (the order of DUP keys). A record number is never given out again, not
//     after a delete and not after the keys are rebuilt.
//  2. A scan is the run of next() (or of previous()) after a set...(), or after a change of
//     direction. It serves each record at most once, whatever is put, added or deleted
//     meanwhile: a put that moves a served record ahead of the scan does not bring it back.
//     next() and previous() seek again from the last record served (its key values and
//     rowid), so a scan never serves a deleted record and sees a record added ahead of it.
//     The first read after a set...() reads one row (a seek costs one row); the read-ahead
//     then grows. What was read ahead is dropped after any write to the file through this
//     process, and, once it is a millisecond old, after another program's commit.
//  3. A scan by an OPT key sees only the records whose key components are not all zero/blank.
//  4. A statement that fails throws FileError and leaves the file as it was; get() that finds
//     nothing returns false and leaves the record buffer unchanged.
//  5. Inside a Transaction, either every write reaches the file or none does, also when the
//     process dies half-way.
//  6. No open ever creates a folder; a missing file is created only by an open for writing
//     of a table that allows it. An open for reading never creates: a missing file throws
//     FileError(FileNotFound), so that "missing" never reads as "empty".
//  7. Snapshots: the reads inside a Snapshot or a Transaction, and each pass of a BulkRead,
//     see one state of the file; another program's commit waits until they end. Readers
//     that must see one state scan inside one: the report load of the entry, the submitted
//     list, the control's rule reads and the entry's form descriptions. A scan outside
//     them may see another program's commit between two rows (each row is whole).
//
// Opening: `Opened` opens a table for a block; the dictionary's owners open through
// `openTable` (platform/ErrorReporter.h) where the error is to be shown at once.

#include "platform/FileError.h"
#include "platform/FileStamp.h"
#include "platform/Layout.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

class TableFile; // the open SQLite file; private to the storage layer

// That the checks of a file from elsewhere passed (openForeign), kept as the file's stamp then
// (size -1: nothing checked yet). An open of the file that finds the same file in the same
// state takes the verdict in place of checking its records again; a file copied over it or put
// in its place, under its old size and times too, is checked again. Its layout is checked at
// every open.
struct ForeignVerdict : FileStamp
{
    bool operator==(const ForeignVerdict&) const = default;
};

// Which records a set-based copy takes (TableBase::addFrom): those whose integer `column`
// equals, or differs from, `value`.
struct CopyCondition
{
    QString column;
    bool equal = true;
    std::int64_t value = 0;
};

struct CopyRequest
{
    int key = -1; // the order of the source the records are added in: -1 file order, else a key
    std::vector<CopyCondition> where;
    // A record that a unique key of the target refuses (its key values are there already, as
    // the first of records repeated in the source) is left out; otherwise the copy fails.
    bool skipDuplicates = false;
};

// The records a copy would take that carry one set of values of some columns.
struct CopyGroup
{
    std::vector<std::int64_t> values; // in the order of the columns asked
    std::int64_t records = 0;
};

// What a procedure opens a table for: a procedure that only reads a table opens it for
// reading and never creates it (invariant 6). ReadIfPresent is for report-data files, which
// exist only once somebody entered the form: `Opened` then leaves a missing one closed (an
// open of TableBase takes it as Read). Foreign reads a file that arrived from elsewhere, as
// openForeign() does.
enum class Access { Read, ReadIfPresent, Write, Foreign };

// The "table object": the disk name, the open count of its owner, and the related tables
// that an open counts as open without touching their files.
class TableBase
{
public:
    explicit TableBase(const Layout& layout);
    virtual ~TableBase();
    TableBase(const TableBase&) = delete;
    TableBase& operator=(const TableBase&) = delete;

    const Layout& layout() const { return m_layout; }
    const QString& label() const { return m_layout.label; }

    // Disk name as the system names it: a full path, or a name; an extension is added when
    // the name has none (".DAT" / ".TPS"). Takes effect at the next open on disk.
    void setName(const QString& name);
    const QString& name() const { return m_name; }
    // The file the name resolves to: an existing file whose name matches case-insensitively
    // in its folder, else the name with the system's own spelling.
    QString path() const;

    void setMayCreate(bool on) { m_mayCreate = on; }
    bool mayCreate() const { return m_mayCreate; }

    // Open through the relation object: counts; opens the file on the first open; counts the
    // related tables as open without opening their files. Only an open for writing creates a
    // missing file, and only when the table allows it. Throws FileError. A refused write
    // open falls back to read-only (readOnly() then true).
    void open(Access access = Access::Write);
    void close();        // one open less; the file closes at zero
    bool isOpen() const; // counted open (itself or as a relation)
    bool isOpenOnDisk() const;
    int openCount() const { return m_opens; }
    bool readOnly() const;
    void addRelation(TableBase* related) { m_relations.push_back(related); }

    // Open a file that arrived from elsewhere: defensive mode, untrusted schema, integrity
    // and layout checked before any record is used. Never creates the file. Throws FileError.
    void openForeign(bool writable = false);
    // The verdict the next openForeign() takes when it still holds, and sets when it checked.
    void setForeignVerdict(ForeignVerdict* verdict) { m_verdict = verdict; }

    // Record statements on the open file.
    void set();                                // file order, from the start
    void setKey(int key);                      // key order, from the start
    void setKeyFrom(int key, const void* rec); // key order, from the buffer's key values
    void setFromPointer(std::int64_t recno);   // file order, from that record
    bool nextRaw(void* rec);                   // false at the end of the sequence
    bool previousRaw(void* rec);
    bool getRaw(int key, void* rec); // by the buffer's key values; false = not found
    bool getByPointerRaw(std::int64_t recno, void* rec);
    void addRaw(const void* rec); // throws FileError(DuplicateKey) and writes nothing
    void putRaw(const void* rec); // rewrites the last record read or added
    void remove();                // deletes the last record read or added
    // Deletes, in one statement, every record whose first `parts` components of `key` equal
    // the buffer's (the records of one institution); returns how many it deleted.
    std::int64_t removeGroup(int key, const void* rec, int parts);
    std::int64_t records();
    std::int64_t pointer() const { return m_current; } // record number of the last record; 0 = none
    void removeAll();                                  // empties the file (one statement)

    // Adds the records of `source`, an open table of the same fields, that the request keeps,
    // in its order, set-based: the file of `source` is attached to this one's connection (by a
    // bound path) until the outermost transaction here ends, or the copy when there is none.
    // Every value passes this table's checks, so a bad one fails the copy (FileError) and a
    // Transaction around it undoes the whole. In file order the copy runs a stretch of the
    // source at a time, and `goOn(added so far)`, asked after each, may stop it (false).
    // Returns the records added and, with skipDuplicates, those its statements took from the
    // source, the ones left out included. Throws FileError.
    // One transaction here reads one source, as it was when first read there: the copies and
    // groups of the same open of it see the same records, and another source is refused
    // (std::logic_error) until the transaction ends.
    struct Copied
    {
        std::int64_t added = 0;
        std::int64_t taken = 0; // skipDuplicates: the records of the source the request kept
        bool stopped = false;
    };
    Copied addFrom(TableBase& source, const CopyRequest& request,
                   const std::function<bool(std::int64_t)>& goOn = {});
    // The records of `source` that a copy of `request` takes, grouped by the values of the
    // integer `columns`, with the number of records of each group; `repeated` keeps only the
    // groups of more than one record. Read as addFrom reads: inside one transaction, the same
    // records as its copies. Throws FileError.
    std::vector<CopyGroup> groupsToCopy(TableBase& source, const CopyRequest& request,
                                        const QStringList& columns, bool repeated = false);

    // Maintenance of a closed table: rebuilds the keys of the file (a new file put in its
    // place; AccessDenied while this program has it open elsewhere); checks the file and
    // throws FileError(KeysMustBeRebuilt) when its keys disagree with its records.
    static void rebuildKeys(const Layout& layout, const QString& path);
    static void checkIntegrity(const Layout& layout, const QString& path);

    TableFile* file() const { return m_file.get(); }

private:
    void openOnDisk(bool foreign, bool writable, bool create);
    std::pair<TableFile*, TableFile*> copyFiles(TableBase& source) const;
    void closeOnDisk();
    void countAsRelation(int delta);

    const Layout& m_layout;
    QString m_name;
    bool m_mayCreate = true;
    ForeignVerdict* m_verdict = nullptr;
    int m_opens = 0;         // own opens
    int m_relationOpens = 0; // opens as somebody's relation
    std::vector<TableBase*> m_relations;
    std::unique_ptr<TableFile> m_file;
    std::int64_t m_current = 0;
    // The sequence of the last set(): key (-1 file order), position (key values, rowid).
    struct Cursor;
    std::unique_ptr<Cursor> m_cursor;
};

// A typed table over record struct R (R::layout() is its declaration).
template <class R> class Table : public TableBase
{
public:
    Table() : TableBase(R::layout()) {}
    explicit Table(const QString& name) : TableBase(R::layout()) { setName(name); }

    void setKeyFrom(int key, const R& rec) { TableBase::setKeyFrom(key, &rec); }
    bool next(R& rec) { return nextRaw(&rec); }
    bool previous(R& rec) { return previousRaw(&rec); }
    bool get(int key, R& rec) { return getRaw(key, &rec); }
    bool getByPointer(std::int64_t recno, R& rec) { return getByPointerRaw(recno, &rec); }
    void add(const R& rec) { addRaw(&rec); }
    void put(const R& rec) { putRaw(&rec); }
    std::int64_t removeGroup(int key, const R& rec, int parts)
    {
        return TableBase::removeGroup(key, &rec, parts);
    }
};

// Writes that belong together. Rolls back on destruction unless committed.
class Transaction
{
public:
    explicit Transaction(TableBase& table);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    TableBase& m_table;
    TableFile* m_file = nullptr; // the connection it began on
    int m_depth = 0;             // its nesting level there
    bool m_done = false;
};

// A Transaction refuses to begin inside a Snapshot of the same table object, and a write
// there throws std::logic_error: the write would wait for the snapshot's end to commit.

// One state of the file for a block of reads (invariant 7):
//   Snapshot one(t);
//   t.setKeyFrom(dict::otchet::KEYCODUCH, from);
//   while (t.next(r) && r.CODUCH == from.CODUCH) ...
// While it lasts, commits to the file by other table objects and programs wait (at most the
// busy timeout, 10 s), so keep it to the reads that must agree; never write the file through
// another table object of the same thread inside it. Nested snapshots and snapshots inside
// a Transaction only count. Throws FileError when the file cannot be read.
class Snapshot
{
public:
    explicit Snapshot(TableBase& table);
    ~Snapshot();
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

private:
    TableBase& m_table;
    std::uint64_t m_file = 0; // the open it began on
};

// One open of a table for a block, undone on every way out; the one way to hold a table open
// for a scope:
//   Table<dict::tabl> t(files.PATHTABL);
//   Opened open(t, Access::Read);          // throws FileError; a missing file is FileNotFound
//
//   Table<dict::otchet> r(files.PATHOTCHET);
//   Opened open(r, Access::ReadIfPresent); // a missing file (in a folder that is there) is no
//   if (!open)                             // error: nothing has been stored
//       return {};
class Opened
{
public:
    Opened(TableBase& table, Access access);
    ~Opened();
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
    explicit operator bool() const { return m_open; }

private:
    TableBase& m_table;
    bool m_open = false;
};

// Finds `name` in `folder` regardless of case; returns the existing entry's path, or
// folder/name as given when there is none.
QString resolveCaseInsensitive(const QString& folder, const QString& name);

} // namespace platform
