#pragma once
// Driving modal windows from a test: the window's own event loop runs, so the test acts
// on it from a timer once it is shown. Under a frame a modal window is not modal to Qt
// (platform/FrameHost.h); the innermost of those counts then.

#include "platform/FrameHost.h"

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <functional>

// Hands the next modal window of type W to `act`, once it is shown.
template <class W> void onNextWindow(std::function<void(W*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!w && !platform::modalWindows().isEmpty())
            w = qobject_cast<W*>(platform::modalWindows().back());
        if (!w)
            return;
        timer->stop();
        timer->deleteLater();
        act(w);
    });
    timer->start();
}
