#include "platform/TableFile.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace platform {

using namespace storage;

namespace {

// Cached statements: the scans and the lookup of each key, then those of the file.
constexpr std::size_t SlotsPerKey = 10;
enum OtherSlot {
    FileForward,
    FileForwardFrom,
    FileBackward,
    FileBackwardFrom,
    RowGet,
    ReadLock,
    Insert,
    Update,
    Erase,
    Count,
    DataVersion,
    OtherSlots
};

QString reasonOfSqlite(int rc)
{
    // A writer killed since the open: its journal waits for an open that may write.
    if (rc == SQLITE_READONLY_ROLLBACK)
        return QStringLiteral("рядом с файлом лежит журнал прерванной записи");
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("файл занят другим окном или программой");
    case SQLITE_READONLY:
        return QStringLiteral("файл открыт только для чтения");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("нет прав на файл");
    case SQLITE_CORRUPT:
        return QStringLiteral("файл повреждён");
    case SQLITE_NOTADB:
        return QStringLiteral("файл не является файлом таблицы");
    case SQLITE_FULL:
        return QStringLiteral("диск заполнен");
    case SQLITE_IOERR:
        return QStringLiteral("ошибка ввода-вывода");
    case SQLITE_CANTOPEN:
        return QStringLiteral("файл не открывается");
    case SQLITE_NOMEM:
        return QStringLiteral("недостаточно памяти");
    case SQLITE_CONSTRAINT:
        return QStringLiteral("нарушено ограничение");
    default:
        return QStringLiteral("ошибка базы данных");
    }
}

FileErrorCode codeOf(int rc)
{
    if (rc == SQLITE_READONLY_ROLLBACK)
        return FileErrorCode::UnfinishedWrite;
    switch (rc & 0xff) {
    case SQLITE_CONSTRAINT:
        return (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
                   ? FileErrorCode::DuplicateKey
                   : FileErrorCode::ValueOutOfRange;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN:
        return FileErrorCode::AccessDenied;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
    case SQLITE_ERROR:
    case SQLITE_SCHEMA:
    case SQLITE_MISMATCH:
    case SQLITE_RANGE:
    case SQLITE_TOOBIG:
        return FileErrorCode::InvalidDataFile;
    default:
        return FileErrorCode::FileSystemError;
    }
}

std::uint64_t nextOpenId()
{
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Kept by the file, as its opens are: one counter for every name of one file, another for a
// file renamed over the name of an open one.
std::shared_ptr<std::atomic<std::uint64_t>> changeCounter(const QByteArray& file)
{
    static std::mutex mutex;
    static std::map<QByteArray, std::weak_ptr<std::atomic<std::uint64_t>>> counters;
    std::lock_guard<std::mutex> lock(mutex);
    auto& slot = counters[file];
    auto counter = slot.lock();
    if (!counter) {
        counter = std::make_shared<std::atomic<std::uint64_t>>(0);
        slot = counter;
    }
    return counter;
}

QString textAt(sqlite3_stmt* st, int col)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col)),
                             sqlite3_column_bytes(st, col));
}

// Runs a query and hands each row on; SQLITE_DONE when every row was read.
template <class F> int eachRow(sqlite3* db, const char* sql, F&& row)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            row(st);
    }
    sqlite3_finalize(st);
    return rc;
}

// The name led the open to another file than the one it held or looked at before (another file
// was renamed over it, or the file went from it): the open ends what it has and looks again.
struct NameLedElsewhere
{
};

// How often an open looks again at a name that keeps leading it elsewhere.
constexpr int Looks = 5;

enum class Header { Empty, Database };

