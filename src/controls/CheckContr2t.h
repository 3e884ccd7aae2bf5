#pragma once
// `CheckContr2t`, the inter-table row controls: rules of "Contr2t.tps" in the working year's
// folder that add signed terms taken from rows of any tables of any forms, of the working
// year or the year before, match the rows of the terms by a row key (the row id minus the
// term's shift) and compare the sum with 0, per institution, per district or for the region,
// in one column or in every column of a table.
//
// Every file is only read; a file that is not there counts as empty (a term of a form nobody
// has reported, a previous year that was never installed). A rule whose columns would fall
// outside a record's 30 values is reported once when the list is loaded and left out.

#include "controls/CheckContrReading.h"
#include "data/Contr2t.h"
#include "data/YearFiles.h"
#include "platform/Decimal.h"
#include "platform/Diagnostics.h"
#include "platform/Progress.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace platform {
class SheetExport;
}

class QWidget;
namespace dict {
struct Settings;
}

namespace controls {
namespace contr2t {

// Only the first ten terms of a rule count.
inline constexpr int MaxTerms = 10;
// A shift of this value reads the term from the previous year's file, with no shift.
inline constexpr int PreviousYearShift = 123456;

// `?OPTION1`
enum Level { OneInstitution = 1, Institutions = 2, OneDistrict = 3, Districts = 4, Region = 5 };

// The kind of a rule (`CON1:MF`, a number as text) as the list shows it: the first ten
// characters of "межформенный", "межтабличный", "межгодовой"; empty for anything else.
QString kindText(const QString& mf);

// One line of the rule list.
struct QSP
{
    int COD = 0;
    QString MF;
    int CODFORM = 0;
    QString PRIM;  // the rule's name, 255
    QString FORMA; // the formula text, 255
    int SNAK = 0;
    bool MARK = false;
};

// The files of one working year.
struct Contr2tFiles
{
    QString programFolder;
    int year = 0;
    QString contr2t; // <year>/Contr2t.tps
    QString tabl;
    QString stroka;
    QString yearFolder;
    QString previousYearFolder;

    static Contr2tFiles of(const YearFiles& year);
    QString reportFile(int form, bool previousYear) const;
};

// One term of a rule, resolved against the tables of the year.
struct Term
{
    int sign = 1; // -1 for a negative form
    int form = 0;
    platform::Decimal table;
    int column = 0;         // relative, 1..30; 0 in all-columns mode when none is given
    std::int64_t shift = 0; // the row key is the row id minus this
    bool previousYear = false;
    int tableOffset = 0; // the term table's first-column offset (0 when it is not in `tabl`)
};

// A rule ready to run: its terms and the control table's column count and offset.
struct Plan
{
    dict::Contr2t rule;
    std::vector<Term> terms;
    bool allColumns = false;
    int columns = 0; // `TAB:A` of the control's table, all-columns mode
    int offset = 0;  // `TAB:SM` of the control's table
};

// The plan of a rule; `fault` gets the text of a rule whose columns fall outside 1..30.
Plan makePlan(const dict::Contr2t& rule, const controls::TableIndex& tables, QString* fault = nullptr);

// The list's formula text: "+ф12т1000г5-ф14т2000г3(2018) >=0", " по всем графам" after it in
// all-columns mode.
QString listFormula(const dict::Contr2t& rule, const controls::TableIndex& tables, int year);

struct Contr2tList
{
    std::vector<QSP> entries;         // by form, then number
    std::vector<dict::Contr2t> rules; // the records of the entries, in the same order
    std::vector<Plan> plans;          // the same order
};

// Reads every rule in stored order. Throws platform::FileError when a file is unreadable.
Contr2tList loadContr2tList(const Contr2tFiles& files, platform::Diagnostics& diagnostics);

// Who a run is for.
struct Choice
{
    int level = Institutions;
    int district = 0;    // levels 1 and 3
    int institution = 0; // level 1
};

// One result of one rule (`QS`).
struct QS
{
    int CODUCH = 0; // institution, district or 0
    QString NAMEUCH;
    platform::Decimal CODTABL;
    QString NAMESTR;
    QString CODSTR;
    int CODGR = 0; // absolute column; 0 in fixed-column mode
    platform::Decimal SUM2;
    std::array<platform::Decimal, MaxTerms> DATA{};
    int NUMBER = 0;
    std::int64_t UNICODSTR = 0; // the row key
    int CODREG = 0;
};

// One listed result (`QS11`).
struct QS11
{
    int CODCONTR = 0;
    int CODUCH = 0;
    QString NAMEUCH; // 35
    QString CODSTR;  // 15
    QString NAMESTR; // 200
    platform::Decimal SUM2;
    QString S; // the formula with values, 300
};

// Reads the terms and returns the keys whose comparison with 0 fails (every key for codes 6
// and others), named and sorted by district, unit name, unit and row number.
std::vector<QS> evaluate(const Plan& plan, const Contr2tFiles& files, const Choice& choice,
                         const controls::InstallationNames& names);

// "+ф12т1000г5(120)-ф14т2000г3(100)>=0"
QString resultFormula(const Plan& plan, const QS& result, int year);
QS11 listedResult(const Plan& plan, const QS& result, int year);

struct RunResult
{
    std::vector<QS11> results;
    int lastCount = 0; // `?KOL`: the results of the last rule evaluated
};

// Every marked rule of the list, in list order.
RunResult runMarked(const Contr2tList& list, const Contr2tFiles& files, const Choice& choice,
                    platform::Progress& progress, platform::Diagnostics& diagnostics);

// The results into the open sheet of "RAS_new.XLS": the captions in row 9, result n in row
// n + 9, the header and result rows framed.
void writeSheet(platform::SheetExport& sheet, const std::vector<QS11>& results, int level);
// Opens the template, writes and finishes with its message. False when it failed (told).
bool exportToSheet(const std::vector<QS11>& results, int level, const QString& programFolder,
                   const QString& globTemp = {});

} // namespace contr2t

// The procedure: the rule list of the working year `year`, modal to the frame.
void CheckContr2t(const dict::Settings& settings, int year, QWidget* parent = nullptr);

} // namespace controls
