/*
 * Fills a FileStamp for a path from the system's status of the name: size, last-write and
 * status-change times, device and inode. On Windows it reads them through a handle opened only for
 * attributes, elsewhere through stat(). A name that cannot be looked at leaves the defaults, so
 * size stays -1.
 */
#include "platform/FileStamp.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace platform {

namespace {

#ifndef Q_OS_WIN
std::int64_t nanoseconds(const timespec& t)
{
    // Seconds scaled to nanoseconds plus the nanosecond part: tv_sec 2 and tv_nsec 5 give
    // 2000000005.
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}
#endif

} // namespace

FileStamp fileStamp(const QString& path)
{
    FileStamp s;
#ifdef Q_OS_WIN
    const QString native = QDir::toNativeSeparators(path);
    // Backup semantics let a folder be opened too; the share flags let other opens read, write or
    // delete meanwhile.
    const HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(native.utf16()), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return s;
    BY_HANDLE_FILE_INFORMATION info;
    FILE_BASIC_INFO basic;
    // Fields are set only where both calls succeed; otherwise size stays -1.
    if (GetFileInformationByHandle(h, &info) &&
        GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)) {
        // The two 32-bit halves are joined: high 1 and low 0 give 4294967296.
        s.size = std::int64_t((std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
        s.modified = basic.LastWriteTime.QuadPart;
        s.changed = basic.ChangeTime.QuadPart;
        s.device = info.dwVolumeSerialNumber;
        s.inode = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    }
    CloseHandle(h);
#else
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.size = std::int64_t(st.st_size);
    s.modified = nanoseconds(st.st_mtim);
    s.changed = nanoseconds(st.st_ctim);
    s.device = std::uint64_t(st.st_dev);
    s.inode = std::uint64_t(st.st_ino);
#endif
    return s;
}

} // namespace platform
