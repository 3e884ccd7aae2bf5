/*
 * Tests the dispatch table and the MainFrame built from it: its menus, toolbar, action enabling
 * and how each action reaches its procedure. The table tests read dispatchTable() alone and find
 * entries by use name with findEntry. RecordingFrame builds a MainFrame over a copy of that table
 * in which targets are swapped for recorders. Each recorder pushes a Call into the shared calls
 * vector, so a test triggers an action and then inspects what was recorded. MessageDouble counts
 * the message boxes that a failing or missing procedure produces.
 */
#include "app/Dispatch.h"
#include "app/DispatchRunner.h"
#include "app/MainFrame.h"
#include "support/MessageDouble.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QToolBar>

using namespace app;

namespace {

using Place = DispatchPlace;

// One recorded run of a target. window is a QPointer, so it turns null once the modeless window is
// deleted, and tests poll that with QTRY_VERIFY.
struct Call
{
    QString useName;
    RunMode mode = RunMode::Modal;
    // True when the ProcedureCall's dictionary is the very object held in D. The check compares
    // addresses, not contents.
    bool framesDictionary = false;
    int year = 0;
    QPointer<QWidget> window;
};

// A frame whose every procedure is a recorder: modal ones note the call, modeless ones also
// open a window that the test can look at.
struct RecordingFrame
{
    // frame is declared last, so it is destroyed first, before D and the temp folder whose path
    // was put into context.
    TempFolder dir;
    ProgramContext context;
    std::unique_ptr<dict::Dictionary> D;
    std::vector<Call> calls;
    std::unique_ptr<MainFrame> frame;

    // With replaceAll, every entry that has a procedure gets a recorder. Without it, only entries
    // lacking a target of their own get one, so real targets such as the one behind ?ITEM2 stay.
    // Entries with an empty procedure, like menus, ?PRINTSETUP and ?EXIT, never get a target.
    explicit RecordingFrame(bool replaceAll = true)
    {
        context.settings.programFolder = dir.path();
        // The working year is 2025 inside 2024–2026. everyItemReachesItsTarget expects 2025 in
        // every call, and modelessWindowKeepsItsYear switches to 2024.
        context.settings.GLOBYEAR_S = 2024;
        context.settings.GLOBYEAR_E = 2026;
        context.settings.GLOBYEAR = 2025;
        D = dict::InitDictionary(dir.path());
        context.dictionary = D.get();
        std::vector<DispatchEntry> table = dispatchTable();
        for (DispatchEntry& e : table)
            if (!e.procedure.isEmpty() && (replaceAll || !e.target))
                e.target = recorder(e.useName, e.mode);
        frame = std::make_unique<MainFrame>(context, std::move(table));
    }

    // The lambda captures this, so it must not run after the RecordingFrame is gone. It returns
    // nullptr for modal procedures and a new widget for modeless ones.
    DispatchTarget recorder(const QString& useName, RunMode mode)
    {
        return [this, useName, mode](ProcedureCall& call) -> QWidget* {
            Call c{useName, mode, &call.dictionary == D.get(), call.year, {}};
            if (mode == RunMode::Modeless)
                c.window = new QWidget(call.parent);
            calls.push_back(c);
            return c.window.data();
        };
    }
};

} // namespace

class TstMainFrameDispatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tableOfTheFrame_data();
    void tableOfTheFrame();
    void sameCallsShareTheirTarget_data();
    void sameCallsShareTheirTarget();
    void menuBarInOrder();
    void toolbarButtons();
    void availability();
    void everyItemReachesItsTarget();
    void keyRebuildingRunsOnce();
    void modelessWindowKeepsItsYear();
    void failingProcedureIsShown();
    void standardItems();
    void dumazName();
    void dumazMissingIsAMessage();
};

