#include "platform/Launcher.h"

#include "platform/Messages.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace platform {
namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

void refuse(const QString& text, const QString& caption)
{
    message(text, caption, Icon::Warning);
}

// A bare name is looked for in the working folder, then along the search path; a name with
// a folder part is taken from the working folder.
QString locateProgram(const QString& program, const QString& workingDir)
{
    if (QFileInfo(program).isAbsolute())
        return program;
    const QDir base(workingDir.isEmpty() ? QDir::currentPath() : workingDir);
    const QString inFolder = QDir::cleanPath(base.absoluteFilePath(program));
    const bool bareName = !program.contains(QLatin1Char('/')) && !program.contains(QLatin1Char('\\'));
    if (!bareName || QFileInfo::exists(inFolder))
        return inFolder;
    const QString onPath = QStandardPaths::findExecutable(program);
    return onPath.isEmpty() ? inFolder : onPath;
}

// The reason the file cannot be started, or an empty string.
QString whyNotStartable(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("Не найдена программа %1.|Проверьте, что она установлена.").arg(shown(path));
    if (!info.isFile() || !info.isExecutable())
        return QStringLiteral("Файл %1 не является программой или его запуск запрещен.").arg(shown(path));
    return {};
}

} // namespace

QString tryStartProgram(const QString& program, const QStringList& arguments, const QString& workingDir)
{
    if (program.trimmed().isEmpty())
        return QStringLiteral("Не указана программа для запуска.");
    if (!workingDir.isEmpty() && !QFileInfo(workingDir).isDir())
        return QStringLiteral("Не найдена папка %1 для запуска программы %2.")
            .arg(shown(workingDir), program);
    const QString path = locateProgram(program, workingDir);
    const QString why = whyNotStartable(path);
    if (!why.isEmpty())
        return why;
    if (!QProcess::startDetached(path, arguments, workingDir))
        return QStringLiteral("Не удалось запустить программу %1.").arg(shown(path));
    return {};
}

bool startProgram(const QString& program, const QStringList& arguments, const QString& workingDir)
{
    const QString why = tryStartProgram(program, arguments, workingDir);
    if (!why.isEmpty())
        refuse(why, QStringLiteral("Запуск программы"));
    return why.isEmpty();
}

bool openDocument(const QString& path)
{
    const QString caption = QStringLiteral("Открытие документа");
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        refuse(QStringLiteral("Не найден файл %1.").arg(shown(path)), caption);
        return false;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()))) {
        refuse(QStringLiteral("Не удалось открыть файл %1.|Нет программы, которая открывает такие файлы.")
                   .arg(shown(info.absoluteFilePath())),
               caption);
        return false;
    }
    return true;
}

} // namespace platform
