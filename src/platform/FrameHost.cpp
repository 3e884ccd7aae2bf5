#include "platform/FrameHost.h"

#include "platform/FitWindow.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWindow>

namespace platform {

namespace {

FrameHost* g_host = nullptr;
QList<QPointer<QDialog>> g_running;
// The depth of the event loops where the code of the frame's procedure runs; -1 without one.
// A handler that a loop of its windows calls runs deeper.
int g_procedureLoop = -1;

int loopDepth()
{
    return QThread::currentThread()->loopLevel();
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
    case QEvent::Close:
        return e->spontaneous(); // the close box; the program's own closing goes through
    default:
        return false;
    }
}

// Eats the user's input to the windows that wait for a modal window, as Qt's modality does,
// without touching the windows around them. A click on a waiting window brings its modal
// window to the front.
//
// The frame holds itself for its own modal windows (FrameHost::blockFrame) and its
// sub-windows stay usable, so nothing of it is eaten here; but a click on the frame outside
// its sub-windows, or the frame's activation other than by a click on one of them (its title
// bar, the keyboard), brings the modal window to the front with the focus, so that Escape
// and Enter reach it.
class InputBlocker : public QObject
{
public:
    void block(QWidget* owner, QDialog* by, bool frame)
    {
        if (m_blocks.isEmpty())
            qApp->installEventFilter(this);
        m_blocks.append({owner, by, frame});
    }

    void release(QDialog* by)
    {
        m_blocks.removeIf([by](const Block& b) { return b.by == by || !b.by || !b.owner; });
        if (m_blocks.isEmpty())
            qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (!object->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(object);
        if (event->type() == QEvent::WindowActivate && widget->isWindow()) {
            if (const Block* b = blockOf(widget); b && b->frame && !pointerOnSubWindow(widget))
                QTimer::singleShot(0, b->by, [this, by = b->by] { bringForward(by); });
            return false;
        }
        if (!isUserInput(event))
            return false;
        const Block* b = blockOf(widget);
        if (!b)
            return false;
        // A second click soon after the first comes as a double click, without a press.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            bringForward(b->by);
        return !b->frame;
    }

private:
    struct Block
    {
        QPointer<QWidget> owner;
        QPointer<QDialog> by;
        bool frame = false;
    };

    // Brings the window that answers first to the front: `by`, or the modal window that
    // `by` itself waits for, and so on.
    void bringForward(QDialog* by) const
    {
        for (const Block* inner = by ? blockOf(by) : nullptr; inner; inner = blockOf(inner->by))
            by = inner->by;
        if (!by || !by->isVisible())
            return;
        by->raise();
        by->activateWindow();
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

    // The innermost block of the modal windows that `w` waits for: on `w` or on a widget
    // around it inside the same window or sub-window.
    const Block* blockOf(QWidget* w) const
    {
        for (; w; w = w->parentWidget()) {
            for (qsizetype i = m_blocks.size() - 1; i >= 0; --i)
                if (m_blocks[i].owner == w && m_blocks[i].by && m_blocks[i].by->isVisible())
                    return &m_blocks[i];
            if (w->isWindow() || qobject_cast<QMdiSubWindow*>(w))
                break;
        }
        return nullptr;
    }

    QList<Block> m_blocks;
};

InputBlocker& blocker()
{
    static InputBlocker* b = new InputBlocker; // lives as long as the application's filters
    return *b;
}

// Blocks the owner for the life of one modal run.
class OwnerBlock
{
public:
    OwnerBlock(FrameHost* host, QWidget* owner, QDialog* dialog)
        : m_host(host), m_frame(owner == host->frameWindow()), m_dialog(dialog)
    {
        if (m_frame)
            m_host->blockFrame(true);
        blocker().block(owner, dialog, m_frame);
        g_running.append(dialog);
    }
    ~OwnerBlock()
    {
        g_running.removeIf([this](const QPointer<QDialog>& d) { return !d || d == m_dialog; });
        if (m_frame && g_host == m_host)
            m_host->blockFrame(false);
        blocker().release(m_dialog);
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

FrameProcedure::FrameProcedure() : m_outer(g_procedureLoop)
{
    g_procedureLoop = loopDepth();
}

FrameProcedure::~FrameProcedure()
{
    g_procedureLoop = m_outer;
}

QWidget* currentWindow()
{
    if (g_procedureLoop >= 0 && g_procedureLoop == loopDepth() && g_host && !g_host->frameClosed() &&
        QThread::currentThread() == qApp->thread())
        return g_host->frameWindow();
    if (QWidget* focus = QApplication::focusWidget())
        return modalOwner(focus);
    if (QWidget* active = QApplication::activeWindow())
        return modalOwner(active);
    for (qsizetype i = g_running.size() - 1; i >= 0; --i)
        if (g_running[i])
            return g_running[i];
    return g_host && !g_host->frameClosed() ? g_host->frameWindow() : nullptr;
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
    if (host->frameClosed())
        return QDialog::Rejected;
    QWidget* owner = ownerOf(dialog);
    QPointer<QDialog> guard(&dialog);
    const OwnerBlock block(host, owner, &dialog);
    dialog.setWindowModality(Qt::NonModal);
    dialog.setResult(0);
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    QObject::connect(&dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    showWindow(dialog, owner->window());
    if (guard && dialog.isVisible())
        loop.exec(QEventLoop::DialogExec);
    return guard ? dialog.result() : int(QDialog::Rejected);
}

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
