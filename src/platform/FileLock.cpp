#include "platform/FileLock.h"

#include "platform/FileError.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

std::function<void(const QString&)>& lookObserver()
{
    static std::function<void(const QString&)> observer;
    return observer;
}

void look(const QString& path)
{
    if (const auto& o = lookObserver())
        o(path);
}

} // namespace

void FileLock::setLookObserver(std::function<void(const QString&)> observer)
{
    lookObserver() = std::move(observer);
}

#ifdef Q_OS_UNIX

namespace {

// SQLite locks the bytes from 0x40000000 to 0x400001ff and leaves unused the page that holds
// them. This byte lies on the page after that one (these files have pages of 4 KiB), which a
// file over a gigabyte fills with records: a lock hinders no read or write of them, and no lock
// of SQLite's covers the byte, so that neither lock ever meets the other.
constexpr off_t MarkByte = 0x40000000 + 0x1000;

struct Entry
{
    enum State { Pending, Shared, Exclusive };
    State state = Pending;
    int fd = -1;
    int error = 0; // why the descriptor could not be opened
    int users = 1;
    bool locks = false; // the lock was granted: the file system keeps such locks
    // More descriptors of the file, opened by a name that it was renamed to meanwhile: closed
    // with the entry's, as closing one sooner would drop the locks of the file's opens.
    std::vector<int> spare;

    void close() const
    {
        if (fd >= 0)
            ::close(fd);
        for (int d : spare)
            ::close(d);
    }
};

struct Registry
{
    std::mutex mutex;
    std::condition_variable changed;
    std::map<QByteArray, Entry> entries;
};

Registry& registry()
{
    static Registry r;
    return r;
}

enum class Got { Lock, Conflict, Unsupported };

Got setLock(int fd, short type)
{
#ifndef F_OFD_SETLK
    // No locks of open file descriptions here: the descriptor is shared all the same.
    Q_UNUSED(fd);
    Q_UNUSED(type);
    return Got::Unsupported;
#else
    if (fd < 0)
        return Got::Unsupported;
    struct flock l = {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = MarkByte;
    l.l_len = 1;
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &l) == 0)
            return Got::Lock;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EACCES ? Got::Conflict : Got::Unsupported;
    }
#endif
}

// An entry's key: 'f' and the device and inode of a file; 'n' and a number of its own for a
// name that led to no file, whose open has nothing to share.
QByteArray keyOf(const struct stat& st)
{
    QByteArray key(1 + sizeof st.st_dev + sizeof st.st_ino, 'f');
    std::memcpy(key.data() + 1, &st.st_dev, sizeof st.st_dev);
    std::memcpy(key.data() + 1 + sizeof st.st_dev, &st.st_ino, sizeof st.st_ino);
    return key;
}

QByteArray keyOfNoFile()
{
    static std::atomic<quint64> last{0};
    const quint64 n = last.fetch_add(1, std::memory_order_relaxed) + 1;
    QByteArray key(1 + sizeof n, 'n');
    std::memcpy(key.data() + 1, &n, sizeof n);
    return key;
}

// Ends the Pending entry of a first open that did not take the file, with the descriptors it
// holds: no SQLite connection of this program has the file yet, so closing them drops nothing.
void dropPending(Registry& r, const QByteArray& key)
{
    if (const auto it = r.entries.find(key); it != r.entries.end()) {
        it->second.close();
        r.entries.erase(it);
    }
    r.changed.notify_all();
}

// A descriptor opened by a name that had been given to another file since it was looked at:
// kept with the entry of that file where this program has it open, else closed.
void putAside(Registry& r, int fd)
{
    struct stat st = {};
    const auto it = ::fstat(fd, &st) == 0 ? r.entries.find(keyOf(st)) : r.entries.end();
    if (it != r.entries.end())
        it->second.spare.push_back(fd);
    else
        ::close(fd);
}

} // namespace

FileLock FileLock::take(const QString& path, int waitMs)
{
    return takeName(path, waitMs, nullptr);
}

FileLock FileLock::make(const QString& path, int waitMs, std::error_code& error)
{
    error.clear();
    return takeName(path, waitMs, &error);
}

