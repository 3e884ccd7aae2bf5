#include "KilledWriter.h"

#include "TempFolder.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <csignal>
#include <cstring>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int GiveUpMs = 120000;
// Tells the writer whether its killer waits for the moment after the first spill.
constexpr const char* SpillVariable = "KELVARO_TEST_SPILL_EARLY=";
constexpr int LookEveryUs = 250;

// What the header of a rollback journal says.
struct JournalLook
{
    bool exists = false;
    bool magic = false; // synced: pages of the transaction may be in the file
    bool pages = false; // at least one page of the file's old content behind the header
    // Which journal: a new transaction makes a new one, with a random number of its own.
    std::pair<quint64, quint32> identity{0, 0};
};

JournalLook lookAtJournal(const QByteArray& path)
{
    JournalLook j;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return j;
    j.exists = true;
    unsigned char head[28] = {};
    struct stat st = {};
    const bool read = ::pread(fd, head, sizeof head, 0) == ssize_t(sizeof head) && ::fstat(fd, &st) == 0;
    ::close(fd);
    if (read) {
        static const unsigned char Magic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
        j.magic = std::memcmp(head, Magic, sizeof Magic) == 0;
        const quint32 sector = qFromBigEndian<quint32>(head + 20);
        const quint32 page = qFromBigEndian<quint32>(head + 24);
        j.pages = sector > 0 && page > 0 && st.st_size >= qint64(sector) + page + 8;
        j.identity = {quint64(st.st_ino), qFromBigEndian<quint32>(head + 12)};
    }
    return j;
}

struct FileLook
{
    qint64 size = -1;
    qint64 modified = 0;
    QByteArray bytes;
    bool operator==(const FileLook& o) const
    {
        return size == o.size && modified == o.modified && bytes == o.bytes;
    }
};

FileLook lookAtFile(const QByteArray& path)
{
    FileLook f;
    struct stat st = {};
    if (::stat(path.constData(), &st) != 0)
        return f;
    f.size = st.st_size;
    f.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    QFile file(QFile::decodeName(path));
    if (file.open(QIODevice::ReadOnly))
        f.bytes = file.readAll();
    return f;
}

// The first read of a read-only connection: SQLITE_READONLY_ROLLBACK when a journal must be
// played back first.
int readOnlyFirstRead(const QString& file)
{
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        rc = sqlite3_exec(db, "PRAGMA data_version", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    return rc;
}

// The child, stopped, killed or let go on; whatever becomes of the test, it does not outlive it.
class Child
{
public:
    Child(const QStringList& arguments, KillMoment moment)
    {
        std::vector<QByteArray> args{QFile::encodeName(QCoreApplication::applicationFilePath())};
        for (const QString& a : arguments)
            args.push_back(a.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char*> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, SpillVariable, std::strlen(SpillVariable)) != 0)
                env.push_back(*e);
        QByteArray spill = QByteArray(SpillVariable) + (moment == KillMoment::AfterSpill ? "1" : "0");
        env.push_back(spill.data());
        env.push_back(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::execve(argv[0], argv.data(), env.data());
            ::_exit(127);
        }
    }
    ~Child()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            reap(0);
        }
    }
    bool running() const { return m_pid > 0; }
    // False when it had ended.
    bool stop()
    {
        ::kill(m_pid, SIGSTOP);
        return reap(WUNTRACED);
    }
    void goOn() { ::kill(m_pid, SIGCONT); }
    bool ended() { return !reap(WNOHANG); }
    void killNow()
    {
        ::kill(m_pid, SIGKILL);
        reap(0);
    }
    const QString& how() const { return m_how; }

private:
    // True while the child lives (it stopped, or has not changed).
    bool reap(int options)
    {
        int status = 0;
        const pid_t r = ::waitpid(m_pid, &status, options);
        if (r == 0 || (r == m_pid && WIFSTOPPED(status)))
            return true;
        if (r == m_pid && WIFEXITED(status))
            m_how = QStringLiteral("exit code %1").arg(WEXITSTATUS(status));
        else if (r == m_pid && WIFSIGNALED(status))
            m_how = QStringLiteral("signal %1").arg(WTERMSIG(status));
        m_pid = -1;
        return false;
    }

    pid_t m_pid = -1;
    QString m_how;
};

} // namespace

