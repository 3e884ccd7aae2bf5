/*
 * Drives entry of one institution's report: loading it under a session lock, moving values between
 * the in-memory report (m_report, searched by row id) and the grid of the current table, checking
 * rows, calculating, saving, clearing and deleting. The grid holds only the current table.
 * storeTablRows merges it back into m_report, and gotoTable, the saves and calcTabl call it.
 * m_changed marks unsaved edits and decides whether closing asks. m_checksOff suppresses
 * interactive row checks until the silent check finds a failure. The lock is given back on a
 * refused load, after deletion and on leaving.
 */
#include "entry/ReportEntry.h"

#include "platform/Diagnostics.h"
#include "platform/ErrorReporter.h"
#include "platform/FieldText.h"
#include "platform/Messages.h"

#include <algorithm>

using namespace platform;

namespace entry {

namespace {

dict::QSU* findReportRow(dict::ReportRows& rows, int id)
{
    // Binary search by UNICODSTR, which needs m_report sorted by it; storeTablRows keeps that
    // order when inserting.
    auto it = std::lower_bound(rows.begin(), rows.end(), id,
                               [](const dict::QSU& q, int v) { return q.UNICODSTR < v; });
    return it != rows.end() && it->UNICODSTR == id ? &*it : nullptr;
}

// A failed write: the report on disk is the one stored before.
void showSaveFailure(const QString& what, const QString& detail)
{
    message(what + QStringLiteral("|") + detail, QString(), Icon::Critical);
}

QString failureDetail(const std::exception& e)
{
    // A FileError supplies its own message text; any other exception falls back to what(), read as
    // UTF-8.
    if (const auto* f = dynamic_cast<const FileError*>(&e))
        return f->message();
    return QString::fromUtf8(e.what());
}

} // namespace

QString entryTitle(int district, const QString& districtName, const QString& institutionName)
{
    // District 12 gets " р-н, " after its name, district 150 just ", "; the joined title is cut to
    // 50 characters.
    const QString glue = district < 100 ? QStringLiteral(" р-н, ") : QStringLiteral(", ");
    return QString(cutRight(districtName) + glue + institutionName).left(50);
}

ReportEntry::ReportEntry(QString programFolder, EntryChoice choice, QString globTemp)
    : m_globTemp(std::move(globTemp)), m_session(std::move(programFolder), std::move(choice))
{
}

ReportEntry::~ReportEntry() = default;

QString ReportEntry::title() const
{
    return entryTitle(m_session.choice().district, m_session.choice().districtName,
                      m_session.choice().institutionName);
}

bool ReportEntry::relock()
{
    return m_session.lock();
}

ReportEntry::Load ReportEntry::loadReport()
{
    // State is cleared before locking, so a refused load leaves nothing of the previous choice in
    // memory.
    m_session.clear();
    m_report.clear();
    if (!m_session.lock())
        return Load::Refused;
    // On a read failure the lock taken above is given back; an empty table queue keeps the lock.
    if (!readReport()) {
        m_session.release();
        return Load::Refused;
    }
    if (m_session.tables().empty()) {
        message(QStringLiteral("В таблице нет строк обратитесь к разработчику"));
        return Load::NoRows;
    }
    return loadTable(0) ? Load::Loaded : Load::NoRows;
}

bool ReportEntry::readReport()
{
    try {
        m_session.readTables();
        m_report = m_session.store().load(m_session.choice().institution);
    } catch (const FileError& e) {
        reportFileError(e);
        return false;
    }
    return true;
}

ReportEntry::Load ReportEntry::switchTo(const EntryChoice& choice)
{
    m_session.reopen(choice);
    // Unsaved changes of the previous choice are not asked about here: the mark is cleared before
    // loading.
    m_changed = false;
    return loadReport();
}

bool ReportEntry::loadTable(int index)
{
    if (!m_session.chooseTable(index))
        return false;
    fillGridValues();
    // Rule-data problems of the table's checks and of its calculations are shown together each
    // time a table is loaded.
    showProblems(ruleDataProblems(m_session.layout().rules, table().SM) + m_session.layout().rash.problems);
    // A report with nothing stored and with calculations starts with interactive checks off;
    // silentCheck turns them on at the first failing row.
    if (m_report.empty() && !m_session.layout().rash.rules.empty())
        m_checksOff = true;
    silentCheck();
    return true;
}

// Each grid row takes its stored values; a stored row of this table whose record named
// another table takes this table's code, and the next save writes it so.
void ReportEntry::fillGridValues()
{
    for (QT& row : m_session.layout().rows) {
        dict::QSU* q = findReportRow(m_report, row.UNICODSTR);
        if (!q)
            continue;
        // Only the first StoredColumns values are taken from the record.
        std::copy_n(q->DATA.begin(), StoredColumns, row.DATA.begin());
        row.ERROR = q->ERROR;
        q->CODTABL = table().CODTABL;
    }
}

void ReportEntry::silentCheck()
{
    for (int i = 0; i < int(m_session.layout().rows.size()); ++i) {
        // Every row is checked silently, so the ERROR marks follow the loaded values without any
        // message.
        if (checkRow(m_session.layout().rows[i], m_session.layout().rules, table().SM, table().A, true)
                .failed) {
            m_session.layout().rows[i].ERROR = QStringLiteral("?");
            m_checksOff = false;
        } else {
            m_session.layout().rows[i].ERROR.clear();
        }
    }
}

void ReportEntry::showProblems(const QStringList& problems) const
{
    Diagnostics d;
    for (const QString& p : problems)
        d.add(p);
    showDiagnostics(d);
}

bool ReportEntry::gotoTable(int index)
{
    if (index < 0 || index >= int(m_session.tables().size()))
        return false;
    // The edits of the table being left reach m_report before another table is loaded.
    storeTablRows();
    return loadTable(index);
}

// Sets the change mark when the report changes by it; a merge after mere browsing leaves the
// mark as it was, so that closing asks only when there is something to save.
void ReportEntry::storeTablRows()
{
    for (const QT& row : m_session.layout().rows) {
        dict::QSU* q = findReportRow(m_report, row.UNICODSTR);
        // A row that storedValuesZero reports is not kept: an existing record is removed and none
        // is added.
        if (row.storedValuesZero()) {
            if (q) {
                // q points into m_report, so q - data() is its index.
                m_report.erase(m_report.begin() + (q - m_report.data()));
                m_changed = true;
            }
            continue;
        }
        if (!q) {
            dict::QSU n;
            n.UNICODSTR = row.UNICODSTR;
            n.CODTABL = table().CODTABL;
            // Inserting at the lower bound keeps m_report sorted for findReportRow.
            auto at = std::lower_bound(m_report.begin(), m_report.end(), row.UNICODSTR,
                                       [](const dict::QSU& e, int v) { return e.UNICODSTR < v; });
            q = &*m_report.insert(at, n);
            m_changed = true;
        }
        if (!std::equal(row.DATA.begin(), row.DATA.begin() + StoredColumns, q->DATA.begin())) {
            std::copy_n(row.DATA.begin(), StoredColumns, q->DATA.begin());
            m_changed = true;
        }
        // The ERROR mark is copied without touching the change mark.
        q->ERROR = row.ERROR;
    }
}

int ReportEntry::saveSingleTable()
{
    storeTablRows();
    // With one table only that table is written; a failure propagates to saveOtchet's handler.
    m_session.store().saveTable(m_session.choice().institution, m_session.choice().district, table().CODTABL,
                                m_session.layout().rows);
    return 0;
}

bool ReportEntry::saveOtchet(Progress* progress)
{
    try {
        if (m_session.tables().size() == 1) {
            saveSingleTable();
        } else {
            storeTablRows();
            // added is the store's count of written records, shown against the in-memory record
            // count.
            const int added = m_session.store().saveWhole(m_session.choice().institution,
                                                          m_session.choice().district, m_report, progress);
            m_changed = false;
            message(QStringLiteral("Сохранено ") + QString::number(added) + QStringLiteral(" записей из ") +
                    QString::number(m_report.size()));
        }
    } catch (const std::exception& e) {
        // Any exception leaves m_changed set, so closing will ask again.
        showSaveFailure(QStringLiteral("Отчет не сохранен: в базе остался прежний отчет."), failureDetail(e));
        return false;
    }
    m_changed = false;
    message(QStringLiteral("ЗАПИСАНО ."));
    return true;
}

bool ReportEntry::saveTabl()
{
    storeTablRows();
    try {
        m_session.store().saveTable(m_session.choice().institution, m_session.choice().district,
                                    table().CODTABL, m_session.layout().rows);
    } catch (const std::exception& e) {
        showSaveFailure(QStringLiteral("Таблица не записана: в базе осталась прежняя таблица."),
                        failureDetail(e));
        return false;
    }
    message(QStringLiteral("Данная таблица записана в базу"));
    return true;
}

bool ReportEntry::deleteOtchet(Progress* progress)
{
    // Only the second button, ДА, goes on to delete.
    if (message(QStringLiteral("УДАЛИТЬ ОТЧЕТ ?"), QString(), Icon::Question, QStringLiteral("&НЕТ|&ДА")) !=
        2)
        return false;
    // Counted before deletion, for the closing message.
    const int inMemory = int(m_report.size());
    int deleted = 0;
    try {
        deleted = m_session.store().deleteReport(m_session.choice().institution, progress);
    } catch (const std::exception& e) {
        showSaveFailure(QStringLiteral("Отчет не удален."), failureDetail(e));
        return false;
    }
    m_report.clear();
    m_session.clear();
    m_changed = false;
    message(QStringLiteral("Удалено ") + QString::number(deleted) + QStringLiteral(" записей из ") +
            QString::number(inMemory));
    m_session.release();
    return true;
}

bool ReportEntry::clearTabl()
{
    const QString q = QStringLiteral("Очистить таблицу ") + table().CODTABL.toPlain() + QStringLiteral("?");
    if (message(q, QString(), Icon::Question, QStringLiteral("&Нет|&Да")) != 2)
        return false;
    const Decimal code = table().CODTABL;
    // Only the in-memory report loses this table's records; nothing is written here.
    m_report.erase(std::remove_if(m_report.begin(), m_report.end(),
                                  [&](const dict::QSU& r) { return r.CODTABL == code; }),
                   m_report.end());
    // Reloading the same table refills the grid from the reduced report and reruns the silent
    // checks.
    loadTable(m_session.currentTable());
    return true;
}

void ReportEntry::calcTabl()
{
    // The results go into the grid and are then merged into m_report; the problems shown are the
    // overflow messages.
    showProblems(entry::calcTabl(m_session.layout().rows, m_session.layout().rash.rules, table().A));
    storeTablRows();
}

bool ReportEntry::closeEntry()
{
    // Asks only when something changed. Да (button 1) saves, and a failed save keeps the entry
    // open with the lock held.
    if (m_changed &&
        message(QStringLiteral("СОХРАНИТЬ  ОТЧЕТ ?"), QString(), Icon::Question,
                QStringLiteral("&Да|&Нет")) == 1 &&
        !saveOtchet())
        return false;
    m_session.release();
    return true;
}

bool ReportEntry::leaveReport()
{
    // Unlike closeEntry, this asks whatever the change mark says.
    if (message(QStringLiteral("Сохранить отчет ?"), QString(), Icon::Question, QStringLiteral("&Да|&Нет")) ==
            1 &&
        !saveOtchet())
        return false;
    m_session.release();
    return true;
}

void ReportEntry::setValue(int row, int column, Decimal value)
{
    // column is 1-based here, unlike the DATA index.
    if (row < 0 || row >= int(m_session.layout().rows.size()) || column < 1 || column > GridColumns)
        return;
    m_session.layout().rows[row].DATA[column - 1] = value;
    m_changed = true;
}

RowCheck ReportEntry::checkGridRow(int row, bool silent)
{
    if (row < 0 || row >= int(m_session.layout().rows.size()))
        return {};
    return checkRow(m_session.layout().rows[row], m_session.layout().rules, table().SM, table().A, silent);
}

RowCheck ReportEntry::checkRowControls(int row)
{
    // With checks off, no check runs and the row's ERROR mark is left alone.
    if (m_checksOff || row < 0 || row >= int(m_session.layout().rows.size()))
        return {};
    RowCheck check = checkGridRow(row, false);
    m_session.layout().rows[row].ERROR = check.failed ? QStringLiteral("?") : QString();
    if (!check.message.isEmpty())
        message(check.text(), QString(), Icon::Warning);
    return check;
}

RowCheck ReportEntry::putRow(int row, const std::array<Decimal, GridColumns>& values, bool checks)
{
    if (row < 0 || row >= int(m_session.layout().rows.size()))
        return {};
    QT& r = m_session.layout().rows[row];
    // Whole arrays are compared, so writing the same values does not mark the report changed.
    if (r.DATA != values)
        m_changed = true;
    r.DATA = values;
    return checks ? checkRowControls(row) : RowCheck();
}

int ReportEntry::findRowByText(const QString& text, int from) const
{
    if (text.isEmpty() || m_session.layout().rows.empty())
        return -1;
    QString variant;
    const QChar first = text.at(0);
    // For a Cyrillic first letter the search also tries it with the case flipped, so "Итого" also
    // finds "итого"; the variant keeps at most 44 further characters.
    if (first.script() == QChar::Script_Cyrillic && first.isLetter())
        variant = (first.isUpper() ? first.toLower() : first.toUpper()) + text.mid(1, 44);
    const int n = int(m_session.layout().rows.size());
    auto matches = [&](int i) {
        const QString name = cutRight(m_session.layout().rows[i].S);
        return name.contains(text) || (!variant.isEmpty() && name.contains(variant));
    };
    // The search wraps: rows after from first, then from the top up to from itself; from -1
    // searches from the first row only once.
    for (int i = from + 1; i < n; ++i)
        if (matches(i))
            return i;
    for (int i = 0; i <= std::min(from, n - 1); ++i)
        if (matches(i))
            return i;
    return -1;
}

int ReportEntry::findRowByCode(const QString& code) const
{
    // Both codes are trimmed and compared exactly; the first matching row wins.
    const QString typed = code.trimmed();
    for (int i = 0; i < int(m_session.layout().rows.size()); ++i)
        if (m_session.layout().rows[i].CODSTR.trimmed() == typed)
            return i;
    return -1;
}

int ReportEntry::findTable(Decimal code) const
{
    // Index into the session's table queue, or -1 when the code is not there.
    for (int i = 0; i < int(m_session.tables().size()); ++i)
        if (m_session.tables()[i].CODTABL == code)
            return i;
    return -1;
}

} // namespace entry
