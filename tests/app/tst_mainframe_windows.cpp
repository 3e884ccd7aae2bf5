// The windows of the procedures inside the frame: modeless ones in its MDI area, listed in
// "&Настройки" and usable while a modal procedure runs; modal ones modal to the frame or to
// the sub-window they belong to alone; closing the frame asks every window first.

#include "FrameFixture.h"

#include "app/Dispatch.h"
#include "app/DispatchRunner.h"
#include "app/GuardedApplication.h"
#include "app/MainFrame.h"
#include "entry/EnterOtchetWindow.h"
#include "entry/EntryGridModel.h"
#include "platform/FrameHost.h"
#include "platform/Progress.h"
#include "platform/WorkerRun.h"
#include "support/MessageDouble.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>
#include <atomic>
#include <functional>
#include <thread>
#include <tuple>
#include <utility>

using namespace app;

namespace {

const QString Modeless = QStringLiteral("?КОНТРОЛИСПИСОКВНУТРИФОРМЕННЫХКОНТРОЛЕЙ");
const QString Modal = QStringLiteral("?ITEM7");
const QString OtherModal = QStringLiteral("?ВВОДОТЧЕТОВСПИСОКОТЧЕТОВ");
// ms: a wait for the window system's activations that holds on a busy machine.
constexpr int Patience = 30000;

// A modeless test window: a button that counts its clicks and a text field.
struct SideWindow : QWidget
{
    QPushButton* button = new QPushButton(QStringLiteral("Нажать"), this);
    QLineEdit* edit = new QLineEdit(this);
    int clicks = 0;
    std::function<void(SideWindow*)> onClick;

    SideWindow(const QString& title, QSize size, QWidget* parent) : QWidget(parent)
    {
        setWindowTitle(title);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(button);
        layout->addWidget(edit);
        connect(button, &QPushButton::clicked, this, [this] {
            ++clicks;
            if (onClick)
                onClick(this);
        });
        resize(size);
    }
};

// A click as the window system delivers it: to the frame's native window at the widget's
// place, where Qt's own modality would stop it.
void clickThroughFrame(QWidget* frame, QWidget* target)
{
    QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, {},
                      target->mapTo(frame, target->rect().center()));
}

// Counts the activations of a window.
struct Activations : QObject
{
    explicit Activations(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        count += e->type() == QEvent::WindowActivate ? 1 : 0;
        return false;
    }
    int count = 0;
};

struct WindowsFrame
{
    TempFolder dir;
    ProgramContext context;
    std::unique_ptr<platform::IniStore> ini;
    std::unique_ptr<dict::Dictionary> D;
    std::vector<QPointer<SideWindow>> side;
    QSize sideSize{320, 160};
    bool parentless = false; // the modal procedures' windows are opened without a parent
    int modalRuns = 0;
    std::unique_ptr<MainFrame> frame;

    WindowsFrame()
    {
        context.settings.programFolder = dir.path();
        ini = std::make_unique<platform::IniStore>(dir.filePath(QStringLiteral("kelvaro.INI")));
        context.ini = ini.get();
        D = dict::InitDictionary(dir.path());
        context.dictionary = D.get();
        std::vector<DispatchEntry> table = dispatchTable();
        findEntry(table, Modeless)->target = [this](ProcedureCall& c) -> QWidget* {
            side.push_back(new SideWindow(QStringLiteral("Список контролей %1").arg(side.size() + 1),
                                          sideSize, c.parent));
            return side.back();
        };
        for (const QString& name : {Modal, OtherModal})
            findEntry(table, name)->target = [this](ProcedureCall& c) -> QWidget* {
                ++modalRuns;
                QDialog window(parentless ? nullptr : c.parent);
                window.setWindowTitle(QStringLiteral("Межтабличные контроли"));
                platform::execModal(window);
                return nullptr;
            };
        frame = std::make_unique<MainFrame>(context, std::move(table));
        frame->resize(1000, 700);
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
    }

    SideWindow* openSide()
    {
        frame->action(Modeless)->trigger();
        return side.back();
    }
    // Two windows side by side, so that every click lands on the window meant.
    std::pair<SideWindow*, SideWindow*> openTwoSides()
    {
        SideWindow* first = openSide();
        SideWindow* second = openSide();
        frame->mdiArea()->tileSubWindows();
        return {first, second};
    }
    QStringList windowList() const
    {
        QMenu* menu = frame->menu(QStringLiteral("?WINDOWMENU"));
        Q_EMIT menu->aboutToShow();
        QStringList titles;
        for (QAction* a : menu->actions())
            if (a->isCheckable())
                titles << a->text();
        return titles;
    }
    bool barsEnabled() const
    {
        return frame->menuBar()->isEnabled() &&
               frame->findChild<QToolBar*>(QStringLiteral("TOOLBAR"))->isEnabled();
    }
    // Runs the modal procedure with `step` on its window, which is accepted after it: the
    // procedure ran once, and the frame's bars are back.
    void runModal(const std::function<void(QDialog*)>& step)
    {
        bool checked = false;
        whenModal<QDialog>([&](QDialog* modal) {
            step(modal);
            checked = !QTest::currentTestFailed();
            modal->accept();
        });
        frame->action(Modal)->trigger();
        QVERIFY(checked);
        QCOMPARE(modalRuns, 1);
        QVERIFY(barsEnabled());
    }
};

} // namespace

class TstMainFrameWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void modelessWindowsStandInsideTheFrame();
    void modelessWindowIsUsableBesideAModalOne();
    void modalOverASubWindowHoldsOnlyThatWindow();
    void windowWithoutParentBelongsWhereItWasOpened();
    void folderChoiceLeavesTheSubWindowsUsable();
    void subWindowPlaceIsKept();
    void subWindowKeepsTheSizeOfItsWindow_data();
    void subWindowKeepsTheSizeOfItsWindow();
    void closingTheFrameAsksTheEntry_data();
    void closingTheFrameAsksTheEntry();
    void closingTheFrameWhileASubWindowsDialogWaits();
    void noShortcutFiresForAWaitingWindow();
    void answeredDialogHoldsItsWindowUnderALaterOne();
    void laterWindowComesForwardWhenTheFramesIsAnswered();
    void windowWhoseWorkRunsOutlivesTheWork();
    void everyBoxOfAHandlerBelongsToItsWindow();
    void boxOfAWorkBelongsToTheWindowOfTheWork();
    void keyInAWaitingWindowBringsItsBoxForward();
    void closingTheFrameWaitsForTheAnswerOfAWork();
    void closingTheFrameUnwindsTheRunsAndAsksTheirBoxes();
    void secondCloseOfAWindowWhileItsCloseAsks();
    void closingTheFrameWaitsForAWindowsCodeOutsideARun();
    void closingTheFrameClosesAWindowOnceTheRunInsideItIsOver();
    void workGoesOnAtTheAnswerOfItsBoxUnderALaterWindow();
};

void TstMainFrameWindows::modelessWindowsStandInsideTheFrame()
{
    WindowsFrame f;
    SideWindow* a = f.openSide();
    SideWindow* b = f.openSide();
    const QList<QMdiSubWindow*> subs = f.frame->mdiArea()->subWindowList();
    QCOMPARE(subs.size(), 2);
    QCOMPARE(subs[0]->widget(), a);
    QCOMPARE(subs[1]->widget(), b);
    QVERIFY(!a->isWindow() && a->isVisible());
    QCOMPARE(f.windowList(),
             (QStringList{QStringLiteral("Список контролей 1"), QStringLiteral("Список контролей 2")}));

    // The list brings a window to the front.
    QMenu* menu = f.frame->menu(QStringLiteral("?WINDOWMENU"));
    Q_EMIT menu->aboutToShow();
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("Список контролей 1"))
            action->trigger();
    QCOMPARE(f.frame->mdiArea()->activeSubWindow(), subs[0]);

    // A window that closes itself takes its sub-window along.
    QPointer<QMdiSubWindow> gone = subs[0];
    a->close();
    QTRY_VERIFY(!gone);
    QCOMPARE(f.windowList(), QStringList{QStringLiteral("Список контролей 2")});
}

void TstMainFrameWindows::modelessWindowIsUsableBesideAModalOne()
{
    WindowsFrame f;
    SideWindow* side = f.openSide();
    f.runModal([&](QDialog*) {
        QVERIFY(!f.barsEnabled());
        QVERIFY(f.frame->runner().modalRunning());
        f.frame->action(OtherModal)->trigger(); // no second modal procedure
        QCOMPARE(f.modalRuns, 1);
        QCOMPARE(f.windowList(), QStringList{QStringLiteral("Список контролей 1")});
        clickThroughFrame(f.frame.get(), side->button);
        QCOMPARE(side->clicks, 1);
        clickThroughFrame(f.frame.get(), side->edit);
        QCOMPARE(f.frame->focusWidget(), side->edit);
        for (char c : {'4', '2'})
            QTest::keyClick(f.frame->windowHandle(), c);
        QCOMPARE(side->edit->text(), QStringLiteral("42"));
        f.frame->action(Modeless)->trigger(); // a modeless one still opens
        QCOMPARE(f.frame->mdiArea()->subWindowList().size(), 2);
    });
    QVERIFY(!f.frame->runner().modalRunning());
}

