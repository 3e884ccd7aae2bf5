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
//
//   whenModal<QDialog>([](QDialog* w) { ... });  // the innermost window of the frame; closed after
//
//   ModalDriver driver;                       // several windows of a run, each once, by type
//   driver.on<AskPasswordWindow>([](AskPasswordWindow* w) { ... });

#include "platform/FrameHost.h"

#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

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

// Runs `step` on the innermost modal window once it is up and of type W, the frame's event
// loop turning; the window is closed afterwards, also when a check of the step failed. A window
// `except` (the one up now, where a click still to be handled opens the next) is waited past.
template <class W = QDialog> void whenModal(std::function<void(W*)> step, const QWidget* except = nullptr)
{
    QTimer::singleShot(5, [step, except] {
        const QList<QDialog*> open = platform::modalWindows();
        QPointer<W> w = qobject_cast<W*>(open.isEmpty() ? QApplication::activeModalWidget() : open.back());
        if (!w || !w->isVisible() || w == except) {
            whenModal<W>(step, except);
            return;
        }
        step(w);
        if (w && w->isVisible())
            w->reject();
    });
}

// Answers the modal windows that open while a test waits: each window once, by its type.
class ModalDriver
{
public:
    ModalDriver()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start();
    }
    template <class W> void on(std::function<void(W*)> act)
    {
        m_actions.push_back([act](QWidget* w) {
            auto* typed = qobject_cast<W*>(w);
            if (typed)
                act(typed);
            return typed != nullptr;
        });
    }
    // A window known by its class name only (its header cannot be included here).
    void onClass(const char* className, std::function<void(QWidget*)> act)
    {
        m_actions.push_back([className, act](QWidget* w) {
            const bool match = qstrcmp(w->metaObject()->className(), className) == 0;
            if (match)
                act(w);
            return match;
        });
    }
    int handled() const { return m_handled; }

private:
    void tick()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == m_last)
            return;
        for (const auto& act : m_actions)
            if (act(w)) {
                m_last = w;
                ++m_handled;
                return;
            }
    }
    QTimer m_timer;
    std::vector<std::function<bool(QWidget*)>> m_actions;
    QPointer<QWidget> m_last;
    int m_handled = 0;
};
