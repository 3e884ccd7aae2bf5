/*
 * Reads one report-data record from a bulk row by position: the four key fields from positions 0
 * to 3, then the thirty DATA values from positions 4 to 33.
 */
#include "exchange/ExchangeRecords.h"

namespace exchange {

QStringList recordColumns()
{
    return {QStringLiteral("CODREG"), QStringLiteral("CODUCH"), QStringLiteral("CODTAB"),
            QStringLiteral("UNICODSTR"), QStringLiteral("DATA")};
}

void readRecord(const platform::BulkRow& row, dict::otchet& into)
{
    into.CODREG = row.integer(0);
    into.CODUCH = row.integer(1);
    into.CODTAB = row.decimal(2);
    into.UNICODSTR = row.integer(3);
    for (int k = 0; k < 30; ++k)
        into.DATA[k] = row.decimal(4 + k);
}

} // namespace exchange
