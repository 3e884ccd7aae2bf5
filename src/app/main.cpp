/*
 * Starts the Qt application with its translations and runs the program body in the current folder.
 * An exception that reaches here is shown as a critical message and ends the process with 1;
 * otherwise the frame's result is returned.
 */
#include "app/GuardedApplication.h"
#include "app/MainFrame.h"
#include "app/RunProgram.h"
#include "platform/Messages.h"
#include "platform/Translations.h"

#include <QApplication>
#include <QDir>
#include <exception>

int main(int argc, char** argv)
{
    app::GuardedApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kelvaro"));
    platform::installQtTranslations(application);
    int result = 0;
    try {
        // The lambda captures result by reference, so Main's return value is what main returns.
        app::RunProgram(QDir::currentPath(), platform::systemDesktopDrag(),
                        [&](app::ProgramContext& context) { result = app::Main(context); });
    } catch (const std::exception& e) {
        platform::message(QString::fromUtf8(e.what()), QStringLiteral("kelvaro"), platform::Icon::Critical);
        return 1;
    }
    return result;
}
