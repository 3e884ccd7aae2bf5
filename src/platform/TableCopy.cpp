// Set-based copies between two table files of the same fields: the source's file is attached
// to the target's connection and its records go over with INSERT ... SELECT, so that the
// target's checks (STRICT types, NOT NULL, the CHECK ranges and the unique keys) judge every
// value as they do for a record added one at a time.

#include "platform/TableFile.h"

#include <sqlite3.h>

#include <QFile>
#include <stdexcept>
#include <utility>

namespace platform {

using namespace storage;

namespace {

constexpr const char* Source = "copysource";
// Passes its value on and counts it: around a column of a copy, it counts the records the
// statement hands to its insert, those a unique key then refuses too.
constexpr const char* Taken = "copytaken";
// Records of the source a statement takes in file order: a few hundredths of a second of work,
// so that a stop is seen soon.
constexpr std::int64_t Stretch = 32768;

// Runs a query of one integer; `fallback` when it gives no row.
std::int64_t oneInteger(sqlite3* db, const char* sql, std::int64_t fallback, int* rc)
{
    sqlite3_stmt* st = nullptr;
    *rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    std::int64_t v = fallback;
    if (*rc == SQLITE_OK) {
        *rc = sqlite3_step(st);
        if (*rc == SQLITE_ROW) {
            if (sqlite3_column_type(st, 0) != SQLITE_NULL)
                v = sqlite3_column_int64(st, 0);
            *rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(st);
    return v;
}

const Column& sourceColumn(const Schema& source, const QString& name)
{
    for (const Column& c : source.columns())
        if (c.name == name)
            return c;
    throw std::logic_error("the source of a copy has no column " + name.toStdString());
}

// The request's conditions on the source's records, their parameters numbered from `first`.
QStringList conditions(const Schema& source, const CopyRequest& request, int first)
{
    QStringList where;
    if (const QString opt = source.keyRecords(request.key); !opt.isEmpty())
        where << opt;
    int p = first;
    for (const CopyCondition& c : request.where) {
        if (sourceColumn(source, c.column).kind != Kind::Int)
            throw std::logic_error("a copy compares only integer columns");
        where << quoted(c.column) + (c.equal ? QStringLiteral(" = ?") : QStringLiteral(" <> ?")) +
                     QString::number(p++);
    }
    return where;
}

void bindConditions(sqlite3_stmt* st, const CopyRequest& request, int first)
{
    for (std::size_t i = 0; i < request.where.size(); ++i)
        sqlite3_bind_int64(st, first + int(i), request.where[i].value);
}

// The source's records that the conditions keep, read through the index `by` when given. The
// WHERE also keeps the parser from taking an ON CONFLICT after it for a join's ON.
QString fromSource(const QStringList& where, const QString& by = {})
{
    return QStringLiteral(" FROM %1.%2")
               .arg(quoted(QLatin1String(Source)), quoted(QLatin1String(RecordsTable))) +
           (by.isEmpty() ? QString() : QStringLiteral(" INDEXED BY ") + quoted(by)) +
           QStringLiteral(" WHERE ") +
           (where.isEmpty() ? QStringLiteral("1") : where.join(QStringLiteral(" AND ")));
}

// INSERT of every column of `target` from the source's columns of the same names, in the
// source's order of key k; in file order ?1 and ?2 bound the record numbers of a stretch, and
// the conditions take the parameters after them.
QString copySql(const Schema& target, const Schema& source, const CopyRequest& request)
{
    QStringList names, values;
    for (const Column& c : target.columns()) {
        if (sourceColumn(source, c.name).kind != c.kind)
            throw std::logic_error("the column " + c.name.toStdString() + " of a copy differs in kind");
        names << quoted(c.name);
        values << (request.skipDuplicates && values.isEmpty()
                       ? QStringLiteral("%1(%2)").arg(QLatin1String(Taken), quoted(c.name))
                       : quoted(c.name));
    }
    QStringList where;
    if (request.key < 0)
        where << quoted(QLatin1String(RecnoColumn)) + QStringLiteral(" BETWEEN ?1 AND ?2");
    where << conditions(source, request, request.key < 0 ? 3 : 1);
    QString sql = QStringLiteral("INSERT INTO main.%1(%2) SELECT %3")
                      .arg(quoted(QLatin1String(RecordsTable)), names.join(QStringLiteral(", ")),
                           values.join(QStringLiteral(", "))) +
                  fromSource(where, request.key >= 0 ? source.layout().keys[request.key].name : QString()) +
                  QStringLiteral(" ORDER BY ") + source.keyOrder(request.key);
    // Only a unique key's refusal is let pass: a value that breaks a check still fails.
    if (request.skipDuplicates)
        sql += QStringLiteral(" ON CONFLICT DO NOTHING");
    return sql;
}

// The groups of the records a copy takes by integer columns, with their sizes.
QString groupSql(const Schema& source, const CopyRequest& request, const QStringList& columns, bool repeated)
{
    QStringList names;
    for (const QString& c : columns) {
        if (sourceColumn(source, c).kind != Kind::Int)
            throw std::logic_error("a copy groups only by integer columns");
        names << quoted(c);
    }
    const QString list = names.join(QStringLiteral(", "));
    return QStringLiteral("SELECT %1, count(*)").arg(list) + fromSource(conditions(source, request, 1)) +
           QStringLiteral(" GROUP BY ") + list +
           (repeated ? QStringLiteral(" HAVING count(*) > 1") : QString());
}

} // namespace

// The source is attached by its path as a bound value, and what is attached must be what the
// source's own open checked: its file, which another file may have been renamed over since, and
// the same schema, or the copy is refused. The ATTACH opens as the connection did, never with
// leave to create: a name that leads to no file any more is refused, and nothing is made there.
// Until the transaction ends it stays attached, and the copies read it as it was then.
void TableFile::attach(const TableFile& source)
{
    if (m_attached == source.id())
        return;
    if (m_attached)
        throw std::logic_error("a second copy source in one transaction of " + m_path.toStdString());
    const QString doing = QStringLiteral("чтение файла ") + source.path();
    // The attachment may hold a lock on the source's file after the source's own open has ended:
    // the file's shared descriptor stays until the attachment goes.
    FileLock held = source.m_lock.another();
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QByteArrayLiteral("ATTACH ?1 AS ") + Source;
    int rc = sqlite3_prepare_v2(m_db, sql.constData(), -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray path = QFile::encodeName(source.path());
        sqlite3_bind_text(st, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE && !source.m_lock.isAt(source.path()))
        throw FileError(FileErrorCode::InvalidDataFile, source.schema().layout().label, source.path(),
                        QStringLiteral("после открытия файл удалён или переименован"));
    if (rc != SQLITE_DONE)
        failSqlite(rc, doing);
    m_attached = source.id();
    m_attachedLock = std::move(held);
    // Refused, the file is let go at once: a copy of the source asked again attaches it anew.
    const auto refuse = [&](const QString& detail) {
        detach();
        throw FileError(FileErrorCode::InvalidDataFile, source.schema().layout().label, source.path(),
                        detail);
    };
    if (!source.m_lock.holdsFileOf(m_db, Source))
        refuse(QStringLiteral("после открытия под его именем оказался другой файл"));
    exec("PRAGMA cell_size_check = ON", doing);
    if (schemaLines(Source) != source.schema().expectedSchema())
        refuse(QStringLiteral("файл изменён во время чтения"));
}

void TableFile::detach() noexcept
{
    if (!m_attached)
        return;
    const QByteArray sql = QByteArrayLiteral("DETACH ") + Source;
    const int rc = sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(m_db, "PRAGMA cell_size_check = OFF", nullptr, nullptr, nullptr);
    m_attached = 0;
    if (rc == SQLITE_OK) // else the file stays held until the connection closes
        m_attachedLock = FileLock();
}

void TableFile::countTaken()
{
    if (m_counting)
        return;
    const auto count = [](sqlite3_context* context, int, sqlite3_value** argv) {
        ++*static_cast<std::int64_t*>(sqlite3_user_data(context));
        sqlite3_result_value(context, argv[0]);
    };
    const int rc = sqlite3_create_function_v2(m_db, Taken, 1, SQLITE_UTF8 | SQLITE_DIRECTONLY, &m_taken,
                                              count, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        failSqlite(rc, QStringLiteral("подготовка запроса"));
    m_counting = true;
}

std::int64_t TableFile::copyStretch(sqlite3_stmt* st, const QString& doing)
{
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    sqlite3_reset(st);
    if (rc != SQLITE_DONE)
        failWrite(rc, doing);
    return sqlite3_changes64(m_db);
}

TableBase::Copied TableFile::copyFrom(TableFile& source, const CopyRequest& request,
                                      const std::function<bool(std::int64_t)>& goOn)
{
    requireWritable();
    const QString doing = QStringLiteral("добавление записей из ") + source.path();
    const QByteArray sql = copySql(m_schema, source.schema(), request).toUtf8();
    const bool own = m_depth == 0;
    if (own)
        begin();
    TableBase::Copied copied;
    sqlite3_stmt* st = nullptr;
    try {
        attach(source);
        if (request.skipDuplicates)
            countTaken();
        m_taken = 0;
        const int rc = sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &st, nullptr);
        if (rc != SQLITE_OK)
            failSqlite(rc, QStringLiteral("подготовка запроса"));
        bindConditions(st, request, request.key < 0 ? 3 : 1);
        if (request.key >= 0) {
            copied.added = copyStretch(st, doing);
            copied.stopped = goOn && !goOn(copied.added);
        } else {
            int qrc = SQLITE_OK;
            const QByteArray last = QByteArrayLiteral("SELECT max(recno) FROM ") + Source + ".records";
            const std::int64_t end = oneInteger(m_db, last.constData(), 0, &qrc);
            if (qrc != SQLITE_OK)
                failSqlite(qrc, doing);
            for (std::int64_t from = 1; from <= end && !copied.stopped; from += Stretch) {
                sqlite3_bind_int64(st, 1, from);
                sqlite3_bind_int64(st, 2, from + Stretch - 1);
                copied.added += copyStretch(st, doing);
                copied.stopped = goOn && !goOn(copied.added);
            }
        }
        sqlite3_finalize(st);
        st = nullptr;
        if (request.skipDuplicates)
            copied.taken = m_taken;
        changed();
        if (own)
            commit();
    } catch (...) {
        sqlite3_finalize(st);
        changed();
        if (own)
            rollback();
        throw;
    }
    return copied;
}

std::vector<CopyGroup> TableFile::groupsOf(TableFile& source, const CopyRequest& request,
                                           const QStringList& columns, bool repeated)
{
    requireWritable();
    const QByteArray sql = groupSql(source.schema(), request, columns, repeated).toUtf8();
    const bool own = m_depth == 0;
    if (own)
        begin();
    std::vector<CopyGroup> groups;
    sqlite3_stmt* st = nullptr;
    try {
        attach(source);
        int rc = sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &st, nullptr);
        if (rc == SQLITE_OK) {
            bindConditions(st, request, 1);
            const int n = int(columns.size());
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                CopyGroup g;
                for (int i = 0; i < n; ++i)
                    g.values.push_back(sqlite3_column_int64(st, i));
                g.records = sqlite3_column_int64(st, n);
                groups.push_back(std::move(g));
            }
        }
        sqlite3_finalize(st);
        st = nullptr;
        if (rc != SQLITE_DONE)
            failSqlite(rc, QStringLiteral("чтение файла ") + source.path());
        if (own)
            commit();
    } catch (...) {
        sqlite3_finalize(st);
        if (own)
            rollback();
        throw;
    }
    return groups;
}

// The open files of a copy's target and source.
std::pair<TableFile*, TableFile*> TableBase::copyFiles(TableBase& source) const
{
    TableFile* target = file();
    TableFile* from = source.file();
    if (!target || !from)
        throw FileError(FileErrorCode::FileNotOpen, target ? source.label() : label(),
                        target ? source.path() : path(), QStringLiteral("таблица не открыта"));
    return {target, from};
}

TableBase::Copied TableBase::addFrom(TableBase& source, const CopyRequest& request,
                                     const std::function<bool(std::int64_t)>& goOn)
{
    const auto [target, from] = copyFiles(source);
    return target->copyFrom(*from, request, goOn);
}

std::vector<CopyGroup> TableBase::groupsToCopy(TableBase& source, const CopyRequest& request,
                                               const QStringList& columns, bool repeated)
{
    const auto [target, from] = copyFiles(source);
    return target->groupsOf(*from, request, columns, repeated);
}

} // namespace platform
