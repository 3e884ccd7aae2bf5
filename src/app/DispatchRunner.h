#pragma once
// Runs the entries of the dispatch table for the frame: a modal procedure on the frame's own
// table objects while the frame waits; a modeless one in a window of its own beside the
// frame, with table objects of its own that live as long as its window. A procedure that
// must not run twice (key rebuilding) brings its open window to the front instead.

#include "app/Dispatch.h"
#include "app/RunProgram.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class QWidget;

class DispatchRunner : public QObject
{
    Q_OBJECT
public:
    DispatchRunner(ProgramContext& context, QWidget* frame);

    // Runs the entry's target with the working year of this moment; failures that escape the
    // procedure are shown, never passed on to the frame's event loop.
    void run(const DispatchEntry& entry);
    // The open window of a single-instance procedure; nullptr when none is open.
    QWidget* openWindow(const QString& procedure) const;

Q_SIGNALS:
    void procedureEnded(); // a modal run returned, or a modeless window opened

private:
    void runModal(const DispatchEntry& entry, int year);
    void runModeless(const DispatchEntry& entry, int year);
    void remember(const DispatchEntry& entry, QWidget* window);

    ProgramContext& m_context;
    QWidget* m_frame;
    QHash<QString, QPointer<QWidget>> m_single;
};
