// The printout of the list of a form's controls.

#include "controls/BrowseContr.h"
#include "platform/PrintPager.h"

#include <algorithm>

using namespace platform;

namespace controls {

namespace {

const PrintFont TitleFont{10, true};
const PrintFont HeadingFont{8, true};
const PrintFont TextFont{8, false};
// Widths are in the page writer's units. The code and table columns take 700 each, so the formula
// text starts 1400 from the left margin. Each number box is Gap narrower than its column, so a
// right-aligned number keeps 40 of space before the next column.
constexpr double CodeWidth = 700;
constexpr double TableWidth = 700;
constexpr double Gap = 40;

// One printed row: the rule number, its table, and the text, which is the only part that wraps.
struct Line
{
    QString code;
    QString table;
    QString text;
};

// Wraps a PageWriter on portrait A4. Call title first, then one section per chosen list, then
// finish. Each section repeats its heading at the top of every page it continues onto.
class Composer
{
public:
    Composer(const TextMeasurer& measurer, const QDateTime& at)
        : m_w(PageFormat::a4(QPageLayout::Portrait), measurer, at)
    {
    }

    void title(const QString& text) { m_w.addParagraph(text, TitleFont, 2 * Gap); }

    void section(const std::vector<Line>& lines)
    {
        heading();
        for (const Line& l : lines) {
            // The line is measured before it is placed. A page break happens only when the line
            // does not fit and the page already holds something, so a line taller than a whole
            // page still goes onto an empty page rather than forcing new pages without end.
            if (!m_w.fits(band(l, TextFont, true)) && !m_w.pageIsEmpty()) {
                m_w.newPage();
                heading();
            }
            band(l, TextFont, false);
        }
        // Sections are separated by 2 * Gap = 80.
        m_w.advance(2 * Gap);
    }

    PrintDocument finish() { return m_w.finish(); }

private:
    // The rule drawn above the heading band, together with the rule each band draws below itself,
    // frames the heading.
    void heading()
    {
        m_w.addRule(m_w.left(), m_w.right(), m_w.y());
        m_w.advance(Gap / 2);
        band({QStringLiteral("Код"), QStringLiteral("Табл."), QStringLiteral("Контроль")}, HeadingFont,
             false);
    }

    // One line of boxes at the cursor, ruled below; its height, or only measured.
    double band(const Line& l, const PrintFont& font, bool measureOnly)
    {
        const double x = m_w.left();
        std::vector<PrintText> boxes;
        boxes.push_back(m_w.clipped(l.code, x, CodeWidth - Gap, font, PrintAlign::Right));
        boxes.push_back(m_w.clipped(l.table, x + CodeWidth, TableWidth - Gap, font, PrintAlign::Right));
        // The text column takes whatever content width is left and wraps, so a long formula
        // decides the band height. For example, one line of code and three lines of text give the
        // height of three lines.
        boxes.push_back(m_w.wrapped(l.text, x + CodeWidth + TableWidth,
                                    m_w.contentWidth() - CodeWidth - TableWidth, font));
        double height = 0;
        for (const PrintText& b : boxes)
            height = std::max(height, b.box.height());
        if (!measureOnly) {
            for (PrintText& b : boxes)
                m_w.add(std::move(b));
            m_w.advance(height);
            m_w.addRule(m_w.left(), m_w.right(), m_w.y());
            m_w.advance(Gap / 2);
        }
        // The returned height includes the Gap / 2 = 20 added after the rule, so fits() checks
        // exactly the space the band will take.
        return height + Gap / 2;
    }

    PageWriter m_w;
};

} // namespace

PrintDocument composeBrowseContr(const BrowseContrSource& source, const BrowseContrLists& lists,
                                 const BrowseSections& sections, const TextMeasurer& measurer,
                                 const QDateTime& printedAt)
{
    Composer c(measurer, printedAt);
    // The title reads like "2009 г. Форма 12 <name>". Sections always follow in the order columns,
    // rows, tables, whatever tab is open.
    c.title(QString::number(source.year) + QStringLiteral(" г. Форма ") + QString::number(source.form) +
            QLatin1Char(' ') + source.formName.trimmed());
    auto n = [](qint64 v) { return QString::number(v); };
    if (sections.columns) {
        std::vector<Line> lines;
        for (const Q_GR& q : lists.columns)
            lines.push_back({n(q.UNICOD), n(q.CODTABL),
                             QStringLiteral("по стр.") + q.CODSTR.left(10) + QLatin1Char(' ') + q.CONRIGHT});
        c.section(lines);
    }
    if (sections.rows) {
        std::vector<Line> lines;
        for (const QCS& q : lists.rows)
            lines.push_back({n(q.UNICOD), n(q.CODTABL),
                             QStringLiteral("по гр.") + n(q.CODGR) + QLatin1Char(' ') + q.SS1});
        c.section(lines);
    }
    if (sections.tables) {
        std::vector<Line> lines;
        for (const QCT& q : lists.tables)
            lines.push_back({n(q.UNICOD), n(q.CODTABL),
                             QStringLiteral("c") + q.CODSTR + QStringLiteral("г") + n(q.CODGR) + q.USS1});
        c.section(lines);
    }
    return c.finish();
}

} // namespace controls