// Looks at the file before SQLite does, so that a file of another kind is named as such and
// a rollback-journal file is the only kind ever opened (a WAL file would grow files beside it).
// Read through the mark's descriptor: closing one of its own would drop the locks the other
// opens of the file in this program hold.
Header checkHeader(const TableFile& file, const FileLock& lock)
{
    std::error_code error;
    const QByteArray head = lock.read(0, 100, &error);
    if (error == std::errc::no_such_file_or_directory)
        throw NameLedElsewhere{}; // gone since the first look
    if (error)
        file.fail(FileErrorCode::AccessDenied, QStringLiteral("файл не читается: ") + reasonOf(error));
    if (head.isEmpty())
        return Header::Empty;
    if (head.size() < 100 || !head.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        file.fail(FileErrorCode::InvalidDataFile, QStringLiteral("файл не является файлом таблицы"));
    if (head.at(18) != 1 || head.at(19) != 1)
        file.fail(FileErrorCode::InvalidDataFile,
                  QStringLiteral("файл записан в режиме, которого программа не использует"));
    return Header::Database;
}

// The stamp of a file, as a verdict on it keeps it.
ForeignVerdict stampOf(const QString& path)
{
    return ForeignVerdict{fileStamp(path)};
}

void logSqlite(const QString& path, sqlite3* db)
{
    qWarning("%s: %s", qUtf8Printable(QDir::toNativeSeparators(path)), sqlite3_errmsg(db));
}

} // namespace

// The lock and SQLite each reach the file by its name, and the header is read through the lock:
// the open holds only when SQLite reached the lock's file. Nothing is tried while the library
// cannot tell which file it reached, and a file made here and left unfilled goes with the open.
TableFile::TableFile(const Layout& layout, const QString& path, Options options)
    : m_schema(layout), m_path(path), m_id(nextOpenId())
{
    m_statements.assign(std::size_t(m_schema.keyCount()) * SlotsPerKey + OtherSlots, nullptr);
    if (const QString& why = FileLock::sqliteFilesUntold(); !why.isEmpty())
        fail(FileErrorCode::LibraryUnsupported, QStringLiteral("открытие: ") + why);
    for (int look = 1;; ++look) {
        try {
            openByName(options);
            break;
        } catch (const NameLedElsewhere&) {
            closeConnection();
            m_lock = FileLock();
            if (look == Looks) {
                removeMade();
                fail(FileErrorCode::AccessDenied,
                     QStringLiteral("открытие: под этим именем всё время оказывается другой файл"));
            }
        } catch (...) {
            closeConnection();
            removeMade();
            throw;
        }
    }
    m_changes = changeCounter(m_lock.file());
}

// A missing file is made by the open itself, and a file that is there by then, or that came to
// the name first, is an existing file with all its checks.
void TableFile::openByName(Options options)
{
    const QFileInfo info(m_path);
    std::error_code looked;
    const auto folder = std::filesystem::status(QFileInfo(info.absolutePath()).filesystemFilePath(), looked);
    if (looked == std::errc::no_such_file_or_directory || looked == std::errc::not_a_directory ||
        (!looked && !std::filesystem::is_directory(folder)))
        fail(FileErrorCode::PathNotFound, QStringLiteral("папка не найдена"));
    const auto status = std::filesystem::status(info.filesystemFilePath(), looked);
    if (looked && looked != std::errc::no_such_file_or_directory)
        throw lookFailure(looked, m_schema.layout().label, m_path);
    if (std::filesystem::is_directory(status))
        fail(FileErrorCode::InvalidDataFile, QStringLiteral("это папка, а не файл"));
    if (looked && (!options.create || options.foreign))
        fail(FileErrorCode::FileNotFound, QStringLiteral("файла нет"));
    holdOpen(looked ? Hold::MakeWhereMissing : Hold::Existing);
    openExisting(options);
}

// Only a file this open made, and once nobody else has it: a file put at the name meanwhile
// stays, and so does one another open began to fill.
void TableFile::removeMade() noexcept
{
    if (m_made.isEmpty())
        return;
    closeConnection();
    m_lock = FileLock();
    FileLock::removeMade(m_path, m_made);
    m_made.clear();
}

