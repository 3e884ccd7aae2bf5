#pragma once
// The institutions that have a report in a form's report-data file: one entry per institution
// with the district of its first record, in institution order. The submitted list, the
// consolidation choice and the completeness counts all ask this of a file.

#include "data/Reports.h"
#include "platform/Table.h"

#include <QString>
#include <vector>

namespace dict {

struct ReportedInstitution
{
    int CODUCH = 0; // `OTC:CODUCH`
    int CODREG = 0; // `OTC:CODREG` of the institution's first record
};

// One pass over the open file in `OTC:KEYCODUCH` order, as one state of the file, one seek per
// institution. Throws FileError.
std::vector<ReportedInstitution> scanReportedInstitutions(platform::Table<otchet>& otchet);

// The same for the file at `otchetPath`, opened for reading: a missing file (nobody entered
// the form, or a year folder that is not there) holds none and is not made. Throws FileError
// for a file that is there and cannot be read.
std::vector<ReportedInstitution> readReportedInstitutions(const QString& otchetPath);

} // namespace dict
