/*
 * Turns the compiler's build date into the short date the toolbar shows and keeps a typed working
 * year inside the year folders; QLocale::c() reads English month names whatever the system locale
 * is.
 */
#include "app/MainFrameTexts.h"

#include <QDate>
#include <QLocale>
#include <algorithm>

namespace app {

QString buildDateText(const char* compilerDate)
{
    // __DATE__ pads a one-digit day with a blank: "Mar  7 2025".
    const QString text = QString::fromLatin1(compilerDate).simplified();
    const QDate date = QLocale::c().toDate(text, QStringLiteral("MMM d yyyy"));
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yy")) : QString();
}

// Example: "Mar  7 2025" becomes "Mar 7 2025" after simplified() and then "07.03.25".
QString programBuildDate()
{
    return buildDateText(__DATE__);
}

// Example: typed 2030 with folders 2018..2024 gives 2024, and 0/0 gives 0 whatever was typed.
int clampWorkingYear(int typed, int first, int last)
{
    if (first == 0 && last == 0)
        return 0;
    return std::clamp(typed, first, last);
}

} // namespace app