// Each row is one table entry, tagged with its use name. The index column expects the entry's
// position, so rows must follow the table's order.
void TstMainFrameDispatch::tableOfTheFrame_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("place");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<bool>("modeless");

    // Place values are cast to int so they fit an int test column.
    const int M = int(Place::Menu), I = int(Place::MenuItem), B = int(Place::BarItem),
              T = int(Place::ToolButton);
    int n = 0;
    // Appends the running position n and advances it, so the k-th row expects the entry at index
    // k.
    auto row = [&n](const char* useName) -> QTestData& { return QTest::newRow(useName) << n++; };
    row("?ВВОДОТЧЕТОВ") << M << "Ввод отчетов"
                        << ""
                        << "" << false;
    row("?ВВОДОТЧЕТОВВВОДОТЧЕТОВ") << I << "Ввод отчетов"
                                   << "EnterOtchet"
                                   << "" << false;
    row("?ВВОДОТЧЕТОВВВОДИСПРАВЛЕНИЕПОСТРОКАМ") << I << "Ввод  исправление по строкам"
                                                << "EnterOtchetStroka"
                                                << "" << false;
    row("?ВВОДОТЧЕТОВСПИСОКОТЧЕТОВ") << I << "Список Отчетов"
                                     << "BrowseSubmitted"
                                     << "" << false;
    row("?ОБЩИЕКОНТРОЛИ") << M << "КОНТРОЛИ"
                          << ""
                          << "" << false;
    // Arguments are compared as plain text. Here ?ITEM5 and ?ITEM3 call the same procedure with
    // "(0, 1)" and "(1, 0)".
    row("?ITEM5") << I << "Межформенные контроли (New)"
                  << "CheckContrMF"
                  << "(0, 1)" << false;
    row("?ITEM7") << I << "Межтабличные контроли"
                  << "CheckContr2t"
                  << "" << false;
    row("?НАСТРОЙКИITEM18") << I << "Внутриформенные контроли"
                            << "CheckOtchetContr"
                            << "" << false;
    row("?ITEM3") << I << "Дополнительные внутриформенные контроли"
                  << "CheckContrMF"
                  << "(1, 0)" << false;
    row("?ОБЩИЕКОНТРОЛИПОЛНОТАОТЧЕТОВ") << I << "Полнота отчетов"
                                        << "BrowsePolnota"
                                        << "" << false;
    row("?КОНТРОЛИСПИСОКВНУТРИФОРМЕННЫХКОНТРОЛЕЙ") << I << "Список внутриформенных контролей"
                                                   << "BrowseContr"
                                                   << "" << true;
    row("?CВОДСВОД") << B << "СВОД"
                     << "SelectSwod"
                     << "(0, 1)" << false;
    row("?ПЕЧАТЬБЛАНКОВITEM16") << B << "Печать бланков"
                                << "PrintBlanki"
                                << "" << true;
    row("?WIGR") << M << "Обмен данными"
                 << ""
                 << "" << false;
    row("?СЕРВИСВЫГРУЗКАОТЧЕТОВНАДИСКЕТУ") << I << "Выгрузка отчетов  (формат bramvik)"
                                           << "ExportOtchet"
                                           << "" << false;
    row("?СЕРВИСЗАГРУЗКАОТЧЕТОВСДИСКЕТЫ") << I << "Загрузка отчетов (формат bramvik)"
                                          << "ImportOtchet"
                                          << "" << false;
    row("?ОБМЕНДАННЫМИЗАГРУЗКАОТЧЕТОВИЗППТАРИКСЛПУ") << I << "Загрузка отчетов из пп Тарикс ЛПУ"
                                                     << "ImportDbfOtchet"
                                                     << "" << false;
    row("?СЕРВИСВОССТАНОВЛЕНИЕКЛЮЧЕЙ") << B << "Индексация баз"
                                       << "RestoreKeys"
                                       << "" << true;
    row("?WINDOWMENU") << M << "&Настройки"
                       << ""
                       << "" << false;
    row("?СЕРВИСПУТЬ") << I << "НАСТРОЙКИ ПОЛЬЗОВАТЕЛЯ"
                       << "EditRekvizit"
                       << "(1, 0)" << false;
    row("?НАСТРОЙКИOTKLFORM") << I << "Включение/выключение форм"
                              << "EditFormaVkl"
                              << "" << false;
    row("?ITEM6") << I << "Восстановление ключей(Индексация баз)"
                  << "RestoreKeys"
                  << "" << false;
    row("?НАСТРОЙКИITEM21") << I << "Создание и редактирование наборов ЛПУ"
                            << "BrowseNabor"
                            << "" << false;
    row("?СЕРВИСMANS") << I << "Форма12 Создание базы \"Все население\", \" Дети+подростки\""
                       << "BuildNaselBase"
                       << "" << false;
    row("?СЕРВИСОПРОГРАММЕ") << I << "О программе"
                             << "ShowAbout"
                             << "" << true;
    row("?ITEM1") << I << "КОНВЕРТОР в формат 2015"
                  << "ConvertTo2015"
                  << "" << false;
    row("?PRINTSETUP") << I << "Выбор принтера"
                       << ""
                       << "" << false;
    row("?EXIT") << I << "E&xit"
                 << ""
                 << "" << false;
    row("?MENU1") << M << "Отчеты"
                  << ""
                  << "" << false;
    row("?CONTRMF1") << I << "Межформенные контроли до 2017"
                     << "CheckOtchetContrMF"
                     << "" << true;
    row("?СПИСОКЛПУ") << I << "Список ЛПУ"
                      << "BrowseBoln"
                      << "" << false;
    row("?ITEM4") << I << "Распределение коек по видам ЛПУ"
                  << "ReportBedsByVid"
                  << "" << false;
    row("?ITEM2") << I << "Население"
                  << "dumaz"
                  << "" << false;
    row("?BUTTON3") << T << "Ввод, редактирование отчетов"
                    << "EnterOtchet"
                    << "" << false;
    row("?BUTTON4") << T << "Список  отчетов (редактирование)"
                    << "BrowseSubmitted"
                    << "" << false;
    row("?BUTTON5") << T << "Внутриформенные контроли"
                    << "CheckOtchetContr"
                    << "" << false;
    row("?BUTTON7") << T << "CK"
                    << "BrowseContr"
                    << "" << true;
    row("?BUTTON1") << T << "Своды,  показатели, разрез"
                    << "SelectSwod"
                    << "(0, 1)" << false;
}

