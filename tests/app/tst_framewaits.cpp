// Windows that wait for a modal window of their own, under a real window manager (Xvfb with
// openbox): a sub-window whose own box waits cannot be closed by any path and keeps its box, and
// a key typed into it brings the box forward; a modal window answered while a later one still
// waits brings that one forward and names it in the frame's status line; the designer's result
// takes no click while its boxes wait.

#include "WaitingSubWindow.h"

#include "app/Dispatch.h"
#include "app/MainFrame.h"
#include "controls/BrowseContrWindow.h"
#include "controls/CheckContrMFWindow.h"
#include "controls/CheckContrWindows.h"
#include "entry/EnterOtchetWindow.h"
#include "entry/EntryGridModel.h"
#include "exchange/RestoreKeysWindow.h"
#include "platform/FrameHost.h"
#include "shell/AskPasswordWindow.h"
#include "shell/SelectBolnWindow.h"
#include "shell/SelectListWindow.h"
#include "support/OpenerDouble.h"
#include "svod/DesignReport.h"
#include "svod/DesignResult.h"
#include "svod/SelectSwod.h"
#include "svod/WordBlankiWindow.h"
#include "svod/WordProcessor.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace app;

namespace {

const char* const ChildMark = "KELVARO_FRAME_WAITS";

// What a test tries on a sub-window while its own box waits; the box is closed at its end.
using WhileItWaits = std::function<void(MainFrame*, const QPointer<QMdiSubWindow>&, QDialog*)>;

void everyClose(MainFrame* f, const QPointer<QMdiSubWindow>& sub, QDialog* box)
{
    everyCloseLeavesIt(f, sub, box);
}

// Opens the sub-window with `openWindow`, then its own box with `openBox` (which returns when
// the box is closed), and tries `tryIt` while the box waits, by default every way of closing the
// window; once the box is closed, Ctrl+W closes the window.
void whileItsBoxWaits(SampleFrame& f, const std::function<void(MainFrame*)>& openWindow,
                      const std::function<void(QWidget*)>& openBox, const WhileItWaits& tryIt = everyClose)
{
    MainFrame* frame = f.frame.get();
    QVERIFY(QTest::qWaitForWindowActive(frame, 10000));
    openWindow(frame);
    const QPointer<QMdiSubWindow> sub = frame->mdiArea()->activeSubWindow();
    QVERIFY(sub);
    QVERIFY(waitUntil([sub] { return sub->isAncestorOf(QApplication::focusWidget()); }, 30000));
    bool tried = false;
    whenModal<QDialog>([&](QDialog* box) {
        tryIt(frame, sub, box);
        tried = true;
    });
    openBox(sub->widget());
    QVERIFY(tried);
    ctrlWClosesIt(frame, sub);
}

// Counts the key presses that reach a widget past the application's own filters.
class KeyPresses : public QObject
{
public:
    explicit KeyPresses(QWidget* w) : m_widget(w) { w->installEventFilter(this); }
    ~KeyPresses() override
    {
        if (m_widget)
            m_widget->removeEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress)
            ++count;
        return false;
    }

private:
    QPointer<QWidget> m_widget;
};

