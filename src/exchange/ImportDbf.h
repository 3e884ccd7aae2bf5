#pragma once
// Loading the DBF output of the invoicing program into the report of one institution.
//
// A file holds the rows of one form; its year is in its name ("otchet2019.dbf"). Rows are
// checked before anything is written: a field that is not a plain number, a form code
// outside 1..999, a row number beyond the row field, a value too big for its field reject
// the row, and every rejected row is listed with its reason. Each file is then written in
// one transaction: the old report (when the user agreed to replace it) goes and the new
// rows come in together, or nothing changes.
//
// The questions are asked once per report (institution, form and year) for as long as the
// session lives: after "&Да" the later files of the report are added to the fresh report,
// after "&Нет" they are skipped. The past-year password is asked once per year.

#include "data/Reports.h"
#include "data/Settings.h"
#include "data/YearFiles.h"
#include "platform/Decimal.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

class QWidget;

namespace platform {
class Progress;
}

namespace exchange {

// The two layouts of the invoicing program's files, told apart by their field names.
enum class DbfLayout {
    Unreadable = 0,
    Columns30 = 1, // FORMA, NUMBSTR, COL1..COL30
    Columns25 = 3, // FORMA, NUMBSTR, COL1..COL25
};
int columnsOf(DbfLayout layout); // 30, 25, 0

// One line of the file list (`QP`).
struct DbfFileEntry
{
    bool mark = false;
    int year = 0;
    QString name;    // the file's own name
    int imp1or3 = 0; // 1 loaded as a 30-column file, 3 as a 25-column one, 0 not loaded
    int loaded = 0;  // rows added
    int form = 0;
    QString formName;
    QString path; // full path
};

// The folders offered for the files: the two exchange folders of the settings when not
// blank, then "import" and "temp1" of the program folder.
QStringList dbfFolderList(const QString& programFolder, const QString& s1, const QString& s2);
// A folder as typed (Windows separators, relative to the program folder) as a path here,
// with a trailing "/".
QString dbfFolderPath(const QString& programFolder, const QString& typed);

// The four characters before the first "." of the name, when they are digits; else the
// working year.
int yearOfDbfName(const QString& name, int workingYear);
// The "*.dbf" files of the folder (any case), by name, each with its year.
std::vector<DbfFileEntry> scanDbfFiles(const QString& folder, int workingYear);

// One value field read as a number: blank is 0; a plain number with "." as the point is
// rounded half away from zero to 2 places and must fit DECIMAL(15,2); anything else ("12,5",
// "1e3", "12 5") is nullopt with the reason.
struct DbfNumber
{
    std::optional<platform::Decimal> value;
    QString problem;
};
DbfNumber readDbfNumber(const QString& text);

// One row of the file's form.
struct DbfRow
{
    int record = 0; // 1-based, as the file counts
    int form = 0;
    int row = 0; // NUMBSTR, the row's id in the form
    std::array<platform::Decimal, 30> values{};
};

struct DbfContent
{
    DbfLayout layout = DbfLayout::Unreadable;
    QString problem;          // Unreadable: why
    int records = 0;          // in the file, deleted ones included
    int form = 0;             // of the first row with a valid form code; 0 when none
    std::vector<DbfRow> rows; // of that form, in record order; deleted records left out
    QStringList rejected;     // one text per rejected row
};
// Reads and checks the whole file; never throws for what the file holds.
DbfContent readDbfFile(const QString& path);

// The report records one row becomes (form 14, table 2000 split into 2000, 2010 and 2020);
// none when the row is empty: every value but COL11 and COL21 is 0. A split row of a
// 30-column file is written whether empty or not, one of a 25-column file only when not.
std::vector<dict::otchet> otchetRecordsOf(const DbfRow& row, DbfLayout layout, int year, int table,
                                          int district, int institution);

// The report the files go into.
struct DbfTarget
{
    int district = 0;
    QString districtName;
    int institution = 0;
    QString institutionText; // code, district name, institution name; the question takes 50 characters
};
// "<code> <district> <name>", whole, as the window shows it.
QString dbfInstitutionText(int institution, const QString& districtName, const QString& institutionName);
// The replace question about the report of `form` and `year`.
QString dbfReplaceQuestion(int form, int year, const DbfTarget& target);

struct DbfLoadResult
{
    int loaded = 0;        // rows added, a split row once
    int errors = 0;        // rows the report's unique key refused
    QStringList notLoaded; // rows missing from the row list and rejected rows, each with its reason
    bool refused = false;  // nothing done: no institution
};

class DbfImportSession
{
public:
    // Whether the reports of a past year may be written (the past-year password); asked once
    // per year of the session.
    using YearCheck = std::function<bool(int year)>;

    DbfImportSession(const dict::Settings& settings, YearCheck yearAllowed);

    // Loads the marked files into the target's reports, updating their list entries.
    // Messages go through platform::message; the window says "ГОТОВО" with the count loaded
    // once it shows the counts.
    DbfLoadResult load(std::vector<DbfFileEntry>& files, const DbfTarget& target,
                       platform::Progress* progress);

private:
    enum class Decision { ReplacePending, Add, Skip };
    using ReportKey = std::tuple<int, int, int>; // institution, form, year

    void loadFile(DbfFileEntry& entry, const DbfTarget& target, DbfLoadResult& result);
    bool yearUsable(int year, const QString& fileName);
    std::optional<Decision> decide(const ReportKey& key, const YearFiles& files, const DbfTarget& target);

    const dict::Settings m_settings; // a copy: the session outlives the caller's values
    YearCheck m_yearAllowed;
    QList<int> m_years; // the year folders of the program folder
    std::map<int, bool> m_yearAnswers;
    std::map<ReportKey, Decision> m_decisions;
};

} // namespace exchange

// "Загрузка отчетов из пп Тарикс ЛПУ": picks the district and the institution, then runs the
// window of the folders and files until "Выход".
void ImportDbfOtchet(const dict::Settings& settings, int year, QWidget* parent = nullptr);
