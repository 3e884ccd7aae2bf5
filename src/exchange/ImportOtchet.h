#pragma once
// `ImportOtchet`: the exchange files of one folder loaded into the report-data files of the
// working year, each institution's report as it came, or a consolidated file summed into the
// report of one institution.
//
// A file is read whole before anything is written; then the reports it replaces are deleted
// and its records added in one transaction, so a failure or a killed program leaves the old
// reports as they were. Existing reports are deleted only after a question.

#include "controls/CheckOtchetContr.h"
#include "data/Settings.h"
#include "data/YearFiles.h"
#include "exchange/ExchangeName.h"
#include "platform/Decimal.h"
#include "platform/Progress.h"
#include "platform/Table.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

class QWidget;

namespace exchange {

// One file of the list (`QS` of the import).
struct ImportFile
{
    platform::Decimal UNICODFOR;
    int YEAR = 0; // as listed: 2000 + the year digit of the name
    QString PATH; // folder and file name
    QString NAMEFOR;
    int MARK = 0;
    ReceivedName name;
    // What the scan found: the verdict of the file's checks, and the records of each district
    // and institution. The load takes both while the file is as it was then.
    platform::ForeignVerdict verdict;
    std::map<std::pair<int, int>, qint64> held;
};

// One institution found in the files (`QU` of the import).
struct FoundInstitution
{
    int CODREG = 0;  // as the file has it
    QString NAMEREG; // "?" in front when `boln` puts it in another district, "???" when unknown
    int COD = 0;
    QString NAMEUCH;     // from `boln`, 30 characters; blank when it is not there
    int BCODREG = 0;     // its district in `boln`
    QStringList offName; // the files whose names do not fit its records
};

// One file loaded (`QS1` of the import).
struct ImportResult
{
    platform::Decimal UNICODFOR;
    qint64 KOL = 0;
    QString NAMEFOR; // 100 characters
};

struct ImportScan
{
    std::vector<ImportFile> files;              // by form code
    int listed = 0;                             // exchange files in the folder, switched-off forms too
    std::vector<FoundInstitution> institutions; // by district
    int commonDistrict = 0;                     // 0 when the files come from several
    QString commonDistrictName;
    QStringList messages;  // "нет такой формы ?…"
    QStringList strangers; // ".dat" files whose names are no exchange names
};

// Lists the exchange files of `folder` (names matched without regard to case), names their
// forms from the year's `forma` and gathers the institutions they hold with their names from
// `boln` and `region1` of the program folder. Throws platform::FileError when `forma` cannot
// be read.
ImportScan scanImportFolder(const QString& folder, const YearFiles& files, platform::Progress& progress);

// What a load writes.
struct ImportTarget
{
    enum Mode { AllInstitutions = 0, Chosen = 1 }; // "все ЛПУ", "Выбрать из списка"
    int mode = Chosen;
    bool consolidated = false; // ?ZAGR_SWOD: each file summed into the target's report
    int CODUCH = 0;            // the target institution (mode 1, or the one institution found)
    int CODREG = 0;            // the target district: after a scan the files' common district
    QString districtName;      // of the row last chosen
    QString institutionName;
};

// The controls of a load: the reports each marked file gives, as they will be written.
controls::batch::CheckRequest importCheckRequest(const ImportScan& scan, const ImportTarget& target);

// The line of the load log for one plain file.
QString protocolLine(const QDateTime& at, int form, qint64 loaded, const QString& text);

// Loads the marked files of the scan. Asks its questions and tells its messages through the
// message boxes (any thread); returns a row per file loaded.
std::vector<ImportResult> loadImportFiles(const ImportScan& scan, const ImportTarget& target,
                                          const YearFiles& files, platform::Progress& progress,
                                          const QDateTime& at = QDateTime::currentDateTime());

// The procedure: from the menu "Обмен данными".
void ImportOtchet(const dict::Settings& settings, int year, QWidget* parent = nullptr);

} // namespace exchange
