#include "platform/TxtFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace platform {

namespace {

// The first sentence of a text file's message, where the table layer's own would speak of a
// table file.
QString whatOf(FileErrorCode code)
{
    switch (code) {
    case FileErrorCode::FileNotFound:
        return QStringLiteral("Текстовый файл не найден.");
    case FileErrorCode::PathNotFound:
        return QStringLiteral("Папка текстового файла не найдена.");
    case FileErrorCode::AccessDenied:
        return QStringLiteral("Нет доступа к текстовому файлу.");
    case FileErrorCode::FileSystemError:
        return QStringLiteral("Ошибка чтения или записи текстового файла.");
    default:
        return {};
    }
}

[[noreturn]] void raise(FileErrorCode code, const QString& path, const QString& detail)
{
    throw textFileError(code, path, detail);
}

// Does one call on `file`; a failed one throws its reason in Russian, named by the system's
// error of that very call (`doing`: what the call was).
template <typename Call>
void attempt(const QFileDevice& file, const QString& path, const QString& doing, Call call)
{
    errno = 0;
    if (call())
        return;
    const std::error_code error = systemErrorOf(file, errno);
    const FileError failure = systemFailure(error, {}, path, doing);
    raise(failure.code(), path, failure.detail());
}

// Refuses a name that leads to no file that could be opened or made, before the system is asked.
void requireFolderOf(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.absoluteDir().exists())
        raise(FileErrorCode::PathNotFound, path, QStringLiteral("папка не найдена"));
    if (info.isDir())
        raise(FileErrorCode::AccessDenied, path, QStringLiteral("это папка, а не файл"));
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

FileError textFileError(FileErrorCode code, const QString& path, const QString& detail)
{
    return FileError(code, {}, path, detail, whatOf(code));
}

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
    requireFolderOf(m_name);
    if (!QFileInfo::exists(m_name))
        fail(FileErrorCode::FileNotFound, QStringLiteral("файл не найден"));
    m_file.setFileName(m_name);
    if (!m_file.open(QIODevice::ReadWrite))
        attempt(m_file, m_name, QStringLiteral("файл не открывается"),
                [&] { return m_file.open(QIODevice::ReadOnly); });
    m_readPos = 0;
}

void TxtFile::create()
{
    close();
    requireFolderOf(m_name);
    m_file.setFileName(m_name);
    attempt(m_file, m_name, QStringLiteral("файл не создаётся"),
            [&] { return m_file.open(QIODevice::ReadWrite | QIODevice::Truncate); });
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
    const QString unread = QStringLiteral("файл не читается");
    if (m_file.pos() != m_readPos)
        attempt(m_file, m_name, unread, [&] { return m_file.seek(m_readPos); });
    m_file.unsetError();
    QByteArray raw;
    attempt(m_file, m_name, unread, [&] {
        raw = m_file.readLine();
        return !raw.isEmpty() || m_file.error() == QFileDevice::NoError;
    });
    if (raw.isEmpty())
        return false;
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
    if (size > 0)
        attempt(m_file, m_name, QStringLiteral("файл не читается"),
                [&] { return m_file.seek(size - 1) && m_file.getChar(&last); });
    if (last != '\n')
        bytes.prepend("\r\n");
    attempt(m_file, m_name, QStringLiteral("строка не записана"),
            [&] { return m_file.seek(size) && m_file.write(bytes) == bytes.size() && m_file.flush(); });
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
    requireFolderOf(path);
    // The save refuses a file it may not replace before it asks the system anything.
    if (const QFileInfo info(path); info.exists() && !info.isWritable())
        raise(FileErrorCode::AccessDenied, path, QStringLiteral("файл защищён от записи"));
    QSaveFile file(path);
    // Unbuffered: a buffered write that the disk takes only in part fails in the commit's flush,
    // which the commit does not see, and it would put the cut file in place.
    attempt(file, path, QStringLiteral("файл не создаётся"),
            [&] { return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered); });
    attempt(file, path, QStringLiteral("файл не записан"),
            [&] { return file.write(bytes) == bytes.size() && file.commit(); });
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
