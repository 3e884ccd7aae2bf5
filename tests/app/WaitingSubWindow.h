#pragma once
// A sub-window of the frame whose code waits for its own box, under a real window manager
// (WindowManager.h): every way the user has of closing it leaves it in place, and the box, which
// belongs to it, answers.
//
//   whenModal<QDialog>([&](QDialog* box) {
//       everyCloseLeavesIt(frame, sub, box, QStringLiteral("Return")); // answered by Return
//   });

#include "WindowManager.h"

#include "app/MainFrame.h"
#include "platform/FrameHost.h"
#include "support/TitleBar.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTest>

inline QPushButton* buttonOf(QWidget* window, const QString& text)
{
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// A click on a button (a check box, a radio button) as the user gives it; `box` (a window that may
// stand over it) is moved off it first.
inline void clickButton(QWidget* button, QWidget* box = nullptr)
{
    QVERIFY(button && button->isVisible());
    QPoint at = button->mapToGlobal(button->rect().center());
    // A check box or radio button takes a click on its mark and its text, not on the room beside.
    if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button))
        at = button->mapToGlobal(
            QPoint(button->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button) / 2 + 1,
                   button->height() / 2));
    if (box)
        keepClear(box, at);
    clickAt(at);
}

// Waits out what a key or a click that the test gave may still set going.
inline void settle()
{
    QTest::qWait(150);
}

// What went wrong with the sub-window and its box: empty while the window is still there, shown,
// and its box up.
inline QString keptState(app::MainFrame* f, const QPointer<QMdiSubWindow>& sub, QDialog* box)
{
    if (!sub)
        return QStringLiteral("the window is gone");
    if (!sub->isVisible() || !f->mdiArea()->subWindowList().contains(sub.data()))
        return QStringLiteral("the window is closed");
    if (!box->isVisible())
        return QStringLiteral("the box is gone");
    return {};
}

// Where the focus is, for a failure's message.
inline QString focusText()
{
    const QWidget* focus = QApplication::focusWidget();
    const QWidget* active = QApplication::activeWindow();
    return QStringLiteral("; focus: %1 in \"%2\"; active: \"%3\"")
        .arg(focus ? QString::fromLatin1(focus->metaObject()->className()) : QStringLiteral("none"),
             focus ? focus->window()->windowTitle() : QString(), active ? active->windowTitle() : QString());
}

// Gives the focus back to the sub-window's own widgets, as a click on the frame's title bar
// does while its box waits. A window that was greyed for its work has lost the focus to the
// frame's own widgets meanwhile: there the user takes it back with the keyboard, as the focus
// is put here, so that the keys typed next reach the waiting window.
inline void focusBackToTheWindow(app::MainFrame* f, QMdiSubWindow* sub, QDialog* box)
{
    // The program has seen the box come forward, or it would take the click's outcome for its own.
    QVERIFY2(waitUntil([box] { return QApplication::activeWindow() == box; }, 30000),
             qPrintable(stackingText(f, box) + focusText()));
    clickFrameTitleBar(f);
    QVERIFY2(waitUntil([f] { return QApplication::activeWindow() == f; }, 30000),
             qPrintable(stackingText(f, box) + focusText()));
    if (!sub->isAncestorOf(QApplication::focusWidget()))
        for (QWidget* w : sub->widget()->findChildren<QWidget*>())
            if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible()) {
                w->setFocus(Qt::TabFocusReason);
                break;
            }
    QVERIFY2(waitUntil([sub] { return sub->isAncestorOf(QApplication::focusWidget()); }, 30000),
             qPrintable(stackingText(f, box) + focusText()));
}

// The box waits for the sub-window whose code opened it: it belongs to it, stands above the
// frame's window (a sub-window has no window of its own), and the frame's menu stays usable.
inline void belongsToTheWindow(app::MainFrame* f, QMdiSubWindow* sub, QDialog* box)
{
    const QWidget* owner = platform::ownerOf(*box);
    QVERIFY2(owner == sub, qPrintable(QStringLiteral("\"%1\" belongs to %2")
                                          .arg(box->windowTitle(),
                                               owner ? QString::fromLatin1(owner->metaObject()->className())
                                                     : QStringLiteral("none"))));
    QCOMPARE(transientFor(box), quint64(f->winId()));
    QVERIFY2(f->menuBar()->isEnabled(), "the frame's menu is off, as for a window of the frame");
}

