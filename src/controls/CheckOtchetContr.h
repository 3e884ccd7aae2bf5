#pragma once
// `CheckOtchetContr`: the intra-form controls over many reports at once. For the marked forms
// of the working year it checks one institution, every institution of a list, one district's
// sum, every district's sum or the sum of the whole region, and gathers every error in one
// list (`QS1`). The export and the import call it with their own forms; for an import the
// reports are read from the exchange files themselves, as the import will write them.
//
// The run (runBatchControls) is logic only: it opens its own table handles, so it may run on
// a worker thread; it looks at the Progress between reports and stops when asked.

#include "controls/ControlEngine.h"
#include "data/Reports.h"
#include "data/Settings.h"
#include "data/YearFiles.h"
#include "platform/Decimal.h"
#include "platform/Diagnostics.h"
#include "platform/PrintDocument.h"
#include "platform/PrintMeasure.h"
#include "platform/Progress.h"
#include "platform/Table.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

class QWidget;

namespace controls::batch {

// One form of the forms list (`QF`).
struct QF
{
    platform::Decimal COD;
    int MARK = 0; // checked when not 0
    QString NAME;
    QString PATH; // the exchange file of the form (import only)
};

// One institution, or one district (CODUCH 0), of the institutions list (`QU`).
struct QU
{
    int CODUCH = 0;
    int CODREG = 0;
    QString NAME;
};

// One row of a report summed by row id (`QSUM`): the row list a control runs over.
struct QSUM
{
    int UNSTR = 0;
    platform::Decimal CODTAB;
    platform::Decimal DATA[30];
};

// One error found (`QS1`).
struct QS1
{
    QString COD;    // error code, 12 characters
    int CODUCH = 0; // institution, or the district in the district-slice mode; 0 = none
    QString UCH;    // its name, 50 characters
    platform::Decimal CODFORM;
    platform::Decimal OTKL; // deviation
    QString S;              // the error text, 500 characters
    int CODREG = 0;         // district of the institution
};

inline constexpr int CodeLength = 12;
inline constexpr int NameLength = 50;
inline constexpr int TextLength = 500;
inline constexpr int LastForm = 800; // forms above it are not controlled here

// Modes of the window (`?OPTION1`).
enum Mode {
    OneInstitution = 1, // "ВЫБОР   ЛПУ"
    InstitutionSlice,   // "Разрез ЛПУ": every institution of the list, each by itself
    OneDistrict,        // "1 Район сводом ": one district as one sum
    DistrictSlice,      // "Разрез  районы": every district, each as one sum
    WholeRegion,        // "СВОД": the whole region as one sum
};

// The rows of one report summed by row id, in row-id order. Each row keeps the table code of
// its first record. Sums are exact: a sum beyond the range of a value throws
// platform::DecimalOverflow.
class RowSums
{
public:
    RowSums();
    void add(int row, platform::Decimal table, const platform::Decimal* values, int count);
    void add(const dict::otchet& record) { add(record.UNICODSTR, record.CODTAB, record.DATA, 30); }
    // Whether a record of the row was added since the sums were last emptied.
    bool has(int row) const;
    bool empty() const { return m_rows.empty(); }
    std::size_t size() const { return m_rows.size(); }
    // The rows in row-id order; the sums are emptied.
    std::vector<QSUM> take();
    void clear();

private:
    std::vector<QSUM> m_rows;  // in the order of their first record
    std::vector<int> m_index;  // row id + 32768 -> position in m_rows + 1, 0 = none
    std::vector<int> m_filled; // the slots of m_index in use
};

// What an exchange file holds for the controls: the reports the import will write from it.
enum class FileReports {
    EveryInstitution, // each institution of the file by itself, institution 0 left out
    Target,           // only the records of the target institution
    Sum,              // every record of the file summed into the target's report
};

struct CheckRequest
{
    int mode = InstitutionSlice;
    std::vector<QF> forms;    // the entries with a mark are checked, in code order
    std::vector<QU> subjects; // mode 2: the institutions; mode 4: the districts
    QU chosen;                // mode 1: the institution; mode 3: the district (CODREG)

