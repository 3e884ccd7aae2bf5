// The boxes and choices that a sub-window's code opens one after another, under a real window
// manager (Xvfb with openbox), reached by the user's own clicks and keys: each belongs to the
// sub-window, the second and later ones as the first, also after its long work, whatever has the
// focus when it comes up. While one waits no way of closing the window closes it, and the frame's
// menu stays usable; once the last is answered, Ctrl+W closes the window.

#include "WaitingSubWindow.h"

#include "app/MainFrame.h"
#include "controls/CheckContrMFWindow.h"
#include "controls/CheckContrWindows.h"
#include "exchange/RestoreKeysWindow.h"
#include "platform/IniStore.h"
#include "platform/TableFile.h"
#include "shell/SelectBolnWindow.h"
#include "shell/SelectListWindow.h"
#include "svod/WordBlankiWindow.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

using namespace app;

namespace {

const char* const ChildMark = "KELVARO_FRAME_BOXES";

// The sub-window that the frame's menu item or button `action` opens, with the focus in it.
QPointer<QMdiSubWindow> openSubWindow(MainFrame* frame, const QString& action)
{
    if (!QTest::qWaitForWindowActive(frame, 10000))
        return nullptr;
    frame->action(action)->trigger();
    QPointer<QMdiSubWindow> sub = frame->mdiArea()->activeSubWindow();
    if (sub && !waitUntil([sub] { return sub && sub->isAncestorOf(QApplication::focusWidget()); }, 30000))
        return nullptr;
    return sub;
}

// The text of a box, or the title of another window, for a failure's message.
QString nameOf(const QDialog* w)
{
    const auto* box = qobject_cast<const QMessageBox*>(w);
    return box ? box->text().section(QLatin1Char('\n'), 0, 0) : w->windowTitle();
}

// Takes the windows of the sub-window's run as they come up, the innermost each once: every way of
// closing the sub-window is tried while it waits, and it is answered by the key that `answer`
// gives for it, after a click on "О программе" opened beside it. Notes each window.
class EachBox
{
public:
    EachBox(MainFrame* frame, const QPointer<QMdiSubWindow>& sub, std::function<QString(QDialog*)> answer)
        : m_frame(frame), m_sub(sub), m_answer(std::move(answer))
    {
    }
    QStringList windows; // their texts or titles
    QStringList captions;

private:
    void take(QDialog* w)
    {
        windows << nameOf(w);
        captions << w->windowTitle();
        everyCloseLeavesIt(m_frame, m_sub, w, m_answer(w), QStringLiteral("?СЕРВИСОПРОГРАММЕ"));
    }

    MainFrame* m_frame;
    QPointer<QMdiSubWindow> m_sub;
    std::function<QString(QDialog*)> m_answer;
    EachModalWindow m_each{[this](QDialog* w) { take(w); }};
};

// Waits, the events turning, for the end of the run that the user's click or key has started:
// `count` windows taken and none left.
void waitForTheRun(const EachBox& boxes, qsizetype count)
{
    QVERIFY2(waitUntil(
                 [&] {
                     return QTest::currentTestFailed() ||
                            (boxes.windows.size() >= count && platform::modalWindows().isEmpty());
                 },
                 150000),
             qPrintable(QStringLiteral("the run did not end; windows so far: ") +
                        boxes.windows.join(QLatin1Char('|'))));
}

} // namespace

// The cases, each run under the window manager in a child run of its own.
class FrameBoxesUnderWindowManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oldControlsDistrictThenInstitution();
    void blankFormWordTriedTwice();
    void keyRebuildBoxesAfterItsWork();
};

// "Межформенные контроли до 2017" at the level "ВЫБОР ЛПУ": a click on "Контроль" opens
// "РАЙОНЫ"; Return there opens the district's institutions, Return there runs the controls and
// opens their result.
void FrameBoxesUnderWindowManager::oldControlsDistrictThenInstitution()
{
    SampleFrame f; // the old rule set's year, with its files
    f.context.settings.GLOBYEAR_S = 2013;
    f.context.settings.GLOBYEAR = 2016;
    MainFrame* frame = f.frame.get();
    const QPointer<QMdiSubWindow> sub = openSubWindow(frame, QStringLiteral("?CONTRMF1"));
    QVERIFY(sub);
    auto* list = qobject_cast<controls::contrmf::ContrMFListWindow*>(sub->widget());
    QVERIFY(list);
    clickButton(list->levels()->radio(1)); // "ВЫБОР ЛПУ"
    QVERIFY(waitUntil([list] { return list->levels()->level() == 1; }, 30000));
    EachBox boxes(frame, sub, [](QDialog* w) {
        // Return takes the list's first row; the result is closed.
        return qobject_cast<controls::contrmf::ContrMFResultWindow*>(w) ? QStringLiteral("Escape")
                                                                        : QStringLiteral("Return");
    });
    clickButton(list->button(QStringLiteral("?OK")));
    waitForTheRun(boxes, 3);
    QCOMPARE(boxes.windows.size(), 3);
    QCOMPARE(boxes.windows[0], QStringLiteral("РАЙОНЫ"));
    QCOMPARE(boxes.windows[2], QStringLiteral("Результат межформенного контроля"));
    ctrlWClosesIt(frame, sub);
}

