#include "platform/ProgressDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <algorithm>
#include <limits>

namespace platform {

namespace {
constexpr int kScale = 1000;    // the bar's own range: totals may exceed an int
constexpr int kShowAfter = 500; // ms of a run before its window comes up

bool questionOpen()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(),
                       [](QWidget* w) { return qobject_cast<QMessageBox*>(w) && w->isVisible(); });
}
} // namespace

ProgressDialog::ProgressDialog(Progress& progress, const QString& caption, QWidget* parent, int intervalMs)
    : QProgressDialog(parent), m_watcher(progress, intervalMs)
{
    setWindowTitle(caption);
    setCancelButtonText(QStringLiteral("Прервать"));
    setAutoClose(false);
    setAutoReset(false);
    // The window's own timer decides when it comes up, not the bar's.
    setMinimumDuration(std::numeric_limits<int>::max());
    setRange(0, 0);
    connect(this, &QProgressDialog::canceled, &m_watcher, &ProgressWatcher::cancel);
    connect(&m_watcher, &ProgressWatcher::changed, this, &ProgressDialog::display);
    m_showTimer.setSingleShot(true);
    connect(&m_showTimer, &QTimer::timeout, this, [this] { show(); });
    m_showTimer.start(kShowAfter);
    m_watcher.poll();
}

void ProgressDialog::closeEvent(QCloseEvent* event)
{
    m_showTimer.stop();
    QProgressDialog::closeEvent(event);
}

void ProgressDialog::setVisible(bool visible)
{
    // Every way of showing comes here, the bar's own timers too.
    if (visible && !isVisible() && questionOpen()) {
        m_showTimer.start(kShowAfter / 5);
        return;
    }
    QProgressDialog::setVisible(visible);
}

void ProgressDialog::display(qint64 done, qint64 total, const QString& text)
{
    setLabelText(text);
    if (total <= 0) {
        setRange(0, 0); // busy: the number of steps is not known
        return;
    }
    setRange(0, kScale);
    const qint64 clamped = std::clamp<qint64>(done, 0, total);
    setValue(int(double(clamped) * kScale / double(total)));
}

} // namespace platform
