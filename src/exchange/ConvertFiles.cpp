#include "exchange/ConvertFiles.h"

#include "platform/FileSync.h"
#include "platform/Table.h"

#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

using platform::FileError;
using platform::FileErrorCode;

namespace exchange {

namespace {

std::filesystem::path native(const QString& path)
{
    return std::filesystem::path(QFileInfo(path).absoluteFilePath().toStdU16String());
}

QString journalOf(const QString& path)
{
    return path + QStringLiteral("-journal");
}

void removeOne(const QString& path, const QString& label)
{
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw FileError(FileErrorCode::AccessDenied, label, path, QStringLiteral("файл не удаляется"));
}

} // namespace

QString asideName(const QString& path)
{
    return path + QStringLiteral(".new");
}

void removeTableFile(const QString& path, const QString& label)
{
    removeOne(path, label);
    removeOne(journalOf(path), label);
}

void settleJournal(const platform::Layout& layout, const QString& path)
{
    if (!QFileInfo::exists(journalOf(path)))
        return;
    platform::TableBase t(layout);
    t.setName(path);
    t.setMayCreate(false);
    const platform::Opened open(t, platform::Access::Write);
    t.records();
}

void putInPlace(const QString& aside, const QString& target, const QString& label)
{
    // A journal beside the target belongs to a writer of the old file, living or dead; the
    // new file must not meet it, and the old file must not lose it while it is still used.
    if (QFileInfo::exists(journalOf(target)))
        throw FileError(FileErrorCode::AccessDenied, label, target,
                        QStringLiteral("файл занят: его запись не закончена"));
    platform::renameOver(aside, target, label);
}

void copyWhole(const QString& from, const QString& to, const QString& label)
{
    const QString part = to + QStringLiteral(".part");
    removeOne(part, label);
    if (!QFile::copy(from, part))
        throw FileError(FileErrorCode::FileSystemError, label, to, QStringLiteral("файл не копируется"));
    platform::renameOver(part, to, label);
}

FolderMade makeFolder(const QString& path)
{
    std::error_code ec;
    const std::filesystem::path p = native(path);
    if (std::filesystem::create_directory(p, ec))
        return FolderMade::Created;
    if (!ec)
        return std::filesystem::is_directory(p, ec) ? FolderMade::Exists : FolderMade::Failed;
    if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory)
        return FolderMade::NoPath;
    if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted ||
        ec == std::errc::read_only_file_system)
        return FolderMade::NoAccess;
    return FolderMade::Failed;
}

bool sameBytes(const QString& a, const QString& b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    constexpr qint64 Chunk = 1 << 16;
    while (!fa.atEnd()) {
        if (fa.read(Chunk) != fb.read(Chunk))
            return false;
    }
    return true;
}

} // namespace exchange
