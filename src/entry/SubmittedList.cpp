/*
 * Builds the list of institutions that have a stored report in the form's report-data file. It
 * works in three steps: scan the file for institution and district pairs, attach names from the
 * installation tables boln, region1 and viduch, then sort. The name tables are read only when the
 * scan finds something. A read failure of the report file is reported, and the list is returned
 * marked Unreadable.
 */
#include "entry/SubmittedList.h"

#include "data/Installation.h"
#include "data/ReportedInstitutions.h"
#include "data/Reports.h"
#include "platform/ErrorReporter.h"
#include "shell/SelectListTables.h"

#include <algorithm>
#include <tuple>

namespace entry {

using shell::cutRight;

namespace {

int toInt(const platform::Decimal& d)
{
    return int(d.toScaled(0));
}

// The reports of the whole region and of all districts carry no institution of `boln`;
// their lines read as the region's name and as "Районы области".
void nameSpecial(SubmittedEntry& e, const QString& NAMEOBL)
{
    if (e.CODUCH == Submitted::WholeRegion) {
        // The region name is trimmed, cut to the district width, and has its trailing spaces
        // removed.
        e.NAMEREG = cutRight(NAMEOBL.trimmed().left(Submitted::DistrictSize));
        e.NAMEUCH.clear();
    } else {
        // This branch is reached only for AllDistricts, because nameSubmitted calls this function
        // for the two special codes alone.
        e.NAMEREG = QStringLiteral("Районы");
        e.NAMEUCH = QStringLiteral("области");
    }
    e.NAZV.clear();
}

void nameInstitution(SubmittedEntry& e, const SubmittedNames& names)
{
    const auto bol = names.boln.find(e.CODUCH);
    if (bol == names.boln.end()) {
        // An unknown institution keeps the default VID, so the kind looked up below is the default
        // one.
        e.NAZV = QStringLiteral("?codUch-") + QString::number(e.CODUCH);
    } else {
        // An attached village is marked, as the institution lists mark it.
        e.NAZV = cutRight(bol->second.NAZV) + (bol->second.SEL == 3 ? QStringLiteral("*") : QString());
        e.VID = bol->second.VID;
    }
    const auto reg = names.region1.find(e.CODREG);
    e.NAMEREG = reg == names.region1.end() ? QStringLiteral("?CodReg-") + QString::number(e.CODREG)
                                           : cutRight(reg->second);
    // VID is set from boln just above, so the kind name depends on the institution lookup running
    // first.
    const auto vid = names.viduch.find(e.VID);
    e.NAMEUCH = vid == names.viduch.end() ? QStringLiteral("?vid") + QString::number(e.VID)
                                          : cutRight(vid->second.left(Submitted::KindSize));
}

} // namespace

std::vector<SubmittedEntry> scanSubmitted(platform::Table<dict::otchet>& otchet)
{
    std::vector<SubmittedEntry> entries;
    for (const dict::ReportedInstitution& r : dict::scanReportedInstitutions(otchet)) {
        SubmittedEntry e;
        e.CODUCH = r.CODUCH;
        e.CODREG = r.CODREG;
        entries.push_back(e);
    }
    return entries;
}

SubmittedNames readSubmittedNames(const QString& programFolder, const QString& NAMEOBL)
{
    SubmittedNames names;
    names.NAMEOBL = NAMEOBL;
    for (const dict::boln& BOL : shell::readInstallationTable<dict::boln>(programFolder, "boln"))
        names.boln[BOL.UNICOD] = {BOL.NAZV, BOL.SEL, toInt(BOL.VID)};
    for (const dict::region1& REG : shell::readInstallationTable<dict::region1>(programFolder, "region1"))
        names.region1[toInt(REG.CODREG)] = REG.NAME;
    for (const dict::viduch& VID : shell::readInstallationTable<dict::viduch>(programFolder, "viduch"))
        names.viduch[toInt(VID.CODVID)] = VID.NAMEUCH;
    return names;
}

void nameSubmitted(std::vector<SubmittedEntry>& entries, const SubmittedNames& names)
{
    for (SubmittedEntry& e : entries) {
        if (e.CODUCH == Submitted::WholeRegion || e.CODUCH == Submitted::AllDistricts)
            nameSpecial(e, names.NAMEOBL);
        else
            nameInstitution(e, names);
    }
}

void sortSubmittedList(std::vector<SubmittedEntry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const SubmittedEntry& a, const SubmittedEntry& b) {
        // The sort is by district, then kind, then name; because it is stable, entries that tie
        // keep their scan order.
        return std::tie(a.CODREG, a.VID, a.NAZV) < std::tie(b.CODREG, b.VID, b.NAZV);
    });
}

SubmittedList LoadSubmittedList(const dict::Settings& settings, const YearFiles& files)
{
    SubmittedList list;
    platform::Table<dict::otchet> otchet(files.PATHOTCHET);
    try {
        // Nobody has entered the form yet: no reports, and no file is made for them.
        const platform::Opened open(otchet, platform::Access::ReadIfPresent);
        // A file that is not there yet gives an empty list with the default state, not Unreadable.
        if (open)
            list.entries = scanSubmitted(otchet);
    } catch (const platform::FileError& e) {
        platform::reportFileError(e);
        list.entries.clear();
        list.state = SubmittedList::Unreadable;
    }
    // An empty list, whether from no reports or an unreadable file, returns before the three name
    // tables are read.
    if (list.entries.empty())
        return list;
    nameSubmitted(list.entries, readSubmittedNames(settings.programFolder, settings.NAMEOBL));
    sortSubmittedList(list.entries);
    return list;
}

} // namespace entry
