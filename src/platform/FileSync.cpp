/*
 * Does file system steps whose failures reach the user as FileErrors. syncFolder flushes a
 * folder's entries to disk and reports whether that worked, with no call on Windows. renameOver
 * renames through std::filesystem and throws systemFailure naming the target. createPrivateFile
 * makes a file that must not exist yet and closes it at once.
 */
#include "platform/FileSync.h"

#include "platform/FileError.h"

#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <cerrno>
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
    // O_DIRECTORY fails where the name is no folder, which gives false.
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
    // The error_code overload reports a failure instead of throwing; an existing target file is
    // replaced.
    std::filesystem::rename(native(from), native(to), error);
    if (error)
        throw systemFailure(error, label, to, QStringLiteral("файл не удалось переименовать"));
}

void createPrivateFile(const QString& path, const QString& label)
{
#ifdef Q_OS_WIN
    int fd = -1;
    const int failed =
        ::_wsopen_s(&fd, reinterpret_cast<const wchar_t*>(path.utf16()),
                    _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _SH_DENYNO, _S_IREAD | _S_IWRITE);
    if (failed == 0)
        ::_close(fd);
#else
    // O_EXCL fails with EEXIST where anything is at the name, so no existing file is reused; mode
    // 0600 is further narrowed by the umask.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const int failed = fd < 0 ? errno : 0;
    if (fd >= 0)
        ::close(fd);
#endif
    if (failed != 0)
        throw systemFailure(std::error_code(failed, std::generic_category()), label, path,
                            QStringLiteral("новый файл не создаётся"));
}

} // namespace platform
