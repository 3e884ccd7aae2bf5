/*
 * Prepares the designer's result for the window, the printer and the spreadsheet. Sorting reorders
 * the result rows and then always renumbers them. The rank source copies one cell's value into
 * every row's `value`. The printout splits the cells into page groups of at most nine and repeats
 * the header on each page. The two spreadsheet writers fill a template from sheet row 10 on: the
 * dense one takes a column per cell, and the sparse one places each value by its row and cell
 * numbers.
 */
#include "svod/DesignOutput.h"

#include "platform/PrintPager.h"
#include "platform/PrintPicture.h"
#include "platform/SheetConventions.h"
#include "shell/SelectListTables.h"

#include <algorithm>
#include <map>
#include <tuple>

using platform::Decimal;
using platform::PageWriter;
using platform::PrintAlign;
using platform::PrintFont;
using shell::cutRight;

namespace svod {

namespace {

template <class Key> void sortBy(DesignResult& rows, Key key)
{
    // The sort is stable, so rows with equal keys keep their previous order.
    std::stable_sort(rows.begin(), rows.end(), [&](const QAC& a, const QAC& b) { return key(a) < key(b); });
}

bool byDistrictsOrKinds(Breakdown b)
{
    return b == Breakdown::Districts || b == Breakdown::Kinds;
}

} // namespace

void numberDesignRows(DesignResult& rows, Breakdown breakdown)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // With breakdown 5, the total row's `UCH` is replaced by its index. A total row at index 4
        // gets "4", the number of rows above it.
        rows[i].N = int(i) + 1;
        if (breakdown == Breakdown::LegalEntities && rows[i].isTotal())
            rows[i].UCH = QString::number(i);
    }
}

QString designTotalText(const DesignResult& rows)
{
    // The total row is not counted, and an empty result gives 0 rather than -1. For example, 6
    // rows give "ВСЕГО : 5".
    return QStringLiteral("ВСЕГО : ") + QString::number(std::max<int>(int(rows.size()) - 1, 0));
}

void sortDesignResult(DesignResult& rows, DesignSort sort, Breakdown breakdown)
{
    switch (sort) {
    case DesignSort::Districts:
    case DesignSort::Institutions:
        // The district and institution sorts share one key: district first, then kind, then name.
        sortBy(rows, [](const QAC& r) { return std::make_tuple(r.CODREG, r.VID, r.UCH); });
        break;
    case DesignSort::Kinds:
        sortBy(rows, [](const QAC& r) { return std::make_tuple(r.VID, r.CODREG, r.UCH); });
        break;
    case DesignSort::CityVillage:
        sortBy(rows, [](const QAC& r) { return std::make_tuple(r.SEL, r.CODREG, r.VID, r.UCH); });
        break;
    }
    numberDesignRows(rows, breakdown);
}

void keepMarkedRows(DesignResult& rows)
{
    std::erase_if(rows, [](const QAC& r) { return r.MARK == 0; });
}

// The sex/diagnosis text is added only when asked for and when it is not blank.
QString designCellText(const QW& cell, bool withPol)
{
    QString s = QString::number(cell.YEAR) + QStringLiteral("г.") + cutRight(cell.NAMESTR);
    if (withPol && !cell.POL.trimmed().isEmpty())
        s += QLatin1Char(' ') + cell.POL.trimmed();
    return s + QStringLiteral(" / ") + cutRight(cell.NAMEGR);
}

QString designCellCaption(const QW& cell)
{
    // The column name is cut to 50 characters before it is joined, and the whole caption is then
    // cut to 100.
    return QString(QString::number(cell.YEAR) + QStringLiteral("г. ") + cutRight(cell.NAMEGR.left(50)) +
                   QStringLiteral(". ") + cutRight(cell.NAMESTR))
        .left(100);
}

// Each row's `value` is overwritten with the chosen cell's value, so the rows are changed in place
// as well as returned. `cell` is 0-based and checked by at().
RangSource designRangSource(DesignResult& rows, const DesignCells& cells, int cell, const QString& title)
{
    const QW& w = cells.at(std::size_t(cell));
    RangSource s;
    s.districts = true;
    s.year = w.YEAR;
    s.title = title.left(250);
    s.picture = w.FORMATGR.left(10);
    s.columnTitle = designCellCaption(w);
    for (QAC& r : rows) {
        r.value = r.DATA.at(std::size_t(cell));
        // The total row stands for the region: the rank table and the map take their regional
        // value from it.
        const int district = r.isTotal() ? RangRegionCode : r.CODREG;
        // District names are cut to 70 characters.
        s.rows.push_back({r.REG.left(70), QString(), QString(), district, false, r.value});
    }
    return s;
}

