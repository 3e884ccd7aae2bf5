/*
 * Builds the SQL for a table that stores records of a Layout: one column per field element with
 * its allowed range, a recno primary key, a meta table, and one index per key. The constructor
 * flattens the fields into Columns, gives each a slot within its kind (Int, Real or Text) that
 * batches are indexed by, and maps each key's fields to column indexes. The statement builders
 * number their parameters in column order or key-component order, which is the order the binding
 * code fills them in. expected() caches, per layout label and signature, the sorted sqlite_schema
 * rows that SQLite writes for these statements. The FoldCase collation used by NOCASE keys is
 * defined and registered here as well.
 */
#include "platform/TableSchema.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <map>
#include <mutex>
#include <stdexcept>

namespace platform::storage {

namespace {

// No overflow check; n up to 18 fits in int64.
std::int64_t pow10(int n)
{
    std::int64_t v = 1;
    for (int i = 0; i < n; ++i)
        v *= 10;
    return v;
}

// A DECIMAL(n,p) column holds |value| < 10^n, and never more than a Decimal can carry.
std::int64_t decimalLimit(int digits, int places)
{
    // Limits are in scaled units: DECIMAL(5,2) gives 99999, i.e. at most 999.99. The second bound
    // keeps limit times 10^(Places-places) within int64, which is what lets decimalFromScaled
    // multiply without overflow.
    std::int64_t limit = digits >= 19 ? std::numeric_limits<std::int64_t>::max() : pow10(digits) - 1;
    if (places < Decimal::Places)
        limit = std::min(limit, std::numeric_limits<std::int64_t>::max() / pow10(Decimal::Places - places));
    return limit;
}

// Only Int-kind columns use min and max; Real and Text columns keep the Column defaults.
void setRange(Column& c)
{
    switch (c.type) {
    case FieldType::Byte:
        c.min = 0, c.max = 255;
        break;
    case FieldType::Short:
        c.min = -32768, c.max = 32767;
        break;
    case FieldType::Long:
        c.min = std::numeric_limits<std::int32_t>::min(), c.max = std::numeric_limits<std::int32_t>::max();
        break;
    case FieldType::Decimal:
        c.max = decimalLimit(c.size, c.places), c.min = -c.max;
        break;
    default:
        break;
    }
}

// Decimals share Kind::Int with the integer types because they are stored as scaled integers.
Kind kindOf(FieldType t)
{
    if (t == FieldType::Real)
        return Kind::Real;
    if (t == FieldType::String || t == FieldType::Memo)
        return Kind::Text;
    return Kind::Int;
}

} // namespace

// Quotes an SQL identifier and doubles any inner quote: a"b becomes "a""b".
QString quoted(const QString& identifier)
{
    QString s = identifier;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

Schema::Schema(const Layout& layout) : m_layout(layout), m_signature(layout.signature())
{
    for (std::size_t i = 0; i < layout.fields.size(); ++i)
        addColumns(layout.fields[i], int(i));
    for (const KeyDef& k : layout.keys) {
        KeyColumns kc;
        kc.nocase = k.nocase();
        // Each key field maps to the first column of that field, which for an array field is its
        // first element.
        for (int f : k.fields) {
            const auto it = std::find_if(m_columns.begin(), m_columns.end(),
                                         [f](const Column& c) { return c.field == f; });
            kc.columns.push_back(int(it - m_columns.begin()));
        }
        m_keys.push_back(std::move(kc));
    }
}

void Schema::addColumns(const FieldDef& f, int fieldIndex)
{
    for (int e = 0; e < f.count; ++e) {
        Column c;
        // An array field of count 3 named QTY gives columns QTY1, QTY2 and QTY3. A count of zero
        // adds no columns.
        c.name = f.count == 1 ? f.name : f.name + QString::number(e + 1);
        // The name recno is taken by the primary key column; the check ignores case.
        if (c.name.compare(QLatin1String(RecnoColumn), Qt::CaseInsensitive) == 0)
            throw std::logic_error("a field may not be named recno");
        c.field = fieldIndex;
        c.element = e;
        c.type = f.type.type;
        c.size = f.type.size;
        c.places = f.type.places;
        c.kind = kindOf(c.type);
        // The slot is the column's position among columns of its kind, which is where its values
        // sit in a batch row.
        c.slot = m_counts[int(c.kind)]++;
        setRange(c);
        m_columns.push_back(std::move(c));
    }
}

QString Schema::fieldLabel(const Column& c) const
{
    return m_layout.prefix + QLatin1Char(':') + c.name;
}

QString Schema::keyLabel(int k) const
{
    return m_layout.prefix + QLatin1Char(':') + m_layout.keys[k].name;
}

// Only unique keys whose column names match names exactly, in order and with case, qualify.
// Returns -1 when none does.
int Schema::uniqueKeyByColumns(const QStringList& names) const
{
    for (int k = 0; k < keyCount(); ++k) {
        if (m_layout.keys[k].dup() || int(m_keys[k].columns.size()) != names.size())
            continue;
        bool same = true;
        for (int i = 0; i < names.size() && same; ++i)
            same = m_columns[m_keys[k].columns[i]].name == names[i];
        if (same)
            return k;
    }
    return -1;
}

QString Schema::columnDefinition(const Column& c) const
{
    const QString name = quoted(c.name);
    switch (c.kind) {
    case Kind::Real:
        return name + QStringLiteral(" REAL NOT NULL");
    case Kind::Text:
        return name + QStringLiteral(" TEXT NOT NULL");
    case Kind::Int:
        break;
    }
    // Int columns carry their range as a CHECK, so SQLite also refuses out-of-range writes. A Byte
    // column QTY gives "QTY" INTEGER NOT NULL CHECK("QTY" BETWEEN 0 AND 255).
    return name +
           QStringLiteral(" INTEGER NOT NULL CHECK(%1 BETWEEN %2 AND %3)").arg(name).arg(c.min).arg(c.max);
}

QStringList Schema::createStatements() const
{
    return tableStatements() + indexStatements();
}

QStringList Schema::tableStatements() const
{
    // AUTOINCREMENT keeps SQLite from reusing a deleted record's recno. STRICT tables refuse
    // values of the wrong storage type.
    QStringList columns{quoted(QLatin1String(RecnoColumn)) +
                        QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT")};
    for (const Column& c : m_columns)
        columns << columnDefinition(c);
    QStringList all;
    all << QStringLiteral("CREATE TABLE %1(%2) STRICT")
               .arg(quoted(QLatin1String(RecordsTable)), columns.join(QStringLiteral(", ")));
    all << QStringLiteral(
               "CREATE TABLE %1(\"name\" TEXT NOT NULL PRIMARY KEY, \"value\" TEXT NOT NULL) STRICT")
               .arg(quoted(QLatin1String(MetaTable)));
    return all;
}

QStringList Schema::indexStatements() const
{
    QStringList all;
    for (int k = 0; k < keyCount(); ++k)
        all << indexStatement(k, m_layout.keys[k].name);
    return all;
}

QString Schema::indexStatement(int k, const QString& name) const
{
    // Index columns get the key's collation, so NOCASE lookups through the index fold case.
    const QStringList parts =
        components(k, [&](const Column& c, int) -> QString { return quoted(c.name) + collation(k, c); });
    QString s = QStringLiteral("CREATE %1INDEX %2 ON %3(%4)")
                    .arg(m_layout.keys[k].dup() ? QString() : QStringLiteral("UNIQUE "), quoted(name),
                         quoted(QLatin1String(RecordsTable)), parts.join(QStringLiteral(", ")));
    // Opt keys get a partial index: records whose key components are all empty or zero are left
    // out.
    if (m_layout.keys[k].opt())
        s += QStringLiteral(" WHERE ") + optCondition(k);
    return s;
}

QString Schema::metaInsertSql()
{
    // The format value is written into the text. Label and signature are bound as ?1 and ?2.
    return QStringLiteral(
               "INSERT INTO %1(\"name\", \"value\") VALUES('format', '%2'), ('label', ?1), ('signature', ?2)")
        .arg(quoted(QLatin1String(MetaTable)), QLatin1String(FormatVersion));
}

QString Schema::selectList() const
{
    // recno comes first, then the columns in schema order; fetch reads them in this order.
    QStringList names{quoted(QLatin1String(RecnoColumn))};
    for (const Column& c : m_columns)
        names << quoted(c.name);
    return names.join(QStringLiteral(", "));
}

QString Schema::insertSql() const
{
    QStringList names, params;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        names << quoted(m_columns[i].name);
        // Column i is bound as ?i+1, matching the parameter numbers in bindRecord.
        params << QStringLiteral("?%1").arg(i + 1);
    }
    return QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
        .arg(quoted(QLatin1String(RecordsTable)), names.join(QStringLiteral(", ")),
             params.join(QStringLiteral(", ")));
}

QString Schema::updateSql() const
{
    QStringList sets;
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        sets << QStringLiteral("%1 = ?%2").arg(quoted(m_columns[i].name)).arg(i + 1);
    // The column values take ?1..?n and the recno takes ?n+1.
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?%4")
        .arg(quoted(QLatin1String(RecordsTable)), sets.join(QStringLiteral(", ")),
             quoted(QLatin1String(RecnoColumn)))
        .arg(m_columns.size() + 1);
}

QString Schema::optCondition(int k) const
{
    if (!m_layout.keys[k].opt())
        return {};
    // A record belongs to an opt key if any component is non-empty or non-zero. Two components A
    // (text) and B give ("A" <> '' OR "B" <> 0).
    const QStringList parts = components(k, [](const Column& c, int) -> QString {
        return quoted(c.name) + (c.kind == Kind::Text ? QStringLiteral(" <> ''") : QStringLiteral(" <> 0"));
    });
    return QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

QString Schema::orderBy(int k, bool forward) const
{
    const QString dir = forward ? QString() : QStringLiteral(" DESC");
    QStringList parts = components(
        k, [&](const Column& c, int) -> QString { return quoted(c.name) + collation(k, c) + dir; });
    // recno breaks ties, so records with equal keys still have a fixed order. Scan::Group relies
    // on it.
    parts << quoted(QLatin1String(RecnoColumn)) + dir;
    return parts.join(QStringLiteral(", "));
}

QString Schema::keyEquals(int k) const
{
    return components(k,
                      [&](const Column& c, int i) -> QString {
                          // A two-component key gives "A" = ?1 AND "B" = ?2, with the collation
                          // after each text parameter.
                          return QStringLiteral("%1 = ?%2").arg(quoted(c.name)).arg(i + 1) + collation(k, c);
                      })
        .join(QStringLiteral(" AND "));
}

QString Schema::keyRow(int k, const char* op) const
{
    const QStringList names = components(k, [](const Column& c, int) -> QString { return quoted(c.name); });
    const QStringList params = components(k, [&](const Column& c, int i) -> QString {
        return QStringLiteral("?%1").arg(i + 1) + collation(k, c);
    });
    // A row-value comparison such as ("A", "B") >= (?1, ?2), which orders by the first component
    // and then the next.
    return QStringLiteral("(%1) %2 (%3)")
        .arg(names.join(QStringLiteral(", ")), QLatin1String(op), params.join(QStringLiteral(", ")));
}

// NOCASE keys compare their text components with the folding collation. In a comparison it
// goes on the parameter side: there SQLite still matches the index.
QString Schema::collation(int k, const Column& c) const
{
    return m_keys[k].nocase && c.kind == Kind::Text ? QStringLiteral(" COLLATE ") + QLatin1String(FoldCase)
                                                    : QString();
}

// Passes each column with its position in the key, from 0, which the callers turn into parameter
// numbers.
QStringList Schema::components(int k, const std::function<QString(const Column&, int)>& text) const
{
    QStringList parts;
    int i = 0;
    for (int ci : m_keys[k].columns)
        parts << text(m_columns[ci], i++);
    return parts;
}

QString Schema::keySelect(int k, const QString& where, bool forward, int limitParam) const
{
    QStringList conditions;
    if (!where.isEmpty())
        conditions << where;
    // The opt condition is repeated so the query's WHERE covers the partial index's condition;
    // SQLite only uses a partial index when that holds.
    if (m_layout.keys[k].opt())
        conditions << optCondition(k);
    QString sql = QStringLiteral("SELECT %1 FROM %2 INDEXED BY %3")
                      .arg(selectList(), quoted(QLatin1String(RecordsTable)), quoted(m_layout.keys[k].name));
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY ") + orderBy(k, forward);
    // A positive limitParam binds the row count as a parameter; otherwise one row is fetched.
    if (limitParam > 0)
        sql += QStringLiteral(" LIMIT ?%1").arg(limitParam);
    else
        sql += QStringLiteral(" LIMIT 1");
    return sql;
}

QString Schema::keyScanSql(int k, bool forward, Scan scan) const
{
    // m key values take ?1..?m, and the limit follows them. Start has no key values, so its limit
    // is ?1. Going backward flips the comparison operators and sorts DESC.
    const int m = int(m_keys[k].columns.size());
    switch (scan) {
    case Scan::Start:
        return keySelect(k, QString(), forward, 1);
    case Scan::From:
        return keySelect(k, keyRow(k, forward ? ">=" : "<="), forward, m + 1);
    // Continues within one group of equal keys after the record whose recno is ?m+1; the limit is
    // then ?m+2.
    case Scan::Group:
        return keySelect(k,
                         keyEquals(k) + QStringLiteral(" AND %1 %2 ?%3")
                                            .arg(quoted(QLatin1String(RecnoColumn)),
                                                 forward ? QStringLiteral(">") : QStringLiteral("<"))
                                            .arg(m + 1),
                         forward, m + 2);
    case Scan::Beyond:
        return keySelect(k, keyRow(k, forward ? ">" : "<"), forward, m + 1);
    }
    return {};
}

QString Schema::keyGetSql(int k) const
{
    // Returns the first matching record in recno order, one row only.
    return keySelect(k, keyEquals(k), true, 0);
}

QString Schema::fileScanSql(bool forward, bool inclusive) const
{
    const char* op = forward ? (inclusive ? ">=" : ">") : (inclusive ? "<=" : "<");
    const QString recno = quoted(QLatin1String(RecnoColumn));
    // ?1 is the starting recno and ?2 the row count.
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 %4 ?1 ORDER BY %3%5 LIMIT ?2")
        .arg(selectList(), quoted(QLatin1String(RecordsTable)), recno, QLatin1String(op),
             forward ? QString() : QStringLiteral(" DESC"));
}

QString Schema::rowGetSql() const
{
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1")
        .arg(selectList(), quoted(QLatin1String(RecordsTable)), quoted(QLatin1String(RecnoColumn)));
}

int Schema::bulkPassParam(int prefix, bool range)
{
    // Equality passes use ?1..?prefix and ranges ?1..?2·prefix, so the pass value comes next:
    // prefix 2 with a range gives ?5.
    return (range ? 2 * prefix : prefix) + 1;
}

QString Schema::bulkSql(int k, const std::vector<int>& columns, int prefix, bool range) const
{
    QStringList names{QStringLiteral("?%1").arg(bulkPassParam(prefix, range)),
                      quoted(QLatin1String(RecnoColumn))};
    for (int c : columns)
        names << quoted(m_columns[std::size_t(c)].name);
    const QString select = QStringLiteral("SELECT %1(%2) FROM %3")
                               .arg(QLatin1String(BulkFunction), names.join(QStringLiteral(", ")),
                                    quoted(QLatin1String(RecordsTable)));
    // A negative key scans the whole table with no conditions.
    if (k < 0)
        return select + QStringLiteral(" NOT INDEXED");
    QStringList conditions;
    if (m_layout.keys[k].opt())
        conditions << optCondition(k);
    const std::vector<int>& key = m_keys[k].columns;
    QStringList parts, low, high;
    for (int i = 0; i < prefix; ++i) {
        const Column& c = m_columns[std::size_t(key[std::size_t(i)])];
        parts << quoted(c.name);
        low << QStringLiteral("?%1").arg(i + 1) + collation(k, c);
        // Upper bounds take ?prefix+1..?2·prefix. They are built even for equality passes but used
        // only in ranges.
        high << QStringLiteral("?%1").arg(prefix + i + 1) + collation(k, c);
        if (!range)
            conditions << parts.last() + QStringLiteral(" = ") + low.last();
    }
    // Prefix 2 gives ("A", "B") >= (?1, ?2) AND ("A", "B") <= (?3, ?4); a single component is
    // compared without parentheses. With prefix 0 no bounds are added.
    if (range && prefix > 0) {
        const auto row = [](const QStringList& l) {
            return l.size() == 1 ? l.first()
                                 : QLatin1Char('(') + l.join(QStringLiteral(", ")) + QLatin1Char(')');
        };
        conditions << row(parts) + QStringLiteral(" >= ") + row(low);
        conditions << row(parts) + QStringLiteral(" <= ") + row(high);
    }
    QString sql = select + QStringLiteral(" INDEXED BY ") + quoted(m_layout.keys[k].name);
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return sql;
}

QString Schema::deleteGroupSql(int k, int prefix) const
{
    QStringList conditions;
    if (m_layout.keys[k].opt())
        conditions << optCondition(k);
    const std::vector<int>& key = m_keys[k].columns;
    // Deletes the records whose first prefix key components equal ?1..?prefix.
    for (int i = 0; i < prefix; ++i) {
        const Column& c = m_columns[std::size_t(key[std::size_t(i)])];
        conditions << quoted(c.name) + QStringLiteral(" = ?%1").arg(i + 1) + collation(k, c);
    }
    return QStringLiteral("DELETE FROM %1 INDEXED BY %2 WHERE %3")
        .arg(quoted(QLatin1String(RecordsTable)), quoted(m_layout.keys[k].name),
             conditions.join(QStringLiteral(" AND ")));
}

QString Schema::keyOrder(int k) const
{
    // A negative key means recno order.
    return k < 0 ? quoted(QLatin1String(RecnoColumn)) : orderBy(k, true);
}

QString Schema::keyRecords(int k) const
{
    return k >= 0 && m_layout.keys[k].opt() ? optCondition(k) : QString();
}

// Finds a record whose Int column lies outside its range, with a full scan. Without Int columns
// the query matches nothing.
QString Schema::invalidValuesSql() const
{
    QStringList bad;
    for (const Column& c : m_columns) {
        if (c.kind == Kind::Int)
            bad << QStringLiteral("%1 NOT BETWEEN %2 AND %3").arg(quoted(c.name)).arg(c.min).arg(c.max);
    }
    const QString recno = quoted(QLatin1String(RecnoColumn));
    if (bad.isEmpty())
        return QStringLiteral("SELECT %1 FROM %2 WHERE 0").arg(recno, quoted(QLatin1String(RecordsTable)));
    return QStringLiteral("SELECT %1 FROM %2 NOT INDEXED WHERE %3 LIMIT 1")
        .arg(recno, quoted(QLatin1String(RecordsTable)), bad.join(QStringLiteral(" OR ")));
}

namespace {

Schema::Expected buildExpectedSchema(const Schema& schema)
{
    sqlite3* db = nullptr;
    // Close is called on failure too, since the open call can still hand back a handle.
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("no memory for a schema");
    }
    // The index statements name FoldCase, and SQLite refuses to create an index with an
    // unregistered collation.
    registerFoldCase(db);
    for (const QString& s : schema.createStatements()) {
        if (sqlite3_exec(db, s.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            const std::string why = sqlite3_errmsg(db);
            sqlite3_close(db);
            throw std::logic_error("layout gives no valid schema: " + why);
        }
    }
    QStringList lines;
    sqlite3_stmt* st = nullptr;
    // Each schema row becomes type|name|tbl_name|sql. Rows SQLite makes on its own, such as
    // automatic indexes, have no sql, and coalesce turns that into an empty string.
    sqlite3_prepare_v2(
        db, "SELECT type || '|' || name || '|' || tbl_name || '|' || coalesce(sql, '') FROM sqlite_schema",
        -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    lines.sort();
    Schema::Expected e;
    e.lines = lines;
    for (const QString& l : std::as_const(lines))
        e.utf8.push_back(l.toUtf8());
    // The byte strings are sorted on their own, in byte order, which can differ from the QString
    // order of lines.
    std::sort(e.utf8.begin(), e.utf8.end());
    return e;
}

} // namespace

// Made once per layout shape by letting SQLite itself store the statements.
// Entries are never dropped, and a map keeps them in place: the reference stays good.
const Schema::Expected& Schema::expected() const
{
    static std::mutex mutex;
    static std::map<QString, Expected> cache;
    // Layouts with the same label and signature share one entry.
    const QString id = m_layout.label + QLatin1Char('\n') + m_signature;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(id);
    if (it == cache.end())
        it = cache.emplace(id, buildExpectedSchema(*this)).first;
    return it->second;
}

namespace {

// Starts at the first non-ASCII byte. Every byte before it is ASCII, so that position is a
// character boundary.
int slowCompare(const char* a, int na, const char* b, int nb)
{
    return QString::fromUtf8(a, na).compare(QString::fromUtf8(b, nb), Qt::CaseInsensitive);
}

int collate(void*, int na, const void* a, int nb, const void* b)
{
    return foldCaseCompare(static_cast<const char*>(a), na, static_cast<const char*>(b), nb);
}

} // namespace

// ASCII folds here; from the first other character on, QString decides (Cyrillic "Ё"/"ё").
// Both compare character by character, so the switch keeps one order.
int foldCaseCompare(const char* a, int na, const char* b, int nb)
{
    // "abc" against "ABD" folds to c against d and gives -1. If one text is a prefix of the other,
    // the shorter sorts first.
    const int n = std::min(na, nb);
    for (int i = 0; i < n; ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if ((ca | cb) & 0x80)
            return slowCompare(a + i, na - i, b + i, nb - i);
        if (ca >= 'A' && ca <= 'Z')
            ca += 'a' - 'A';
        if (cb >= 'A' && cb <= 'Z')
            cb += 'a' - 'A';
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

int registerFoldCase(sqlite3* db)
{
    // Registered with no user data and no destructor; returns SQLite's result code.
    return sqlite3_create_collation_v2(db, FoldCase, SQLITE_UTF8, nullptr, collate, nullptr);
}

} // namespace platform::storage
