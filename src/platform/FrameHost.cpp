#include "platform/FrameHost.h"

#include "platform/FitWindow.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

namespace {

FrameHost* g_host = nullptr;
QList<QPointer<QDialog>> g_running;

// The windows whose code runs now, the innermost last (EventHandling, OwnedBy), each with the
// depth of the event loop that its code runs in: a handler that a run's loop calls runs deeper.
struct Handler
{
    QPointer<QWidget> window;
    int loop = 0;
    bool closing = false; // the handler is the window's own close
};
std::vector<Handler> g_handlers;

int loopDepth()
{
    return QThread::currentThread()->loopLevel();
}

bool onGuiThread()
{
    return qApp && QThread::currentThread() == qApp->thread();
}

// The window whose code handles an event of `receiver`: the window it stands in; for an action
// (its shortcut, its menu item), the window of the widgets it is shown in; for a popup (a menu,
// the list of a combo box), the window it opens from.
QWidget* handlerWindow(QObject* receiver)
{
    QObject* o = receiver;
    if (auto* action = qobject_cast<QAction*>(o)) {
        const QList<QObject*> places = action->associatedObjects();
        const auto widget =
            std::find_if(places.begin(), places.end(), [](const QObject* p) { return p->isWidgetType(); });
        o = widget != places.end() ? *widget : action->parent();
    }
    while (o && !o->isWidgetType())
        o = o->parent();
    for (QWidget* w = modalOwner(static_cast<QWidget*>(o)); w; w = modalOwner(w->parentWidget()))
        if (w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip)
            return w;
    return nullptr;
}

void markHandler(QWidget* window, bool closing = false)
{
    g_handlers.push_back({window, loopDepth(), closing});
}

// The window's own close runs and waits in a run (its question): Qt counts a window that closes
// already as closed, and a second close by the window system would take its native window down
// under that code.
bool closesNow(const QWidget* window)
{
    return window && std::any_of(g_handlers.begin(), g_handlers.end(),
                                 [window](const Handler& h) { return h.closing && h.window == window; });
}

QWidget* widgetOf(const QWindow* window)
{
    const QWidgetList all = QApplication::topLevelWidgets();
    const auto it = std::find_if(all.begin(), all.end(), [window](QWidget* w) {
        return w->testAttribute(Qt::WA_WState_Created) && w->windowHandle() == window;
    });
    return it != all.end() ? *it : nullptr;
}

// The windows whose code waits under a run that begins now: every handler on the stack, but
// `run` itself and the frame, which holds itself for its own windows only.
QList<QPointer<QWidget>> waitingHandlers(const QWidget* run)
{
    QList<QPointer<QWidget>> out;
    for (const Handler& h : g_handlers)
        if (h.window && h.window != run && !(g_host && h.window == g_host->frameWindow()) &&
            !out.contains(h.window))
            out.append(h.window);
    return out;
}

bool isUserInput(const QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

// Eats the user's input to the windows that wait for a modal window, as Qt's modality does,
// without touching the windows around them. A click on a waiting window brings its modal
// window to the front.
//
// A window whose code waits in a modal run must outlive that run: deleted inside the run's
// loop, it would take the objects of that code with it (the modal window on its stack among
// them). So no close reaches a waiting window (its close box, its title-bar menu, its shortcut,
// a close of all sub-windows), none of its shortcuts fires, and a deferred delete of it, or of a
// widget around it or around its modal window, waits until the run is over. The frame's own
// closing closes the modal windows first, and then the windows that waited for them.
//
// A run waits from the start of its loop until the loop returns. Answered while a later run
// still waits (a loop above its own), it waits for that run's window: a click on its window
// brings that one forward.
//
// The frame holds itself for its own modal windows (FrameHost::blockFrame) and its
// sub-windows stay usable, so nothing of it is eaten here; but a click on the frame outside
// its sub-windows, or the frame's activation other than by a click on one of them (its title
// bar, the keyboard), brings the modal window to the front with the focus, so that Escape
// and Enter reach it.
class InputBlocker : public QObject
{
public:
    void block(QWidget* owner, QDialog* by, bool work)
    {
        if (m_blocks.isEmpty())
            qApp->installEventFilter(this);
        m_blocks.append({owner, by, work, waitingHandlers(by)});
    }

    bool empty() const { return m_blocks.isEmpty(); }

    // The window that the run of `by` holds, as it was when the run began.
    QWidget* ownerOfRun(const QDialog* by) const
    {
        for (const Block& b : m_blocks)
            if (b.by == by)
                return b.owner;
        return nullptr;
    }

    // The window whose code waits for the long work on `worker`.
    QWidget* windowOfWork(const QThread* worker) const
    {
        for (const Block& b : m_blocks)
            if (b.work && b.worker == worker && b.by)
                return b.owner;
        return nullptr;
    }

    void setWorker(QDialog* by, const QThread* worker)
    {
        for (Block& b : m_blocks)
            if (b.by == by)
                b.worker = worker;
    }

    // Why the frame may not close now (frameCloseRefusal()).
    QString closeRefusal() const
    {
        // A work whose thread has ended waits no more: only the runs opened inside its run keep
        // its window's code from returning, and the close unwinds those.
        for (const Block& b : m_blocks)
            if (b.work && b.by && (!b.worker || b.worker->isRunning())) {
                const QString work = nameOf(*b.by);
                const QString window = b.owner ? nameOf(*b.owner) : QString();
                return QStringLiteral("Программа не закрыта: в окне \"%1\" идет работа \"%2\".|Дождитесь ее "
                                      "окончания или остановите ее кнопкой \"Прервать\".")
                    .arg(window.isEmpty() ? work : window, work);
            }
        for (qsizetype i = m_blocks.size() - 1; i >= 0; --i)
            if (const QDialog* box = m_blocks[i].by;
                qobject_cast<const QMessageBox*>(box) && box->isVisible())
                return QStringLiteral(
                           "Программа не закрыта: окно \"%1\" ждет ответа.|Ответьте на него, затем "
                           "закройте программу.")
                    .arg(nameOf(*box));
        return {};
    }

    void release(QDialog* by)
    {
        m_blocks.removeIf([by](const Block& b) { return b.by == by || !b.by || !b.owner; });
        // The deletes put off for the run: posted again, since deleteLater() may ignore a second
        // call.
        const QList<QPointer<QObject>> postponed = std::exchange(m_postponed, {});
        for (const QPointer<QObject>& o : postponed) {
            if (o && holdsRun(o))
                m_postponed.append(o);
            else if (o)
                QCoreApplication::postEvent(o, new QDeferredDeleteEvent);
        }
        if (m_blocks.isEmpty())
            qApp->removeEventFilter(this);
    }

    // Where a run was answered while a later run still waits, brings the window that it now
    // waits for forward with the focus: the user has a window to answer, not only ones that wait.
    void bringAnsweredForward()
    {
        if (const QPointer<QDialog> front = answeredWaitsFor())
            QTimer::singleShot(0, front, [front] {
                front->raise();
                front->activateWindow();
            });
    }

    // What a run that was answered waits for, for the frame's status line; empty when none
    // waits.
    QString waiting() const
    {
        const QDialog* front = answeredWaitsFor();
        return front ? QStringLiteral("Процедура продолжится после закрытия окна \"%1\"").arg(nameOf(*front))
                     : QString();
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::DeferredDelete && holdsRun(object)) {
            m_postponed.append(object);
            return true;
        }
        if (event->type() == QEvent::Close && object->isWindowType() &&
            closesNow(widgetOf(static_cast<QWindow*>(object)))) {
            event->ignore(); // its first close goes on
            return true;
        }
        if (!object->isWidgetType())
            return event->type() == QEvent::Shortcut && firesInWaiting(object);
        auto* widget = static_cast<QWidget*>(object);
        if (event->type() == QEvent::WindowActivate && widget->isWindow()) {
            if (const Waiting w = waitingOf(widget); w.block && w.frame() && !pointerOnSubWindow(widget))
                QTimer::singleShot(0, w.block->by, [this, by = w.block->by] { bringForward(by); });
            return false;
        }
        const bool close = event->type() == QEvent::Close;
        if (!close && !isUserInput(event))
            return false;
        const Waiting w = waitingOf(widget);
        if (!w.block)
            return false;
        // A second click soon after the first comes as a double click, without a press.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            bringForward(w.block->by);
        if (w.frame())
            return false;
        if (event->type() == QEvent::KeyPress && typesSomething(static_cast<QKeyEvent*>(event)))
            bringForward(w.block->by); // the user sees what the key waits for
        if (close)
            event->ignore(); // refused
        else if (event->type() == QEvent::ShortcutOverride)
            event->accept(); // taken: no shortcut fires for the key, which is eaten next
        return true;
    }

private:
    struct Block
    {
        QPointer<QWidget> owner;
        QPointer<QDialog> by;
        // The run of a long work, `by` its progress window: it waits until the work ends, also
        // while that window is not shown yet, and it is never answered.
        bool work = false;
        // The windows whose code waits under the run besides its owner: their handlers are on the
        // stack below its loop.
        QList<QPointer<QWidget>> held;
        const QThread* worker = nullptr;
    };

    // A window that waits, and the innermost run that it waits for.
    struct Waiting
    {
        const Block* block = nullptr;
        const QWidget* window = nullptr;
        // The frame holds itself for its own runs (FrameHost::blockFrame): nothing of it is eaten.
        bool frame() const { return g_host && window == g_host->frameWindow(); }
    };

    // A key that types or does something, not a modifier pressed alone (the start of Ctrl+W).
    static bool typesSomething(const QKeyEvent* key)
    {
        switch (key->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
            return false;
        default:
            return !key->isAutoRepeat();
        }
    }

    // Brings the window that answers first for `by` to the front.
    void bringForward(QDialog* by) const
    {
        QDialog* front = by ? answering(by) : nullptr;
        if (!front)
            return;
        front->raise();
        front->activateWindow();
    }

    // The window that answers first for the run of `by`: `by`, or the modal window that `by`
    // itself waits for, and so on; once `by` is answered, the window of the later run that
    // its run waits for. Nullptr when nothing is shown to answer.
    QDialog* answering(QDialog* by) const
    {
        for (qsizetype step = 0; by && step <= m_blocks.size(); ++step) {
            if (!by->isVisible())
                by = laterShown(by);
            else if (const Waiting inner = waitingOf(by); inner.block)
                by = inner.block->by;
            else
                return by;
        }
        return nullptr;
    }

    // The window that the first run answered while a later one still waits now waits for;
    // nullptr when none.
    QDialog* answeredWaitsFor() const
    {
        for (const Block& b : m_blocks)
            if (b.by && !b.work && !b.by->isVisible())
                if (QDialog* front = answering(b.by))
                    return front;
        return nullptr;
    }

    // The innermost shown window of the runs begun after that of `by`.
    QDialog* laterShown(const QDialog* by) const
    {
        qsizetype run = m_blocks.size();
        while (run > 0 && m_blocks[run - 1].by != by)
            --run;
        for (qsizetype i = m_blocks.size() - 1; run > 0 && i >= run; --i)
            if (m_blocks[i].by && m_blocks[i].by->isVisible())
                return m_blocks[i].by;
        return nullptr;
    }

    // The run still waits: its window is shown, or its work runs, or a later run's (its loop
    // returns after theirs).
    bool waits(qsizetype run) const
    {
        for (qsizetype i = run; i < m_blocks.size(); ++i)
            if (m_blocks[i].by && (m_blocks[i].work || m_blocks[i].by->isVisible()))
                return true;
        return false;
    }

    static QString nameOf(const QWidget& window)
    {
        if (!window.windowTitle().trimmed().isEmpty())
            return window.windowTitle().trimmed();
        const auto* box = qobject_cast<const QMessageBox*>(&window);
        return box ? box->text().section(QLatin1Char('\n'), 0, 0).trimmed() : QString();
    }

    // `object` is a window that waits for a run or a widget around it or around the run's modal
    // window: its delete would end the code that waits in the run.
    bool holdsRun(const QObject* object) const
    {
        auto around = [object](const QObject* o) {
            for (; o; o = o->parent())
                if (o == object)
                    return true;
            return false;
        };
        for (const Block& b : m_blocks) {
            if (around(b.owner) || (b.by && around(b.by->parent())))
                return true;
            for (const QPointer<QWidget>& h : b.held)
                if (around(h))
                    return true;
        }
        return false;
    }

    // A shortcut that an action or a shortcut object of a waiting window gets.
    bool firesInWaiting(const QObject* object) const
    {
        const auto* action = qobject_cast<const QAction*>(object);
        const QList<QObject*> places =
            action ? action->associatedObjects() : QList<QObject*>{object->parent()};
        for (QObject* place : places)
            if (place && place->isWidgetType())
                if (const Waiting w = waitingOf(static_cast<QWidget*>(place)); w.block && !w.frame())
                    return true;
        return false;
    }

    // The pointer stands on a sub-window of `window`, where the area shows it.
    static bool pointerOnSubWindow(QWidget* window)
    {
        const QPoint at = QCursor::pos();
        for (const QMdiSubWindow* sub : window->findChildren<QMdiSubWindow*>()) {
            const QWidget* area = sub->mdiArea() ? sub->mdiArea()->viewport() : nullptr;
            if (sub->isVisible() && area && sub->rect().contains(sub->mapFromGlobal(at)) &&
                area->rect().contains(area->mapFromGlobal(at)))
                return true;
        }
        return false;
    }

    // The window that `w` stands in, or one around it inside the same window or sub-window, that
    // waits, with the innermost run it waits for: a run it owns or whose loop lies above its code.
    Waiting waitingOf(QWidget* w) const
    {
        for (; w; w = w->parentWidget()) {
            for (qsizetype i = m_blocks.size() - 1; i >= 0; --i)
                if ((m_blocks[i].owner == w || m_blocks[i].held.contains(w)) && waits(i))
                    return {&m_blocks[i], w};
            if (w->isWindow() || qobject_cast<QMdiSubWindow*>(w))
                break;
        }
        return {};
    }

    QList<Block> m_blocks; // in the order the runs began: the loop of each lies above those before
    QList<QPointer<QObject>> m_postponed;
};

InputBlocker& blocker()
{
    static InputBlocker* b = new InputBlocker; // lives as long as the application's filters
    return *b;
}

// Says in the frame's status line what a run that was answered waits for, or nothing.
void showWaiting()
{
    if (g_host)
        g_host->showWaiting(blocker().waiting());
}

// Blocks the owner, and the windows whose code waits under the run, for the life of one modal
// run or long work.
class OwnerBlock
{
public:
    OwnerBlock(FrameHost* host, QWidget* owner, QDialog* dialog, bool work = false)
        : m_host(host), m_frame(owner == host->frameWindow()), m_dialog(dialog)
    {
        if (m_frame)
            m_host->blockFrame(true);
        blocker().block(owner, dialog, work);
        if (!work) // a progress window is no modal window to answer, for the frame or its tests
            g_running.append(dialog);
    }
    ~OwnerBlock()
    {
        g_running.removeIf([this](const QPointer<QDialog>& d) { return !d || d == m_dialog; });
        if (m_frame && g_host == m_host)
            m_host->blockFrame(false);
        blocker().release(m_dialog);
        blocker().bringAnsweredForward();
        showWaiting();
        if (g_host == m_host)
            QTimer::singleShot(0, m_host->frameWindow(), [host = m_host] {
                if (g_host == host)
                    host->runEnded();
            });
    }
    OwnerBlock(const OwnerBlock&) = delete;
    OwnerBlock& operator=(const OwnerBlock&) = delete;

private:
    FrameHost* m_host;
    bool m_frame;
    QDialog* m_dialog;
};

QWidget* anchorOf(QDialog& dialog)
{
    if (QWidget* parent = dialog.parentWidget())
        return parent;
    return currentWindow();
}

} // namespace

