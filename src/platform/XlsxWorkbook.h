#pragma once
// Filling the first sheet of an .xlsx workbook in place.
//
// Only the cells handed in change: everything else of the workbook (other sheets, column
// widths, merged cells, styles, title cells) is copied as it was. A cell value is the text
// a caller poked; it becomes a number cell when it reads as a number in the spreadsheet
// form ("-12,5"), else an inline string. Borders are added as new cell formats derived from
// each cell's own format, so fonts, fills and number formats stay.
//
// Failures throw SpreadsheetError (platform/Spreadsheet.h) with a message for the user.

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace platform::xlsx {

// Line styles by the numbers of the border command: 0 none, 1 thin, 2 medium, 3 dashed,
// 4 dotted, 5 thick, 6 double, 7 hair. Unchanged = keep what the cell's format has.
struct Sides
{
    static constexpr std::int8_t Unchanged = -1;
    std::int8_t left = Unchanged;
    std::int8_t right = Unchanged;
    std::int8_t top = Unchanged;
    std::int8_t bottom = Unchanged;

    bool any() const { return left >= 0 || right >= 0 || top >= 0 || bottom >= 0; }
    std::uint32_t packed() const;
};

constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;

struct Cell
{
    std::uint32_t row = 0;          // 1-based
    std::uint32_t column = 0;       // 1-based
    const QString* value = nullptr; // nullptr: keep the cell's content
    Sides sides;
};

// "B11" for row 11, column 2.
std::string cellReference(std::uint32_t row, std::uint32_t column);

// The <v> text of a number cell for a poked text: optional minus, digits, optional decimal
// comma and digits; the comma becomes a point, leading zeros go. Empty when the text is
// no number in that form (then it is written as a string).
std::string numberValue(const QString& text);

// Checks that the file is a workbook that can be filled: a zip package with a workbook
// part and a first sheet that parses. `shownName` names the file in messages.
void checkWorkbook(const QString& path, const QString& shownName);

// Fills the first sheet of the workbook at `path`, rewriting the file. `cells` must be
// sorted by row, then column, with one entry per cell.
void fillFirstSheet(const QString& path, const std::vector<Cell>& cells);

} // namespace platform::xlsx
