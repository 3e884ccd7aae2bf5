// The window explorer: starts the program's real frame, as the program does, on a fresh copy of
// the sample installation and walks its windows from a seed (Walk.h); after the walk the
// program must have ended, with no edit lock of the walk left and every table file whole.
//
//   explore --seed 7 --steps 200          one walk; exit code 0 when it passed
//   explore --seeds 1-8,20 --steps 200 --jobs 4 [--logs DIR]
//                                         each seed in a process of its own, at most 4 at once
//
// Outside programs are stand-ins that fail or end at once, drawn by the seed: the word
// processor is missing or fails, the desktop's opener opens or fails, "dumaz" ends at once or is
// missing. Printing goes to a PDF file. The program's windows are offscreen unless
// QT_QPA_PLATFORM says otherwise.

#include "Checks.h"
#include "Record.h"
#include "Walk.h"

#include "app/GuardedApplication.h"
#include "app/MainFrame.h"
#include "app/RunProgram.h"
#include "data/InstallBuilder.h"
#include "platform/DesktopDrag.h"
#include "platform/FrameHost.h"
#include "platform/PrintSetup.h"
#include "platform/Translations.h"
#include "support/OpenerDouble.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

namespace {

struct Options
{
    QList<std::uint64_t> seeds;
    bool many = false; // --seeds: each in a process of its own
    int steps = 200;
    int jobs = 1;
    QString sample; // a built sample installation to copy; built anew when empty
    QString logs;   // where the walks' logs are kept (--seeds)
};

bool parseSeeds(const QString& text, QList<std::uint64_t>& out)
{
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok1 = false, ok2 = true;
        const std::uint64_t from = part.section(QLatin1Char('-'), 0, 0).toULongLong(&ok1);
        const std::uint64_t to =
            part.contains(QLatin1Char('-')) ? part.section(QLatin1Char('-'), 1, 1).toULongLong(&ok2) : from;
        if (!ok1 || !ok2 || to < from || to - from > 1000000)
            return false;
        for (std::uint64_t s = from; s <= to; ++s)
            out << s;
    }
    return !out.isEmpty();
}

std::optional<Options> parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QString name = QString::fromLocal8Bit(argv[i]);
        const QString value = QString::fromLocal8Bit(argv[i + 1]);
        bool ok = true;
        if (name == QLatin1String("--seed") || name == QLatin1String("--seeds")) {
            o.many = name == QLatin1String("--seeds");
            ok = parseSeeds(value, o.seeds);
        } else if (name == QLatin1String("--steps")) {
            o.steps = value.toInt(&ok);
        } else if (name == QLatin1String("--jobs")) {
            o.jobs = qMax(1, value.toInt(&ok));
        } else if (name == QLatin1String("--sample")) {
            o.sample = value;
        } else if (name == QLatin1String("--logs")) {
            o.logs = value;
        } else {
            ok = false;
        }
        if (!ok)
            return std::nullopt;
    }
    if (argc % 2 == 0 || o.seeds.isEmpty() || (!o.many && o.seeds.size() != 1) || o.steps < 0)
        return std::nullopt;
    return o;
}

