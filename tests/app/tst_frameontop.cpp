// The frame's modal windows under a real window manager (Xvfb with openbox): each opens above
// the frame with the focus, and a click on the frame leaves it there, so that Escape still
// reaches it; the sub-windows beside it stay usable.
//
// The windows run in a child run of this program on the X display, since a process has one
// window system; the test itself starts the display, its window manager and the child.

#include "FrameFixture.h"

#include "app/Dispatch.h"
#include "app/MainFrame.h"
#include "controls/BrowseContrWindow.h"
#include "platform/FrameHost.h"
#include "shell/AskPasswordWindow.h"
#include "shell/SelectListWindow.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <cstdio>
#include <functional>
#include <memory>

using namespace app;

namespace {

const char* const ChildMark = "KELVARO_FRAME_ON_TOP";

QString runTool(const QString& program, const QStringList& arguments)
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
QList<quint64> rootWindows(const char* property)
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

// As the window manager sees it: `w` is the topmost of the windows it manages, and active.
bool onTopWithFocus(QWidget* w)
{
    const QList<quint64> stacking = rootWindows("_NET_CLIENT_LIST_STACKING");
    const QList<quint64> active = rootWindows("_NET_ACTIVE_WINDOW");
    return !stacking.isEmpty() && stacking.last() == quint64(w->winId()) &&
           active == QList<quint64>{w->winId()};
}

// The window that `w` is transient for, as the window manager reads it.
quint64 transientFor(QWidget* w)
{
    const QString text = runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w->winId()),
                                                           QStringLiteral("WM_TRANSIENT_FOR")});
    static const QRegularExpression id(QStringLiteral("window id # (0x[0-9a-fA-F]+)"));
    const QRegularExpressionMatch m = id.match(text);
    return m.hasMatch() ? m.captured(1).toULongLong(nullptr, 16) : 0;
}

QString stackingText(QWidget* frame, QWidget* w)
{
    QStringList names;
    for (quint64 id : rootWindows("_NET_CLIENT_LIST_STACKING"))
        names << (id == frame->winId() ? QStringLiteral("frame")
                  : id == w->winId()   ? QStringLiteral("window")
                                       : QString::number(id, 16));
    const QList<quint64> active = rootWindows("_NET_ACTIVE_WINDOW");
    return QStringLiteral("stacking, bottom first: %1; active: %2")
        .arg(names.join(QLatin1Char(' ')), active.isEmpty()              ? QStringLiteral("none")
                                           : active[0] == frame->winId() ? QStringLiteral("frame")
                                           : active[0] == quint64(w->winId())
                                               ? QStringLiteral("window")
                                               : QString::number(active[0], 16));
}

// What the display shows, for the message of a failure: the program's visible windows and the
// server's windows; with KELVARO_SHOTS naming a folder, also a screenshot there.
QString displayState()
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

// Counts what reaches the frame: presses on its own widgets, and its activations by the
// window manager (a click on its title bar comes as that alone).
class ReachCounter : public QObject
{
public:
    explicit ReachCounter(QWidget* frame) : m_frame(frame) { qApp->installEventFilter(this); }
    ~ReachCounter() override { qApp->removeEventFilter(this); }
    int presses() const { return m_presses; }
    int activations() const { return m_activations; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // A click soon after the one before comes as a double click.
        const bool press = e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick;
        if (press && o->isWidgetType() && static_cast<QWidget*>(o)->window() == m_frame)
            ++m_presses;
        if (o == m_frame && e->type() == QEvent::WindowActivate)
            ++m_activations;
        return false;
    }

private:
    QWidget* m_frame;
    int m_presses = 0;
    int m_activations = 0;
};

// A point of the frame's client area that `w` does not cover, in screen coordinates.
QPoint uncoveredPoint(MainFrame* frame, QWidget* w)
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

void xdotool(const QStringList& arguments)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
}

// A click of the left button at a point of the screen.
void clickAt(const QPoint& at)
{
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
             QStringLiteral("click"), QStringLiteral("1")});
}

// Waits until `done`, at most `ms` milliseconds of the clock, the events turning.
bool waitUntil(const std::function<bool()>& done, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

// Takes each modal window of the frame as it opens, one after the other: it opened above the
// frame with the focus; a click on the frame outside it leaves it there; Escape, typed as the
// user does, reaches it and closes it. Notes each window by its title (a box: by its text).
class EachWindow : public QObject
{
public:
    explicit EachWindow(MainFrame* frame) : m_frame(frame)
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, &EachWindow::tick);
        m_timer.start();
    }
    QStringList windows;

