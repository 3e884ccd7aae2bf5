#pragma once
// Making a finished file, and a change of a folder's entries, last through a power loss: a
// file put in place by a rename must reach the disk itself before the rename, and the
// rename must reach it before the work is reported done.

#include <QString>

namespace platform {

// Writes what the system holds of the file to the disk; false when that fails.
bool syncFile(const QString& path);
// Writes the folder's entries (names added, removed or renamed) to the disk; false when that
// fails. Nothing to do where the file system keeps them itself.
bool syncFolder(const QString& folder);
// Puts `from` in the place of `to` in one step: a reader of `to` finds the old file or the new
// one, never neither. False when the system refused (`to` open elsewhere on Windows, no
// right to the folder).
bool replaceFile(const QString& from, const QString& to);

} // namespace platform
