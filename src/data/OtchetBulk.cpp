/*
 * Maps bulk rows onto report records, and keeps one bulk reader per key and value set on a single
 * report-data file.
 */
#include "data/OtchetBulk.h"

namespace dict {

QStringList otchetColumns()
{
    return {QStringLiteral("CODREG"), QStringLiteral("CODUCH"), QStringLiteral("CODTAB"),
            QStringLiteral("UNICODSTR"), QStringLiteral("DATA")};
}

void readOtchet(const platform::BulkRow& row, otchet& into)
{
    into.CODREG = row.integer(0);
    into.CODUCH = row.integer(1);
    into.CODTAB = row.decimal(2);
    into.UNICODSTR = row.integer(3);
    for (int k = 0; k < 30; ++k)
        into.DATA[k] = row.decimal(4 + k);
}

OtchetRowRead::OtchetRowRead(const QString& path) : m_table(path)
{
    // Only PathNotFound is absorbed, which leaves m_open empty so isOpen() is false; any other
    // FileError propagates.
    try {
        m_open.emplace(m_table, platform::Access::ReadIfPresent);
    } catch (const platform::FileError& e) {
        // The folder of a year that was never installed holds no reports either.
        if (e.code() != platform::FileErrorCode::PathNotFound)
            throw;
    }
}

OtchetRowRead::~OtchetRowRead() = default;

platform::BulkRead& OtchetRowRead::read(int key, OtchetValues values)
{
    // operator[] inserts a null entry on first use, so each (key, values) pair builds its reader
    // once and later calls return the same object. For example, values 0b101 reads CODREG, CODUCH,
    // DATA1 and DATA3; bits from 30 up are ignored.
    std::unique_ptr<platform::BulkRead>& r = m_reads[{key, values}];
    if (!r) {
        QStringList names{QStringLiteral("CODREG"), QStringLiteral("CODUCH")};
        for (int c = 0; c < 30; ++c)
            if (values >> c & 1)
                names << QStringLiteral("DATA%1").arg(c + 1);
        r = std::make_unique<platform::BulkRead>(m_table, key, names);
    }
    return *r;
}

} // namespace dict
