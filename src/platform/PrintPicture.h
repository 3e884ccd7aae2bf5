#pragma once
// Display pictures of report values ("@N_14.2", "@n15.3", "@s20"): @n a number of the given
// width with the given decimals (rounded half away from zero; no digit grouping; a "0" or
// "*" fill pads with that character, otherwise blanks; "b" leaves zero blank), @s a text of
// the given width. A number too wide for its picture shows as '#' over the whole width,
// never as a cut number. Any other picture gives the plain form.

#include "platform/Decimal.h"

#include <QString>

namespace platform {

struct Picture
{
    QChar type;    // 'n', 's', or null when the picture is not understood
    int width = 0; // 0: as wide as the value needs
    int places = 0;
    QChar fill = QLatin1Char(' ');
    bool blankZero = false;

    static Picture parse(const QString& picture);
};

// The value in its picture, padded to the picture's width (numbers right-aligned, texts left).
QString formatPicture(Decimal value, const QString& picture);
QString formatPicture(Decimal value, const Picture& picture);

} // namespace platform
