#include "platform/FrameHost.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QMdiSubWindow>
#include <QPointer>

namespace platform {

namespace {

FrameHost* g_host = nullptr;
QList<QPointer<QDialog>> g_running;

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
class InputBlocker : public QObject
{
public:
    void block(QWidget* owner, QDialog* by)
    {
        if (m_blocks.isEmpty())
            qApp->installEventFilter(this);
        m_blocks.append({owner, by});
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
        if (!object->isWidgetType() || !isUserInput(event))
            return false;
        QDialog* by = blockerOf(static_cast<QWidget*>(object));
        if (!by)
            return false;
        if (event->type() == QEvent::MouseButtonPress) {
            by->raise();
            by->activateWindow();
        }
        return true;
    }

private:
    struct Block
    {
        QPointer<QWidget> owner;
        QPointer<QDialog> by;
    };

    // The modal window that `w` waits for: a block on `w` or on a widget around it inside
    // the same window.
    QDialog* blockerOf(QWidget* w) const
    {
        for (; w; w = w->parentWidget()) {
            for (const Block& b : m_blocks)
                if (b.owner == w && b.by)
                    return b.by;
            if (w->isWindow())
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
        else
            blocker().block(owner, dialog);
        g_running.append(dialog);
    }
    ~OwnerBlock()
    {
        g_running.removeIf([this](const QPointer<QDialog>& d) { return !d || d == m_dialog; });
        if (m_frame && g_host == m_host)
            m_host->blockFrame(false);
        else if (!m_frame)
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
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    for (qsizetype i = g_running.size() - 1; i >= 0; --i)
        if (g_running[i])
            return g_running[i];
    return nullptr;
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
    QWidget* owner = modalOwner(anchorOf(dialog));
    if (!owner || owner == &dialog)
        owner = host->frameWindow();

    QPointer<QDialog> guard(&dialog);
    const OwnerBlock block(host, owner, &dialog);
    dialog.setWindowModality(Qt::NonModal);
    dialog.setResult(0);
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    QObject::connect(&dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    dialog.show();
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
