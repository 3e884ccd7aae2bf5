#pragma once
// The forms switch: single report forms of a year are switched off (`FOR:VKL` 1) and on
// (0). A switched-off form is not offered by the forms list and is skipped by the
// procedures that honour the switch.
//
// The list is edited in memory; nothing reaches the file until it is saved, and then every
// switch is written in one transaction, so a failure leaves the year's forms as they were.

#include "data/Dictionary.h"
#include "data/Settings.h"

#include <QString>
#include <vector>

class QWidget;

namespace app {

struct FormaVklLine
{
    int code = 0; // FOR:UNICOD
    QString name; // FOR:NAME, up to 100 characters
    int vkl = 0;  // 0 available, 1 switched off
};

inline constexpr int FormaVklNameLength = 100;

// Every form of the open table, sorted by code. Throws platform::FileError.
std::vector<FormaVklLine> loadFormaVkl(platform::Table<dict::forma>& forma);
// 0 becomes 1, any other value 0.
void toggleFormaVkl(FormaVklLine& line);
// Writes every line's switch to its form (found by FOR:KEYUNICOD; a form that is gone is
// skipped) in one transaction. Throws platform::FileError; nothing is written then.
void saveFormaVkl(platform::Table<dict::forma>& forma, const std::vector<FormaVklLine>& lines);

// The window "Полный список форм" over the forms of `year`.
void EditFormaVkl(const dict::Settings& settings, dict::Dictionary& D, int year, QWidget* parent = nullptr);

} // namespace app
