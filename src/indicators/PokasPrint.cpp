/*
 * Lays out and composes the landscape A4 printout of an indicator result table.
 * LayoutReportColumns turns the result's columns into printed cells with widths in column units
 * and sizes the name column by breakdown. Composer converts those units to page widths, widens
 * cells to fit their heading words, then writes through a PageWriter the title, the heading bands
 * and one band per result row. Each page break repeats the heading bands but not the title.
 */
#include "indicators/PokasPrint.h"

#include "platform/PrintPager.h"
#include "shell/SelectListTables.h"

#include <algorithm>
#include <cmath>

namespace indicators {

using namespace platform;

namespace {

const PrintFont TitleFont{9, true};
const PrintFont HeaderFont{7, true};
const PrintFont TextFont{7, false};
const PrintFont NumberFont{7, true};
// Gap is both the vertical space between bands and the horizontal space left empty at the right of
// every column box.
constexpr double Gap = 40; // between the bands
constexpr int MaxPrintedCells = 25;
constexpr int MinNameWidth = 15; // units

// Holds the layout and the computed column positions for one composition; compose() is meant to be
// called once per instance.
class Composer
{
public:
    Composer(const PokasResult& r, const TextMeasurer& measurer, const QDateTime& at)
        : m_r(r), m_layout(LayoutReportColumns(r)), m_w(PageFormat::a4(QPageLayout::Landscape), measurer, at),
          m_printedAt(at)
    {
        // A column too narrow for the longest word of its heading is widened to it, so that no
        // word is broken; a name column that takes the rest gives that room back.
        double widened = 0;
        for (const PokasPrintLayout::Cell& c : m_layout.cells) {
            double width = c.width * PokasPrintUnit;
            for (const QString& word : c.title.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                width = std::max(width, std::ceil(measurer.width(word, HeaderFont)) + Gap);
            widened += width - c.width * PokasPrintUnit;
            m_cellWidths.push_back(width);
        }
        m_nameWidth = m_layout.nameWidth * PokasPrintUnit;
        // Only a name column that takes the rest gives room back, and never below MinNameWidth
        // units: a 30-unit name (2700) with 900 widened becomes 1800, while with 1500 widened it
        // stays at 1350.
        if (m_layout.nameTakesTheRest)
            m_nameWidth = std::max(MinNameWidth * PokasPrintUnit, m_nameWidth - widened);
        double x = 0;
        // x accumulates left edges: the name starts after the number column (6 units, 540), the
        // cells after the name, and m_width, the sum of all columns, sizes the page and every
        // rule.
        m_nameX = x += PokasNumberWidth * PokasPrintUnit;
        m_cellsX = x += m_nameWidth;
        for (const double w : m_cellWidths)
            x += w;
        m_width = x;
    }

    PrintDocument compose()
    {
        // The page is widened before anything is placed; the title is written only here, so later
        // pages start straight with the headings.
        startPage();
        title();
        headings();
        for (const QTAB& q : m_r.rows)
            row(q);
        return m_w.finish();
    }

private:
    // Called at the start of every page, first from compose and again after each page break in
    // row().
    void startPage() { m_w.widenPage(m_width); }

    double left() const { return m_w.left(); }

    void title()
    {
        // The stamp is measured with two spaces of slack and right-aligned at the right edge; the
        // title wraps in the width left of it, and the cursor then drops by the title's height
        // plus Gap, so a wrapped title pushes the headings down.
        const QString stamp = printStamp(m_printedAt);
        const double stampWidth = m_w.measurer().width(stamp + QStringLiteral("  "), TextFont);
        PrintText t = m_w.wrapped(pokasPrintTitle(m_r), left(), m_w.contentWidth() - stampWidth, TitleFont);
        m_w.add(m_w.clipped(stamp, m_w.right() - stampWidth, stampWidth, TextFont, PrintAlign::Right));
        const double h = t.box.height();
        m_w.add(std::move(t));
        m_w.advance(h + Gap);
    }

    // One band of boxes at the cursor: the "N" cell, the name and the value cells.
    double band(const QString& n, const QString& name, const QStringList& cells, const PrintFont& font,
                bool wrap, bool measureOnly = false)
    {
        // All boxes are built before any is added, so the tallest one sets the band height and the
        // rule lands under the longest wrapped cell.
        std::vector<PrintText> boxes;
        // Each box is Gap narrower than its column, which leaves the space between columns.
        boxes.push_back(m_w.clipped(n, left(), PokasNumberWidth * PokasPrintUnit - Gap, font));
        boxes.push_back(m_w.wrapped(name, left() + m_nameX, m_nameWidth - Gap, font));
        double x = left() + m_cellsX;
        for (std::size_t i = 0; i < m_layout.cells.size(); ++i) {
            const double width = m_cellWidths[i];
            // Missing cell texts become empty boxes, so a short list still fills every column.
            const QString text = i < std::size_t(cells.size()) ? cells[int(i)] : QString();
            // Wrapped bands are centred (the headings), clipped bands right-aligned (numbers and
            // data rows).
            boxes.push_back(wrap ? m_w.wrapped(text, x, width - Gap, font, PrintAlign::Center)
                                 : m_w.clipped(text, x, width - Gap, font, PrintAlign::Right));
            x += width;
        }
        double height = 0;
        for (const PrintText& b : boxes)
            height = std::max(height, b.box.height());
        // In measure-only mode nothing is added and the cursor stays where it is; the returned
        // height is what a real call advances, including the Gap/2 after the rule.
        if (!measureOnly) {
            for (PrintText& b : boxes)
                m_w.add(std::move(b));
            m_w.advance(height);
            m_w.addRule(left(), left() + m_width, m_w.y());
            m_w.advance(Gap / 2);
        }
        return height + Gap / 2;
    }

    void headings()
    {
        QStringList titles;
        for (const PokasPrintLayout::Cell& c : m_layout.cells)
            titles << c.title;
        // A rule above the headings closes the band box on top; each band draws its own rule
        // below.
        m_w.addRule(left(), left() + m_width, m_w.y());
        m_w.advance(Gap / 2);
        band(QStringLiteral("N стр"), m_layout.nameHeading, titles, HeaderFont, true);
        if (m_r.breakdown != Breakdown::Districts) {
            QStringList numbers;
            // Cells are numbered from 3, the number and name columns counting as 1 and 2: three
            // cells print 3, 4 and 5.
            for (std::size_t c = 1; c <= m_layout.cells.size(); ++c)
                numbers << QString::number(c + 2);
            band(QString(), QString(), numbers, NumberFont, false);
        }
    }

    void row(const QTAB& q)
    {
        QStringList cells;
        for (std::size_t c = 0; c < m_layout.cells.size(); ++c)
            cells << (q.DATA[c].trimmed().isEmpty() ? QStringLiteral("    -") : q.DATA[c]);
        const QString name = shell::cutRight(q.REG);
        // A full page goes on on the next one, in every breakdown.
        if (!m_w.fits(band(q.CODSTR, name, cells, TextFont, false, true)) && !m_w.pageIsEmpty()) {
            m_w.newPage();
            startPage();
            headings();
        }
        band(q.CODSTR, name, cells, TextFont, false);
    }

    const PokasResult& m_r;
    PokasPrintLayout m_layout;
    PageWriter m_w;
    QDateTime m_printedAt;
    std::vector<double> m_cellWidths;
    double m_nameWidth = 0, m_nameX = 0, m_cellsX = 0, m_width = 0;
};

} // namespace

// Builds the printed columns in units: a series gets one 10-unit column per year title; otherwise
// each list column gets the first 100 characters of its name and its L value as width, or 9 when L
// is 0.
PokasPrintLayout LayoutReportColumns(const PokasResult& r)
{
    PokasPrintLayout l;
    struct Column
    {
        QString title;
        int width;
    };
    std::vector<Column> columns;
    if (r.isSeries()) {
        for (int i = 0; i < r.columnCount; ++i)
            columns.push_back({r.titles[i], 10});
    } else {
        for (int c = 0; c < r.columnCount; ++c)
            columns.push_back({r.columns.NAME[c].left(100), r.columns.L[c] == 0 ? 9 : r.columns.L[c]});
    }
    int total = 0;
    // breakColumn is the 1-based index of the column whose running width first passes 55: widths
    // 20, 20, 20 total 20, 40, 60, so it becomes 3 and the loop stops.
    for (std::size_t c = 0; c < columns.size() && l.breakColumn == 0; ++c)
        if ((total += columns[c].width) > 55)
            l.breakColumn = int(c) + 1;
    // For two years only the columns up to and including the one at breakColumn (all when it is 0)
    // are kept, each printed twice, prior year first, with its year in front of the title.
    if (r.twoYears) {
        const int last = l.breakColumn ? l.breakColumn : int(columns.size());
        for (int c = 0; c < last; ++c) {
            l.cells.push_back(
                {QString::number(r.year - 1) + QStringLiteral("г. ") + columns[c].title, columns[c].width});
            l.cells.push_back(
                {QString::number(r.year) + QStringLiteral("г. ") + columns[c].title, columns[c].width});
        }
    } else {
        for (const Column& c : columns)
            l.cells.push_back({c.title, c.width});
    }
    // Cut after the doubling, so a two-year result prints at most 12 full column pairs plus the
    // prior year of a 13th.
    if (l.cells.size() > std::size_t(MaxPrintedCells))
        l.cells.resize(MaxPrintedCells);
    int printed = 0;
    // Titles are cut to 40 characters and the kept widths summed for the default name width.
    for (PokasPrintLayout::Cell& c : l.cells) {
        c.title = c.title.left(40);
        printed += c.width;
    }
    switch (r.breakdown) {
    case Breakdown::Districts:
        l.nameHeading = QStringLiteral("Районы");
        l.nameWidth = 15;
        break;
    case Breakdown::Institutions:
        l.nameHeading = QStringLiteral("ЛПУ");
        l.nameWidth = 28;
        break;
    default:
        l.nameHeading = QStringLiteral("Наименование");
        // The name takes what the cells leave of 125 units, at least 15: cells of 100 units leave
        // 25, cells of 120 leave 15 rather than 5.
        l.nameWidth = std::max(MinNameWidth, 125 - printed);
        l.nameTakesTheRest = true;
        break;
    }
    return l;
}

QString pokasPrintTitle(const PokasResult& r)
{
    return QString::number(r.year) + QStringLiteral("год. ") + shell::cutRight(r.entry.NAME) +
           QStringLiteral(". ") + shell::cutRight(r.selectionTitle) + QStringLiteral(".  ") +
           r.chosenRow.NAME;
}

PrintDocument composePokasTable(const PokasResult& result, const TextMeasurer& measurer,
                                const QDateTime& printedAt)
{
    // The Composer lives only for this call and holds result by reference while it composes.
    return Composer(result, measurer, printedAt).compose();
}

} // namespace indicators
