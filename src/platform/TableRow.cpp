// Records to rows and back: every value is checked against its field on the way in (a
// value that does not fit is refused before anything is written) and on the way out (a
// file changed by another tool never puts a wrapped value into a record).

#include "platform/FieldText.h"
#include "platform/TableFile.h"

#include <sqlite3.h>

#include <cmath>

namespace platform {

using namespace storage;

namespace {

// Indexed by Decimal::Places minus the column's places, to drop the extra digits a Decimal's raw
// value carries. Only the first four powers are listed.
const std::int64_t Pow10[] = {1, 10, 100, 1000};

// STRING(n) keeps n characters without the padding blanks; MEMO(n) keeps n characters.
QString storedText(const QString& s, const Column& c)
{
    // A size of zero or less keeps the whole text. Cutting comes before trimming, so any blanks
    // left at the end of the kept part are trimmed as well.
    QString t = (c.size > 0 && s.size() > c.size) ? s.left(c.size) : s;
    if (c.type == FieldType::String)
        t = cutRight(t);
    return t;
}

// Fields without a decimal getter hold whole numbers. They are read as integers and widened to a
// Decimal.
Decimal decimalOf(const FieldAccess& a, const void* rec, int e)
{
    return a.getDecimal ? a.getDecimal(rec, e) : Decimal::fromInt(a.getInt(rec, e));
}

// Scaled to the column's places; a value too large for that is out of any range.
std::int64_t scaledOf(Decimal d, int places, bool* ok)
{
    // A value that has the column's places already (every value read from a file) needs no
    // rounding.
    if (places >= 0 && places <= Decimal::Places) {
        // With places two fewer than Decimal::Places, unit is 100, so a raw value of 12300 becomes
        // 123 exactly.
        const std::int64_t unit = Pow10[Decimal::Places - places];
        if (d.raw() % unit == 0) {
            *ok = true;
            return d.raw() / unit;
        }
    }
    // Any other value goes through toScaled. On overflow the result saturates at the int64 limit
    // of the value's sign, so the caller's range check rejects it too, and *ok reports false.
    try {
        *ok = true;
        return d.toScaled(places);
    } catch (const DecimalOverflow&) {
        *ok = false;
        return d.isZero() ? 0
                          : (d > Decimal() ? std::numeric_limits<std::int64_t>::max()
                                           : std::numeric_limits<std::int64_t>::min());
    }
}

// Reverse of scaledOf: scaled units back to a Decimal's raw value.
Decimal decimalFromScaled(std::int64_t v, int places)
{
    // The read check keeps v within what a Decimal holds at these places.
    if (places >= 0 && places <= Decimal::Places)
        return Decimal::fromRaw(v * Pow10[Decimal::Places - places]);
    // Places outside the table's range are left to Decimal itself.
    return Decimal::fromScaled(v, places);
}

} // namespace

// Binds the columns in schema order to parameters ?1..?n, the same numbering insertSql and
// updateSql give the column values.
void TableFile::bindRecord(sqlite3_stmt* st, const void* rec) const
{
    const Layout& layout = m_schema.layout();
    int p = 1;
    for (const Column& c : m_schema.columns()) {
        const FieldAccess& a = layout.fields[c.field].access;
        // Clears the bindings made so far, so no partial row stays bound, then reports the field
        // label and the offending value.
        const auto refuse = [&](const QString& value) {
            sqlite3_clear_bindings(st);
            fail(FileErrorCode::ValueOutOfRange, m_schema.fieldLabel(c) + QLatin1Char('=') + value);
        };
        switch (c.type) {
        case FieldType::Byte:
        case FieldType::Short:
        case FieldType::Long: {
            const std::int64_t v = a.getInt(rec, c.element);
            // c.min and c.max come from setRange, e.g. 0..255 for a Byte column.
            if (v < c.min || v > c.max)
                refuse(QString::number(v));
            sqlite3_bind_int64(st, p, v);
            break;
        }
        case FieldType::Decimal: {
            const Decimal d = decimalOf(a, rec, c.element);
            bool ok = false;
            // An overflowing value returns ok false, and its saturated value also lies outside
            // c.min..c.max.
            const std::int64_t v = scaledOf(d, c.places, &ok);
            if (!ok || v < c.min || v > c.max)
                refuse(d.toPlain());
            sqlite3_bind_int64(st, p, v);
            break;
        }
        case FieldType::Real: {
            const double v = a.getReal(rec, c.element);
            // Only NaN is refused; infinities are bound as they are.
            if (std::isnan(v))
                refuse(QStringLiteral("NaN"));
            sqlite3_bind_double(st, p, v);
            break;
        }
        case FieldType::String:
        case FieldType::Memo: {
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since v is destroyed at the end of
            // this block.
            const QByteArray v = storedText(a.getString(rec, c.element), c).toUtf8();
            sqlite3_bind_text(st, p, v.constData(), int(v.size()), SQLITE_TRANSIENT);
            break;
        }
        }
        ++p;
    }
}

// Key values for a lookup or a start position: stored forms, but no range check, since a
// value beyond its field simply finds nothing or sorts beyond every stored one.
KeyValues TableFile::keyOf(int key, const void* rec) const
{
    const Layout& layout = m_schema.layout();
    KeyValues values;
    // Values come out in key-component order, which bindKey binds as ?1..?m to match keyEquals and
    // keyRow. A decimal that overflows saturates, so it sorts beyond every stored value.
    for (int ci : m_schema.key(key).columns) {
        const Column& c = m_schema.columns()[ci];
        const FieldAccess& a = layout.fields[c.field].access;
        Value v;
        v.kind = c.kind;
        bool ok = false;
        if (c.type == FieldType::Decimal)
            v.i = scaledOf(decimalOf(a, rec, c.element), c.places, &ok);
        else if (c.kind == Kind::Int)
            v.i = a.getInt(rec, c.element);
        else if (c.kind == Kind::Real)
            v.r = a.getReal(rec, c.element);
        else
            v.text = storedText(a.getString(rec, c.element), c).toUtf8();
        values.push_back(std::move(v));
    }
    return values;
}

// Batch values are already in stored form, so they are copied without conversion. Each kind is a
// flat array of rows times that kind's column count; with three Int columns, row 2 slot 1 is
// ints[7].
KeyValues TableFile::keyOfRow(int key, const Batch& batch, int row) const
{
    KeyValues values;
    for (int ci : m_schema.key(key).columns) {
        const Column& c = m_schema.columns()[ci];
        Value v;
        v.kind = c.kind;
        if (c.kind == Kind::Int)
            v.i = batch.ints[std::size_t(row) * m_schema.ints() + c.slot];
        else if (c.kind == Kind::Real)
            v.r = batch.reals[std::size_t(row) * m_schema.reals() + c.slot];
        else
            v.text = batch.texts[std::size_t(row) * m_schema.texts() + c.slot].toUtf8();
        values.push_back(std::move(v));
    }
    return values;
}

void TableFile::bindKey(sqlite3_stmt* st, const KeyValues& values) const
{
    int p = 1;
    // Values are bound in order from ?1. Text is copied by SQLite (SQLITE_TRANSIENT), so values
    // may be freed after binding.
    for (const Value& v : values) {
        if (v.kind == Kind::Int)
            sqlite3_bind_int64(st, p, v.i);
        else if (v.kind == Kind::Real)
            sqlite3_bind_double(st, p, v.r);
        else
            sqlite3_bind_text(st, p, v.text.constData(), int(v.text.size()), SQLITE_TRANSIENT);
        ++p;
    }
}

void TableFile::failValue(std::int64_t recno, const Column& c, std::int64_t value) const
{
    // Names the record number, the field label and the stored value that lies outside the field's
    // range.
    fail(FileErrorCode::InvalidDataFile,
         QStringLiteral("запись %1, поле %2: значение %3 вне допустимого диапазона")
             .arg(recno)
             .arg(m_schema.fieldLabel(c))
             .arg(value));
}

// Appends up to limit rows to batch, which may already hold rows, and returns how many were added.
// A limit of zero or less steps nothing and returns 0.
int TableFile::fetch(sqlite3_stmt* st, Batch& batch, int limit) const
{
    int added = 0;
    int rc = SQLITE_DONE;
    try {
        // rc ends as SQLITE_ROW when the limit stopped the loop, SQLITE_DONE when the rows ran
        // out, or an error code.
        while (added < limit && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            // Column 0 is recno and the field columns follow in schema order, as selectList lays
            // them out.
            const std::int64_t recno = sqlite3_column_int64(st, 0);
            int col = 1;
            for (const Column& c : m_schema.columns()) {
                if (c.kind == Kind::Int) {
                    const std::int64_t v = sqlite3_column_int64(st, col);
                    // Integer values written by another tool are checked against the field range,
                    // so an out-of-range value is reported instead of being wrapped into the
                    // record.
                    if (v < c.min || v > c.max)
                        failValue(recno, c, v);
                    batch.ints.push_back(v);
                } else if (c.kind == Kind::Real) {
                    batch.reals.push_back(sqlite3_column_double(st, col));
                } else {
                    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
                    QString s = QString::fromUtf8(text, sqlite3_column_bytes(st, col));
                    // Longer text is cut to the field size rather than refused.
                    if (c.size > 0 && s.size() > c.size)
                        s.truncate(c.size);
                    batch.texts.push_back(std::move(s));
                }
                ++col;
            }
            batch.recnos.push_back(recno);
            ++batch.rows;
            ++added;
        }
    } catch (...) {
        // Resizing trims the arrays back to batch.rows whole rows. This drops the values of the
        // half-read row, so the per-kind arrays and recnos stay aligned.
        sqlite3_reset(st);
        batch.ints.resize(std::size_t(batch.rows) * m_schema.ints());
        batch.reals.resize(std::size_t(batch.rows) * m_schema.reals());
        batch.texts.resize(std::size_t(batch.rows) * m_schema.texts());
        throw;
    }
    // Reset in every case so the statement can be bound and stepped again.
    sqlite3_reset(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        failSqlite(rc, QStringLiteral("чтение записей"));
    return added;
}

void TableFile::deliver(const Batch& batch, int row, void* rec) const
{
    const Layout& layout = m_schema.layout();
    // Same flat layout as keyOfRow: each kind's values for the row start at row times that kind's
    // column count.
    const std::int64_t* ints = batch.ints.data() + std::size_t(row) * m_schema.ints();
    const double* reals = batch.reals.data() + std::size_t(row) * m_schema.reals();
    const QString* texts = batch.texts.data() + std::size_t(row) * m_schema.texts();
    for (const Column& c : m_schema.columns()) {
        const FieldAccess& a = layout.fields[c.field].access;
        switch (c.type) {
        case FieldType::Byte:
        case FieldType::Short:
        case FieldType::Long:
            a.setInt(rec, c.element, ints[c.slot]);
            break;
        case FieldType::Decimal:
            if (a.setDecimal)
                a.setDecimal(rec, c.element, decimalFromScaled(ints[c.slot], c.places));
            else
                a.setInt(rec, c.element, decimalFromScaled(ints[c.slot], c.places).raw() / Decimal::Scale);
            break;
        case FieldType::Real:
            a.setReal(rec, c.element, reals[c.slot]);
            break;
        case FieldType::String:
        case FieldType::Memo:
            a.setString(rec, c.element, texts[c.slot]);
            break;
        }
    }
}

} // namespace platform
