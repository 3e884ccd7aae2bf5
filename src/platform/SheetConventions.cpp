/*
 * Wraps a Spreadsheet session so that no output handles its exceptions. open builds the session
 * from a template; every write goes through run, which catches SpreadsheetError, keeps the first
 * message and drops the session so later writes do nothing. finish closes the workbook and shows
 * one closing or one error message; m_reported keeps an error shown by open from being shown again
 * by finish.
 */
#include "platform/SheetConventions.h"

#include "platform/FieldText.h"
#include "platform/Messages.h"
#include "platform/Spreadsheet.h"

namespace platform {

QString selectCommand(int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    return QStringLiteral("[SELECT(\"R%1C%2:R%3C%4\")]")
        .arg(firstRow)
        .arg(firstColumn)
        .arg(lastRow)
        .arg(lastColumn);
}

SheetExport::SheetExport(const QString& programDir, const QString& globTemp)
    : m_programDir(programDir), m_globTemp(globTemp)
{
}

SheetExport::~SheetExport() = default;

bool SheetExport::open(const QString& stem, const QString& templ)
{
    // Clearing the state lets the same SheetExport be opened again.
    m_session.reset();
    m_error.clear();
    m_reported = false;
    QString name = templ;
    try {
        // On success OpenExcelTemplate hands back the working copy's base path in `name`.
        m_session = OpenExcelTemplate(stem, name, m_programDir, m_globTemp);
        m_workingCopy = name;
    } catch (const SpreadsheetError& e) {
        fail(e.message());
        // The error is shown here; m_reported makes finish return false without a second box.
        message(QStringLiteral("Выгрузка в Excel не выполнена.|") + m_error, QStringLiteral("Excel"),
                Icon::Critical);
        m_reported = true;
    }
    return isOpen();
}

// Every step after a failure is skipped: the first failure is the one the user is told.
template <typename Step> void SheetExport::run(Step step)
{
    if (!m_session)
        return;
    try {
        step(*m_session);
    } catch (const SpreadsheetError& e) {
        fail(e.message());
    }
}

void SheetExport::fail(const QString& reason)
{
    if (m_error.isEmpty())
        m_error = reason;
    // Destroying an unclosed Spreadsheet removes its working copy.
    m_session.reset(); // drops the unfinished working copy
}

void SheetExport::text(int row, int column, const QString& value)
{
    poke(row, column, cutRight(value));
}

void SheetExport::number(int row, int column, Decimal value, int places, SheetZeros zeros)
{
    // A skipped zero leaves the cell as the template has it.
    if (value.isZero() && zeros == SheetZeros::Skip)
        return;
    poke(row, column, value.toSheet(places));
}

void SheetExport::number(int row, int column, double value, int places, SheetZeros zeros)
{
    if (value == 0.0 && zeros == SheetZeros::Skip)
        return;
    poke(row, column, sheetNumber(value, places));
}

void SheetExport::poke(int row, int column, const QString& value)
{
    run([&](Spreadsheet& s) { s.poke(row, column, value); });
}

void SheetExport::command(const QString& command)
{
    run([&](Spreadsheet& s) { s.execute(command); });
}

void SheetExport::frame(int firstRow, int lastRow, int lastColumn, const QStringList& borders)
{
    // Frames always start at column 1.
    command(selectCommand(firstRow, 1, lastRow, lastColumn));
    for (const QString& b : borders)
        command(b);
}

void SheetExport::frameHeader(int lastColumn, const QStringList& borders)
{
    frame(SheetHeaderRow, SheetHeaderRow + 1, lastColumn, borders);
}

bool SheetExport::finish()
{
    // After a failed open, or a second finish, this returns false with no message.
    if (m_reported)
        return false;
    // A failing close is caught by run like any other step and leaves the session dropped.
    run([](Spreadsheet& s) { s.close(); });
    m_reported = true;
    // No error but no session means open was never called or never succeeded.
    if (!m_error.isEmpty() || !m_session) {
        message(QStringLiteral("Выгрузка в Excel не выполнена.|") +
                    (m_error.isEmpty() ? QStringLiteral("Рабочая копия не открыта.") : m_error),
                QStringLiteral("Excel"), Icon::Critical);
        return false;
    }
    // The session is closed here, so destroying it keeps the written copy.
    m_session.reset();
    message(QStringLiteral("Выгрузка в Excel завершена"));
    return true;
}

} // namespace platform
