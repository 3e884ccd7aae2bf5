/*
 * Checks the working year and lays out the failures printout on landscape A4 pages.
 * composeFailures writes the formula heading, then the new rule set's column header and rule, then
 * one band per failure through addBand. columnsOf gives each band its column positions.
 */
#include "controls/CheckContrMF.h"

#include "platform/Messages.h"
#include "platform/PrintPager.h"

#include <algorithm>

using namespace platform;

namespace controls::contrmf {

bool refuseYear(int year)
{
    // Years from FirstYear on pass silently; an earlier year shows the message and returns true so
    // the caller stops.
    if (year >= FirstYear)
        return false;
    message(QStringLiteral("Только с 2012 года"));
    return true;
}

QString noControlsText(int read)
{
    return QStringLiteral("Контроли не найдены.") + QString::number(read);
}

namespace {

const PrintFont textFont{8, false};
const PrintFont headerFont{8, true};
constexpr double Gap = 60;

// The columns of a failure's band: control number (new set), name, sum, computation.
struct Columns
{
    double x[4];
    double width[4];
};

Columns columnsOf(const PageWriter& w, RuleSet set)
{
    // Only the new rule set has a number column. A zero width also takes no gap in the loop, so in
    // the old set the name column starts at the left margin.
    const double number = set == RuleSet::New ? 700 : 0;
    const double widths[3] = {number, 3000, 1200};
    Columns c{};
    double x = w.left();
    for (int i = 0; i < 3; ++i) {
        c.x[i] = x;
        c.width[i] = widths[i];
        // For example, with the left margin at 100 the new set's columns start at 100, 860, 3920
        // and 5180, and the old set's at 100, 100, 3160 and 4420.
        x += widths[i] + (widths[i] > 0 ? Gap : 0);
    }
    c.x[3] = x;
    c.width[3] = w.right() - x;
    return c;
}

// One band of boxes at the cursor; a band that does not fit starts the next page.
void addBand(PageWriter& w, const Columns& c, const QStringList& texts, const PrintFont& font)
{
    auto boxes = [&] {
        std::vector<PrintText> b;
        for (int i = 0; i < 4; ++i)
            if (c.width[i] > 0 && !texts[i].isEmpty())
                b.push_back(w.wrapped(texts[i], c.x[i], c.width[i], font,
                                      i == 2 ? PrintAlign::Right : PrintAlign::Left));
        return b;
    };
    std::vector<PrintText> band = boxes();
    double height = w.measurer().lineHeight(font);
    for (const PrintText& t : band)
        height = std::max(height, t.box.height());
    // An empty page never breaks, so a band taller than a page is still placed rather than leaving
    // blank pages. After a break the boxes are built again for the new page.
    if (!w.fits(height) && !w.pageIsEmpty()) {
        w.newPage();
        band = boxes();
    }
    for (PrintText& t : band)
        w.add(std::move(t));
    w.advance(height + 20);
}

} // namespace

PrintDocument composeFailures(const QString& formula, const std::vector<QS11>& failures, RuleSet set,
                              const TextMeasurer& measurer, const QDateTime& printedAt)
{
    PageWriter w(PageFormat::a4(QPageLayout::Landscape), measurer, printedAt);
    const QString first = set == RuleSet::Old ? QStringLiteral("!! ") + formula : formula;
    PrintText head = w.wrapped(first, w.left(), w.contentWidth(), headerFont);
    const double headHeight = head.box.height();
    w.add(std::move(head));
    w.advance(headHeight + Gap);
    const Columns c = columnsOf(w, set);
    if (set == RuleSet::New) {
        addBand(
            w, c,
            {QStringLiteral(" Код\nконтр."), QStringLiteral("Учреждение"), QStringLiteral("Отклонение"), {}},
            headerFont);
        w.addRule(w.left(), w.right(), w.y());
        w.advance(Gap);
    }
    // In the old rule set the control number falls in a zero-width column, and addBand drops it.
    for (const QS11& f : failures)
        addBand(w, c, {QString::number(f.CODCONTR), f.UCH, f.SUM1.toPlain(), f.S}, textFont);
    return w.finish();
}

} // namespace controls::contrmf
