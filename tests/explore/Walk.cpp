#include "Walk.h"

#include "Checks.h"
#include "Input.h"
#include "Record.h"

#include "app/MainFrame.h"
#include "platform/FrameHost.h"
#include "platform/ProgressDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QWindow>
#include <cstdio>

namespace explore {

namespace {

constexpr int StepMs = 10;          // between two steps, for what the last one posted
constexpr int WaitMs = 20;          // between two looks while the program is busy
constexpr int BusyLimitMs = 10000;  // the longest wait for an outside program or a work
constexpr int CloseTries = 20;      // closes of the frame at the end
constexpr int AnswerLimit = 200;    // questions answered at the end
constexpr int WorkLimitMs = 120000; // the longest wait at the end for a work to end

// A child process of the program runs: an outside program it waits for, its windows taking no
// input meanwhile; the user's next input waits for it too.
bool childRunning()
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + QStringLiteral("/children")));
        if (children.open(QIODevice::ReadOnly) && !children.readAll().trimmed().isEmpty())
            return true;
    }
    return false;
}

// A long work runs (its progress window exists from its start to its end).
bool workAlive()
{
    for (QWidget* w : QApplication::allWidgets())
        if (qobject_cast<platform::ProgressDialog*>(w))
            return true;
    return false;
}

// A long work runs and no modal window is shown meanwhile: a work that waits for the answer
// to its own box is no work to wait for.
bool workRunning()
{
    for (QDialog* d : platform::modalWindows())
        if (d->isVisible())
            return false;
    return workAlive();
}

// What the next step depends on; the window system delivers activation and focus a moment
// after the program asks for them, so a step waits until this has stood still for one look.
QList<const void*> settledState()
{
    QList<const void*> state{QApplication::focusWidget(), QApplication::activeWindow(),
                             QApplication::activePopupWidget(), QApplication::activeModalWidget()};
    for (QDialog* d : platform::modalWindows())
        state << d << (d->isVisible() ? d : nullptr);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            state << w;
    return state;
}

app::MainFrame* theFrame()
{
    return dynamic_cast<app::MainFrame*>(platform::frameHost());
}

Step* weighted(std::vector<Step>& steps, Rng& rng)
{
    int total = 0;
    for (const Step& s : steps)
        total += s.weight;
    int draw = rng.below(total);
    for (Step& s : steps)
        if ((draw -= s.weight) < 0)
            return &s;
    return nullptr;
}

// One kind of step, then one step of that kind, each by its weight. A kind weighs as much as its
// steps do on the mean: a kind that holds only rare steps stays rare.
Step* choose(Reach& r, Rng& rng)
{
    if (!r.popup.empty())
        return weighted(r.popup, rng);
    struct Kind
    {
        std::vector<Step>* steps;
        double weight;
    };
    Kind kinds[] = {{&r.frame, 25}, {&r.widgets, 40}, {&r.keys, 20}, {&r.closes, 8}, {&r.titles, 7}};
    double total = 0;
    for (Kind& k : kinds) {
        double sum = 0;
        for (const Step& s : *k.steps)
            sum += s.weight;
        k.weight = k.steps->empty() ? 0 : k.weight * sum / (double(Ordinary) * double(k.steps->size()));
        total += k.weight;
    }
    if (qEnvironmentVariableIsSet("EXPLORE_DEBUG"))
        std::fprintf(stderr, "explore: kinds %zu/%.1f %zu/%.1f %zu/%.1f %zu/%.1f %zu/%.1f\n", r.frame.size(),
                     kinds[0].weight, r.widgets.size(), kinds[1].weight, r.keys.size(), kinds[2].weight,
                     r.closes.size(), kinds[3].weight, r.titles.size(), kinds[4].weight);
    double draw = rng.unit() * total;
    Kind* last = nullptr;
    for (Kind& k : kinds) {
        if (k.weight <= 0)
            continue;
        last = &k;
        if ((draw -= k.weight) < 0)
            break;
    }
    return last ? weighted(*last->steps, rng) : nullptr;
}

// What the end of the walk answers before it closes the frame: an open popup (Escape), a
// window of Qt's own modality (its close box: nothing else takes input), the innermost box shown
// (its first button), also one under a later window that the user opened from the frame: it
// waits for the user all the same, and the frame's close is refused until it is answered. Every
// other window is the frame's close's to close.
QWidget* questionUp()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    const QList<QDialog*> runs = platform::modalWindows();
    for (auto it = runs.rbegin(); it != runs.rend(); ++it)
        if (qobject_cast<QMessageBox*>(*it) && (*it)->isVisible())
            return *it;
    return nullptr;
}

