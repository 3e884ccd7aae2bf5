#pragma once
// Texts of fixed-width fields: a STRING(n) value, a line of a fixed-column text file or a name
// typed into a box of n characters arrives padded with blanks on the right.

#include <QString>

namespace platform {

// The text without its trailing blanks (other white space is kept: it is part of the value).
inline QString cutRight(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
}

} // namespace platform
