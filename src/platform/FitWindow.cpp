#include "platform/FitWindow.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace platform {

namespace {

const char* const ScrolledMark = "kelvaroScrolled";

// The decoration that the window manager draws around a top-level window: that of a window
// on the screen (the window itself once it is decorated, else the one it opens over, whose
// window manager is the same), else a guess from the style's own title bar.
QMargins decorationOf(const QWidget& window, const QWidget* over)
{
    for (const QWidget* w : {&window, over}) {
        if (!w || !w->isWindow() || !w->isVisible())
            continue;
        const QRect inner = w->geometry();
        const QRect outer = w->frameGeometry();
        if (outer != inner)
            return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom()};
    }
    const QStyle* style = window.style();
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &window);
    return {border, style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window), border, border};
}

// `outer` cut to the size of `room` and moved wholly inside it.
QRect inside(QRect outer, const QRect& room)
{
    outer.setSize(outer.size().boundedTo(room.size()));
    outer.moveLeft(std::clamp(outer.left(), room.left(), room.left() + room.width() - outer.width()));
    outer.moveTop(std::clamp(outer.top(), room.top(), room.top() + room.height() - outer.height()));
    return outer;
}

bool exceeds(const QSize& size, const QSize& room)
{
    return size.width() > room.width() || size.height() > room.height();
}

// The least size the widget's content takes.
QSize leastSize(const QWidget& w)
{
    return w.minimumSizeHint().expandedTo(w.minimumSize());
}

// Puts what the layout of `window` holds into a scroll area that fills the window, so that
// the window can be smaller than its content and every part of it still be reached. The
// layout goes along whole, with its widgets, so the window's code that keeps it goes on
// working; the window's own margins stay around the content.
void scrollContent(QWidget& window)
{
    QLayout* layout = window.layout();
    if (!layout || qobject_cast<QMainWindow*>(&window) || window.property(ScrolledMark).toBool())
        return;
    window.setProperty(ScrolledMark, true);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("scrolledContent"));
    content->setLayout(layout); // takes the layout from the window, the widgets it holds along
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(&window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    outer->activate();
}

// A minimum size set by the window's code that the room cannot hold is cut to the room.
void boundMinimum(QWidget& w, const QSize& room)
{
    if (exceeds(w.minimumSize(), room))
        w.setMinimumSize(w.minimumSize().boundedTo(room));
}

void fitTopLevel(QWidget& window, const QWidget* over)
{
    const QScreen* screen = window.isVisible() || !over ? window.screen() : over->screen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    const QMargins decoration = decorationOf(window, over);
    const QSize most = room.size().shrunkBy(decoration).expandedTo(QSize(1, 1));
    // The size Qt gives a window that asked for none, taken now to be fitted.
    if (!window.isVisible() && !window.testAttribute(Qt::WA_Resized))
        window.adjustSize();
    if (exceeds(leastSize(window), most))
        scrollContent(window);
    boundMinimum(window, most);
    if (exceeds(window.size(), most))
        window.resize(window.size().boundedTo(most));
    // A window not placed yet is placed by Qt when it shows (a dialog over its parent) and
    // comes back here then.
    if (window.isVisible() || window.testAttribute(Qt::WA_Moved)) {
        const QRect outer(window.pos(), window.size().grownBy(decoration));
        const QRect placed = inside(outer, room);
        if (placed.topLeft() != outer.topLeft())
            window.move(placed.topLeft());
    }
}

void fitSubWindow(QMdiSubWindow& sub)
{
    const QMdiArea* area = sub.mdiArea();
    if (!area)
        return;
    const QRect room = area->viewport()->rect();
    if (QWidget* content = sub.widget(); content && exceeds(leastSize(sub), room.size())) {
        scrollContent(*content);
        boundMinimum(*content, room.size());
    }
    boundMinimum(sub, room.size());
    if (!sub.testAttribute(Qt::WA_Resized))
        sub.resize(sub.sizeHint());
    const QRect placed = inside(sub.geometry(), room);
    if (placed != sub.geometry())
        sub.setGeometry(placed);
}

// Fits its window again whenever the program shows, moves or resizes it. What the user does
// is left alone: a top-level window's drag comes from the window system (spontaneous), while a
// sub-window moves and resizes itself from its own handlers, while a button pressed on its
// title bar or an edge is held, or while it holds the mouse for a move or resize by the keys
// (its title bar's menu).
class WindowKeeper : public QObject
{
public:
    WindowKeeper(QWidget& window) : QObject(&window), m_window(window) { window.installEventFilter(this); }
    void setOver(QWidget* over) { m_over = over; }
    void fit()
    {
        if (m_busy)
            return;
        m_busy = true;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(&m_window))
            fitSubWindow(*sub);
        else
            fitTopLevel(m_window, m_over);
        m_busy = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            // Wherever it lands (a menu of the title bar may take it), and cleared once it has
            // been handled: the buttons of the title bar act on the release.
            if (m_userHolds) {
                qApp->removeEventFilter(this);
                m_userHolds = false;
                m_settling = true;
                QTimer::singleShot(0, this, [this] { m_settling = false; });
            }
            return false;
        }
        if (watched != &m_window)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (auto* sub = qobject_cast<QMdiSubWindow*>(&m_window);
                sub && !m_userHolds &&
                onFrame(*sub, static_cast<QMouseEvent*>(event)->position().toPoint())) {
                m_userHolds = true;
                qApp->installEventFilter(this);
            }
            break;
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
            if (!event->spontaneous() && m_window.isVisible() && !m_userHolds && !m_settling &&
                QWidget::mouseGrabber() != &m_window)
                fit();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // A point of the sub-window's own (its title bar, its edges), not of the window inside it;
    // a press on the content reaches the sub-window too where the content does not take it.
    static bool onFrame(const QMdiSubWindow& sub, const QPoint& at)
    {
        const QWidget* content = sub.widget();
        return !content || !content->geometry().contains(at);
    }

    QWidget& m_window;
    QPointer<QWidget> m_over;
    bool m_busy = false;
    bool m_userHolds = false; // a button pressed on the sub-window's title bar or edge is held
    bool m_settling = false;  // its release is being handled
};

} // namespace

void fitWindow(QWidget& window, QWidget* over)
{
    if (!window.isWindow() && !qobject_cast<QMdiSubWindow*>(&window))
        return;
    const QString name = QStringLiteral("windowKeeper");
    auto* keeper = static_cast<WindowKeeper*>(window.findChild<QObject*>(name, Qt::FindDirectChildrenOnly));
    if (!keeper) {
        keeper = new WindowKeeper(window);
        keeper->setObjectName(name);
    }
    keeper->setOver(over);
    keeper->fit();
}

} // namespace platform
