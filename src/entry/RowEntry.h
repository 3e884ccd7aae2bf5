#pragma once
// Entry by rows: single rows of a report corrected directly in the report-data file, each
// written as soon as it is confirmed. At most 25 data columns are read and written; the
// others of a stored row are kept. The report is locked as in the report entry, so that the
// two never write the same report unawares.

#include "entry/EntrySession.h"

#include <array>

namespace entry {

inline constexpr int RowEntryColumns = 25;
using RowValues = std::array<platform::Decimal, RowEntryColumns>;

class RowEntry
{
public:
    RowEntry(QString programFolder, EntryChoice choice);

    // The lock of the report (the entry's message when it is taken); false to stop.
    bool lock() { return m_session.lock(); }
    // Another institution with the lock of its report; false ("&Выход" at the lock message)
    // leaves the entry on the previous institution with its lock.
    bool switchTo(const EntryChoice& choice) { return m_session.lockAnother(choice); }
    void release() { m_session.release(); }

    // The tables of the form; false (shown) when they cannot be read.
    bool readTables();
    // Makes table `index` current: its rows and first 25 data columns. False when it has no
    // rows ("В таблице нет строк обратитесь к разработчику" shown).
    bool chooseTable(int index) { return m_session.chooseTable(index); }

    // The row's stored values, 0 when it has no record.
    RowValues readRow(int row) const;
    // Writes the row (added when missing, else its 25 values replaced); a failure is shown
    // and gives false.
    bool writeRow(int row, const RowValues& values);
    // The row whose code equals the typed code on their first 8 characters; -1 when none.
    int findRow(const QString& code) const;

    const EntryChoice& choice() const { return m_session.choice(); }
    const YearFiles& files() const { return m_session.files(); }
    const dict::FormTables& tables() const { return m_session.tables(); }
    int currentTable() const { return m_session.currentTable(); }
    const TableLayout& layout() const { return m_session.layout(); }
    int columns() const { return std::min(int(layout().columns.size()), RowEntryColumns); }
    QString title() const;
    ReportStore& store() { return m_session.store(); }

private:
    EntrySession m_session;
};

} // namespace entry
