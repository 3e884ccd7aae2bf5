#pragma once
// The mark a table file carries while this program has it open: a lock on one byte of the
// file beyond those SQLite locks, shared with every other open of it in any copy of the
// program. Work that needs the file to itself (a key rebuild) makes the lock exclusive without
// waiting, and an open that meets such work waits for it to end.
//
// All opens of one file in this program share one descriptor, closed when the last of them
// ends: closing any descriptor of a file drops every lock SQLite holds on it in the process.
// So the program reads a table file only through that descriptor, and a connection that reaches
// the file in another way (a copy's source attached to another file's connection) holds the
// descriptor as one more open. Where the system or its file system has no such locks, the mark
// holds nothing and excludes nobody.
//
// A file is known by its device and inode, whatever name it is reached by (a hard link, a
// symlinked folder); a name that another file has been renamed over leads to that file. So
// another open of the name (SQLite's) may reach another file than the lock's, when a file is
// renamed over the name in between: the opener asks holdsFileOf() once it has opened.
//
// An open that makes a file makes it itself, empty, and its descriptor is the mark's: a file that
// another program puts at the name meanwhile is never taken for one made here.

#include <QByteArray>
#include <QString>
#include <functional>
#include <system_error>

struct sqlite3;

namespace platform {

class FileLock
{
public:
    FileLock() = default;
    // Waits up to `waitMs` while work holds the file to itself; busy() after that.
    static FileLock take(const QString& path, int waitMs);
    // As take(), but where the name leads to no file the file is made there, empty, by a creation
    // that fails where any file is there already, and that file is taken (made() tells). A file
    // that came to the name first is taken as take() takes it. A creation the system refuses
    // gives a lock of no file, with the system's error in `error`.
    static FileLock make(const QString& path, int waitMs, std::error_code& error);
    // Removes the name `path` where it still leads to the file `made` (a file() of a make()), that
    // file is still empty, and no open of it in this program or another holds it any more.
    static void removeMade(const QString& path, const QByteArray& made);
    // One more open of the file this one holds, taken at once: the shared descriptor stays
    // until both have ended.
    FileLock another() const;
    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool busy() const { return m_busy != Busy::No; }
    // What a busy open waited for, as a message words it; empty when it is not busy.
    QString waitedFor() const;
    // This open took the lock first in this program, and the lock works: until it ends, no
    // other program's work holds the file to itself, so what such work left is left over.
    bool first() const { return m_first; }
    // This open made the file it holds.
    bool made() const { return m_made; }

    enum class Alone { Yes, OpenHere, OpenElsewhere };
    // Makes the lock exclusive, without waiting: OpenHere while another open of this program
    // shares it, OpenElsewhere while another program's does.
    Alone holdAlone();
    // Back to the shared lock, for the opens waiting for it.
    void share();
    // Bytes of the file from `offset` on (fewer at its end), read through the shared descriptor
    // where closing a descriptor drops locks. Where they cannot be read: empty, and the system's
    // error in `error` when asked for (no_such_file_or_directory: the name led to no file).
    QByteArray read(qint64 offset, int size, std::error_code* error = nullptr) const;
    // The file that SQLite's connection `db` has open as `schema` is the file this open holds,
    // however its name has changed since: its locks are the ones this mark keeps.
    bool holdsFileOf(sqlite3* db, const char* schema = "main") const;
    // The same for every open of one file while any of them lasts, and for no other file.
    const QByteArray& file() const { return m_key; }
    // The name `path` still leads to the file this open holds.
    bool isAt(const QString& path) const;
    // Empty where holdsFileOf() can tell the files of the SQLite library loaded in this process,
    // as is learned once, on a file of its own; else why not, naming the library and its
    // version: then no open can know which file SQLite reached.
    static QString sqliteFilesUntold();

    // Tests: called with the name before each look at it, so that a test can change what the
    // name leads to just then.
    static void setLookObserver(std::function<void(const QString&)> observer);

private:
    // Work that held the file to itself, or another thread's first open of it, not yet done.
    enum class Busy { No, Work, Opening };

    static FileLock takeName(const QString& path, int waitMs, std::error_code* makeError);

    QByteArray m_key; // the file's entry in the registry of opens (on Windows its path)
    Busy m_busy = Busy::No;
    bool m_first = false;
    bool m_made = false;
};

} // namespace platform
