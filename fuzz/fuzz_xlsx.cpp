// Template workbooks on arbitrary bytes: every file is either filled or refused with a
// SpreadsheetError; nothing crashes.
#include "FuzzScratch.h"
#include "platform/Spreadsheet.h"
#include "platform/XlsxWorkbook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const FuzzScratch scratch(QStringLiteral("fuzz_xlsx.xlsx"));
    if (!scratch.write(data, size))
        return 0;
    static const QString number = QStringLiteral("12,5");
    static const QString text = QStringLiteral("Итого & <всего>");
    // The first cell holds text with '&', '<' and '>', and the second holds a number with a comma.
    // The third has no value given, only left and top sides, so the fill has to handle an empty
    // cell with borders.
    std::vector<platform::xlsx::Cell> cells(3);
    cells[0] = {1, 1, &text, {}};
    cells[1] = {11, 2, &number, {}};
    cells[2].row = 11;
    cells[2].column = 3;
    cells[2].sides.left = cells[2].sides.top = 1;
    try {
        // The check runs before the fill, and either call may refuse the file with a
        // `SpreadsheetError`.
        platform::xlsx::checkWorkbook(scratch.path(), QStringLiteral("fuzz.xlsx"));
        platform::xlsx::fillFirstSheet(scratch.path(), cells);
    } catch (const platform::SpreadsheetError&) {
    }
    return 0;
}
