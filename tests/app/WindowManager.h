#pragma once
// The program's own windows under a real window manager. A test program starts a display of its
// own (Xvfb) with openbox on it, and runs each case in a child run of itself on that display,
// since a process has one window system. The cases are the test slots of one class, which runs
// only in the child; the program's own test has a row for each of them. The cases drive the
// windows with xdotool, as the user does, and read the window manager's view with xprop.
//
//   class Cases : public QObject { Q_OBJECT private Q_SLOTS: void someCase(); void otherCase(); };
//   int main(int argc, char** argv)
//   {
//       QTEST_SET_MAIN_SOURCE_PATH
//       return windowManagerMain<Cases>(argc, argv, "MY_CHILD_MARK");
//   }
//   #include "moc_WindowManager.cpp"
//   #include "tst_mine.moc"

#include "FrameFixture.h"

#include "app/GuardedApplication.h"
#include "app/MainFrame.h"
#include "platform/FrameHost.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QKeyEvent>
#include <QMargins>
#include <QMdiArea>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>

// Waits until `done`, at most `ms` milliseconds of the clock, the events turning.
inline bool waitUntil(const std::function<bool()>& done, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

// Hands each modal window of the frame to `act` once, as it comes up, the innermost one that
// runs; the window is closed after its act when it is still up (a check of the act failed), so
// that the run goes on to its end. The act runs from the event loop, not from the look for the
// window, so that the windows that it opens meanwhile are handed on too.
class EachModalWindow : public QObject
{
public:
    explicit EachModalWindow(std::function<void(QDialog*)> act) : m_act(std::move(act))
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &EachModalWindow::look);
        m_timer.start();
    }

private:
    void look()
    {
        const QList<QDialog*> open = platform::modalWindows();
        const QPointer<QDialog> w = open.isEmpty() ? nullptr : open.back();
        // A window made where a gone one was is another window.
        if (!w || !w->isVisible() || m_seen.contains(w))
            return;
        m_seen.removeAll(nullptr);
        m_seen.append(w);
        QTimer::singleShot(0, w, [this, w] {
            m_act(w);
            if (w && w->isVisible())
                w->reject();
        });
    }

    std::function<void(QDialog*)> m_act;
    QTimer m_timer;
    QList<QPointer<QDialog>> m_seen;
};

// Hands the first progress window of a long work that comes up to `act`, once, the events
// turning; the work runs meanwhile.
class OnProgressWindow : public QObject
{
public:
    explicit OnProgressWindow(std::function<void(QProgressDialog*)> act) : m_act(std::move(act))
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, &OnProgressWindow::look);
    }
    void start() { m_timer.start(); } // from the step that starts the work
    bool seen() const { return m_seen; }

private:
    void look()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible() && !m_seen) {
                m_seen = true;
                m_timer.stop();
                m_act(p);
            }
    }

    std::function<void(QProgressDialog*)> m_act;
    QTimer m_timer;
    bool m_seen = false;
};

// Acts on the modal windows of a run as they come up, the innermost one each once, by its
// class; a window is closed when its act is done, or at once without an act.
class Answers
{
public:
    template <class W> void on(std::function<void(W*)> act)
    {
        m_acts[QString::fromLatin1(W::staticMetaObject.className())] = [act](QDialog* w) {
            act(static_cast<W*>(w));
        };
    }

private:
    std::map<QString, std::function<void(QDialog*)>> m_acts;
    EachModalWindow m_each{[this](QDialog* w) {
        if (const auto act = m_acts.find(QString::fromLatin1(w->metaObject()->className()));
            act != m_acts.end())
            act->second(w);
    }};
};

inline QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// The windows that an X property of the root window names, in its order.
inline QList<quint64> rootWindows(const char* property)
{
    QList<quint64> ids;
    const QString text = runTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QLatin1String(property)});
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return ids;
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = id.globalMatch(text.mid(hash)); it.hasNext();)
        ids << it.next().captured().toULongLong(nullptr, 16);
    return ids;
}