// Each way of closing the sub-window while its own box waits: none closes it, the box stays up;
// a click on the window brings the box forward. Then the box is answered by the key `answer`
// (xdotool's name); where the frame's menu item `beside` is given, first the sub-window that it
// opens takes a click.
inline void everyCloseLeavesIt(app::MainFrame* f, const QPointer<QMdiSubWindow>& sub, QDialog* box,
                               const QString& answer = QStringLiteral("Escape"), const QString& beside = {})
{
    QVERIFY2(waitUntil([box] { return onTopWithFocus(box); }, 30000), qPrintable(stackingText(f, box)));
    belongsToTheWindow(f, sub, box);
    if (QTest::currentTestFailed())
        return;
    QMenu* menu = sub->systemMenu();
    QAction* close = nullptr; // "Закрыть" of its title-bar menu, whose shortcuts the keys are
    for (QAction* a : menu->actions())
        if (a->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_W)))
            close = a;
    QVERIFY(close);
    for (const char* key : {"ctrl+w", "ctrl+F4"}) {
        focusBackToTheWindow(f, sub, box);
        const ReachCounter reached(f);
        int fired = 0;
        const QMetaObject::Connection counting =
            QObject::connect(close, &QAction::triggered, [&fired] { ++fired; });
        typeKey(QLatin1String(key));
        // Its shortcut would fire on the press. The window's box, brought forward by the press,
        // may take the release.
        QVERIFY2(waitUntil([&] { return !sub || reached.keyPresses() >= 1; }, 30000), key);
        settle();
        QObject::disconnect(counting);
        QVERIFY2(keptState(f, sub, box).isEmpty(),
                 qPrintable(QLatin1String(key) + QStringLiteral(": ") + keptState(f, sub, box)));
        QVERIFY2(fired == 0, key); // none of its shortcuts fires
    }

    // "Закрыть" of its title-bar menu, clicked.
    sub->showSystemMenu();
    QVERIFY(waitUntil([menu] { return menu->isVisible(); }, 30000));
    clickAt(menu->mapToGlobal(menu->actionGeometry(close).center()));
    QVERIFY(waitUntil([menu] { return !menu->isVisible(); }, 30000));
    settle();
    QVERIFY2(keptState(f, sub, box).isEmpty(), qPrintable(QStringLiteral("menu: ") + keptState(f, sub, box)));

    // Its close box.
    const QPoint closeBox = titleBarPart(sub, QStyle::SC_TitleBarCloseButton);
    keepClear(box, closeBox);
    {
        const ReachCounter reached(f);
        clickAt(closeBox);
        QVERIFY(waitUntil([&] { return !sub || reached.presses() > 0; }, 30000));
    }
    settle();
    QVERIFY2(keptState(f, sub, box).isEmpty(),
             qPrintable(QStringLiteral("close box: ") + keptState(f, sub, box)));

    // A close of all the frame's sub-windows.
    f->mdiArea()->closeAllSubWindows();
    settle();
    QVERIFY2(keptState(f, sub, box).isEmpty(),
             qPrintable(QStringLiteral("all closed: ") + keptState(f, sub, box)));
    QVERIFY(f->menuBar()->isEnabled());

    // A click on the window brings its box forward, and the box answers.
    const QPoint title = titleBarPart(sub, QStyle::SC_TitleBarLabel);
    keepClear(box, title);
    clickAt(title);
    QVERIFY2(waitUntil([box] { return onTopWithFocus(box); }, 30000), qPrintable(stackingText(f, box)));
    if (!beside.isEmpty()) {
        // The user opens another sub-window from the frame's menu meanwhile, or turns to it, and
        // goes back to the box by its title bar: the frame gives the focus to that window when the
        // box is gone.
        f->action(beside)->trigger();
        QMdiSubWindow* other = f->mdiArea()->activeSubWindow();
        QVERIFY(other && other != sub);
        // Opened last, it stands above the window; its title bar at the top, which a box leaves
        // free at the bottom of the screen.
        other->move(f->mdiArea()->viewport()->width() - other->width(), 0);
        const QPoint there = titleBarPart(other, QStyle::SC_TitleBarLabel);
        keepClear(box, there);
        clickAt(there);
        QVERIFY2(waitUntil([&] { return other->isAncestorOf(QApplication::focusWidget()); }, 30000),
                 qPrintable(focusText() + displayState()));
        const QPoint boxTitle((box->frameGeometry().left() + box->frameGeometry().right()) / 2,
                              (box->frameGeometry().top() + box->geometry().top()) / 2);
        clickAt(boxTitle);
        QVERIFY2(waitUntil([box] { return onTopWithFocus(box); }, 30000), qPrintable(stackingText(f, box)));
    }
    pressKey(answer);
    QVERIFY(waitUntil([box] { return !box->isVisible(); }, 30000));
}

// Once its boxes are answered, Ctrl+W typed into the sub-window closes it.
inline void ctrlWClosesIt(app::MainFrame* frame, const QPointer<QMdiSubWindow>& sub)
{
    QVERIFY(sub);
    for (QMdiSubWindow* other : frame->mdiArea()->subWindowList())
        if (other != sub)
            QVERIFY(other->close()); // out of the way of the click
    clickAt(titleBarPart(sub, QStyle::SC_TitleBarLabel));
    QVERIFY(waitUntil(
        [&] {
            return QApplication::activeWindow() == frame && sub->isAncestorOf(QApplication::focusWidget());
        },
        30000));
    typeKey(QStringLiteral("ctrl+w"));
    QVERIFY2(waitUntil([&] { return !sub; }, 30000),
             "Ctrl+W did not close the window once its box was closed");
    QVERIFY(frame->menuBar()->isEnabled());
}
