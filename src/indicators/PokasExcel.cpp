/*
 * Writes indicator results into a spreadsheet through platform::SheetExport. PokasSheet::put first
 * filters the rows with rowsToWrite. The first call, and every call when not appending, goes
 * through exportFirst, which starts the clean-up program, opens the template and writes the
 * titles, header and rows; outside append mode it also draws the frames and finishes the sheet
 * itself. In append mode exportFirst only records m_offset, and each later result goes through
 * appendNext below the previous one, leaving one blank row between them. PokasSheetBatch stops
 * passing results on after the first put that fails.
 */
#include "indicators/PokasExcel.h"

#include "platform/IniStore.h"
#include "platform/Launcher.h"

#include <QDir>

namespace indicators {

namespace {

const QString CommonTemplate = QStringLiteral("ras.xls");

// Breakdowns not listed here, such as Kinds and LegalEntities, get an empty heading.
QString firstColumnHeading(Breakdown b)
{
    switch (b) {
    case Breakdown::Districts:
        return QStringLiteral("Район");
    case Breakdown::Rows:
        return QStringLiteral("Название");
    case Breakdown::Institutions:
        return QStringLiteral("Учреждение");
    default:
        return QString();
    }
}

// The rows a result writes: in a batch with "Пустые в Excel не выгружать", the rows whose
// cells are all blank or zero are left out, all but the last row.
std::vector<const QTAB*> rowsToWrite(const PokasResult& r, bool skipEmptyRows)
{
    std::vector<const QTAB*> out;
    // The inner loop stops at the first non-empty cell. The last row is kept even when blank, so
    // skipping never drops every row of a non-empty result. An empty result gives no rows.
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        const QTAB& q = r.rows[i];
        bool empty = true;
        for (int c = 0; c < r.cells() && empty; ++c)
            empty = cellIsEmptyOrZero(q.DATA[c]);
        if (!skipEmptyRows || !empty || i + 1 == r.rows.size())
            out.push_back(&q);
    }
    return out;
}

} // namespace

QString delXlProgram(const QString& programFolder)
{
    const platform::IniStore ini(QDir(programFolder).filePath(QStringLiteral("kelvaro.INI")));
    const QString path = ini.value(QStringLiteral("Excel"), QStringLiteral("del_xl")).toString().trimmed();
    // A relative setting is taken from the program folder; QDir::absoluteFilePath returns an
    // absolute one as it stands.
    return path.isEmpty() ? QString() : QDir(programFolder).absoluteFilePath(path);
}

void startDelXl(const QString& programFolder, const StartProgram& start)
{
    const QString program = delXlProgram(programFolder);
    if (!program.isEmpty())
        start(program, {}, programFolder);
}

QString pokasTemplate(const PokasResult& r)
{
    // The conditional operator binds looser than ||, so any one of the three conditions picks the
    // common template.
    return r.isSeries() || r.twoYears || r.entry.XLS.isEmpty() ? CommonTemplate : r.entry.XLS;
}

PokasSheet::PokasSheet(const QString& programFolder, bool zeros, bool append, StartProgram start,
                       const QString& globTemp)
    : m_programFolder(programFolder), m_zeros(zeros), m_append(append), m_start(std::move(start)),
      m_sheet(programFolder, globTemp)
{
    // Without a caller's starter, programs are started through platform::startProgram.
    if (!m_start)
        m_start = [](const QString& program, const QStringList& arguments, const QString& folder) {
            return platform::startProgram(program, arguments, folder);
        };
}

bool PokasSheet::put(const PokasResult& result, bool skipEmptyRows)
{
    // Rows are skipped only in append mode; a single workbook always shows every row.
    const std::vector<const QTAB*> rows = rowsToWrite(result, m_append && skipEmptyRows);
    // m_count is increased on every call. Outside append mode each result therefore opens and
    // finishes a workbook of its own.
    if (m_count++ == 0 || !m_append)
        return exportFirst(result, rows);
    appendNext(result, rows);
    return true;
}

bool PokasSheet::finish()
{
    if (m_count == 0)
        return false; // nothing was written: no workbook to close
    return m_sheet.finish();
}

