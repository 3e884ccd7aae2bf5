#pragma once
// Opening and reading the installation tables for the pick lists.

#include "data/Catalogue.h"
#include "platform/ErrorReporter.h"
#include "platform/FieldText.h"
#include "platform/Table.h"

#include <QDir>
#include <QString>
#include <vector>

namespace shell {

// The disk name of an installation table (`boln`, `region1`, ...) in the program folder.
inline QString installationTable(const QString& programFolder, const char* label)
{
    return QDir(programFolder).filePath(dict::catalogueEntry(QString::fromLatin1(label))->fixedName);
}

// Every record of the open table from the start, in file order (key -1) or in the order of
// `key`. Throws FileError.
template <class R> std::vector<R> scanAll(platform::Table<R>& table, int key = -1)
{
    if (key < 0)
        table.set();
    else
        table.setKey(key);
    std::vector<R> all;
    R rec;
    while (table.next(rec))
        all.push_back(rec);
    return all;
}

// Every record of an installation table in the order of `key` (-1: file order). A table
// that does not open has had its error shown and gives no records; with ReadIfPresent a
// missing one (the settings record before anybody entered it) gives none without a word.
template <class R>
std::vector<R> readInstallationTable(const QString& programFolder, const char* label, int key = -1,
                                     platform::Access access = platform::Access::Read)
{
    platform::Table<R> table(installationTable(programFolder, label));
    std::vector<R> all;
    if (platform::openTable(table, access) != 0)
        return all;
    try {
        all = scanAll(table, key);
    } catch (const platform::FileError& e) {
        platform::reportFileError(e);
        all.clear();
    }
    platform::closeTable(table);
    return all;
}

using platform::cutRight;

} // namespace shell
