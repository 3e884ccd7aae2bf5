#pragma once
// `BrowseSubmitted`: which institutions have submitted a form in the working year. The user
// picks a form, sees every institution with a report in it, opens a report for entry from
// the list, or prints the list.

#include "data/Settings.h"

class QWidget;

namespace entry {

// Runs modally on the caller's thread. `year` is the working year `GLOBYEAR` as the caller
// found it; the list keeps it, whatever the toolbar does meanwhile.
void BrowseSubmitted(dict::Settings& settings, int year, QWidget* parent = nullptr);

} // namespace entry