// "Печать бланков" with a word processor that does not start: a double click on "47.doc" asks
// "ЗАПУСТИТЕ word"; OK there tries again and tells that the document was not opened.
void FrameBoxesUnderWindowManager::blankFormWordTriedTwice()
{
    SampleFrame f;
    {
        platform::IniStore ini(
            QDir(f.context.settings.programFolder).filePath(QStringLiteral("kelvaro.INI")));
        ini.setValue(QStringLiteral("Word"), QStringLiteral("Programs"), QStringLiteral("no-such-word-1"));
    }
    MainFrame* frame = f.frame.get();
    const QPointer<QMdiSubWindow> sub = openSubWindow(frame, QStringLiteral("?ПЕЧАТЬБЛАНКОВITEM16"));
    QVERIFY(sub);
    auto* blanks = qobject_cast<svod::BlankiWindow*>(sub->widget());
    QVERIFY(blanks);
    QTableWidget* list = blanks->list();
    int row = -1;
    for (int r = 0; r < list->rowCount(); ++r)
        if (list->item(r, 0)->text().trimmed() == QStringLiteral("47.doc"))
            row = r;
    QVERIFY2(row >= 0, "the list has no 47.doc");
    list->scrollToItem(list->item(row, 0));
    const QPoint at = list->viewport()->mapToGlobal(list->visualItemRect(list->item(row, 0)).center());
    EachBox boxes(frame, sub, [](QDialog*) { return QStringLiteral("Return"); });
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
             QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
             QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    waitForTheRun(boxes, 2);
    QCOMPARE(boxes.windows.size(), 2);
    QCOMPARE(boxes.windows[0], QStringLiteral("ЗАПУСТИТЕ word"));
    QVERIFY2(boxes.windows[1].startsWith(QStringLiteral("Документ ")) &&
                 boxes.windows[1].contains(QStringLiteral(" не открыт: не открыла его ни одна из программ "
                                                          "no-such-word-1.")),
             qPrintable(boxes.windows[1]));
    ctrlWClosesIt(frame, sub);
}

// "Индексация баз": "Готово" after the rebuild of one form; then the rebuild of all forms, the
// first form's file damaged and the second's taking its time until "Прервать" is clicked:
// "Ключи не восстановлены" and "Прервано".
void FrameBoxesUnderWindowManager::keyRebuildBoxesAfterItsWork()
{
    SampleFrame f;
    MainFrame* frame = f.frame.get();
    const QString year = QDir(f.context.settings.programFolder).filePath(QStringLiteral("2025"));
    const QPointer<QMdiSubWindow> sub = openSubWindow(frame, QStringLiteral("?СЕРВИСВОССТАНОВЛЕНИЕКЛЮЧЕЙ"));
    QVERIFY(sub);
    auto* rebuild = qobject_cast<exchange::RestoreKeysWindow*>(sub->widget());
    QVERIFY(rebuild);
    rebuild->formCode()->setValue(12);

    EachBox boxes(frame, sub, [](QDialog*) { return QStringLiteral("Return"); });
    clickButton(rebuild->formKeysButton());
    waitForTheRun(boxes, 1);
    QCOMPARE(boxes.windows, QStringList{QStringLiteral("Готово")});

    // The forms in the order of the year's list: 12, 30, 47, ...
    {
        QFile damaged(QDir(year).filePath(QStringLiteral("F0012.dat")));
        QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("not a table file");
    }
    // The second form's rebuild waits, as on a big file, until "Прервать" has been clicked.
    std::atomic<bool> letGo{false};
    std::atomic<int> waited{0};
    platform::TableFile::setRebuildObserver([&](platform::TableFile::RebuildStep) {
        if (waited++ > 0)
            return;
        const QDeadlineTimer deadline(120000);
        while (!letGo && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    const auto cleanUp = qScopeGuard([&] {
        letGo = true;
        platform::TableFile::setRebuildObserver({});
    });
    // The work waits: "Прервать", then the rebuild goes on.
    OnProgressWindow stopping([&](QProgressDialog* progress) {
        const QPointer<QProgressDialog> shown(progress);
        // Where the window manager has put it: a click on it lands there.
        QVERIFY2(waitUntil([&] { return !shown || onTop(shown); }, 30000),
                 qPrintable(stackingText(frame, progress)));
        // A click given while the window manager still moves the window lands beside it: again.
        for (int tries = 0; tries < 3 && shown && !shown->wasCanceled(); ++tries) {
            clickButton(buttonOf(progress, QStringLiteral("Прервать")));
            waitUntil([&] { return !shown || shown->wasCanceled(); }, 10000);
        }
        QVERIFY2(!shown || shown->wasCanceled(), qPrintable(stackingText(frame, progress) + displayState()));
        letGo = true;
    });
    stopping.start();
    clickButton(rebuild->allForms());
    QVERIFY(waitUntil([rebuild] { return rebuild->allForms()->isChecked(); }, 30000));
    boxes.windows.clear();
    boxes.captions.clear();
    clickButton(rebuild->groupsButton());
    waitForTheRun(boxes, 2);
    QVERIFY2(stopping.seen(), qPrintable(boxes.windows.join(QLatin1Char('|'))));
    QCOMPARE(boxes.windows.size(), 2);
    QCOMPARE(boxes.captions[0], QStringLiteral("Ключи не восстановлены"));
    QVERIFY2(boxes.windows[0].startsWith(QStringLiteral("Форма 12 ?errorcode()=")),
             qPrintable(boxes.windows[0]));
    QCOMPARE(boxes.windows[1], QStringLiteral("Прервано"));
    ctrlWClosesIt(frame, sub);
}

int main(int argc, char** argv)
{
    QTEST_SET_MAIN_SOURCE_PATH
    return windowManagerMain<FrameBoxesUnderWindowManager>(argc, argv, ChildMark);
}

#include "moc_WindowManager.cpp"
#include "tst_frameboxes.moc"
