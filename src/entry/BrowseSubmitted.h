#pragma once
// `BrowseSubmitted`: which institutions have submitted a form in the working year. The user
// picks a form, sees every institution with a report in it, opens a report for entry from
// the list, or prints the list.

#include "data/Settings.h"

class QWidget;

// Runs modally on the caller's thread; the year is the working year `GLOBYEAR` when it
// starts.
void BrowseSubmitted(Settings& settings, QWidget* parent = nullptr);
