/*
 * Runs another copy of the test program as a lone SQLite writer and talks to it line by line. The
 * constructor starts it with the probe flag, and each write() sends one line and reads one answer.
 * In the child, runWriteProbe turns each input line into one user_version update, answered as
 * written, busy or failed.
 */
#include "support/WriteProbe.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* Flag = "--write-probe";

} // namespace

WriteProbe::WriteProbe(const QString& file)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(Flag), file});
}

WriteProbe::~WriteProbe()
{
    m_process.closeWriteChannel(); // the probe ends at the end of its input
    if (!m_process.waitForFinished(20000))
        m_process.kill();
}

WriteProbe::Result WriteProbe::write()
{
    if (!m_process.waitForStarted(20000))
        return Failed;
    m_process.write("write\n");
    while (!m_process.canReadLine())
        if (!m_process.waitForReadyRead(20000))
            return Failed;
    const QByteArray answer = m_process.readLine().trimmed();
    if (answer == "written")
        return Written;
    return answer == "busy" ? Busy : Failed;
}

bool isWriteProbe(int argc, char** argv)
{
    return argc == 3 && std::strcmp(argv[1], Flag) == 0;
}

int runWriteProbe(const char* file)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 2;
    // A zero timeout makes a held lock come back as busy at once instead of being waited out.
    sqlite3_busy_timeout(db, 0);
    char line[64];
    int version = 0;
    while (std::fgets(line, sizeof line, stdin)) {
        const QByteArray sql = "PRAGMA user_version = " + QByteArray::number(++version);
        const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
        // Masking keeps the primary result code, so extended busy codes also answer busy.
        std::printf("%s\n", rc == SQLITE_OK ? "written" : (rc & 0xff) == SQLITE_BUSY ? "busy" : "failed");
        std::fflush(stdout);
    }
    sqlite3_close(db);
    return 0;
}
