// The program on a 1024x768 screen: every window that the menu opens, and the windows those
// open in turn, lies within the screen's free area (a sub-window: within the MDI area), its
// content fits it without scrolling as a whole, and each of its buttons can be reached.

#include "FrameFixture.h"

#include "app/Dispatch.h"
#include "app/MainFrame.h"
#include "entry/EnterOtchetWindow.h"
#include "exchange/ExportOtchetWindow.h"
#include "exchange/ImportDbfOtchetWindow.h"
#include "indicators/SelectPokasGrafaWindow.h"
#include "indicators/ViewPokasWindow.h"
#include "platform/FitWindow.h"
#include "platform/FrameHost.h"
#include "shell/AskPasswordWindow.h"
#include "shell/SelectBolnWindow.h"
#include "shell/SelectListView.h"
#include "shell/SelectListWindow.h"
#include "support/OpenerDouble.h"
#include "support/SmallScreen.h"
#include "svod/DesignReport.h"
#include "svod/DesignResult.h"
#include "svod/SelectSwod.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <map>

using namespace app;

namespace {

QString nameOf(const QWidget* w)
{
    return QString::fromLatin1(w->metaObject()->className());
}

// Where `button` cannot be reached in `window`: empty when it lies within every widget around
// it up to the window, or within content that scrolls inside one of them.
QString unreachable(const QAbstractButton* button, const QWidget* window)
{
    QRect r = button->rect();
    const QWidget* w = button;
    while (w != window) {
        const QWidget* parent = w->parentWidget();
        if (!parent)
            return QStringLiteral("outside the window");
        r.translate(w->pos());
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
            area && area->viewport() == parent) {
            // Content that scrolls: what lies within it can be brought into sight.
            r = parent->rect();
        } else if (!parent->rect().contains(r)) {
            return QStringLiteral("at %1 beyond %2 %3")
                .arg(rectText(r), nameOf(parent), rectText(parent->rect()));
        }
        w = parent;
    }
    const QSize least = button->minimumSizeHint();
    if (button->width() < least.width() || button->height() < least.height())
        return QStringLiteral("squeezed to %1x%2").arg(button->width()).arg(button->height());
    return {};
}

// Whether `widget` is part of `window` itself, not of a window of its own inside it.
bool standsIn(const QWidget* widget, const QWidget* window)
{
    for (const QWidget* p = widget->parentWidget(); p; p = p->parentWidget()) {
        if (p == window)
            return true;
        if (p->isWindow() || qobject_cast<const QMdiSubWindow*>(p))
            return false;
    }
    return false;
}

// Checks every window of the program while it is up: each top-level window within the free
// area of its screen, each sub-window within the MDI area, and the buttons of each reachable.
// Notes each window by its class, and hands it to the act given for its class, else closes it.
class WindowWalk : public QObject
{
public:
    using Act = std::function<void(QWidget*)>;

    explicit WindowWalk(MainFrame* frame) : m_frame(frame)
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &WindowWalk::tick);
        m_timer.start();
    }
    void on(const QString& className, Act act) { m_acts[className] = std::move(act); }
    // With KELVARO_SHOTS naming a folder (under Xvfb with a window manager), the screen as the
    // window has come up on it.
    void shootScreen(const QString& name)
    {
        const QString folder = qEnvironmentVariable("KELVARO_SHOTS");
        if (folder.isEmpty())
            return;
        QTest::qWait(400);
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QStringLiteral("%1/%2-%3.png").arg(folder).arg(++m_shots, 2, 10, QLatin1Char('0')).arg(name));
    }
    void checkNow()
    {
        for (QWidget* w : windows())
            check(w);
    }

    QStringList seen;
    QStringList boxes; // the texts of the message boxes seen
    QStringList faults;

