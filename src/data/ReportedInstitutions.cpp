#include "data/ReportedInstitutions.h"

#include <QFileInfo>
#include <climits>

namespace dict {

std::vector<ReportedInstitution> scanReportedInstitutions(platform::Table<otchet>& table)
{
    std::vector<ReportedInstitution> out;
    const platform::Snapshot one(table);
    table.setKey(otchet::KEYCODUCH);
    otchet OTC;
    while (table.next(OTC)) {
        out.push_back({OTC.CODUCH, OTC.CODREG});
        // The rest of this institution's rows tell nothing new: go on past its last row
        // (row identifiers are SHORT, so none reaches INT_MAX).
        otchet past;
        past.CODUCH = OTC.CODUCH;
        past.UNICODSTR = INT_MAX;
        table.setKeyFrom(otchet::KEYCODUCH, past);
    }
    return out;
}

std::vector<ReportedInstitution> readReportedInstitutions(const QString& otchetPath)
{
    platform::Table<otchet> table(otchetPath);
    // A year folder that is not there holds no reports either.
    if (!QFileInfo(QFileInfo(table.path()).path()).isDir())
        return {};
    const platform::Opened open(table, platform::Access::ReadIfPresent);
    if (!open)
        return {};
    return scanReportedInstitutions(table);
}

} // namespace dict
