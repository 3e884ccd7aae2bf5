#pragma once
// The progress bar window of a long run: shows a Progress and turns its Cancel button into
// the run's request to stop. The window that started the run closes it when the run ends.

#include "platform/Progress.h"

#include <QProgressDialog>

namespace platform {

class ProgressDialog : public QProgressDialog
{
    Q_OBJECT
public:
    ProgressDialog(Progress& progress, const QString& caption, QWidget* parent = nullptr,
                   int intervalMs = 100);
    ProgressWatcher& watcher() { return m_watcher; }

private:
    void display(qint64 done, qint64 total, const QString& text);

    ProgressWatcher m_watcher;
};

} // namespace platform
