/*
 * Builds the ProgramContext in the program folder and hands it to the main procedure, with the INI
 * store and dictionary living on this stack frame for the whole run.
 */
#include "app/RunProgram.h"

#include <QDir>

namespace app {

void RunProgram(const QString& programFolder, platform::DesktopDrag& desktop, const MainProcedure& runMain)
{
    ProgramContext context;
    context.settings.programFolder = QDir(programFolder).absolutePath();
    context.settings.helpFile = QStringLiteral("kelv.hlp");

    // The store is a local, so context.ini is valid only while runMain runs.
    platform::IniStore ini(QDir(context.settings.programFolder).filePath(QStringLiteral("kelvaro.INI")));
    context.ini = &ini;

    auto dictionary = dict::InitDictionary(context.settings.programFolder);
    context.dictionary = dictionary.get();

    {
        // The guard's scope closes before ini.sync(), so the drag setting comes back before the
        // INI file is written.
        platform::DragGuard drag(desktop);
        runMain(context);
    }
    ini.sync();
    dict::KillDictionary(dictionary);
}

} // namespace app
