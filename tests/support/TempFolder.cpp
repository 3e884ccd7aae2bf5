/*
 * Wraps a QTemporaryDir under the system temp path and resolves every relative name against it.
 * Setup helpers throw std::runtime_error instead of returning false, so a test stops at the first
 * step that failed. snapshotOf() walks the tree into a map from relative path to a SHA-256 hex
 * digest. The free helpers copy whole trees and turn a thrown platform::FileError into a value.
 */
#include "TempFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <filesystem>
#include <stdexcept>

// QTemporaryDir replaces the XXXXXX with a unique suffix, so test programs running side by side
// get separate folders.
TempFolder::TempFolder() : m_dir(QDir::tempPath() + QStringLiteral("/kelvaro-test-XXXXXX"))
{
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder: " + m_dir.errorString().toStdString());
}

QString TempFolder::filePath(const QString& relative) const
{
    return m_dir.filePath(relative);
}

QString TempFolder::yearFolder(int year) const
{
    // Year 2025 gives "<path>/2025". mkpath also makes missing parents and succeeds when the
    // folder already exists.
    return makeFolder(QString::number(year));
}

QString TempFolder::makeFolder(const QString& relative) const
{
    const QString p = filePath(relative);
    if (!QDir().mkpath(p))
        throw std::runtime_error("cannot make folder " + p.toStdString());
    return p;
}

bool TempFolder::exists(const QString& relative) const
{
    return QFileInfo::exists(filePath(relative));
}

void TempFolder::writeFile(const QString& relative, const QByteArray& bytes) const
{
    QFile f(filePath(relative));
    // A short write counts as a failure, just like a failed open.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + f.fileName().toStdString());
}

QByteArray TempFolder::readFile(const QString& relative) const
{
    QFile f(filePath(relative));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + f.fileName().toStdString());
    return f.readAll();
}

QMap<QString, QByteArray> TempFolder::snapshotOf(const QString& folder)
{
    QMap<QString, QByteArray> all;
    const QDir root(folder);
    // Hidden and system entries are included so that changes to them also show up. Dot and dot-dot
    // are skipped to avoid loops.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        const QFileInfo info = it.fileInfo();
        const QString rel = root.relativeFilePath(p);
        // Folders map to an empty value under a trailing "/", so an empty folder still counts and
        // cannot clash with a file of the same name.
        if (info.isDir()) {
            all.insert(rel + QLatin1Char('/'), QByteArray());
            continue;
        }
        QFile f(p);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // A file that cannot be opened still gets an entry, holding the digest of no bytes.
        if (f.open(QIODevice::ReadOnly))
            hash.addData(&f);
        all.insert(rel, hash.result().toHex());
    }
    return all;
}

void copyFolder(const QString& from, const QString& to)
{
    // std::filesystem copies without a sync per file, which QFile::copy makes.
    namespace fs = std::filesystem;
    const fs::path target(QFile::encodeName(to).toStdString());
    // The target's parents are made first; the recursive copy then makes the target itself.
    fs::create_directories(target.parent_path());
    fs::copy(fs::path(QFile::encodeName(from).toStdString()), target, fs::copy_options::recursive);
}

platform::FileError fileErrorOf(const std::function<void()>& statement)
{
    // A statement that finishes normally yields code None with empty texts. Exceptions of other
    // types pass through to the caller.
    try {
        statement();
    } catch (const platform::FileError& e) {
        return e;
    }
    return platform::FileError(platform::FileErrorCode::None, QString(), QString());
}

platform::FileErrorCode fileErrorCodeOf(const std::function<void()>& statement)
{
    return fileErrorOf(statement).code();
}
