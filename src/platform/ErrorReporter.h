#pragma once
// Reports the errors of the dictionary tables to the user and opens and closes tables the
// way every procedure does: a failed open is shown here, and the caller only sees the
// non-zero result and goes on as it must.

#include "platform/FileError.h"
#include "platform/Table.h"

#include <functional>

namespace platform {

// One box naming the table, its file, the error number and what the user can do.
void reportFileError(const FileError& error);

// Opens the table. Keys that must be rebuilt are rebuilt after a notice and the open is tried
// once more; a table that could only be opened for reading gets a notice. Returns 0 when the
// table is open, else the error number after the error has been shown. A window that only
// reads the table opens it for reading: a missing file is then its error, never a new file;
// with ReadIfPresent a missing file is not shown (nothing has been stored yet) and gives
// its number all the same.
int openTable(TableBase& table, Access access = Access::Write);
// The same with the open statement given: tests stand in with it for files that fail the
// way no file at hand can (keys out of step, a write open refused to root).
int openTableWith(TableBase& table, const std::function<void(TableBase&)>& open);

// One open less; a failure is shown.
void closeTable(TableBase& table);

} // namespace platform
