#pragma once
// What the walk checks: after every step, the windows (checkWindows); at its end, the
// installation (editLocks, damagedTables).

#include <QSet>
#include <QString>
#include <QStringList>

namespace app {
class MainFrame;
}

namespace explore {

// Empty while the windows keep the rules, else what is wrong:
//  - the frame is grey (its menu bar or toolbar off) only while a modal window or a long work
//    of its own runs, and grey whenever a modal window of its own is shown;
//  - every modal window and progress window shown stands over (is transient for) an open
//    window, and the window it belongs to is open.
QString checkWindows(app::MainFrame& frame);

// The record numbers of the edit locks (WWOD) in the program folder.
QSet<qint64> editLocks(const QString& programFolder);

// The table files below `folder` that fail SQLite's integrity check, or that were left with a
// journal of an unfinished write; each with what is wrong.
QStringList damagedTables(const QString& folder);

} // namespace explore
