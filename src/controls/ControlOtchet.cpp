#include "controls/ControlOtchet.h"

#include "platform/PrintPager.h"

QStringList errorListBands(const std::vector<ControlError>& errors)
{
    QStringList bands{QStringLiteral("!!"), QStringLiteral("НЕ ВЫПОЛНЕН КОНТРОЛЬ ")};
    for (const ControlError& e : errors)
        bands << e.KOD.leftJustified(12, QLatin1Char(' '), true) + QLatin1Char(' ') + e.S;
    return bands;
}

platform::PrintDocument composeErrorList(const std::vector<ControlError>& errors,
                                         const platform::TextMeasurer& measurer, const QDateTime& printedAt)
{
    const platform::PageFormat format = platform::PageFormat::a4(QPageLayout::Portrait);
    platform::PageWriter writer(format, measurer, printedAt, QStringLiteral("Arial"));
    const platform::PrintFont font{9, false};
    for (const QString& band : errorListBands(errors)) {
        platform::PrintText text = writer.wrapped(band, writer.left(), writer.contentWidth(), font);
        const double height = text.box.height();
        if (!writer.fits(height) && !writer.pageIsEmpty()) {
            writer.newPage();
            text = writer.wrapped(band, writer.left(), writer.contentWidth(), font);
        }
        writer.add(std::move(text));
        writer.advance(height);
    }
    return writer.finish();
}
