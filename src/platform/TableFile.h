#pragma once
// The open SQLite file of one table: the connection, its checks, its statements and the
// conversion of records to rows and back. Private to the storage layer (tests may reach
// the raw connection through db()).

#include "platform/FileError.h"
#include "platform/TableSchema.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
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

// Where a scan stands: the key (-1 file order), where the next read starts, and the
// records read ahead.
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
};

} // namespace storage

class TableFile
{
public:
    struct Options
    {
        bool create = false;  // make the file when it is missing
        bool foreign = false; // arrived from elsewhere: check everything, never create
        bool write = true;    // ask for writing (falls back to reading when refused)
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
    void eraseAll();
    std::int64_t count();

    // Transactions; nested ones are savepoints.
    void begin();
    void commit();
    void rollback() noexcept;
    int depth() const { return m_depth; }

    // Maintenance: throws KeysMustBeRebuilt when rebuilding the keys would repair the file,
    // InvalidDataFile for other damage.
    void checkIntegrity();
    void rebuildKeys();

private:
    void openExisting(Options options);
    void createNew();
    void connect(int flags);
    void configure(bool foreign);
    void initialise();
    void verifyLayout();
    void verifyValues();
    void readAllRows();
    void replaceIndexes();
    QStringList schemaLines();
    void exec(const char* sql, const QString& doing);
    template <class MakeSql> sqlite3_stmt* cached(std::size_t slot, MakeSql&& sql);
    void bindRecord(sqlite3_stmt* st, const void* rec) const;
    [[noreturn]] void failWrite(int rc, const QString& doing) const;

    storage::Schema m_schema;
    QString m_path;
    sqlite3* m_db = nullptr;
    bool m_readOnly = false;
    int m_depth = 0;
    std::shared_ptr<std::atomic<std::uint64_t>> m_changes;
    std::vector<sqlite3_stmt*> m_statements;
    storage::Batch m_scratch;
};

} // namespace platform