QAbstractButton* firstButton(QWidget* window)
{
    auto* box = qobject_cast<QMessageBox*>(window);
    return box && !box->buttons().isEmpty() ? box->buttons().constFirst() : nullptr;
}

// With EXPLORE_DEBUG set, the modal runs before each step: shown or not, the window each
// belongs to by its parent, the window it stands over.
void debugRuns()
{
    if (!qEnvironmentVariableIsSet("EXPLORE_DEBUG"))
        return;
    for (QDialog* d : platform::modalWindows()) {
        const QWindow* over = d->windowHandle() ? d->windowHandle()->transientParent() : nullptr;
        QWidget* overWidget = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            overWidget = w->windowHandle() && w->windowHandle() == over ? w : overWidget;
        std::fprintf(stderr, "explore: run %s%s, parent in %s, over %s\n", qPrintable(windowName(d)),
                     d->isVisible() ? "" : " (hidden)",
                     qPrintable(d->parentWidget() ? windowName(platform::modalOwner(d->parentWidget()))
                                                  : QStringLiteral("(none)")),
                     qPrintable(windowName(overWidget)));
    }
}

} // namespace

Walk::Walk(std::uint64_t seed, int steps) : m_rng(seed), m_steps(steps)
{
    numberWindows();
    qApp->installEventFilter(this);
    m_heart.setInterval(200);
    connect(&m_heart, &QTimer::timeout, this, [] { beat(); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        m_heart.stop();
        stopWatchdog();
        const app::MainFrame* frame = theFrame();
        m_closedAtEnd = frame && frame->frameClosed() && !frame->isVisible();
        m_phase = Phase::Closed;
    });
}

void Walk::start()
{
    again(0);
}

void Walk::again(int ms)
{
    QTimer::singleShot(ms, this, &Walk::tick);
}

void Walk::tick()
{
    if (!m_watching) {
        m_watching = true;
        m_heart.start();
        startWatchdog(BusyLimitMs);
    }
    beat();
    app::MainFrame* frame = theFrame();
    if (m_phase == Phase::Closed)
        return;
    if (!frame) {
        beforeFrame();
        return;
    }
    if (!frame->isVisible() && frame->frameClosed()) {
        Record::note(QStringLiteral("the frame closed at step %1").arg(Record::stepNumber()));
        expectEnd();
        return;
    }
    if (mustWait() || !settled()) {
        again(WaitMs);
        return;
    }
    if (m_phase == Phase::Closing) {
        closeTick(*frame);
        return;
    }
    if (const QString problem = checkWindows(*frame); !problem.isEmpty())
        Record::fail(problem);
    checkNewRuns(*frame);
    if (Record::stepNumber() >= m_steps) {
        beginClose();
        return;
    }
    takeStep(*frame);
}

// The program is busy with an outside program or, unless this step is impatient, a long work;
// a wait longer than the limit gives up waiting.
bool Walk::mustWait()
{
    if (m_waited < 0)
        return false; // gave up waiting until the next step
    const bool busy = childRunning() || (!m_impatient && workRunning());
    if (!busy)
        return false;
    if (++m_waited * WaitMs < BusyLimitMs)
        return true;
    Record::note(QStringLiteral("still busy after %1 s; the walk goes on").arg(BusyLimitMs / 1000));
    m_waited = -1;
    return false;
}

bool Walk::settled()
{
    const QList<const void*> state = settledState();
    if (state == m_state || ++m_unsettled * WaitMs >= BusyLimitMs) {
        m_unsettled = 0;
        return true;
    }
    m_state = state;
    return false;
}

// Before the frame opens, the program's start-up may ask something.
void Walk::beforeFrame()
{
    if (QWidget* modal = QApplication::activeModalWidget()) {
        Record::step(QStringLiteral("press Enter in ") + windowName(modal));
        again(StepMs);
        key(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Return);
        return;
    }
    if (++m_idle * WaitMs > BusyLimitMs)
        Record::fail(QStringLiteral("the frame did not open"));
    again(WaitMs);
}

void Walk::takeStep(app::MainFrame& frame)
{
    debugRuns();
    Reach reach = reachable(frame, m_rng);
    Step* step = choose(reach, m_rng);
    if (!step) {
        if (++m_idle * WaitMs > BusyLimitMs)
            Record::fail(QStringLiteral("nothing can be done in the program"));
        again(WaitMs);
        return;
    }
    m_idle = 0;
    m_impatient = m_rng.chance(10);
    Record::step(step->what);
    m_state.clear();
    m_waited = 0;
    again(StepMs); // the next step runs in whatever loop this one opens
    const std::function<void()> act = step->act;
    m_running.push_back({Record::stepNumber(), step->window});
    act();
    m_running.pop_back();
}

