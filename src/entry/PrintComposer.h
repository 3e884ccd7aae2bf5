#pragma once
// The pages of a printed report (`PrintOtchet`): title, heading, and for each table its
// heading, its column header and its rows, paginated as the form printout always was:
// a table starts on a new page when more than 30 lines are used, a row when more than 55.
// Each table is printed with its own descriptive and data column counts and list mode.

#include "data/Report.h"
#include "data/Reports.h"
#include "platform/PrintDocument.h"
#include "platform/PrintMeasure.h"

#include <QDateTime>
#include <vector>

namespace entry {

// The choices of "Параметры печати".
struct PrintOtchetOptions
{
    int PRNTAB = 1;    // 1 "Весь отчет", 2 "Таблицу"
    bool TIP1 = false; // "Печатать только заполненные строки"
    QString LOCNAME;   // the title
};

struct PrintOtchetData
{
    QString formName;
    platform::Decimal formCode;
    int year = 0;
    platform::Decimal currentTable;
    dict::ReportRows rows;                // a row absent here prints empty
    dict::FormTables tables;              // with the counts of each table
    std::vector<dict::stroka> strokaRows; // the form's rows, printed in `STR:STRNUM` order
    std::vector<dict::grafa> columns;     // the form's columns
};

// Page geometry of the printout, in thousandths of an inch.
namespace PrintOtchetLayout {
inline constexpr double LineStep = 110;  // one line of the line counter
inline constexpr double ColumnUnit = 90; // one unit of `GRA:L`
inline constexpr int ValueBoxes = 25;    // value columns a row band holds
inline constexpr int DescriptiveBoxes = 4;
} // namespace PrintOtchetLayout

// "2019г.Ф12 Сведения."
QString printOtchetHeading(int year, platform::Decimal formCode, const QString& formName);

platform::PrintDocument composeOtchet(const PrintOtchetData& data, const PrintOtchetOptions& options,
                                      const platform::TextMeasurer& measurer, const QDateTime& printedAt);

} // namespace entry