// As the window manager sees it: `w` is the topmost of the windows it manages.
inline bool onTop(QWidget* w)
{
    const QList<quint64> stacking = rootWindows("_NET_CLIENT_LIST_STACKING");
    return !stacking.isEmpty() && stacking.last() == quint64(w->winId());
}

// As the window manager sees it: `w` is the topmost of the windows it manages, and active.
inline bool onTopWithFocus(QWidget* w)
{
    return onTop(w) && rootWindows("_NET_ACTIVE_WINDOW") == QList<quint64>{w->winId()};
}

// The window that `w` is transient for, as the window manager reads it.
inline quint64 transientFor(QWidget* w)
{
    const QString text = runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w->winId()),
                                                           QStringLiteral("WM_TRANSIENT_FOR")});
    static const QRegularExpression id(QStringLiteral("window id # (0x[0-9a-fA-F]+)"));
    const QRegularExpressionMatch m = id.match(text);
    return m.hasMatch() ? m.captured(1).toULongLong(nullptr, 16) : 0;
}

inline QString stackingText(QWidget* frame, QWidget* w)
{
    auto name = [frame, w](quint64 id) {
        if (id == frame->winId())
            return QStringLiteral("frame");
        if (id == w->winId())
            return QStringLiteral("window");
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->testAttribute(Qt::WA_WState_Created) && id == t->winId())
                return QStringLiteral("\"%1\"").arg(t->windowTitle());
        return QString::number(id, 16);
    };
    QStringList names;
    for (quint64 id : rootWindows("_NET_CLIENT_LIST_STACKING"))
        names << name(id);
    const QList<quint64> active = rootWindows("_NET_ACTIVE_WINDOW");
    return QStringLiteral("stacking, bottom first: %1; active: %2")
        .arg(names.join(QLatin1Char(' ')), active.isEmpty() ? QStringLiteral("none") : name(active[0]));
}

// What the display shows, for the message of a failure: the program's visible windows and the
// server's windows; with KELVARO_SHOTS naming a folder, also a screenshot there.
inline QString displayState()
{
    QString out = QStringLiteral("\n");
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->isVisible())
            out += QStringLiteral("%1 \"%2\" id %3 at %4\n")
                       .arg(QLatin1String(t->metaObject()->className()), t->windowTitle())
                       .arg(t->winId(), 0, 16)
                       .arg(rectText(t->frameGeometry()));
    out += runTool(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    fprintf(stderr, "%s\n", qPrintable(out)); // whole: a test message is cut short
    if (const QString folder = qEnvironmentVariable("KELVARO_SHOTS"); !folder.isEmpty())
        QGuiApplication::primaryScreen()->grabWindow(0).save(folder +
                                                             QStringLiteral("/frameontop-fault.png"));
    return out;
}

// Counts what reaches a window (the frame): presses and releases of the mouse on its own widgets
// and key presses to them, its activations by the window manager (a click on its title bar comes
// as that alone) and its closes. Made after a modal window is up, it sees the events before the modal
// run does.
class ReachCounter : public QObject
{
public:
    explicit ReachCounter(QWidget* frame) : m_frame(frame) { qApp->installEventFilter(this); }
    ~ReachCounter() override { qApp->removeEventFilter(this); }
    int presses() const { return m_presses; }
    int releases() const { return m_releases; }
    int activations() const { return m_activations; }
    // Presses of keys other than a modifier alone: the W of Ctrl+W.
    int keyPresses() const { return m_keyPresses; }
    // Closes of the frame itself, as its close box sends them.
    int closes() const { return m_closes; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // A click soon after the one before comes as a double click.
        const bool press = e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick;
        const bool inFrame = o->isWidgetType() && static_cast<QWidget*>(o)->window() == m_frame;
        if (press && inFrame)
            ++m_presses;
        if (e->type() == QEvent::MouseButtonRelease && inFrame)
            ++m_releases;
        if (e->type() == QEvent::KeyPress && inFrame && !static_cast<QKeyEvent*>(e)->isAutoRepeat() &&
            !isModifier(static_cast<QKeyEvent*>(e)->key()))
            ++m_keyPresses;
        if (o == m_frame && e->type() == QEvent::WindowActivate)
            ++m_activations;
        if (o == m_frame && e->type() == QEvent::Close)
            ++m_closes;
        return false;
    }

private:
    QWidget* m_frame;
    int m_presses = 0;
    int m_releases = 0;
    int m_activations = 0;
    int m_keyPresses = 0;
    int m_closes = 0;