void TableFile::closeConnection() noexcept
{
    finalizeStatements();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void TableFile::requireLockedFile(sqlite3* db) const
{
    if (!m_lock.holdsFileOf(db))
        throw NameLedElsewhere{};
}

TableFile::~TableFile()
{
    closeConnection(); // an open transaction is rolled back
}

void TableFile::fail(FileErrorCode code, const QString& detail) const
{
    throw FileError(code, m_schema.layout().label, m_path, detail);
}

// The user reads the reason in Russian; SQLite's own words go to the log, for the developer.
void TableFile::failSqlite(int rc, const QString& doing) const
{
    failOn(m_db, rc, doing);
}

void TableFile::failOn(sqlite3* db, int rc, const QString& doing) const
{
    if (db && sqlite3_errcode(db) != SQLITE_OK)
        logSqlite(m_path, db);
    fail(codeOf(rc),
         doing.isEmpty() ? reasonOfSqlite(rc) : doing + QStringLiteral(": ") + reasonOfSqlite(rc));
}

void TableFile::requireWritable() const
{
    if (m_readOnly)
        fail(FileErrorCode::AccessDenied, QStringLiteral("файл открыт только для чтения"));
    requireNoRead();
}

// A write inside a snapshot would commit only when the snapshot ends, and a write under a
// running bulk statement would change what that statement is still reading.
void TableFile::requireNoRead() const
{
    if (m_ownRead)
        throw std::logic_error("a write to " + m_path.toStdString() + " inside a snapshot");
    if (m_passes > 0)
        throw std::logic_error("a write to " + m_path.toStdString() + " during its bulk read");
}

void TableFile::exec(const char* sql, const QString& doing)
{
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        failSqlite(rc, doing);
}

// Never with leave to create: the file is there, made by the open where it was missing, and a
// name that leads to no file by now is looked at anew. An ATTACH opens with the same flags.
void TableFile::connect(int flags)
{
    const int rc = sqlite3_open_v2(QFile::encodeName(m_path).constData(), &m_db,
                                   flags | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE, nullptr);
    if (rc != SQLITE_OK && !m_lock.isAt(m_path))
        throw NameLedElsewhere{};
    if (rc != SQLITE_OK)
        failSqlite(rc, QStringLiteral("открытие"));
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, BusyTimeoutMs);
}

// Every connection is defensive: no schema writes, no untrusted functions in the schema,
// no double-quoted strings taken for names.
void TableFile::configure(bool foreign)
{
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    if (foreign) {
        // No record of any layout comes near a megabyte; a file that says so lies.
        sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, 1 << 20);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
        exec("PRAGMA cell_size_check = ON", QStringLiteral("проверка файла"));
    }
    // A report rewritten in one transaction touches a page of every key for each of its
    // rows; the default 2 MB cache would spill them to the file before the commit.
    exec("PRAGMA cache_size = -16384", QStringLiteral("открытие"));
    exec("PRAGMA secure_delete = FAST", QStringLiteral("открытие"));
    if (registerFoldCase(m_db) != SQLITE_OK || registerBulkRead(m_db) != SQLITE_OK)
        failSqlite(sqlite3_errcode(m_db), QStringLiteral("открытие"));
}