QString designPrintCaption(const QW& cell)
{
    return QString::number(cell.YEAR) + QStringLiteral("г.") + cutRight(cell.NAMEGR.left(50)) +
           QStringLiteral("/ ") + cutRight(cell.NAMESTR);
}

std::vector<std::vector<int>> designPrintGroups(int cellCount)
{
    // There are never more than three groups. 20 cells give the groups 1–9, 10–18 and 19–20. 30
    // cells also give three groups, so cells 28–30 are not printed. 0 cells give no group at all.
    const int groups = cellCount < 10 ? 1 : cellCount < 19 ? 2 : 3;
    std::vector<std::vector<int>> out;
    for (int g = 0; g < groups; ++g) {
        std::vector<int> cells;
        // Each group takes cells g·9+1 through (g+1)·9, clipped to the cell count.
        for (int c = g * DesignPrintGroup + 1; c <= std::min(cellCount, (g + 1) * DesignPrintGroup); ++c)
            cells.push_back(c);
        if (!cells.empty())
            out.push_back(std::move(cells));
    }
    return out;
}

namespace {

const PrintFont TitleFont{10, true};
const PrintFont CaptionFont{6, false};
const PrintFont RowFont{7, false};
const PrintFont TotalFont{7, true};

// The columns of the printout: the row number, the names, then one per cell of a group.
struct PrintColumns
{
    // Positions and widths are in page units. Only the number column has a fixed width here.
    double number = 0, numberWidth = 350;
    double district = 0, districtWidth = 0;
    double name = 0, nameWidth = 0;
    double values = 0, valueWidth = 0;
    bool twoNames = false;
};

PrintColumns printColumns(const PageWriter& w, Breakdown breakdown)
{
    PrintColumns c;
    // The district and kind breakdowns show a single name column. The other breakdowns add a
    // region column before the name.
    c.twoNames = !byDistrictsOrKinds(breakdown);
    c.number = w.left();
    double x = c.number + c.numberWidth;
    if (c.twoNames) {
        c.district = x;
        c.districtWidth = 1500;
        x += c.districtWidth;
        c.nameWidth = 2300;
    } else {
        c.nameWidth = 2800;
    }
    c.name = x;
    c.values = c.name + c.nameWidth;
    // Value columns are a ninth of the remaining width even for a shorter group, so columns line
    // up across page groups.
    c.valueWidth = (w.right() - c.values) / DesignPrintGroup;
    return c;
}

// The title and the captions of a group's cells, between rules.
void addHeader(PageWriter& w, const PrintColumns& c, const DesignPrint& print, const DesignCells& cells,
               const std::vector<int>& group)
{
    const platform::PrintText title = w.wrapped(cutRight(print.formName) + QLatin1Char(' ') + print.title,
                                                w.left(), w.contentWidth(), TitleFont);
    w.add(title);
    // The extra 80 units leave a gap between the title and the header rules.
    w.advance(title.box.height() + 80);
    std::vector<platform::PrintText> boxes;
    boxes.push_back(w.wrapped(QStringLiteral("N"), c.number, c.numberWidth, CaptionFont, PrintAlign::Center));
    const QString header = print.header.isEmpty() ? QStringLiteral("ЛПУ") : print.header;
    if (c.twoNames)
        boxes.push_back(w.wrapped(QStringLiteral("Регион"), c.district, c.districtWidth, CaptionFont));
    boxes.push_back(w.wrapped(header, c.name, c.nameWidth, CaptionFont));
    for (std::size_t i = 0; i < group.size(); ++i)
        boxes.push_back(w.wrapped(designPrintCaption(cells[std::size_t(group[i] - 1)]),
                                  c.values + double(i) * c.valueWidth + 30, c.valueWidth - 60, CaptionFont,
                                  PrintAlign::Center));
    double height = 0;
    w.addRule(w.left(), w.right(), w.y() - 20, true);
    for (platform::PrintText& b : boxes) {
        // The header band is as tall as its tallest caption, since captions wrap to different
        // heights.
        height = std::max(height, b.box.height());
        w.add(std::move(b));
    }
    w.advance(height + 20);
    w.addRule(w.left(), w.right(), w.y(), true);
    w.advance(40);
}

void addRow(PageWriter& w, const PrintColumns& c, const QAC& row, const DesignCells& cells,
            const std::vector<int>& group)
{
    // Sub-total rows (level 3) and the total row are printed bold.
    const PrintFont& font = row.LEVEL == 3 || row.isTotal() ? TotalFont : RowFont;
    w.add(w.clipped(QString::number(row.N), c.number, c.numberWidth - 50, font, PrintAlign::Right));
    if (c.twoNames)
        w.add(w.clipped(cutRight(row.REG), c.district, c.districtWidth - 50, font));
    w.add(w.clipped(cutRight(c.twoNames ? row.UCH : row.REG), c.name, c.nameWidth - 50, font));
    for (std::size_t i = 0; i < group.size(); ++i) {
        const int cell = group[i] - 1;
        const Decimal value = row.DATA[std::size_t(cell)];
        // Each value is formatted with its cell's picture. Each text is clipped a little short of
        // its column so neighbouring values do not touch.
        const QString text = platform::formatPicture(value, cells[std::size_t(cell)].FORMATGR).trimmed();
        w.add(
            w.clipped(text, c.values + double(i) * c.valueWidth, c.valueWidth - 40, font, PrintAlign::Right));
    }
    w.advance(w.measurer().lineHeight(font) + 25);
}

} // namespace

