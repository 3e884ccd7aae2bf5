#pragma once
// What the designer's result window shows and sends out: the row numbers and the sorts of
// the result, the rows kept by their marks, the cell texts, the printout in page groups of 9
// cells, and the spreadsheet outputs ("RAS_new" for the breakdowns 1 and 3, "RAS1_new" for
// the others; the sparse layout above 120 cells).

#include "platform/PrintDocument.h"
#include "platform/PrintMeasure.h"
#include "svod/DesignTypes.h"
#include "svod/RankTable.h"

#include <QDateTime>
#include <QString>

namespace svod {

// Cells printed at the most: three page groups of 9.
inline constexpr int DesignPrintedCells = 27;
inline constexpr int DesignPrintGroup = 9;

// Rows numbered 1, 2, ... in `N`; with breakdown 5 the total row's `UCH` becomes the number
// of rows above it.
void numberDesignRows(DesignResult& rows, Breakdown breakdown);
// "ВСЕГО : " and the number of rows without the total.
QString designTotalText(const DesignResult& rows);

// The sorts of "Сортировка", then the rows renumbered.
enum class DesignSort { Districts = 1, Institutions = 2, Kinds = 3, CityVillage = 4 };
void sortDesignResult(DesignResult& rows, DesignSort sort, Breakdown breakdown);
// "Оставить только отмеч.строки": only the marked rows stay, the total row too when marked.
void keepMarkedRows(DesignResult& rows);

// The cell's description shown when its column is pointed at: its year, "г.", the row
// name, the sex/diagnosis text (only when pointed at), " / " and the column name.
QString designCellText(const QW& cell, bool withPol);
// The caption of the spreadsheet and the rank table: the year, "г. ", the column name (50),
// ". " and the row name, cut to 100.
QString designCellCaption(const QW& cell);
// "Ранг" over cell `cell` (0-based) of a districts result: every row's `QAC:DATA` takes the
// cell's value, and the rank table gets the rows with their district codes; `title` is the
// cell's description as the window shows it.
RangSource designRangSource(DesignResult& rows, const DesignCells& cells, int cell, const QString& title);
// The caption of the printout: the year, "г.", the column name (50), "/ " and the row name.
QString designPrintCaption(const QW& cell);

// The page groups of the printout: the cell numbers (1-based) of each.
std::vector<std::vector<int>> designPrintGroups(int cellCount);

struct DesignPrint
{
    QString formName;
    QString title;
    Breakdown breakdown = Breakdown::Districts;
    QString header; // of the breakdown column
};

// The printout: every page group begins on a new page with the title and the captions of
// its cells, repeated on every page the group takes; one line per result row. With more
// than 27 cells the last page says that the others are only in the spreadsheet.
platform::PrintDocument composeDesignPrint(const DesignResult& rows, const DesignCells& cells,
                                           const DesignPrint& print, const platform::TextMeasurer& measurer,
                                           const QDateTime& printedAt);

// The spreadsheet template: "RAS_new.XLS" for the breakdowns 1 and 3, "RAS1_new.XLS" for
// the others; from 251 cells (sparse output only) "RAS_new.xlsx" / "RAS1_new.xlsx".
QString designTemplate(int cellCount, Breakdown breakdown);

struct DesignSheet
{
    QString formName;
    QString title;
    Breakdown breakdown = Breakdown::Districts;
    SubTotals subTotals = SubTotals::None;
    QString header;
    bool codes = false; // "Выгружать Код ЛПУ"
    bool zeros = false; // "Выгружать нули"
    QString programDir; // the current folder when empty
    QString globTemp;   // the settings' temporary folder
};

// `ExcelDesignReport` (up to 120 cells) and `ExcelBigDesignReport`: false when the output
// failed (told to the user); true after "Выгрузка в Excel завершена".
bool ExcelDesignReport(const DesignResult& rows, const DesignCells& cells, const DesignSheet& sheet);
bool ExcelBigDesignReport(const DesignSparse& big, const DesignCells& cells, const DesignSheet& sheet);

} // namespace svod