// Another copy of the program may be creating the same file: the schema is made inside
// the write lock, and only when nobody made it first.
void TableFile::initialise()
{
    exec("BEGIN IMMEDIATE", QStringLiteral("создание файла"));
    try {
        if (schemaLines().isEmpty()) {
            for (const QString& s : m_schema.createStatements())
                exec(s.toUtf8().constData(), QStringLiteral("создание файла"));
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(m_db, Schema::metaInsertSql().toUtf8().constData(), -1, &st, nullptr);
            const QByteArray label = m_schema.layout().label.toUtf8();
            const QByteArray signature = m_schema.signature().toUtf8();
            sqlite3_bind_text(st, 1, label.constData(), int(label.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, signature.constData(), int(signature.size()), SQLITE_TRANSIENT);
            const int rc = sqlite3_step(st);
            sqlite3_finalize(st);
            if (rc != SQLITE_DONE)
                failSqlite(rc, QStringLiteral("создание файла"));
        }
        exec("COMMIT", QStringLiteral("создание файла"));
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    verifyLayout();
}

void TableFile::openExisting(Options options)
{
    const Header header = checkHeader(*this, m_lock);
    if (header == Header::Empty && (options.foreign || !options.create))
        fail(FileErrorCode::InvalidDataFile, QStringLiteral("файл пуст"));
    const bool canWrite = options.write && mayWrite();
    // A file from elsewhere is first read by a connection that cannot write it, so that no
    // journal that came with it is ever played into it.
    connect(canWrite && !options.foreign ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY);
    requireLockedFile(m_db);
    // Our own file is read once for the settings' load of its schema and for the check of its
    // layout: the read is held from a statement that needs no schema.
    const bool oneRead = header == Header::Database && !options.foreign;
    if (oneRead)
        exec("BEGIN", QStringLiteral("открытие"));
    startReading(options.foreign);
    if (options.foreign && canWrite) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        connect(SQLITE_OPEN_READWRITE);
        requireLockedFile(m_db);
    }
    try {
        configure(options.foreign);
        if (oneRead)
            verifyLayout();
    } catch (...) {
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    if (oneRead)
        exec("COMMIT", QStringLiteral("открытие"));
    m_readOnly = !canWrite || sqlite3_db_readonly(m_db, "main") == 1;
    if (header == Header::Empty) {
        // A file left empty by a creation that never finished.
        requireWritable();
        initialise();
        return;
    }
    if (!oneRead)
        verifyLayout();
    if (!options.foreign)
        return;
    // Taken before the checks: a change while they run makes the next open check again.
    const ForeignVerdict now = stampOf(m_path);
    if (options.verdict && now.size >= 0 && *options.verdict == now)
        return;
    // A file without keys is only ever read in row order: its keys need no check.
    checkIntegrity(m_schema.keyCount() == 0);
    verifyValues();
    if (options.verdict)
        *options.verdict = now;
}

bool TableFile::mayWrite() const
{
    const QFileInfo info(m_path);
    return info.isWritable() && QFileInfo(info.absolutePath()).isWritable();
}

// The first read of the file. A program killed while writing leaves a journal that must be
// played back into the file before it is read, and only a connection that may write can do
// that: a read-only one opens the file for writing once to let SQLite do it, then reads on.
// The journal needs the folder as well (it is removed once played back). A file from
// elsewhere is never written.
void TableFile::startReading(bool foreign)
{
    int rc = sqlite3_exec(m_db, "PRAGMA data_version", nullptr, nullptr, nullptr);
    if (rc == SQLITE_READONLY_ROLLBACK && !foreign && mayWrite() && playBackJournal())
        rc = sqlite3_exec(m_db, "PRAGMA data_version", nullptr, nullptr, nullptr);
    if (rc == SQLITE_READONLY_ROLLBACK) {
        qWarning("%s: a journal to play back, and this open may not write the file",
                 qUtf8Printable(QDir::toNativeSeparators(m_path)));
        const QString journal = QFileInfo(m_path).fileName() + QStringLiteral("-journal");
        fail(FileErrorCode::UnfinishedWrite,
             foreign ? QStringLiteral("файл получен из другого места, и программа его не изменяет: получите "
                                      "его заново или откройте там, где его записывали")
                     : QStringLiteral("рядом с ним лежит журнал прерванной записи ") + journal +
                           QStringLiteral(", не удаляйте его"));
    }
    if (rc != SQLITE_OK)
        failSqlite(rc, QStringLiteral("открытие"));
}

bool TableFile::playBackJournal() const
{
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(m_path).constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE, nullptr);
    if (rc == SQLITE_OK && !m_lock.holdsFileOf(db)) {
        sqlite3_close_v2(db); // another file's journal is not this one's to play back
        throw NameLedElsewhere{};
    }
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, BusyTimeoutMs);
        // SQLite plays a journal it finds back on the first read of a connection that may write.
        rc = sqlite3_db_readonly(db, "main") == 0
                 ? sqlite3_exec(db, "PRAGMA data_version", nullptr, nullptr, nullptr)
                 : SQLITE_READONLY;
    }
    if (rc != SQLITE_OK && db)
        logSqlite(m_path, db);
    sqlite3_close_v2(db);
    return rc == SQLITE_OK;
}

