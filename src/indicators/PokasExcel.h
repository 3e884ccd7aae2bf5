#pragma once
// The spreadsheet output of indicator results: one workbook per result ("Excel" in the
// result window), or in the batches several results one below the other in one workbook.
//
//   PokasSheet sheet(programFolder, zeros, /*append*/ true);
//   for (...) sheet.put(result, skipEmpty);   // the first opens the workbook
//   sheet.finish();                           // "Выгрузка в Excel завершена"

#include "indicators/PokasRun.h"
#include "platform/SheetConventions.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace indicators {

// Starts a program without waiting: (program, arguments, working folder).
using StartProgram = std::function<bool(const QString&, const QStringList&, const QString&)>;

// The installation's spreadsheet clean-up program: the path set in "kelvaro.INI"
// ([Excel] del_xl), relative to the program folder; empty when none is set.
QString delXlProgram(const QString& programFolder);
// Starts it, when one is set, with no arguments and without waiting; never through a shell
// or the search path.
void startDelXl(const QString& programFolder, const StartProgram& start);

// The template of a result: "ras.xls" for a series, two years or an indicator without a
// template of its own, else its own.
QString pokasTemplate(const PokasResult& result);

class PokasSheet
{
public:
    // `globTemp`: the settings' temporary folder, where the workbook is written.
    PokasSheet(const QString& programFolder, bool zeros, bool append, StartProgram start = {},
               const QString& globTemp = {});

    // The first result opens the workbook (`ExportQtabToExcel`); in append mode each later
    // one goes below the one before (`AppendQtabToExcel`). False when no workbook could be
    // opened (the user has been told).
    bool put(const PokasResult& result, bool skipEmptyRows = false);
    // Closes the workbook: the closing message, or what failed.
    bool finish();

    int nextRow() const { return m_offset + 1; } // where an appended result starts

private:
    bool exportFirst(const PokasResult& r, const std::vector<const QTAB*>& rows);
    void appendNext(const PokasResult& r, const std::vector<const QTAB*>& rows);
    void writeRows(const PokasResult& r, const std::vector<const QTAB*>& rows, int firstRow, bool rowTitle);
    void writeHeader(const PokasResult& r, const QString& templ);

    QString m_programFolder;
    bool m_zeros;
    bool m_append;
    StartProgram m_start;
    platform::SheetExport m_sheet;
    int m_count = 0;  // results written
    int m_offset = 0; // the row before the next appended result
};

// The batch output of the runs: results in append mode into one workbook.
class PokasSheetBatch : public PokasBatchOutput
{
public:
    PokasSheetBatch(const QString& programFolder, bool zeros, StartProgram start = {},
                    const QString& globTemp = {});
    void put(const PokasResult& result, bool skipEmptyRows) override;
    void finish() override;

private:
    PokasSheet m_sheet;
    bool m_failed = false;
};

} // namespace indicators
