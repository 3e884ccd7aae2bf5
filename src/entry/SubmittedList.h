#pragma once
// The institutions that have submitted a form in a year: one entry per institution that has
// any record in the form's report-data file, with its district and kind, as the list of
// submitted reports shows them and `PrintBolnList` prints them.

#include "data/Reports.h"
#include "data/Settings.h"
#include "data/YearFiles.h"
#include "platform/Table.h"

#include <QString>
#include <map>
#include <vector>

namespace entry {

// One line of the list, fields in the list's order.
struct SubmittedEntry
{
    QString NAMEREG; // district name, column "Регион"
    QString NAMEUCH; // kind name, column "Вид ЛПУ" (15 characters)
    QString NAZV;    // institution name, column "Учреждение"
    int CODUCH = 0;  // `OTC:CODUCH`
    int CODREG = 0;  // `OTC:CODREG` of the institution's first record
    int VID = 0;     // `BOL:VID`
};

struct SubmittedList
{
    // Unreadable: the report-data file did not open or failed while it was read; its error
    // has been shown, and the list is not to be taken for "no reports".
    enum State { Read, Unreadable };
    State state = Read;
    std::vector<SubmittedEntry> entries; // sorted (sortSubmittedList)
};

// What the names are taken from: `boln`, `region1` and `viduch`, each read once.
struct SubmittedNames
{
    struct Institution
    {
        QString NAZV;
        int SEL = 0;
        int VID = 0;
    };
    std::map<int, Institution> boln; // by `BOL:UNICOD`
    std::map<int, QString> region1;  // `REG:NAME` by `REG:CODREG`
    std::map<int, QString> viduch;   // `VID:NAMEUCH` by `VID:CODVID`
    QString NAMEOBL;                 // the region's name from the settings
};

namespace Submitted {
inline constexpr int WholeRegion = 20000;  // the report of the whole region
inline constexpr int AllDistricts = 20001; // the report of all districts together
inline constexpr int DistrictSize = 30;
inline constexpr int KindSize = 15;
} // namespace Submitted

// One pass over the open report-data file in `OTC:KEYCODUCH` order, as one state of the file:
// the distinct institutions with the district of each one's first record, by institution
// code. Throws FileError.
std::vector<SubmittedEntry> scanSubmitted(platform::Table<dict::otchet>& otchet);

// The names of the installation tables of `programFolder`. A table that does not open has
// had its error shown and names nothing, so its entries get placeholders.
SubmittedNames readSubmittedNames(const QString& programFolder, const QString& NAMEOBL);

// Fills the district, kind and institution names, with "?codUch-", "?CodReg-" and "?vid"
// placeholders for what the tables do not hold.
void nameSubmitted(std::vector<SubmittedEntry>& entries, const SubmittedNames& names);

// District code, then kind code, then institution name, all ascending.
void sortSubmittedList(std::vector<SubmittedEntry>& entries);

// The list of the form whose report-data file `files.PATHOTCHET` names, named and sorted.
// A missing report-data file gives an empty list and is not made.
SubmittedList LoadSubmittedList(const dict::Settings& settings, const YearFiles& files);

} // namespace entry
