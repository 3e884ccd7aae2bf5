// The key rebuild: the file built anew beside itself from its records alone, checked as a file
// from elsewhere and copied into the file page by page, so that the file keeps its inode, its
// owner and the other programs' connections; and the mark every open takes, which a rebuild
// makes its own while it runs.

#include "platform/TableFile.h"

#include "platform/FileSync.h"

#include <sqlite3.h>

#include <QFile>
#include <QScopeGuard>
#include <functional>
#include <utility>

namespace platform {

using namespace storage;

namespace {

std::function<void(TableFile::RebuildStep)>& rebuildObserver()
{
    static std::function<void(TableFile::RebuildStep)> observer;
    return observer;
}

void observe(TableFile::RebuildStep step)
{
    if (const auto& o = rebuildObserver())
        o(step);
}

// The file a key rebuild builds beside the table's own.
QString asideOf(const QString& path)
{
    return path + QStringLiteral(".rebuild");
}

void removeAside(const QString& aside)
{
    QFile::remove(aside);
    QFile::remove(aside + QStringLiteral("-journal"));
}

struct Connection
{
    sqlite3* db = nullptr;
    ~Connection() { sqlite3_close_v2(db); }
};

struct Statement
{
    sqlite3_stmt* st = nullptr;
    ~Statement() { sqlite3_finalize(st); }
};

// Where the header of a database file keeps the count of its commits.
constexpr qint64 ChangeCounterAt = 24;

} // namespace

void TableFile::setRebuildObserver(std::function<void(RebuildStep)> observer)
{
    rebuildObserver() = std::move(observer);
}

// Every open marks the file as open here; a rebuild makes the mark its own while it runs, and
// an open that meets it waits as for any other writer. A file that a killed rebuild left
// beside the table goes once no rebuild of it can be running.
void TableFile::holdOpen(Hold hold)
{
    std::error_code error;
    m_lock = hold == Hold::MakeWhereMissing ? FileLock::make(m_path, BusyTimeoutMs, error)
                                            : FileLock::take(m_path, BusyTimeoutMs);
    if (error)
        throw systemFailure(error, m_schema.layout().label, m_path, QStringLiteral("создание файла"));
    if (m_lock.made())
        m_made = m_lock.file();
    if (m_lock.busy())
        fail(FileErrorCode::AccessDenied, QStringLiteral("открытие: файл занят: ") + m_lock.waitedFor());
    if (m_lock.first())
        removeAside(asideOf(m_path));
}

// The old file is not written until the new one is complete and checked, and it is held
// against every other reader and writer from the first record copied to the end: the other
// opens of this program and of other copies of it by the mark, other tools by SQLite's lock.
// An open elsewhere would read and write a file changed behind its back: the rebuild needs it
// closed.
void TableFile::rebuildKeys()
{
    requireWritable();
    if (m_changes.use_count() > 1)
        fail(FileErrorCode::AccessDenied, QStringLiteral("файл открыт другим окном программы"));
    switch (m_lock.holdAlone()) {
    case FileLock::Alone::OpenHere:
        fail(FileErrorCode::AccessDenied, QStringLiteral("файл открыт другим окном программы"));
    case FileLock::Alone::OpenElsewhere:
        fail(FileErrorCode::AccessDenied, QStringLiteral("файл открыт другой программой"));
    case FileLock::Alone::Yes:
        break;
    }
    const auto shared = qScopeGuard([this] { m_lock.share(); });
    const QString aside = asideOf(m_path);
    removeAside(aside);
    exec("BEGIN EXCLUSIVE", QStringLiteral("перестроение ключей"));
    try {
        const QByteArray header = m_lock.read(ChangeCounterAt, 4);
        buildAside(aside);
        exec("COMMIT", QStringLiteral("перестроение ключей"));
        install(aside, header);
    } catch (...) {
        if (m_db && !sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        removeAside(aside);
        throw;
    }
    removeAside(aside);
}

// The records with their numbers and the sequence of numbers, then the keys made from them.
// The new file is readable by its owner alone before its first record.
void TableFile::buildAside(const QString& aside)
{
    const QString doing = QStringLiteral("перестроение ключей");
    createPrivateFile(aside, m_schema.layout().label);
    Connection out;
    int rc = sqlite3_open_v2(QFile::encodeName(aside).constData(), &out.db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE, nullptr);
    const auto run = [&](const QString& sql) {
        const int rc = sqlite3_exec(out.db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            failOn(out.db, rc, doing);
    };
    if (rc != SQLITE_OK)
        failOn(out.db, rc, QStringLiteral("создание нового файла"));
    sqlite3_extended_result_codes(out.db, 1);
    // Nothing relies on the new file until it is complete and checked: no journal, no syncs.
    run(QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -65536"));
    if ((rc = registerFoldCase(out.db)) != SQLITE_OK)
        failOn(out.db, rc, doing);
    run(QStringLiteral("BEGIN"));
    for (const QString& sql : m_schema.tableStatements())
        run(sql);
    copyRecords(out.db);
    for (int k = 0; k < m_schema.keyCount(); ++k) {
        const QString sql = m_schema.indexStatement(k, m_schema.layout().keys[k].name);
        rc = sqlite3_exec(out.db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        if (rc == SQLITE_CONSTRAINT_UNIQUE)
            throw FileError(FileErrorCode::DuplicateKey, m_schema.layout().label, m_path,
                            duplicateDetail(out.db),
                            QStringLiteral("Ключи не перестроены: в файле есть записи с одинаковым "
                                           "значением ключа. Файл оставлен как был."));
        if (rc != SQLITE_OK)
            failOn(out.db, rc, doing);
    }
    run(QStringLiteral("COMMIT"));
    rc = sqlite3_close(out.db);
    out.db = nullptr;
    if (rc != SQLITE_OK)
        fail(FileErrorCode::FileSystemError, QStringLiteral("новый файл не закрывается"));
}

void TableFile::copyRecords(sqlite3* out)
{
    const QString doing = QStringLiteral("перестроение ключей");
    const auto prepare = [&](sqlite3* db, const QString& sql, Statement& s) {
        const int rc = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s.st, nullptr);
        if (rc != SQLITE_OK)
            failOn(db, rc, doing);
    };
    const auto copy = [&](const QString& from, const QString& to, int columns, bool ofRecords) {
        Statement sel, ins;
        prepare(m_db, from, sel);
        prepare(out, to, ins);
        int rc = SQLITE_OK;
        while ((rc = sqlite3_step(sel.st)) == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i)
                sqlite3_bind_value(ins.st, i + 1, sqlite3_column_value(sel.st, i));
            const int put = sqlite3_step(ins.st);
            sqlite3_reset(ins.st);
            // A value the layout refuses, written by another tool: the file is damaged.
            if (put != SQLITE_DONE && (put & 0xff) == SQLITE_CONSTRAINT && ofRecords)
                fail(FileErrorCode::InvalidDataFile,
                     QStringLiteral("запись %1: значение вне допустимого диапазона")
                         .arg(sqlite3_column_int64(sel.st, 0)));
            if (put != SQLITE_DONE)
                failOn(out, put, doing);
            if (ofRecords)
                observe(RebuildStep::Copying);
        }
        if (rc != SQLITE_DONE)
            failSqlite(rc, QStringLiteral("чтение записей"));
    };
    const QString list = m_schema.selectList();
    const int columns = int(m_schema.columns().size()) + 1;
    QStringList params;
    for (int i = 1; i <= columns; ++i)
        params << QStringLiteral("?%1").arg(i);
    const QString records = quoted(QLatin1String(RecordsTable));
    // File order from the records themselves: no key of the old file is read.
    copy(
        QStringLiteral("SELECT %1 FROM %2 NOT INDEXED ORDER BY %3")
            .arg(list, records, quoted(QLatin1String(RecnoColumn))),
        QStringLiteral("INSERT INTO %1(%2) VALUES(%3)").arg(records, list, params.join(QStringLiteral(", "))),
        columns, true);
    const QString meta = quoted(QLatin1String(MetaTable));
    copy(QStringLiteral("SELECT \"name\", \"value\" FROM %1").arg(meta),
         QStringLiteral("INSERT INTO %1(\"name\", \"value\") VALUES(?1, ?2)").arg(meta), 2, false);
    // Record numbers are never given out again: the sequence goes over as it stands, not as
    // the numbers copied leave it.
    const int rc = sqlite3_exec(out, "DELETE FROM sqlite_sequence", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        failOn(out, rc, doing);
    copy(QStringLiteral("SELECT name, seq FROM sqlite_sequence"),
         QStringLiteral("INSERT INTO sqlite_sequence(name, seq) VALUES(?1, ?2)"), 2, false);
}

// The new file must pass the check of a file from elsewhere before it goes in; it is copied
// page by page into the file itself, in one journaled transaction of its connection.
void TableFile::install(const QString& aside, const QByteArray& header)
{
    const QString doing = QStringLiteral("перестроение ключей");
    Options o;
    o.foreign = true;
    o.write = false;
    const TableFile built(m_schema.layout(), aside, o);
    observe(RebuildStep::Built);
    finalizeStatements();
    sqlite3_backup* copy = sqlite3_backup_init(m_db, "main", built.db(), "main");
    if (!copy)
        failSqlite(sqlite3_errcode(m_db), doing);
    // The first page takes the file's write lock; a commit of another tool since the records
    // were read would be lost under the new content.
    int rc = sqlite3_backup_step(copy, 1);
    bool changedMeanwhile = false;
    if (rc == SQLITE_OK) {
        changedMeanwhile = !header.isEmpty() && m_lock.read(ChangeCounterAt, 4) != header;
        if (!changedMeanwhile) {
            observe(RebuildStep::Installing);
            rc = sqlite3_backup_step(copy, -1);
        }
    }
    // Unfinished, the copy is rolled back.
    const int finished = sqlite3_backup_finish(copy);
    changed();
    if (changedMeanwhile)
        fail(FileErrorCode::AccessDenied,
             QStringLiteral("файл изменён другой программой во время перестроения ключей"));
    if (rc != SQLITE_DONE)
        failSqlite(rc == SQLITE_OK ? finished : rc, doing);
    observe(RebuildStep::Replaced);
    verifyLayout();
}

void TableFile::finalizeStatements()
{
    for (sqlite3_stmt*& st : m_statements) {
        sqlite3_finalize(st);
        st = nullptr;
    }
    for (const std::vector<sqlite3_stmt*>& kept : std::as_const(m_bulkStatements))
        for (sqlite3_stmt* st : kept)
            sqlite3_finalize(st);
    m_bulkStatements.clear();
}

} // namespace platform
