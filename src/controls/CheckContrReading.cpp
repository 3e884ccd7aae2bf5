/*
 * Reads the files behind the controls: report records by range, district and institution names,
 * and per-form indexes of tables and rows. Each reader first checks that the file's folder exists
 * and opens with ReadIfPresent, so a missing folder or file gives no records instead of an error.
 * The indexes are filled once by their read() and then answered from hashes by find().
 */
#include "controls/CheckContrReading.h"

#include "data/Catalogue.h"
#include "data/OtchetBulk.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <limits>

using platform::Decimal;

namespace controls {

bool folderIsThere(const platform::TableBase& table)
{
    return QFileInfo(table.path()).absoluteDir().exists();
}

void readReportRecords(const QString& path, const ReportRange& range,
                       const std::function<void(const dict::otchet&)>& take)
{
    platform::Table<dict::otchet> table(path);
    if (!folderIsThere(table))
        return;
    platform::Opened open(table, platform::Access::ReadIfPresent);
    if (!open)
        return;
    dict::otchet OTC;
    // A single record: the institution and its row go into the buffer and are looked up together
    // on the institution key.
    if (range.by == ReportRange::InstitutionRow) {
        OTC.CODUCH = range.value;
        OTC.UNICODSTR = range.row;
        if (table.get(dict::otchet::KEYCODUCH, OTC))
            take(OTC);
        return;
    }
    // One statement over the range: one state of the file, no record built by the layer.
    const int key = range.by == ReportRange::Institution ? int(dict::otchet::KEYCODUCH)
                    : range.by == ReportRange::District  ? int(dict::otchet::KEYCODREG)
                    : range.by == ReportRange::Row       ? int(dict::otchet::KEYCODSTR)
                                                         : -1;
    // Key -1, used for All, reads every record in file order; the other ranges read the records
    // equal to range.value on their key.
    platform::BulkRead read(table, key, dict::otchetColumns());
    const auto row = [&](const platform::BulkRow& r) {
        // The same OTC buffer is refilled for each row before take sees it.
        dict::readOtchet(r, OTC);
        take(OTC);
    };
    if (key < 0)
        read.all(row);
    else
        read.equal({range.value}, row);
}

int toInt(Decimal value)
{
    // Scale 0 makes the decimal a whole number before the cast to int.
    return int(value.toScaled(0));
}

InstallationNames InstallationNames::read(const QString& programFolder)
{
    const QDir dir(programFolder);
    InstallationNames names;
    // Read in district-key order, so districtCodes comes out in code order; names lose their
    // trailing blanks.
    for (const dict::region1& REG :
         readAll<dict::region1>(dir.filePath(dict::catalogueEntry(QStringLiteral("region1"))->fixedName),
                                dict::region1::KEYCODREG)) {
        names.districts.insert(toInt(REG.CODREG), cutRight(REG.NAME));
        names.districtCodes.push_back(toInt(REG.CODREG));
    }
    for (const dict::boln& BOL :
         readAll<dict::boln>(dir.filePath(dict::catalogueEntry(QStringLiteral("boln"))->fixedName)))
        names.institutions.insert(BOL.UNICOD, {toInt(BOL.CODREG), cutRight(BOL.NAZV)});
    return names;
}

TableIndex TableIndex::read(const QString& tablPath)
{
    TableIndex index;
    for (const dict::tabl& TAB : readAll<dict::tabl>(tablPath))
        index.m_tables.insert({toInt(TAB.CODFORM), TAB.CODTABL.raw()}, TAB);
    return index;
}

const dict::tabl* TableIndex::find(int form, Decimal table) const
{
    const auto it = m_tables.constFind({form, table.raw()});
    return it == m_tables.constEnd() ? nullptr : &*it;
}

RowIndex RowIndex::read(const QString& strokaPath, int form)
{
    RowIndex index;
    platform::Table<dict::stroka> table(strokaPath);
    if (!folderIsThere(table))
        return index;
    platform::Opened open(table, platform::Access::ReadIfPresent);
    if (!open)
        return index;
    dict::stroka STR;
    // Starting at this form with the smallest 16-bit id puts the cursor on the form's first row;
    // the loop stops at the first record of another form.
    STR.CODFORM = form;
    STR.UNICOD = std::numeric_limits<std::int16_t>::min();
    table.setKeyFrom(dict::stroka::KEYUNICOD, STR);
    while (table.next(STR) && STR.CODFORM == Decimal(form))
        index.m_rows.insert(STR.UNICOD, STR);
    return index;
}

const dict::stroka* RowIndex::find(qint64 id) const
{
    // The hash is keyed by int, so an id outside the int range cannot be present and gives nullptr
    // at once.
    if (id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max())
        return nullptr;
    const auto it = m_rows.constFind(int(id));
    return it == m_rows.constEnd() ? nullptr : &*it;
}

} // namespace controls
