// mkinstall <source> <target>: builds an installation folder from its source texts.
#include "data/InstallBuilder.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    // arguments() includes the program name at index 0, so exactly three entries means both
    // folders were given.
    if (args.size() != 3) {
        err << "usage: mkinstall <source folder> <target folder>\n";
        // Usage errors exit with 2, separate from build failures, which exit with 1.
        return 2;
    }
    try {
        // Each table the build returns is printed with its path and record count.
        for (const dict::BuiltTable& t : dict::buildInstallation(args[1], args[2]))
            out << t.path << ": " << t.records << " records\n";
    } catch (const dict::InstallError& e) {
        err << "mkinstall: " << e.message() << "\n";
        // Only InstallError is caught here; any other exception propagates out of main.
        return 1;
    }
    return 0;
}