    static bool isModifier(int key)
    {
        return key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta;
    }
};

// A point of the frame's client area that `w` does not cover, in screen coordinates.
inline QPoint uncoveredPoint(app::MainFrame* frame, QWidget* w)
{
    const QRect covered = w->frameGeometry().adjusted(-4, -4, 4, 4);
    QList<QPoint> candidates;
    for (QWidget* part : {static_cast<QWidget*>(frame->mdiArea()->viewport()),
                          static_cast<QWidget*>(frame->findChild<QToolBar*>(QStringLiteral("TOOLBAR"))),
                          static_cast<QWidget*>(frame->menuBar())}) {
        const QRect r = part->rect().adjusted(6, 6, -6, -6);
        for (const QPoint& p : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight(), r.center()})
            candidates << part->mapToGlobal(p);
    }
    for (const QPoint& p : candidates)
        if (!covered.contains(p) && frame->geometry().contains(p))
            return p;
    return {-1, -1};
}

// The window manager's decoration around the top-level window `w`, as it tells it in
// _NET_FRAME_EXTENTS; none where it tells nothing.
inline QMargins frameExtents(QWidget* w)
{
    const QString text = runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w->winId()),
                                                           QStringLiteral("_NET_FRAME_EXTENTS")});
    static const QRegularExpression numbers(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"));
    const QRegularExpressionMatch m = numbers.match(text);
    if (!m.hasMatch())
        return {};
    // left, right, top, bottom
    return {m.captured(1).toInt(), m.captured(3).toInt(), m.captured(2).toInt(), m.captured(4).toInt()};
}

// The close box of the title bar that openbox draws over `frame`, in screen coordinates: its
// layout ends in it ("NLIMC"), a square button as high as the bar inside its border, at the
// bar's right end.
inline QPoint frameCloseBox(QWidget* frame)
{
    const QMargins e = frameExtents(frame);
    const QRect client = frame->geometry();
    const int border = e.left();
    const int bar = e.top() - border; // the title bar's height
    return {client.right() + e.right() - border - bar / 2, client.top() - e.top() + border + bar / 2};
}

inline void xdotool(const QStringList& arguments)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
}

// A click of the left button at a point of the screen.
inline void clickAt(const QPoint& at)
{
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
             QStringLiteral("click"), QStringLiteral("1")});
}

// Where the X server has the top-level window `w` with its decoration, in screen coordinates.
// Qt takes a move as done when it asks for it; the window manager may carry it out later, or
// have placed the window elsewhere than Qt knows yet. Qt's own geometry when the server names
// none.
inline QRect serverFrameGeometry(QWidget* w)
{
    const QString info =
        runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(w->winId())});
    auto field = [&info](const char* name) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(name))).match(info);
        return m.hasMatch() ? std::optional<int>(m.captured(1).toInt()) : std::nullopt;
    };
    const auto x = field("Absolute upper-left X"), y = field("Absolute upper-left Y");
    const auto width = field("Width"), height = field("Height");
    if (!x || !y || !width || !height)
        return w->frameGeometry();
    const QMargins decoration(w->geometry().left() - w->frameGeometry().left(),
                              w->geometry().top() - w->frameGeometry().top(),
                              w->frameGeometry().right() - w->geometry().right(),
                              w->frameGeometry().bottom() - w->geometry().bottom());
    return QRect(*x, *y, *width, *height).marginsAdded(decoration);
}