// `makeError`: the name is to be made where it leads to no file, and why that failed.
FileLock FileLock::takeName(const QString& path, int waitMs, std::error_code* makeError)
{
    FileLock lock;
    const QByteArray name = QFile::encodeName(path);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    Registry& r = registry();
    QByteArray madeKey; // the file made here, whose entry another thread may have begun first
    for (;;) {
        // The file is known by the name's look before any descriptor of it is opened: another
        // one, once closed, would drop the locks of the opens of it.
        look(path);
        struct stat named = {};
        bool exists = ::stat(name.constData(), &named) == 0;
        int made = -1;
        if (!exists && makeError && errno == ENOENT) {
            // Made here, its descriptor is the one the file is known by: no name is looked at
            // between the creation and the lock.
            made = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (made < 0 && errno == EEXIST) {
                struct stat there = {};
                if (::stat(name.constData(), &there) == 0 || errno != ENOENT)
                    continue;   // another file came to the name first: it is looked at as any other
                errno = ENOENT; // a link to no file: what it names is not made through it
            }
            if (made < 0 || ::fstat(made, &named) != 0) {
                *makeError = std::error_code(errno, std::generic_category());
                if (made >= 0)
                    ::close(made);
                return lock;
            }
            exists = true;
            madeKey = keyOf(named);
        }
        const QByteArray key = exists ? keyOf(named) : keyOfNoFile();
        std::unique_lock<std::mutex> guard(r.mutex);
        if (const auto it = r.entries.find(key); it != r.entries.end()) {
            if (made >= 0) {
                // Another thread looked at the new file first: its entry keeps this descriptor.
                putAside(r, made);
                continue;
            }
            if (it->second.state == Entry::Shared) {
                ++it->second.users;
                lock.m_key = key;
                lock.m_made = key == madeKey;
                return lock;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                lock.m_busy = it->second.state == Entry::Pending ? Busy::Opening : Busy::Work;
                return lock;
            }
            // Then the name is looked at again: it may lead to another file by now.
            r.changed.wait_until(guard, deadline);
            continue;
        }
        // The first open here: the entry waits as Pending while the lock is asked for, so that
        // the registry stays free for other files.
        Entry& entry = r.entries[key];
        guard.unlock();
        int fd = made;
        int error = 0;
        if (fd < 0) {
            fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
            if (fd < 0)
                fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
            error = fd < 0 ? errno : 0;
            struct stat opened = {};
            if (fd >= 0 && ::fstat(fd, &opened) == 0 &&
                (!exists || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)) {
                // Another file took the name between the look and the open: it is looked up anew.
                guard.lock();
                dropPending(r, key);
                putAside(r, fd);
                continue;
            }
        }
        Got got = setLock(fd, F_RDLCK);
        while (got == Got::Conflict && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            got = setLock(fd, F_RDLCK);
        }
        guard.lock();
        if (got == Got::Conflict) {
            entry.fd = fd;
            dropPending(r, key);
            lock.m_busy = Busy::Work;
            return lock;
        }
        entry.fd = fd;
        entry.error = error;
        entry.locks = got == Got::Lock;
        entry.state = Entry::Shared;
        r.changed.notify_all();
        lock.m_key = key;
        lock.m_first = entry.locks;
        lock.m_made = key == madeKey;
        return lock;
    }
}

// Looked at under the mark made exclusive, so that no open of this program or another that
// marks it is given the file meanwhile; the name is looked at once more just before.
void FileLock::removeMade(const QString& path, const QByteArray& made)
{
    FileLock lock = take(path, 0);
    if (lock.busy() || made.isEmpty() || lock.m_key != made || lock.holdAlone() != Alone::Yes)
        return;
    const QByteArray name = QFile::encodeName(path);
    struct stat st = {};
    if (::stat(name.constData(), &st) == 0 && keyOf(st) == made && st.st_size == 0)
        ::unlink(name.constData());
}

bool FileLock::isAt(const QString& path) const
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && keyOf(st) == m_key;
}

FileLock FileLock::another() const
{
    FileLock lock;
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    const auto it = r.entries.find(m_key);
    if (it == r.entries.end())
        return lock;
    ++it->second.users;
    lock.m_key = m_key;
    return lock;
}

FileLock::~FileLock()
{
    if (m_key.isEmpty())
        return;
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    const auto it = r.entries.find(m_key);
    if (it == r.entries.end() || --it->second.users > 0)
        return;
    // The last open here, its SQLite connection (and every other that reached the file through
    // it) closed before: nothing else of this program holds a lock on the file. Under the
    // registry's lock, so that no new open begins meanwhile.
    it->second.close();
    r.entries.erase(it);
    r.changed.notify_all(); // an open that waited for work of this one looks again
}

