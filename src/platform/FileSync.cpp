#include "platform/FileSync.h"

#include "platform/FileError.h"

#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

namespace platform {

bool syncFolder(const QString& folder)
{
#ifdef Q_OS_WIN
    Q_UNUSED(folder);
    return true; // NTFS journals its folder entries
#else
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
#endif
}

void renameOver(const QString& from, const QString& to, const QString& label)
{
    const auto native = [](const QString& path) {
        return std::filesystem::path(QFileInfo(path).absoluteFilePath().toStdU16String());
    };
    std::error_code error;
    std::filesystem::rename(native(from), native(to), error);
    if (error)
        throw systemFailure(error, label, to, QStringLiteral("файл не удалось переименовать"));
}

} // namespace platform
