/*
 * Keeps the chosen report's year files, its store, its edit lock, and the tables and layout read
 * for it. The constructor creates the lock object, and lock takes the report lock. lockAnother
 * replaces the lock only after the new one is held. reopen releases the lock and rechooses.
 * readTables must run before chooseTable indexes m_tables.
 */
#include "entry/EntrySession.h"

#include "platform/Messages.h"

namespace entry {

EntrySession::EntrySession(QString programFolder, EntryChoice choice)
    : m_programFolder(std::move(programFolder)), m_lock(std::make_unique<EditLock>(m_programFolder))
{
    choose(choice);
}

// The files and the store follow the choice: another form or year is another file.
void EntrySession::choose(const EntryChoice& choice)
{
    m_choice = choice;
    m_files = SetYearFileNames(m_programFolder, m_choice.year, m_choice.form);
    m_store = std::make_unique<ReportStore>(m_files.PATHOTCHET);
}

bool EntrySession::lock()
{
    return lockReport(*m_lock, m_choice.year, m_choice.institution, m_choice.form, OverLock::TakeOver);
}

bool EntrySession::lockAnother(const EntryChoice& choice)
{
    // The same institution, form and year keep the lock, files and store; only the other choice
    // fields are replaced.
    if (choice.institution == m_choice.institution && choice.form == m_choice.form &&
        choice.year == m_choice.year) {
        m_choice = choice;
        return true;
    }
    auto next = std::make_unique<EditLock>(m_programFolder);
    // On failure the old lock, choice and files stay in force.
    if (!lockReport(*next, choice.year, choice.institution, choice.form, OverLock::TakeOver))
        return false;
    m_lock = std::move(next); // the old lock goes with its object
    choose(choice);
    return true;
}

void EntrySession::reopen(const EntryChoice& choice)
{
    m_lock->release();
    choose(choice);
}

void EntrySession::readTables()
{
    m_tables = readFormTables(m_files, m_choice.form);
}

bool EntrySession::chooseTable(int index)
{
    if (index < 0 || index >= int(m_tables.size()))
        return false;
    // m_current is set even when the table turns out to have no rows and false is returned.
    m_current = index;
    m_layout = loadTableLayout(m_files, m_choice.form, m_tables[index]);
    if (m_layout.rows.empty()) {
        platform::message(QStringLiteral("В таблице нет строк обратитесь к разработчику"));
        return false;
    }
    return true;
}

void EntrySession::clear()
{
    m_tables.clear();
    m_layout = TableLayout();
    m_current = 0;
}

} // namespace entry