// The user clicks the frame's title bar, which gives the focus back to the waiting window, and
// types Return there: the key is eaten and brings the window's box forward with the focus, so
// that the next key reaches the box.
void keyBringsItsBoxForward(MainFrame* f, const QPointer<QMdiSubWindow>& sub, QDialog* box)
{
    QVERIFY2(waitUntil([box] { return onTopWithFocus(box); }, 30000), qPrintable(stackingText(f, box)));
    focusBackToTheWindow(f, sub, box);
    QVERIFY2(waitUntil([box] { return !onTopWithFocus(box); }, 30000), qPrintable(stackingText(f, box)));
    const KeyPresses reached(QApplication::focusWidget());
    typeKey(QStringLiteral("Return"));
    QVERIFY2(waitUntil([box] { return onTopWithFocus(box); }, 30000),
             qPrintable(QStringLiteral("Return in the waiting window: ") + stackingText(f, box)));
    settle();
    QCOMPARE(reached.count, 0); // the key itself is eaten
    QVERIFY(box->isVisible() && sub && sub->isVisible());
    typeKey(QStringLiteral("Escape"));
    QVERIFY(waitUntil([box] { return !box->isVisible(); }, 30000));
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

const QString Waiting = QStringLiteral("Процедура продолжится после закрытия окна \"%1\"");

// The frame's window is answered while `later`, opened after it, still waits: `later` comes
// forward with the focus, the status line names it and the frame still waits; Escape closes it.
void laterComesForward(MainFrame* f, QDialog* later, const QString& name)
{
    QVERIFY2(waitUntil([later] { return onTopWithFocus(later); }, 30000), qPrintable(stackingText(f, later)));
    QVERIFY2(waitUntil([f, &name] { return f->waitingLine()->text() == Waiting.arg(name); }, 30000),
             qPrintable(f->waitingLine()->text()));
    QVERIFY(!f->menuBar()->isEnabled()); // its procedure still runs
    if (const QString folder = qEnvironmentVariable("KELVARO_SHOTS"); !folder.isEmpty()) {
        QTest::qWait(300);
        QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QStringLiteral("/waits-for-") +
                                                             later->metaObject()->className() +
                                                             QStringLiteral(".png"));
    }
    typeKey(QStringLiteral("Escape"));
    QVERIFY(waitUntil([later] { return !later->isVisible(); }, 30000));
}

// Answers the box of a report's closing: "&Да" where it asks, "&OK" else; notes its text.
void answerYes(QMessageBox* box, QStringList& texts)
{
    texts << box->text();
    for (QAbstractButton* b : box->buttons())
        if (b->text() == QStringLiteral("&Да") || b->text() == QStringLiteral("&OK")) {
            b->click();
            return;
        }
}

// While a box of the designer's result waits: a click on its "Вернуться к разрезу" changes
// nothing and brings the box forward; Escape answers the box.
void resultTakesNoClick(MainFrame* f, QMessageBox* box)
{
    svod::DesignResultWindow* result = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* r = qobject_cast<svod::DesignResultWindow*>(w); r && r->isVisible())
            result = r;
    QVERIFY2(result, "the result is not shown behind its box");
    QCOMPARE(transientFor(box), quint64(result->winId()));
    QVERIFY2(waitUntil([box] { return onTopWithFocus(box); }, 30000), qPrintable(stackingText(f, box)));
    QPushButton* back = result->button(QStringLiteral("BUTTON5"));
    QVERIFY(back && back->isVisible());
    const QPoint at = back->mapToGlobal(back->rect().center());
    keepClear(box, at);
    const ReachCounter reached(result);
    clickAt(at);
    QVERIFY(waitUntil([&] { return reached.presses() > 0 && reached.releases() > 0; }, 30000));
    settle();
    QVERIFY2(result->isVisible() && !result->backToDesigner(), "the click went back to the designer");
    QVERIFY2(waitUntil([box] { return onTopWithFocus(box); }, 30000), qPrintable(stackingText(f, box)));
    typeKey(QStringLiteral("Escape"));
    QVERIFY(waitUntil([box] { return !box->isVisible(); }, 30000));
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
    void keyInTheControlListBringsItsBoxForward();
    void keyInTheBlankListBringsItsBoxForward();
    void oldControlsWithTheirDistrictChoice();
    void frameChoiceAnsweredUnderTheListsChoice();
    void entryClosedUnderThePrintParameters();
    void designResultUnderItsBoxes();
};