// A modal window that comes up while a step's code runs belongs to the window of that step: its
// code opened it, directly or through what it called. One that names the frame as its owner
// while the step ran the code of another window leaves that window free to close under it.
// While a long work runs, a box may be the work's own, asked from its thread, whatever step is
// innermost: those are left alone.
void Walk::checkNewRuns(app::MainFrame& frame)
{
    m_seenRuns.removeAll(nullptr);
    const bool work = workAlive();
    for (QDialog* d : platform::modalWindows()) {
        if (m_seenRuns.contains(d))
            continue;
        m_seenRuns.append(d);
        if (m_running.empty() || !d->parentWidget() || work)
            continue;
        const Running& by = m_running.back();
        if (by.window && by.window != &frame && platform::ownerOf(*d) == &frame)
            Record::fail(QStringLiteral("%1, opened by the code of %2 (step %3), belongs to the frame")
                             .arg(windowName(d), windowName(by.window))
                             .arg(by.number));
    }
}

void Walk::beginClose()
{
    m_phase = Phase::Closing;
    m_impatient = false;
    Record::note(
        QStringLiteral("end of the walk: the frame's close, each question answered by its first button"));
    again(0);
}

void Walk::closeTick(app::MainFrame& frame)
{
    debugRuns();
    if (QWidget* question = questionUp()) {
        if (++m_answers > AnswerLimit)
            Record::fail(
                QStringLiteral("the end of the walk answered %1 questions and more came").arg(AnswerLimit));
        m_sameAnswered = question == m_lastAnswered ? m_sameAnswered + 1 : 0;
        m_lastAnswered = question;
        again(WaitMs);
        QAbstractButton* first = qobject_cast<QMessageBox*>(question) ? firstButton(question) : nullptr;
        if (question == QApplication::activePopupWidget()) {
            Record::note(QStringLiteral("end: Escape in the popup"));
            key(question, Qt::Key_Escape);
            return;
        }
        if (!first || m_sameAnswered >= 3) {
            Record::note(QStringLiteral("end: close box of ") + windowName(question));
            closeBox(question);
            return;
        }
        Record::note(QStringLiteral("end: ") + first->text() + QStringLiteral(" in ") + windowName(question));
        click(first, first->rect().center());
        return;
    }
    // A work that runs refuses the close until it ends: waited for, as the refusal asks.
    if (workAlive() && !platform::frameCloseRefusal().isEmpty()) {
        if (++m_workWaits * WaitMs > WorkLimitMs)
            Record::fail(QStringLiteral("at the end of the walk a work ran for more than %1 s")
                             .arg(WorkLimitMs / 1000));
        if (m_workWaits == 1)
            Record::note(QStringLiteral("end: waits for the work to end"));
        again(WaitMs);
        return;
    }
    if (++m_attempts > CloseTries)
        Record::fail(QStringLiteral("the frame's close, tried %1 times with every question answered, did not "
                                    "end the program")
                         .arg(CloseTries));
    Record::note(QStringLiteral("end: close box of the frame, try %1").arg(m_attempts));
    again(100);
    closeBox(&frame);
}

// Once the frame has closed, a procedure that goes on opens no window: the program ends when
// its last window closes, and one shown now keeps it running.
bool Walk::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() != QEvent::Show || !object->isWidgetType() ||
        !static_cast<QWidget*>(object)->isWindow())
        return false;
    const app::MainFrame* frame = theFrame();
    if (frame && frame->frameClosed() && !frame->isVisible() && !m_closedAtEnd)
        Record::failWithStack(QStringLiteral("%1 opened after the frame closed")
                                  .arg(windowName(static_cast<QWidget*>(object))));
    return false;
}

// The frame has closed: the program must end now, its modal runs unwound.
void Walk::expectEnd()
{
    m_phase = Phase::Closed;
    QTimer::singleShot(BusyLimitMs, this, [] {
        QStringList open;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                open << windowName(w);
        // What keeps the program from ending when no widget shows: a native window still shown.
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->isVisible())
                open << QStringLiteral("native window %1 of %2")
                            .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()));
        Record::failWithStack(
            QStringLiteral("the frame closed, but the program did not end within %1 s; open: "
                           "%2; modal runs: %3")
                .arg(BusyLimitMs / 1000)
                .arg(open.join(QStringLiteral(", ")))
                .arg(platform::modalWindows().size()));
    });
}

} // namespace explore