// Moves the top-level window `w` off `at` (in screen coordinates), to a corner of the screen
// where it leaves the point free, so that a click there reaches what lies behind. Both Qt and
// the X server must see it off the point.
inline void keepClear(QWidget* w, const QPoint& at)
{
    auto covers = [at](const QRect& r) { return r.adjusted(-4, -4, 4, 4).contains(at); };
    if (!covers(w->frameGeometry()) && !covers(serverFrameGeometry(w)))
        return;
    const QRect room = w->screen()->availableGeometry();
    QRect place(QPoint(), w->frameGeometry().size());
    for (const QPoint& corner : {room.topLeft(), room.topRight(), room.bottomLeft(), room.bottomRight()}) {
        place.moveTopLeft(room.topLeft());
        if (corner.x() == room.right())
            place.moveRight(room.right());
        if (corner.y() == room.bottom())
            place.moveBottom(room.bottom());
        if (!covers(place))
            break;
    }
    QVERIFY2(!covers(place), qPrintable(QStringLiteral("\"%1\" at %2 is too large to leave %3,%4 free")
                                            .arg(w->windowTitle(), rectText(w->frameGeometry()))
                                            .arg(at.x())
                                            .arg(at.y())));
    w->move(place.topLeft());
    QVERIFY2(waitUntil([&] { return !covers(w->frameGeometry()) && !covers(serverFrameGeometry(w)); }, 30000),
             qPrintable(QStringLiteral("\"%1\" at %2 stays over %3,%4")
                            .arg(w->windowTitle(), rectText(serverFrameGeometry(w)))
                            .arg(at.x())
                            .arg(at.y())));
}

// Keeps every shown top-level window of the program but `frame` off a point of the frame's own
// decoration, where the window manager may have placed one of them.
inline void keepOthersClear(QWidget* frame, const QPoint& at)
{
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t != frame && t->isVisible() && t->windowType() != Qt::Popup && t->windowType() != Qt::ToolTip)
            keepClear(t, at);
}

// A point of the title bar of a window (the frame), in screen coordinates. A click there goes
// through clickFrameTitleBar: another window may stand over it.
inline QPoint frameTitleBar(QWidget* frame)
{
    const int titleHeight = frame->geometry().top() - frame->frameGeometry().top();
    return {frame->frameGeometry().left() + 80, frame->frameGeometry().top() + titleHeight / 2};
}

// A click on the frame's title bar as the user gives it, every other window moved off the point
// first.
inline void clickFrameTitleBar(QWidget* frame)
{
    const QPoint at = frameTitleBar(frame);
    keepOthersClear(frame, at);
    clickAt(at);
}

// Keys typed as the user does ("Escape", "ctrl+w").
inline void typeKey(const QString& key)
{
    xdotool({QStringLiteral("key"), key});
}

// A key pressed as the user presses it, held a moment: the program has handled the press before
// the release comes (xdotool's key sends both at once).
inline void pressKey(const QString& key)
{
    xdotool({QStringLiteral("keydown"), key, QStringLiteral("sleep"), QStringLiteral("0.15"),
             QStringLiteral("keyup"), key});
}

// A click on the frame's close box as the user gives it, every other window moved off it first;
// it reaches the frame as a close. What the close opens (a box that tells why it is refused)
// runs before this returns, answered by the test's drivers.
inline void clickFrameCloseBox(QWidget* frame)
{
    const QPoint at = frameCloseBox(frame);
    keepOthersClear(frame, at);
    const ReachCounter reached(frame);
    clickAt(at);
    QVERIFY2(
        waitUntil([&] { return reached.closes() > 0; }, 30000),
        qPrintable(QStringLiteral("the click at %1,%2 was no close of the frame at %3 (extents %4 %5 %6 %7)")
                       .arg(at.x())
                       .arg(at.y())
                       .arg(rectText(frame->frameGeometry()))
                       .arg(frameExtents(frame).left())
                       .arg(frameExtents(frame).top())
                       .arg(frameExtents(frame).right())
                       .arg(frameExtents(frame).bottom())));
}