void TstMainFrameWindows::modalOverASubWindowHoldsOnlyThatWindow()
{
    WindowsFrame f;
    SideWindow* owner = f.openSide();
    SideWindow* other = f.openSide();
    f.frame->mdiArea()->tileSubWindows(); // side by side: every click lands on the window meant
    int opened = 0;
    bool checked = false;
    owner->onClick = [&](SideWindow* w) {
        ++opened;
        QDialog dialog(w);
        if (opened > 1) {
            whenModal<QDialog>([](QDialog*) {});
            platform::execModal(dialog);
            return;
        }
        whenModal<QDialog>([&](QDialog* modal) {
            QCOMPARE(modal, &dialog);
            QVERIFY(f.barsEnabled());
            clickThroughFrame(f.frame.get(), owner->button); // the window it belongs to waits
            QCOMPARE(owner->clicks, 1);
            clickThroughFrame(f.frame.get(), other->button);
            QCOMPARE(other->clicks, 1);
            checked = true;
            modal->reject();
        });
        platform::execModal(dialog);
    };
    clickThroughFrame(f.frame.get(), owner->button);
    QTRY_VERIFY(checked);
    QCOMPARE(opened, 1);
    clickThroughFrame(f.frame.get(), owner->button); // free again
    QCOMPARE(owner->clicks, 2);
    QTRY_COMPARE(opened, 2);
}

// A window that a procedure of the frame opens without a parent belongs to the frame, also
// while a sub-window has the focus; one that a sub-window's button opens without a parent
// belongs to that sub-window, also while a window of the frame runs.
void TstMainFrameWindows::windowWithoutParentBelongsWhereItWasOpened()
{
    WindowsFrame f;
    f.parentless = true;
    SideWindow* side = f.openSide();
    f.frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.frame.get()));
    side->edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), side->edit);
    bool sideChecked = false;
    side->onClick = [&](SideWindow*) {
        if (side->clicks > 1)
            return; // a second click reached it: the check below fails
        QDialog own;
        whenModal<QDialog>([&](QDialog* modal) {
            QCOMPARE(modal, &own);
            QVERIFY(!f.barsEnabled());                      // the frame's own window still runs
            clickThroughFrame(f.frame.get(), side->button); // the sub-window waits for it
            QCOMPARE(side->clicks, 1);
            sideChecked = true;
            modal->reject();
        });
        platform::execModal(own);
    };
    f.runModal([&](QDialog* modal) {
        QCOMPARE(modal->windowTitle(), QStringLiteral("Межтабличные контроли"));
        QVERIFY(!f.barsEnabled());
        // The user turns to the sub-window beside it and clicks its button: taken.
        QCursor::setPos(side->button->mapToGlobal(side->button->rect().center()));
        f.frame->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), f.frame.get());
        clickThroughFrame(f.frame.get(), side->button);
        QCOMPARE(side->clicks, 1);
        QVERIFY(sideChecked);
        QCOMPARE(platform::modalWindows(), QList<QDialog*>{modal});
    });
}

// The folder choices of the export and the DBF import: Qt's own folder dialog would block
// every sub-window of the frame.
void TstMainFrameWindows::folderChoiceLeavesTheSubWindowsUsable()
{
    WindowsFrame f;
    SideWindow* side = f.openSide();
    const QString folder = f.dir.path();
    bool checked = false;
    whenModal<QFileDialog>([&](QFileDialog* dialog) {
        QVERIFY(!f.barsEnabled());
        clickThroughFrame(f.frame.get(), side->button);
        QCOMPARE(side->clicks, 1);
        checked = true;
        dialog->setDirectory(folder);
        static_cast<QDialog*>(dialog)->accept();
    });
    QCOMPARE(QDir(platform::chooseFolder(f.frame.get(), QStringLiteral("Выбор директории "))), QDir(folder));
    QVERIFY(checked);
    QVERIFY(f.barsEnabled());
    whenModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    QVERIFY(platform::chooseFolder(f.frame.get(), QStringLiteral("Выбор директории ")).isEmpty());
}

void TstMainFrameWindows::subWindowPlaceIsKept()
{
    WindowsFrame f;
    SideWindow* w = f.openSide();
    QMdiSubWindow* sub = f.frame->mdiArea()->subWindowList().front();
    const QRect place(60, 40, 420, 260);
    sub->setGeometry(place);
    w->close();
    QTRY_VERIFY(f.frame->mdiArea()->subWindowList().isEmpty());
    f.openSide();
    QCOMPARE(f.frame->mdiArea()->subWindowList().front()->geometry(), place);
    // A second window of the same procedure does not cover the first.
    f.openSide();
    QVERIFY(f.frame->mdiArea()->subWindowList().back()->geometry() != place);
}

void TstMainFrameWindows::subWindowKeepsTheSizeOfItsWindow_data()
{
    QTest::addColumn<QSize>("chosen");
    QTest::addColumn<bool>("fits");
    QTest::newRow("wider than its layout") << QSize(700, 420) << true;
    QTest::newRow("larger than the area") << QSize(3000, 2000) << false;
}

