/*
 * Turns region codes and the city/village checks into the choice's list readings and builds the
 * selection title from the marked rows. MakeSwodTitle counts the marks and names rows through
 * districtTitle.
 */
#include "svod/SwodChoice.h"

#include "shell/SelectListTables.h"

#include <QStringList>

namespace svod {

bool isGroupCode(int code)
{
    return code == RegionGroup::Districts || code == RegionGroup::Cities || code == RegionGroup::Municipal ||
           code == RegionGroup::Category1;
}

bool belongsToRegion(int code, int district, int category)
{
    // Group codes test a district range or the category. Any other code matches one district
    // exactly: code 37 keeps only rows with district 37.
    switch (code) {
    case RegionGroup::Region:
        return true;
    case RegionGroup::Districts:
        return district < 100;
    case RegionGroup::Cities:
        return district > 100 && district < 200;
    case RegionGroup::Municipal:
        return category == 3;
    case RegionGroup::Category1:
        return category == 1;
    default:
        return district == code;
    }
}

int cityVillageFlag(bool gorod, bool selo)
{
    if (gorod && !selo)
        return CityVillage::City;
    if (selo && !gorod)
        return CityVillage::Village;
    // Both checks off also land here, so they mean no filter, not an empty selection.
    return CityVillage::Both;
}

QString districtTitle(const QString& districtName, int district)
{
    QString s = shell::cutRight(districtName);
    if (district < 100)
        s += QStringLiteral(" р-н");
    return s;
}

SwodTitle MakeSwodTitle(const SwodList& rows, const QString& NAMEOBL, const QString& kindsText)
{
    SwodTitle t;
    QStringList named;
    for (const QS& row : rows) {
        if (!row.MARK)
            continue;
        ++t.marked;
        // Only two names are kept because the title names rows only when one or two are marked.
        if (named.size() < 2)
            named << districtTitle(row.NAMER, row.CODREG) + QLatin1Char(' ') + shell::cutRight(row.NAME);
    }
    // Zero marks fall to the else branch and give the cut region name alone, since kinds are
    // appended only above two.
    if (t.marked == 1 || t.marked == 2) {
        t.title = named.join(QLatin1Char(';'));
    } else {
        t.title = shell::cutRight(NAMEOBL);
        const QString kinds = shell::cutRight(kindsText);
        if (t.marked > 2 && !kinds.isEmpty() && kinds != AllKinds)
            t.title += QLatin1Char(' ') + kinds;
    }
    t.regionName = t.title.left(70);
    return t;
}

} // namespace svod
