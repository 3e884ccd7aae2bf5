/*
 * Builds, sorts and exports the institution lines for BrowseBoln. FillBolnFromList filters the
 * caller's consolidation rows, and FillBolnList builds the lines from the boln directory for the
 * working year, adding district and kind names; both copy fields through lineOf. sortBolnList
 * re-sorts and renumbers N, and ExportBolnExcel writes the texts of bolnLineTexts into the
 * spreadsheet.
 */
#include "svod/BrowseBolnList.h"

#include "platform/SheetConventions.h"
#include "shell/SelectListTables.h"

#include <algorithm>
#include <tuple>

using shell::cutRight;

namespace svod {

namespace {

// Copies the fields that QS and QU share; N is left for the caller to number.
QU lineOf(const QS& row)
{
    QU q;
    q.COD = row.COD;
    q.WHOD = row.WHOD;
    q.O = row.O;
    q.NAMER = row.NAMER;
    q.NAMEU = row.NAMEU;
    q.NAMESEL = row.NAMESEL;
    q.NAME = row.NAME;
    q.CODREG = row.CODREG;
    q.VID = row.VID;
    return q;
}

void sortOnly(BolnList& list, int sort)
{
    // Uses a stable sort, so lines with equal keys keep their previous order; sorting by kind
    // after district keeps the district order within each kind.
    const auto by = [&](auto key) {
        std::stable_sort(list.begin(), list.end(), [&](const QU& a, const QU& b) { return key(a) < key(b); });
    };
    switch (sort) {
    case BolnSort::District:
        by([](const QU& q) { return q.CODREG; });
        break;
    case BolnSort::Kind:
        by([](const QU& q) { return q.VID; });
        break;
    case BolnSort::Village:
        by([](const QU& q) { return q.NAMESEL; });
        break;
    // 0 or an unknown code leaves the order unchanged.
    default:
        break;
    }
}

} // namespace

QStringList bolnLineTexts(const QU& q)
{
    return {QString::number(q.N),
            QString::number(q.COD),
            QString::number(q.WHOD),
            q.O,
            q.NAMER,
            q.NAMEU,
            q.NAMESEL,
            q.NAME};
}

BolnList FillBolnFromList(const SwodList& list, bool legalOnly, bool markedOnly, int sort)
{
    BolnList out;
    for (const QS& row : list) {
        // Legal-only keeps just the rows with WHOD 0.
        if (legalOnly && row.WHOD != 0)
            continue;
        if (markedOnly && row.O.trimmed().isEmpty())
            continue;
        QU q = lineOf(row);
        // Numbered before sortOnly and not renumbered after it, so N here shows the position among
        // the kept rows in the caller's order.
        q.N = int(out.size()) + 1;
        out.push_back(q);
    }
    sortOnly(out, sort);
    return out;
}

BolnList FillBolnList(const SwodDirectory& directory, int GLOBYEAR, bool legalOnly)
{
    BolnList out;
    for (const auto& [code, b] : directory.boln) {
        const int district = int(b.CODREG.toScaled(0));
        if (district == 0) // not in the district key
            continue;
        // Keeps an institution when SYEAR is not after the working year and EYEAR is 0 or not
        // before it; codes 998 and 999 and SEL 3 are dropped.
        if ((b.EYEAR > 0 && b.EYEAR < GLOBYEAR) || b.SYEAR > GLOBYEAR || code == 998 || code == 999 ||
            b.SEL == 3)
            continue;
        QS row;
        row.COD = code;
        row.CODREG = district;
        fillFromBoln(row, b);
        if (legalOnly && row.WHOD != 0)
            continue;
        QU q = lineOf(row);
        // The directory has no marks, so the mark column is emptied.
        q.O.clear();
        const auto d = directory.districts.find(district);
        // A district or kind with no name in the directory shows an empty text.
        q.NAMER = d == directory.districts.end() ? QString() : cutRight(d->second);
        const auto k = directory.kinds.find(q.VID);
        q.NAMEU = k == directory.kinds.end() ? QString() : cutRight(k->second);
        out.push_back(q);
    }
    // A fixed order of district, kind, name, then code, numbered from 1 afterwards.
    std::sort(out.begin(), out.end(), [](const QU& a, const QU& b) {
        return std::tie(a.CODREG, a.VID, a.NAME, a.COD) < std::tie(b.CODREG, b.VID, b.NAME, b.COD);
    });
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i].N = int(i + 1);
    return out;
}

void sortBolnList(BolnList& list, int sort)
{
    sortOnly(list, sort);
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i].N = int(i + 1);
}

QString bolnListCaption(int form, int GLOBYEAR)
{
    if (form > 0)
        return QStringLiteral("Список ЛПУ сдавших отчет по форме ") + QString::number(form);
    return QStringLiteral("Список ЛПУ. ") + QString::number(GLOBYEAR) + QStringLiteral("год.");
}

bool ExportBolnExcel(const BolnList& list, const QString& programFolder, const QString& globTemp)
{
    platform::SheetExport sheet(programFolder, globTemp);
    if (!sheet.open(QString(), QStringLiteral("swod.xls")))
        return false;
    for (std::size_t r = 0; r < list.size(); ++r) {
        const QStringList fields = bolnLineTexts(list[r]);
        for (int c = 0; c < int(fields.size()); ++c)
            sheet.text(int(r) + 1 + 10, c + 1, fields[c]);
    }
    return sheet.finish();
}

} // namespace svod