// A window that set its own size is shown at that size, not shrunk to its layout's hint, and
// whole inside the area even when the area already holds a window.
void TstMainFrameWindows::subWindowKeepsTheSizeOfItsWindow()
{
    QFETCH(QSize, chosen);
    QFETCH(bool, fits);
    WindowsFrame f;
    f.openSide();
    f.sideSize = chosen;
    SideWindow* w = f.openSide();
    const QRect area = f.frame->mdiArea()->viewport()->rect();
    QMdiSubWindow* sub = f.frame->mdiArea()->subWindowList().back();
    QCOMPARE(sub->widget(), w);
    QVERIFY2(
        area.contains(sub->geometry()),
        qPrintable(
            QStringLiteral("%1,%2 %3x%4").arg(sub->x()).arg(sub->y()).arg(sub->width()).arg(sub->height())));
    if (fits)
        QCOMPARE(w->size(), chosen);
    else
        QCOMPARE(sub->size(), area.size());
}

void TstMainFrameWindows::closingTheFrameAsksTheEntry_data()
{
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QStringList>("asked");
    QTest::newRow("changed report") << true << QStringList{QStringLiteral("СОХРАНИТЬ  ОТЧЕТ ?")};
    QTest::newRow("nothing changed") << false << QStringList{};
}

void TstMainFrameWindows::closingTheFrameAsksTheEntry()
{
    QFETCH(bool, changed);
    QFETCH(QStringList, asked);
    SampleEntryFrame f;
    MessageDouble boxes({2}); // "&Нет": not saved
    bool closed = true;
    whenModal<entry::EnterOtchetWindow>([&](entry::EnterOtchetWindow* w) {
        if (changed)
            QVERIFY(w->model()->setData(w->model()->index(1, entry::EntryGridModel::modelColumnOf(1)),
                                        QStringLiteral("77"), Qt::EditRole));
        closed = f.frame->close();
    });
    f.frame->action(QStringLiteral("?ВВОДОТЧЕТОВВВОДОТЧЕТОВ"))->trigger();
    QVERIFY(f.entryReturned);
    QVERIFY(!closed); // the entry closed; the frame closes once its procedure has returned
    QTRY_VERIFY(!f.frame->isVisible());
    QCOMPARE(boxes.texts(), asked);
}

// The frame closes while a sub-window's own dialog waits: the dialog closes, and the window, whose
// code waits in the dialog's run with the dialog on its stack, closes only once that run is over,
// with the frame.
void TstMainFrameWindows::closingTheFrameWhileASubWindowsDialogWaits()
{
    WindowsFrame f;
    QPointer<SideWindow> side = f.openSide();
    bool returned = false;
    side->onClick = [&](SideWindow* w) {
        QDialog dialog(w);
        whenModal<QDialog>([&](QDialog*) {
            f.frame->close();
            QTest::qWait(50); // the run's loop turns on a little after it was told to end
            QVERIFY(side);
        });
        platform::execModal(dialog);
        returned = true;
    };
    clickThroughFrame(f.frame.get(), side->button);
    QVERIFY(returned);
    QTRY_VERIFY(!f.frame->isVisible());
    QTRY_VERIFY(!side);
}

// While a sub-window waits for its dialog no shortcut fires for a key typed in it, nor one of its
// own for a key typed in the window beside it; beside it the other shortcuts still fire.
void TstMainFrameWindows::noShortcutFiresForAWaitingWindow()
{
    WindowsFrame f;
    SideWindow* owner = f.openSide();
    SideWindow* other = f.openSide();
    int own = 0;
    int beside = 0;
    for (auto [w, keys, fired] : {std::tuple{owner, "F9", &own}, std::tuple{other, "F10", &beside}}) {
        auto* a = new QAction(w);
        a->setShortcut(QKeySequence(QLatin1String(keys)));
        a->setShortcutContext(Qt::ApplicationShortcut); // wherever the focus is
        w->addAction(a);
        connect(a, &QAction::triggered, this, [fired = fired] { ++*fired; });
    }
    auto type = [&](QWidget* in, Qt::Key key) {
        in->setFocus();
        QTest::keyClick(f.frame->windowHandle(), key);
    };
    bool checked = false;
    owner->onClick = [&](SideWindow* w) {
        QDialog dialog(w);
        whenModal<QDialog>([&](QDialog*) {
            type(owner->edit, Qt::Key_F10);
            QCOMPARE(beside, 0);
            type(other->edit, Qt::Key_F9);
            QCOMPARE(own, 0);
            type(other->edit, Qt::Key_F10);
            QCOMPARE(beside, 1);
            checked = true;
        });
        platform::execModal(dialog);
    };
    clickThroughFrame(f.frame.get(), owner->button);
    QVERIFY(checked);
    f.frame->activateWindow(); // a shortcut fires only while a window of the program is active
    QTRY_COMPARE(QApplication::activeWindow(), f.frame.get());
    type(other->edit, Qt::Key_F9); // free again
    QCOMPARE(own, 1);
}