namespace {

// "Печать" of the list of controls: "Параметры печати".
void openPrintParameters(QWidget* w)
{
    auto* list = qobject_cast<controls::BrowseContrWindow*>(w);
    QVERIFY(list);
    buttonOf(list, QStringLiteral("Печать"))->click();
}

// The frame whose "Печать бланков" finds no word processor that starts in the first round over
// the list, and one in the second.
std::vector<DispatchEntry> blanksStartingLate()
{
    std::vector<DispatchEntry> table = dispatchTable();
    findEntry(table, QStringLiteral("?ПЕЧАТЬБЛАНКОВITEM16"))->target = [](ProcedureCall& c) -> QWidget* {
        const auto programs = svod::wordProcessorPrograms(c.settings.programFolder).size();
        auto tries = std::make_shared<qsizetype>(0);
        return PrintBlanki(c.settings, c.year, [programs, tries](const QString&, const QStringList&) {
            return ++*tries <= programs ? QStringLiteral("не запущена") : QString();
        });
    };
    return table;
}

// The first document of the list of blanks: "ЗАПУСТИТЕ word".
void openTheFirstBlank(QWidget* w)
{
    auto* blanks = qobject_cast<svod::BlankiWindow*>(w);
    QVERIFY(blanks);
    blanks->openDocument(0);
}

} // namespace

void FrameWaitsUnderWindowManager::controlListWithItsPrintParameters()
{
    SampleFrame f;
    whileItsBoxWaits(f, openTheControlList, openPrintParameters);
}

void FrameWaitsUnderWindowManager::keyRebuildWithItsBox()
{
    SampleFrame f;
    whileItsBoxWaits(f, opening(QStringLiteral("?СЕРВИСВОССТАНОВЛЕНИЕКЛЮЧЕЙ")), [](QWidget* w) {
        auto* rebuild = qobject_cast<exchange::RestoreKeysWindow*>(w);
        QVERIFY(rebuild);
        rebuild->formCode()->setValue(0);
        rebuild->formKeysButton()->click(); // "Форма ?"
    });
}

void FrameWaitsUnderWindowManager::blankFormsWithTheirBox()
{
    SampleFrame f(blanksStartingLate);
    whileItsBoxWaits(f, opening(QStringLiteral("?ПЕЧАТЬБЛАНКОВITEM16")), openTheFirstBlank);
}

void FrameWaitsUnderWindowManager::keyInTheControlListBringsItsBoxForward()
{
    SampleFrame f;
    whileItsBoxWaits(f, openTheControlList, openPrintParameters, keyBringsItsBoxForward);
}

void FrameWaitsUnderWindowManager::keyInTheBlankListBringsItsBoxForward()
{
    SampleFrame f(blanksStartingLate);
    whileItsBoxWaits(f, opening(QStringLiteral("?ПЕЧАТЬБЛАНКОВITEM16")), openTheFirstBlank,
                     keyBringsItsBoxForward);
}

void FrameWaitsUnderWindowManager::oldControlsWithTheirDistrictChoice()
{
    // The old rule set's year, with its files.
    SampleFrame f;
    f.context.settings.GLOBYEAR_S = 2013;
    f.context.settings.GLOBYEAR = 2016;
    whileItsBoxWaits(f, opening(QStringLiteral("?CONTRMF1")), [](QWidget* w) {
        auto* list = qobject_cast<controls::contrmf::ContrMFListWindow*>(w);
        QVERIFY(list);
        list->levels()->setLevel(1);
        list->button(QStringLiteral("?OK"))->click(); // "РАЙОНЫ"
    });
}

