#include "entry/RowEntry.h"

#include "platform/ErrorReporter.h"
#include "platform/Messages.h"

using namespace platform;

namespace entry {

RowEntry::RowEntry(QString programFolder, EntryChoice choice)
    : m_programFolder(std::move(programFolder)), m_choice(std::move(choice)),
      m_files(SetYearFileNames(m_programFolder, m_choice.year, m_choice.form)),
      m_lock(std::make_unique<EditLock>(m_programFolder)),
      m_store(std::make_unique<ReportStore>(m_files.PATHOTCHET))
{
}

QString RowEntry::title() const
{
    if (m_choice.institution >= 20000)
        return QString();
    QString name = m_choice.districtName;
    while (name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    return QString(name + QStringLiteral(", ") + m_choice.institutionName).left(50);
}

bool RowEntry::lock()
{
    return lockReport(*m_lock, m_choice.year, m_choice.institution, m_choice.form);
}

// The new report's lock is asked for before the old one is let go: "&Выход" there leaves the
// entry on the previous institution with its lock.
bool RowEntry::switchTo(const EntryChoice& choice)
{
    if (choice.institution == m_choice.institution) {
        m_choice = choice;
        return true;
    }
    auto next = std::make_unique<EditLock>(m_programFolder);
    if (!lockReport(*next, choice.year, choice.institution, choice.form))
        return false;
    m_lock = std::move(next); // the old lock goes with its object
    m_choice = choice;
    return true;
}

bool RowEntry::readTables()
{
    try {
        m_tables = readFormTables(m_files, m_choice.form);
    } catch (const FileError& e) {
        reportFileError(e);
        return false;
    }
    return true;
}

bool RowEntry::chooseTable(int index)
{
    if (index < 0 || index >= int(m_tables.size()))
        return false;
    m_current = index;
    m_layout = loadTableLayout(m_files, m_choice.form, m_tables[index]);
    if (m_layout.rows.empty()) {
        message(QStringLiteral("В таблице нет строк обратитесь к разработчику"));
        return false;
    }
    return true;
}

RowValues RowEntry::readRow(int row) const
{
    RowValues v{};
    if (row < 0 || row >= int(m_layout.rows.size()))
        return v;
    try {
        if (const auto r = m_store->readRow(m_choice.institution, m_layout.rows[row].UNICODSTR))
            std::copy_n(std::begin(r->DATA), RowEntryColumns, v.begin());
    } catch (const FileError& e) {
        reportFileError(e);
    }
    return v;
}

bool RowEntry::writeRow(int row, const RowValues& values)
{
    if (row < 0 || row >= int(m_layout.rows.size()))
        return false;
    const dict::otchet rec =
        ReportStore::recordOf(m_choice.institution, m_choice.district, m_tables[m_current].CODTABL,
                              m_layout.rows[row].UNICODSTR, values.data(), RowEntryColumns);
    try {
        m_store->writeRow(rec, RowEntryColumns);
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
    const QString typed = code.trimmed().left(8);
    for (int i = 0; i < int(m_layout.rows.size()); ++i)
        if (m_layout.rows[i].CODSTR.left(8).trimmed() == typed)
            return i;
    return -1;
}

} // namespace entry
