#pragma once
// The program body: what exists before the main frame opens, in which order it is made,
// and how the run ends.

#include "data/Dictionary.h"
#include "data/Settings.h"
#include "platform/DesktopDrag.h"
#include "platform/IniStore.h"

#include <functional>
#include <memory>

namespace app {

// What the program body hands to the main frame.
struct ProgramContext
{
    dict::Settings settings;
    platform::IniStore* ini = nullptr;
    dict::Dictionary* dictionary = nullptr; // the frame's own table objects
};

using MainProcedure = std::function<void(ProgramContext&)>;

// Runs the body in the program folder: help file name, the INI file "kelvaro.INI", the frame's
// dictionary, the full-window-drag switch off for the run (and back on at the end, also when
// the frame ends with an exception), then `runMain`; the INI file is written out at the end.
void RunProgram(const QString& programFolder, platform::DesktopDrag& desktop, const MainProcedure& runMain);

} // namespace app
