#include "app/GuardedApplication.h"

#include "platform/Decimal.h"
#include "platform/ErrorReporter.h"
#include "platform/FileError.h"
#include "platform/FrameHost.h"
#include "platform/Messages.h"

#include <QDebug>
#include <exception>

namespace app {

namespace {

// A failure met while the box of an earlier one is up is only logged: a handler that fails
// on every repaint must not stack boxes without end.
bool g_showing = false;

template <class Show> void tell(const char* what, Show show)
{
    qWarning().noquote() << "kelvaro: a failure reached the event loop:" << what;
    if (g_showing)
        return;
    struct Showing
    {
        Showing() { g_showing = true; }
        ~Showing() { g_showing = false; }
    } showing;
    try {
        show();
    } catch (...) {
        // The box itself failed: the line logged above is all that can be told.
    }
}

void box(const QString& what)
{
    platform::message(unexpectedFailureText(what), QStringLiteral("Ошибка программы"),
                      platform::Icon::Critical);
}

} // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    // The window whose handler runs owns the boxes it opens and waits while they run.
    const platform::EventHandling handling(receiver, event);
    try {
        return QApplication::notify(receiver, event);
    } catch (const platform::FileError& e) {
        tell(e.what(), [&] { platform::reportFileError(e); });
    } catch (const platform::DecimalOverflow& e) {
        tell(e.what(), [] { box(QStringLiteral("сумма вне диапазона значений")); });
    } catch (const std::exception& e) {
        tell(e.what(), [&] { box(QString::fromUtf8(e.what())); });
    } catch (...) {
        tell("(unknown)", [] { box(QString()); });
    }
    return false;
}

QString unexpectedFailureText(const QString& what)
{
    QString text = QStringLiteral("Действие прервано из-за непредвиденной ошибки программы.");
    if (!what.trimmed().isEmpty())
        text += QStringLiteral("|Причина: ") + what.trimmed();
    return text + QStringLiteral("|Окна программы остаются открытыми; повторите действие или сообщите "
                                 "разработчику.");
}

} // namespace app
