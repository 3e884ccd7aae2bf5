/*
 * Sends simulated user input through QTest and Qt's event delivery, with the real cursor moved
 * first to where a click lands. Each gesture of several events holds its receiver in a QPointer
 * and stops sending once an earlier event has destroyed it.
 */
#include "Input.h"

#include "support/TitleBar.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStyle>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace explore {

namespace {

// The pointer goes where the user clicks: the program asks where it stands.
void pointAt(QWidget* widget, QPoint at)
{
    // The point is in the widget's coordinates, so it is mapped to screen coordinates first.
    QCursor::setPos(widget->mapToGlobal(at));
}

} // namespace

void click(QWidget* widget, QPoint at)
{
    QPointer<QWidget> w(widget);
    pointAt(w, at);
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, at);
    if (w)
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at);
}

void doubleClick(QWidget* widget, QPoint at)
{
    QPointer<QWidget> w(widget);
    // Qt expects press, release, double-click, release; click supplies the first two.
    click(w, at);
    if (w)
        QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, at);
    if (w)
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at);
}

void key(QWidget* widget, Qt::Key k, Qt::KeyboardModifiers modifiers)
{
    QPointer<QWidget> w(widget);
    QTest::keyPress(w, k, modifiers);
    if (w)
        QTest::keyRelease(w, k, modifiers);
}

void ctrlTab(QWidget* widget)
{
    QPointer<QWidget> w(widget);
    // Ctrl goes down on its own before Tab so the receiver sees it held, and its release carries
    // no modifier.
    QTest::keyPress(w, Qt::Key_Control, Qt::ControlModifier);
    if (w)
        key(w, Qt::Key_Tab, Qt::ControlModifier);
    if (w)
        QTest::keyRelease(w, Qt::Key_Control, Qt::NoModifier);
}

void closeBox(QWidget* window)
{
    if (qobject_cast<QMdiSubWindow*>(window)) {
        window->close(); // what its close box does
        return;
    }
    if (QWindow* handle = window->windowHandle()) {
        QCloseEvent event;
        // A widget that has no native window yet gets no close event at all.
        QCoreApplication::sendEvent(handle, &event);
    }
}

void clickTitle(QWidget* window)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window)) {
        // titleBarPart gives a global point, which is mapped into the sub-window's coordinates
        // that click expects.
        click(sub, sub->mapFromGlobal(titleBarPart(sub, QStyle::SC_TitleBarLabel)));
        return;
    }
    window->raise();
    window->activateWindow();
}

} // namespace explore
