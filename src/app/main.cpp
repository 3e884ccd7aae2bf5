#include "app/MainFrame.h"
#include "app/RunProgram.h"
#include "platform/Messages.h"
#include "platform/Translations.h"

#include <QApplication>
#include <QDir>
#include <exception>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kelvaro"));
    platform::installQtTranslations(app);
    int result = 0;
    try {
        RunProgram(QDir::currentPath(), platform::systemDesktopDrag(),
                   [&](ProgramContext& context) { result = Main(context); });
    } catch (const std::exception& e) {
        platform::message(QString::fromUtf8(e.what()), QStringLiteral("kelvaro"), platform::Icon::Critical);
        return 1;
    }
    return result;
}