// A sub-window's dialog is answered while a window of the frame opened after it still waits: the
// sub-window's code goes on only after that window, so until then it takes no click and does not
// close.
void TstMainFrameWindows::answeredDialogHoldsItsWindowUnderALaterOne()
{
    WindowsFrame f;
    SideWindow* side = f.openSide();
    const QPointer<QMdiSubWindow> sub = f.frame->mdiArea()->subWindowList().front();
    bool checked = false;
    side->onClick = [&](SideWindow* w) {
        if (side->clicks > 1)
            return; // a second click reached it: the check below fails
        QDialog dialog(w);
        whenModal<QDialog>([&](QDialog* own) {
            f.runModal([&](QDialog*) {
                own->accept();
                clickThroughFrame(f.frame.get(), side->button);
                QCOMPARE(side->clicks, 1);
                QVERIFY(!sub->close());
                checked = true;
            });
        });
        platform::execModal(dialog);
    };
    clickThroughFrame(f.frame.get(), side->button);
    QVERIFY(checked);
    QVERIFY(sub->close()); // free again
    QTRY_VERIFY(!sub);
}

// The frame's window is answered while a sub-window's dialog opened after it still waits: that
// dialog comes forward with the focus and the status line names it; the frame's procedure goes
// on once it is closed.
void TstMainFrameWindows::laterWindowComesForwardWhenTheFramesIsAnswered()
{
    WindowsFrame f;
    SideWindow* side = f.openSide();
    bool checked = false;
    side->onClick = [&](SideWindow* w) {
        QDialog dialog(w);
        dialog.setWindowTitle(QStringLiteral("Выбор"));
        platform::execModal(dialog);
    };
    f.runModal([&](QDialog* modal) {
        whenModal<QDialog>([&](QDialog* later) {
            QCOMPARE(later->windowTitle(), QStringLiteral("Выбор"));
            // The user turns to the frame's window and answers it, the pointer off the
            // sub-window: a window system that then activates the frame must not leave it there.
            QCursor::setPos(f.frame->menuBar()->mapToGlobal(f.frame->menuBar()->rect().center()));
            modal->activateWindow();
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), modal, Patience);
            modal->accept();
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), later, Patience);
            QCOMPARE(f.frame->waitingLine()->text(),
                     QStringLiteral("Процедура продолжится после закрытия окна \"Выбор\""));
            QVERIFY(!f.barsEnabled());
            // The frame, by its title bar: the dialog comes forward again.
            const Activations frameActivated(f.frame.get());
            f.frame->activateWindow();
            QTRY_VERIFY_WITH_TIMEOUT(frameActivated.count > 0, Patience);
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), later, Patience);
            checked = true;
        });
        clickThroughFrame(f.frame.get(), side->button);
    });
    QVERIFY(checked);
    QCOMPARE(f.frame->waitingLine()->text(), QString());
}

// A sub-window's long work runs on a worker while the window's code waits in the run's loop, its
// locals in the work's hands: until the work ends no close reaches the window (its shortcut, its
// title-bar menu, a close of all sub-windows, the frame's closing), before the progress window
// comes up as well as after; its "Прервать" still answers. Then the window closes.
void TstMainFrameWindows::windowWhoseWorkRunsOutlivesTheWork()
{
    WindowsFrame f;
    SideWindow* side = f.openSide();
    const QPointer<QMdiSubWindow> sub = f.frame->mdiArea()->subWindowList().front();
    QAction* close = nullptr; // "Закрыть" of its title-bar menu
    for (QAction* a : sub->systemMenu()->actions())
        if (a->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_W)))
            close = a;
    QVERIFY(close);
    std::atomic<bool> done{false};
    QStringList kept; // the ways of closing tried, each with the progress window shown or not
    bool stopped = false;
    MessageDouble refusals;
    auto tryEveryClose = [&](const QString& when) {
        side->edit->setFocus();
        QTest::keyClick(f.frame->windowHandle(), Qt::Key_W, Qt::ControlModifier);
        QTest::keyClick(f.frame->windowHandle(), Qt::Key_F4, Qt::ControlModifier);
        QTest::qWait(20);
        close->trigger();
        f.frame->mdiArea()->closeAllSubWindows();
        refusals.clear();
        QVERIFY(!f.frame->close());
        QTest::qWait(20);
        QVERIFY2(sub && sub->isVisible() && f.frame->isVisible(), qPrintable(when));
        // The frame's close is refused whole and says what to wait for.
        QVERIFY2(refusals.count() == 1 && refusals.last().text.contains(QStringLiteral("\"Работа\"")) &&
                     refusals.last().text.contains(QStringLiteral("Прервать")),
                 qPrintable(refusals.texts().join(QLatin1Char('|'))));
        kept << when;
    };
    side->onClick = [&](SideWindow* w) {
        platform::Progress progress;
        QTimer::singleShot(0, w, [&] {
            tryEveryClose(QStringLiteral("before the progress window"));
            QProgressDialog* shown = nullptr;
            QTRY_VERIFY((shown = w->findChild<QProgressDialog*>()) && shown->isVisible());
            tryEveryClose(QStringLiteral("under the progress window"));
            QTest::mouseClick(shown->findChild<QPushButton*>(), Qt::LeftButton); // "Прервать"
        });
        platform::runOnWorker(progress, QStringLiteral("Работа"), w, [&] {
            while (!progress.cancelRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            stopped = true;
        });
        done = true;
    };
    clickThroughFrame(f.frame.get(), side->button);
    QVERIFY(done);
    QVERIFY(stopped);
    QCOMPARE(kept.size(), 2);
    QVERIFY(sub->close()); // free again
    QTRY_VERIFY(!sub);
}