private:
    QList<QWidget*> windows() const
    {
        QList<QWidget*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !(w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) &&
                !qobject_cast<QMenu*>(w))
                out << w;
        for (QMdiSubWindow* sub : m_frame->mdiArea()->subWindowList())
            if (sub->isVisible())
                out << sub;
        return out;
    }

    void check(QWidget* w)
    {
        const QString name = nameOf(w) + QStringLiteral(" \"") + w->windowTitle() + QLatin1Char('"');
        auto fault = [&](const QString& what) {
            const QString text = name + QStringLiteral(": ") + what;
            if (!faults.contains(text)) {
                faults << text;
                fprintf(stderr, "FAULT %s\n", qPrintable(text));
            }
        };
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
            const QRect room = sub->mdiArea()->viewport()->rect();
            if (!room.contains(sub->geometry()))
                fault(QStringLiteral("%1 beyond the MDI area %2")
                          .arg(rectText(sub->geometry()), rectText(room)));
        } else {
            const QRect room = w->screen()->availableGeometry();
            if (!room.contains(w->frameGeometry()))
                fault(QStringLiteral("%1 beyond the screen %2")
                          .arg(rectText(w->frameGeometry()), rectText(room)));
        }
        // The scroll that the frame gives a window too large for its screen is for smaller
        // screens than this one: here every window's content fits it.
        if (const QWidget* content = w->findChild<QWidget*>(QStringLiteral("scrolledContent"));
            content && standsIn(content, w))
            fault(QStringLiteral("content of %1x%2 scrolls").arg(content->width()).arg(content->height()));
        for (const QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (standsIn(b, w) && b->isVisibleTo(w))
                if (const QString where = unreachable(b, w); !where.isEmpty())
                    fault(QStringLiteral("button \"%1\" %2").arg(b->text(), where));
    }

    // A dialog shown before its run begins (behind a box of its own) is acted on once it runs,
    // the innermost window: closed earlier, it would come back for its run.
    static bool waitsForItsRun(QWidget* w)
    {
        const auto* dialog = qobject_cast<QDialog*>(w);
        const QList<QDialog*> running = platform::modalWindows();
        return dialog && !running.isEmpty() && running.back() != dialog;
    }

    void tick()
    {
        for (QWidget* w : windows()) {
            check(w);
            if (w == m_frame || m_done.contains(w) || waitsForItsRun(w))
                continue;
            m_done.insert(w);
            const QString name = nameOf(w);
            seen << name;
            const auto* box = qobject_cast<QMessageBox*>(w);
            if (box)
                boxes << box->text();
            fprintf(stderr, "WINDOW %s \"%s\" %s\n", qPrintable(name),
                    qPrintable(box ? box->text() : w->windowTitle()),
                    qPrintable(rectText(w->frameGeometry())));
            const auto act = m_acts.find(name);
            QPointer<QWidget> guard(w);
            // Acted on from the event loop: the act may open a window of its own.
            QTimer::singleShot(0, w, [this, guard, act] {
                if (!guard)
                    return;
                shootScreen(nameOf(guard));
                if (act != m_acts.end())
                    act->second(guard);
                if (guard && guard->isVisible())
                    close(guard);
            });
        }
    }

    static void close(QWidget* w)
    {
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
        else
            w->close();
    }

    MainFrame* m_frame;
    QTimer m_timer;
    QSet<QWidget*> m_done;
    std::map<QString, Act> m_acts;
    int m_shots = 0;
};

using Acts = std::function<void(WindowWalk&)>;

// The choices before a window of a form: the password of a past year, the form, a district
// and an institution.
void chooseForm(WindowWalk& walk, int form)
{
    walk.on(QStringLiteral("shell::AskPasswordWindow"), [](QWidget* w) {
        auto* ask = static_cast<shell::AskPasswordWindow*>(w);
        ask->entry()->setText(QStringLiteral("9000"));
        ask->okButton()->click();
    });
    walk.on(QStringLiteral("shell::SelectFormWindow"), [form](QWidget* w) {
        pick(static_cast<shell::SelectFormWindow*>(w)->forms(), 1, QString::number(form));
    });
    walk.on(QStringLiteral("shell::SelectListWindow"),
            [](QWidget* w) { pick(static_cast<shell::SelectListWindow*>(w)->list()); });
    walk.on(QStringLiteral("shell::SelectBolnWindow"),
            [](QWidget* w) { pick(static_cast<shell::SelectBolnWindow*>(w)->list()); });
}

// In the consolidation's choice: every institution marked, then the button `use`.
void fromTheChoice(WindowWalk& walk, const QString& use)
{
    chooseForm(walk, 12);
    walk.on(QStringLiteral("svod::SelectSwodWindow"), [use](QWidget* w) {
        auto* choice = static_cast<svod::SelectSwodWindow*>(w);
        choice->button(QStringLiteral("ALLES"))->click();
        choice->button(use)->click();
    });
}

