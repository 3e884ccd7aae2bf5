#pragma once
// The open SQLite file of one table: the connection, its checks, its statements and the
// conversion of records to rows and back. Private to the storage layer (tests may reach
// the raw connection through db()).

#include "platform/FileError.h"
#include "platform/FileLock.h"
#include "platform/Table.h"
#include "platform/TableSchema.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

namespace storage {

// One key component as it is bound: the stored form of the value (scaled, cut, trimmed).
struct Value
{
    Kind kind = Kind::Int;
    std::int64_t i = 0;
    double r = 0;
    QByteArray text;
};
using KeyValues = std::vector<Value>;

// Rows read ahead by a scan, their values by kind (row-major, Schema slots).
struct Batch
{
    std::vector<std::int64_t> recnos;
    std::vector<std::int64_t> ints;
    std::vector<double> reals;
    std::vector<QString> texts;
    int rows = 0;
    int next = 0;      // the next row to hand out
    int direction = 0; // +1 forward, -1 backward, 0 nothing read
    std::uint64_t generation = 0;
    std::int64_t dataVersion = 0; // the file's commits by other connections when read
    std::int64_t checkedAt = 0;   // steady-clock nanoseconds of the last look at them
    void clear()
    {
        recnos.clear(), ints.clear(), reals.clear(), texts.clear();
        rows = next = direction = 0;
    }
};

// The record numbers a scan has served, 64 to a word: a few bits a record, and a look-up that
// stays on one word while the record numbers follow each other.
class Served
{
public:
    // False when the record was served before.
    bool insert(std::int64_t recno)
    {
        const std::int64_t index = recno >> 6;
        if (index != m_lastIndex || !m_last) {
            m_last = &m_words[index];
            m_lastIndex = index;
        }
        const std::uint64_t bit = std::uint64_t(1) << (recno & 63);
        if (*m_last & bit)
            return false;
        *m_last |= bit;
        return true;
    }
    void clear()
    {
        m_words.clear();
        m_last = nullptr;
    }

private:
    std::unordered_map<std::int64_t, std::uint64_t> m_words; // node-based: m_last stays valid
    std::int64_t m_lastIndex = 0;
    std::uint64_t* m_last = nullptr;
};

// Where a scan stands: the key (-1 file order), where the next read starts, the records
// read ahead and those served.
struct ScanState
{
    enum class From {
        Start,  // the first (forward) or last (backward) record
        Values, // the first record >= the values (forward), the last <= them (backward)
        Recno,  // file order from this record on, or back from it
        After,  // past the last record handed out: its values and record number
    };
    int key = -1;
    From from = From::Start;
    KeyValues values;
    std::int64_t recno = 0;
    Batch batch;
    int limit = 0;
    int direction = 0; // of the records served so far
    Served served;
};

} // namespace storage

class TableFile
{
public:
    struct Options
    {
        bool create = false;               // make the file when it is missing
        bool foreign = false;              // arrived from elsewhere: check everything, never create
        bool write = true;                 // ask for writing (falls back to reading when refused)
        ForeignVerdict* verdict = nullptr; // foreign: taken when it still holds, set after the checks
    };
    TableFile(const Layout& layout, const QString& path, Options options);
    ~TableFile();
    TableFile(const TableFile&) = delete;
    TableFile& operator=(const TableFile&) = delete;

    const storage::Schema& schema() const { return m_schema; }
    const QString& path() const { return m_path; }
    bool readOnly() const { return m_readOnly; }
    sqlite3* db() const { return m_db; }

    [[noreturn]] void fail(FileErrorCode code, const QString& detail = {}) const;
    [[noreturn]] void failSqlite(int rc, const QString& doing) const;
    // A stored value beyond its field: the file was changed by another tool.
    [[noreturn]] void failValue(std::int64_t recno, const storage::Column& c, std::int64_t value) const;
    void requireWritable() const;

    // Changes to this file through any connection of this process; read-ahead rows are
    // good only while it stays the same.
    std::uint64_t generation() const { return m_changes->load(std::memory_order_acquire); }
    void changed() { m_changes->fetch_add(1, std::memory_order_acq_rel); }

    // Cached statements, reset and unbound.
    sqlite3_stmt* keyScan(int key, bool forward, storage::Schema::Scan scan);
    sqlite3_stmt* keyGet(int key);
    sqlite3_stmt* fileScan(bool forward, bool inclusive);
    sqlite3_stmt* rowGet();
    // Changes whenever another connection, of this process or another, commits to the file.
    std::int64_t dataVersion();

    // Rows (TableRow.cpp).
    storage::KeyValues keyOf(int key, const void* rec) const;
    storage::KeyValues keyOfRow(int key, const storage::Batch& batch, int row) const;
    void bindKey(sqlite3_stmt* st, const storage::KeyValues& values) const;
    // Steps `st` and appends at most `limit` rows to the batch; every value is checked
    // against its field before it is kept. Resets the statement. Returns the rows added.
    int fetch(sqlite3_stmt* st, storage::Batch& batch, int limit) const;
    void deliver(const storage::Batch& batch, int row, void* rec) const;
    // An empty batch for one-record lookups, kept to spare allocations.
    storage::Batch& scratch()
    {
        m_scratch.clear();
        return m_scratch;
    }

    std::int64_t insert(const void* rec);
    bool update(std::int64_t recno, const void* rec);
    bool erase(std::int64_t recno);
    // Deletes the records whose first key components are `values` (one statement); returns
    // how many it deleted.
    std::int64_t eraseGroup(int key, const storage::KeyValues& values);
    void eraseAll();
    std::int64_t count();