// The outside programs of the walk, drawn from its seed.
class StandIns
{
public:
    StandIns(const QString& programFolder, std::uint64_t seed)
        : m_opener(seed % 2 ? OpenerDouble::Fails : OpenerDouble::Opens)
    {
        const bool wordMissing = (seed / 2) % 2 == 0;
        const bool dumazThere = (seed / 4) % 2 == 0;
        QSettings ini(QDir(programFolder).filePath(QStringLiteral("kelvaro.INI")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Word/Programs"),
                     wordMissing ? QStringLiteral("no-such-word-processor") : QStringLiteral("false"));
        ini.sync();
        if (dumazThere) {
            QFile dumaz(QDir(programFolder).filePath(QStringLiteral("dumaz")));
            if (dumaz.open(QIODevice::WriteOnly))
                dumaz.write("#!/bin/sh\nexit 0\n");
            dumaz.close();
            dumaz.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        explore::Record::note(
            QStringLiteral("stand-ins: the opener %1, the word processor %2, dumaz %3")
                .arg(seed % 2 ? QStringLiteral("fails") : QStringLiteral("opens"),
                     wordMissing ? QStringLiteral("missing") : QStringLiteral("fails"),
                     dumazThere ? QStringLiteral("ends at once") : QStringLiteral("missing")));
    }

private:
    OpenerDouble m_opener;
};

QtMessageHandler g_qtHandler = nullptr;

// The offscreen platform says at every raise and resize that it cannot; the log keeps the rest.
void quieter(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (!text.startsWith(QLatin1String("This plugin does not support")))
        g_qtHandler(type, context, text);
}

void printIntoFile(const QString& path)
{
    QPrinter& printer = platform::programPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
}

// After the program's run: it ended with its frame closed and no modal run left, no edit lock
// of the walk is left, and every table file is whole.
void checkEnd(const explore::Walk& walk, const QString& folder, const QSet<qint64>& locksBefore)
{
    using explore::Record;
    if (!walk.frameClosed())
        Record::fail(QStringLiteral("the program's event loop ended, but its frame did not close"));
    if (!platform::modalWindows().isEmpty())
        Record::fail(
            QStringLiteral("the program ended with %1 modal runs left").arg(platform::modalWindows().size()));
    const QSet<qint64> left = explore::editLocks(folder) - locksBefore;
    if (!left.isEmpty())
        Record::fail(QStringLiteral("%1 edit locks of the walk are left in WWOD").arg(left.size()));
    const QStringList damaged = explore::damagedTables(folder);
    if (!damaged.isEmpty())
        Record::fail(QStringLiteral("table files are damaged: ") + damaged.join(QStringLiteral("; ")));
}

int walkOnce(int& argc, char** argv, const Options& o)
{
    using explore::Record;
    const std::uint64_t seed = o.seeds.constFirst();
    Record::begin(seed, o.steps);
    explore::installDeathReport();
    // Qt's settings, the file dialogs' places and the temporary files of the walk stay in it.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/kelvaro-explore-XXXXXX"));
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("TMPDIR", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString folder = home.filePath(QStringLiteral("kelvaro"));
    try {
        if (o.sample.isEmpty())
            dict::buildInstallation(QStringLiteral(KELVARO_SOURCE_DIR "/sample"), folder);
        else
            copyFolder(o.sample, folder);
    } catch (const std::exception& e) {
        Record::fail(QStringLiteral("no sample installation: ") + QString::fromUtf8(e.what()));
    }
    const StandIns standIns(folder, seed);
    const QSet<qint64> locksBefore = explore::editLocks(folder);

    g_qtHandler = qInstallMessageHandler(quieter);
    app::GuardedApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kelvaro"));
    platform::installQtTranslations(application);
    printIntoFile(home.filePath(QStringLiteral("printed.pdf")));
    QDir::setCurrent(folder);
    explore::Walk walk(seed, o.steps);
    walk.start();
    try {
        app::RunProgram(QDir::currentPath(), platform::systemDesktopDrag(),
                        [](app::ProgramContext& context) { app::Main(context); });
    } catch (const std::exception& e) {
        Record::fail(QStringLiteral("the program ended with a failure: ") + QString::fromUtf8(e.what()));
    }
    explore::stopWatchdog();
    checkEnd(walk, folder, locksBefore);
    QDir::setCurrent(home.path());
    Record::note(QStringLiteral("passed, %1 steps").arg(Record::stepNumber()));
    return 0;
}

// The last lines of a walk's log, where its failure is told.
QByteArray tail(const QString& path, int lines)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> all = f.readAll().split('\n');
    return all.mid(qMax<qsizetype>(0, all.size() - lines)).join('\n');
}

struct Child
{
    std::uint64_t seed;
    std::unique_ptr<QProcess> process;
    QElapsedTimer clock;
    QString log;
    QString temp; // its temporary folder: what a walk that died leaves goes with it
};

// Starts the walk of `seed` as a process of its own, its log and temporary files apart.
Child startWalk(std::uint64_t seed, const Options& o, const QString& sample, const QString& logs,
                const QString& scratch)
{
    Child c{seed, std::make_unique<QProcess>(), {}, {}, {}};
    c.log = QDir(logs).filePath(QStringLiteral("seed-%1.log").arg(seed));
    c.temp = QDir(scratch).filePath(QStringLiteral("tmp-%1").arg(seed));
    QDir().mkpath(c.temp);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), c.temp);
    c.process->setProcessEnvironment(env);
    c.process->setProcessChannelMode(QProcess::MergedChannels);
    c.process->setStandardOutputFile(c.log);
    c.process->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--seed"), QString::number(seed), QStringLiteral("--steps"),
                      QString::number(o.steps), QStringLiteral("--sample"), sample});
    c.clock.start();
    return c;
}

// A walk's watchdog ends a hung walk; this is for one whose watchdog could not.
qint64 walkLimitMs(int steps)
{
    return qMax<qint64>(300, steps) * 2000;
}

int walkMany(int& argc, char** argv, const Options& o)
{
    QCoreApplication core(argc, argv);
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/kelvaro-explore-XXXXXX"));
    const QString sample = o.sample.isEmpty() ? scratch.filePath(QStringLiteral("sample")) : o.sample;
    if (o.sample.isEmpty())
        dict::buildInstallation(QStringLiteral(KELVARO_SOURCE_DIR "/sample"), sample);
    const QString logs = o.logs.isEmpty() ? scratch.path() : o.logs;
    QDir().mkpath(logs);
    QList<std::uint64_t> waiting = o.seeds;
    std::vector<Child> running;
    int passed = 0, failed = 0;
    QElapsedTimer all;
    all.start();
    while (!waiting.isEmpty() || !running.empty()) {
        while (!waiting.isEmpty() && int(running.size()) < o.jobs)
            running.push_back(startWalk(waiting.takeFirst(), o, sample, logs, scratch.path()));
        for (auto it = running.begin(); it != running.end();) {
            QProcess& p = *it->process;
            if (p.state() != QProcess::NotRunning && !p.waitForFinished(50)) {
                if (it->clock.elapsed() > walkLimitMs(o.steps))
                    p.kill();
                ++it;
                continue;
            }
            QDir(it->temp).removeRecursively();
            const bool ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
            std::printf("explore: seed %llu %s in %.1f s\n", static_cast<unsigned long long>(it->seed),
                        ok ? "passed" : "FAILED", it->clock.elapsed() / 1000.0);
            if (!ok)
                std::printf("explore: the log of seed %llu ends:\n%s\n",
                            static_cast<unsigned long long>(it->seed), tail(it->log, 80).constData());
            std::fflush(stdout);
            (ok ? passed : failed) += 1;
            it = running.erase(it);
        }
    }
    std::printf("explore: %d seeds of %d steps in %.1f s\n", passed + failed, o.steps,
                all.elapsed() / 1000.0);
    std::printf("explore: %d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> o = parse(argc, argv);
    if (!o) {
        std::fprintf(stderr,
                     "usage: explore --seed N --steps M [--sample DIR]\n"
                     "       explore --seeds A-B,C --steps M [--jobs J] [--sample DIR] [--logs DIR]\n");
        return 2;
    }
    return o->many ? walkMany(argc, argv, *o) : walkOnce(argc, argv, *o);
}
