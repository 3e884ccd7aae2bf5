#pragma once
// What the frame's toolbar and the about window show besides the settings: the support
// contacts of the installation and the build date, and the working-year rule of the toolbar.

#include <QString>

namespace app {

namespace support {
inline const QString Site = QStringLiteral("www.miac-zarech.ru");
inline const QString Email = QStringLiteral("stat@miac-zarech.ru"); // the toolbar keeps 20 characters
inline const QString Phone = QStringLiteral("(8452) 27-31-40");
inline const QString Office = QStringLiteral("Отдел медицинской статистики МИАЦ Заречной области");
} // namespace support

// "dd.mm.yy" of a compiler date "Mmm dd yyyy" (__DATE__); empty when it is not one.
QString buildDateText(const char* compilerDate);
// The date this program was built, as the toolbar shows it after "ver:".
QString programBuildDate();

// The working year as the toolbar sets it: kept inside the year folders found at start-up,
// so that no procedure opens a year that has no folder. Without year folders it stays 0.
int clampWorkingYear(int typed, int first, int last);

} // namespace app
