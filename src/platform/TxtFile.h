#pragma once
// A line file: each record is one line of a text file without its line end, at most
// 255 characters (a longer line reads as its first 255). Lines may end in CRLF or LF,
// the last one may have no line end; added lines end in CRLF. The file keeps its own
// code page (Windows-1251 unless told otherwise); a character that the code page cannot
// hold is refused with a FileError, never written as a stand-in.

#include "platform/Codepage.h"
#include "platform/FileError.h"

#include <QFile>
#include <QString>
#include <QStringList>

namespace platform {

class TxtFile
{
public:
    static constexpr int LineLength = 255;

    explicit TxtFile(Codepage cp = Codepage::Windows1251);
    TxtFile(const TxtFile&) = delete;
    TxtFile& operator=(const TxtFile&) = delete;

    void setName(const QString& path);
    const QString& name() const { return m_name; }
    void setCodepage(Codepage cp) { m_codepage = cp; }
    Codepage codepage() const { return m_codepage; }

    // Opens an existing file for reading and appending (read only when it may not be
    // written); a missing file is FileNotFound, never created.
    void open();
    // Makes an empty file, replacing one that is there, and opens it.
    void create();
    bool isOpen() const { return m_file.isOpen(); }
    void close();

    // Reading in file order: set() goes back to the first line; next() gives the following
    // one and returns false after the last.
    void set();
    bool next(QString& line);
    // Appends a line (cut at 255 characters) with CRLF. A line end inside the text or an
    // unmappable character is refused (ValueOutOfRange) and nothing is written.
    void add(const QString& line);

private:
    [[noreturn]] void fail(FileErrorCode code, const QString& detail) const;
    void requireOpen() const;

    QString m_name;
    Codepage m_codepage;
    QFile m_file;
    qint64 m_readPos = 0;
};

// The failure of a text file's step, worded for a text file.
FileError textFileError(FileErrorCode code, const QString& path, const QString& detail);

// Every line of a line file (FileError when it is missing or cannot be read).
QStringList readLines(const QString& path, Codepage cp = Codepage::Windows1251);
// Writes the file anew with these lines: through a temporary file in the same folder
// that replaces the old file only when everything is written, so a failure leaves the
// old file (or no file) and nothing half-written.
void writeLines(const QString& path, const QStringList& lines, Codepage cp = Codepage::Windows1251);
// The same with every line whole, for text files that are read by other programs, not as
// line records (the map page).
void writeWholeLines(const QString& path, const QStringList& lines, Codepage cp = Codepage::Windows1251);

} // namespace platform
