/*
 * Checks the running program for a test walk. The window checks compare the frame's greyed menu
 * bar and toolbars with the modal and progress windows that run, then test that each shown one
 * stands over an open window and belongs to one. The installation checks read the edit-lock table
 * and scan a folder for left journals and for SQLite files that fail their integrity check.
 * checkWindows runs the grey check first and the owner check only when that passes, so a call
 * reports at most one problem. Each check returns an empty result when nothing is wrong.
 */
#include "Checks.h"

#include "Reachable.h"

#include "app/MainFrame.h"
#include "data/Installation.h"
#include "platform/FrameHost.h"
#include "platform/ProgressDialog.h"
#include "platform/Table.h"
#include "platform/TableSchema.h"

#include <QApplication>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QToolBar>
#include <QWindow>
#include <sqlite3.h>

namespace explore {

namespace {

// The window a modal or progress window belongs to, known from its parent; nullptr for one
// without a parent (it went to the window the user worked in when it opened).
QWidget* knownOwner(QDialog* d)
{
    return d->parentWidget() ? platform::ownerOf(*d) : nullptr;
}

// The modal windows that run, and the progress windows of the long works that run: a work
// holds its window from its start, its progress window shown or not yet.
std::vector<QDialog*> runningWindows()
{
    // Modal windows come first, then every ProgressDialog that exists, whether shown or hidden, so
    // a work counts from its start.
    std::vector<QDialog*> out;
    for (QDialog* d : platform::modalWindows())
        out.push_back(d);
    for (QWidget* w : QApplication::allWidgets())
        if (auto* p = qobject_cast<platform::ProgressDialog*>(w))
            out.push_back(p);
    return out;
}

// One disabled toolbar is enough to call the frame grey.
bool frameGrey(app::MainFrame& frame)
{
    if (!frame.menuBar()->isEnabled())
        return true;
    for (QToolBar* bar : frame.findChildren<QToolBar*>())
        if (!bar->isEnabled())
            return true;
    return false;
}

QString checkGrey(app::MainFrame& frame)
{
    // A window with no known owner counts as the frame's, since it went to the window the user
    // worked in.
    bool ofFrame = false;
    for (QDialog* d : runningWindows()) {
        QWidget* owner = knownOwner(d);
        ofFrame = ofFrame || !owner || owner == &frame;
    }
    // A procedure's window that is no dialog runs over the frame in a loop of its own.
    for (QWidget* w : openWindows(frame))
        ofFrame = ofFrame || (w->isWindow() && w != &frame && !qobject_cast<QDialog*>(w));
    const bool grey = frameGrey(frame);
    if (grey && !ofFrame)
        return QStringLiteral("the frame is grey, but no modal window or work of its own runs");
    if (grey)
        return {};
    // Only windows with a parent are held to this: one whose owner is unknown may be shown while
    // the frame stays enabled.
    for (QDialog* d : platform::modalWindows())
        if (d->isVisible() && knownOwner(d) == &frame)
            return QStringLiteral("%1 of the frame is shown, but the frame is not grey").arg(windowName(d));
    return {};
}

QWidget* widgetOfWindow(const QWindow* handle)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == handle)
            return w;
    return nullptr;
}

// A null or hidden window is not open, and a sub-window counts only while the frame's MDI area
// still lists it.
bool open(const QWidget* w, app::MainFrame& frame)
{
    if (!w || !w->isVisible())
        return false;
    if (auto* sub = qobject_cast<const QMdiSubWindow*>(w))
        return frame.mdiArea()->subWindowList().contains(const_cast<QMdiSubWindow*>(sub));
    return true;
}

QString checkOwners(app::MainFrame& frame)
{
    for (QDialog* d : runningWindows()) {
        if (!d->isVisible())
            continue;
        // A window without a native handle has no transient parent, so it is reported as standing
        // over no window.
        const QWindow* parent = d->windowHandle() ? d->windowHandle()->transientParent() : nullptr;
        if (!parent)
            return QStringLiteral("%1 stands over no window").arg(windowName(d));
        // A transient parent that no top-level widget owns gives nullptr, which open treats as
        // closed and windowName shows as "(no window)".
        QWidget* over = widgetOfWindow(parent);
        if (!open(over, frame))
            return QStringLiteral("%1 stands over %2, which is closed").arg(windowName(d), windowName(over));
        if (QWidget* owner = knownOwner(d); owner && !open(owner, frame))
            return QStringLiteral("%1 belongs to %2, which is closed").arg(windowName(d), windowName(owner));
    }
    return {};
}

bool isTableFile(const QString& path)
{
    QFile f(path);
    // The length 16 keeps the terminating zero of the SQLite header string in the comparison. A
    // file that is shorter or cannot be read fails.
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3", 16);
}

QString integrityOf(const QString& path)
{
    sqlite3* db = nullptr;
    QString problem;
    // The file is opened read-only so the check cannot change it. On failure SQLite still hands
    // back a handle for the message, and it is closed below like any other.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        problem = QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        platform::storage::registerFoldCase(db);
        sqlite3_stmt* st = nullptr;
        QStringList found;
        // The argument caps the report at five problems. A sound file yields exactly one row,
        // "ok".
        int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(5)", -1, &st, nullptr);
        if (rc == SQLITE_OK)
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                found << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        // This catches a failed prepare as well as a failed step, since in both cases rc is not
        // SQLITE_DONE.
        if (rc != SQLITE_DONE)
            found << QString::fromUtf8(sqlite3_errmsg(db));
        // Finalizing the null statement left by a failed prepare does nothing in SQLite.
        sqlite3_finalize(st);
        if (found != QStringList{QStringLiteral("ok")})
            problem = found.join(QStringLiteral("; "));
    }
    sqlite3_close(db);
    return problem;
}

} // namespace

QString checkWindows(app::MainFrame& frame)
{
    const QString grey = checkGrey(frame);
    // The owner check runs only when the grey check finds nothing, so one problem is reported per
    // call.
    return grey.isEmpty() ? checkOwners(frame) : grey;
}

QSet<qint64> editLocks(const QString& programFolder)
{
    QSet<qint64> out;
    // The file is looked up by name without regard to case. If there is no such file, there are no
    // locks and the table is never opened.
    const QString path = platform::resolveCaseInsensitive(programFolder, QStringLiteral("WWOD"));
    if (!QFileInfo(path).isFile())
        return out;
    platform::Table<dict::WWOD> t(path);
    t.setMayCreate(false);
    t.open(platform::Access::Read);
    t.set();
    dict::WWOD w;
    // The set holds t.pointer() of each record that t.next fills into w; repeated numbers
    // collapse.
    while (t.next(w))
        out.insert(t.pointer());
    t.close();
    return out;
}

QStringList damagedTables(const QString& folder)
{
    QStringList out;
    // The walk is recursive and includes hidden files, so journals anywhere below the folder are
    // found.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString shown = QDir(folder).relativeFilePath(path);
        // Journal and WAL files are reported by name alone, without being opened. For example,
        // folder /d holding /d/a/x.db-wal gives "a/x.db-wal: a journal of an unfinished write is
        // left".
        if (path.endsWith(QLatin1String("-journal")) || path.endsWith(QLatin1String("-wal")))
            out << shown + QStringLiteral(": a journal of an unfinished write is left");
        else if (isTableFile(path))
            if (const QString problem = integrityOf(path); !problem.isEmpty())
                out << shown + QStringLiteral(": ") + problem;
    }
    return out;
}

} // namespace explore
