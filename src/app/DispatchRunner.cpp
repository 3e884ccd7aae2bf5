#include "app/DispatchRunner.h"

#include "platform/ErrorReporter.h"
#include "platform/FileError.h"
#include "platform/FitWindow.h"
#include "platform/Messages.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QWidget>
#include <exception>

namespace app {

namespace {

// Keeps the table objects of a modeless window until the window itself is gone.
class DictionaryHolder : public QObject
{
public:
    DictionaryHolder(std::unique_ptr<dict::Dictionary> D, QObject* owner)
        : QObject(owner), m_dictionary(std::move(D))
    {
    }
    ~DictionaryHolder() override { dict::KillDictionary(m_dictionary); }

private:
    std::unique_ptr<dict::Dictionary> m_dictionary;
};

// Closes the sub-window when the window inside it is done (a dialog's done(), a close() of
// its own) and keeps the sub-window's place in the INI file when it closes.
class SubWindowKeeper : public QObject
{
public:
    SubWindowKeeper(QMdiSubWindow* sub, QWidget* inner, platform::IniStore* ini, const QString& place)
        : QObject(sub), m_sub(sub), m_inner(inner), m_ini(ini), m_place(place)
    {
        sub->installEventFilter(this);
        inner->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_sub && event->type() == QEvent::Close && m_ini)
            m_ini->update(m_place, m_sub);
        else if (watched == m_inner && event->type() == QEvent::Hide && m_inner->isHidden())
            QMetaObject::invokeMethod(m_sub, &QWidget::close, Qt::QueuedConnection);
        return false;
    }

private:
    QMdiSubWindow* m_sub;
    QWidget* m_inner;
    platform::IniStore* m_ini;
    QString m_place;
};

void bringToFront(QWidget* window)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        if (sub->isMinimized())
            sub->showNormal();
        sub->mdiArea()->setActiveSubWindow(sub);
        return;
    }
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

// A window handed back by a modal target runs until it is done and is gone afterwards.
void runWindowModally(QWidget* window, QWidget* frame)
{
    QPointer<QWidget> guard(window);
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        platform::execModal(*dialog);
    } else {
        QEventLoop loop;
        QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowModality(Qt::NonModal); // the frame itself is held while it runs
        platform::showWindow(*window, frame);
        loop.exec();
    }
    delete guard.data();
}

} // namespace

DispatchRunner::DispatchRunner(ProgramContext& context, platform::FrameHost& frame, QMdiArea* area)
    : QObject(area), m_context(context), m_host(frame), m_frame(frame.frameWindow()), m_area(area)
{
}

QWidget* DispatchRunner::openWindow(const QString& procedure) const
{
    return m_single.value(procedure).data();
}

void DispatchRunner::run(const DispatchEntry& entry)
{
    if (!entry.target)
        return;
    if (entry.singleInstance) {
        if (QWidget* open = openWindow(entry.procedure)) {
            bringToFront(open);
            return;
        }
    }
    if (entry.mode == RunMode::Modal && m_modal > 0) {
        const QList<QDialog*> running = platform::modalWindows();
        if (!running.isEmpty())
            bringToFront(running.back());
        return;
    }
    const int year = m_context.settings.GLOBYEAR; // the run's own copy
    const platform::FrameProcedure procedure;     // its windows belong to the frame
    try {
        if (entry.mode == RunMode::Modal)
            runModal(entry, year);
        else
            runModeless(entry, year);
    } catch (const platform::FileError& e) {
        platform::reportFileError(e);
    } catch (const std::exception& e) {
        platform::message(QString::fromUtf8(e.what()), entry.text, platform::Icon::Critical);
    }
    Q_EMIT procedureEnded();
}

void DispatchRunner::runModal(const DispatchEntry& entry, int year)
{
    struct Hold
    {
        DispatchRunner& r;
        explicit Hold(DispatchRunner& runner) : r(runner)
        {
            ++r.m_modal;
            r.m_host.blockFrame(true);
        }
        ~Hold()
        {
            r.m_host.blockFrame(false);
            --r.m_modal;
        }
    } hold(*this);
    ProcedureCall call{m_context.settings, *m_context.dictionary, year, m_frame};
    QWidget* window = entry.target(call);
    if (!window)
        return;
    remember(entry, window);
    runWindowModally(window, m_frame);
}

void DispatchRunner::runModeless(const DispatchEntry& entry, int year)
{
    auto own = dict::InitDictionary(m_context.settings.programFolder);
    ProcedureCall call{m_context.settings, *own, year, m_frame};
    QWidget* window = entry.target(call);
    if (!window)
        return; // the procedure ended at once; its tables go with `own`
    new DictionaryHolder(std::move(own), window);
    remember(entry, window);
    openSubWindow(window, entry.procedure);
}

QMdiSubWindow* DispatchRunner::openSubWindow(QWidget* window, const QString& place)
{
    bool placeTaken = false;
    for (QMdiSubWindow* open : m_area->subWindowList())
        placeTaken = placeTaken || open->property("place").toString() == place;
    window->setWindowModality(Qt::NonModal);
    const bool sized = window->testAttribute(Qt::WA_Resized);
    const QSize size = window->size();
    auto* sub = new QMdiSubWindow;
    sub->setWidget(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setProperty("place", place);
    sub->setWindowTitle(window->windowTitle());
    // No Qt logo in the title bar: the program has no icon of its own.
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    sub->setWindowIcon(QIcon(blank));
    m_area->addSubWindow(sub);
    // A window that chose its size keeps it rather than shrink to its layout's hint, as far
    // as the area holds it.
    if (sized)
        sub->resize(sub->sizeHint() - window->sizeHint() + size);
    new SubWindowKeeper(sub, window, m_context.ini, place);
    if (!placeTaken && m_context.ini)
        m_context.ini->fetch(place, sub);
    platform::fitWindow(*sub);
    window->show();
    sub->show();
    m_area->setActiveSubWindow(sub);
    return sub;
}

void DispatchRunner::remember(const DispatchEntry& entry, QWidget* window)
{
    if (entry.singleInstance)
        m_single.insert(entry.procedure, window);
}

} // namespace app
