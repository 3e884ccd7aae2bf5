#pragma once
// Starting other programs and opening documents with the desktop.
//
// Programs start detached, with an argument list and never through a shell, so that no
// name or argument is ever read as a command line. A program that cannot be started is a
// message to the user and a false result, never a crash.

#include <QString>
#include <QStringList>

namespace platform {

// Starts `program` without waiting for it, in `workingDir`. A program named without a folder
// is looked for in `workingDir` first, then along the search path; a relative path is taken
// from `workingDir`. Returns false after a message when it is missing, not executable, or
// does not start.
bool startProgram(const QString& program, const QStringList& arguments = {}, const QString& workingDir = {});
// The same without a message, for callers that try several programs in turn: the reason the
// program did not start, empty when it started.
QString tryStartProgram(const QString& program, const QStringList& arguments = {},
                        const QString& workingDir = {});

// Runs `program` (found as by `startProgram`) and waits a few seconds for its outcome, the
// windows painted meanwhile but taking no input: the reason it failed (it did not start, or it
// ended with an error), empty when it ended well or still runs then (an opener may stay until
// the program it started ends). For programs that open a document.
QString tryOpenWith(const QString& program, const QStringList& arguments = {},
                    const QString& workingDir = {});

// Opens a document (a file) with the desktop's opener ("xdg-open" along the search path), as
// `tryOpenWith` runs it. Returns false after a message that names the file, so that the user
// can open it by hand, when the file is missing or the opener cannot open it.
bool openDocument(const QString& path);

} // namespace platform
