#pragma once
// One report entry: the report of one institution for one form and year, locked, held in
// memory (`QSU`), shown table by table in a grid (`QT`), checked on entry, calculated and
// saved. Everything the entry window does goes through here; the window only shows it.
//
// Messages and questions go through platform::message (tests answer them with the message
// double). File errors are shown where the step gives up, and a step that failed never
// shows its success text.

#include "data/Report.h"
#include "data/Settings.h"
#include "data/YearFiles.h"
#include "entry/EntryChecks.h"
#include "entry/EntrySession.h"
#include "entry/EntryTypes.h"
#include "platform/Progress.h"

#include <QString>
#include <memory>

namespace entry {

// The title of an entry: the district name, " р-н, " for a district (code below 100) or ", ",
// and the institution's name, kept to 50 characters.
QString entryTitle(int district, const QString& districtName, const QString& institutionName);

class ReportEntry
{
public:
    // `globTemp`: the settings' temporary folder, where the spreadsheet output goes.
    ReportEntry(QString programFolder, EntryChoice choice, QString globTemp = {});
    ~ReportEntry(); // releases the entry's own lock

    enum class Load { Loaded, Refused, NoRows };
    // Lock, tables, report and the first table. Refused: the user chose "&Выход" at the lock
    // message or a file could not be read (shown); nothing is held. NoRows: the first table
    // has no rows (shown); the entry must close.
    Load loadReport();

    // Loads table `index` of `tables()` into the grid; false when it has no rows (shown).
    bool loadTable(int index);
    // Merges the grid into the report and loads the neighbouring or chosen table.
    bool gotoTable(int index);

    // Merging the grid into the report (`StoreTablRows`); sets the change mark when the
    // report changes by it.
    void storeTablRows();

    // "Сохранить отчет": true when the report was written (then "ЗАПИСАНО ." was shown).
    bool saveOtchet(platform::Progress* progress = nullptr);
    // "СохранитьТаблицу": true when written ("Данная таблица записана в базу").
    bool saveTabl();
    // "Удалить отчет" after its question: true when the report was deleted and the entry must
    // end (the lock is gone then).
    bool deleteOtchet(platform::Progress* progress = nullptr);
    // "Очистить таблицу" after its question: false when the user said "&Нет".
    bool clearTabl();
    // "Расчет таблиц": the calculations of the table, then the merge.
    void calcTabl();
    // The closing step: asks "СОХРАНИТЬ  ОТЧЕТ ?" when the change mark is set (and saves on
    // "&Да"), then removes the entry's own lock. False when that save failed: the entry stays
    // open with its values and its lock.
    bool closeEntry();
    // "Форма" and "ЛПУ": the question "Сохранить отчет ?" (always), the save on "&Да", and the
    // release of the lock; then the caller picks and calls switchTo() or relock(). False when
    // the save failed: the entry stays on its report.
    bool leaveReport();
    // Loads the report of another form or institution (a new lock); as loadReport().
    Load switchTo(const EntryChoice& choice);
    // Takes the lock of the current report again after a pick that gave nothing; false when
    // the user chose "&Выход".
    bool relock();

    // Edits. A value typed into the grid or the row window sets the change mark.
    void setValue(int row, int column, platform::Decimal value); // column 1-based data index
    // Stores a row of the row window (`PutRow`): with `checks`, then checkRowControls; the
    // row is stored with its mark either way.
    RowCheck putRow(int row, const std::array<platform::Decimal, GridColumns>& values, bool checks);
    // The on-entry check of a row (`CheckRowControls`) when checks are on: the row's mark set
    // and the failures shown ("Не выполнено условие|..."). Nothing when checks are off.
    RowCheck checkRowControls(int row);
    // The check of one row, without marking it or showing anything.
    RowCheck checkGridRow(int row, bool silent);

    // The context search from the row after `from`; -1 when no row matches.
    int findRowByText(const QString& text, int from) const;
    // The grid row with that row code (compared on the code as typed), -1 when none.
    int findRowByCode(const QString& code) const;
    // The table with that code, -1 when the form has none.
    int findTable(platform::Decimal code) const;

    // "  Excel     ": the current table into the spreadsheet.
    void exportTablExcel();

    // State.
    const EntryChoice& choice() const { return m_session.choice(); }
    QString title() const;
    const YearFiles& files() const { return m_session.files(); }
    const QString& programFolder() const { return m_session.programFolder(); }
    const dict::FormTables& tables() const { return m_session.tables(); }
    const dict::ReportRows& report() const { return m_report; }
    int currentTable() const { return m_session.currentTable(); }
    const dict::QST& table() const { return m_session.table(); }
    GridRows& grid() { return m_session.layout().rows; }
    const GridRows& grid() const { return m_session.layout().rows; }
    const TableLayout& layout() const { return m_session.layout(); }
    bool changed() const { return m_changed; }
    bool checksOff() const { return m_checksOff; } // `?LOCCONTR`
    void setChecksOff(bool off) { m_checksOff = off; }
    bool lockOwned() const { return m_session.lockOwned(); }
    ReportStore& store() { return m_session.store(); }

private:
    bool readReport();
    void fillGridValues();
    void silentCheck();
    void showProblems(const QStringList& problems) const;
    int saveSingleTable();

    QString m_globTemp;
    EntrySession m_session;
    dict::ReportRows m_report;
    bool m_changed = false;
    bool m_checksOff = false;
};

} // namespace entry
