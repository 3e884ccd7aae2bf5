#pragma once
// The frame that the windows of the procedures live in, and how a procedure runs a window
// modally inside it.
//
// Qt's window modality cannot say "modal to the frame alone": a modal window blocks its
// parent window with every widget inside it, and the windows of the procedures that stand
// beside the frame are sub-windows of its MDI area, widgets inside the frame. So a modal
// window here runs in a loop of its own and blocks the one window it belongs to itself:
//   - the frame: its menu bar and toolbar are off until the window is done, so no second
//     modal procedure starts, while the sub-windows stay usable;
//   - a sub-window of the frame: only that sub-window waits;
//   - another modal window (a pick list over the report entry): that window waits.
// Without a frame (tests of one window, a program without an MDI area) it is QDialog::exec().
//
// A modal window, wherever a procedure would call exec():
//
//     BrowseSubmittedWindow window(entries, openReport, parent);
//     if (platform::execModal(window) != QDialog::Accepted)
//         return;
//
// The window belongs to the window (or sub-window) that its parent stands in; a window
// without a parent belongs to the window whose code opens it: the window whose event handler
// runs (EventHandling), also for the second and later boxes of one handler, whatever has the
// focus; one that a procedure of the frame's menu or toolbar opens belongs to the frame
// (FrameProcedure). The window stands above the window it belongs to and has the focus when it
// opens. Keep the window on the stack or owned by the caller, as with exec(): it is shown, and
// hidden when it is done.
//
// While a window's code waits in a run (its handler is on the stack under the run's loop),
// nothing closes it (its close box, its title-bar menu, its shortcut, a close of all
// sub-windows), none of its shortcuts fires, it is not deleted, and a click or a key in it
// brings the run's window forward: its code goes on only once the run returns. The runs' loops
// nest, so a modal window answered while one opened after it still waits returns after that
// one; that later window is then brought forward with the focus and the frame's status line
// names it.
//
// A modeless window: a procedure that stands beside the frame returns its window from its
// dispatch target (app/Dispatch.h) and the frame opens it as a sub-window.

#include <QList>
#include <QPointer>

#include <memory>

class QDialog;
class QEvent;
class QObject;
class QString;
class QThread;
class QWidget;

namespace platform {

class FrameHost
{
public:
    virtual ~FrameHost() = default;
    virtual QWidget* frameWindow() = 0;
    // Turns the frame's own controls off while a modal window of the frame runs; the calls
    // nest, the controls come back with the last `false`.
    virtual void blockFrame(bool on) = 0;
    // True once the frame has closed: a procedure that goes on after its window was closed
    // with the frame opens no further window.
    virtual bool frameClosed() const = 0;
    // Says in the frame's status line what a procedure waits for; empty: nothing.
    virtual void showWaiting(const QString& text) = 0;
    // True while the frame's close unwinds the runs that it closed: a window other than a box
    // that a procedure opens meanwhile is not shown (it is answered as closed), a box is.
    virtual bool frameClosing() const { return false; }
    // Told after each modal run or long work is over, from the event loop once the code that
    // waited for it has gone on.
    virtual void runEnded() {}
};

// Marks the handling of one event by `receiver`, made by the application's notify for every
// event (app::GuardedApplication): while it lives, the window that `receiver` stands in (its
// sub-window of the frame or its top-level window; for a popup or an action, the window it
// opens from) is the window whose code runs. GUI thread; elsewhere it does nothing.
class EventHandling
{
public:
    EventHandling(QObject* receiver, const QEvent* event);
    ~EventHandling();
    EventHandling(const EventHandling&) = delete;
    EventHandling& operator=(const EventHandling&) = delete;

private:
    bool m_marked = false;
};

// Marks a stretch of code of a window where no event of its own is handled (the designer's
// result before its run, a worker's box): while it lives, a window that this code opens without
// a parent belongs to `owner`, and `owner` is held as the window whose code waits in the runs
// opened meanwhile; the windows that the event loops of those runs open (a button of a
// sub-window beside them, of one of its own windows) belong where they would. GUI thread only.
//
//     const platform::OwnedBy boxes(&result); // its box waits over it, before its own run
//     platform::message(QStringLiteral("..."));
class OwnedBy
{
public:
    explicit OwnedBy(QWidget* owner);
    ~OwnedBy();
    OwnedBy(const OwnedBy&) = delete;
    OwnedBy& operator=(const OwnedBy&) = delete;

private:
    bool m_marked = false;
};

// Marks the run of a procedure that the frame's menu or toolbar started: its windows belong to
// the frame (OwnedBy).
class FrameProcedure : public OwnedBy
{
public:
    FrameProcedure();
};

// The program's frame, set by the frame itself; nullptr when there is none.
void setFrameHost(FrameHost* host);
FrameHost* frameHost();

// Runs the dialog until it is done and returns its result, as QDialog::exec() does; a
// dialog deleted meanwhile gives QDialog::Rejected. GUI thread only.
int execModal(QDialog& dialog);

// Marks the run of a window's long work (platform/WorkerRun.h) on `worker`, whose progress
// window is `progress`: while it lives, the window that `progress` belongs to waits for the work
// as for a modal window, from the start, before the progress window comes up, to the end, and so
// do the windows whose code waits for it. No close reaches them and they take no input; the
// progress window's own button still answers. The boxes that the work asks for belong to the
// window (windowOfWork). GUI thread only.
class WorkRun
{
public:
    WorkRun(QDialog& progress, const QThread* worker);
    ~WorkRun();
    WorkRun(const WorkRun&) = delete;
    WorkRun& operator=(const WorkRun&) = delete;

private:
    struct Held;
    std::unique_ptr<Held> m_held;
};

// The window whose long work runs on `worker`; nullptr when none. GUI thread.
QWidget* windowOfWork(const QThread* worker);

// Asks for a folder in a folder dialog run through execModal, so that only the window of
// `parent` waits; empty when the user cancels.
QString chooseFolder(QWidget* parent, const QString& title, const QString& start = {});

// The modal windows that run in execModal now, the outermost first.
QList<QDialog*> modalWindows();

// The window (or sub-window) that the dialog belongs to and execModal runs it over: while it
// runs, the one its run holds; else that of its parent, else currentWindow()'s, else the frame;
// nullptr without any.
QWidget* ownerOf(QDialog& dialog);

// The window that `widget` stands in for modality: its sub-window of the frame, or its
// top-level window; nullptr for nullptr.
QWidget* modalOwner(QWidget* widget);

// The window whose code runs now, for modality: the window of the innermost event handler or
// OwnedBy of the event loop that runs now (the frame for a FrameProcedure); where no handler of
// a window runs in this loop (code that a plain timer or a posted call runs), the one that holds
// the keyboard focus or is active, else the innermost modal window running, else the frame;
// nullptr without any. A window without a parent of its own belongs to it.
QWidget* currentWindow();

// Why the frame may not close now, in words for the user; empty when it may. It may not while
// a window's long work runs (it names the work, to wait for or to stop with "Прервать") or
// while a box waits for the user's answer (which closing it would give for him). GUI thread.
QString frameCloseRefusal();

// True while a modal window or a window's long work runs.
bool runsActive();

// True while the code of a window other than the frame waits in an event loop below the one that
// runs now, modal or not (a wait for a program that opens a document): the window must outlive it.
bool windowCodeWaits();

// Shows a top-level window over `over`, the window it belongs to, which becomes its transient
// parent (so that no window manager hides it behind `over`), fitted to the screen
// (platform/FitWindow.h), and gives it the focus.
void showWindow(QWidget& window, QWidget* over);

} // namespace platform
