#pragma once
// Report-data records read in bulk, whole: as the export copies them, the import loads them and
// the inter-table row and inter-form controls read their terms.

#include "data/Reports.h"
#include "platform/TableBulkRead.h"

#include <QStringList>

namespace dict {

// The columns of a whole record, in the order readOtchet() takes them.
QStringList otchetColumns();

// The record of a row read with otchetColumns().
void readOtchet(const platform::BulkRow& row, otchet& into);

} // namespace dict