platform::PrintDocument composeDesignPrint(const DesignResult& rows, const DesignCells& cells,
                                           const DesignPrint& print, const platform::TextMeasurer& measurer,
                                           const QDateTime& printedAt)
{
    // Landscape A4 is used. The column layout is computed once and serves every group.
    PageWriter w(platform::PageFormat::a4(QPageLayout::Landscape), measurer, printedAt);
    const PrintColumns c = printColumns(w, print.breakdown);
    const auto groups = designPrintGroups(int(cells.size()));
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (g > 0)
            w.newPage();
        addHeader(w, c, print, cells, groups[g]);
        for (const QAC& row : rows) {
            // The room asked for is that of a bold line. When it is not left, the page is broken
            // and the group's header repeated, so every page starts with captions.
            if (!w.fits(measurer.lineHeight(TotalFont) + 25)) {
                w.newPage();
                addHeader(w, c, print, cells, groups[g]);
            }
            addRow(w, c, row, cells, groups[g]);
        }
    }
    if (int(cells.size()) > DesignPrintedCells) {
        // The note is wrapped once here only to measure it. It is wrapped again after the page
        // break and advance, so it is placed at its final position.
        const platform::PrintText note =
            w.wrapped(QStringLiteral("Напечатаны ячейки 1-27 из ") + QString::number(cells.size()) +
                          QStringLiteral(". Ячейки с 28-й по ") + QString::number(cells.size()) +
                          QStringLiteral("-ю есть только в выгрузке в Excel."),
                      w.left(), w.contentWidth(), TotalFont);
        if (!w.fits(note.box.height() + 100))
            w.newPage();
        w.advance(100);
        w.add(w.wrapped(note.text(), w.left(), w.contentWidth(), TotalFont));
    }
    return w.finish();
}

QString designTemplate(int cellCount, Breakdown breakdown)
{
    const QString stem =
        byDistrictsOrKinds(breakdown) ? QStringLiteral("RAS_new") : QStringLiteral("RAS1_new");
    // Above 250 cells the xlsx variant of the template is used. For example, 300 cells with
    // breakdown 2 give "RAS1_new.xlsx".
    return stem + (cellCount > 250 ? QStringLiteral(".xlsx") : QStringLiteral(".XLS"));
}

namespace {

// The column heads of the cells: the year, the sex/diagnosis text, the row and the column.
void cellHeads(platform::SheetExport& s, const QW& cell, int column)
{
    // Sheet rows 6 to 9 hold the heads of each cell's column.
    s.text(6, column, QString::number(cell.YEAR));
    s.text(7, column, cell.POL);
    s.text(8, column, cell.NAMESTR);
    s.text(9, column, cell.NAMEGR);
}

bool countColumn(const DesignSheet& sheet)
{
    // Only the institutions breakdown with district or kind sub-totals gets the extra count
    // column.
    return sheet.breakdown == Breakdown::Institutions &&
           (sheet.subTotals == SubTotals::Districts || sheet.subTotals == SubTotals::Kinds);
}

} // namespace

