#pragma once
// Report-data records read in bulk: whole, as the export copies them, the import loads them and
// the inter-table row controls read their terms; or by row, a few value columns of each record,
// as the indicators and the inter-form controls sum them.

#include "data/Reports.h"
#include "platform/TableBulkRead.h"

#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace dict {

// The columns of a whole record, in the order readOtchet() takes them.
QStringList otchetColumns();

// The record of a row read with otchetColumns().
void readOtchet(const platform::BulkRow& row, otchet& into);

// A set of value columns: bit k stands for DATA k+1.
using OtchetValues = std::uint32_t;

// One report-data file opened for reading, read by row id or by institution and row id, each
// pass handing over CODREG (position 0), CODUCH (1) and the value columns of the set from 2 on,
// in ascending order: a sum that reads three columns does not decode thirty. A file that is not
// there, or whose folder is not, reads as empty and is never made. Throws platform::FileError.
class OtchetRowRead
{
public:
    explicit OtchetRowRead(const QString& path);
    ~OtchetRowRead();
    OtchetRowRead(const OtchetRowRead&) = delete;
    OtchetRowRead& operator=(const OtchetRowRead&) = delete;

    bool isOpen() const { return m_open && *m_open; }
    platform::TableBase& table() { return m_table; }

    // The records of row `row` (KEYCODSTR): read.equal({row}, f).
    platform::BulkRead& byRow(OtchetValues values) { return read(otchet::KEYCODSTR, values); }
    // The record of an institution's row (KEYCODUCH): read.equal({institution, row}, f).
    platform::BulkRead& byInstitution(OtchetValues values) { return read(otchet::KEYCODUCH, values); }

private:
    platform::BulkRead& read(int key, OtchetValues values);

    platform::Table<otchet> m_table;
    std::optional<platform::Opened> m_open;
    std::map<std::pair<int, OtchetValues>, std::unique_ptr<platform::BulkRead>> m_reads;
};

} // namespace dict
