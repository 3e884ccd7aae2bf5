/*
 * Compares, per form, which institutions reported in the working year and in the year before, and
 * builds a table by institution or by district. readPolnotaReports reads the forms and, for each
 * form, the reporting institutions of both years; the previous year is read only when it is not
 * before firstYear. countPolnota merges these into one entry per institution and form, flagged 1/0
 * for each year. buildPolnota groups the entries into rows, names them from the directories read
 * by readPolnotaNames, sorts them and puts a total row first. countPolnotaTable chains these steps
 * in that order.
 */
#include "controls/BrowsePolnota.h"

#include "controls/CheckContrReading.h"
#include "data/Installation.h"
#include "data/Reports.h"
#include "data/YearFiles.h"
#include "shell/SelectListTables.h"

#include <algorithm>
#include <tuple>

namespace controls {

namespace {

std::vector<int> readForms(const YearFiles& files)
{
    std::vector<int> forms;
    platform::Table<dict::forma> forma(files.PATHFORMA);
    const platform::Opened open(forma, platform::Access::Read);
    const platform::Snapshot one(forma);
    forma.setKey(dict::forma::KEYUNICOD);
    dict::forma FOR;
    while (forma.next(FOR)) {
        const int code = toInt(FOR.UNICOD);
        // The break assumes the key yields codes in ascending order. Codes below 1 and forms with
        // VKL = 1 are skipped.
        if (code > PolnotaLastForm)
            break;
        if (code >= 1 && FOR.VKL != 1)
            forms.push_back(code);
    }
    return forms;
}

// The unit's row: institutions listed one by one stay apart from districts of the same code.
using RowKey = std::pair<bool, int>; // (an institution, its code)

struct Rows
{
    std::map<RowKey, PolnotaRow> byUnit;
    // An empty counts vector marks a new row. On first use the row takes the unit and district
    // codes and gets one count per form.
    PolnotaRow& at(const QAC& e, bool institution, std::size_t formCount)
    {
        PolnotaRow& row = byUnit[{institution, e.CODUCH}];
        if (row.counts.empty()) {
            row.CODUCH = e.CODUCH;
            row.CODREG = e.CODREG;
            row.counts.resize(formCount);
        }
        return row;
    }
};

void nameInstitution(PolnotaRow& row, const PolnotaNames& names)
{
    // An institution missing from the directory keeps an empty name and the district from its
    // report. When found, the directory's name and district replace them.
    const auto bol = names.boln.find(row.CODUCH);
    if (bol == names.boln.end())
        return;
    row.NAME = shell::cutRight(bol->second.NAZV);
    row.CODREG = bol->second.CODREG;
}

void finishRow(PolnotaRow& row, const std::vector<int>& forms, const PolnotaNames& names)
{
    for (std::size_t n = 0; n < forms.size(); ++n) {
        const PolnotaCount& c = row.counts[n];
        // Each form whose counts differ is noted as "ф12(1/0);", meaning form 12 has 1 report this
        // year and 0 last year. WSEGO totals this year and WSEGO_ totals last year.
        if (c.KOL != c.KOL1)
            row.COMENT += QStringLiteral("ф%1(%2/%3);").arg(forms[n]).arg(c.KOL).arg(c.KOL1);
        row.WSEGO += c.KOL;
        row.WSEGO_ += c.KOL1;
    }
    row.COMENT = row.COMENT.left(PolnotaCommentSize);
    // Own-district rows keep their name as it is. Other rows are prefixed by their district's
    // name, or by nothing if the district is unknown. A district row, whose name is still empty,
    // ends up with the district's name alone.
    if (row.CODREG == PolnotaOwnDistrict)
        return;
    const auto reg = names.region1.find(row.CODREG);
    const QString district = reg == names.region1.end() ? QString() : shell::cutRight(reg->second);
    row.NAME = shell::cutRight(district + QLatin1Char(' ') + row.NAME);
}

PolnotaRow totalsOf(const std::vector<PolnotaRow>& rows, std::size_t formCount)
{
    // The total row has no unit or district codes and sums every row's per-form counts and totals.
    PolnotaRow total;
    total.NAME = QStringLiteral("ИТОГО");
    total.counts.resize(formCount);
    for (const PolnotaRow& row : rows) {
        for (std::size_t n = 0; n < formCount; ++n) {
            total.counts[n].KOL += row.counts[n].KOL;
            total.counts[n].KOL1 += row.counts[n].KOL1;
        }
        total.WSEGO += row.WSEGO;
        total.WSEGO_ += row.WSEGO_;
    }
    return total;
}

} // namespace

PolnotaReports readPolnotaReports(const QString& programFolder, int year, int firstYear)
{
    PolnotaReports reports;
    const YearFiles files = SetYearFileNames(programFolder, year);
    reports.forms = readForms(files);
    const bool previous = firstYear < year;
    const YearFiles before = previous ? SetYearFileNames(programFolder, year - 1) : YearFiles{};
    for (const int form : reports.forms) {
        reports.thisYear[form] = dict::readReportedInstitutions(files.otchetPath(form));
        if (previous)
            reports.lastYear[form] = dict::readReportedInstitutions(before.otchetPath(form));
    }
    return reports;
}

std::vector<QAC> countPolnota(const PolnotaReports& reports)
{
    // Keyed by (institution, form), so an institution listed twice in one year's file counts once.
    // If both years report it, the entry keeps this year's district.
    std::map<std::pair<int, int>, QAC> entries; // by (institution, form)
    for (const auto& [form, institutions] : reports.thisYear)
        for (const dict::ReportedInstitution& r : institutions)
            entries.try_emplace({r.CODUCH, form}, QAC{r.CODUCH, form, 1, 0, r.CODREG});
    for (const auto& [form, institutions] : reports.lastYear)
        for (const dict::ReportedInstitution& r : institutions) {
            const auto [at, added] =
                entries.try_emplace({r.CODUCH, form}, QAC{r.CODUCH, form, 0, 1, r.CODREG});
            if (!added)
                at->second.KOL1 = 1;
        }
    std::vector<QAC> out;
    out.reserve(entries.size());
    // The output is ordered by institution, then form.
    for (const auto& [key, e] : entries)
        out.push_back(e);
    return out;
}

PolnotaNames readPolnotaNames(const QString& programFolder)
{
    PolnotaNames names;
    for (const dict::boln& BOL : shell::readInstallationTable<dict::boln>(programFolder, "boln"))
        names.boln[BOL.UNICOD] = {BOL.NAZV, toInt(BOL.CODREG), toInt(BOL.VID)};
    for (const dict::region1& REG : shell::readInstallationTable<dict::region1>(programFolder, "region1"))
        names.region1[toInt(REG.CODREG)] = REG.NAME;
    for (const dict::viduch& VID : shell::readInstallationTable<dict::viduch>(programFolder, "viduch"))
        names.viduch[toInt(VID.CODVID)] = VID.NAMEUCH;
    return names;
}

PolnotaTable buildPolnota(std::vector<QAC> entries, PolnotaView view, const PolnotaNames& names)
{
    const auto listedAlone = [view](const QAC& e) {
        return view == PolnotaView::Institutions || e.CODREG == PolnotaOwnDistrict;
    };
    // A record of no institution is no report of its district either.
    std::erase_if(entries, [](const QAC& e) { return e.CODUCH == 0; });
    for (QAC& e : entries)
        if (!listedAlone(e))
            e.CODUCH = e.CODREG;
    // Sorting by form, then unit, lets the form list be built without duplicates and in ascending
    // order.
    std::stable_sort(entries.begin(), entries.end(), [](const QAC& a, const QAC& b) {
        return std::tie(a.FORMA, a.CODUCH) < std::tie(b.FORMA, b.CODUCH);
    });
    PolnotaTable table;
    for (const QAC& e : entries)
        if (e.CODUCH != 0 && (table.forms.empty() || table.forms.back() != e.FORMA))
            table.forms.push_back(e.FORMA);

    Rows rows;
    std::size_t n = 0;
    for (const QAC& e : entries) {
        if (e.CODUCH == 0)
            continue;
        // Entries and the form list share the same order, so n only moves forward. With forms {12,
        // 30}, entries of 12 use n = 0, then n advances to 1 for form 30.
        while (table.forms[n] != e.FORMA)
            ++n;
        PolnotaCount& c = rows.at(e, listedAlone(e), table.forms.size()).counts[n];
        // Counts are summed, so if 3 institutions of a district reported form 12 this year and 2
        // last year, the district row holds 3/2.
        c.KOL += e.KOL;
        c.KOL1 += e.KOL1;
    }
    std::vector<PolnotaRow> list;
    for (auto& [key, row] : rows.byUnit) {
        if (key.first)
            nameInstitution(row, names);
        finishRow(row, table.forms, names);
        list.push_back(std::move(row));
    }
    // Rows are finally ordered by district, then name; the map's order only settles ties.
    std::stable_sort(list.begin(), list.end(), [](const PolnotaRow& a, const PolnotaRow& b) {
        return std::tie(a.CODREG, a.NAME) < std::tie(b.CODREG, b.NAME);
    });
    // The total row comes first, followed by the sorted rows.
    table.rows.push_back(totalsOf(list, table.forms.size()));
    std::move(list.begin(), list.end(), std::back_inserter(table.rows));
    return table;
}

PolnotaTable countPolnotaTable(const QString& programFolder, int year, int firstYear, PolnotaView view)
{
    return buildPolnota(countPolnota(readPolnotaReports(programFolder, year, firstYear)), view,
                        readPolnotaNames(programFolder));
}

} // namespace controls