void setFrameHost(FrameHost* host)
{
    g_host = host;
}

FrameHost* frameHost()
{
    return g_host;
}

EventHandling::EventHandling(QObject* receiver, const QEvent* event)
{
    if (!onGuiThread())
        return;
    if (QWidget* window = handlerWindow(receiver)) {
        markHandler(window, event->type() == QEvent::Close && receiver == window);
        m_marked = true;
    }
}

EventHandling::~EventHandling()
{
    if (m_marked)
        g_handlers.pop_back();
}

OwnedBy::OwnedBy(QWidget* owner)
{
    if (owner && onGuiThread()) {
        markHandler(owner);
        m_marked = true;
    }
}

OwnedBy::~OwnedBy()
{
    if (m_marked)
        g_handlers.pop_back();
}

FrameProcedure::FrameProcedure() : OwnedBy(g_host ? g_host->frameWindow() : nullptr) {}

QWidget* currentWindow()
{
    if (onGuiThread()) {
        // The innermost window whose code runs in this loop and that the user still sees.
        const int loop = loopDepth();
        for (auto it = g_handlers.rbegin(); it != g_handlers.rend() && it->loop >= loop; ++it)
            if (QWidget* w = it->window;
                w && w->isVisible() && !(g_host && w == g_host->frameWindow() && g_host->frameClosed()))
                return w;
    }
    // No handler of a window runs in this loop: code that a plain timer or a call posted from
    // outside any window runs (a test's driver among them). The user works where the focus is.
    if (QWidget* focus = QApplication::focusWidget())
        return modalOwner(focus);
    if (QWidget* active = QApplication::activeWindow())
        return modalOwner(active);
    for (qsizetype i = g_running.size() - 1; i >= 0; --i)
        if (g_running[i])
            return g_running[i];
    return g_host && !g_host->frameClosed() ? g_host->frameWindow() : nullptr;
}

