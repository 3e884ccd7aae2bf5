#pragma once
// Making a change of a folder's entries last through a power loss: a file put in place by a
// rename must reach the disk before the work is reported done.

#include <QString>

namespace platform {

// Writes the folder's entries (names added, removed or renamed) to the disk; false when that
// fails. Nothing to do where the file system keeps them itself.
bool syncFolder(const QString& folder);

// Puts `from` in place of `to` in one step; a failure throws FileError (of the table `label`,
// at `to`) with its reason in Russian.
void renameOver(const QString& from, const QString& to, const QString& label);

// Makes `path` a new empty file that its owner alone may read and write, never an existing
// one; a failure throws FileError (of the table `label`) with its reason in Russian.
void createPrivateFile(const QString& path, const QString& label);

} // namespace platform
