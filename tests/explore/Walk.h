#pragma once
// One walk through the program's windows: from the event loop that is innermost at the time,
// each step is drawn from what is reachable (Reachable.h), recorded (Record.h) and carried out;
// the windows are checked before every step (Checks.h). After the last step the frame is
// closed, each question answered by its first button, until the program ends.
//
// Every step is scheduled by a timer of its own before it is carried out: a step that opens a
// modal window returns only when that window's loop does, and the next step runs inside it.
// A step waits while the program runs an outside program (its input waits too) and, unless the
// walk draws otherwise, while a long work runs.

#include "Reachable.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <vector>

class QDialog;

namespace explore {

class Walk : public QObject
{
public:
    Walk(std::uint64_t seed, int steps);
    // Schedules the first step; call before the program's event loop runs.
    void start();
    // The program's event loop ended with its frame closed.
    bool frameClosed() const { return m_closedAtEnd; }

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    enum class Phase { Walking, Closing, Closed };

    void tick();
    void again(int ms);
    bool mustWait();
    bool settled();
    void beforeFrame();
    void takeStep(app::MainFrame& frame);
    void beginClose();
    void closeTick(app::MainFrame& frame);
    void expectEnd();
    void checkNewRuns(app::MainFrame& frame);

    // A step whose code has not returned yet: a modal run it opened runs the walk meanwhile.
    struct Running
    {
        int number;
        QPointer<QWidget> window;
    };

    Rng m_rng;
    int m_steps;
    Phase m_phase = Phase::Walking;
    bool m_impatient = false; // the next step does not wait for a long work to end
    int m_waited = 0;         // ticks waited for the program before this step
    int m_unsettled = 0;      // ticks waited for the windows to stand still
    QList<const void*> m_state;
    int m_idle = 0;      // ticks without anything reachable
    int m_attempts = 0;  // closes of the frame at the end
    int m_answers = 0;   // questions answered at the end
    int m_workWaits = 0; // looks at a work that runs at the end
    QPointer<QWidget> m_lastAnswered;
    int m_sameAnswered = 0;
    QTimer m_heart;
    bool m_watching = false;
    bool m_closedAtEnd = false;
    std::vector<Running> m_running;      // the innermost last
    QList<QPointer<QDialog>> m_seenRuns; // the modal runs looked at so far
};

} // namespace explore