QStringList TableFile::schemaLines(const char* database)
{
    QStringList lines;
    const QByteArray sql =
        QByteArrayLiteral("SELECT type || '|' || name || '|' || tbl_name || '|' || coalesce(sql, '') FROM ") +
        database + ".sqlite_schema";
    const int rc = eachRow(m_db, sql.constData(), [&](sqlite3_stmt* st) { lines << textAt(st, 0); });
    if (rc != SQLITE_DONE)
        failSqlite(rc, QStringLiteral("чтение схемы файла"));
    lines.sort();
    return lines;
}

// The usual file, in one statement and so one read of it: the schema and the description
// just as this layout makes them, byte for byte. Whatever else is found goes to the full
// check, which names it.
bool TableFile::layoutMatches()
{
    std::vector<QByteArray> lines;
    QByteArray format, label, signature;
    const auto bytes = [](sqlite3_stmt* st, int col) {
        return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, col)),
                          sqlite3_column_bytes(st, col));
    };
    const int rc = eachRow(m_db,
                           "SELECT 0, type || '|' || name || '|' || tbl_name || '|' || coalesce(sql, ''), "
                           "NULL FROM sqlite_schema "
                           "UNION ALL SELECT 1, name, value FROM meta",
                           [&](sqlite3_stmt* st) {
                               if (sqlite3_column_int(st, 0) == 0) {
                                   lines.push_back(bytes(st, 1));
                                   return;
                               }
                               const QByteArray name = bytes(st, 1);
                               if (name == "format")
                                   format = bytes(st, 2);
                               else if (name == "label")
                                   label = bytes(st, 2);
                               else if (name == "signature")
                                   signature = bytes(st, 2);
                           });
    if (rc != SQLITE_DONE)
        return false;
    std::sort(lines.begin(), lines.end());
    return lines == m_schema.expected().utf8 && format == FormatVersion &&
           label == m_schema.layout().label.toUtf8() && signature == m_schema.signature().toUtf8();
}

// The label and the signature first, so that a file of another table says so (47); only
// then the whole schema, which tells a file changed by other tools (36).
void TableFile::verifyLayout()
{
    if (layoutMatches())
        return;
    const QStringList expected = m_schema.expectedSchema();
    const QStringList actual = schemaLines();
    const QString metaPrefix = QStringLiteral("table|%1|").arg(QLatin1String(MetaTable));
    const auto metaLine = [&](const QStringList& lines) {
        for (const QString& l : lines)
            if (l.startsWith(metaPrefix))
                return l;
        return QString();
    };
    if (metaLine(actual).isEmpty() || metaLine(actual) != metaLine(expected))
        fail(FileErrorCode::InvalidDataFile, QStringLiteral("в файле нет описания таблицы"));
    QHash<QString, QString> meta;
    const int rc = eachRow(m_db, "SELECT name, value FROM meta",
                           [&](sqlite3_stmt* st) { meta.insert(textAt(st, 0), textAt(st, 1)); });
    if (rc != SQLITE_DONE)
        failSqlite(rc, QStringLiteral("чтение описания таблицы"));
    if (meta.value(QStringLiteral("format")) != QLatin1String(FormatVersion))
        fail(FileErrorCode::InvalidDataFile, QStringLiteral("неизвестный формат файла"));
    const QString label = meta.value(QStringLiteral("label"));
    if (label != m_schema.layout().label || meta.value(QStringLiteral("signature")) != m_schema.signature())
        fail(FileErrorCode::LayoutMismatch,
             label == m_schema.layout().label
                 ? QStringLiteral("в файле таблица %1 другого состава полей или ключей").arg(label)
                 : QStringLiteral("в файле таблица %1").arg(label));
    if (actual != expected)
        fail(FileErrorCode::InvalidDataFile, QStringLiteral("схема файла изменена другой программой"));
}

