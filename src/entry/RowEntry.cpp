/*
 * Handles entry by rows over an EntrySession: the lock, the tables and the current table's layout
 * come from the session. Each row is read from and written to the report store right away, on its
 * own. A file error is reported and the call carries on with zeros or false.
 */
#include "entry/RowEntry.h"

#include "platform/ErrorReporter.h"
#include "platform/FieldText.h"
#include "platform/Messages.h"

using namespace platform;

namespace entry {

RowEntry::RowEntry(QString programFolder, EntryChoice choice)
    : m_session(std::move(programFolder), std::move(choice))
{
}

QString RowEntry::title() const
{
    // Codes of 20000 and up get no title.
    if (choice().institution >= 20000)
        return QString();
    return QString(cutRight(choice().districtName) + QStringLiteral(", ") + choice().institutionName)
        .left(50);
}

bool RowEntry::readTables()
{
    try {
        m_session.readTables();
    } catch (const FileError& e) {
        reportFileError(e);
        return false;
    }
    return true;
}

RowValues RowEntry::readRow(int row) const
{
    RowValues v{};
    // Out-of-range rows, rows with no record and unreadable files all give 25 zeros. A file error
    // is also reported.
    if (row < 0 || row >= int(layout().rows.size()))
        return v;
    try {
        if (const auto r = m_session.store().readRow(choice().institution, layout().rows[row].UNICODSTR))
            std::copy_n(std::begin(r->DATA), RowEntryColumns, v.begin());
    } catch (const FileError& e) {
        reportFileError(e);
    }
    return v;
}

bool RowEntry::writeRow(int row, const RowValues& values)
{
    if (row < 0 || row >= int(layout().rows.size()))
        return false;
    const dict::otchet rec =
        ReportStore::recordOf(choice().institution, choice().district, m_session.table().CODTABL,
                              layout().rows[row].UNICODSTR, values.data(), RowEntryColumns);
    try {
        m_session.store().writeRow(rec, RowEntryColumns);
    } catch (const std::exception& e) {
        const auto* f = dynamic_cast<const FileError*>(&e);
        message(QStringLiteral("Строка не записана.|") + (f ? f->message() : QString::fromUtf8(e.what())),
                QString(), Icon::Critical);
        return false;
    }
    return true;
}

int RowEntry::findRow(const QString& code) const
{
    // The typed code is trimmed and then cut to 8 characters, while a row code is cut and then
    // trimmed. So "  12.1 " matches a row code "12.1" followed by spaces.
    const QString typed = code.trimmed().left(8);
    for (int i = 0; i < int(layout().rows.size()); ++i)
        if (layout().rows[i].CODSTR.left(8).trimmed() == typed)
            return i;
    return -1;
}

} // namespace entry