FileLock::Alone FileLock::holdAlone()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    const auto it = r.entries.find(m_key);
    if (it == r.entries.end())
        return Alone::Yes;
    Entry& e = it->second;
    if (e.users > 1)
        return Alone::OpenHere;
    if (e.locks && setLock(e.fd, F_WRLCK) != Got::Lock)
        return Alone::OpenElsewhere;
    e.state = Entry::Exclusive;
    return Alone::Yes;
}

void FileLock::share()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    const auto it = r.entries.find(m_key);
    if (it == r.entries.end() || it->second.state != Entry::Exclusive)
        return;
    if (it->second.locks)
        setLock(it->second.fd, F_RDLCK); // a lock made narrower is always granted
    it->second.state = Entry::Shared;
    r.changed.notify_all();
}

QByteArray FileLock::read(qint64 offset, int size, std::error_code* error) const
{
    Registry& r = registry();
    int fd = -1;
    int failed = EBADF;
    {
        std::lock_guard<std::mutex> guard(r.mutex);
        const auto it = r.entries.find(m_key);
        if (it != r.entries.end()) {
            fd = it->second.fd;
            failed = it->second.error ? it->second.error : EBADF;
        }
    }
    ssize_t got = 0;
    QByteArray bytes(std::max(size, 0), Qt::Uninitialized);
    if (fd < 0) {
        got = -1;
    } else {
        do
            got = ::pread(fd, bytes.data(), std::size_t(bytes.size()), off_t(offset));
        while (got < 0 && errno == EINTR);
        failed = errno;
    }
    if (got < 0) {
        if (error)
            *error = std::error_code(failed, std::generic_category());
        return {};
    }
    bytes.truncate(qsizetype(got));
    return bytes;
}

namespace {

// SQLite names no descriptor of its files. Its private sources begin the unix VFS's file with its
// methods, its VFS, its inode's entry and then its descriptor (so in 3.40); that the library
// loaded here does too is not taken on trust, but tried on a file of its own
// (sqliteFilesUntold()). A file whose VFS is not in its place is not the unix VFS's.
int descriptorOf(sqlite3* db, const char* schema)
{
    struct UnixFileStart
    {
        const sqlite3_io_methods* methods;
        sqlite3_vfs* vfs;
        void* inode;
        int fd;
    };
    sqlite3_file* file = nullptr;
    sqlite3_vfs* vfs = nullptr;
    if (!db || sqlite3_file_control(db, schema, SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods || sqlite3_file_control(db, schema, SQLITE_FCNTL_VFS_POINTER, &vfs) != SQLITE_OK ||
        !vfs || vfs->szOsFile < int(sizeof(UnixFileStart)) || qstrncmp(vfs->zName, "unix", 4) != 0)
        return -1;
    const auto* start = reinterpret_cast<const UnixFileStart*>(file);
    return start->vfs == vfs ? start->fd : -1;
}

struct Probe
{
    QString why;        // empty: the descriptors are told
    bool known = false; // the probe ran: its answer holds for the process
};

// SQLite's open of a new file that no other descriptor of this process has open: the descriptor
// read from SQLite's file is the one it opened, or no descriptor of that file at all.
Probe tryDescriptorOf()
{
    const QString library =
        QStringLiteral("библиотека SQLite %1").arg(QString::fromLatin1(sqlite3_libversion()));
    const QString folder = QDir::tempPath(); // empty where the temporary folder is not there
    QByteArray name = QFile::encodeName(folder) + "/sqlite-probe-XXXXXX";
    errno = ENOENT;
    const int fd = folder.isEmpty() ? -1 : ::mkostemp(name.data(), O_CLOEXEC);
    struct stat made = {};
    if (fd < 0 || ::fstat(fd, &made) != 0) {
        const std::error_code error(errno, std::generic_category());
        if (fd >= 0) {
            ::close(fd);
            ::unlink(name.constData());
        }
        return {QStringLiteral("не проверена %1: нет временного файла для проверки: ").arg(library) +
                reasonOf(error)};
    }
    ::close(fd);
    sqlite3* db = nullptr;
    const bool opened = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                                        nullptr) == SQLITE_OK;
    const int seen = opened ? descriptorOf(db, "main") : -1;
    struct stat st = {};
    const bool same =
        seen >= 0 && ::fstat(seen, &st) == 0 && st.st_dev == made.st_dev && st.st_ino == made.st_ino;
    sqlite3_close_v2(db);
    ::unlink(name.constData());
    if (!opened)
        return {QStringLiteral("не проверена %1: она не открывает временный файл").arg(library)};
    return {same ? QString()
                 : library +
                       QStringLiteral(" хранит свои файлы не так, как ждёт программа, и программа не может "
                                      "проверить, какой файл она открыла"),
            true};
}

} // namespace