QString frameCloseRefusal()
{
    return blocker().closeRefusal();
}

bool runsActive()
{
    return !blocker().empty();
}

bool windowCodeWaits()
{
    const int loop = loopDepth();
    return std::any_of(g_handlers.begin(), g_handlers.end(), [loop](const Handler& h) {
        return h.window && h.loop < loop && !(g_host && h.window == g_host->frameWindow());
    });
}

QWidget* windowOfWork(const QThread* worker)
{
    return blocker().windowOfWork(worker);
}

void showWindow(QWidget& window, QWidget* over)
{
    if (window.isWindow() && over && over != &window && over->windowHandle()) {
        // Named before the window maps: the window manager keeps the window above `over`
        // whatever the user clicks, also where Qt only names its hidden group leader.
        window.winId();
        if (QWindow* handle = window.windowHandle())
            handle->setTransientParent(over->windowHandle());
    }
    fitWindow(window, over);
    window.show();
    window.raise();
    window.activateWindow();
}

QWidget* ownerOf(QDialog& dialog)
{
    // Once it runs, whatever has the focus since: a window without a parent of its own would go
    // by it otherwise.
    if (QWidget* running = blocker().ownerOfRun(&dialog))
        return running;
    QWidget* owner = modalOwner(anchorOf(dialog));
    if ((!owner || owner == &dialog) && g_host && !g_host->frameClosed())
        owner = g_host->frameWindow();
    return owner == &dialog ? nullptr : owner;
}