// A sub-window's handler asks one box after another, then opens a window without a parent.
// Before each the focus is in the window beside it, as after a box no widget has it: each belongs
// to the sub-window whose code asks, the frame's bars stay on, and no close reaches the
// sub-window while one waits.
void TstMainFrameWindows::everyBoxOfAHandlerBelongsToItsWindow()
{
    WindowsFrame f;
    SideWindow *side = nullptr, *other = nullptr;
    std::tie(side, other) = f.openTwoSides();
    const QPointer<QMdiSubWindow> sub = f.frame->mdiArea()->subWindowList().front();
    QStringList faults;
    int asked = 0;
    side->onClick = [&](SideWindow*) {
        for (int i = 1; i <= 3; ++i) {
            other->edit->setFocus();
            whenModal<QMessageBox>([&, i](QMessageBox* box) {
                ++asked;
                const QString step = QStringLiteral("box %1: ").arg(i);
                if (platform::ownerOf(*box) != sub.data())
                    faults << step + QStringLiteral("belongs elsewhere");
                if (box->windowHandle()->transientParent() != f.frame->windowHandle())
                    faults << step + QStringLiteral("not transient for the frame's window");
                if (!f.barsEnabled())
                    faults << step + QStringLiteral("the frame's bars are off");
                side->edit->setFocus();
                QTest::keyClick(f.frame->windowHandle(), Qt::Key_W, Qt::ControlModifier);
                if (!sub || !sub->isVisible() || sub->close())
                    faults << step + QStringLiteral("the window closed under its box");
                box->buttons().front()->click();
            });
            platform::message(QStringLiteral("Шаг %1").arg(i));
        }
        // A window without a parent of its own, opened next: it belongs to the sub-window too,
        // also later in its run, whatever has the focus then.
        other->edit->setFocus();
        QDialog choice;
        whenModal<QDialog>([&](QDialog* w) {
            ++asked;
            if (platform::ownerOf(*w) != sub.data())
                faults << QStringLiteral("the choice belongs elsewhere");
            if (!f.barsEnabled())
                faults << QStringLiteral("the choice: the frame's bars are off");
            w->reject();
        });
        platform::execModal(choice);
    };
    clickThroughFrame(f.frame.get(), side->button);
    QCOMPARE(asked, 4);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    QVERIFY(sub->close()); // free again
    QTRY_VERIFY(!sub);
}

// A sub-window's work asks a box from its worker while the focus is in the window beside it: the
// box belongs to the window whose work asks.
void TstMainFrameWindows::boxOfAWorkBelongsToTheWindowOfTheWork()
{
    WindowsFrame f;
    SideWindow *side = nullptr, *other = nullptr;
    std::tie(side, other) = f.openTwoSides();
    const QPointer<QMdiSubWindow> sub = f.frame->mdiArea()->subWindowList().front();
    QWidget* owner = nullptr;
    bool kept = false;
    side->onClick = [&](SideWindow* w) {
        platform::Progress progress;
        other->edit->setFocus();
        whenModal<QMessageBox>([&](QMessageBox* box) {
            owner = platform::ownerOf(*box);
            kept = !sub->close() && sub->isVisible();
            box->buttons().front()->click();
        });
        platform::runOnWorker(progress, QStringLiteral("Работа"), w,
                              [] { platform::message(QStringLiteral("Вопрос работы")); });
    };
    clickThroughFrame(f.frame.get(), side->button);
    QCOMPARE(owner, sub.data());
    QVERIFY(kept);
}

