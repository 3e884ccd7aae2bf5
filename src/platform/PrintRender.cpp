/*
 * Paints a PrintDocument's pages on any QPainter. paintPage scales one page to fit a target
 * rectangle, draws its rules, then its texts line by line through paintText and paintLine.
 * renderPage gives that page as a white image; paintDocument puts every page on a paged device set
 * to A4 with zero margins, starting a new sheet before each page after the first. printDocument
 * and writePdf prepare a printer or a PDF writer and hand it to paintDocument.
 */
#include "platform/PrintRender.h"

#include "platform/PrintMeasure.h"

#include <QFontMetricsF>
#include <QPdfWriter>
#include <QPrinter>

namespace platform {

namespace {

// Left, and any value the switch does not list, fall out to AlignLeft.
Qt::Alignment qtAlign(PrintAlign a)
{
    switch (a) {
    case PrintAlign::Center:
        return Qt::AlignHCenter;
    case PrintAlign::Right:
        return Qt::AlignRight;
    case PrintAlign::Left:
        break;
    }
    return Qt::AlignLeft;
}

// A line is measured again with the font as this device resolves it: where the device sets
// it wider than the page was composed for, it is narrowed into its box rather than cut.
void paintLine(QPainter& p, const QRectF& line, Qt::Alignment align, const QString& text)
{
    const double width = QFontMetricsF(p.font(), p.device()).horizontalAdvance(text);
    // An empty text measures 0 and is drawn directly, so k below never divides by zero.
    if (width <= line.width() || width <= 0) {
        p.drawText(line, int(align | Qt::TextSingleLine), text);
        return;
    }
    // A 100-wide box and a 120-wide text give k 0.8: the text is drawn at its natural width and
    // squeezed horizontally only, left-aligned since it then fills the box.
    const double k = line.width() / width;
    // save and restore keep the squeeze from reaching the next line.
    p.save();
    p.translate(line.left(), line.top());
    p.scale(k, 1);
    p.drawText(QRectF(0, 0, width, line.height()), int(Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine),
               text);
    p.restore();
}

void paintText(QPainter& p, const QString& family, const PrintText& t)
{
    p.save();
    p.setFont(printQFont(family, t.font));
    // Intersected with any clip already set, so a text never spills out of its box; restore drops
    // the clip and font again.
    p.setClipRect(t.box, Qt::IntersectClip);
    const Qt::Alignment align = qtAlign(t.align) | Qt::AlignTop;
    for (qsizetype i = 0; i < t.lines.size(); ++i) {
        const QRectF line(t.box.left(), t.box.top() + i * t.lineHeight, t.box.width(), t.lineHeight);
        paintLine(p, line, align, t.lines[i]);
    }
    p.restore();
}

void paintRules(QPainter& p, const PrintPage& page)
{
    for (const PrintRule& r : page.rules) {
        // Pen widths are in the page's own units and are scaled with the page by paintPage.
        p.setPen(QPen(Qt::black, r.bold ? 14 : 5));
        p.drawLine(r.line);
    }
}

} // namespace

void paintPage(QPainter& painter, const PrintDocument& doc, int index, const QRectF& target)
{
    // An index outside the document paints nothing.
    if (index < 0 || index >= doc.pageCount())
        return;
    const PrintPage& page = doc.pages[size_t(index)];
    // A page's own size wins over the document's.
    const QSizeF size = page.size.isEmpty() ? doc.pageSize : page.size;
    if (size.isEmpty())
        return;
    // The smaller ratio makes the whole page fit, centred on the other axis: a 2100×2970 page in
    // 700×700 gives k ≈ 0.2357, 495 wide, offset ≈ 102.5.
    const double k = std::min(target.width() / size.width(), target.height() / size.height());
    painter.save();
    painter.translate(target.left() + (target.width() - size.width() * k) / 2,
                      target.top() + (target.height() - size.height() * k) / 2);
    painter.scale(k, k);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Rules come first so texts lie on top; the pen is then reset because paintRules leaves its
    // last width set.
    paintRules(painter, page);
    painter.setPen(Qt::black);
    for (const PrintText& t : page.texts)
        paintText(painter, doc.fontFamily, t);
    painter.restore();
}

QImage renderPage(const PrintDocument& doc, int index, int widthPx)
{
    if (doc.pageSize.isEmpty() || widthPx <= 0)
        return {};
    // The height follows the document's page size: 600 px on 210×297 gives 848, at least 1.
    const int heightPx = std::max(1, int(widthPx * doc.pageSize.height() / doc.pageSize.width()));
    QImage image(widthPx, heightPx, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    paintPage(p, doc, index, QRectF(0, 0, widthPx, heightPx));
    return image;
}

bool paintDocument(const PrintDocument& doc, QPagedPaintDevice& device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), doc.orientation, QMarginsF(0, 0, 0, 0)));
    QPainter p;
    if (!p.begin(&device))
        return false;
    for (int i = 0; i < doc.pageCount(); ++i) {
        // Every page after the first needs its own sheet; a refused new sheet stops the run.
        if (i > 0 && !device.newPage())
            return false;
        // The target is the device's whole area in device pixels, which at 1200 dpi for the PDF
        // gives a fine grid.
        paintPage(p, doc, i, QRectF(0, 0, device.width(), device.height()));
    }
    return p.end();
}

bool printDocument(const PrintDocument& doc, QPrinter& printer)
{
    // The page's own margins are in the display list; the sheet is painted whole.
    printer.setFullPage(true);
    return paintDocument(doc, printer);
}

bool writePdf(const PrintDocument& doc, const QString& path)
{
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setCreator(QStringLiteral("kelvaro"));
    return paintDocument(doc, writer);
}

} // namespace platform