// The list of controls is open; "Ввод отчетов" opens the frame's forms choice, and the list's
// "Форма" its own over it. Enter in the frame's: the list's comes forward, named; once it is
// closed, the entry goes on to "РАЙОНЫ".
void FrameWaitsUnderWindowManager::frameChoiceAnsweredUnderTheListsChoice()
{
    SampleFrame f;
    MainFrame* frame = f.frame.get();
    f.context.settings.GLOBKODUSER = 9000; // the sample's past-year password
    QVERIFY(QTest::qWaitForWindowActive(frame, 10000));
    openTheControlList(frame);
    QMdiSubWindow* sub = frame->mdiArea()->activeSubWindow();
    QVERIFY(sub);
    QVERIFY(waitUntil([sub] { return sub->isAncestorOf(QApplication::focusWidget()); }, 30000));

    onNextWindow<shell::AskPasswordWindow>([](shell::AskPasswordWindow* ask) {
        ask->entry()->setText(QStringLiteral("9000"));
        ask->okButton()->click();
    });
    bool cameForward = false, followed = false;
    whenModal<shell::SelectFormWindow>([&](shell::SelectFormWindow* first) {
        QVERIFY2(waitUntil([first] { return onTopWithFocus(first); }, 30000),
                 qPrintable(stackingText(frame, first)));
        whenModal<shell::SelectFormWindow>(
            [&, first](shell::SelectFormWindow* later) {
                QVERIFY(later != first);
                QVERIFY2(waitUntil([later] { return onTopWithFocus(later); }, 30000),
                         qPrintable(stackingText(frame, later)));
                // The frame's title bar brings the frame's own forward; Enter answers it.
                clickFrameTitleBar(frame);
                QVERIFY2(waitUntil([first] { return onTopWithFocus(first); }, 30000),
                         qPrintable(stackingText(frame, first)));
                typeKey(QStringLiteral("Return"));
                QVERIFY(waitUntil([first] { return !first->isVisible(); }, 30000));
                laterComesForward(frame, later, QStringLiteral("Формы"));
                cameForward = !QTest::currentTestFailed();
            },
            first);
        whenModal<shell::SelectListWindow>([&](shell::SelectListWindow* districts) {
            QCOMPARE(districts->windowTitle(), QStringLiteral("РАЙОНЫ"));
            QVERIFY2(waitUntil([districts] { return onTopWithFocus(districts); }, 30000),
                     qPrintable(stackingText(frame, districts)));
            QCOMPARE(frame->waitingLine()->text(), QString());
            followed = true;
        });
        // Clicked as the user clicks it, so that the list's own code opens its choice. That runs
        // in the click's handler, inside this run of the frame's choice, which waits here for it.
        clickButton(buttonOf(sub->widget(), QStringLiteral("Форма")), first);
        QVERIFY(waitUntil([&] { return cameForward || QTest::currentTestFailed(); }, 120000));
    });
    frame->action(QStringLiteral("?ВВОДОТЧЕТОВВВОДОТЧЕТОВ"))->trigger();
    QVERIFY(cameForward);
    QVERIFY(followed);
    QVERIFY(frame->menuBar()->isEnabled());
    QCOMPARE(frame->waitingLine()->text(), QString());
}

// The list's "Параметры печати" is up while the report entry runs; the user closes the entry,
// saving the report: "Параметры печати" comes forward, named; once it is closed, the entry's
// procedure ends and the frame is free.
void FrameWaitsUnderWindowManager::entryClosedUnderThePrintParameters()
{
    SampleEntryFrame f;
    MainFrame* frame = f.frame.get();
    QVERIFY(QTest::qWaitForWindowActive(frame, 10000));
    openTheControlList(frame);
    QMdiSubWindow* sub = frame->mdiArea()->activeSubWindow();
    QVERIFY(sub);
    bool cameForward = false;
    QStringList boxes;
    whenModal<entry::EnterOtchetWindow>([&](entry::EnterOtchetWindow* grid) {
        QVERIFY(grid->model()->setData(grid->model()->index(1, entry::EntryGridModel::modelColumnOf(1)),
                                       QStringLiteral("77"), Qt::EditRole));
        whenModal<controls::BrowseContrPrintWindow>([&, grid](controls::BrowseContrPrintWindow* later) {
            QVERIFY2(waitUntil([later] { return onTopWithFocus(later); }, 30000),
                     qPrintable(stackingText(frame, later)));
            // The user turns to the entry, which stands over the whole frame, by a click on it,
            // and closes it.
            const QPoint onTheEntry = grid->mapToGlobal(QPoint(3, 3)); // its margin
            keepClear(later, onTheEntry);
            clickAt(onTheEntry);
            QVERIFY2(waitUntil([grid] { return onTopWithFocus(grid); }, 30000),
                     qPrintable(stackingText(frame, grid)));
            {
                ModalWatch<QMessageBox> answers([&boxes](QMessageBox* box) { answerYes(box, boxes); });
                grid->close();
            }
            QVERIFY(!grid->isVisible());
            QVERIFY2(boxes.startsWith(QStringLiteral("СОХРАНИТЬ  ОТЧЕТ ?")) &&
                         boxes.endsWith(QStringLiteral("ЗАПИСАНО .")),
                     qPrintable(boxes.join(QLatin1Char('|'))));
            laterComesForward(frame, later, QStringLiteral("Параметры печати"));
            cameForward = !QTest::currentTestFailed();
        });
        buttonOf(sub->widget(), QStringLiteral("Печать"))->click();
    });
    frame->action(QStringLiteral("?ВВОДОТЧЕТОВВВОДОТЧЕТОВ"))->trigger();
    QVERIFY(cameForward);
    QVERIFY(f.entryReturned);
    QVERIFY(frame->menuBar()->isEnabled());
    QCOMPARE(frame->waitingLine()->text(), QString());
    QVERIFY(sub->isVisible());
}

