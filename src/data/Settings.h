#pragma once
// The settings and working-year values of one run of the program. One object, owned by the
// program body and handed to the procedures; a window that works on a year copies the year
// when it opens, so a later change on the toolbar never redirects its files.

#include <QString>

namespace dict {

// The digits of a subject code: the settings field and the past-year password alike.
inline constexpr int SubjectCodeDigits = 7;

struct Settings
{
    QString programFolder; // the current folder at start-up, resolved once
    QString helpFile = QStringLiteral("kelv.hlp");

    // Copies of the settings record (`user1`).
    QString NAMEOBL;
    int GLOBKODUSER = 0; // "Kod ", @n_7: at most SubjectCodeDigits digits
    int GLOBTIPUSER = 0; // 0 region, 1 district, 2 institution
    int GLOBCODREG = 0;
    QString GLOBTEMP;
    QString GLOBOFFICE;

    // The privilege of the regional installation: the user choice at start-up and the export
    // without controls. Only the key "Settings/Privileged" of "kelvaro.INI" grants it, whatever
    // subject code is typed in the settings window; off unless set.
    bool privileged = false;

    // Working year and the range of the year folders found at start-up (0 when none).
    int GLOBYEAR = 0;
    int GLOBYEAR_S = 0;
    int GLOBYEAR_E = 0;
};

} // namespace dict