private:
    void tick()
    {
        const QList<QDialog*> open = platform::modalWindows();
        QPointer<QDialog> w = open.isEmpty() ? nullptr : open.back();
        if (!w || !w->isVisible() || m_done.contains(w))
            return;
        m_done.insert(w);
        const auto* box = qobject_cast<QMessageBox*>(w.data());
        windows << (box ? box->text() : w->windowTitle());
        check(w);
        if (w && w->isVisible())
            w->reject(); // a check failed: the run goes on to its end
    }

    void check(QDialog* w)
    {
        MainFrame* f = m_frame;
        QCOMPARE(transientFor(w), quint64(f->winId()));
        QVERIFY2(waitUntil([w] { return onTopWithFocus(w); }, 30000), qPrintable(stackingText(f, w)));
        const QPoint click = uncoveredPoint(f, w);
        QVERIFY2(click.x() >= 0, "no part of the frame is left uncovered");
        const ReachCounter reached(f);
        clickAt(click);
        // The window manager has acted on the click before it passes it on to the frame.
        if (!waitUntil([&reached] { return reached.presses() > 0; }, 30000))
            QFAIL(qPrintable(
                QStringLiteral("the click at %1,%2 did not reach the frame; frame %3; window %4; %5; "
                               "pointer %6")
                    .arg(click.x())
                    .arg(click.y())
                    .arg(rectText(f->frameGeometry()), rectText(w->frameGeometry()), stackingText(f, w),
                         runTool(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation")}) +
                             displayState())));
        QVERIFY2(waitUntil([w] { return onTopWithFocus(w); }, 30000), qPrintable(stackingText(f, w)));
        QVERIFY(!f->menuBar()->isEnabled()); // the frame still waits for it
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        QVERIFY(waitUntil([w] { return !w->isVisible(); }, 30000));
    }

    MainFrame* m_frame;
    QTimer m_timer;
    QSet<QDialog*> m_done;
};

} // namespace

// Runs under the window manager, in the child.
class FrameOnTopUnderWindowManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reportEntryChoice();
    void boxAfterTheFormsChoice();
    void formsChoiceBesideTheControlList();
};

// "Ввод отчетов": its forms choice (after the password of a past year, where it asks).
void FrameOnTopUnderWindowManager::reportEntryChoice()
{
    SampleFrame f;
    QVERIFY(QTest::qWaitForWindowActive(f.frame.get(), 10000));
    EachWindow each(f.frame.get());
    f.frame->action(QStringLiteral("?ВВОДОТЧЕТОВВВОДОТЧЕТОВ"))->trigger();
    QVERIFY2(each.windows.endsWith(QStringLiteral("Формы")), qPrintable(each.windows.join(QLatin1Char('|'))));
    QVERIFY(f.frame->menuBar()->isEnabled());
}

// "CK": Escape in its forms choice gives "Не заполнен справочник ФОРМ", which opens after the
// choice has gone and so when no window has the focus.
void FrameOnTopUnderWindowManager::boxAfterTheFormsChoice()
{
    SampleFrame f;
    QVERIFY(QTest::qWaitForWindowActive(f.frame.get(), 10000));
    EachWindow each(f.frame.get());
    f.frame->action(QStringLiteral("?BUTTON7"))->trigger();
    QCOMPARE(each.windows,
             (QStringList{QStringLiteral("Формы"), QStringLiteral("Не заполнен справочник ФОРМ")}));
    QVERIFY(f.frame->menuBar()->isEnabled());
}

