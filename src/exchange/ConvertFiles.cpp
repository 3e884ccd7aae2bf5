#include "exchange/ConvertFiles.h"

#include "platform/FileLock.h"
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

// A file read in pieces through the descriptor the opens of it in this program share: one of
// its own, once closed, would drop the locks SQLite holds on a table file for those opens.
class Pieces
{
public:
    // Waits as long as an open of a table does for work that holds the file to itself.
    explicit Pieces(const QString& path) : m_lock(platform::FileLock::take(path, 10000)) {}

    // The next piece, empty at the end; false when the file cannot be read.
    bool next(QByteArray& piece)
    {
        if (m_lock.busy())
            return false;
        std::error_code error;
        piece = m_lock.read(m_at, 1 << 20, &error);
        m_at += piece.size();
        return !error;
    }

private:
    platform::FileLock m_lock;
    qint64 m_at = 0;
};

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
    Pieces in(from);
    QFile out(part);
    bool copied = out.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    QByteArray piece;
    while (copied && (copied = in.next(piece)) && !piece.isEmpty())
        copied = out.write(piece) == piece.size();
    copied = copied && out.flush() && QFile::setPermissions(part, QFile::permissions(from));
    out.close();
    if (!copied) {
        QFile::remove(part);
        throw FileError(FileErrorCode::FileSystemError, label, to, QStringLiteral("файл не копируется"));
    }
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
    const QFileInfo fa(a), fb(b);
    if (!fa.isFile() || !fb.isFile() || fa.size() != fb.size())
        return false;
    Pieces pa(a), pb(b);
    QByteArray one, other;
    while (pa.next(one) && pb.next(other) && one == other)
        if (one.isEmpty())
            return true;
    return false;
}

} // namespace exchange
