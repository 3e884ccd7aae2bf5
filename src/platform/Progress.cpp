/*
 * Implements Progress with atomics for the counts and the cancel flag and a mutex for the text;
 * each change bumps the generation. ProgressWatcher polls on its QTimer and emits changed() only
 * when the generation moved since its last look.
 */
#include "platform/Progress.h"

#include <QMutexLocker>

#include <algorithm>

namespace platform {

void Progress::setTotal(std::int64_t steps)
{
    // Negative totals are stored as 0, "not known".
    m_total.store(std::max<std::int64_t>(steps, 0));
    touched();
}

void Progress::setDone(std::int64_t steps)
{
    m_done.store(std::max<std::int64_t>(steps, 0));
    touched();
}

void Progress::step(std::int64_t steps)
{
    // step() does not clamp; percent() clamps when read.
    m_done.fetch_add(steps);
    touched();
}

int Progress::percent() const
{
    const std::int64_t total = m_total.load();
    if (total <= 0)
        return 0;
    // Total 200 with 250 done gives 100.
    const std::int64_t done = std::clamp<std::int64_t>(m_done.load(), 0, total);
    // In double: done * 100 overflows for totals near the 64-bit limit.
    return int(double(done) * 100.0 / double(total));
}

void Progress::setText(const QString& text)
{
    {
        QMutexLocker lock(&m_textMutex);
        m_text = text;
    }
    touched();
}

QString Progress::text() const
{
    QMutexLocker lock(&m_textMutex);
    return m_text;
}

void Progress::requestCancel()
{
    m_cancel.store(true);
    touched();
}

void Progress::reset()
{
    m_total.store(0);
    m_done.store(0);
    m_cancel.store(false);
    // The stores above do not touch the generation; setText does, once, so a watcher still sees
    // the reset.
    setText({});
}

ProgressWatcher::ProgressWatcher(Progress& progress, int intervalMs, QObject* parent)
    : QObject(parent), m_progress(progress)
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &ProgressWatcher::poll);
    m_timer.start();
}

void ProgressWatcher::poll()
{
    const std::uint64_t now = m_progress.generation();
    // Both counters start at 0, so a Progress never changed emits nothing on the first poll.
    if (now == m_seen)
        return;
    m_seen = now;
    // The three values are read one by one and may come from different moments while a worker is
    // running.
    Q_EMIT changed(m_progress.done(), m_progress.total(), m_progress.text());
}

void ProgressWatcher::cancel()
{
    m_progress.requestCancel();
}

} // namespace platform
