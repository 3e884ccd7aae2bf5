/*
 * Builds the institution lists of SelectBoln from the installation's boln table, either one
 * district's records or all of them by district. It keeps those open in the year and drops
 * attached villages unless the form reports on them or queue mode asks for them. A user of type 2
 * asking for a form keeps only their own institution. Window mode sorts the result; queue mode
 * appends it in table order.
 */
#include "shell/SelectBoln.h"

#include "data/Installation.h"
#include "shell/SelectListTables.h"

#include <algorithm>

namespace shell {

namespace {

int toInt(const platform::Decimal& d)
{
    return int(d.toScaled(0));
}

// Institutions of one district, read by the district key from its first one, or of all
// districts in their order.
std::vector<dict::boln> readBoln(const QString& programFolder, std::optional<int> district)
{
    if (!district)
        return shell::readInstallationTable<dict::boln>(programFolder, "boln", dict::boln::KEYCODREG);
    std::vector<dict::boln> found;
    platform::Table<dict::boln> boln(shell::installationTable(programFolder, "boln"));
    // A table that does not open yields an empty list, which the window reports as having no
    // institutions.
    if (platform::openTable(boln, platform::Access::Read) != 0)
        return found;
    try {
        dict::boln BOL;
        BOL.CODREG = platform::Decimal(*district);
        boln.setKeyFrom(dict::boln::KEYCODREG, BOL);
        // The key read starts at the district's first record and stops at the first record of
        // another district, so only that district's records are taken.
        while (boln.next(BOL) && toInt(BOL.CODREG) == *district)
            found.push_back(BOL);
    } catch (const platform::FileError& e) {
        platform::reportFileError(e);
        // A read error during the scan drops everything gathered, so no partial district is
        // returned.
        found.clear();
    }
    platform::closeTable(boln);
    return found;
}

bool openInYear(const dict::boln& b, int year)
{
    // An EYEAR of 0 or below means the institution has no closing year. Example: SYEAR 2010 and
    // EYEAR 2020 are open for 2010 to 2020 and closed for 2021.
    if (b.EYEAR > 0 && b.EYEAR < year)
        return false;
    return year >= b.SYEAR;
}

// An institution's installation sees its own institution only: its code, or the code of a
// unit of it (code + 7000).
bool isOwnInstitution(const dict::boln& b, int ownCode)
{
    // Example: with own code 105, UNICOD 105 and 7105 both pass.
    return b.UNICOD == ownCode || (b.UNICOD > 6999 && b.UNICOD == ownCode + 7000);
}

} // namespace

bool formCountsAttachedVillages(int form)
{
    return (form >= 7 && form <= 11) || form == 31 || (form >= 33 && form <= 37) ||
           (form >= 121 && form <= 129) || form == 212;
}

std::vector<BolnEntry> buildSelectBolnEntries(const dict::Settings& settings, const BolnQuery& query,
                                              bool queueMode)
{
    const int year = query.year.value_or(settings.GLOBYEAR);
    const bool villages = queueMode || (query.form && formCountsAttachedVillages(*query.form));
    const bool ownOnly = settings.GLOBTIPUSER == 2 && query.form.has_value();
    std::vector<BolnEntry> entries;
    for (const dict::boln& b : readBoln(settings.programFolder, query.district)) {
        if (!openInYear(b, year))
            continue;
        if (b.SEL == 3 && !villages)
            continue;
        if (ownOnly && !isOwnInstitution(b, settings.GLOBKODUSER))
            continue;
        QString name = shell::cutRight(b.NAZV);
        if (b.SEL == 3)
            name += QStringLiteral("*(приписное село)");
        entries.push_back({b.UNICOD, toInt(b.CODREG), toInt(b.VID), name});
    }
    return entries;
}

void sortForWindow(std::vector<BolnEntry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const BolnEntry& a, const BolnEntry& b) {
        if (a.vid != b.vid)
            return a.vid < b.vid;
        return a.name < b.name;
    });
}

void SelectBoln(const dict::Settings& settings, const BolnQuery& query, std::vector<BolnEntry>& queue)
{
    for (BolnEntry& e : buildSelectBolnEntries(settings, query, true))
        queue.push_back(std::move(e));
}

} // namespace shell