QWidget* modalOwner(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (w->isWindow() || qobject_cast<QMdiSubWindow*>(w))
            return w;
    return nullptr;
}

int execModal(QDialog& dialog)
{
    FrameHost* host = g_host;
    if (!host)
        return dialog.exec();
    // A procedure that goes on while the frame closes asks its boxes still, but opens no other
    // window: the user closed it.
    if (host->frameClosed() || (host->frameClosing() && !qobject_cast<QMessageBox*>(&dialog)))
        return QDialog::Rejected;
    QWidget* owner = ownerOf(dialog);
    QPointer<QDialog> guard(&dialog);
    const OwnerBlock block(host, owner, &dialog);
    dialog.setWindowModality(Qt::NonModal);
    dialog.setResult(0);
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    QObject::connect(&dialog, &QDialog::finished, &loop, [] {
        // Its loop returns only after those above it: the user answers theirs first.
        blocker().bringAnsweredForward();
        showWaiting();
    });
    QObject::connect(&dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    showWindow(dialog, owner->window());
    showWaiting();
    if (guard && dialog.isVisible())
        loop.exec(QEventLoop::DialogExec);
    return guard ? dialog.result() : int(QDialog::Rejected);
}

struct WorkRun::Held
{
    OwnerBlock block;
};

WorkRun::WorkRun(QDialog& progress, const QThread* worker)
{
    if (g_host && !g_host->frameClosed())
        if (QWidget* owner = ownerOf(progress)) {
            m_held.reset(new Held{OwnerBlock(g_host, owner, &progress, true)});
            blocker().setWorker(&progress, worker);
        }
}

WorkRun::~WorkRun() = default;

QString chooseFolder(QWidget* parent, const QString& title, const QString& start)
{
    // Qt's own getExistingDirectory runs with Qt's window modality and would block every
    // sub-window of the frame.
    QFileDialog dialog(parent, title, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (execModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QList<QDialog*> modalWindows()
{
    QList<QDialog*> out;
    for (const QPointer<QDialog>& d : g_running)
        if (d)
            out.append(d.data());
    return out;
}

} // namespace platform
