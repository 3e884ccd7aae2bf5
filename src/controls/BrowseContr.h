#pragma once
// `BrowseContr` without its window: every intra-form control of a form as a readable formula
// (column rules, row rules, inter-table rules), the rules that report entry runs as table
// calculations ("Rash.txt"), the same row and inter-table formulas in the federal row codes
// of `strdbf`, their sorts, the printout and the text file under "export".
//
// Formulas name rows by their codes ("c" Latin), columns by their absolute numbers ("г") and
// tables by "т":
//   column rule 3 = 4 + 5 - 6:        "г3 =г4+г5-г6"; code 6 "если г3=0 то г4+г5-г6=0";
//   row rule 1.0 = 1.1 + 1.2:         "c1.0=c1.1+c1.2"; code 6 "если c1.0=0 то c1.1+c1.2=0";
//                                     code 7 "не заполнять c1.0,c1.1,c1.2";
//   inter-table rule:                 "=т1000c1.1г4+c1.2г4-т2000c5г3" (the target has list
//                                     columns of its own); code 6 "если т1000c1.0г4=0 то ...=0".
// Everything is only read: a file that is not there counts as empty.

#include "data/Reports.h"
#include "data/Rules.h"
#include "data/YearFiles.h"
#include "platform/Diagnostics.h"
#include "platform/PrintDocument.h"
#include "platform/PrintMeasure.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <map>
#include <utility>
#include <vector>

namespace controls {

// The federal form whose `strdbf` rows a local form uses: 121..128 -> 12, 301..319 -> 30,
// 16 -> 161; any other form is its own.
int MapFormCodeFed(int form);

// A column rule of the list (`Q_GR`).
struct Q_GR
{
    qint64 UNICOD = 0;
    int CODTABL = 0;  // 0 when the rule's row is described nowhere
    QString CODSTR;   // "?UniCodStr" when its row is described nowhere; empty for every row
    QString CONRIGHT; // the formula
    QString CONTR;    // its terms
    int SNAK = 0;
    int UNICODSTR = 0;
    int S = 0; // target column
};

// A row rule (`QCS`).
struct QCS
{
    qint64 UNICOD = 0;
    int CODTABL = 0;
    int CODGR = 0;
    QString SS1;   // the formula
    QString S_MOS; // in federal row codes
    int UNICODSTR = 0;
    int NSTR = 0; // the target row's number
    int SNAK = 0;
    QString CODSTR; // the target row's code
};

// An inter-table rule (`QCT`).
struct QCT
{
    qint64 UNICOD = 0;
    int CODTABL = 0;
    QString CODSTR;
    int CODGR = 0;
    QString USS1;  // the formula
    QString S_MOS; // in federal row codes
    int NSTR = 0;
    int SNAK = 0;
    int UNICODSTR = 0;
};

// A table calculation (`QRASH` of this list).
struct BrowseRash
{
    QString IDCONTR; // "г17" column rule 17, "с5" (Cyrillic) row rule 5
    int CODTABL = 0;
    QString STRGR;   // the row code of a column rule, the column of a row rule
    QString SS1;     // the rule's formula, "ошибка" when the lists have no such rule
    int TIPRASH = 0; // 1 column rule, 2 row rule
};

// What the lists are made of.
struct BrowseContrSource
{
    int year = 0;
    int form = 0;
    QString formName;
    std::vector<dict::ContrGr> columnRules; // in the order of their keys
    std::vector<dict::ContrStr> rowRules;
    std::vector<dict::ContrTab> tableRules;
    std::map<int, dict::stroka> rows;           // of the form, by `STR:UNICOD`
    std::map<std::pair<int, int>, int> federal; // (table, row number) -> federal row code
    QStringList rash;                           // the lines of "Rash.txt"
};

struct BrowseContrLists
{
    std::vector<Q_GR> columns;
    std::vector<QCS> rows;
    std::vector<QCT> tables;
    std::vector<BrowseRash> calculations; // in the file's order
};

// The form's rules of the year (column rules from table 0 on, row and inter-table rules by
// form), its rows, the federal codes of its federal form and "Rash.txt". Throws
// platform::FileError for a file that is there and cannot be read.
BrowseContrSource readBrowseContrSource(const YearFiles& files, int form, const QString& formName = {});

// The lists with their formulas, sorted by table. Inter-table terms whose rows are described
// nowhere are told to `diagnostics` and left out.
BrowseContrLists buildBrowseContr(const BrowseContrSource& source, platform::Diagnostics& diagnostics);

// The whole formula of an inter-table rule, its target first: "т1001c1г1<=т1000c1.0г4" (code 6
// names its target in its own formula).
QString tableRuleFormula(const QCT& rule);

enum class BrowseSort {
    Code,  // "Код": by rule number
    Table, // "таблица,стр,гр": column rules by table and formula, the others by table, row, column
};
void sortBrowseContr(BrowseContrLists& lists, BrowseSort sort);

// Which sections the printout and the text file hold.
struct BrowseSections
{
    bool columns = false;
    bool rows = false;
    bool tables = false;
};

// The printout: a head with the year and the form, then each chosen section's heading
// ("Код", "Табл.", "Контроль") and one line per rule; "Лист" and the number on every page.
platform::PrintDocument composeBrowseContr(const BrowseContrSource& source, const BrowseContrLists& lists,
                                           const BrowseSections& sections,
                                           const platform::TextMeasurer& measurer,
                                           const QDateTime& printedAt);

// The lines of the text file, section by section.
QStringList browseContrText(const BrowseContrLists& lists, const BrowseSections& sections);
// "export/c12_9.txt" for form 12 in 2009, relative to the program folder.
QString browseContrFileName(int form, int year);
// Writes the text file, the folder "export" made when missing; then "Файл: ... сформирован ".
// A failure is told and returns false, with no such message.
bool writeBrowseContrText(const QString& programFolder, int form, int year, const QStringList& lines);

} // namespace controls
