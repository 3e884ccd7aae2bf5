#pragma once
// What every table output to the spreadsheet does the same way: open the session, poke texts
// and numbers (decimal comma, cut to the output's places, zeros left out or written), frame
// the header and data blocks with the border commands, and end with one message — the
// closing "Выгрузка в Excel завершена" when the working copy was written, else one error
// box that says what failed. No output ever reports success after a failure.
//
//   SheetExport sheet(settings.programFolder, settings.GLOBTEMP);
//   if (!sheet.open(QString(), templ))     // the error box has been shown
//       return;
//   sheet.text(2, 1, tableName);
//   sheet.number(11, 3, value, 2, SheetZeros::Skip);
//   sheet.frame(SheetDataRow, lastRow, lastColumn, {BorderGrid});
//   sheet.finish();

#include "platform/Decimal.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace platform {

class Spreadsheet;

enum class SheetZeros { Skip, Write };

constexpr int SheetHeaderRow = 9; // captions; the column numbers go into the row below
constexpr int SheetDataRow = 11;  // data row n goes into sheet row n + 10

inline const QString BorderGrid = QStringLiteral("[BORDER(1,1,1,1)]");
inline const QString BorderFull = QStringLiteral("[BORDER(1,1,1,1,1,0,0,0,0,0,0)]");

// "[SELECT(\"R9C1:R10C5\")]"
QString selectCommand(int firstRow, int firstColumn, int lastRow, int lastColumn);

class SheetExport
{
public:
    // `globTemp`: the settings' temporary folder, where the working copy goes.
    explicit SheetExport(const QString& programDir = QString(), const QString& globTemp = QString());
    ~SheetExport();
    SheetExport(const SheetExport&) = delete;
    SheetExport& operator=(const SheetExport&) = delete;

    // Opens the template (see OpenExcelTemplate). False after the error box when no session
    // could be opened; the caller then stops.
    bool open(const QString& stem, const QString& templ);
    bool isOpen() const { return m_session != nullptr; }

    // A text with its trailing blanks cut (an empty one empties the cell).
    void text(int row, int column, const QString& value);
    // A number in the spreadsheet form, cut to `places`; a zero is written only with Write.
    void number(int row, int column, Decimal value, int places, SheetZeros zeros);
    void number(int row, int column, double value, int places, SheetZeros zeros);
    // A text as it is, for the outputs that build their own cell texts.
    void poke(int row, int column, const QString& value);
    // Selects rows firstRow..lastRow, columns 1..lastColumn, and sends each border command.
    void frame(int firstRow, int lastRow, int lastColumn, const QStringList& borders);
    // The header block: rows 9 and 10.
    void frameHeader(int lastColumn, const QStringList& borders);
    void command(const QString& command);

    // Writes and shows the working copy, then shows the closing message; on any failure since
    // open() it shows the error instead. Returns whether the export succeeded.
    bool finish();

    // The working copy's full path without extension (the template name handed back).
    QString workingCopy() const { return m_workingCopy; }

private:
    template <typename Step> void run(Step step);
    void fail(const QString& reason);

    QString m_programDir;
    QString m_globTemp;
    std::unique_ptr<Spreadsheet> m_session;
    QString m_workingCopy;
    QString m_error;
    bool m_reported = false;
};

} // namespace platform
