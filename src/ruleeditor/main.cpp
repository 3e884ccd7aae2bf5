/*
 * Starts the editor. The working folder is checked before the frame is built, and a failure at
 * either step ends the run with a critical message and result 1.
 */
#include "platform/Messages.h"
#include "ruleeditor/ZorvFrame.h"

#include <QApplication>
#include <QDir>
#include <exception>

// The working folder is the current folder, or the one given as the argument.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zorv"));
    const QStringList args = QApplication::arguments();
    const QString folder = args.size() > 1 ? args.at(1) : QDir::currentPath();
    if (!QDir(folder).exists()) {
        platform::message(QStringLiteral("Папка ") + QDir::toNativeSeparators(folder) +
                              QStringLiteral(" не найдена"),
                          QStringLiteral("zorv"), platform::Icon::Critical);
        return 1;
    }
    // Any std::exception thrown while the frame is built or runs is shown to the user instead of
    // leaving main uncaught.
    try {
        return zorv::RunZorv(folder);
    } catch (const std::exception& e) {
        platform::message(QString::fromUtf8(e.what()), QStringLiteral("zorv"), platform::Icon::Critical);
        return 1;
    }
}
