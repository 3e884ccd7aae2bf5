#pragma once
// What the consolidation choice (`SelectSwod`) hands to the procedures it starts: the
// consolidated view, the report designer, the indicators, the population-health indicators
// and the new and dropped institutions. Their windows start only from there.
//
// How a callee receives it: for every button press `SelectSwod` builds the selection
// (`BuildSwodSelection`), adjusts a copy for the button as its rules say (a group code
// replaced by 0 for the view, the marks emptied where the filters apply, the number of
// entries added to the title) and calls the callee on the frame's thread with
//
//     void callee(Settings& settings, const svod::SwodHandOff& handOff, QWidget* parent);
//
// The callee reads the fields its procedure takes (listed at each field below), returns
// when its window closes and gives nothing back; the choice keeps its own state. A callee
// is plugged in through `svod::SwodCallees` (below) by the frame's dispatch; while
// one is missing its button in the choice stays disabled.
//
// What each one gets, after the choice's adjustment for its button:
//  - viewSwod: `QSU` the marked institutions, or empty for one district (`CodRegGroup`
//    1..250) or for every report of the file (0); never a group code. With marks the title
//    ends in " (<n>отчетов)".
//  - designReport: either a selection (`QSU` filled, the title ending in " (<n>учреждений)",
//    region code, kinds and city/village flag 0) or the filters (`QSU` empty; region name
//    and code, group codes included, kinds text, `QSV`, city/village flag).
//  - viewPokas: `QSU` (with CODREG) or empty, then the filters apply: region code (group
//    codes included, always with `QSU` empty), `QSV`, city/village flag. With `QSU` the
//    title ends in " (<n>учреждений)".
//  - pokazNasel: title, region code as chosen (group codes included), year; it is called
//    also when nothing is marked.
//  - polnota: form name, year, form code.
// A selection of one district's institutions that is not the whole district, or that
// reaches past it, comes as marks with region code 0, like every other selection.
//
// The region codes `CodRegGroup` are read here as marks of the institution list (which rows
// belong to a code). The designer and the indicators read the group codes as filters of
// summed records, differently for 400, 500 and 600; those readings are theirs.

#include <QString>
#include <functional>
#include <vector>

namespace dict {
struct Settings;
}
class QWidget;

namespace svod {

// Region codes beyond the districts (1..250).
namespace RegionGroup {
inline constexpr int Region = 0;      // the whole region: no region filter
inline constexpr int Districts = 251; // "Районы": district codes below 100
inline constexpr int Cities = 400;    // "Ольховск+Верхнеград": district codes 101..199
inline constexpr int Municipal = 500; // "Муниципальные": category 3
inline constexpr int Category1 = 600; // category 1; offered by no list
} // namespace RegionGroup

// 251, 400, 500 or 600.
bool isGroupCode(int code);
// The list reading: whether an institution of district `district` and category `category`
// (`QS:PODH`) belongs to the region code.
bool belongsToRegion(int code, int district, int category);

// The city/village flag the callees get: from the checks "Город" and "Село".
namespace CityVillage {
inline constexpr int Both = 0;    // both on (or both off): no filter
inline constexpr int City = 1;    // only "Город"
inline constexpr int Village = 2; // only "Село"
} // namespace CityVillage
int cityVillageFlag(bool gorod, bool selo);

// One institution of the choice's list (queue `QS`): one per institution with a report of
// the form. The institution sets' editor uses the same row with the opening and closing
// years.
struct QS
{
    int N = 0;       // running number in the displayed order
    int COD = 0;     // institution code
    int WHOD = 0;    // the parent legal entity; 0 = a legal entity itself
    QString O;       // "o" when marked, else blank
    QString NAMER;   // district name, "???" when the district is unknown
    QString NAMEU;   // kind name
    QString NAMESEL; // "город", "село", "село*"
    QString NAME;    // institution name
    int PODH = 0;    // category (3 = municipal)
    int SYEAR = 0;   // sets' editor only
    int EYEAR = 0;   // sets' editor only
    int CODREG = 0;  // district code, from the institution's first record
    int VID = 0;     // kind
    int SEL = 0;     // 1 city, 2 village, 3 attached village
    int VID1 = 0;    // the parent's kind (own kind for a legal entity)
    int SEL1 = 0;    // the parent's city/village mark, likewise
    int MARK = 0;    // 1 = marked

    void setMark(bool on)
    {
        MARK = on ? 1 : 0;
        O = on ? QStringLiteral("o") : QStringLiteral(" ");
    }
};
using SwodList = std::vector<QS>;

// One marked institution (queue `QSU`), sorted by code.
struct QSU
{
    int CODUCH = 0;
    QString NAME; // district name, a blank, institution name (trailing blanks cut)
    int CODREG = 0;
};
using SwodInstitutions = std::vector<QSU>;

// One kind of institution of the kinds list (queue `QSV`), sorted by code; the first entry
// is "Все виды ЛПУ" with code 0.
struct QSV
{
    QString NAME; // at most 23 characters
    int CODVID = 0;
    int MARK = 0; // 1 = selected
};
using SwodKinds = std::vector<QSV>;

inline const QString AllKinds = QStringLiteral("Все виды ЛПУ");

// What a callee gets. Filled whole by the choice; each callee reads its own fields.
struct SwodHandOff
{
    int year = 0;     // every callee
    int form = 0;     // the form code: all but the population-health indicators
    QString formName; // likewise
    // The marked institutions; empty = no explicit selection (the filters, or the region
    // code, say what is summed). View: CODUCH; designer: CODUCH, NAME; indicators:
    // CODUCH, CODREG.
    SwodInstitutions QSU;
    // The kinds with their selection marks (designer with filters, indicators).
    SwodKinds QSV;
    // 0, a district or unit 1..250, or a group code. Never a group code for the view.
    int CodRegGroup = 0;
    QString regionName;                  // designer with filters
    int kindCode = 0;                    // the view takes it and does not use it
    int kindsCount = 0;                  // number of selected kinds
    QString kindsText;                   // ",name,name" or "Все виды ЛПУ" (designer with filters)
    int legalEntity = 0;                 // designer: always 0 from the choice
    int cityVillage = CityVillage::Both; // designer with filters, indicators
    QString title;                       // every callee (at most 250 characters)
};

// The procedures the choice starts. An empty one leaves its button disabled.
using SwodCallee = std::function<void(dict::Settings& settings, const SwodHandOff& handOff, QWidget* parent)>;
struct SwodCallees
{
    SwodCallee viewSwod;     // "Сводный отчет F3": the consolidated view
    SwodCallee designReport; // "Разрез NEW": the report designer
    SwodCallee viewPokas;    // "Показатели": the indicators
    SwodCallee pokazNasel;   // "Комплексные показатели": population-health indicators
    SwodCallee polnota;      // "Полнота отчета": new and dropped institutions (year, form, name)
};

// The title from the marks (`MakeSwodTitle`), for region code 0 and no kind: one marked row
// gives its district name (+ " р-н" for districts below 100), a blank and its name; two
// give both joined by ";"; more give `NAMEOBL` and, unless the kinds text is empty or
// "Все виды ЛПУ", a blank and the kinds text; none gives `NAMEOBL`.
struct SwodTitle
{
    QString title;
    QString regionName; // the title cut to 70 characters
    int marked = 0;     // marked rows found: the selection was made from marks when above 0
};
SwodTitle MakeSwodTitle(const SwodList& rows, const QString& NAMEOBL, const QString& kindsText);

// The district name as titles show it: " р-н" added for districts below 100.
QString districtTitle(const QString& districtName, int district);

} // namespace svod
