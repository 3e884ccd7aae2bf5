#pragma once
// The frame's dispatch table: every menu, menu item, item on the menu bar and toolbar button
// of the frame, in the order the frame shows them, with the procedure each one runs and how.
// The frame builds its menu bar and its toolbar from this table alone, so a menu item and a
// button that run the same procedure cannot drift apart.
//
// An entry whose procedure is not part of the program yet has no target: the frame shows it
// disabled. A procedure gets its target in targetOf() (Dispatch.cpp), one of two kinds:
//
// Modal (RunMode::Modal), on the frame's own table objects. The procedure runs its windows
// with platform::execModal() in place of exec() (platform/FrameHost.h), so they are modal to
// the frame alone and the sub-windows beside it stay usable:
//
//     if (p == QLatin1String("CheckContr2t"))
//         return modal([](ProcedureCall& c) { CheckContr2t(c.settings, c.year, c.parent); });
//
// Modeless (RunMode::Modeless), a window beside the frame: the procedure builds its window and
// returns it without showing it; the frame opens it as a sub-window of its MDI area, lists it
// in "&Настройки", keeps its place in the INI file under the procedure's name and deletes it,
// with the table objects of `c.dictionary`, when it closes. The window keeps the year of the
// call (its own YearFiles) and is the parent of its own modal windows and message boxes:
//
//     if (p == QLatin1String("BrowseContr"))
//         return [](ProcedureCall& c) -> QWidget* { return BrowseContr(c.settings, c.dictionary, c.year); };
//
//     QWidget* BrowseContr(const Settings& s, dict::Dictionary& D, int year)
//     {
//         auto* window = new BrowseContrWindow(SetYearFileNames(s.programFolder, year), D);
//         window->setAttribute(Qt::WA_DeleteOnClose);
//         return window; // a QDialog's done() or the window's close() closes its sub-window
//     }

#include "data/Dictionary.h"
#include "data/Settings.h"

#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace app {

enum class DispatchPlace {
    Menu,       // a menu of the menu bar; the items after it belong to it
    MenuItem,   // an item of the last menu
    BarItem,    // an item on the menu bar itself
    ToolButton, // a toolbar button; `text` is its tool tip
};

enum class RunMode {
    Modal,    // on the frame, which waits until the procedure returns
    Modeless, // a window of its own beside the frame, with its own table objects
};

// Items that the frame carries out itself.
enum class StandardAction { None, PrintSetup, Exit };

// What a procedure gets when it is started from the frame.
struct ProcedureCall
{
    dict::Settings& settings;
    dict::Dictionary& dictionary; // the frame's for a modal run, the window's own otherwise
    int year;                     // the working year at the moment of the call: the run's own copy
    QWidget* parent;              // the frame
};

// Modal: runs the procedure to its end and returns nullptr, or returns the window for the
// frame to run modally. Modeless: returns the window the procedure opened (nullptr when it
// ended at once); the frame keeps the window's table objects alive as long as the window.
using DispatchTarget = std::function<QWidget*(ProcedureCall&)>;

struct DispatchEntry
{
    DispatchPlace place = DispatchPlace::MenuItem;
    QString useName;   // "?ВВОДОТЧЕТОВВВОДОТЧЕТОВ"
    QString text;      // exactly as shown
    QString procedure; // the procedure it runs; empty for menus
    QString arguments; // fixed arguments of the call, "(0, 1)"
    RunMode mode = RunMode::Modal;
    DispatchTarget target;
    StandardAction standard = StandardAction::None;
    QString statusTip;
    bool windowList = false;     // the menu also lists the open child windows
    bool singleInstance = false; // one window of the procedure at a time (key rebuilding)
    bool textButton = false;     // a toolbar button that shows its text instead of an icon

    bool available() const { return bool(target) || standard != StandardAction::None; }
};

// The frame's table, with the targets of every procedure the program has.
std::vector<DispatchEntry> dispatchTable();
// nullptr when there is no entry of that use name.
const DispatchEntry* findEntry(const std::vector<DispatchEntry>& table, const QString& useName);
DispatchEntry* findEntry(std::vector<DispatchEntry>& table, const QString& useName);

// The sibling program "dumaz" of the program folder: "dumaz" where it is there (the name it
// has outside Windows), else "dumaz.exe".
QString dumazProgram(const QString& programFolder);
// Starts it without waiting; a missing program is the launcher's message.
bool startDumaz(const QString& programFolder);

} // namespace app
