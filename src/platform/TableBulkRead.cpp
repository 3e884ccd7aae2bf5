/*
 * Reads chosen columns of a table's rows in key order through one prepared statement, without
 * building records. The constructor resolves the column names and works out per-position scaling
 * into the row object. start binds the key values and this object's pointer to a cached statement.
 * pass steps that statement once, and the statement's aggregate calls take for every record. take
 * checks each value against its column's range, fills the row and calls the reader. finish undoes
 * the binding and the file's pass mark on every way out, and registerBulkRead installs the
 * aggregate on a connection.
 */
#include "platform/TableBulkRead.h"

#include "platform/FieldText.h"
#include "platform/TableFile.h"

#include <sqlite3.h>

#include <cmath>
#include <exception>
#include <limits>
#include <map>
#include <stdexcept>
#include <utility>

namespace platform {

using namespace storage;

struct BulkRead::State
{
    explicit State(const Layout& layout) : schema(layout) {}
    Schema schema;
    std::uint64_t fileId = 0;                // the open the statements belong to
    // Shape key examples: all() is 0; equal with two values is 4; range with two values is 5.
    std::map<int, sqlite3_stmt*> statements; // by shape: prefix * 2 + range (the file owns them)
    TableFile* file = nullptr;               // of the pass running
    sqlite3_stmt* running = nullptr;
    // Chooses the fast path in take, which compares against min and max and skips the per-column
    // kind dispatch.
    bool integers = false;              // every chosen column is an integer one
    std::vector<std::int64_t> min, max; // their ranges, by position
    // The pass running: its reader, the rows handed over, what the reader threw.
    Reader reader = nullptr;
    void* readerData = nullptr;
    std::int64_t rows = 0;
    std::exception_ptr error;
};

// The aggregate of the bulk statements: each record's values, handed to the pass bound to
// its first argument. What the reader throws stops the statement and is kept for the pass.
struct BulkStep
{
    static constexpr const char* PassType = "kelvaro_bulk_pass";

