#pragma once
// How a layout becomes SQLite columns, indexes and statements; private to the storage layer.
//
// One column per scalar field and per array element ("DATA" of 30 is DATA1..DATA30), so
// that a row reads with plain column calls and small values take little room. Integer
// columns carry CHECK ranges, so that a file changed by another tool shows its bad
// values to a check, and every read checks them again.

#include "platform/Layout.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

struct sqlite3;

namespace platform::storage {

inline constexpr const char* RecordsTable = "records";
inline constexpr const char* RecnoColumn = "recno";
// The aggregate of the bulk reads (TableBulkRead.cpp), on every connection of the layer.
inline constexpr const char* BulkFunction = "kelvaro_bulk";
inline constexpr const char* MetaTable = "meta";
inline constexpr const char* FoldCase = "FOLDCASE"; // the collation of NOCASE keys
inline constexpr const char* FormatVersion = "1";

enum class Kind { Int, Real, Text };

struct Column
{
    QString name;    // "CODREG", "DATA1"
    int field = 0;   // index into Layout::fields
    int element = 0; // array element
    FieldType type = FieldType::Long;
    int size = 0;
    int places = 0;
    Kind kind = Kind::Int;
    int slot = 0;         // place among the row's values of its kind
    std::int64_t min = 0; // integer range (DECIMAL scaled by 10^places)
    std::int64_t max = 0;
};

struct KeyColumns
{
    std::vector<int> columns; // indexes into Schema::columns
    bool nocase = false;
};

class Schema
{
public:
    explicit Schema(const Layout& layout);

    const Layout& layout() const { return m_layout; }
    const std::vector<Column>& columns() const { return m_columns; }
    const KeyColumns& key(int k) const { return m_keys[k]; }
    int keyCount() const { return int(m_keys.size()); }
    int ints() const { return m_counts[0]; }
    int reals() const { return m_counts[1]; }
    int texts() const { return m_counts[2]; }

    // "OTC:CODREG"
    QString fieldLabel(const Column& c) const;
    QString keyLabel(int k) const;
    // The unique key whose columns are these column names (from a constraint message).
    int uniqueKeyByColumns(const QStringList& names) const;

    QStringList createStatements() const; // tables, then the indexes of the keys
    QStringList tableStatements() const;  // the records and `meta`
    QStringList indexStatements() const;
    QString indexStatement(int k, const QString& name) const;
    // Fills `meta`: ?1 the label, ?2 the signature.
    static QString metaInsertSql();

    // Statement texts. Key components bind as ?1..?m, a record number after them, and the
    // LIMIT of a scan last.
    enum class Scan {
        Start,  // the whole key
        From,   // from key values on: >= forward, <= backward
        Group,  // the rest of the records with these key values, past a record number
        Beyond, // the records whose key values come after these: > forward, < backward
    };
    QString selectList() const; // "recno", then every column
    QString insertSql() const;
    QString updateSql() const; // values ?1..?n, the record number ?n+1
    QString keyScanSql(int k, bool forward, Scan scan) const;
    QString keyGetSql(int k) const;
    QString fileScanSql(bool forward, bool inclusive) const; // recno ?1, LIMIT ?2
    QString rowGetSql() const;
    // The bulk read of `columns` in the order of key k (-1: file order): all records, those
    // whose first `prefix` components equal ?1..?prefix, or (range) lie between ?1..?prefix
    // and ?prefix+1..?2*prefix. One aggregate, BulkFunction(pass, recno, columns...), is
    // handed each record inside the statement: in the key's order (the scan is INDEXED BY
    // the key, whose entries end with the record number) or in file order (NOT INDEXED, a
    // scan of the records by their numbers). The pass is the pointer bound to
    // ?bulkPassParam(prefix, range).
    QString bulkSql(int k, const std::vector<int>& columns, int prefix, bool range) const;
    static int bulkPassParam(int prefix, bool range);
    QString invalidValuesSql() const; // the first row that breaks a range
    // Deletes the records of key k whose first `prefix` components equal ?1..?prefix (those the
    // key holds: an OPT key leaves out its all-blank records).
    QString deleteGroupSql(int k, int prefix) const;
    // The order of key k as an ORDER BY list (-1: file order), and the condition of its
    // records (the OPT ones not blank; empty for every other key).
    QString keyOrder(int k) const;
    QString keyRecords(int k) const;

    // What sqlite_schema holds for a file of this layout: one "type|name|tbl_name|sql" line
    // per object, sorted; `utf8` holds the same lines as stored, sorted byte by byte.
    struct Expected
    {
        QStringList lines;
        std::vector<QByteArray> utf8;
    };
    const Expected& expected() const;
    QStringList expectedSchema() const { return expected().lines; }
    // The layout's signature, made once for this schema.
    const QString& signature() const { return m_signature; }

private:
    void addColumns(const FieldDef& f, int fieldIndex);
    QString columnDefinition(const Column& c) const;
    QString orderBy(int k, bool forward) const;
    QString keyEquals(int k) const;              // "A" = ?1 AND "B" = ?2 COLLATE ...
    QString keyRow(int k, const char* op) const; // ("A","B") op (?1, ?2 COLLATE ...)
    QString optCondition(int k) const;           // empty for keys that are not OPT
    QString keySelect(int k, const QString& where, bool forward, int limitParam) const;
    QString collation(int k, const Column& c) const;
    QStringList components(int k, const std::function<QString(const Column&, int)>& text) const;

    const Layout& m_layout;
    std::vector<Column> m_columns;
    std::vector<KeyColumns> m_keys;
    int m_counts[3] = {0, 0, 0};
    QString m_signature;
};

QString quoted(const QString& identifier);
// Registers the NOCASE collation: Cyrillic and Latin compare without case, the way
// QString does ("Ё" = "ё").
int registerFoldCase(sqlite3* db);
// Registers BulkFunction (TableBulkRead.cpp); usable only in statements, never in a schema.
int registerBulkRead(sqlite3* db);
int foldCaseCompare(const char* a, int na, const char* b, int nb);

} // namespace platform::storage