// In the designer from the consolidation's choice: `mark` marks its cells, then "Продолжить".
void design(WindowWalk& walk, std::function<void(svod::DesignReportWindow*)> mark)
{
    fromTheChoice(walk, QStringLiteral("RASRESNEW"));
    walk.on(QStringLiteral("svod::DesignReportWindow"), [mark](QWidget* w) {
        auto* designer = static_cast<svod::DesignReportWindow*>(w);
        mark(designer);
        designer->button(QStringLiteral("OK"))->click();
    });
}

// The installation folder of the frame.
QString g_folder;

struct Path
{
    const char* name;
    QString action;
    Acts acts;
    QStringList windows;    // the windows that it must reach, among others
    QStringList boxes = {}; // the texts of the boxes that it must show, among others
};

const std::vector<Path>& paths()
{
    static const std::vector<Path> all = {
        {"report entry grid and its print preview",
         QStringLiteral("?ВВОДОТЧЕТОВВВОДОТЧЕТОВ"),
         [](WindowWalk& walk) {
             chooseForm(walk, 12);
             walk.on(QStringLiteral("entry::EnterOtchetWindow"), [](QWidget* w) {
                 auto* entry = static_cast<entry::EnterOtchetWindow*>(w);
                 entry->runControl = nullptr;
                 entry->button(QStringLiteral("?PRNT1"))->click();
             });
             walk.on(QStringLiteral("entry::PrintOtchetWindow"),
                     [](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
         },
         {"entry::EnterOtchetWindow", "entry::PrintOtchetWindow", "platform::PreviewWindow"}},
        {"consolidated view",
         QStringLiteral("?CВОДСВОД"),
         [](WindowWalk& walk) { fromTheChoice(walk, QStringLiteral("SWOD1")); },
         {"svod::SelectSwodWindow", "svod::ViewSwodWindow"}},
        {"designer, its result and the rank table",
         QStringLiteral("?CВОДСВОД"),
         [](WindowWalk& walk) {
             design(walk, [](svod::DesignReportWindow* designer) {
                 designer->breakdownButton(svod::Breakdown::Districts)->click(); // ranked by district
                 designer->toggleAt(0, 3);
                 designer->toggleAt(0, 6);
             });
             walk.on(QStringLiteral("svod::DesignResultWindow"), [](QWidget* w) {
                 auto* result = static_cast<svod::DesignResultWindow*>(w);
                 result->pointAt(result->firstValueColumn());
                 result->button(QStringLiteral("RANG"))->click();
             });
         },
         {"svod::DesignReportWindow", "svod::DesignResultWindow", "svod::ViewRangWindow"}},
        // Three whole columns, more than 120 cells: the result goes to the spreadsheet at once,
        // and its window stands behind the two boxes.
        {"designer above 120 cells, its result behind its boxes",
         QStringLiteral("?CВОДСВОД"),
         [](WindowWalk& walk) {
             design(walk, [](svod::DesignReportWindow* designer) {
                 for (QRadioButton* mode : designer->findChildren<QRadioButton*>())
                     if (mode->text() == QStringLiteral("Графа"))
                         mode->click();
                 for (int column : {3, 4, 5}) // headed 4, 5 and 6, after the row's code, name and text
                     designer->toggleAt(0, column);
                 const int rows = designer->grid()->model()->rowCount();
                 QCOMPARE(int(designer->model().cells().size()), 3 * rows);
                 QVERIFY(3 * rows > 120);
             });
         },
         {"svod::DesignReportWindow", "svod::DesignResultWindow"},
         {QStringLiteral("Число выбрааных ячеек >120. ОТЧЕТ выгружается в EXCEL."),
          QStringLiteral("Выгрузка в Excel завершена")}},
        {"indicator result",
         QStringLiteral("?CВОДСВОД"),
         [](WindowWalk& walk) {
             fromTheChoice(walk, QStringLiteral("POKAS"));
             walk.on(QStringLiteral("indicators::ViewPokasWindow"), [](QWidget* w) {
                 auto* list = static_cast<indicators::ViewPokasWindow*>(w);
                 list->setCurrentIndex(0);
                 list->runCurrent();
             });
             walk.on(QStringLiteral("indicators::SelectPokasGrafaWindow"), [](QWidget* w) {
                 static_cast<indicators::SelectPokasGrafaWindow*>(w)->chooseCurrent();
             });
         },
         {"indicators::ViewPokasWindow", "indicators::PokasResultWindow"}},
        {"import list",
         QStringLiteral("?СЕРВИСЗАГРУЗКАОТЧЕТОВСДИСКЕТЫ"),
         [](WindowWalk& walk) {
             chooseForm(walk, 12);
             walk.on(QStringLiteral("exchange::ExchangePathWindow"), [](QWidget* w) {
                 auto* path = static_cast<exchange::ExchangePathWindow*>(w);
                 path->path()->setCurrentText(g_folder + QStringLiteral("/obmen/"));
                 path->nextButton()->click();
             });
         },
         {"exchange::ExchangePathWindow", "exchange::ImportListWindow"}},
        // The window stands low on the screen when its list page makes it taller.
        {"DBF import, its path and its list",
         QStringLiteral("?ОБМЕНДАННЫМИЗАГРУЗКАОТЧЕТОВИЗППТАРИКСЛПУ"),
         [](WindowWalk& walk) {
             chooseForm(walk, 12);
             walk.on(QStringLiteral("exchange::ImportDbfOtchetWindow"), [&walk](QWidget* w) {
                 auto* import = static_cast<exchange::ImportDbfOtchetWindow*>(w);
                 const QRect room = w->screen()->availableGeometry();
                 import->move(room.left(), room.bottom() - import->frameGeometry().height());
                 import->path()->setCurrentText(g_folder + QStringLiteral("/import/"));
                 import->continueButton()->click();
                 QVERIFY(import->showsList());
                 walk.checkNow(); // the list page as it opens, before it is closed
                 walk.shootScreen(QStringLiteral("list-page"));
             });
         },
         {"exchange::ImportDbfOtchetWindow"}},
    };
    return all;
}

} // namespace

class TstSmallScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyWindowFits_data();
    void everyWindowFits();
    void cleanupTestCase() { m_frame.reset(); }

private:
    std::unique_ptr<SampleFrame> m_frame;
};

