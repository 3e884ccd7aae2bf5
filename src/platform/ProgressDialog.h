#pragma once
// The progress bar window of a long run: shows a Progress and turns its Cancel button into
// the run's request to stop. The window that started the run closes it when the run ends.
//
// It comes up once the run has taken half a second, but never over a question: while a
// message box is open (one the run asked, say) it waits, and comes up when the box is gone,
// so that it never hides the box the run is waiting on.

#include "platform/Progress.h"

#include <QProgressDialog>
#include <QTimer>

namespace platform {

class ProgressDialog : public QProgressDialog
{
    Q_OBJECT
public:
    ProgressDialog(Progress& progress, const QString& caption, QWidget* parent = nullptr,
                   int intervalMs = 100);
    ProgressWatcher& watcher() { return m_watcher; }

    // Shows the window unless a message box is open; then it comes up once the box is gone.
    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void display(qint64 done, qint64 total, const QString& text);

    ProgressWatcher m_watcher;
    QTimer m_showTimer;
};

} // namespace platform
