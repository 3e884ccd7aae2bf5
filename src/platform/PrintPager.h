#pragma once
// Page composition for the report procedures: a cursor going down the body of the current
// page, page ends with the footer ("Лист" and the page number, the print date and time),
// and word-wrapped boxes measured by a TextMeasurer.

#include "platform/PrintDocument.h"
#include "platform/PrintMeasure.h"

#include <QDateTime>

namespace platform {

struct PageFormat
{
    QPageLayout::Orientation orientation = QPageLayout::Landscape;
    QSizeF size{11693, 8268}; // A4 in thousandths of an inch
    double margin = 300;
    double footerHeight = 200;

    static PageFormat a4(QPageLayout::Orientation orientation);
    double contentWidth() const { return size.width() - 2 * margin; }
};

// The footer's date and time: "dd.mm.yy  hh:mm:ss".
QString printStamp(const QDateTime& at);

class PageWriter
{
public:
    PageWriter(const PageFormat& format, const TextMeasurer& measurer, const QDateTime& printedAt,
               const QString& fontFamily = QStringLiteral("Arial"));

    const TextMeasurer& measurer() const { return m_measurer; }
    const PageFormat& format() const { return m_page; } // of the current page
    double left() const { return m_page.margin; }
    double right() const { return m_page.size.width() - m_page.margin; }
    double contentWidth() const { return m_page.contentWidth(); }
    // Enlarges the current page in proportion so that its content is `width` wide, when it
    // is narrower; rendering shrinks it back onto the sheet. Later pages start unwidened.
    void widenPage(double width);

    double y() const { return m_y; }
    double remaining() const { return bodyBottom() - m_y; }
    bool fits(double height) const { return height <= remaining(); }
    void advance(double height) { m_y += height; }
    bool pageIsEmpty() const;
    int pageNumber() const { return int(m_doc.pages.size()); }

    // A box whose top is the cursor, `width` wide, as many lines high as the wrapped text.
    PrintText wrapped(const QString& text, double x, double width, const PrintFont& font,
                      PrintAlign align = PrintAlign::Left) const;
    // A one-line box, the text cut to fit.
    PrintText clipped(const QString& text, double x, double width, const PrintFont& font,
                      PrintAlign align = PrintAlign::Left) const;
    void add(PrintText text) { page().texts.push_back(std::move(text)); }
    // A wrapped box across the content width at the cursor (a title); the cursor goes below
    // it and `spaceAfter` further.
    void addParagraph(const QString& text, const PrintFont& font, double spaceAfter);
    void addRule(double x1, double x2, double y, bool bold = false);

    void newPage();         // ends the current page with its footer
    PrintDocument finish(); // ends the last page and hands the document over

private:
    PrintText box(QStringList lines, double x, double width, const PrintFont& font, PrintAlign align) const;
    PrintPage& page() { return m_doc.pages.back(); }
    double bodyBottom() const;
    void addFooter();

    PageFormat m_format;
    PageFormat m_page;
    const TextMeasurer& m_measurer;
    QString m_stamp;
    PrintDocument m_doc;
    double m_y = 0;
};

} // namespace platform