// Values a check constraint would refuse, written by a tool that ignored it.
void TableFile::verifyValues()
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(m_db, m_schema.invalidValuesSql().toUtf8().constData(), -1, &st, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(st);
    const std::int64_t recno = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_finalize(st);
    if (rc == SQLITE_ROW)
        fail(FileErrorCode::InvalidDataFile,
             QStringLiteral("запись %1: значение вне допустимого диапазона").arg(recno));
    if (rc != SQLITE_DONE)
        failSqlite(rc, QStringLiteral("проверка значений"));
}

// The statement text is made only the first time.
template <class MakeSql> sqlite3_stmt* TableFile::cached(std::size_t slot, MakeSql&& sql)
{
    sqlite3_stmt*& st = m_statements[slot];
    if (!st) {
        const QByteArray text = sql().toUtf8();
        const int rc = sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                                          &st, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(st);
            st = nullptr;
            failSqlite(rc, QStringLiteral("подготовка запроса"));
        }
    }
    return st;
}

sqlite3_stmt* TableFile::keyScan(int key, bool forward, Schema::Scan scan)
{
    return cached(std::size_t(key) * SlotsPerKey + (forward ? 0 : 4) + std::size_t(scan),
                  [&]() -> QString { return m_schema.keyScanSql(key, forward, scan); });
}

sqlite3_stmt* TableFile::keyGet(int key)
{
    return cached(std::size_t(key) * SlotsPerKey + 8, [&]() -> QString { return m_schema.keyGetSql(key); });
}

sqlite3_stmt* TableFile::fileScan(bool forward, bool inclusive)
{
    const int slot =
        forward ? (inclusive ? FileForwardFrom : FileForward) : (inclusive ? FileBackwardFrom : FileBackward);
    return cached(std::size_t(m_schema.keyCount()) * SlotsPerKey + slot,
                  [&]() -> QString { return m_schema.fileScanSql(forward, inclusive); });
}

sqlite3_stmt* TableFile::rowGet()
{
    return cached(std::size_t(m_schema.keyCount()) * SlotsPerKey + RowGet,
                  [&]() -> QString { return m_schema.rowGetSql(); });
}

std::int64_t TableFile::dataVersion()
{
    sqlite3_stmt* st = cached(std::size_t(m_schema.keyCount()) * SlotsPerKey + DataVersion,
                              [&]() -> QString { return QStringLiteral("PRAGMA data_version"); });
    const int rc = sqlite3_step(st);
    const std::int64_t v = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_reset(st);
    if (rc != SQLITE_ROW)
        failSqlite(rc, QStringLiteral("чтение записей"));
    return v;
}

// A statement that changes the file; the batch of every scan of it is stale afterwards.
void TableFile::failWrite(int rc, const QString& doing) const
{
    if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) {
        const QString key = duplicateDetail(m_db);
        if (!key.isEmpty())
            fail(FileErrorCode::DuplicateKey, key);
    }
    failSqlite(rc, doing);
}

