#pragma once
// The help window: picture pages listed in "help.TXT" of the program folder, one section a
// line (columns 1-20 the page picture, 21-120 the title). A section is addressed by its line
// number, the first line being section 1.

#include "data/Settings.h"

#include <QString>
#include <vector>

class QWidget;

namespace shell {

struct HelpSection
{
    QString title;   // up to 50 characters
    QString picture; // as the line names it, up to 20 characters
};

inline constexpr int HelpTitleLength = 50;

// The sections of "help.TXT" (Windows-1251) in the program folder; none when the file is
// missing. Throws platform::FileError when it is there but cannot be read.
std::vector<HelpSection> readHelpSections(const QString& programFolder);
HelpSection parseHelpLine(const QString& line);

// The 0-based line the window opens on: the first with `firstSwitch` 1, else the line of
// `section`; -1 when there is no such line.
int helpStartRow(int count, int section, int firstSwitch);

// The picture's file inside the program folder (names are matched without regard to letter
// case, "\" separates folders). Empty when the name is blank, leaves the folder ("..", a
// drive or a root) or names no file: a help line must not show any file of the machine.
QString helpPicturePath(const QString& programFolder, const QString& picture);

// Shows the help window on `section` (or on the first one when `firstSwitch` is 1).
void ShowHelp(const dict::Settings& settings, int section, int firstSwitch, QWidget* parent = nullptr);

} // namespace shell
