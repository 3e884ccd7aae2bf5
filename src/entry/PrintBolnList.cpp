/*
 * Lays out and prints the list of institutions that submitted a form. composeBolnList draws a
 * portrait A4 page with a title and form code, the form's name, column headers between rules, one
 * three-column line per entry and a legend of abbreviations. PrintBolnList measures text in the
 * list's font, composes the pages and hands them to a printer function. Every step moves the
 * shared PageWriter cursor, so the steps must run in the order composeBolnList calls them.
 */
#include "entry/PrintBolnList.h"

#include "platform/Messages.h"
#include "platform/PrintPager.h"
#include "platform/PrintSetup.h"

#include <algorithm>

namespace entry {

using namespace platform;
using namespace BolnListLayout;

namespace {

const QString FontFamily = QStringLiteral("Arial Cyr");
const PrintFont titleFont{11, true};
const PrintFont headerFont{9, true};
const PrintFont textFont{9, false};
constexpr double BandGap = 80; // space after the title and around the header rules

// The three columns of the detail line: district, kind, institution.
struct Columns
{
    double x[3];
    double width[3];
};

// The usable width, less two gaps, is split by the shares 30:20:45, and each column starts one gap
// after the one before. For example, a content width of 7560 leaves 7440, giving widths of about
// 2349.5, 1566.3 and 3524.2.
Columns columnsOf(const PageWriter& w)
{
    const double shares[3] = {DistrictShare, KindShare, NameShare};
    const double total = DistrictShare + KindShare + NameShare;
    const double usable = w.contentWidth() - 2 * Gap;
    Columns c{};
    double x = w.left();
    for (int i = 0; i < 3; ++i) {
        c.x[i] = x;
        c.width[i] = usable * shares[i] / total;
        x += c.width[i] + Gap;
    }
    return c;
}

// One line of three boxes at the cursor; the cursor moves below the highest of them. A line
// that does not fit on the page starts the next one.
void addLine(PageWriter& w, const Columns& c, const QString (&texts)[3], const PrintFont& font)
{
    std::vector<PrintText> boxes;
    double height = 0;
    for (int i = 0; i < 3; ++i) {
        // The line height is that of the tallest of the three wrapped boxes, so all three texts
        // start level and the cursor moves past the longest.
        boxes.push_back(w.wrapped(texts[i], c.x[i], c.width[i], font));
        height = std::max(height, boxes.back().box.height());
    }
    // A line is placed even when it does not fit on an empty page, so a line taller than a page
    // cannot cause endless breaks. The boxes are wrapped again after newPage because they were
    // made at the old cursor.
    if (!w.fits(height) && !w.pageIsEmpty()) {
        w.newPage();
        for (int i = 0; i < 3; ++i)
            boxes[size_t(i)] = w.wrapped(texts[i], c.x[i], c.width[i], font);
    }
    for (PrintText& b : boxes)
        w.add(std::move(b));
    w.advance(height);
}

void addTitle(PageWriter& w, int formCode, const QString& formName)
{
    // The width of "Форма 000 " is measured once and reserved at the right edge. The title is
    // clipped to the remaining width, and the form code, cut to three characters, follows the
    // label.
    const double formWidth = w.measurer().width(QStringLiteral("Форма 000 "), titleFont);
    PrintText title = w.clipped(QStringLiteral("Список ЛПУ сдавших отчет"), w.left(),
                                w.contentWidth() - formWidth, titleFont);
    const double height = title.box.height();
    w.add(std::move(title));
    const double x = w.right() - formWidth;
    const double formLabel = w.measurer().width(QStringLiteral("Форма "), titleFont);
    w.add(w.clipped(QStringLiteral("Форма"), x, formLabel, titleFont));
    w.add(w.clipped(QString::number(formCode).left(3), x + formLabel, formWidth - formLabel, titleFont));
    // The cursor passes the title and half a gap before the name is wrapped. It then advances past
    // the name before the name's box is added, which works because the box keeps the position
    // where it was wrapped.
    w.advance(height + BandGap / 2);
    PrintText name = w.wrapped(formName.trimmed(), w.left(), w.contentWidth(), textFont);
    w.advance(name.box.height() + BandGap);
    w.add(std::move(name));
}

void addHeader(PageWriter& w, const Columns& c)
{
    // The captions go through addLine like the entries, so they wrap in the same column widths and
    // can break the page the same way.
    w.addRule(w.left(), w.right(), w.y(), true);
    w.advance(BandGap / 2);
    const QString captions[3] = {QStringLiteral("Район"), QStringLiteral("Вид ЛПУ"),
                                 QStringLiteral("Учреждение")};
    addLine(w, c, captions, headerFont);
    w.advance(BandGap / 2);
    w.addRule(w.left(), w.right(), w.y(), true);
    w.advance(BandGap / 2);
}

void addLegend(PageWriter& w)
{
    w.advance(BandGap);
    for (const QString& line : bolnListLegend()) {
        PrintText t = w.clipped(line, w.left(), w.contentWidth(), textFont);
        // Each legend line is checked on its own, so the legend may split across pages; after a
        // break the line is clipped again to take the new cursor.
        if (!w.fits(t.box.height())) {
            w.newPage();
            t = w.clipped(line, w.left(), w.contentWidth(), textFont);
        }
        w.advance(t.box.height());
        w.add(std::move(t));
    }
}

} // namespace

QStringList bolnListLegend()
{
    return {QStringLiteral("  ЦРБ - Центральная районная больница"),
            QStringLiteral("  УБ - Участковая больница"), QStringLiteral("  РБ - Районная больница"),
            QStringLiteral("  ЦРП - Центральная районная поликлиника")};
}

PrintDocument composeBolnList(const std::vector<SubmittedEntry>& entries, int formCode,
                              const QString& formName, const TextMeasurer& measurer,
                              const QDateTime& printedAt)
{
    PageWriter w(PageFormat::a4(QPageLayout::Portrait), measurer, printedAt, FontFamily);
    const Columns c = columnsOf(w);
    addTitle(w, formCode, formName);
    addHeader(w, c);
    for (const SubmittedEntry& e : entries) {
        const QString texts[3] = {e.NAMEREG, e.NAMEUCH, e.NAZV};
        addLine(w, c, texts, textFont);
    }
    addLegend(w);
    return w.finish();
}

bool PrintBolnList(const std::vector<SubmittedEntry>& entries, int formCode, const QString& formName,
                   const PrintPages& print)
{
    // The empty check comes before any measuring or composing, so an empty list produces no pages
    // and no printer call.
    if (entries.empty()) {
        message(QStringLiteral("Заявка отсутствует"));
        return false;
    }
    const FontTextMeasurer measurer(FontFamily);
    const PrintDocument doc =
        composeBolnList(entries, formCode, formName, measurer, QDateTime::currentDateTime());
    // The caller's print function is used when given, otherwise printOnProgramPrinter; only a
    // false result from it leads to the warning.
    if ((print ? print : PrintPages(printOnProgramPrinter))(doc))
        return true;
    message(QStringLiteral("Список не напечатан: принтер недоступен."), {}, Icon::Warning);
    return false;
}

} // namespace entry
