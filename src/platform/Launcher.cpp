/*
 * Finds a program, checks that it can be started, and either starts it detached or runs it and
 * watches it briefly. tryStartProgram and tryOpenWith both go through programToRun, which uses
 * locateProgram and whyNotStartable and returns a reason in words or an empty string. startProgram
 * and openDocument turn a non-empty reason into a warning box through refuse. runAndWatch waits in
 * a nested event loop that ignores user input, and leaves a program that outlasts the wait
 * running.
 */
#include "platform/Launcher.h"

#include "platform/Messages.h"

#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace platform {
namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

void refuse(const QString& text, const QString& caption)
{
    message(text, caption, Icon::Warning);
}

// A bare name is looked for in the working folder, then along the search path; a name with
// a folder part is taken from the working folder.
QString locateProgram(const QString& program, const QString& workingDir)
{
    // An absolute path is returned unchecked; whyNotStartable tests it afterwards.
    if (QFileInfo(program).isAbsolute())
        return program;
    const QDir base(workingDir.isEmpty() ? QDir::currentPath() : workingDir);
    const QString inFolder = QDir::cleanPath(base.absoluteFilePath(program));
    const bool bareName = !program.contains(QLatin1Char('/')) && !program.contains(QLatin1Char('\\'));
    // With working folder "/opt/app", "bin/tool" gives "/opt/app/bin/tool" even when that file is
    // missing. A bare "tool" missing there is looked up on the search path. If the search fails
    // too, the working-folder path comes back, so the message names a concrete file.
    if (!bareName || QFileInfo::exists(inFolder))
        return inFolder;
    const QString onPath = QStandardPaths::findExecutable(program);
    return onPath.isEmpty() ? inFolder : onPath;
}

// The reason the file cannot be started, or an empty string.
QString whyNotStartable(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("Не найдена программа %1.|Проверьте, что она установлена.").arg(shown(path));
    if (!info.isFile() || !info.isExecutable())
        return QStringLiteral("Файл %1 не является программой или его запуск запрещен.").arg(shown(path));
    return {};
}

// The program to run, or the reason there is none.
QString programToRun(const QString& program, const QString& workingDir, QString& path)
{
    if (program.trimmed().isEmpty())
        return QStringLiteral("Не указана программа для запуска.");
    // An empty workingDir is allowed and means the current path, as locateProgram resolves it.
    if (!workingDir.isEmpty() && !QFileInfo(workingDir).isDir())
        return QStringLiteral("Не найдена папка %1 для запуска программы %2.")
            .arg(shown(workingDir), program);
    path = locateProgram(program, workingDir);
    return whyNotStartable(path);
}

// How long an opener has to tell that it failed.
constexpr int OpenerWaitMs = 3000;

// Runs the program and waits for its outcome; one still running afterwards is left to run.
QString runAndWatch(const QString& path, const QStringList& arguments, const QString& workingDir)
{
    // Allocated on the heap because a process still running after the wait must outlive this call.
    auto* process = new QProcess;
    process->setProgram(path);
    process->setArguments(arguments);
    process->setWorkingDirectory(workingDir);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel); // its complaints go to our log
    QEventLoop wait;
    // Whichever comes first ends the wait: the process finishing, an error, or the timer below.
    QObject::connect(process, &QProcess::finished, &wait, &QEventLoop::quit);
    QObject::connect(process, &QProcess::errorOccurred, &wait, &QEventLoop::quit);
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return QStringLiteral("Не удалось запустить программу %1.").arg(shown(path));
    }
    // A thread without an event dispatcher cannot run the nested loop, so it blocks in
    // waitForFinished instead. The loop excludes user input, so windows repaint but take no clicks
    // or keys.
    if (QThread::currentThread()->eventDispatcher()) {
        QTimer::singleShot(OpenerWaitMs, &wait, &QEventLoop::quit);
        // A process that has already ended will not emit finished again, so entering the loop
        // would wait out the full timer.
        if (process->state() != QProcess::NotRunning)
            wait.exec(QEventLoop::ExcludeUserInputEvents);
    } else {
        process->waitForFinished(OpenerWaitMs);
    }
    // Still running after the wait counts as success. Its deletion is tied to its own finished
    // signal.
    if (process->state() != QProcess::NotRunning) {
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return {};
    }
    QString why;
    // Only a normal exit with code 0 is success. An opener that exits with 3 gives a message
    // ending "(код 3)".
    if (process->exitStatus() == QProcess::CrashExit)
        why = QStringLiteral("Программа %1 завершилась аварийно.").arg(shown(path));
    else if (process->exitCode() != 0)
        why = QStringLiteral("Программа %1 завершилась с ошибкой (код %2).")
                  .arg(shown(path))
                  .arg(process->exitCode());
    delete process;
    return why;
}

} // namespace

QString tryStartProgram(const QString& program, const QStringList& arguments, const QString& workingDir)
{
    QString path;
    const QString why = programToRun(program, workingDir, path);
    if (!why.isEmpty())
        return why;
    // Detached start reports only whether the program started, never how it ended.
    if (!QProcess::startDetached(path, arguments, workingDir))
        return QStringLiteral("Не удалось запустить программу %1.").arg(shown(path));
    return {};
}

QString tryOpenWith(const QString& program, const QStringList& arguments, const QString& workingDir)
{
    QString path;
    const QString why = programToRun(program, workingDir, path);
    return why.isEmpty() ? runAndWatch(path, arguments, workingDir) : why;
}

bool startProgram(const QString& program, const QStringList& arguments, const QString& workingDir)
{
    const QString why = tryStartProgram(program, arguments, workingDir);
    if (!why.isEmpty())
        refuse(why, QStringLiteral("Запуск программы"));
    return why.isEmpty();
}

bool openDocument(const QString& path)
{
    const QString caption = QStringLiteral("Открытие документа");
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        refuse(QStringLiteral("Не найден файл %1.").arg(shown(path)), caption);
        return false;
    }
    // The absolute path is passed on because the opener runs in the file's own folder.
    const QString file = info.absoluteFilePath();
#ifdef Q_OS_WIN
    // The shell itself tells whether a program opened the file.
    const QString why = QDesktopServices::openUrl(QUrl::fromLocalFile(file))
                            ? QString()
                            : QStringLiteral("Нет программы, которая открывает такие файлы.");
#else
#ifdef Q_OS_MACOS
    const QString opener = QStringLiteral("open");
#else
    const QString opener = QStringLiteral("xdg-open");
#endif
    const QString found = QStandardPaths::findExecutable(opener);
    const QString why =
        found.isEmpty() ? QStringLiteral("Не найдена программа %1, которая открывает документы.").arg(opener)
                        : runAndWatch(found, {file}, info.absolutePath());
#endif
    if (!why.isEmpty()) {
        refuse(QStringLiteral("Не удалось открыть файл %1.|%2|Откройте его вручную.").arg(shown(file), why),
               caption);
        return false;
    }
    return true;
}

} // namespace platform
