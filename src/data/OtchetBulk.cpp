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

} // namespace dict