// Finds the entry named by the data tag. The pointer difference from table.data() gives its
// position in the table.
void TstMainFrameDispatch::tableOfTheFrame()
{
    QFETCH(int, index);
    QFETCH(int, place);
    QFETCH(QString, text);
    QFETCH(QString, procedure);
    QFETCH(QString, arguments);
    QFETCH(bool, modeless);
    const std::vector<DispatchEntry> table = dispatchTable();
    const QString useName = QString::fromUtf8(QTest::currentDataTag());
    const DispatchEntry* e = findEntry(table, useName);
    QVERIFY(e);
    QCOMPARE(int(e - table.data()), index);
    QCOMPARE(int(e->place), place);
    QCOMPARE(e->text, text);
    QCOMPARE(e->procedure, procedure);
    QCOMPARE(e->arguments, arguments);
    QCOMPARE(e->mode == RunMode::Modeless, modeless);
    // singleInstance is expected only where the procedure is RestoreKeys. In the rows above that
    // is ?СЕРВИСВОССТАНОВЛЕНИЕКЛЮЧЕЙ and ?ITEM6.
    QCOMPARE(e->singleInstance, procedure == QLatin1String("RestoreKeys"));

    // 38 is the number of rows in tableOfTheFrame_data. It is checked on every row, so an added or
    // removed entry fails until the data is updated.
    QCOMPARE(table.size(), std::size_t(38)); // these rows and no others
}

