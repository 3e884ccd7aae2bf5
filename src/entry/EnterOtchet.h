#pragma once
// `EnterOtchet`: the entry of one institution's report for one form, table by table.

#include "data/Settings.h"
#include "entry/EntryStart.h"

#include <QString>

class QWidget;

namespace entry {

// Interactive: the user picks the form, the district and the institution, and may change
// them in the window; otherwise the given ones are used. With `useWorkingYear` the year is
// GLOBYEAR, else `year`. When a given report is deleted, `district` is set to 0 so that the
// caller can drop it from its list. `pickers` stands in for the shell's windows (tests);
// null means the shell's.
void EnterOtchet(dict::Settings& settings, int institution, bool interactive, bool useWorkingYear, int year,
                 int& form, int& district, const QString& formName, const QString& districtName,
                 const QString& institutionName, QWidget* parent = nullptr,
                 const entry::EntryPickers* pickers = nullptr);

} // namespace entry