QString killWriterAt(const QString& file, KillMoment moment, const QStringList& arguments)
{
    const bool before = moment == KillMoment::BeforeSpill;
    const QByteArray path = QFile::encodeName(file);
    const QByteArray journal = path + "-journal";
    Child child(arguments, moment);
    if (!child.running())
        return QStringLiteral("the writer did not start");
    QElapsedTimer timer;
    timer.start();
    // The file as the current transaction found it: taken at the first look at its journal
    // while no page of the transaction has reached the file.
    std::optional<FileLook> found;
    std::pair<quint64, quint32> foundWith;
    bool sawJournal = false, sawMagic = false;
    while (timer.elapsed() < GiveUpMs) {
        const JournalLook quick = lookAtJournal(journal);
        if (!quick.exists || quick.identity != foundWith)
            found.reset();
        const bool candidate =
            quick.exists && ((!found && !quick.magic) || (quick.pages && quick.magic != before));
        if (candidate) {
            if (!child.stop())
                break;
            const JournalLook j = lookAtJournal(journal);
            if (j.identity != foundWith)
                found.reset();
            if (j.exists) {
                sawJournal = true;
                sawMagic = sawMagic || j.magic;
                const FileLook now = lookAtFile(path);
                if (!found && !j.magic) {
                    found = now;
                    foundWith = j.identity;
                }
                const bool reached = j.pages && j.magic != before &&
                                     (before ? found && now == *found : !found || !(now == *found));
                if (reached) {
                    child.killNow();
                    const int rc = readOnlyFirstRead(file);
                    const int expected = before ? SQLITE_OK : SQLITE_READONLY_ROLLBACK;
                    if (rc != expected)
                        return QStringLiteral("killed, but a read-only connection's first read gives %1, "
                                              "not %2")
                            .arg(rc)
                            .arg(expected);
                    return {};
                }
            } else {
                found.reset();
            }
            child.goOn();
        } else if (child.ended()) {
            break;
        }
        ::usleep(LookEveryUs);
    }
    const QString seen = QStringLiteral(" (a journal seen: %1, with its magic number: %2)")
                             .arg(sawJournal ? "yes" : "no", sawMagic ? "yes" : "no");
    if (child.running()) {
        child.killNow();
        return QStringLiteral("the writer did not reach the moment in %1 s").arg(GiveUpMs / 1000) + seen;
    }
    return QStringLiteral("the writer ended (%1) before the moment").arg(child.how()) + seen;
}

void spillEarly()
{
    // Before the first spill, the cache holds the whole transaction, so that the journal
    // stays blank for all of it; after it, the cache spills once it holds half a megabyte.
    if (qgetenv("KELVARO_TEST_SPILL_EARLY") == "1")
        sqlite3_soft_heap_limit64(qint64(1) << 19);
}

void holdBeforeCommit()
{
    if (qEnvironmentVariableIsSet("KELVARO_TEST_SPILL_EARLY"))
        ::sleep(unsigned(GiveUpMs / 1000 + 30));
}

QString readBackAfterKill(const platform::Layout& layout, const QString& file)
{
    const bool mustPlayBack = readOnlyFirstRead(file) == SQLITE_READONLY_ROLLBACK;
    const platform::FileError e = fileErrorOf([&] { platform::TableBase::checkIntegrity(layout, file); });
    if (e.code() != platform::FileErrorCode::None)
        return e.message();
    if (mustPlayBack && QFileInfo::exists(file + QStringLiteral("-journal")))
        return QStringLiteral("the read-only open left the journal in place");
    if (readOnlyFirstRead(file) != SQLITE_OK)
        return QStringLiteral("a read-only connection still cannot read the file");
    return {};
}
