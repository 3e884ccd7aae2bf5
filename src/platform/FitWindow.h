#pragma once
// The one rule for the size and place of every window the program opens: no window is larger
// than the room it has, a top-level window (its decoration included) the free area of the
// screen it opens on, a sub-window the viewport of its MDI area, and it stands wholly inside
// that room. A window keeps the size it asks for where the room allows it. One whose content
// cannot shrink that far gets its content put into a scroll area inside it, so that every
// part of it, every button included, can still be reached.
//
// The frame applies it to every window it shows (showWindow, its sub-windows); the window is
// fitted again whenever the program resizes or moves it (a window that grows with its
// content), while what the user does with it is left alone.

class QWidget;

namespace platform {

// Fits `window`, a top-level window or a QMdiSubWindow, now and from then on. `over` is the
// window it opens over: its screen and the window manager's decoration count before `window`
// is shown.
void fitWindow(QWidget& window, QWidget* over = nullptr);

} // namespace platform
