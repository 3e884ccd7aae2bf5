#pragma once
// `BrowsePolnotaPrevYear` without its window: the institutions that have a report of a form in
// a year and had none the year before ("new"), those that had one and have none now
// ("dropped"), with their district and kind, and the printout of both lists.
// Both years' files are only read: a file that is not there holds no reports.

#include "controls/BrowsePolnota.h"
#include "platform/PrintDocument.h"
#include "platform/PrintMeasure.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace controls {

// An institution of either list (`QS`, `QO`).
struct PolnotaInstitution
{
    int CODUCH = 0;
    QString NAMEREG; // district name (30)
    QString NAMEUCH; // kind name (15)
    QString NAZV;    // institution name (50)
    int CODREG = 0;
    int VID = 0;
};

struct PolnotaPrevYear
{
    int year = 0;
    int form = 0;
    QString formName;
    int KOLNEW = 0;                     // institutions that reported in the year
    int KOLOLD = 0;                     // and in the year before
    std::vector<PolnotaInstitution> QS; // new: by district name, then kind
    std::vector<PolnotaInstitution> QO; // dropped: by district code, then kind
};

// The comparison of the institutions of both years (institution 0 is none), named.
PolnotaPrevYear comparePolnotaPrevYear(const std::vector<dict::ReportedInstitution>& thisYear,
                                       const std::vector<dict::ReportedInstitution>& lastYear,
                                       const PolnotaNames& names);

// The form's files of `year` and of the year before. Throws platform::FileError for a file
// that is there and cannot be read.
PolnotaPrevYear readPolnotaPrevYear(const QString& programFolder, int year, int form,
                                    const QString& formName);

// "Полнота отчета по форме: 12 ...", the headings, the new institutions with the year, a line
// of 70 "-", the headings again and the dropped ones with the year before.
platform::PrintDocument composePolnotaPrevYear(const PolnotaPrevYear& lists,
                                               const platform::TextMeasurer& measurer,
                                               const QDateTime& printedAt);

} // namespace controls
