#pragma once
// A child run of the test program as an ordinary user. Root reads and writes everything, so a
// test of what a user without rights is told has its child give up root before it starts.
//
//     QProcess child;
//     asOrdinaryUser(child);
//     child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--reader"), file});
//     if (child.waitForFinished(20000) && child.exitCode() == CouldNotBeOrdinaryUser)
//         QSKIP("...");

#include <QProcess>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <unistd.h>

// The user and group the child runs as: nobody.
constexpr uid_t OrdinaryUser = 65534;
#endif

// The exit code of a child that could not give up root.
constexpr int CouldNotBeOrdinaryUser = 9;

// True where the test runs as root, and a child of asOrdinaryUser() gives it up.
inline bool testRunsAsRoot()
{
#ifdef Q_OS_UNIX
    return ::geteuid() == 0;
#else
    return false;
#endif
}

// Has `child` run as OrdinaryUser, with no groups of root's, where the test runs as root; else it
// runs as the test's own user.
inline void asOrdinaryUser(QProcess& child)
{
#ifdef Q_OS_UNIX
    if (testRunsAsRoot())
        child.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(OrdinaryUser) != 0 || ::setuid(OrdinaryUser) != 0)
                ::_exit(CouldNotBeOrdinaryUser);
        });
#endif
}
