/*
 * Counts legal entities by kind and by bed range. readBedsRecords takes the nonzero beds of row
 * 175 from the year's form 304 data. bedsByEntity folds each institution's beds into the legal
 * entity that its `BOL:S` names, or into the institution itself. countBedsByVid then tallies the
 * entities per kind and range and appends the total. ReportBedsByVidList reads `boln` and `viduch`
 * from the installation and runs these steps in that order; failed lookups go to the diagnostics
 * instead of stopping the run.
 */
#include "svod/ReportBedsByVid.h"

#include "data/Installation.h"
#include "data/Reports.h"
#include "data/YearFiles.h"
#include "platform/TableBulkRead.h"
#include "shell/SelectListTables.h"

#include <QFileInfo>
#include <algorithm>

namespace svod {

namespace {

int toInt(const platform::Decimal& d)
{
    return int(d.toScaled(0));
}

// Characters 3 to 7 of `BOL:S`: the legal entity the institution is a unit of.
int legalEntityCode(const QString& S)
{
    // Blank or non-numeric characters give 0, which means there is no parent entity.
    return S.mid(2, 5).trimmed().toInt();
}

} // namespace

int bedRange(platform::Decimal beds)
{
    int range = 0;
    // Counts the starts at or below the beds. The starts rise, so the count is the range number:
    // 120 beds pass 26, 50 and 100, giving range 3 (100-199), and 25 beds give range 0.
    for (const int start : BedRangeStarts)
        if (beds >= platform::Decimal(start))
            ++range;
    return range;
}

std::map<int, BedsEntity> bedsByEntity(const std::vector<BedsRecord>& records,
                                       const std::map<int, BedsInstitution>& boln,
                                       platform::Diagnostics& diagnostics)
{
    std::map<int, BedsEntity> entities;
    for (const BedsRecord& r : records) {
        const auto unit = boln.find(r.CODUCH);
        if (unit == boln.end()) {
            diagnostics.add(QStringLiteral("?codUch=") + QString::number(r.CODUCH));
            continue;
        }
        auto entity = unit;
        // A code of 1 or more makes the institution a unit of that entity; otherwise the
        // institution is its own entity.
        if (const int whod = legalEntityCode(unit->second.S); whod >= 1) {
            entity = boln.find(whod);
            if (entity == boln.end()) {
                diagnostics.add(QStringLiteral("?codUch_whod=") + QString::number(whod));
                continue;
            }
        }
        // An entity's first record creates it, with the entity's own kind; later records from its
        // units only add beds.
        const auto [at, added] =
            entities.try_emplace(entity->first, BedsEntity{entity->first, entity->second.VID, {}});
        at->second.KOLKOEK += r.beds;
    }
    return entities;
}

std::vector<BedsKind> countBedsByVid(const std::map<int, BedsEntity>& entities,
                                     const std::map<int, QString>& kinds)
{
    std::map<int, BedsKind> byKind;
    for (const auto& [code, e] : entities) {
        // Each entity counts once in its kind's total and once in the range of its summed beds.
        BedsKind& k = byKind[e.CODVID];
        k.COD = e.CODVID;
        ++k.WSEGO;
        ++k.DATA[std::size_t(bedRange(e.KOLKOEK))];
    }
    std::vector<BedsKind> list;
    BedsKind total;
    total.NAMEVID = QStringLiteral(" ВСЕГО");
    for (auto& [code, k] : byKind) {
        // A kind missing from `viduch` keeps an empty name.
        if (const auto name = kinds.find(code); name != kinds.end())
            k.NAMEVID = shell::cutRight(name->second);
        total.WSEGO += k.WSEGO;
        for (int n = 0; n < BedRanges; ++n)
            total.DATA[std::size_t(n)] += k.DATA[std::size_t(n)];
        list.push_back(k);
    }
    list.push_back(total);
    return list;
}

std::vector<BedsRecord> readBedsRecords(const QString& programFolder, int year)
{
    std::vector<BedsRecord> records;
    platform::Table<dict::otchet> otchet(SetYearFileNames(programFolder, year, BedsForm).PATHOTCHET);
    // Without the year's folder there is no data: nothing is read and no error is raised.
    if (!QFileInfo(QFileInfo(otchet.path()).path()).isDir())
        return records;
    const platform::Opened open(otchet, platform::Access::ReadIfPresent);
    if (!open)
        return records;
    platform::BulkRead read(otchet, dict::otchet::KEYCODSTR, {"CODUCH", "DATA1"});
    read.equal({BedsRow}, [&](const platform::BulkRow& row) {
        const platform::Decimal beds = row.decimal(1);
        // Zero beds are dropped, so an entity whose units report none is not counted at all.
        if (beds != platform::Decimal())
            records.push_back({row.integer(0), beds});
    });
    return records;
}

std::vector<BedsKind> ReportBedsByVidList(const QString& programFolder, int year,
                                          platform::Diagnostics& diagnostics)
{
    const std::vector<BedsRecord> records = readBedsRecords(programFolder, year);
    std::map<int, BedsInstitution> boln;
    for (const dict::boln& BOL : shell::readInstallationTable<dict::boln>(programFolder, "boln"))
        boln[BOL.UNICOD] = {toInt(BOL.VID), BOL.S};
    std::map<int, QString> kinds;
    for (const dict::viduch& VID : shell::readInstallationTable<dict::viduch>(programFolder, "viduch"))
        kinds[toInt(VID.CODVID)] = VID.NAMEUCH;
    return countBedsByVid(bedsByEntity(records, boln, diagnostics), kinds);
}

} // namespace svod
