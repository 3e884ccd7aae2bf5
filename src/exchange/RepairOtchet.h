#pragma once
// `RepairOtchetBase`: mends one form's report data of a year. Records without an institution
// and records of rows that the row list does not have are deleted; a missing table code is
// filled in from the row list; a district that differs from the institution table is
// brought in line with it.
//
// Nothing is changed before the row list and the institution table have had their keys
// rebuilt and the row list is known to describe the form: an empty or broken row list would
// otherwise make every record look stray. Deletions are asked about first, with their
// counts; the deleted records are kept in "F<form>.del" beside the form's file (a file of
// the report-data layout that no mask of the form files matches), which the next repair
// that deletes replaces. All changes to the form's file are one transaction.

#include "data/YearFiles.h"

#include <QList>
#include <QString>

namespace platform {
class Progress;
}

namespace exchange {

struct RepairCounts
{
    int noInstitution = 0; // records without an institution, deleted
    int missingRows = 0;   // records of rows missing from the row list, deleted
    int tableCodes = 0;    // table codes filled in
    int districts = 0;     // districts brought in line with the institution table
    QList<int> missingRowIds;

    int fixes() const { return missingRows + tableCodes + districts; }
    int deletions() const { return noInstitution + missingRows; }
};

struct RepairResult
{
    enum State { Repaired, NothingToRepair, Stopped, Declined };
    State state = Stopped;
    RepairCounts counts;
    QString report; // "OTC:UniCodStr=,17, удалено 1 записей с нулевым кодом ЛПУ", at most 100 characters
};

// Where the records a repair of `form` deleted are kept.
QString deletedRecordsPath(const YearFiles& files, int form);

// The repair; its messages and its question go through platform::message.
RepairResult RepairOtchetBase(const YearFiles& files, int form, platform::Progress& progress);

} // namespace exchange
