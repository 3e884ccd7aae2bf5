// The spreadsheet output of the entry's current table.

#include "entry/ReportEntry.h"

#include "platform/SheetConventions.h"

using namespace platform;

namespace entry {

// Writes into a sheet template. When the table names no XLS file, it uses the common swod.xls and
// also writes each layout column's name and number as header rows. Otherwise it uses the table's
// own template. Nothing is written when the grid has no rows or the template does not open.
void ReportEntry::exportTablExcel()
{
    if (m_session.layout().rows.empty())
        return;
    const dict::QST& t = table();
    const bool common = t.XLS.trimmed().isEmpty();
    SheetExport sheet(m_session.programFolder(), m_globTemp);
    if (!sheet.open(QString(), common ? QStringLiteral("swod.xls") : t.XLS.trimmed()))
        return;
    // The framed width starts at SM plus the number of data columns, and widens to any layout
    // column numbered up to SM + A.
    int lastColumn = t.SM + int(m_session.layout().columns.size());
    std::vector<std::pair<int, int>> descriptive; // column, kind
    for (const dict::grafa& g : m_session.layout().grafa) {
        if (common) {
            sheet.text(SheetHeaderRow, g.COD, g.NAME);
            sheet.text(SheetHeaderRow + 1, g.COD, QString::number(g.COD));
        }
        // Layout columns inside the SM descriptive area with type 1 to 4 are later filled with
        // text from the matching source rows.
        if (g.COD <= t.SM && g.TYPEGR >= 1 && g.TYPEGR <= 4)
            descriptive.emplace_back(g.COD, g.TYPEGR);
        if (g.COD <= t.SM + t.A)
            lastColumn = std::max(lastColumn, g.COD);
    }
    sheet.text(2, 1, t.NAME);
    sheet.text(3, 1, QString::number(m_session.choice().year) + QStringLiteral(" год.") + title());
    const int rows = int(m_session.layout().rows.size());
    for (int n = 0; n < rows; ++n) {
        const int sheetRow = n + SheetDataRow;
        if (n < int(m_session.layout().source.size()))
            for (const auto& [column, kind] : descriptive)
                sheet.text(sheetRow, column, descriptiveText(m_session.layout().source[n], kind));
        for (int k = 0; k < int(m_session.layout().columns.size()); ++k)
            sheet.number(sheetRow, k + 1 + t.SM, m_session.layout().rows[n].DATA[k], 3, SheetZeros::Skip);
    }
    if (common)
        sheet.frameHeader(lastColumn, {BorderGrid});
    sheet.frame(SheetDataRow, rows + SheetDataRow - 1, lastColumn, {BorderGrid});
    sheet.finish();
}

} // namespace entry
