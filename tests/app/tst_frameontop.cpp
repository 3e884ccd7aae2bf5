// The frame's modal windows under a real window manager (Xvfb with openbox): each opens above
// the frame with the focus, and a click on the frame leaves it there, so that Escape still
// reaches it; the sub-windows beside it stay usable.
//
// The windows run in a child run of this program on the X display, since a process has one
// window system; the test itself starts the display, its window manager and the child.

#include "WindowManager.h"

#include "app/Dispatch.h"
#include "app/MainFrame.h"
#include "controls/BrowseContrWindow.h"
#include "platform/FrameHost.h"
#include "shell/AskPasswordWindow.h"
#include "shell/SelectListWindow.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <functional>

using namespace app;

namespace {

const char* const ChildMark = "KELVARO_FRAME_ON_TOP";

// Takes each modal window of the frame as it opens, one after the other: it opened above the
// frame with the focus; a click on the frame outside it leaves it there; Escape, typed as the
// user does, reaches it and closes it. Notes each window by its title (a box: by its text).
class EachWindow
{
public:
    explicit EachWindow(MainFrame* frame) : m_frame(frame) {}
    QStringList windows;

private:
    void take(QDialog* w)
    {
        const auto* box = qobject_cast<QMessageBox*>(w);
        windows << (box ? box->text() : w->windowTitle());
        check(w);
    }

    void check(QDialog* w)
    {
        MainFrame* f = m_frame;
        QCOMPARE(transientFor(w), quint64(f->winId()));
        QVERIFY2(waitUntil([w] { return onTopWithFocus(w); }, 30000), qPrintable(stackingText(f, w)));
        const QPoint click = uncoveredPoint(f, w);
        QVERIFY2(click.x() >= 0, "no part of the frame is left uncovered");
        const ReachCounter reached(f);
        clickAt(click);
        // The window manager has acted on the click before it passes it on to the frame.
        if (!waitUntil([&reached] { return reached.presses() > 0; }, 30000))
            QFAIL(qPrintable(
                QStringLiteral("the click at %1,%2 did not reach the frame; frame %3; window %4; %5; "
                               "pointer %6")
                    .arg(click.x())
                    .arg(click.y())
                    .arg(rectText(f->frameGeometry()), rectText(w->frameGeometry()), stackingText(f, w),
                         runTool(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation")}) +
                             displayState())));
        QVERIFY2(waitUntil([w] { return onTopWithFocus(w); }, 30000), qPrintable(stackingText(f, w)));
        QVERIFY(!f->menuBar()->isEnabled()); // the frame still waits for it
        typeKey(QStringLiteral("Escape"));
        QVERIFY(waitUntil([w] { return !w->isVisible(); }, 30000));
    }

    MainFrame* m_frame;
    EachModalWindow m_each{[this](QDialog* w) { take(w); }};
};

} // namespace

// The cases, each run under the window manager in a child run of its own.
class FrameOnTopUnderWindowManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reportEntryChoice();
    void boxAfterTheFormsChoice();
    void formsChoiceBesideTheControlList();
};

// "Ввод отчетов": its forms choice (after the password of a past year, where it asks).
void FrameOnTopUnderWindowManager::reportEntryChoice()
{
    SampleFrame f;
    QVERIFY(QTest::qWaitForWindowActive(f.frame.get(), 10000));
    EachWindow each(f.frame.get());
    f.frame->action(QStringLiteral("?ВВОДОТЧЕТОВВВОДОТЧЕТОВ"))->trigger();
    QVERIFY2(each.windows.endsWith(QStringLiteral("Формы")), qPrintable(each.windows.join(QLatin1Char('|'))));
    QVERIFY(f.frame->menuBar()->isEnabled());
}

// "CK": Escape in its forms choice gives "Не заполнен справочник ФОРМ", which opens after the
// choice has gone and so when no window has the focus.
void FrameOnTopUnderWindowManager::boxAfterTheFormsChoice()
{
    SampleFrame f;
    QVERIFY(QTest::qWaitForWindowActive(f.frame.get(), 10000));
    EachWindow each(f.frame.get());
    f.frame->action(QStringLiteral("?BUTTON7"))->trigger();
    QCOMPARE(each.windows,
             (QStringList{QStringLiteral("Формы"), QStringLiteral("Не заполнен справочник ФОРМ")}));
    QVERIFY(f.frame->menuBar()->isEnabled());
}