// The designer with three whole columns, more than 120 cells: its result waits behind its box
// and the spreadsheet's, which belong to it.
void FrameWaitsUnderWindowManager::designResultUnderItsBoxes()
{
    SampleFrame f;
    MainFrame* frame = f.frame.get();
    f.context.settings.GLOBKODUSER = 9000;
    QVERIFY(QTest::qWaitForWindowActive(frame, 10000));
    const OpenerDouble desktop; // the spreadsheet written is not shown
    QStringList boxes;
    bool resultRan = false;
    Answers answers;
    answers.on<shell::AskPasswordWindow>([](shell::AskPasswordWindow* ask) {
        ask->entry()->setText(QStringLiteral("9000"));
        ask->okButton()->click();
    });
    answers.on<shell::SelectFormWindow>(
        [](shell::SelectFormWindow* w) { pick(w->forms(), 1, QStringLiteral("12")); });
    answers.on<shell::SelectListWindow>([](shell::SelectListWindow* w) { pick(w->list()); });
    answers.on<shell::SelectBolnWindow>([](shell::SelectBolnWindow* w) { pick(w->list()); });
    answers.on<svod::SelectSwodWindow>([](svod::SelectSwodWindow* choice) {
        choice->button(QStringLiteral("ALLES"))->click();
        choice->button(QStringLiteral("RASRESNEW"))->click();
    });
    answers.on<svod::DesignReportWindow>([](svod::DesignReportWindow* designer) {
        for (QRadioButton* mode : designer->findChildren<QRadioButton*>())
            if (mode->text() == QStringLiteral("Графа"))
                mode->click();
        for (int column : {3, 4, 5})
            designer->toggleAt(0, column);
        QVERIFY(designer->model().cells().size() > 120);
        designer->button(QStringLiteral("OK"))->click();
    });
    answers.on<QMessageBox>([&](QMessageBox* box) {
        boxes << box->text();
        resultTakesNoClick(frame, box);
    });
    answers.on<svod::DesignResultWindow>([&](svod::DesignResultWindow* result) {
        QVERIFY(!result->backToDesigner());
        resultRan = true;
    });
    frame->action(QStringLiteral("?CВОДСВОД"))->trigger();
    QCOMPARE(boxes, (QStringList{QStringLiteral("Число выбрааных ячеек >120. ОТЧЕТ выгружается в EXCEL."),
                                 QStringLiteral("Выгрузка в Excel завершена")}));
    QVERIFY(resultRan);
    QVERIFY(frame->menuBar()->isEnabled());
}

int main(int argc, char** argv)
{
    QTEST_SET_MAIN_SOURCE_PATH
    return windowManagerMain<FrameWaitsUnderWindowManager>(argc, argv, ChildMark);
}

#include "moc_WindowManager.cpp"
#include "tst_framewaits.moc"
