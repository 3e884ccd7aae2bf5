#pragma once
// Keyed tables, one SQLite database file per table file.
//
// Invariants this layer keeps:
//  1. rowid is the record number and the file order; a key orders by its components,
//     then by rowid (the order of DUP keys). A record number is never given out again, not
//     after a delete and not after the keys are rebuilt.
//  2. next() and previous() seek again from the last record returned (its key values and
//     rowid), so a loop that adds or deletes records while it reads stays correct: it never
//     returns a deleted record and never returns one record twice. Records are read ahead a
//     few at a time; what was read ahead is dropped after any write to the file through this
//     process, and, once it is a millisecond old, after another program's commit.
//  3. A scan by an OPT key sees only the records whose key components are not all zero/blank.
//  4. A statement that fails throws FileError and leaves the file as it was; get() that finds
//     nothing returns false and leaves the record buffer unchanged.
//  5. Inside a Transaction, either every write reaches the file or none does, also when the
//     process dies half-way.
//  6. No open ever creates a folder; a missing file is created only when the table allows it.

#include "platform/FileError.h"
#include "platform/Layout.h"

#include <QString>
#include <memory>
#include <vector>

namespace platform {

class TableFile; // the open SQLite file; private to the storage layer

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

    // Open through the relation object: counts; opens (and, when allowed, creates) the
    // file on the first open; counts the related tables as open without opening their files.
    // Throws FileError. A refused write open falls back to read-only (readOnly() then true).
    void open();
    void close();        // one open less; the file closes at zero
    bool isOpen() const; // counted open (itself or as a relation)
    bool isOpenOnDisk() const;
    int openCount() const { return m_opens; }
    bool readOnly() const;
    void addRelation(TableBase* related) { m_relations.push_back(related); }

    // Open a file that arrived from elsewhere: defensive mode, untrusted schema, integrity
    // and layout checked before any record is used. Never creates the file. Throws FileError.
    void openForeign(bool writable = false);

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
    std::int64_t records();
    std::int64_t pointer() const { return m_current; } // record number of the last record; 0 = none
    void removeAll();                                  // empties the file (one statement)

    // Maintenance of a closed table: rebuilds the keys of the file; checks the file and throws
    // FileError(KeysMustBeRebuilt) when its keys disagree with its records.
    static void rebuildKeys(const Layout& layout, const QString& path);
    static void checkIntegrity(const Layout& layout, const QString& path);

    TableFile* file() const { return m_file.get(); }

private:
    void openOnDisk(bool foreign, bool writable);
    void closeOnDisk();
    void countAsRelation(int delta);

    const Layout& m_layout;
    QString m_name;
    bool m_mayCreate = true;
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

// Finds `name` in `folder` regardless of case; returns the existing entry's path, or
// folder/name as given when there is none.
QString resolveCaseInsensitive(const QString& folder, const QString& name);

} // namespace platform
