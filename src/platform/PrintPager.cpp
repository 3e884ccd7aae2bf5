/*
 * Composes a PrintDocument page by page. PageWriter keeps a cursor m_y that runs from the top
 * margin down to bodyBottom. Callers test fits or remaining, add boxes and rules to the last page,
 * and call newPage when the body is full. m_format is the unwidened format every page starts from;
 * m_page is the current page's copy, which may be widened. A page's footer is added only when the
 * page ends, in newPage or finish.
 */
#include "platform/PrintPager.h"

namespace platform {

namespace {
const PrintFont footerFont{7, false};
}

PageFormat PageFormat::a4(QPageLayout::Orientation orientation)
{
    PageFormat f;
    f.orientation = orientation;
    // The default size is landscape, 11693 by 8268; portrait swaps it to 8268 by 11693.
    if (orientation == QPageLayout::Portrait)
        f.size.transpose();
    return f;
}

QString printStamp(const QDateTime& at)
{
    return at.toString(QStringLiteral("dd.MM.yy  hh:mm:ss"));
}

PageWriter::PageWriter(const PageFormat& format, const TextMeasurer& measurer, const QDateTime& printedAt,
                       const QString& fontFamily)
    : m_format(format), m_page(format), m_measurer(measurer), m_stamp(printStamp(printedAt))
{
    m_doc.fontFamily = fontFamily;
    m_doc.orientation = format.orientation;
    m_doc.pageSize = format.size;
    // The first page exists from the start, so page() always has a last page and pageNumber starts
    // at 1.
    m_doc.pages.emplace_back();
    m_doc.pages.back().size = format.size;
    m_y = m_format.margin;
}

double PageWriter::bodyBottom() const
{
    // Read from m_page, so a widened page has a deeper body: unwidened 8268 − 300 − 200 = 7768.
    return m_page.size.height() - m_page.margin - m_page.footerHeight;
}

void PageWriter::widenPage(double width)
{
    if (width <= m_page.contentWidth())
        return;
    // What is on the page keeps its place; the page grows to the right and downwards.
    const double k = (width + 2 * m_page.margin) / m_page.size.width();
    m_page.size *= k;
    // The stored page must follow, since its size is what the renderer scales to the sheet.
    page().size = m_page.size;
}

bool PageWriter::pageIsEmpty() const
{
    const PrintPage& p = m_doc.pages.back();
    return p.texts.empty() && p.rules.empty();
}

PrintText PageWriter::box(QStringList lines, double x, double width, const PrintFont& font,
                          PrintAlign align) const
{
    PrintText t;
    t.font = font;
    t.align = align;
    t.lineHeight = m_measurer.lineHeight(font);
    t.lines = std::move(lines);
    // The top is the cursor and the height is line count times line height: 3 lines at 110 give
    // 330.
    t.box = QRectF(x, m_y, width, t.lines.size() * t.lineHeight);
    return t;
}

PrintText PageWriter::wrapped(const QString& text, double x, double width, const PrintFont& font,
                              PrintAlign align) const
{
    return box(m_measurer.wrap(text, width, font), x, width, font, align);
}

PrintText PageWriter::clipped(const QString& text, double x, double width, const PrintFont& font,
                              PrintAlign align) const
{
    return box(QStringList{m_measurer.fit(text, width, font)}, x, width, font, align);
}

void PageWriter::addParagraph(const QString& text, const PrintFont& font, double spaceAfter)
{
    PrintText t = wrapped(text, left(), contentWidth(), font);
    // The height is taken before the text is moved into the page.
    const double h = t.box.height();
    add(std::move(t));
    advance(h + spaceAfter);
}

void PageWriter::addRule(double x1, double x2, double y, bool bold)
{
    // The rule is drawn at the given y; the cursor does not move.
    page().rules.push_back(PrintRule{QLineF(x1, y, x2, y), bold});
}

void PageWriter::addFooter()
{
    // The footer's top lies below the body: 8268 − 300 − 150 = 7818, against a bodyBottom of 7768.
    const double top = m_page.size.height() - m_page.margin - m_page.footerHeight * 0.75;
    const double half = contentWidth() / 2;
    // box() places texts at m_y, so the cursor is borrowed and then restored for the body.
    const double saved = m_y;
    m_y = top;
    add(clipped(m_stamp, left(), half, footerFont));
    add(clipped(QStringLiteral("Лист ") + QString::number(pageNumber()), left() + half, half, footerFont,
                PrintAlign::Right));
    m_y = saved;
}

void PageWriter::newPage()
{
    // The footer is added before the next page is appended, so it carries the number of the page
    // being closed.
    addFooter();
    // Resetting to m_format undoes any widening of the finished page.
    m_page = m_format;
    m_doc.pages.emplace_back();
    m_doc.pages.back().size = m_page.size;
    m_y = m_page.margin;
}

PrintDocument PageWriter::finish()
{
    addFooter();
    PrintDocument out = std::move(m_doc);
    // The writer is left with one empty page again, so page() stays valid.
    m_doc = PrintDocument();
    m_doc.pages.emplace_back();
    return out;
}

} // namespace platform
