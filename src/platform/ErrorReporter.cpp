/*
 * Opens and closes tables with every failure shown to the user. openShown runs the given open; it
 * rebuilds out-of-step keys and tries once more. It reports any other FileError and returns its
 * number, and it tells of a read-only open.
 */
#include "platform/ErrorReporter.h"

#include "platform/Messages.h"
#include "platform/Table.h"

#include <QDir>

namespace platform {
namespace {

int levelOf(const FileError& error)
{
    // A FileError with number 0 still yields a non-zero result, the FileSystemError code, so
    // callers never take a failure for success.
    return error.number() != 0 ? error.number() : int(FileErrorCode::FileSystemError);
}

void tellKeysRebuilt(const TableBase& table)
{
    message(QStringLiteral("Ключи таблицы %1 (файл %2) не соответствуют её записям.|Ключи будут перестроены.")
                .arg(table.label(), QDir::toNativeSeparators(table.path())),
            QStringLiteral("Перестроение ключей"), Icon::Information);
}

void tellReadOnly(const TableBase& table)
{
    message(QStringLiteral("Файл %2 таблицы %1 открыт только для чтения: он защищён от записи или занят."
                           "|Изменения в этой таблице сохранить не удастся.")
                .arg(table.label(), QDir::toNativeSeparators(table.path())),
            QStringLiteral("Внимание"), Icon::Warning);
}

// Keys out of step with the records: rebuild them on the closed file and open again, once.
void rebuildAndOpen(TableBase& table, const std::function<void(TableBase&)>& open)
{
    tellKeysRebuilt(table);
    TableBase::rebuildKeys(table.layout(), table.path());
    open(table);
}

int openShown(TableBase& table, const std::function<void(TableBase&)>& open, bool missingIsQuiet)
{
    // Read before opening, so the read-only notice comes only when the table was not open on disk
    // before this call.
    const bool wasOnDisk = table.isOpenOnDisk();
    try {
        // Only KeysMustBeRebuilt is handled inside. A failure of the rebuild or of the second
        // open, that same code included, reaches the outer handler, so the rebuild is tried only
        // once.
        try {
            open(table);
        } catch (const FileError& e) {
            if (e.code() != FileErrorCode::KeysMustBeRebuilt)
                throw;
            rebuildAndOpen(table, open);
        }
    } catch (const FileError& e) {
        // A table without a disk name is no missing file.
        if (!(missingIsQuiet && e.code() == FileErrorCode::FileNotFound && !e.path().isEmpty()))
            reportFileError(e);
        return levelOf(e);
    }
    if (!wasOnDisk && table.readOnly())
        tellReadOnly(table);
    return 0;
}

} // namespace

void reportFileError(const FileError& error)
{
    message(error.message(), QStringLiteral("Ошибка файла"), Icon::Critical);
}

int openTable(TableBase& table, Access access)
{
    return openShown(
        table, [access](TableBase& t) { t.open(access); }, access == Access::ReadIfPresent);
}

int openTableWith(TableBase& table, const std::function<void(TableBase&)>& open)
{
    return openShown(table, open, false);
}

void closeTable(TableBase& table)
{
    try {
        table.close();
    } catch (const FileError& e) {
        reportFileError(e);
    }
}

} // namespace platform
