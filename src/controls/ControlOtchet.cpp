/*
 * Lays out the printed list of control errors. errorListBands gives the list as plain lines.
 * composeErrorList sets the same content on A4 portrait pages through a PageWriter, one band per
 * header line and one per error. In an error band the code sits in a clipped box of its own and
 * the text wraps beside it, at an indent the width of thirteen zeros.
 */
#include "controls/ControlOtchet.h"

#include "platform/PrintPager.h"

namespace controls {

QStringList errorListBands(const std::vector<ControlError>& errors)
{
    QStringList bands{QStringLiteral("!!"), QStringLiteral("НЕ ВЫПОЛНЕН КОНТРОЛЬ ")};
    for (const ControlError& e : errors)
        bands << e.KOD.leftJustified(12, QLatin1Char(' '), true) + QLatin1Char(' ') + e.S;
    return bands;
}

// One band: a box of its own for each part, as a proportional font would not keep a blank-padded
// code in line.
static void addBand(platform::PageWriter& writer, const QString& code, const QString& text, double indent)
{
    const platform::PrintFont font{9, false};
    // The boxes are built in a lambda so they can be made again after a page break, since their
    // position comes from the writer's current place on the page.
    const auto boxes = [&] {
        std::vector<platform::PrintText> b;
        if (!code.isEmpty())
            b.push_back(writer.clipped(code, writer.left(), indent, font));
        b.push_back(writer.wrapped(text, writer.left() + indent, writer.contentWidth() - indent, font));
        return b;
    };
    std::vector<platform::PrintText> band = boxes();
    const double height = band.back().box.height();
    // A band taller than a whole page is still placed on an empty page; without the pageIsEmpty
    // check it would break pages without end.
    if (!writer.fits(height) && !writer.pageIsEmpty()) {
        writer.newPage();
        band = boxes();
    }
    for (platform::PrintText& t : band)
        writer.add(std::move(t));
    writer.advance(height);
}

platform::PrintDocument composeErrorList(const std::vector<ControlError>& errors,
                                         const platform::TextMeasurer& measurer, const QDateTime& printedAt)
{
    const platform::PageFormat format = platform::PageFormat::a4(QPageLayout::Portrait);
    platform::PageWriter writer(format, measurer, printedAt, QStringLiteral("Arial"));
    // Thirteen digit widths match the 12 code characters plus the blank of the plain lines.
    const double indent = measurer.width(QString(13, QLatin1Char('0')), platform::PrintFont{9, false});
    const QStringList bands = errorListBands(errors);
    // The two header bands have no code and no indent.
    addBand(writer, {}, bands[0], 0);
    addBand(writer, {}, bands[1], 0);
    for (const ControlError& e : errors)
        addBand(writer, e.KOD.left(12), e.S, indent);
    return writer.finish();
}

} // namespace controls