    bool exchangeFiles = false; // the reports come from the forms' PATH, not the year's files
    FileReports fileReports = FileReports::EveryInstitution;
    QU target;                    // Target and Sum: whose report it is
    std::map<int, QString> names; // EveryInstitution: institution names by code (`boln`)
    // The checks of the exchange files by the import's scan, by PATH: a file that is as it was
    // then is not checked again.
    std::map<QString, platform::ForeignVerdict> verdicts;
};

struct CheckRun
{
    std::vector<QS1> errors; // in the order found
    QStringList unreadable;  // one message per form whose reports could not be read
    QStringList notes;       // forms with no report-data file yet
    bool cancelled = false;
    // Errors found, or reports that could not be checked: never to be taken for a clean run.
    bool failed() const { return !errors.empty() || !unreadable.isEmpty(); }
};

// The forms of the working year that the window lists: every `forma` record with a code up to
// 800, in code order, without the forms switched off in the installation's `Form1`. A
// missing `Form1` switches nothing off. Throws platform::FileError for `forma`.
std::vector<QF> readCheckForms(const QString& programFolder, const YearFiles& files);

// The tables of a form (`QST`) from `tabl`, in table-code order. Throws platform::FileError.
dict::FormTables readCheckTables(const YearFiles& files, platform::Decimal form);

// The sums of one institution, one district or the whole region from an open report-data
// file (every record of the file for the region, the stored region and district reports
// included). Throws platform::FileError.
std::vector<QSUM> institutionSums(platform::Table<dict::otchet>& otchet, int institution);
std::vector<QSUM> districtSums(platform::Table<dict::otchet>& otchet, int district);
std::vector<QSUM> regionSums(platform::Table<dict::otchet>& otchet);

// Checks every marked form of the request over the year's files. Messages of the rule data go
// to `diagnostics`; the institution or district being checked goes to the progress text.
CheckRun runBatchControls(const YearFiles& files, const CheckRequest& request, platform::Progress& progress,
                          platform::Diagnostics& diagnostics);

// A district's name as the window shows it: " р-н" after a district (code below 100), "г. "
// before a city (100 to 199), plain from 200 on.
QString districtDisplayName(int code, const QString& name);

// The result list's order: by institution name; then, when `withDistrict`, the district's name
// (`region1` by QS1:CODREG) and a blank in front of each institution's name.
void arrangeErrors(std::vector<QS1>& errors, bool withDistrict, const std::map<int, QString>& districts);

// The text file of the result, line by line (at most 255 characters each).
QStringList controlTextLines(const std::vector<QS1>& errors, int year, const QString& district,
                             const QString& institution);
// "cont" + the day of the month + hhmmss + ".txt".
QString controlTextFileName(const QDateTime& at);
// Writes the lines as "export/<name>" of the program folder, the folder made when missing, and
// returns the file's path. Throws platform::FileError.
QString writeControlTextFile(const QString& programFolder, const QStringList& lines, const QDateTime& at);

// The printout: "Внутриформенные контроли", then per error its code (5 characters), the
// institution (30), the deviation (10) and the full text.
platform::PrintDocument composeBatchErrors(const std::vector<QS1>& errors,
                                           const platform::TextMeasurer& measurer,
                                           const QDateTime& printedAt);

// ---- the procedure (CheckOtchetContrWindow.cpp) ----------------------------------------

// Interactive: the forms of the working year, the mode and the runs, from the menu and the
// toolbar.
void CheckOtchetContr(const dict::Settings& settings, int year, QWidget* parent = nullptr);

// What a caller's run came to. A cancelled run is never a clean one.
enum class CheckOutcome { NoErrors, Errors, Cancelled };

// Caller mode (export, import): runs the request in mode 2 with a progress window, shows
// the result ("Ошибок нет" or the result window) and tells what it found.
CheckOutcome CheckOtchetContr(const dict::Settings& settings, int year, CheckRequest request,
                              QWidget* parent = nullptr);

// The institutions a caller's run covers with the all-institutions flag: every institution
// open in the year, of one district or of the whole region, attached villages included.
std::vector<QU> openInstitutions(const dict::Settings& settings, int year, std::optional<int> district);

} // namespace controls::batch
