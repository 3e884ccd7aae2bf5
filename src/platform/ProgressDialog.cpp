#include "platform/ProgressDialog.h"

#include <algorithm>

namespace platform {

namespace {
constexpr int kScale = 1000; // the bar's own range: totals may exceed an int
}

ProgressDialog::ProgressDialog(Progress& progress, const QString& caption, QWidget* parent, int intervalMs)
    : QProgressDialog(parent), m_watcher(progress, intervalMs)
{
    setWindowTitle(caption);
    setCancelButtonText(QStringLiteral("Прервать"));
    setAutoClose(false);
    setAutoReset(false);
    setMinimumDuration(500);
    setRange(0, 0);
    connect(this, &QProgressDialog::canceled, &m_watcher, &ProgressWatcher::cancel);
    connect(&m_watcher, &ProgressWatcher::changed, this, &ProgressDialog::display);
    m_watcher.poll();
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
