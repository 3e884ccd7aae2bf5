/*
 * Turns the settings' temporary-folder text into an absolute folder. A blank setting means
 * "\temp1\". An absolute path is only cleaned. A path that starts with "\", or any relative path,
 * is walked part by part under the program folder, and existing folders are matched whatever their
 * case.
 */
#include "platform/TempPath.h"

#include "platform/Table.h"

#include <QDir>

namespace platform {

QString resolveTempFolder(const QString& programFolder, const QString& globTemp)
{
    QString path = globTemp.trimmed();
    // Blank settings: the folder the program has always made its working copies in.
    if (path.isEmpty())
        path = QStringLiteral("\\temp1\\");
    // This is tested before the backslashes become slashes, because afterwards "\temp1\" would
    // read as the absolute "/temp1/".
    const bool underProgram = path.startsWith(QLatin1Char('\\'));
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!underProgram && QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    QString folder = QDir(programFolder.isEmpty() ? QDir::currentPath() : programFolder).absolutePath();
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        folder = part == QLatin1String(".") || part == QLatin1String("..")
                     ? QDir::cleanPath(folder + QLatin1Char('/') + part)
                     : resolveCaseInsensitive(folder, part);
    return QDir::cleanPath(folder);
}

} // namespace platform