// Each row pairs a menu item with the toolbar button expected to make the same call.
void TstMainFrameDispatch::sameCallsShareTheirTarget_data()
{
    QTest::addColumn<QString>("menuItem");
    QTest::addColumn<QString>("button");
    QTest::newRow("report entry") << "?ВВОДОТЧЕТОВВВОДОТЧЕТОВ"
                                  << "?BUTTON3";
    QTest::newRow("consolidation") << "?CВОДСВОД"
                                   << "?BUTTON1";
    QTest::newRow("submitted list") << "?ВВОДОТЧЕТОВСПИСОКОТЧЕТОВ"
                                    << "?BUTTON4";
    QTest::newRow("intra-form controls") << "?НАСТРОЙКИITEM18"
                                         << "?BUTTON5";
    QTest::newRow("list of controls") << "?КОНТРОЛИСПИСОКВНУТРИФОРМЕННЫХКОНТРОЛЕЙ"
                                      << "?BUTTON7";
}

void TstMainFrameDispatch::sameCallsShareTheirTarget()
{
    QFETCH(QString, menuItem);
    QFETCH(QString, button);
    const std::vector<DispatchEntry> table = dispatchTable();
    const DispatchEntry* a = findEntry(table, menuItem);
    const DispatchEntry* b = findEntry(table, button);
    QVERIFY(a && b);
    QCOMPARE(a->procedure, b->procedure);
    QCOMPARE(a->arguments, b->arguments);
    QCOMPARE(a->mode, b->mode);
    // Only whether each has a target is compared; the stored targets themselves are not compared.
    QCOMPARE(bool(a->target), bool(b->target));
}

void TstMainFrameDispatch::menuBarInOrder()
{
    // Real targets are kept (false), as the frame would have them.
    RecordingFrame f(false);
    QStringList bar;
    // Submenus are named by their menu's objectName and plain bar actions by their own. BarItem
    // entries such as ?CВОДСВОД therefore sit between the menus, in table order.
    for (QAction* a : f.frame->menuBar()->actions())
        bar << (a->menu() ? a->menu()->objectName() : a->objectName());
    QCOMPARE(bar, (QStringList{"?ВВОДОТЧЕТОВ", "?ОБЩИЕКОНТРОЛИ", "?CВОДСВОД", "?ПЕЧАТЬБЛАНКОВITEM16", "?WIGR",
                               "?СЕРВИСВОССТАНОВЛЕНИЕКЛЮЧЕЙ", "?WINDOWMENU", "?MENU1"}));
    QStringList settingsMenu;
    for (QAction* a : f.frame->menu("?WINDOWMENU")->actions())
        settingsMenu << a->objectName();
    QCOMPARE(settingsMenu,
             (QStringList{"?СЕРВИСПУТЬ", "?НАСТРОЙКИOTKLFORM", "?ITEM6", "?НАСТРОЙКИITEM21", "?СЕРВИСMANS",
                          "?СЕРВИСОПРОГРАММЕ", "?ITEM1", "?PRINTSETUP", "?EXIT"}));
    QCOMPARE(f.frame->menu("?WINDOWMENU")->title(), QStringLiteral("&Настройки"));
    // These two entries have no procedure; the test expects fixed English status tips on them.
    QCOMPARE(f.frame->action("?PRINTSETUP")->statusTip(), QStringLiteral("Setup printer"));
    QCOMPARE(f.frame->action("?EXIT")->statusTip(), QStringLiteral("Exit this application"));
}

void TstMainFrameDispatch::toolbarButtons()
{
    RecordingFrame f(false);
    // The toolbar is found by its objectName. Actions with an empty objectName are skipped, so
    // only named buttons are listed.
    auto* bar = f.frame->findChild<QToolBar*>(QStringLiteral("TOOLBAR"));
    QVERIFY(bar);
    QStringList buttons, tips;
    for (QAction* a : bar->actions())
        if (!a->objectName().isEmpty()) {
            buttons << a->objectName();
            tips << a->toolTip();
        }
    QCOMPARE(buttons, (QStringList{"?BUTTON3", "?BUTTON4", "?BUTTON5", "?BUTTON7", "?BUTTON1"}));
    QCOMPARE(tips.first(), QStringLiteral("Ввод, редактирование отчетов"));
    QCOMPARE(f.frame->action("?BUTTON7")->text(), QStringLiteral("CK"));
    // ?BUTTON7 is expected to show its text "CK" with no icon, while ?BUTTON1 is expected to carry
    // an icon.
    QVERIFY(f.frame->action("?BUTTON7")->icon().isNull());
    QVERIFY(!f.frame->action("?BUTTON1")->icon().isNull());
}