void PokasSheet::writeHeader(const PokasResult& r, const QString& templ)
{
    const int n = r.cells();
    const QString heading = firstColumnHeading(r.breakdown);
    // A series header goes on row 10, with one year column per cell from column 3. It is written
    // whatever the template is.
    if (r.isSeries()) {
        m_sheet.text(10, 1, heading);
        m_sheet.text(10, 2, QStringLiteral(" N "));
        for (int i = 0; i < n; ++i)
            m_sheet.text(10, i + 3, QString::number(r.seriesYears[i]) + QStringLiteral("г."));
        return;
    }
    // An indicator's own template keeps its header; only "ras.xls" gets one written here.
    if (templ != CommonTemplate)
        return;
    m_sheet.text(9, 1, heading);
    m_sheet.text(9, 2, QStringLiteral(" N "));
    if (r.twoYears) {
        // Each title takes two columns, 2c+1 for the year before and 2c+2 for the year. For
        // example, c=1 writes columns 3 and 4. With n=5, c runs to 2 only, so an odd last cell
        // gets no heading.
        for (int c = 1; 2 * c <= n; ++c) {
            m_sheet.text(9, 2 * c + 2, r.titles[c - 1]);
            m_sheet.text(10, 2 * c + 2, QString::number(r.year) + QStringLiteral("г."));
            m_sheet.text(9, 2 * c + 1, r.titles[c - 1]);
            m_sheet.text(10, 2 * c + 1, QString::number(r.year - 1) + QStringLiteral("г."));
        }
        return;
    }
    for (int c = 1; c <= n; ++c) {
        m_sheet.text(9, c + 2, r.titles[c - 1]);
        m_sheet.text(10, c + 2, QString::number(c + 2));
    }
}

void PokasSheet::writeRows(const PokasResult& r, const std::vector<const QTAB*>& rows, int firstRow,
                           bool rowTitle)
{
    const int n = r.cells();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QTAB& q = *rows[i];
        const int row = firstRow + int(i);
        m_sheet.text(row, 1, q.REG);
        m_sheet.text(row, 2, q.CODSTR);
        // The row title goes just past the last cell, in column n+3.
        if (rowTitle)
            m_sheet.text(row, n + 3, r.rowTitle);
        for (int c = 1; c <= n; ++c) {
            // A blank cell is written as "0" only when zeros were asked for; otherwise its
            // template cell is left as it is.
            if (!q.DATA[c - 1].trimmed().isEmpty())
                m_sheet.text(row, c + 2, q.DATA[c - 1]);
            else if (m_zeros)
                m_sheet.text(row, c + 2, QStringLiteral("0"));
        }
    }
}

bool PokasSheet::exportFirst(const PokasResult& r, const std::vector<const QTAB*>& rows)
{
    // The clean-up program is started before the workbook is opened, and its run is not waited
    // for.
    startDelXl(m_programFolder, m_start);
    const QString templ = pokasTemplate(r);
    if (!m_sheet.open(QString(), templ))
        return false;
    writeHeader(r, templ);
    m_sheet.text(1, 1, r.entry.NAME);
    m_sheet.text(2, 1, QString::number(r.year) + QStringLiteral(" год.") + r.selectionTitle);
    m_sheet.text(3, 1, r.chosenRow.NAME);
    // Written after writeHeader, so for districts this replaces the "Район" heading at row 9.
    if (r.breakdown == Breakdown::Districts)
        m_sheet.text(9, 1, QStringLiteral("Районы"));
    writeRows(r, rows, platform::SheetDataRow, !r.rowTitle.isEmpty());
    const int n = r.cells();
    // In append mode the workbook stays open without frames. m_offset is the row just after the
    // last written data row; that row stays blank, and appendNext starts one row below it.
    if (m_append) {
        m_offset = int(rows.size()) + platform::SheetDataRow;
        return true;
    }
    // The header frame is drawn only where this code wrote the header: the common template, or two
    // years.
    if (templ == CommonTemplate || r.twoYears)
        m_sheet.frameHeader(n + 2, {platform::BorderGrid});
    m_sheet.frame(platform::SheetDataRow, int(rows.size()) + platform::SheetDataRow - 1, n + 2,
                  {platform::BorderGrid});
    return m_sheet.finish();
}

void PokasSheet::appendNext(const PokasResult& r, const std::vector<const QTAB*>& rows)
{
    // Appended results always carry their row title so they can be told apart. m_offset moves past
    // the rows plus one blank row.
    writeRows(r, rows, m_offset + 1, true);
    m_offset += int(rows.size()) + 1;
}

PokasSheetBatch::PokasSheetBatch(const QString& programFolder, bool zeros, StartProgram start,
                                 const QString& globTemp)
    : m_sheet(programFolder, zeros, true, std::move(start), globTemp)
{
}

void PokasSheetBatch::put(const PokasResult& result, bool skipEmptyRows)
{
    // After a failed put, the later results and the closing of the workbook are skipped.
    if (!m_failed)
        m_failed = !m_sheet.put(result, skipEmptyRows);
}

void PokasSheetBatch::finish()
{
    if (!m_failed)
        m_sheet.finish();
}

} // namespace indicators
