#pragma once
// The state of a long run, shared by the logic (which may run on a worker thread) and the
// window that shows it: steps total and done, a text, and the user's request to stop.
// The logic updates it and looks at cancelRequested() between steps; a window watches it
// through ProgressWatcher (or ProgressDialog) on the GUI thread.

#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <cstdint>

namespace platform {

class Progress
{
public:
    void setTotal(std::int64_t steps); // 0 = not known
    std::int64_t total() const { return m_total.load(); }
    void setDone(std::int64_t steps);
    void step(std::int64_t steps = 1);
    std::int64_t done() const { return m_done.load(); }
    int percent() const; // 0..100; 0 while the total is not known

    void setText(const QString& text);
    QString text() const;

    void requestCancel();
    bool cancelRequested() const { return m_cancel.load(); }

    void reset(); // a new run: nothing done, no text, no cancel
    // Grows with every change, so that a watcher sees cheaply whether anything moved.
    std::uint64_t generation() const { return m_generation.load(); }

private:
    void touched() { m_generation.fetch_add(1); }

    std::atomic<std::int64_t> m_total{0};
    std::atomic<std::int64_t> m_done{0};
    std::atomic<bool> m_cancel{false};
    std::atomic<std::uint64_t> m_generation{0};
    mutable QMutex m_textMutex;
    QString m_text;
};

// Looks at a Progress from the GUI thread every `intervalMs` and tells what changed. It never
// outlives the run's Progress.
class ProgressWatcher : public QObject
{
    Q_OBJECT
public:
    explicit ProgressWatcher(Progress& progress, int intervalMs = 100, QObject* parent = nullptr);
    Progress& progress() const { return m_progress; }

public Q_SLOTS:
    void poll();   // emits changed() when anything moved since the last look
    void cancel(); // the user's request to stop

Q_SIGNALS:
    void changed(qint64 done, qint64 total, const QString& text);

private:
    Progress& m_progress;
    QTimer m_timer;
    std::uint64_t m_seen = 0;
};

} // namespace platform