    // Transactions; nested ones are savepoints.
    void begin();
    void commit();
    void rollback() noexcept;
    int depth() const { return m_depth; }

    // Snapshots: one read transaction, unless a transaction is open already; nested ones count.
    void beginRead();
    void endRead() noexcept;
    // A bulk pass has a statement running on the file: nothing may write it meanwhile.
    void beginPass() { ++m_passes; }
    void endPass() { --m_passes; }
    // A statement of the bulk reads, prepared once per text and finalized with the file; one
    // that is running (a pass under the pass that asks) is never given out again.
    sqlite3_stmt* statement(const QByteArray& sql);
    // Tells this open of the file from every other one (a new open may reuse an address).
    std::uint64_t id() const { return m_id; }

    // Maintenance: throws KeysMustBeRebuilt when rebuilding the keys would repair the file,
    // InvalidDataFile for other damage. `quick` leaves out what only keys need (quick_check).
    void checkIntegrity(bool quick = false);

    // Key rebuild (TableRebuild.cpp).
    // Builds the file anew beside itself (its records with their numbers, keys made from them),
    // checks the new file as an open of a file from elsewhere does, and copies it into the file
    // in one transaction: the file keeps its inode, owner, group and access lists, and holds the
    // old content or the new one at every moment, each whole, also when the process dies
    // half-way. Throws FileError, the file as it was: DuplicateKey when the records break a
    // unique key, AccessDenied when another open of this program or of another one has it.
    void rebuildKeys();
    // Tests: called at the steps of a key rebuild (after each record copied, once the new file
    // is checked, once the copy into the file has begun, right after its commit), so that a
    // test can stop the process there.
    enum class RebuildStep { Copying, Built, Installing, Replaced };
    static void setRebuildObserver(std::function<void(RebuildStep)> observer);

    // Set-based copies (TableCopy.cpp).
    TableBase::Copied copyFrom(TableFile& source, const CopyRequest& request,
                               const std::function<bool(std::int64_t)>& goOn);
    std::vector<CopyGroup> groupsOf(TableFile& source, const CopyRequest& request, const QStringList& columns,
                                    bool repeated);

private:
    // How long a statement waits for another connection's lock, and an open for another's key
    // rebuild, before it is refused as busy: enough for another window's or program's save of a
    // report to end, and short enough that a user whose file stays held is told so soon.
    static constexpr int BusyTimeoutMs = 10000;

    void openByName(Options options);
    void closeConnection() noexcept;
    // Throws, for the open to look again, when SQLite's `db` reached another file than the lock.
    void requireLockedFile(sqlite3* db) const;
    void openExisting(Options options);
    // Removes the file this open made, where it is still empty, nobody else has it and the name
    // still leads to it.
    void removeMade() noexcept;
    void connect(int flags);
    bool mayWrite() const; // the user may write the file and its folder
    void startReading(bool foreign);
    bool playBackJournal() const;
    void configure(bool foreign);
    void initialise();
    void verifyLayout();
    bool layoutMatches();
    void verifyValues();
    void readAllRows();
    void buildAside(const QString& aside);
    void copyRecords(sqlite3* out);
    void install(const QString& aside, const QByteArray& header);
    void finalizeStatements();
    enum class Hold { Existing, MakeWhereMissing };
    void holdOpen(Hold hold);
    QStringList schemaLines(const char* database = "main"); // sorted; of an attached file by its name
    void exec(const char* sql, const QString& doing);
    // One transaction reads one source: the copies from the same open of it read it as it was
    // when first read there, and another source is refused (std::logic_error) until it ends.
    void attach(const TableFile& source);
    void detach() noexcept;
    std::int64_t copyStretch(sqlite3_stmt* st, const QString& doing);
    void countTaken();
    template <class MakeSql> sqlite3_stmt* cached(std::size_t slot, MakeSql&& sql);
    void bindRecord(sqlite3_stmt* st, const void* rec) const;
    [[noreturn]] void failWrite(int rc, const QString& doing) const;
    void stepWrite(sqlite3_stmt* st, const QString& doing);
    [[noreturn]] void failOn(sqlite3* db, int rc, const QString& doing) const;
    QString duplicateDetail(sqlite3* db) const;
    void requireNoRead() const;

    storage::Schema m_schema;
    QString m_path;
    sqlite3* m_db = nullptr;
    bool m_readOnly = false;
    int m_depth = 0;
    std::shared_ptr<std::atomic<std::uint64_t>> m_changes;
    std::vector<sqlite3_stmt*> m_statements;
    QHash<QByteArray, std::vector<sqlite3_stmt*>> m_bulkStatements;
    storage::Batch m_scratch;
    int m_reads = 0;              // snapshot depth
    bool m_ownRead = false;       // the outermost snapshot began the read transaction
    int m_passes = 0;             // bulk passes running
    std::uint64_t m_attached = 0; // the open of a copy's source, attached until the transaction ends
    std::int64_t m_taken = 0;     // records a copy's statement has handed to its insert
    bool m_counting = false;      // the function that counts them is known to the connection
    std::uint64_t m_id = 0;
    FileLock m_lock;         // released after the connection is closed
    QByteArray m_made;       // the file this open made, removed where the open fails
    FileLock m_attachedLock; // the attached source's, held as long as its attachment
};

} // namespace platform
