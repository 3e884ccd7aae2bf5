#pragma once
// Long work on a worker thread while the GUI thread keeps its event loop: the progress window
// shows the run and its "Прервать" asks it to stop; boxes the worker asks for are shown; the
// other windows of the program stay usable. The work must open table handles of its own and
// touch no widget.

#include "platform/Progress.h"

#include <QString>
#include <functional>

class QWidget;

namespace platform {

// Runs `work` on a worker thread and returns when it has ended, after the progress window
// (shown once the work takes longer than a moment) is closed. What the work throws is thrown
// here again, on the caller's thread.
void runOnWorker(Progress& progress, const QString& caption, QWidget* parent,
                 const std::function<void()>& work);

} // namespace platform
