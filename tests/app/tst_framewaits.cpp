// Windows that wait for a modal window of their own, under a real window manager (Xvfb with
// openbox): a sub-window whose own box waits cannot be closed by any path and keeps its box.

#include "WindowManager.h"

#include "app/Dispatch.h"
#include "app/MainFrame.h"
#include "controls/BrowseContrWindow.h"
#include "controls/CheckContrMFWindow.h"
#include "controls/CheckContrWindows.h"
#include "exchange/RestoreKeysWindow.h"
#include "platform/FrameHost.h"
#include "shell/SelectListWindow.h"
#include "svod/WordBlankiWindow.h"
#include "svod/WordProcessor.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <memory>

using namespace app;

namespace {

const char* const ChildMark = "KELVARO_FRAME_WAITS";

QPushButton* buttonOf(QWidget* window, const QString& text)
{
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// A part of the title bar of a sub-window, in screen coordinates.
QPoint titleBarPart(QMdiSubWindow* sub, QStyle::SubControl part)
{
    QStyleOptionTitleBar option;
    option.initFrom(sub);
    option.text = sub->windowTitle();
    option.titleBarFlags = sub->windowFlags();
    option.titleBarState = sub->windowState();
    option.subControls = QStyle::SC_All;
    const int height = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, sub);
    const int border = sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
    option.rect = QRect(border, border, sub->width() - 2 * border, height);
    return sub->mapToGlobal(sub->style()->subControlRect(QStyle::CC_TitleBar, &option, part, sub).center());
}

// Moves `box` off `at` (in screen coordinates), so that a click there reaches what lies behind.
void keepClear(QWidget* box, const QPoint& at)
{
    auto covers = [box, at] { return box->frameGeometry().adjusted(-4, -4, 4, 4).contains(at); };
    if (!covers())
        return;
    const QRect room = box->screen()->availableGeometry();
    const QSize size = box->frameGeometry().size();
    box->move(at.x() < room.center().x() ? room.right() - size.width() : room.left(),
              at.y() < room.center().y() ? room.bottom() - size.height() : room.top());
    QVERIFY2(waitUntil([&] { return !covers(); }, 30000), qPrintable(rectText(box->frameGeometry())));
}

// Waits out what a key or a click that the test gave may still set going.
void settle()
{
    QTest::qWait(150);
}

// What went wrong with the sub-window and its box: empty while the window is still there, shown,
// and its box up.
QString keptState(MainFrame* f, const QPointer<QMdiSubWindow>& sub, QDialog* box)
{
    if (!sub)
        return QStringLiteral("the window is gone");
    if (!sub->isVisible() || !f->mdiArea()->subWindowList().contains(sub.data()))
        return QStringLiteral("the window is closed");
    if (!box->isVisible())
        return QStringLiteral("the box is gone");
    return {};
}

// Gives the focus back to the sub-window's own widgets, as a click on the frame's title bar
// does while its box waits.
void focusBackToTheWindow(MainFrame* f, QMdiSubWindow* sub, QDialog* box)
{
    clickAt(frameTitleBar(f));
    QVERIFY2(waitUntil(
                 [f, sub] {
                     return QApplication::activeWindow() == f &&
                            sub->isAncestorOf(QApplication::focusWidget());
                 },
                 30000),
             qPrintable(stackingText(f, box)));
}

// Each way of closing the sub-window while its own box waits: none closes it, the box stays up
// and answers; the program goes on.
void everyCloseLeavesIt(MainFrame* f, const QPointer<QMdiSubWindow>& sub, QDialog* box)
{
    QVERIFY2(waitUntil([box] { return onTopWithFocus(box); }, 30000), qPrintable(stackingText(f, box)));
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
        QVERIFY2(waitUntil([&] { return !sub || reached.keyReleases() >= 2; }, 30000), key);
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

    // A click on the window brings its box forward, and the box answers.
    const QPoint title = titleBarPart(sub, QStyle::SC_TitleBarLabel);
    keepClear(box, title);
    clickAt(title);
    QVERIFY2(waitUntil([box] { return onTopWithFocus(box); }, 30000), qPrintable(stackingText(f, box)));
    typeKey(QStringLiteral("Escape"));
    QVERIFY(waitUntil([box] { return !box->isVisible(); }, 30000));
}

// Opens the sub-window with `openWindow`, then its own box with `openBox` (which returns when
// the box is closed), and tries every way of closing the window while the box waits; once the
// box is closed, Ctrl+W closes the window.
void closeWhileItsBoxWaits(SampleFrame& f, const std::function<void(MainFrame*)>& openWindow,
                           const std::function<void(QWidget*)>& openBox)
{
    MainFrame* frame = f.frame.get();
    QVERIFY(QTest::qWaitForWindowActive(frame, 10000));
    openWindow(frame);
    const QPointer<QMdiSubWindow> sub = frame->mdiArea()->activeSubWindow();
    QVERIFY(sub);
    QVERIFY(waitUntil([sub] { return sub->isAncestorOf(QApplication::focusWidget()); }, 30000));
    bool tried = false;
    whenModal<QDialog>([&](QDialog* box) {
        everyCloseLeavesIt(frame, sub, box);
        tried = true;
    });
    openBox(sub->widget());
    QVERIFY(tried);
    QVERIFY(sub);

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

// "CK" on form 12: "Список  контролей".
void openTheControlList(MainFrame* frame)
{
    onNextWindow<shell::SelectFormWindow>(
        [](shell::SelectFormWindow* w) { pick(w->forms(), 1, QStringLiteral("12")); });
    frame->action(QStringLiteral("?BUTTON7"))->trigger();
}

// The sub-window that the frame's menu item or button `action` opens.
std::function<void(MainFrame*)> opening(const QString& action)
{
    return [action](MainFrame* frame) { frame->action(action)->trigger(); };
}

} // namespace

// The cases, each run under the window manager in a child run of its own.
class FrameWaitsUnderWindowManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void controlListWithItsPrintParameters();
    void keyRebuildWithItsBox();
    void blankFormsWithTheirBox();
    void oldControlsWithTheirDistrictChoice();
};

