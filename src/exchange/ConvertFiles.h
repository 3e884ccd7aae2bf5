#pragma once
// Writing a table file aside and putting it in place of the one it replaces, so that the
// name always holds either the old file or the whole new one, also when the program dies
// half-way. Used by the writers that replace whole files: the derived forms, the converter
// and the copy of the rows the repair deletes.

#include "platform/FileError.h"
#include "platform/Layout.h"
#include "platform/Table.h"

#include <QString>

namespace exchange {

// A table opened for reading for a block; a missing file is FileNotFound, never made.
template <class R> struct ReadingTable
{
    platform::Table<R> t;
    const platform::Opened open;
    explicit ReadingTable(const QString& path) : t(path), open(t, platform::Access::Read) {}
};

// The name a replacement is written under beside `path`: no mask of the year folder's
// files ("F0*.dat", "*.dat") matches it.
QString asideName(const QString& path);

// Removes a table file and its rollback journal, when there; a leftover of a run that died
// would otherwise be taken for a file or applied to a new one. Throws FileError.
void removeTableFile(const QString& path, const QString& label);

// Opens and closes an existing table file, so that the journal a writer that died left beside
// it puts it back as it was before; nothing happens to a missing file. Throws FileError.
void settleJournal(const platform::Layout& layout, const QString& path);

// Puts the complete, closed file `aside` in place of `target` in one step (the old target,
// when there, is gone afterwards). A target with a journal beside it (a writer busy with it,
// or one that died and was not settled) is refused: the journal must never meet the new
// file. Throws FileError; `target` is then as it was.
void putInPlace(const QString& aside, const QString& target, const QString& label);

// Copies `from` to `to` through a temporary name, so that `to` never holds a part of it.
void copyWhole(const QString& from, const QString& to, const QString& label);

// Makes a folder; how it went, as the directory errors users know them.
enum class FolderMade { Created, Exists, NoPath, NoAccess, Failed };
FolderMade makeFolder(const QString& path);

// Whether two files hold the same bytes.
bool sameBytes(const QString& a, const QString& b);

} // namespace exchange
