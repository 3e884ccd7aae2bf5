#pragma once
// A printout as a display list: pages of positioned texts and rules, composed by the
// report procedures and checked by tests without rendering. One renderer (PrintRender.h)
// paints it on a printer, a PDF or an image.
//
// Lengths are in thousandths of an inch on a logical page. A page that must hold something
// wider than its paper is a larger logical page of the same proportions; the renderer
// scales every page to fit the sheet.

#include <QLineF>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

namespace platform {

struct PrintFont
{
    double pointSize = 7;
    bool bold = false;
    bool operator==(const PrintFont&) const = default;
};

enum class PrintAlign { Left, Center, Right };

// A text box: its lines were wrapped when the page was composed, so the line count that
// drove the pagination is exactly what gets painted. Painting is clipped to the box.
struct PrintText
{
    QRectF box;
    QStringList lines;
    PrintFont font;
    PrintAlign align = PrintAlign::Left;
    double lineHeight = 0; // distance between the tops of consecutive lines

    QString text() const { return lines.join(QLatin1Char(' ')); }
};

struct PrintRule
{
    QLineF line;
    bool bold = false;
};

struct PrintPage
{
    QSizeF size; // the logical page
    std::vector<PrintText> texts;
    std::vector<PrintRule> rules;
};

struct PrintDocument
{
    QString fontFamily = QStringLiteral("Arial");
    QPageLayout::Orientation orientation = QPageLayout::Landscape; // on A4 paper
    QSizeF pageSize;                                               // the sheet, unwidened
    std::vector<PrintPage> pages;

    int pageCount() const { return int(pages.size()); }
};

} // namespace platform
