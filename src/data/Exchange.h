#pragma once
// The exchange files that carry reports between installations: one table file per form,
// named by the sender and the form (exchange/ExchangeName.h), holding report-data records.
//
// The file carries neither the year nor the form; both are in its name. It has no keys:
// records come in the order the sender wrote them.

#include "data/Reports.h"
#include "platform/Decimal.h"
#include "platform/Layout.h"

namespace dict {

// One record of an exchange file (`Otchet2`, prefix OT2): the report-data record as stored.
struct Otchet2 : otchet
{
    static const platform::Layout& layout();
};

// The exchange record of the installations before the 2015 change of the report layout
// (`OT2_`): 25 values of DECIMAL(13,2). It is declared only so that such a file is told
// apart from a damaged one; nothing loads it.
struct Otchet2_
{
    int CODREG = 0;
    int CODUCH = 0;
    platform::Decimal CODTAB;
    int UNICODSTR = 0;
    platform::Decimal DATA[25];

    static const platform::Layout& layout();
};

// The layout of an exchange file by its label ("Otchet2", "Otchet2_"), case-insensitive;
// nullptr for any other label.
const platform::Layout* exchangeLayoutOf(const QString& label);

} // namespace dict