// A key typed into a window that waits for its box is eaten and brings the box forward with the
// focus, as a click does.
void TstMainFrameWindows::keyInAWaitingWindowBringsItsBoxForward()
{
    WindowsFrame f;
    SideWindow* side = f.openSide();
    bool checked = false;
    side->onClick = [&](SideWindow* w) {
        QDialog dialog(w);
        dialog.setWindowTitle(QStringLiteral("Выбор"));
        whenModal<QDialog>([&](QDialog* modal) {
            f.frame->activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), f.frame.get());
            side->edit->setFocus();
            QTest::keyClick(f.frame->windowHandle(), Qt::Key_Control); // a modifier alone: nothing
            QCOMPARE(QApplication::activeWindow(), f.frame.get());
            QTest::keyClick(f.frame->windowHandle(), '7');
            QTRY_COMPARE(QApplication::activeWindow(), modal);
            QCOMPARE(side->edit->text(), QString()); // the key itself is eaten
            checked = true;
        });
        platform::execModal(dialog);
    };
    clickThroughFrame(f.frame.get(), side->button);
    QVERIFY(checked);
}

// The frame's close while a work's question waits is refused whole and said: the question stays
// the user's to answer, and the work goes on with his answer.
void TstMainFrameWindows::closingTheFrameWaitsForTheAnswerOfAWork()
{
    WindowsFrame f;
    SideWindow* side = f.openSide();
    const QPointer<QMdiSubWindow> sub = f.frame->mdiArea()->subWindowList().front();
    int answer = 0;
    QString refusal;
    bool closed = true, kept = false;
    side->onClick = [&](SideWindow* w) {
        platform::Progress progress;
        platform::runOnWorker(progress, QStringLiteral("Загрузка отчетов"), w, [&] {
            answer = platform::message(QStringLiteral("УДАЛИТЬ СТАРЫЙ ОТЧЕТ ?"), {}, platform::Icon::Question,
                                       QStringLiteral("&Да|&Нет"));
        });
    };
    whenModal<QMessageBox>([&](QMessageBox* question) {
        whenModal<QMessageBox>([&](QMessageBox* told) {
            refusal = told->text();
            told->buttons().front()->click();
        });
        closed = f.frame->close();
        kept = question->isVisible() && sub && sub->isVisible() && f.frame->isVisible();
        question->buttons().front()->click(); // "&Да"
    });
    clickThroughFrame(f.frame.get(), side->button);
    QVERIFY(!closed);
    QVERIFY(kept);
    QCOMPARE(answer, 1);
    QVERIFY2(refusal.contains(QStringLiteral("\"Загрузка отчетов\"")) &&
                 refusal.contains(QStringLiteral("Прервать")),
             qPrintable(refusal));
    QVERIFY(f.frame->isVisible());
}

// The frame's close while a sub-window's own window waits, the frame's own procedure beside it:
// both windows close, the box that the sub-window's code asks as its run unwinds is still shown
// and answered by the user, and then the frame closes.
void TstMainFrameWindows::closingTheFrameUnwindsTheRunsAndAsksTheirBoxes()
{
    WindowsFrame f;
    QPointer<SideWindow> side = f.openSide();
    QString askedAfter;
    bool frameShownMeanwhile = false, returned = false;
    side->onClick = [&](SideWindow* w) {
        QDialog result(w);
        result.setWindowTitle(QStringLiteral("Результат"));
        platform::execModal(result);
        platform::message(QStringLiteral("Контроль завершен"));
        returned = true;
    };
    whenModal<QDialog>([&](QDialog* frames) {
        whenModal<QDialog>([&](QDialog*) {
            whenModal<QMessageBox>([&](QMessageBox* box) {
                askedAfter = box->text();
                frameShownMeanwhile = f.frame->isVisible();
                box->buttons().front()->click();
            });
            f.frame->close();
        });
        clickThroughFrame(f.frame.get(), side->button);
        Q_UNUSED(frames);
    });
    f.frame->action(Modal)->trigger();
    QTRY_VERIFY(returned);
    QCOMPARE(askedAfter, QStringLiteral("Контроль завершен"));
    QVERIFY(frameShownMeanwhile);
    QTRY_VERIFY(!f.frame->isVisible());
    QTRY_VERIFY(!side);
}

namespace {

// A list whose own close is refused while a run of its code waits, as the batch controls' list
// refuses while their result is up.
struct RunningList : QDialog
{
    using QDialog::QDialog;
    bool running = false;
    void closeEvent(QCloseEvent* event) override
    {
        if (running)
            event->ignore();
        else
            QDialog::closeEvent(event);
    }
};

} // namespace

// The frame's close while a sub-window's list waits for the result window of its run: the
// result closes, and the list, which refused its close while the run waited, closes once the run
// has returned; then the frame closes. Never only the result.
void TstMainFrameWindows::closingTheFrameClosesAWindowOnceTheRunInsideItIsOver()
{
    WindowsFrame f;
    QPointer<SideWindow> side = f.openSide();
    bool resultReturned = false, listClosed = false, listReturned = false;
    side->onClick = [&](SideWindow* w) {
        RunningList list(w);
        whenModal<QDialog>([&](QDialog* shown) {
            QCOMPARE(shown, &list);
            list.running = true;
            QDialog result(&list);
            whenModal<QDialog>([&](QDialog*) { f.frame->close(); });
            platform::execModal(result);
            resultReturned = true;
            list.running = false;
            listClosed = QTest::qWaitFor([&list] { return !list.isVisible(); }, 5000);
        });
        platform::execModal(list);
        listReturned = true;
    };
    clickThroughFrame(f.frame.get(), side->button);
    QVERIFY(resultReturned);
    QVERIFY2(listClosed, "the frame's close closed the result only");
    QVERIFY(listReturned);
    QTRY_VERIFY_WITH_TIMEOUT(!f.frame->isVisible(), Patience);
    QTRY_VERIFY(!side);
}