bool ExcelDesignReport(const DesignResult& rows, const DesignCells& cells, const DesignSheet& sheet)
{
    platform::SheetExport s(sheet.programDir, sheet.globTemp);
    if (!s.open(QString(), designTemplate(int(cells.size()), sheet.breakdown)))
        return false;
    s.text(1, 2, sheet.formName);
    s.text(2, 2, sheet.title);
    s.text(9, 2, sheet.breakdown == Breakdown::Kinds ? sheet.header : QStringLiteral("Регион"));
    if (sheet.breakdown == Breakdown::Institutions || sheet.breakdown == Breakdown::LegalEntities)
        s.text(9, 3, sheet.header);
    const bool count = countColumn(sheet);
    // The count column pushes every value column one to the right.
    const int shift = count ? 1 : 0;
    if (count)
        s.text(9, 4, QStringLiteral("Количество ЛПУ"));
    // Institution codes are written only for the institutions breakdown. Column 2 then holds the
    // code and column 3 the district and name together.
    const bool codes = sheet.codes && sheet.breakdown == Breakdown::Institutions;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QAC& r = rows[i];
        const int row = int(i) + 10;
        s.text(row, 1, QString::number(r.N));
        s.text(row, 2, codes ? QString::number(r.CODUCH) : r.REG);
        if (count)
            s.text(row, r.SEL <= 1000 ? 3 : 4, r.UCH);
        else
            s.text(row, 3, codes ? cutRight(r.REG) + QLatin1Char(' ') + cutRight(r.UCH) : r.UCH);
        for (std::size_t c = 0; c < cells.size(); ++c)
            s.number(row, int(c) + 4 + shift, r.DATA[c], 2,
                     sheet.zeros ? platform::SheetZeros::Write : platform::SheetZeros::Skip);
    }
    for (std::size_t c = 0; c < cells.size(); ++c)
        cellHeads(s, cells[c], int(c) + 4 + shift);
    // The count column moves the cells: the border takes in the last one too.
    s.frame(7, int(rows.size()) + 9, int(cells.size()) + 3 + shift, {platform::BorderFull});
    return s.finish();
}

bool ExcelBigDesignReport(const DesignSparse& big, const DesignCells& cells, const DesignSheet& sheet)
{
    platform::SheetExport s(sheet.programDir, sheet.globTemp);
    if (!s.open(QString(), designTemplate(int(cells.size()), sheet.breakdown)))
        return false;
    s.text(1, 1, sheet.formName);
    s.text(2, 1, sheet.title);
    s.text(9, 1, QStringLiteral("Регион"));
    s.text(9, 2, QStringLiteral("ЛПУ"));
    if (countColumn(sheet))
        s.text(9, 3, QStringLiteral("Количество ЛПУ"));
    const int entries = int(big.rows.size());
    // Each row's key is mapped to its number, so each sparse value can find its sheet row.
    std::map<int, int> rowOf; // row key -> number
    for (const QS_S& r : big.rows) {
        rowOf[r.CODUCH] = r.NN;
        // Sheet rows follow the row numbers: row NN lands on sheet row NN+9.
        s.text(r.NN + 9, 1, QString::number(r.NN));
        s.text(r.NN + 9, 2, r.REG);
        s.text(r.NN + 9, 3, r.UCH);
    }
    // The total row is placed right after the last row, which assumes the rows are numbered 1 to
    // the row count.
    s.text(entries + 10, 2, QStringLiteral("Всего:"));
    for (const QW& c : cells) {
        cellHeads(s, c, c.NN + 3);
        // Sheet row 5 carries each cell's number above its heads.
        s.text(5, c.NN + 3, QString::number(c.NN));
    }
    std::map<int, Decimal> totals;
    for (const QSUM_S& v : big.sums) {
        // Zero values are skipped entirely. A cell whose every value is zero gets no entry in
        // `totals`, so its total stays empty.
        if (v.DATA.isZero())
            continue;
        // The total is added before the row lookup, so a value whose key has no row still counts
        // in its cell's total.
        totals[v.NN] += v.DATA;
        const auto at = rowOf.find(v.CODUCH);
        if (at == rowOf.end())
            continue;
        s.number(at->second + 9, v.NN + 3, v.DATA, 2, platform::SheetZeros::Write);
    }
    for (const auto& [cell, total] : totals)
        s.number(entries + 10, cell + 3, total, 2, platform::SheetZeros::Write);
    // The border runs from the heads down through the total row.
    s.frame(6, entries + 11, int(cells.size()) + 3, {platform::BorderFull});
    return s.finish();
}

} // namespace svod
