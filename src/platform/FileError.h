#pragma once
// The failure of a file statement, with the number users see in messages.

#include <QString>
#include <stdexcept>
#include <system_error>

class QFileDevice;

namespace platform {

enum class FileErrorCode : int {
    None = 0,
    FileNotFound = 2,
    PathNotFound = 3,
    AccessDenied = 5,
    RecordNotAvailable = 33,
    RecordNotFound = 35,
    InvalidDataFile = 36, // not a table file, truncated, damaged, foreign schema
    FileNotOpen = 37,
    DuplicateKey = 40,
    KeysMustBeRebuilt = 46,
    LayoutMismatch = 47,     // the file holds another table's layout
    UnfinishedWrite = 48,    // a writer was stopped mid-write: its journal waits for an open that may write
    ValueOutOfRange = 75,    // a field value does not fit its type
    LibraryUnsupported = 80, // the SQLite library loaded does not work as the layer must know
    FileSystemError = 90,
};

class FileError : public std::runtime_error
{
public:
    // `what`: the first sentence of the message in place of the code's own, where the code's
    // own would tell the step wrongly (a duplicate met by a key rebuild saved nothing).
    FileError(FileErrorCode code, QString label, QString path, QString detail = {}, QString what = {});
    FileErrorCode code() const { return m_code; }
    int number() const { return int(m_code); }
    const QString& label() const { return m_label; }
    const QString& path() const { return m_path; }
    const QString& detail() const { return m_detail; }
    // A Russian sentence for the user: what happened, to which table and file, and what to do.
    QString message() const;

private:
    FileErrorCode m_code;
    QString m_label, m_path, m_detail, m_what;
};

// Why the system refused a file operation, in Russian: the layer's one wording of the system's
// errors, so that no English words of the system reach a message.
QString reasonOf(const std::error_code& error);

// The system's error of a failed call on `file`: `savedErrno` is errno as the call left it, set to
// 0 before the call and read at once after it (Qt's file engine keeps the errno of the system
// call that failed; its own text is English). Without one, Qt's kind of error tells.
std::error_code systemErrorOf(const QFileDevice& file, int savedErrno);

// The failure of a file operation that the system refused (`doing`: what it was): its reason
// in Russian, named by the system's error; the system's own words go to the log.
FileError systemFailure(const std::error_code& error, const QString& label, const QString& path,
                        const QString& doing);

// The failure of a look at the name `path` (its status), which asks for no right to the file
// itself: a refusal is one of a folder on the way. Worded as systemFailure() words its own.
FileError lookFailure(const std::error_code& error, const QString& label, const QString& path);

} // namespace platform
