#pragma once
// `EnterOtchetStroka`: correcting single rows of a report, each written as soon as it is
// confirmed with F2.

#include "data/Settings.h"
#include "entry/EntryStart.h"

class QWidget;

namespace entry {

// The year is GLOBYEAR clamped to the year folders, as in the report entry. `pickers` stands
// in for the shell's windows (tests); null means the shell's.
void EnterOtchetStroka(dict::Settings& settings, QWidget* parent = nullptr,
                       const entry::EntryPickers* pickers = nullptr);

} // namespace entry