void TstSmallScreen::initTestCase()
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(screen.size(), QSize(1024, 768));
    m_frame = std::make_unique<SampleFrame>();
    m_frame->context.settings.GLOBKODUSER = 9000; // the sample's own, its past-year password
    g_folder = m_frame->context.settings.programFolder;
    platform::fitWindow(*m_frame->frame); // as the program shows it
}

void TstSmallScreen::everyWindowFits_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("path");
    for (const DispatchEntry& e : dispatchTable())
        if (e.place != DispatchPlace::Menu && e.useName != QLatin1String("?EXIT"))
            QTest::newRow(qPrintable(e.useName + QLatin1Char(' ') + e.text)) << e.useName << -1;
    for (int i = 0; i < int(paths().size()); ++i)
        QTest::newRow(paths()[std::size_t(i)].name) << paths()[std::size_t(i)].action << i;
}

void TstSmallScreen::everyWindowFits()
{
    QFETCH(QString, action);
    QFETCH(int, path);
    MainFrame* frame = m_frame->frame.get();
    const OpenerDouble desktop; // a spreadsheet written is not shown
    WindowWalk walk(frame);
    if (path >= 0)
        paths()[std::size_t(path)].acts(walk);
    frame->action(action)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(platform::modalWindows().isEmpty() && frame->menuBar()->isEnabled(), 30000);
    QTest::qWait(100); // a sub-window is seen and closed
    for (QMdiSubWindow* sub : frame->mdiArea()->subWindowList())
        sub->close();
    fprintf(stderr, "SEEN %s\n", qPrintable(walk.seen.join(QLatin1Char(' '))));
    QVERIFY2(walk.faults.isEmpty(), qPrintable(walk.faults.join(QLatin1Char('\n'))));
    if (path >= 0) {
        for (const QString& w : paths()[std::size_t(path)].windows)
            QVERIFY2(walk.seen.contains(w), qPrintable(w + QStringLiteral(" not reached; seen: ") +
                                                       walk.seen.join(QLatin1Char(' '))));
        for (const QString& b : paths()[std::size_t(path)].boxes)
            QVERIFY2(walk.boxes.contains(b), qPrintable(b + QStringLiteral(" not shown; boxes: ") +
                                                        walk.boxes.join(QLatin1Char('|'))));
    }
}

int main(int argc, char** argv)
{
    QTEST_SET_MAIN_SOURCE_PATH
    return smallScreenMain<TstSmallScreen>(argc, argv);
}

#include "tst_smallscreen.moc"