// A process of the test, stopped when the test leaves, however it leaves.
struct Started : QProcess
{
    ~Started() override
    {
        if (state() == QProcess::NotRunning)
            return;
        terminate();
        if (!waitForFinished(5000)) {
            kill();
            waitForFinished(5000);
        }
    }
};

// The program's own test: each case of `cases` in a child run on a display with openbox; a case
// passes when the child said it passed.
class WindowManagerCases : public QObject
{
    Q_OBJECT
public:
    WindowManagerCases(const QMetaObject& cases, const char* childMark)
        : m_cases(cases), m_childMark(childMark)
    {
    }

private Q_SLOTS:
    void underWindowManager_data();
    void underWindowManager();

private:
    const QMetaObject& m_cases;
    const char* m_childMark;
};

// Runs the cases of `Cases` in the child run (where `childMark` is set), else starts them.
template <class Cases> int windowManagerMain(int argc, char** argv, const char* childMark)
{
    app::GuardedApplication app(argc, argv); // the program's own: its notify knows whose handler runs
    if (qEnvironmentVariableIsSet(childMark)) {
        Cases cases;
        return QTest::qExec(&cases, argc, argv);
    }
    WindowManagerCases test(Cases::staticMetaObject, childMark);
    return QTest::qExec(&test, argc, argv);
}

inline void WindowManagerCases::underWindowManager_data()
{
    QTest::addColumn<QString>("function");
    for (int i = m_cases.methodOffset(); i < m_cases.methodCount(); ++i)
        if (const QMetaMethod slot = m_cases.method(i); slot.methodType() == QMetaMethod::Slot)
            QTest::newRow(slot.name().constData()) << QString::fromLatin1(slot.name());
}

// Starts the display and its window manager, and on them the child run of this program that
// runs the row's case.
inline void WindowManagerCases::underWindowManager()
{
    QFETCH(QString, function);
    // scripts/install-deps installs them before every build: a missing one is a fault of the
    // machine, not a reason to pass over the test.
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop", "xwininfo"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QFAIL(qPrintable(QStringLiteral("%1 is not installed (scripts/install-deps installs it)")
                                 .arg(QLatin1String(tool))));

    // The server picks a free display and tells its number. It does not reset when its last
    // client leaves: a look at the root window before openbox has connected would otherwise
    // reset it under openbox's connection.
    Started server;
    server.start(QStringLiteral("Xvfb"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp"), QStringLiteral("-noreset")});
    QVERIFY(server.waitForStarted(10000));
    QString number;
    const QDeadlineTimer serverDeadline(20000);
    while (!number.endsWith(QLatin1Char('\n')) && !serverDeadline.hasExpired() &&
           server.state() == QProcess::Running)
        if (server.waitForReadyRead(int(serverDeadline.remainingTime())))
            number += QString::fromLatin1(server.readAllStandardOutput());
    number = number.trimmed();
    QVERIFY2(!number.isEmpty(), "Xvfb named no display");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + number);
    Started wm;
    wm.setProcessEnvironment(env);
    wm.setProcessChannelMode(QProcess::MergedChannels);
    wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    QVERIFY(wm.waitForStarted(10000));
    const bool managed = waitUntil(
        [&env] {
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(QStringLiteral("xprop"),
                    {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            return p.waitForFinished(10000) && p.readAllStandardOutput().contains("window id #");
        },
        30000);
    QVERIFY2(managed, qPrintable(QStringLiteral("openbox did not start managing the display: ") +
                                 QString::fromLocal8Bit(wm.readAll())));

    Started child;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QLatin1String(m_childMark), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {function});
    QVERIFY(child.waitForStarted(10000));
    const bool finished = child.waitForFinished(200000);
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (!finished || child.exitCode() != 0)
        fprintf(stderr, "%s\n", qPrintable(output)); // whole: a test message is cut short
    QVERIFY2(finished, qPrintable(output));
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output));
    QVERIFY2(
        output.contains(QStringLiteral("PASS   : %1::%2").arg(QLatin1String(m_cases.className()), function)),
        qPrintable(output));
}