// An item is enabled exactly when its procedure is there; the procedures of this program's
// own frame are.
void TstMainFrameDispatch::availability()
{
    TempFolder dir;
    ProgramContext context;
    context.settings.programFolder = dir.path();
    auto D = dict::InitDictionary(dir.path());
    context.dictionary = D.get();
    // Built from the context alone, so the frame uses its own table and targets rather than
    // recorders.
    MainFrame frame(context);
    for (const DispatchEntry& e : frame.table()) {
        // Menu entries are submenus, reached through menu() rather than action(), so they are
        // skipped.
        if (e.place == Place::Menu)
            continue;
        QAction* a = frame.action(e.useName);
        QVERIFY2(a, qPrintable(e.useName));
        QCOMPARE(a->isEnabled(), e.available());
        // An action is enabled exactly when its entry has a target or a standard action.
        QCOMPARE(a->isEnabled(), bool(e.target) || e.standard != StandardAction::None);
    }
    // These use names must be enabled with the frame's own targets.
    for (const char* built : {"?СЕРВИСПУТЬ", "?НАСТРОЙКИOTKLFORM", "?СЕРВИСОПРОГРАММЕ", "?ITEM2",
                              "?PRINTSETUP", "?EXIT", "?НАСТРОЙКИITEM18", "?BUTTON5",
                              "?СЕРВИСВЫГРУЗКАОТЧЕТОВНАДИСКЕТУ", "?СЕРВИСЗАГРУЗКАОТЧЕТОВСДИСКЕТЫ"})
        QVERIFY2(frame.action(QString::fromUtf8(built))->isEnabled(), built);
}

// Triggers every entry that has a procedure, once each, clearing calls before each trigger. Modal
// runs must receive the frame's dictionary. Modeless runs must receive another dictionary and a
// visible, non-modal window inside an MDI sub-window that is deleted on close.
void TstMainFrameDispatch::everyItemReachesItsTarget()
{
    RecordingFrame f;
    f.frame->show();
    for (const DispatchEntry& e : f.frame->table()) {
        if (e.procedure.isEmpty())
            continue;
        f.calls.clear();
        f.frame->action(e.useName)->trigger();
        // 1u keeps the comparison unsigned against calls.size().
        QCOMPARE(f.calls.size(), 1u);
        const Call& c = f.calls.front();
        QCOMPARE(c.useName, e.useName);
        QCOMPARE(c.year, 2025);
        if (e.mode == RunMode::Modal) {
            QVERIFY2(c.framesDictionary, qPrintable(e.useName));
        } else {
            QVERIFY2(!c.framesDictionary, qPrintable(e.useName)); // tables of its own
            QVERIFY(c.window);
            auto* sub = qobject_cast<QMdiSubWindow*>(c.window->parentWidget());
            QVERIFY2(sub && f.frame->mdiArea()->subWindowList().contains(sub), qPrintable(e.useName));
            QVERIFY(c.window->isVisible());
            QCOMPARE(c.window->windowModality(), Qt::NonModal);
            c.window->close(); // deleted on close, with its tables
            // QTRY_VERIFY waits until the QPointer turns null, which shows the window was actually
            // deleted.
            QTRY_VERIFY(!c.window);
        }
    }
}

