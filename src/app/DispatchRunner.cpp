#include "app/DispatchRunner.h"

#include "platform/ErrorReporter.h"
#include "platform/FileError.h"
#include "platform/Messages.h"

#include <QDialog>
#include <QEventLoop>
#include <QWidget>
#include <exception>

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

void bringToFront(QWidget* window)
{
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

// A window handed back by a modal target runs modally and is gone afterwards.
void runWindowModally(QWidget* window)
{
    QPointer<QWidget> guard(window);
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->exec();
    } else {
        QEventLoop loop;
        QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowModality(Qt::ApplicationModal);
        window->show();
        loop.exec();
    }
    delete guard.data();
}

} // namespace

DispatchRunner::DispatchRunner(ProgramContext& context, QWidget* frame)
    : QObject(frame), m_context(context), m_frame(frame)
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
    const int year = m_context.settings.GLOBYEAR; // the run's own copy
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
    ProcedureCall call{m_context.settings, *m_context.dictionary, year, m_frame};
    QWidget* window = entry.target(call);
    if (!window)
        return;
    remember(entry, window);
    runWindowModally(window);
}

void DispatchRunner::runModeless(const DispatchEntry& entry, int year)
{
    auto own = dict::InitDictionary(m_context.settings.programFolder);
    ProcedureCall call{m_context.settings, *own, year, m_frame};
    QWidget* window = entry.target(call);
    if (!window)
        return; // the procedure ended at once; its tables go with `own`
    new DictionaryHolder(std::move(own), window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (!window->isWindow())
        window->setWindowFlag(Qt::Window, true);
    window->setWindowModality(Qt::NonModal);
    remember(entry, window);
    bringToFront(window);
}

void DispatchRunner::remember(const DispatchEntry& entry, QWidget* window)
{
    if (entry.singleInstance)
        m_single.insert(entry.procedure, window);
}