// The key a unique constraint names in its message ("... failed: records.UCH, records.STR");
// empty when it names none of ours.
QString TableFile::duplicateDetail(sqlite3* db) const
{
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    QStringList names;
    const int colon = message.indexOf(QLatin1Char(':'));
    for (const QString& part : message.mid(colon + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        names << part.trimmed().section(QLatin1Char('.'), 1);
    const int key = m_schema.uniqueKeyByColumns(names);
    return key >= 0 ? QStringLiteral("ключ %1").arg(m_schema.keyLabel(key)) : QString();
}

// Runs a prepared statement that changes the file, once, and leaves it ready for the next
// use; the batch of every scan of the file is stale afterwards. Throws FileError.
void TableFile::stepWrite(sqlite3_stmt* st, const QString& doing)
{
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (rc != SQLITE_DONE)
        failWrite(rc, doing);
    changed();
}

std::int64_t TableFile::insert(const void* rec)
{
    requireWritable();
    sqlite3_stmt* st = cached(std::size_t(m_schema.keyCount()) * SlotsPerKey + Insert,
                              [&]() -> QString { return m_schema.insertSql(); });
    bindRecord(st, rec);
    stepWrite(st, QStringLiteral("добавление записи"));
    return sqlite3_last_insert_rowid(m_db);
}

bool TableFile::update(std::int64_t recno, const void* rec)
{
    requireWritable();
    sqlite3_stmt* st = cached(std::size_t(m_schema.keyCount()) * SlotsPerKey + Update,
                              [&]() -> QString { return m_schema.updateSql(); });
    bindRecord(st, rec);
    sqlite3_bind_int64(st, int(m_schema.columns().size()) + 1, recno);
    stepWrite(st, QStringLiteral("изменение записи"));
    return sqlite3_changes(m_db) > 0;
}

bool TableFile::erase(std::int64_t recno)
{
    requireWritable();
    sqlite3_stmt* st = cached(std::size_t(m_schema.keyCount()) * SlotsPerKey + Erase, [&]() -> QString {
        return QStringLiteral("DELETE FROM %1 WHERE %2 = ?1")
            .arg(quoted(QLatin1String(RecordsTable)), quoted(QLatin1String(RecnoColumn)));
    });
    sqlite3_bind_int64(st, 1, recno);
    stepWrite(st, QStringLiteral("удаление записи"));
    return sqlite3_changes(m_db) > 0;
}

std::int64_t TableFile::eraseGroup(int key, const KeyValues& values)
{
    requireWritable();
    sqlite3_stmt* st = statement(m_schema.deleteGroupSql(key, int(values.size())).toUtf8());
    bindKey(st, values);
    stepWrite(st, QStringLiteral("удаление записей"));
    return sqlite3_changes64(m_db);
}

void TableFile::eraseAll()
{
    requireWritable();
    exec(QStringLiteral("DELETE FROM %1").arg(quoted(QLatin1String(RecordsTable))).toUtf8().constData(),
         QStringLiteral("удаление всех записей"));
    changed();
}

std::int64_t TableFile::count()
{
    sqlite3_stmt* st = cached(std::size_t(m_schema.keyCount()) * SlotsPerKey + Count, [&]() -> QString {
        return QStringLiteral("SELECT count(*) FROM %1").arg(quoted(QLatin1String(RecordsTable)));
    });
    const int rc = sqlite3_step(st);
    const std::int64_t n = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_reset(st);
    if (rc != SQLITE_ROW)
        failSqlite(rc, QStringLiteral("подсчёт записей"));
    return n;
}

sqlite3_stmt* TableFile::statement(const QByteArray& sql)
{
    std::vector<sqlite3_stmt*>& kept = m_bulkStatements[sql];
    for (sqlite3_stmt* st : kept)
        if (!sqlite3_stmt_busy(st))
            return st;
    sqlite3_stmt* st = nullptr;
    const int rc =
        sqlite3_prepare_v3(m_db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        failSqlite(rc, QStringLiteral("подготовка запроса"));
    }
    kept.push_back(st);
    return st;
}

// The read transaction takes its lock at once: the snapshot is the file as it is now.
void TableFile::beginRead()
{
    if (m_reads++ > 0 || m_depth > 0)
        return;
    try {
        exec("BEGIN", QStringLiteral("чтение записей"));
        sqlite3_stmt* st =
            cached(std::size_t(m_schema.keyCount()) * SlotsPerKey + ReadLock, [&]() -> QString {
                return QStringLiteral("SELECT count(*) FROM %1").arg(quoted(QLatin1String(MetaTable)));
            });
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_ROW)
            failSqlite(rc, QStringLiteral("чтение записей"));
    } catch (...) {
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        --m_reads;
        throw;
    }
    m_ownRead = true;
}

void TableFile::endRead() noexcept
{
    if (m_reads == 0 || --m_reads > 0 || !m_ownRead)
        return;
    m_ownRead = false;
    if (!sqlite3_get_autocommit(m_db) && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void TableFile::begin()
{
    requireWritable();
    if (m_depth == 0)
        exec("BEGIN IMMEDIATE", QStringLiteral("начало транзакции"));
    else
        exec(QStringLiteral("SAVEPOINT t%1").arg(m_depth).toUtf8().constData(),
             QStringLiteral("начало транзакции"));
    ++m_depth;
}

void TableFile::commit()
{
    if (m_depth == 0)
        return;
    if (m_depth == 1 && sqlite3_get_autocommit(m_db)) {
        // SQLite gave the transaction up itself (disk full, I/O error).
        m_depth = 0;
        changed();
        detach();
        fail(FileErrorCode::FileSystemError, QStringLiteral("транзакция отменена, изменения не записаны"));
    }
    if (m_depth == 1)
        exec("COMMIT", QStringLiteral("запись транзакции"));
    else
        exec(QStringLiteral("RELEASE t%1").arg(m_depth - 1).toUtf8().constData(),
             QStringLiteral("запись транзакции"));
    --m_depth;
    changed();
    if (m_depth == 0)
        detach();
}

void TableFile::rollback() noexcept
{
    if (m_depth == 0)
        return;
    --m_depth;
    if (m_depth == 0) {
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        detach();
    } else {
        const QByteArray sp = QStringLiteral("ROLLBACK TO t%1; RELEASE t%1").arg(m_depth).toUtf8();
        sqlite3_exec(m_db, sp.constData(), nullptr, nullptr, nullptr);
    }
    changed();
}

// Keys are rebuilt from the records alone, so the test is whether every record still reads
// soundly: in file order, each value within its field.
void TableFile::readAllRows()
{
    sqlite3_stmt* st = fileScan(true, true);
    Batch batch;
    std::int64_t last = std::numeric_limits<std::int64_t>::min();
    int got = 0;
    do {
        batch.clear();
        sqlite3_bind_int64(st, 1, last == std::numeric_limits<std::int64_t>::min() ? last : last + 1);
        sqlite3_bind_int64(st, 2, 1024);
        got = fetch(st, batch, 1024);
        for (std::int64_t recno : batch.recnos) {
            if (recno <= last)
                fail(FileErrorCode::InvalidDataFile, QStringLiteral("нарушен порядок записей"));
            last = recno;
        }
    } while (got == 1024);
}

// SQLite's report names pages and cells in its own words: they go to the log, for the developer,
// and the user is told how much the check found.
void TableFile::checkIntegrity(bool quick)
{
    constexpr int Reported = 20;
    const QByteArray check = QByteArray(quick ? "PRAGMA quick_check(" : "PRAGMA integrity_check(") +
                             QByteArray::number(Reported) + ')';
    QStringList problems;
    const int rc = eachRow(m_db, check.constData(), [&](sqlite3_stmt* st) { problems << textAt(st, 0); });
    // A page damaged badly enough stops the check itself; the records still decide.
    const bool stopped = (rc & 0xff) == SQLITE_CORRUPT;
    if (stopped)
        logSqlite(m_path, m_db);
    else if (rc != SQLITE_DONE)
        failSqlite(rc, QStringLiteral("проверка файла"));
    if (!stopped && problems == QStringList{QStringLiteral("ok")})
        return;
    for (const QString& p : problems)
        qWarning("%s: %s", qUtf8Printable(QDir::toNativeSeparators(m_path)), qUtf8Printable(p));
    QString found = problems.isEmpty()
                        ? QString()
                        : QStringLiteral("проверка файла нашла нарушений: %1")
                              .arg(problems.size() >= Reported ? QStringLiteral("%1 и больше").arg(Reported)
                                                               : QString::number(problems.size()));
    if (stopped)
        found = found.isEmpty() ? QStringLiteral("проверку файла прервала повреждённая страница")
                                : found + QStringLiteral(", и её прервала повреждённая страница");
    try {
        readAllRows();
    } catch (const FileError& e) {
        fail(FileErrorCode::InvalidDataFile, e.detail() + QStringLiteral("; ") + found);
    }
    fail(FileErrorCode::KeysMustBeRebuilt, found);
}

} // namespace platform
