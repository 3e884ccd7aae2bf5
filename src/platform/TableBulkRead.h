#pragma once
// Bulk reads for the long readers that sum values (consolidations, batch controls,
// indicators, the report designer): one prepared statement over a key range, or over the
// whole file in a key's order, that hands each row's chosen columns to a function without
// building records.
//
//   Table<dict::otchet> t(files.PATHOTCHET);
//   Opened open(t, Access::Read);
//   BulkRead read(t, dict::otchet::KEYCODREG, {"UNICODSTR", "DATA"});
//   std::map<int, std::array<Decimal, 30>> sums; // by row id
//   read.equal({district}, [&](const BulkRow& row) {
//       std::array<Decimal, 30>& s = sums[row.integer(0)];
//       for (int k = 0; k < 30; ++k)
//           s[k] += row.decimal(1 + k);
//   });
//
// Columns: chosen by field name; an array field ("DATA") gives all its elements in order,
// one element is named by its column ("DATA7"). A row holds them at positions 0, 1, ... in
// the order chosen; position("DATA") is that of DATA1. Every value is checked against its
// field as every read of the layer checks it: one out of range throws
// FileError(InvalidDataFile) and ends the pass.
//
// Ranges, in the order of the key (key -1: file order, all() only):
//   all(f)               every record (of an OPT key: those it holds);
//   equal(values, f)     the records whose first key components equal the values;
//   range(low, high, f)  those whose first components lie between the two, both included.
// Values stand for the key's components in order (int, Decimal or QString, as the fields);
// fewer values than components leave the rest free. Each returns the rows handed over.
//
// A pass is one statement, so it sees one state of the file; hold a Snapshot around several
// passes that must agree. The rows are handed over from inside the statement (an aggregate
// of its own), which spares a step and a call per column of every row. While a pass runs
// nothing may write the table through this table object, nor may the reader start another
// pass of the same BulkRead (both std::logic_error); reading other tables, get() on this one
// and passes of another BulkRead are fine. The statements are kept with the open file, so
// making a BulkRead is cheap, and a pass for one institution costs one seek. Throws
// FileError.

#include "platform/Decimal.h"
#include "platform/Table.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace platform {

// One value of a key component, as a range gives it.
class KeyPart
{
public:
    enum class Kind { Int, Dec, Real, Text };
    KeyPart(int v) : m_kind(Kind::Int), m_int(v) {}
    KeyPart(Decimal v) : m_kind(Kind::Dec), m_dec(v) {}
    explicit KeyPart(double v) : m_kind(Kind::Real), m_real(v) {}
    KeyPart(const QString& v) : m_kind(Kind::Text), m_text(v) {}
    KeyPart(const char* v) : m_kind(Kind::Text), m_text(QString::fromUtf8(v)) {}

    Kind kind() const { return m_kind; }
    std::int64_t integer() const { return m_int; }
    Decimal decimal() const { return m_dec; }
    double real() const { return m_real; }
    const QString& text() const { return m_text; }

private:
    Kind m_kind;
    std::int64_t m_int = 0;
    Decimal m_dec;
    double m_real = 0;
    QString m_text;
};

// The chosen columns of one row, valid during the call that hands it over.
class BulkRow
{
public:
    std::int64_t recno() const { return m_recno; }
    // BYTE, SHORT, LONG and DECIMAL(n,0) fields.
    int integer(int position) const { return int(m_ints[position] / m_divisor[position]); }
    // DECIMAL and integer fields, exactly.
    Decimal decimal(int position) const
    {
        return m_factor[position] > 0 ? Decimal::fromRaw(m_ints[position] * m_factor[position])
                                      : Decimal::fromScaled(m_ints[position], m_places[position]);
    }
    // A DECIMAL(n,p) value as stored: scaled by 10^p.
    std::int64_t scaled(int position) const { return m_ints[position]; }
    double real(int position) const { return m_reals[position]; }
    const QString& text(int position) const { return m_texts[position]; }

private:
    friend class BulkRead;
    std::int64_t m_recno = 0;
    std::vector<std::int64_t> m_ints;
    std::vector<double> m_reals;
    std::vector<QString> m_texts;
    // Per position: to thousandths (0 when places exceed them), to the whole part, places.
    std::vector<std::int64_t> m_factor;
    std::vector<std::int64_t> m_divisor;
    std::vector<int> m_places;
};

class BulkRead
{
public:
    // Unknown columns or key throw std::invalid_argument.
    BulkRead(TableBase& table, int key, const QStringList& columns);
    BulkRead(TableBase& table, int key, std::initializer_list<const char*> columns);
    ~BulkRead();
    BulkRead(const BulkRead&) = delete;
    BulkRead& operator=(const BulkRead&) = delete;

    int position(const QString& column) const; // -1 when not chosen
    int columnCount() const { return int(m_columns.size()); }

    template <class F> std::int64_t all(F&& row) { return run(nullptr, nullptr, row); }
    template <class F> std::int64_t equal(const std::vector<KeyPart>& values, F&& row)
    {
        return run(&values, nullptr, row);
    }
    template <class F>
    std::int64_t range(const std::vector<KeyPart>& low, const std::vector<KeyPart>& high, F&& row)
    {
        return run(&low, &high, row);
    }

private:
    friend struct BulkStep; // the statement's aggregate, which hands each row over
    using Reader = void (*)(void* reader, const BulkRow& row);

    template <class F> static void callReader(void* reader, const BulkRow& row)
    {
        (*static_cast<F*>(reader))(row);
    }
    template <class F>
    std::int64_t run(const std::vector<KeyPart>* low, const std::vector<KeyPart>* high, F& row)
    {
        return pass(low, high, &BulkRead::callReader<F>, const_cast<void*>(static_cast<const void*>(&row)));
    }

    // One pass: the statement bound and run to its end, the file marked while it runs, and
    // undone on every way out; what the reader throws ends the pass and is thrown on.
    std::int64_t pass(const std::vector<KeyPart>* low, const std::vector<KeyPart>* high, Reader reader,
                      void* readerData);
    void start(const std::vector<KeyPart>* low, const std::vector<KeyPart>* high);
    void take(void* values); // the row's values (sqlite3_value**) into m_row
    void finish() noexcept;

    TableBase& m_table;
    int m_key;
    std::vector<int> m_columns; // schema columns, in position order
    BulkRow m_row;
    struct State; // the schema, the statements of the open file, the pass running
    std::unique_ptr<State> m_state;
};

} // namespace platform
