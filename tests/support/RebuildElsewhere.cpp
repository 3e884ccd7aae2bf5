/*
 * Runs this same test program again as a second process that rebuilds a table file's keys, so a
 * test can see what another program meets. rebuildElsewhere() starts it with the flag, and main()
 * uses isRebuilder() to spot that start and runRebuilder() to do the work and print the outcome.
 */
#include "support/RebuildElsewhere.h"

#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* Flag = "--rebuild";

} // namespace

QString rebuildElsewhere(const QString& file)
{
    QProcess other;
    other.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(Flag), file});
    // runRebuilder() returns 0 even on a file error, so errors reach the test as text and not as
    // an exit code.
    if (!other.waitForFinished(60000) || other.exitCode() != 0)
        return QStringLiteral("the rebuilder did not end well");
    return QString::fromUtf8(other.readAllStandardOutput());
}

bool isRebuilder(int argc, char** argv)
{
    // Exactly the program, the flag and one file: argc is 3.
    return argc == 3 && std::strcmp(argv[1], Flag) == 0;
}

int runRebuilder(const platform::Layout& layout, const char* file)
{
    const QString path = QFile::decodeName(file);
    const platform::FileError e = fileErrorOf([&] { platform::TableBase::rebuildKeys(layout, path); });
    // Success prints "rebuilt"; a failure prints the number and the detail joined by "|", like
    // "5|detail".
    const QString said = e.code() == platform::FileErrorCode::None
                             ? QStringLiteral("rebuilt")
                             : QStringLiteral("%1|%2").arg(e.number()).arg(e.detail());
    std::fputs(said.toUtf8().constData(), stdout);
    return 0;
}
