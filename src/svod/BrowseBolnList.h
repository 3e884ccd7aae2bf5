#pragma once
// The institution list (`BrowseBoln`) without its window: the institutions in operation in
// the working year from `boln`, or the consolidation choice's list, restricted to legal
// entities or to marked institutions, sorted, and sent to the spreadsheet.

#include "svod/SelectSwodModel.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace svod {

// One line of the list (queue `QU`).
struct QU
{
    int N = 0;
    int COD = 0;
    int WHOD = 0;    // parent legal entity, 0 = a legal entity itself
    QString O;       // the caller's mark text ("o" = marked)
    QString NAMER;   // district name
    QString NAMEU;   // kind name
    QString NAMESEL; // "город", "село" ("село*" from the caller's list)
    QString NAME;
    int CODREG = 0;
    int VID = 0;
};
using BolnList = std::vector<QU>;

// The eight fields of a line as the list and the sheet show them: running number, code,
// parent code, mark text, district, kind, city/village text, name.
QStringList bolnLineTexts(const QU& line);

// Sort choices of "Сортировка".
namespace BolnSort {
inline constexpr int None = 0;
inline constexpr int District = 1; // "Район"
inline constexpr int Kind = 2;     // "вид"
inline constexpr int Village = 3;  // "село"
} // namespace BolnSort

// `FillBolnFromList`: the caller's rows in its order, numbered as they are taken; with
// `legalOnly` only rows without a parent, with `markedOnly` only the marked ones; then sorted
// by the choice (None keeps the caller's order).
BolnList FillBolnFromList(const SwodList& list, bool legalOnly, bool markedOnly, int sort);

// `FillBolnList`: the institutions of `boln` with a district, in operation in `GLOBYEAR`
// (closed in it still listed), without the codes 998 and 999 and attached villages; with
// `legalOnly` only legal entities; by district, kind and name, numbered.
BolnList FillBolnList(const SwodDirectory& directory, int GLOBYEAR, bool legalOnly);

// Sorts by the choice and numbers the rows 1..n in the new order.
void sortBolnList(BolnList& list, int sort);

// The window's caption: "Список ЛПУ сдавших отчет по форме <form>" with a form, else
// "Список ЛПУ. <GLOBYEAR>год.".
QString bolnListCaption(int form, int GLOBYEAR);

// "Excel" (`ExportBolnExcel`): the template "swod.xls", row r of the list in sheet row
// 10 + r, its eight fields as texts in columns 1 to 8, zeros included. False when it failed
// (shown).
bool ExportBolnExcel(const BolnList& list, const QString& programFolder, const QString& globTemp = {});

} // namespace svod