void FrameWaitsUnderWindowManager::controlListWithItsPrintParameters()
{
    SampleFrame f;
    closeWhileItsBoxWaits(f, openTheControlList, [](QWidget* w) {
        auto* list = qobject_cast<controls::BrowseContrWindow*>(w);
        QVERIFY(list);
        buttonOf(list, QStringLiteral("Печать"))->click(); // "Параметры печати"
    });
}

void FrameWaitsUnderWindowManager::keyRebuildWithItsBox()
{
    SampleFrame f;
    closeWhileItsBoxWaits(f, opening(QStringLiteral("?СЕРВИСВОССТАНОВЛЕНИЕКЛЮЧЕЙ")), [](QWidget* w) {
        auto* rebuild = qobject_cast<exchange::RestoreKeysWindow*>(w);
        QVERIFY(rebuild);
        rebuild->formCode()->setValue(0);
        rebuild->formKeysButton()->click(); // "Форма ?"
    });
}

void FrameWaitsUnderWindowManager::blankFormsWithTheirBox()
{
    // No word processor starts in the first round over the list: "ЗАПУСТИТЕ word".
    SampleFrame f([] {
        std::vector<DispatchEntry> table = dispatchTable();
        findEntry(table, QStringLiteral("?ПЕЧАТЬБЛАНКОВITEM16"))->target = [](ProcedureCall& c) -> QWidget* {
            const auto programs = svod::wordProcessorPrograms(c.settings.programFolder).size();
            auto tries = std::make_shared<qsizetype>(0);
            return PrintBlanki(c.settings, c.year, [programs, tries](const QString&, const QStringList&) {
                return ++*tries <= programs ? QStringLiteral("не запущена") : QString();
            });
        };
        return table;
    });
    closeWhileItsBoxWaits(f, opening(QStringLiteral("?ПЕЧАТЬБЛАНКОВITEM16")), [](QWidget* w) {
        auto* blanks = qobject_cast<svod::BlankiWindow*>(w);
        QVERIFY(blanks);
        blanks->openDocument(0);
    });
}

void FrameWaitsUnderWindowManager::oldControlsWithTheirDistrictChoice()
{
    // The old rule set's year, with its files.
    SampleFrame f;
    f.context.settings.GLOBYEAR_S = 2013;
    f.context.settings.GLOBYEAR = 2016;
    closeWhileItsBoxWaits(f, opening(QStringLiteral("?CONTRMF1")), [](QWidget* w) {
        auto* list = qobject_cast<controls::contrmf::ContrMFListWindow*>(w);
        QVERIFY(list);
        list->levels()->setLevel(1);
        list->button(QStringLiteral("?OK"))->click(); // "РАЙОНЫ"
    });
}

int main(int argc, char** argv)
{
    QTEST_SET_MAIN_SOURCE_PATH
    return windowManagerMain<FrameWaitsUnderWindowManager>(argc, argv, ChildMark);
}

#include "moc_WindowManager.cpp"
#include "tst_framewaits.moc"