QString FileLock::sqliteFilesUntold()
{
    // Asked once the probe ran; a probe that found no temporary file to try is tried again at the
    // next open, so that a full or missing temporary folder refuses no more than the opens meanwhile.
    static std::mutex guard;
    static Probe probe;
    const std::lock_guard<std::mutex> lock(guard);
    if (!probe.known)
        probe = tryDescriptorOf();
    return probe.why;
}

bool FileLock::holdsFileOf(sqlite3* db, const char* schema) const
{
    const int fd = descriptorOf(db, schema);
    struct stat st = {};
    return fd >= 0 && ::fstat(fd, &st) == 0 && keyOf(st) == m_key;
}

#else

// Closing a handle here leaves the locks of the others: the mark holds nothing, and a read
// opens the file itself.
FileLock FileLock::take(const QString& path, int)
{
    look(path);
    FileLock lock;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    lock.m_key = QFile::encodeName(canonical.isEmpty() ? path : canonical);
    return lock;
}

FileLock FileLock::another() const
{
    FileLock lock;
    lock.m_key = m_key;
    return lock;
}

// A file open here cannot be renamed over: the creation and the take need not be one step. Qt
// tells no system error: a creation that fails is taken as refused.
FileLock FileLock::make(const QString& path, int waitMs, std::error_code& error)
{
    error.clear();
    QFile file(path);
    const bool made = file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    if (!made && !file.exists()) {
        error = std::make_error_code(std::errc::permission_denied);
        return FileLock();
    }
    file.close();
    FileLock lock = take(path, waitMs);
    lock.m_made = made;
    return lock;
}

void FileLock::removeMade(const QString& path, const QByteArray& made)
{
    FileLock lock = take(path, 0);
    if (!made.isEmpty() && lock.m_key == made)
        QFile::remove(path);
}

bool FileLock::isAt(const QString& path) const
{
    return QFileInfo::exists(path);
}

QString FileLock::sqliteFilesUntold()
{
    return {};
}

FileLock::~FileLock() = default;

FileLock::Alone FileLock::holdAlone()
{
    return Alone::Yes;
}

void FileLock::share() {}

// Qt tells no system error: a file that is there and does not read is taken as refused.
QByteArray FileLock::read(qint64 offset, int size, std::error_code* error) const
{
    QFile f(QFile::decodeName(m_key));
    QByteArray bytes;
    if (f.open(QIODevice::ReadOnly | QIODevice::Unbuffered) && f.seek(offset)) {
        bytes = f.read(std::max(size, 0));
        if (f.error() == QFileDevice::NoError)
            return bytes;
    }
    if (error)
        *error = std::make_error_code(f.exists() ? std::errc::permission_denied
                                                 : std::errc::no_such_file_or_directory);
    return {};
}

// A file open here cannot be renamed over or away (SQLite opens it without leave to delete
// it), so that the name leads to the file SQLite has.
bool FileLock::holdsFileOf(sqlite3* db, const char*) const
{
    return db != nullptr;
}

#endif

QString FileLock::waitedFor() const
{
    switch (m_busy) {
    case Busy::Work:
        return QStringLiteral("другое окно или программа перестраивает его ключи");
    case Busy::Opening:
        return QStringLiteral("другое окно программы всё ещё открывает его");
    case Busy::No:
        break;
    }
    return {};
}

FileLock::FileLock(FileLock&& other) noexcept
    : m_key(std::exchange(other.m_key, {})), m_busy(other.m_busy), m_first(other.m_first)
{
}

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    if (this != &other) {
        FileLock old(std::move(*this));
        m_key = std::exchange(other.m_key, {});
        m_busy = other.m_busy;
        m_first = other.m_first;
    }
    return *this;
}

} // namespace platform
