#pragma once
// Report-data records read in bulk, as the export copies them and the import loads them.

#include "data/Reports.h"
#include "platform/TableBulkRead.h"

#include <QStringList>

namespace exchange {

// The columns of a whole record, in the order readRecord() takes them.
QStringList recordColumns();

// The record of a row read with recordColumns().
void readRecord(const platform::BulkRow& row, dict::otchet& into);

} // namespace exchange
