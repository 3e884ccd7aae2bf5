#pragma once
// Driving modal windows from a test: the window's own event loop runs, so the test acts on it
// from a timer once it is shown. Under a frame a modal window is not modal to Qt
// (platform/FrameHost.h); the innermost of those counts then.
//
//   onNextWindow<EntryRowWindow>([](EntryRowWindow* w) { w->reject(); });
//   window.openRowWindow(0);                  // returns once the row window is closed
//
//   ModalWatch<EntryRowWindow> watch([](EntryRowWindow* w) { w->reject(); });
//   QTest::mouseDClick(...);                  // may or may not open one
//   QCOMPARE(watch.count(), 0);

#include "platform/FrameHost.h"

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

// The modal window shown now, of type W; nullptr when there is none.
template <class W> W* currentModal()
{
    auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
    if (!w && !platform::modalWindows().isEmpty())
        w = qobject_cast<W*>(platform::modalWindows().back());
    return w;
}

// Hands the next modal window of type W to `act`, once it is shown.
template <class W> void onNextWindow(std::function<void(W*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        W* w = currentModal<W>();
        if (!w)
            return;
        timer->stop();
        timer->deleteLater();
        act(w);
    });
    timer->start();
}

// While it lives, hands every modal window of type W that shows to `act`, once each; a test
// that expects none sees count() stay 0 instead of hanging on a window nobody closes.
template <class W> class ModalWatch
{
public:
    explicit ModalWatch(std::function<void(W*)> act) : m_act(std::move(act))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            W* w = currentModal<W>();
            if (!w || w == m_last)
                return;
            m_last = w;
            ++m_count;
            m_act(w);
        });
        m_timer.start();
    }
    int count() const { return m_count; }

private:
    std::function<void(W*)> m_act;
    QTimer m_timer;
    QPointer<W> m_last;
    int m_count = 0;
};