// A window that asks its question in its own close, closed a second time by the window system
// while the question waits: the second close is no close, the window and its native window stay,
// and the answer to the question closes it.
void TstMainFrameWindows::secondCloseOfAWindowWhileItsCloseAsks()
{
    WindowsFrame f;
    struct Asking : QDialog
    {
        int asked = 0;
        void closeEvent(QCloseEvent* event) override
        {
            ++asked;
            platform::message(QStringLiteral("СОХРАНИТЬ  ОТЧЕТ ?"), {}, platform::Icon::Question,
                              QStringLiteral("&Да|&Нет"));
            QDialog::closeEvent(event);
        }
    };
    Asking window;
    bool kept = false;
    whenModal<QDialog>([&](QDialog* w) {
        QCOMPARE(w, &window);
        whenModal<QMessageBox>([&, w](QMessageBox* question) {
            QCloseEvent again; // as the window manager's close box sends it
            QCoreApplication::sendEvent(w->windowHandle(), &again);
            QTest::qWait(20);
            kept =
                w->isVisible() && w->windowHandle() && w->windowHandle()->handle() && question->isVisible();
            question->buttons().back()->click(); // "&Нет"
        });
        QCloseEvent first;
        QCoreApplication::sendEvent(w->windowHandle(), &first);
    });
    platform::execModal(window);
    QVERIFY(kept);
    QCOMPARE(window.asked, 1);
    QVERIFY(!window.isVisible());
}

// The frame's close while a sub-window's code waits outside any run, in a wait of its own (for a
// program that opens a document): the window outlives that code, and then the frame and the window
// close.
void TstMainFrameWindows::closingTheFrameWaitsForAWindowsCodeOutsideARun()
{
    WindowsFrame f;
    QPointer<SideWindow> side = f.openSide();
    bool outlived = false;
    side->onClick = [&](SideWindow* w) {
        const QPointer<SideWindow> self(w);
        QTimer::singleShot(0, [&] { f.frame->close(); });
        QEventLoop wait;
        QTimer::singleShot(300, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        outlived = bool(self) && f.frame->isVisible();
    };
    clickThroughFrame(f.frame.get(), side->button);
    QVERIFY(outlived);
    QTRY_VERIFY(!f.frame->isVisible());
    QTRY_VERIFY(!side);
}

// A work's box answered while a window that the user opened from the frame meanwhile still runs:
// the work goes on at the answer, though the box's run returns only after that window's. The
// frame's close is then no longer refused for the work, which has ended: it closes that window,
// the sub-window's code returns, and the frame closes.
void TstMainFrameWindows::workGoesOnAtTheAnswerOfItsBoxUnderALaterWindow()
{
    WindowsFrame f;
    QPointer<SideWindow> side = f.openSide();
    std::atomic<bool> workEnded = false;
    bool wentOn = false, workReturned = false;
    QStringList told;
    side->onClick = [&](SideWindow* w) {
        platform::Progress progress;
        platform::runOnWorker(progress, QStringLiteral("Исправление базы"), w, [&] {
            platform::message(QStringLiteral("Форма ?"));
            workEnded = true;
        });
        workReturned = true;
    };
    whenModal<QMessageBox>([&](QMessageBox* box) {
        whenModal<QDialog>([&](QDialog* later) {
            QVERIFY(later != box);
            box->buttons().front()->click();
            wentOn = QTest::qWaitFor([&] { return workEnded.load(); }, 5000);
            const ModalWatch<QMessageBox> refusals([&](QMessageBox* m) {
                told << m->text();
                m->buttons().front()->click();
            });
            f.frame->close();
            QTest::qWait(50);
        });
        f.frame->action(Modal)->trigger(); // the frame's menu is the user's beside the box
    });
    clickThroughFrame(f.frame.get(), side->button);
    QVERIFY2(wentOn, "the work waited for a window opened after its box");
    QVERIFY(workReturned);
    QVERIFY2(told.isEmpty(), qPrintable(told.join(QLatin1Char('\n'))));
    QTRY_VERIFY_WITH_TIMEOUT(!f.frame->isVisible(), Patience);
    QTRY_VERIFY(!side);
}

int main(int argc, char** argv)
{
    app::GuardedApplication application(argc, argv); // its notify knows whose handler runs
    TstMainFrameWindows test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainframe_windows.moc"
