#pragma once
// `BrowsePolnota` without its window: for the working year and the year before, how many
// reports of every form each institution, or each district, has submitted.
//
//   PolnotaReports reports = readPolnotaReports(programFolder, year, GLOBYEAR_S); // the files
//   std::vector<QAC> entries = countPolnota(reports);               // unit and form, both years
//   PolnotaTable table = buildPolnota(entries, PolnotaView::Districts, readPolnotaNames(folder));
//
// Every file is only read: a report-data file (or a year folder) that is not there holds no
// reports and is not made. The forms get as many columns as have reports.

#include "data/ReportedInstitutions.h"

#include <QString>
#include <map>
#include <vector>

namespace controls {

inline constexpr int PolnotaLastForm = 800; // forms above it are no reports of institutions
// Its institutions are listed one by one even by districts, without a district name.
inline constexpr int PolnotaOwnDistrict = 201;
inline constexpr int PolnotaCommentSize = 100;

// One unit and form (`QAC`).
struct QAC
{
    int CODUCH = 0; // institution, or district in the district view
    int FORMA = 0;
    int KOL = 0;  // reports this year
    int KOL1 = 0; // reports the year before
    int CODREG = 0;
};

// The forms of the working year's `forma` (ascending, at most 800, not switched off) with the
// institutions that reported each in both years.
struct PolnotaReports
{
    std::vector<int> forms;
    std::map<int, std::vector<dict::ReportedInstitution>> thisYear; // by form
    std::map<int, std::vector<dict::ReportedInstitution>> lastYear; // none when year is the first
};

// Throws platform::FileError: a missing or unreadable `forma`, an unreadable report file.
PolnotaReports readPolnotaReports(const QString& programFolder, int year, int firstYear);

// One entry per institution and form: this year's 1 for every institution of this year's file,
// the previous year's 1 on it or on a new entry for the previous year's; in (unit, form) order.
std::vector<QAC> countPolnota(const PolnotaReports& reports);

enum class PolnotaView { Districts = 1, Institutions = 2 }; // "по районам", "по ЛПУ"

// What the rows are named from.
struct PolnotaNames
{
    struct Institution
    {
        QString NAZV;
        int CODREG = 0;
        int VID = 0;
    };
    std::map<int, Institution> boln; // by `BOL:UNICOD`
    std::map<int, QString> region1;  // `REG:NAME` by code
    std::map<int, QString> viduch;   // `VID:NAMEUCH` by code
};
PolnotaNames readPolnotaNames(const QString& programFolder);

struct PolnotaCount
{
    int KOL = 0;
    int KOL1 = 0;
};

// A row of the list (`QS`).
struct PolnotaRow
{
    int CODUCH = 0;
    QString NAME;
    QString COMENT; // "ф12(0/1);" for every form whose two numbers differ
    int WSEGO = 0;
    int WSEGO_ = 0;
    std::vector<PolnotaCount> counts; // by form number: PolnotaTable::forms[n]
    int CODREG = 0;
};

struct PolnotaTable
{
    std::vector<int> forms;       // the form of each pair of columns, ascending
    std::vector<PolnotaRow> rows; // "ИТОГО" first, then by district and name
};

PolnotaTable buildPolnota(std::vector<QAC> entries, PolnotaView view, const PolnotaNames& names);

// The whole count of the window's "OK".
PolnotaTable countPolnotaTable(const QString& programFolder, int year, int firstYear, PolnotaView view);

} // namespace controls