namespace {

// The forms choice of "Ввод отчетов" beside the list of controls, which had the focus: the
// frame's. The list takes a click; a click on the frame's toolbar, its title bar and its menu
// each brings the choice back to the top with the focus, and Escape reaches it.
void checkBesideTheList(MainFrame* f, controls::BrowseContrWindow* controls, QDialog* w)
{
    QCOMPARE(transientFor(w), quint64(f->winId()));
    QVERIFY2(waitUntil([w] { return onTopWithFocus(w); }, 30000), qPrintable(stackingText(f, w)));
    QVERIFY(!f->menuBar()->isEnabled()); // greyed as for every procedure of the frame
    // To the lower right, so that the list and the frame's title bar, toolbar and menu show.
    const QRect room = w->screen()->availableGeometry();
    const QPoint corner =
        room.bottomRight() - QPoint(w->frameGeometry().width(), w->frameGeometry().height());
    w->move(corner);
    QVERIFY2(waitUntil([w, corner] { return (w->frameGeometry().topLeft() - corner).manhattanLength() < 40; },
                       30000),
             qPrintable(rectText(w->frameGeometry())));

    QTableWidget* list = controls->list(controls->tabs()->currentIndex());
    QVERIFY2(list->rowCount() >= 2, "the list of controls of form 12 is empty");
    const int row = list->currentRow() == 1 ? 0 : 1;
    const QRect cell = list->visualRect(list->model()->index(row, 0));
    const QPoint at = list->viewport()->mapToGlobal(cell.center());
    QVERIFY2(!w->frameGeometry().contains(at) && list->viewport()->rect().contains(cell.center()),
             qPrintable(QStringLiteral("row %1 of the list is covered").arg(row)));
    clickAt(at);
    QVERIFY2(waitUntil([list, row] { return list->currentRow() == row; }, 30000),
             qPrintable(QStringLiteral("the click on row %1 did not reach the list; %2")
                            .arg(row)
                            .arg(stackingText(f, w))));
    QVERIFY(w->isVisible());

    const QWidget* bar = f->findChild<QToolBar*>(QStringLiteral("TOOLBAR"));
    QVERIFY2(f->geometry().top() - f->frameGeometry().top() > 4, "the frame has no title bar");
    const std::pair<const char*, QPoint> clicks[] = {
        {"toolbar", bar->mapToGlobal(QPoint(12, bar->height() / 2))},
        {"title bar", frameTitleBar(f)},
        {"menu", f->menuBar()->mapToGlobal(QPoint(24, f->menuBar()->height() / 2))},
    };
    for (const auto& [part, click] : clicks) {
        keepOthersClear(f, click);
        QVERIFY2(!w->frameGeometry().contains(click), part);
        const ReachCounter reached(f);
        clickAt(click);
        // The frame has taken the click (the window manager's, on its title bar) before it gives
        // the focus back.
        QVERIFY2(waitUntil([&] { return reached.presses() > 0 || reached.activations() > 0; }, 30000),
                 qPrintable(QStringLiteral("the click on the %1 did not reach the frame; %2")
                                .arg(QLatin1String(part), stackingText(f, w))));
        QVERIFY2(
            waitUntil([w] { return onTopWithFocus(w); }, 30000),
            qPrintable(
                QStringLiteral("after a click on the %1: %2").arg(QLatin1String(part), stackingText(f, w))));
    }
    typeKey(QStringLiteral("Escape"));
    QVERIFY(waitUntil([w] { return !w->isVisible(); }, 30000));
}

} // namespace

// "CK" on form 12 opens "Список  контролей" with the focus; "Ввод отчетов" then opens its
// forms choice, which belongs to the frame.
void FrameOnTopUnderWindowManager::formsChoiceBesideTheControlList()
{
    SampleFrame f;
    MainFrame* frame = f.frame.get();
    f.context.settings.GLOBKODUSER = 9000; // the sample's past-year password
    QVERIFY(QTest::qWaitForWindowActive(frame, 10000));
    onNextWindow<shell::SelectFormWindow>(
        [](shell::SelectFormWindow* w) { pick(w->forms(), 1, QStringLiteral("12")); });
    frame->action(QStringLiteral("?BUTTON7"))->trigger();
    QMdiSubWindow* sub = frame->mdiArea()->activeSubWindow();
    QVERIFY(sub);
    QCOMPARE(sub->windowTitle(), QStringLiteral("Список  контролей"));
    auto* controls = qobject_cast<controls::BrowseContrWindow*>(sub->widget());
    QVERIFY(controls);
    QVERIFY(waitUntil([sub] { return sub->isAncestorOf(QApplication::focusWidget()); }, 30000));

    onNextWindow<shell::AskPasswordWindow>([](shell::AskPasswordWindow* ask) {
        ask->entry()->setText(QStringLiteral("9000"));
        ask->okButton()->click();
    });
    bool checked = false;
    whenModal<shell::SelectFormWindow>([&](shell::SelectFormWindow* w) {
        checkBesideTheList(frame, controls, w);
        checked = true;
    });
    frame->action(QStringLiteral("?ВВОДОТЧЕТОВВВОДОТЧЕТОВ"))->trigger();
    QVERIFY(checked);
    QVERIFY(frame->menuBar()->isEnabled());
    QVERIFY(sub->isVisible());
}

int main(int argc, char** argv)
{
    QTEST_SET_MAIN_SOURCE_PATH
    return windowManagerMain<FrameOnTopUnderWindowManager>(argc, argv, ChildMark);
}

#include "moc_WindowManager.cpp"
#include "tst_frameontop.moc"