namespace {

// The forms choice of "Ввод отчетов" beside the list of controls, which had the focus: the
// frame's. The list takes a click; a click on the frame's toolbar, its title bar and its menu
// each brings the choice back to the top with the focus, and Escape reaches it.
void checkBesideTheList(MainFrame* f, controls::BrowseContrWindow* controls, QDialog* w)
{
    QCOMPARE(transientFor(w), quint64(f->winId()));
    QVERIFY2(waitUntil([w] { return onTopWithFocus(w); }, 30000), qPrintable(stackingText(f, w)));
    QVERIFY(!f->menuBar()->isEnabled()); // greyed as for every procedure of the frame
    // To the lower right, so that the list and the frame's title bar, toolbar and menu show.
    const QRect room = w->screen()->availableGeometry();
    const QPoint corner =
        room.bottomRight() - QPoint(w->frameGeometry().width(), w->frameGeometry().height());
    w->move(corner);
    QVERIFY2(waitUntil([w, corner] { return (w->frameGeometry().topLeft() - corner).manhattanLength() < 40; },
                       30000),
             qPrintable(rectText(w->frameGeometry())));

    QTableWidget* list = controls->list(controls->tabs()->currentIndex());
    QVERIFY2(list->rowCount() >= 2, "the list of controls of form 12 is empty");
    const int row = list->currentRow() == 1 ? 0 : 1;
    const QRect cell = list->visualRect(list->model()->index(row, 0));
    const QPoint at = list->viewport()->mapToGlobal(cell.center());
    QVERIFY2(!w->frameGeometry().contains(at) && list->viewport()->rect().contains(cell.center()),
             qPrintable(QStringLiteral("row %1 of the list is covered").arg(row)));
    clickAt(at);
    QVERIFY2(waitUntil([list, row] { return list->currentRow() == row; }, 30000),
             qPrintable(QStringLiteral("the click on row %1 did not reach the list; %2")
                            .arg(row)
                            .arg(stackingText(f, w))));
    QVERIFY(w->isVisible());

    const QWidget* bar = f->findChild<QToolBar*>(QStringLiteral("TOOLBAR"));
    const int titleHeight = f->geometry().top() - f->frameGeometry().top();
    QVERIFY2(titleHeight > 4, "the frame has no title bar");
    const std::pair<const char*, QPoint> clicks[] = {
        {"toolbar", bar->mapToGlobal(QPoint(12, bar->height() / 2))},
        {"title bar", QPoint(f->frameGeometry().left() + 80, f->frameGeometry().top() + titleHeight / 2)},
        {"menu", f->menuBar()->mapToGlobal(QPoint(24, f->menuBar()->height() / 2))},
    };
    for (const auto& [part, click] : clicks) {
        QVERIFY2(!w->frameGeometry().contains(click), part);
        const ReachCounter reached(f);
        clickAt(click);
        // The frame has taken the click (the window manager's, on its title bar) before it gives
        // the focus back.
        QVERIFY2(waitUntil([&] { return reached.presses() > 0 || reached.activations() > 0; }, 30000),
                 qPrintable(QStringLiteral("the click on the %1 did not reach the frame; %2")
                                .arg(QLatin1String(part), stackingText(f, w))));
        QVERIFY2(
            waitUntil([w] { return onTopWithFocus(w); }, 30000),
            qPrintable(
                QStringLiteral("after a click on the %1: %2").arg(QLatin1String(part), stackingText(f, w))));
    }
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    QVERIFY(waitUntil([w] { return !w->isVisible(); }, 30000));
}

} // namespace

// "CK" on form 12 opens "Список  контролей" with the focus; "Ввод отчетов" then opens its
// forms choice, which belongs to the frame.
void FrameOnTopUnderWindowManager::formsChoiceBesideTheControlList()
{
    SampleFrame f;
    MainFrame* frame = f.frame.get();
    f.context.settings.GLOBKODUSER = 9000; // the sample's past-year password
    QVERIFY(QTest::qWaitForWindowActive(frame, 10000));
    onNextWindow<shell::SelectFormWindow>(
        [](shell::SelectFormWindow* w) { pick(w->forms(), 1, QStringLiteral("12")); });
    frame->action(QStringLiteral("?BUTTON7"))->trigger();
    QMdiSubWindow* sub = frame->mdiArea()->activeSubWindow();
    QVERIFY(sub);
    QCOMPARE(sub->windowTitle(), QStringLiteral("Список  контролей"));
    auto* controls = qobject_cast<controls::BrowseContrWindow*>(sub->widget());
    QVERIFY(controls);
    QVERIFY(waitUntil([sub] { return sub->isAncestorOf(QApplication::focusWidget()); }, 30000));

    onNextWindow<shell::AskPasswordWindow>([](shell::AskPasswordWindow* ask) {
        ask->entry()->setText(QStringLiteral("9000"));
        ask->okButton()->click();
    });
    bool checked = false;
    whenModal<shell::SelectFormWindow>([&](shell::SelectFormWindow* w) {
        checkBesideTheList(frame, controls, w);
        checked = true;
    });
    frame->action(QStringLiteral("?ВВОДОТЧЕТОВВВОДОТЧЕТОВ"))->trigger();
    QVERIFY(checked);
    QVERIFY(frame->menuBar()->isEnabled());
    QVERIFY(sub->isVisible());
}

// Starts the display and its window manager, and the child on it.
class TstFrameOnTop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void modalWindowStaysAboveTheFrame_data();
    void modalWindowStaysAboveTheFrame();
};

namespace {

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

} // namespace

void TstFrameOnTop::modalWindowStaysAboveTheFrame_data()
{
    QTest::addColumn<QString>("function");
    QTest::newRow("Ввод отчетов, its forms choice") << "reportEntryChoice";
    QTest::newRow("CK, the box after its forms choice") << "boxAfterTheFormsChoice";
    QTest::newRow("Ввод отчетов beside the list of controls") << "formsChoiceBesideTheControlList";
}

void TstFrameOnTop::modalWindowStaysAboveTheFrame()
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
    env.insert(QLatin1String(ChildMark), QStringLiteral("1"));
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
    QVERIFY2(output.contains(QStringLiteral("PASS   : FrameOnTopUnderWindowManager::") + function),
             qPrintable(output));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    if (qEnvironmentVariableIsSet(ChildMark)) {
        FrameOnTopUnderWindowManager child;
        return QTest::qExec(&child, argc, argv);
    }
    TstFrameOnTop test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_frameontop.moc"
