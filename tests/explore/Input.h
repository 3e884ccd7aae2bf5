#pragma once
// What a user does with the mouse and the keyboard, as events through the application's
// notify (so the program's own filters and rules apply) or, for a window's close box, as the
// window manager asks. Each event of a sequence goes out only while its receiver still lives:
// a press may open a modal window whose loop runs the rest of the walk, and the window may be
// gone when that loop returns.

#include <QPoint>
#include <Qt>

class QWidget;

namespace explore {

// Press and release of the left button at `at` (the widget's own coordinates).
void click(QWidget* widget, QPoint at);
// Press, release, double click and release at `at`.
void doubleClick(QWidget* widget, QPoint at);
// Press and release of a key, as typed into `widget` (shortcuts first, as Qt does).
void key(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Ctrl+Tab with the Ctrl key held and let go afterwards, as the MDI area's window switch wants.
void ctrlTab(QWidget* widget);
// The close box of a window: a sub-window closes itself; a top-level window is asked as the
// window manager asks it (a close event to its native window).
void closeBox(QWidget* window);
// A click on the title bar of a window: a sub-window is pressed there; a top-level window is
// raised and activated, as the window manager does it.
void clickTitle(QWidget* window);

} // namespace explore
