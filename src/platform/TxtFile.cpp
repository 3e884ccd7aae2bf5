#include "platform/TxtFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace platform {

namespace {

const QString Label = QStringLiteral("TxtFile");

[[noreturn]] void raise(FileErrorCode code, const QString& path, const QString& detail)
{
    throw FileError(code, Label, path, detail);
}

// Why a file could not be opened, in the numbers users know.
FileErrorCode openFailure(const QString& path, const QFileDevice& file)
{
    const QFileInfo info(path);
    if (!info.absoluteDir().exists())
        return FileErrorCode::PathNotFound;
    if (file.error() == QFileDevice::PermissionsError || info.isDir())
        return FileErrorCode::AccessDenied;
    return FileErrorCode::FileSystemError;
}

// The bytes of one line (cut at `length` characters, -1: whole) with its CRLF, or a
// ValueOutOfRange error naming the fault.
QByteArray encodeLine(const QString& line, Codepage cp, const QString& path, int length = TxtFile::LineLength)
{
    const QString cut = length < 0 ? line : line.left(length);
    qsizetype lineEnd = cut.indexOf(u'\n');
    if (const qsizetype cr = cut.indexOf(u'\r'); cr >= 0 && (lineEnd < 0 || cr < lineEnd))
        lineEnd = cr;
    if (lineEnd >= 0)
        raise(FileErrorCode::ValueOutOfRange, path,
              QStringLiteral("строка содержит перевод строки в позиции %1").arg(lineEnd + 1));
    try {
        return encode(cut, cp) + "\r\n";
    } catch (const CodepageError& e) {
        raise(FileErrorCode::ValueOutOfRange, path, e.message());
    }
}

} // namespace

TxtFile::TxtFile(Codepage cp) : m_codepage(cp) {}

void TxtFile::setName(const QString& path)
{
    close();
    m_name = path;
}

void TxtFile::fail(FileErrorCode code, const QString& detail) const
{
    raise(code, m_name, detail);
}

void TxtFile::requireOpen() const
{
    if (!m_file.isOpen())
        fail(FileErrorCode::FileNotOpen, QStringLiteral("файл не открыт"));
}

void TxtFile::open()
{
    close();
    const QFileInfo info(m_name);
    if (m_name.isEmpty() || !info.exists())
        fail(info.absoluteDir().exists() ? FileErrorCode::FileNotFound : FileErrorCode::PathNotFound,
             QStringLiteral("файл не найден"));
    if (info.isDir())
        fail(FileErrorCode::AccessDenied, QStringLiteral("это папка, а не файл"));
    m_file.setFileName(m_name);
    if (!m_file.open(QIODevice::ReadWrite) && !m_file.open(QIODevice::ReadOnly))
        fail(openFailure(m_name, m_file), m_file.errorString());
    m_readPos = 0;
}

void TxtFile::create()
{
    close();
    m_file.setFileName(m_name);
    if (m_name.isEmpty() || !m_file.open(QIODevice::ReadWrite | QIODevice::Truncate))
        fail(openFailure(m_name, m_file), m_file.errorString());
    m_readPos = 0;
}

void TxtFile::close()
{
    if (m_file.isOpen())
        m_file.close();
    m_readPos = 0;
}

void TxtFile::set()
{
    requireOpen();
    m_readPos = 0;
}

bool TxtFile::next(QString& line)
{
    requireOpen();
    if (m_file.pos() != m_readPos && !m_file.seek(m_readPos))
        fail(FileErrorCode::FileSystemError, m_file.errorString());
    const QByteArray raw = m_file.readLine();
    if (raw.isEmpty()) {
        if (m_file.error() != QFileDevice::NoError)
            fail(FileErrorCode::FileSystemError, m_file.errorString());
        return false;
    }
    m_readPos += raw.size();
    qsizetype len = raw.size();
    if (raw.endsWith('\n'))
        len -= raw.endsWith("\r\n") ? 2 : 1;
    line = decode(raw.left(std::min<qsizetype>(len, LineLength)), m_codepage);
    return true;
}

void TxtFile::add(const QString& line)
{
    requireOpen();
    QByteArray bytes = encodeLine(line, m_codepage, m_name);
    if (!m_file.isWritable())
        fail(FileErrorCode::AccessDenied, QStringLiteral("файл открыт только для чтения"));
    // A last line without its line end gets one first, so the new line stays a line of its own.
    const qint64 size = m_file.size();
    char last = '\n';
    if (size > 0 && (!m_file.seek(size - 1) || !m_file.getChar(&last)))
        fail(FileErrorCode::FileSystemError, m_file.errorString());
    if (last != '\n')
        bytes.prepend("\r\n");
    if (!m_file.seek(size) || m_file.write(bytes) != bytes.size() || !m_file.flush())
        fail(FileErrorCode::FileSystemError, m_file.errorString());
}

QStringList readLines(const QString& path, Codepage cp)
{
    TxtFile file(cp);
    file.setName(path);
    file.open();
    QStringList lines;
    QString line;
    while (file.next(line))
        lines.append(line);
    return lines;
}

namespace {

void writeFile(const QString& path, const QStringList& lines, Codepage cp, int length)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += encodeLine(line, cp, path, length);
    if (!QFileInfo(path).absoluteDir().exists())
        raise(FileErrorCode::PathNotFound, path, QStringLiteral("папка не найдена"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        raise(openFailure(path, file), path, file.errorString());
    if (file.write(bytes) != bytes.size() || !file.commit())
        raise(FileErrorCode::FileSystemError, path, file.errorString());
}

} // namespace

void writeLines(const QString& path, const QStringList& lines, Codepage cp)
{
    writeFile(path, lines, cp, TxtFile::LineLength);
}

void writeWholeLines(const QString& path, const QStringList& lines, Codepage cp)
{
    writeFile(path, lines, cp, -1);
}

} // namespace platform
