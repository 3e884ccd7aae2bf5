#pragma once
// The consolidated report (`ViewSwod`) without its window: the sums of a form over what the
// choice handed over, the form's tables, the rows of the current table with their sums, the
// list columns, the deviation from the previous year and the spreadsheet sheet.
//
// File errors are shown where a step gives up (platform::reportFileError); a step that failed
// never shows its success text.

#include "data/Report.h"
#include "data/Reports.h"
#include "data/YearFiles.h"
#include "svod/RankTable.h"
#include "svod/SwodChoice.h"
#include "svod/SwodSums.h"

#include <QString>
#include <optional>
#include <vector>

namespace svod {

// One row of the current table (queue `QT`), in row-position order.
struct QT
{
    QString CODSTR; // row code
    QString ERROR;  // the sum's error mark
    QString S;      // row name
    QString POL;    // `STR:POL` without trailing blanks, a blank and `STR:CODMKB`
    std::array<platform::Decimal, SwodColumns> DATA{};
    int UNICODSTR = 0;
    int NUMBER = 0;
    platform::Decimal RANG; // the value handed to the rank table (`rangSource`)
};
using SwodRows = std::vector<QT>;

// One column of the list.
struct SwodColumn
{
    QString caption; // the list header ("Nстр.", "4 всего")
    int width = 0;   // in dialog units of the list format
    QString picture; // display picture
    QString name;    // value columns: `GRA:NAME` (22), kept for the rank table
    int number = 0;  // value columns: `GRA:COD`
};

// The list of a table: the row code, the error mark, the row name, `QT:POL`, then one column
// per value column (at most 30).
struct SwodListFormat
{
    std::vector<SwodColumn> columns;
    QString text; // the format as the list control of the system writes it
    static constexpr int Descriptive = 4;
};

// `BuildSwodFormat` from the table's columns (`grafa` of the table in column order). In
// deviation mode a value column of kind 0 gets the signed picture.
SwodListFormat BuildSwodFormat(const std::vector<dict::grafa>& columns, const dict::QST& table,
                               bool deviation);
// A stored list format (`SAP:SS`) gives the widths and captions of the built columns where
// it parses into the same number of columns; otherwise it gives nothing. Returns whether it
// was taken.
bool applyStoredFormat(SwodListFormat& format, const QString& stored);

// " (отклонение от <year - 1> г.)", appended wherever the title goes in deviation mode.
QString deviationSuffix(int year);

class SwodView
{
public:
    // `globTemp`: the settings' temporary folder, where the spreadsheet output goes.
    SwodView(QString programFolder, SwodHandOff handOff, QString globTemp = {});

    // Tables, sums and the first table. False when nothing can be shown (shown already):
    // the form has no tables, or a file could not be read.
    bool open(platform::Progress* progress = nullptr);

    // Tables.
    const dict::FormTables& tables() const { return m_tables; }
    int current() const { return m_current; }
    const dict::QST& table() const { return m_tables.at(m_current); }
    bool hasPrevious() const { return m_current > 0; }
    bool hasNext() const { return m_current + 1 < int(m_tables.size()); }
    void showTable(int index); // loads its rows and columns
    QString header() const;    // table code, a blank, table name (`?TEXT1`)

    // "только заполненные строки".
    void setOnlyFilled(bool on);
    bool onlyFilled() const { return m_onlyFilled; }
    // "Выгружать нули".
    void setZeros(bool on) { m_zeros = on; }
    bool zeros() const { return m_zeros; }

    // The current table.
    const SwodRows& rows() const { return m_rows; }
    const SwodListFormat& format() const { return m_format; }
    // The table had no row in `stroka` ("В таблице нет строк обратитесь к разработчику").
    bool noRows() const { return m_noRows; }

    // "Отклонение": once per window. Afterwards `note()` says what was subtracted.
    void computeDeviation();
    bool deviation() const { return m_deviation; }
    const QString& note() const { return m_note; }

    // "  Excel   ": the current table into the spreadsheet; false when it failed (shown).
    bool exportExcel();

    // "Ранг" over list column `column` (0-based; the values start at
    // SwodListFormat::Descriptive): every row's `QT:RANG` takes its value there, and the rank
    // table gets the rows with their codes and names. Nothing for another column.
    std::optional<RangSource> rangSource(int column);

    // The title as every output shows it: the caller's, with the deviation's suffix.
    QString outputTitle() const;
    const QString& title() const { return m_handOff.title; }
    const SwodHandOff& handOff() const { return m_handOff; }
    const QString& programFolder() const { return m_programFolder; }
    const QString& globTemp() const { return m_globTemp; }
    const YearFiles& files() const { return m_files; }
    const SwodSums& sums() const { return m_sums; }
    // The sums as the report printer and the control read report rows.
    dict::ReportRows reportRows() const;
    QString caption() const; // form code, a blank, form name

private:
    SwodScope scope() const;
    void loadRows();

    QString m_programFolder;
    QString m_globTemp;
    SwodHandOff m_handOff;
    YearFiles m_files;
    dict::FormTables m_tables;
    SwodSums m_sums;
    int m_current = 0;
    SwodRows m_rows;
    std::vector<dict::stroka> m_source; // the rows as `stroka` holds them, beside m_rows
    std::vector<dict::grafa> m_grafa;   // every column of the current table
    SwodListFormat m_format;
    bool m_onlyFilled = false;
    bool m_zeros = false;
    bool m_deviation = false;
    bool m_noRows = false;
    QString m_note;
};

} // namespace svod