// Both RestoreKeys entries are single-instance; own is modeless and ?ITEM6 is modal. While own's
// window is open, runner().openWindow returns it and neither trigger records a call. After it
// closes, the modal one runs as call 2 and own opens again as call 3.
void TstMainFrameDispatch::keyRebuildingRunsOnce()
{
    RecordingFrame f;
    f.frame->show();
    QAction* own = f.frame->action("?СЕРВИСВОССТАНОВЛЕНИЕКЛЮЧЕЙ");
    QAction* modal = f.frame->action("?ITEM6");
    own->trigger();
    QCOMPARE(f.calls.size(), 1u);
    QPointer<QWidget> first = f.calls[0].window;
    QCOMPARE(f.frame->runner().openWindow("RestoreKeys"), first.data());
    own->trigger();
    modal->trigger();
    QCOMPARE(f.calls.size(), 1u); // the open window came to the front instead
    QVERIFY(first && first->isVisible());
    first->close();
    QTRY_VERIFY(!first);
    modal->trigger();
    QCOMPARE(f.calls.size(), 2u);
    QCOMPARE(f.calls[1].mode, RunMode::Modal);
    own->trigger();
    QCOMPARE(f.calls.size(), 3u);
    // Other modeless procedures may be open many times.
    QAction* about = f.frame->action("?СЕРВИСОПРОГРАММЕ");
    // The about entry is not single-instance, so two triggers add two calls, from 3 to 5.
    about->trigger();
    about->trigger();
    QCOMPARE(f.calls.size(), 5u);
}

// The first call is made before setWorkingYear and records 2025. The next modeless call
// (?CONTRMF1) and modal call (?BUTTON3) both record 2024.
void TstMainFrameDispatch::modelessWindowKeepsItsYear()
{
    RecordingFrame f;
    f.frame->action("?CONTRMF1")->trigger();
    f.frame->setWorkingYear(2024);
    f.frame->action("?CONTRMF1")->trigger();
    f.frame->action("?BUTTON3")->trigger();
    QCOMPARE(f.calls.size(), 3u);
    QCOMPARE(f.calls[0].year, 2025);
    QCOMPARE(f.calls[1].year, 2024);
    QCOMPARE(f.calls[2].year, 2024);
}

void TstMainFrameDispatch::failingProcedureIsShown()
{
    TempFolder dir;
    ProgramContext context;
    context.settings.programFolder = dir.path();
    auto D = dict::InitDictionary(dir.path());
    context.dictionary = D.get();
    std::vector<DispatchEntry> table = dispatchTable();
    // The replaced target always throws a platform::FileError. The test expects trigger to return
    // normally with exactly one box shown.
    findEntry(table, "?ITEM7")->target = [](ProcedureCall&) -> QWidget* {
        throw platform::FileError(platform::FileErrorCode::AccessDenied, "Contr2t", "/x/Contr2t.tps");
    };
    MainFrame frame(context, std::move(table));
    MessageDouble boxes;
    frame.action("?ITEM7")->trigger();
    QCOMPARE(boxes.count(), 1);
}

// ?EXIT is a standard item: it hides the frame and reaches no recorder.
void TstMainFrameDispatch::standardItems()
{
    RecordingFrame f;
    f.frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.frame.get()));
    f.frame->action("?EXIT")->trigger();
    QVERIFY(!f.frame->isVisible());
    QVERIFY(f.calls.empty());
}

// dumazProgram yields "dumaz.exe" while the folder has no file named dumaz, and "dumaz" once such
// a file exists.
void TstMainFrameDispatch::dumazName()
{
    TempFolder dir;
    QCOMPARE(dumazProgram(dir.path()), QStringLiteral("dumaz.exe"));
    dir.writeFile("dumaz", "#!/bin/sh\n");
    QCOMPARE(dumazProgram(dir.path()), QStringLiteral("dumaz"));
}

void TstMainFrameDispatch::dumazMissingIsAMessage()
{
    // With its real target and no program in the temp folder, ?ITEM2 shows one box naming
    // dumaz.exe. The frame stays enabled afterwards.
    RecordingFrame f(false);
    MessageDouble boxes;
    f.frame->action("?ITEM2")->trigger();
    QCOMPARE(boxes.count(), 1);
    QVERIFY(boxes.last().text.contains(QStringLiteral("dumaz.exe")));
    QVERIFY(f.frame->isEnabled());
}

// QTEST_MAIN supplies main. The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TstMainFrameDispatch)
#include "tst_mainframe_dispatch.moc"
