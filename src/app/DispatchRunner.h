#pragma once
// Runs the entries of the dispatch table for the frame: a modal procedure on the frame's own
// table objects, modal to the frame alone (platform/FrameHost.h); a modeless one in a
// sub-window of the frame's MDI area, with table objects of its own that live as long as its
// window, and its place kept in the INI file under the procedure's name. A procedure that
// must not run twice (key rebuilding) brings its open window to the front instead.

#include "app/Dispatch.h"
#include "app/RunProgram.h"
#include "platform/FrameHost.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace app {

class DispatchRunner : public QObject
{
    Q_OBJECT
public:
    DispatchRunner(ProgramContext& context, platform::FrameHost& frame, QMdiArea* area);

    // Runs the entry's target with the working year of this moment; failures that escape the
    // procedure are shown, never passed on to the frame's event loop. While a modal procedure
    // runs, a second one does not start: the window in front of the frame is raised instead.
    void run(const DispatchEntry& entry);
    // The open window of a single-instance procedure; nullptr when none is open.
    QWidget* openWindow(const QString& procedure) const;
    bool modalRunning() const { return m_modal > 0; }

    // Opens `window` as a sub-window of the frame (deleted when it closes), placed where the
    // last one of `place` stood when it closed, unless another one of `place` is open.
    QMdiSubWindow* openSubWindow(QWidget* window, const QString& place);

Q_SIGNALS:
    void procedureEnded(); // a modal run returned, or a modeless window opened

private:
    void runModal(const DispatchEntry& entry, int year);
    void runModeless(const DispatchEntry& entry, int year);
    void remember(const DispatchEntry& entry, QWidget* window);

    ProgramContext& m_context;
    platform::FrameHost& m_host;
    QWidget* m_frame;
    QMdiArea* m_area;
    QHash<QString, QPointer<QWidget>> m_single;
    int m_modal = 0;
};

} // namespace app