    static void step(sqlite3_context* ctx, int argc, sqlite3_value** argv)
    {
        // sqlite3_value_pointer gives null unless the pointer was bound under the same type
        // string, so a call from any other SQL is refused. argc counts the pass pointer, the
        // record number and one value per chosen column.
        auto* read = argc > 0 ? static_cast<BulkRead*>(sqlite3_value_pointer(argv[0], PassType)) : nullptr;
        if (!read || argc != int(read->m_columns.size()) + 2) {
            sqlite3_result_error(ctx, "kelvaro_bulk outside a bulk read", -1);
            return;
        }
        try {
            read->take(argv + 1);
        } catch (...) {
            // The exception cannot cross SQLite's C frames, so it is stored here, and pass
            // rethrows it after sqlite3_step returns.
            read->m_state->error = std::current_exception();
            sqlite3_result_error(ctx, "bulk read stopped", -1);
        }
    }
    // The rows were all consumed in step, so the one result row carries nothing.
    static void final(sqlite3_context* ctx) { sqlite3_result_null(ctx); }
};

namespace {

constexpr std::int64_t Pow10[] = {1, 10, 100, 1000};

// A name matches a column by its own name, or every element column of an array field by the
// field's name, in schema order. Duplicates are kept, so naming a column twice gives it two
// positions. Any unmatched name throws.
std::vector<int> chosenColumns(const Schema& schema, const QStringList& names)
{
    std::vector<int> chosen;
    const std::vector<Column>& all = schema.columns();
    for (const QString& name : names) {
        const std::size_t before = chosen.size();
        for (std::size_t i = 0; i < all.size(); ++i) {
            const FieldDef& f = schema.layout().fields[std::size_t(all[i].field)];
            if (all[i].name.compare(name, Qt::CaseInsensitive) == 0 ||
                (f.count > 1 && f.name.compare(name, Qt::CaseInsensitive) == 0))
                chosen.push_back(int(i));
        }
        if (chosen.size() == before)
            throw std::invalid_argument("no column " + name.toStdString() + " in " +
                                        schema.layout().label.toStdString());
    }
    return chosen;
}

// A key bound beyond the int64 range becomes the matching extreme, so the comparison still keeps
// the intended side.
std::int64_t clampedScaled(Decimal d, int places)
{
    try {
        return d.toScaled(places);
    } catch (const DecimalOverflow&) {
        // Beyond every value a field holds: it only bounds the range.
        return d > Decimal() ? std::numeric_limits<std::int64_t>::max()
                             : std::numeric_limits<std::int64_t>::min();
    }
}

// A text part has no numeric value, so it throws.
Decimal decimalOf(const KeyPart& v)
{
    switch (v.kind()) {
    case KeyPart::Kind::Int:
        return Decimal::fromInt(v.integer());
    case KeyPart::Kind::Dec:
        return v.decimal();
    case KeyPart::Kind::Real:
        return Decimal::fromDouble(v.real());
    case KeyPart::Kind::Text:
        break;
    }
    throw std::invalid_argument("a text for a number component of a key");
}

// The stored form of a key component, as the layer stores the field.
void bindPart(sqlite3_stmt* st, int param, const Column& c, const KeyPart& v)
{
    switch (c.kind) {
    // Decimal columns and non-integer parts go through the scaled decimal at the column's places,
    // or at 0 places for other integer columns. For example, 1.5 for DECIMAL(n,2) binds 150, and a
    // plain int for an integer column binds as is.
    case Kind::Int:
        sqlite3_bind_int64(st, param,
                           c.type == FieldType::Decimal || v.kind() != KeyPart::Kind::Int
                               ? clampedScaled(decimalOf(v), c.type == FieldType::Decimal ? c.places : 0)
                               : v.integer());
        return;
    case Kind::Real:
        sqlite3_bind_double(st, param, v.kind() == KeyPart::Kind::Real ? v.real() : decimalOf(v).toDouble());
        return;
    case Kind::Text: {
        if (v.kind() != KeyPart::Kind::Text)
            throw std::invalid_argument("a number for a text component of a key");
        // The text is cut to the field's size, and String fields also go through cutRight, so the
        // bound value compares like the stored one.
        QString t = c.size > 0 ? v.text().left(c.size) : v.text();
        if (c.type == FieldType::String)
            t = cutRight(t);
        const QByteArray bytes = t.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because the local QByteArray dies on
        // return.
        sqlite3_bind_text(st, param, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        return;
    }
    }
}

} // namespace

BulkRead::BulkRead(TableBase& table, int key, const QStringList& columns)
    : m_table(table), m_key(key), m_state(std::make_unique<State>(table.layout()))
{
    // Key -1 is file order, which only all() may use, as start's prefix check enforces.
    if (key < -1 || key >= m_state->schema.keyCount())
        throw std::invalid_argument("no such key in " + table.label().toStdString());
    m_columns = chosenColumns(m_state->schema, columns);
    const std::size_t n = m_columns.size();
    m_row.m_ints.assign(n, 0);
    m_row.m_reals.assign(n, 0);
    m_row.m_texts.assign(n, QString());
    // These defaults serve non-decimal columns: divisor 1 leaves integer() unchanged, and
    // decimal() uses Decimal::Scale as the factor.
    m_row.m_factor.assign(n, Decimal::Scale);
    m_row.m_divisor.assign(n, 1);
    m_row.m_places.assign(n, 0);
    m_state->integers = true;
    for (std::size_t p = 0; p < n; ++p) {
        const Column& c = m_state->schema.columns()[std::size_t(m_columns[p])];
        m_state->integers = m_state->integers && c.kind == Kind::Int;
        m_state->min.push_back(c.min);
        m_state->max.push_back(c.max);
        if (c.type != FieldType::Decimal)
            continue;
        m_row.m_places[p] = c.places;
        // The factor is taken from Pow10 only while places lie within 0..Decimal::Places.
        // Otherwise it is 0, and decimal() falls back to fromScaled.
        m_row.m_factor[p] =
            c.places >= 0 && c.places <= Decimal::Places ? Pow10[Decimal::Places - c.places] : 0;
        // The divisor is 10^places. For places 2 the divisor is 100, so a stored 12345 gives
        // integer() 123.
        std::int64_t d = 1;
        for (int i = 0; i < c.places; ++i)
            d *= 10;
        m_row.m_divisor[p] = d;
    }
}

BulkRead::BulkRead(TableBase& table, int key, std::initializer_list<const char*> columns)
    : BulkRead(table, key, [&] {
          QStringList names;
          for (const char* c : columns)
              names << QString::fromUtf8(c);
          return names;
      }())
{
}

BulkRead::~BulkRead() = default;

int BulkRead::position(const QString& column) const
{
    const std::vector<Column>& all = m_state->schema.columns();
    for (std::size_t p = 0; p < m_columns.size(); ++p) {
        const Column& c = all[std::size_t(m_columns[p])];
        const FieldDef& f = m_state->schema.layout().fields[std::size_t(c.field)];
        // For an array field only element 0 answers to the field's name, so position("DATA") is
        // the position of its first element.
        if (c.name.compare(column, Qt::CaseInsensitive) == 0 ||
            (f.count > 1 && c.element == 0 && f.name.compare(column, Qt::CaseInsensitive) == 0))
            return int(p);
    }
    return -1;
}

void BulkRead::start(const std::vector<KeyPart>* low, const std::vector<KeyPart>* high)
{
    State& s = *m_state;
    // The reader runs inside sqlite3_step on this statement, so a nested pass would rebind and
    // reset the running statement.
    if (s.running) // its statement is running the reader that asks
        throw std::logic_error("a pass of a bulk read inside its own pass");
    TableFile* f = m_table.file();
    if (!f)
        throw FileError(FileErrorCode::FileNotOpen, m_table.label(), m_table.path(),
                        QStringLiteral("таблица не открыта"));
    const int prefix = low ? int(low->size()) : 0;
    // Range values need a key, no more values than key columns, and as many high values as low
    // ones.
    if (prefix > 0 && (m_key < 0 || prefix > int(s.schema.key(m_key).columns.size()) ||
                       (high && int(high->size()) != prefix)))
        throw std::invalid_argument("range values do not fit the key of " + m_table.label().toStdString());
    // After a reopen, the cached statements belong to the old connection. They are dropped without
    // finalizing, because the file owns them.
    if (s.fileId != f->id()) {
        s.statements.clear();
        s.fileId = f->id();
    }
    const bool range = high != nullptr && prefix > 0;
    // A reference into the map, so a newly prepared statement is cached for this shape.
    sqlite3_stmt*& st = s.statements[prefix * 2 + (range ? 1 : 0)];
    if (!st || sqlite3_stmt_busy(st)) // busy: another read of the same columns runs it, under this pass
        st = f->statement(s.schema.bulkSql(m_key, m_columns, prefix, range).toUtf8());
    sqlite3_reset(st);
    const std::vector<int>& key = m_key >= 0 ? s.schema.key(m_key).columns : std::vector<int>();
    // Low values take parameters 1..prefix, and high values take prefix+1..2*prefix.
    for (int i = 0; i < prefix; ++i) {
        const Column& c = s.schema.columns()[std::size_t(key[std::size_t(i)])];
        bindPart(st, i + 1, c, (*low)[std::size_t(i)]);
        if (range)
            bindPart(st, prefix + i + 1, c, (*high)[std::size_t(i)]);
    }
    // The null destructor leaves ownership of this object with the caller; the binding only lets
    // the aggregate find it.
    sqlite3_bind_pointer(st, Schema::bulkPassParam(prefix, range), this, BulkStep::PassType, nullptr);
    f->beginPass();
    s.file = f;
    s.running = st;
}

std::int64_t BulkRead::pass(const std::vector<KeyPart>* low, const std::vector<KeyPart>* high, Reader reader,
                            void* readerData)
{
    State& s = *m_state;
    start(low, high);
    // The destructor guard runs finish when start has succeeded, whether pass returns or throws.
    struct Finish
    {
        BulkRead& read;
        ~Finish() { read.finish(); }
    } finish{*this};
    s.reader = reader;
    s.readerData = readerData;
    s.rows = 0;
    s.error = nullptr;
    // A single step is enough, because the aggregate consumes every record and the statement
    // yields one row.
    const int rc = sqlite3_step(s.running);
    // The reader's exception is checked before rc, because rc then only reports the error that
    // step raised to stop the statement.
    if (s.error)
        std::rethrow_exception(std::exchange(s.error, nullptr));
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        s.file->failSqlite(rc, QStringLiteral("чтение записей"));
    return s.rows;
}

void BulkRead::take(void* values)
{
    State& s = *m_state;
    sqlite3_value** v = static_cast<sqlite3_value**>(values);
    m_row.m_recno = sqlite3_value_int64(v[0]);
    const std::size_t n = m_columns.size();
    if (s.integers) {
        // Only integer columns, the common case of the summing readers: their ranges side by side.
        std::int64_t* ints = m_row.m_ints.data();
        for (std::size_t p = 0; p < n; ++p) {
            const std::int64_t x = sqlite3_value_int64(v[p + 1]);
            // failValue throws FileError, which BulkStep catches and pass rethrows, ending the
            // pass.
            if (x < s.min[p] || x > s.max[p])
                s.file->failValue(m_row.m_recno, s.schema.columns()[std::size_t(m_columns[p])], x);
            ints[p] = x;
        }
    } else {
        const std::vector<Column>& all = s.schema.columns();
        for (std::size_t p = 0; p < n; ++p) {
            const Column& c = all[std::size_t(m_columns[p])];
            sqlite3_value* x = v[p + 1];
            if (c.kind == Kind::Int) {
                const std::int64_t i = sqlite3_value_int64(x);
                if (i < c.min || i > c.max)
                    s.file->failValue(m_row.m_recno, c, i);
                m_row.m_ints[p] = i;
            } else if (c.kind == Kind::Real) {
                m_row.m_reals[p] = sqlite3_value_double(x);
            } else {
                const char* text = reinterpret_cast<const char*>(sqlite3_value_text(x));
                QString& t = m_row.m_texts[p];
                // sqlite3_value_bytes, called after sqlite3_value_text, gives the UTF-8 byte
                // length of that text.
                t = QString::fromUtf8(text, sqlite3_value_bytes(x));
                if (c.size > 0 && t.size() > c.size)
                    t.truncate(c.size);
            }
        }
    }
    ++s.rows;
    s.reader(s.readerData, m_row);
}

void BulkRead::finish() noexcept
{
    State& s = *m_state;
    if (!s.running)
        return;
    // The file may have closed inside the pass; its statements went with it.
    if (m_table.file() == s.file && s.file->id() == s.fileId) {
        sqlite3_reset(s.running);
        // Clearing the bindings drops the pointer to this object, so the cached statement cannot
        // reach it after the pass.
        sqlite3_clear_bindings(s.running); // the pass's pointer goes with it
        s.file->endPass();
    }
    s.running = nullptr;
    s.file = nullptr;
}

namespace storage {

int registerBulkRead(sqlite3* db)
{
    // An argument count of -1 accepts any number of columns. SQLITE_DIRECTONLY keeps the function
    // out of triggers and views, and there is no user data, because the BulkRead comes from the
    // bound pointer.
    return sqlite3_create_function_v2(db, BulkFunction, -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, nullptr,
                                      &BulkStep::step, &BulkStep::final, nullptr);
}

} // namespace storage

} // namespace platform
