#pragma once
// What the report entry and the entry by rows hold alike: the chosen report, its year's files,
// the lock of the report, the store of the form's file, the form's tables and the layout of
// the current table, with the steps both take on them (lock, tables, a table's rows).

#include "data/Report.h"
#include "data/YearFiles.h"
#include "entry/EditLock.h"
#include "entry/EntryStart.h"
#include "entry/EntryTables.h"
#include "entry/ReportStore.h"

#include <QString>
#include <memory>

namespace entry {

class EntrySession
{
public:
    EntrySession(QString programFolder, EntryChoice choice);

    // The lock of the chosen report (the entry's message when another holds it); false to stop.
    bool lock();
    void release() { m_lock->release(); }
    bool lockOwned() const { return m_lock->owned(); }
    // Another report, locked before the lock of this one is let go: false ("&Выход" at the lock
    // message) leaves the session on this report with its lock. Another institution only; the
    // same one keeps its lock.
    bool lockAnother(const EntryChoice& choice);
    // Another report without a lock yet: this one's lock is let go first.
    void reopen(const EntryChoice& choice);

    // The form's tables; throws FileError.
    void readTables();
    // Makes table `index` current with its rows; false when there is no such table, or when it
    // has no rows ("В таблице нет строк обратитесь к разработчику" shown).
    bool chooseTable(int index);
    // No tables and no current table.
    void clear();

    const QString& programFolder() const { return m_programFolder; }
    const EntryChoice& choice() const { return m_choice; }
    const YearFiles& files() const { return m_files; }
    const dict::FormTables& tables() const { return m_tables; }
    int currentTable() const { return m_current; }
    const dict::QST& table() const { return m_tables.at(m_current); }
    TableLayout& layout() { return m_layout; }
    const TableLayout& layout() const { return m_layout; }
    ReportStore& store() const { return *m_store; } // reading a row changes no state of ours

private:
    void choose(const EntryChoice& choice);

    QString m_programFolder;
    EntryChoice m_choice;
    YearFiles m_files;
    std::unique_ptr<EditLock> m_lock;
    std::unique_ptr<ReportStore> m_store;
    dict::FormTables m_tables;
    int m_current = 0;
    TableLayout m_layout;
};

} // namespace entry
