#pragma once
// `ExportOtchet`: the reports of the working year written into exchange files, one file per
// marked form, for one institution, one district or the whole region.
//
// A file is written under a temporary name beside its final one, in one transaction, and
// renamed when complete: a failure or a killed program never leaves a part of a file under the
// name another installation will load.

#include "data/Settings.h"
#include "data/YearFiles.h"
#include "exchange/ExchangeName.h"
#include "platform/Decimal.h"
#include "platform/FileError.h"
#include "platform/Progress.h"

#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

class QWidget;

namespace exchange {

// One form of the export's list (`QS`).
struct ExportForm
{
    platform::Decimal UNICODFOR;
    QString OTM; // "+" when there is something to export, else "-"
    QString NAMEFOR;
    int MARK = 0;
};

// One file written (`QS1` of the export).
struct ExportResult
{
    platform::Decimal UNICODFOR;
    QString NAMEFOR; // 100 characters
    qint64 N = 0;    // records written
    QString FILE;    // the file written, 50 characters
};

// What an export copies.
struct ExportSubject
{
    int mode = WholeRegion;
    int district = 0;
    int institution = 0;
};

// The folders offered (`QP`): the two exchange folders of the settings when not blank, then
// the default folder.
QStringList exchangeFolders(const QString& s1, const QString& s2, const QString& defaultFolder);
// The default folder of the program folder's "kelvaro.INI" ([Exchange] Folder); without one
// "A:\" on Windows and the home folder elsewhere.
QString defaultExchangeFolder(const QString& programFolder);
// The exchange folders of the settings record `user1` (S1 and S2), blank when it has none.
QStringList settingsFolders(const QString& programFolder);
// The folder as typed, with a separator at its end.
QString withSeparator(const QString& path);
// The folder as a path of this machine: "\" separates folders too.
QString folderPath(const QString& typed);

// The default mode of an installation's own subject type: region 3, district 2, institution 1.
int defaultExportMode(int ownType);

// The institution's text of the list window: code, two blanks, the district, a blank and the
// name, cut to 50 characters.
QString institutionText(int code, const QString& district, const QString& name);

// The subject the list window opens with: the installation's own district and institution.
struct ExportStart
{
    ExportSubject subject;
    QString districtName;
    QString institutionText;
    bool settingsWrong = false; // "Неверные настройки пользователя (меню СЕРВИС)"
};
ExportStart exportStart(const dict::Settings& settings);

// The forms of the year that are not switched off, by code. Throws platform::FileError.
std::vector<ExportForm> readExportForms(const YearFiles& files);
// "Наличие" of every form for the subject: "+" when the form's report-data file holds a record
// of it (any record in mode 3), else "-" (also when the file is missing or cannot be read).
void markAvailable(std::vector<ExportForm>& forms, const YearFiles& files, const ExportSubject& subject);
// "отметить все формы": the forms with "+" get the box's value, the others 0.
void markAllAvailable(std::vector<ExportForm>& forms, bool on);

// The creation of a file failed twice ("ПОЧИСТИТЕ ДИСКЕТУ").
class ExportCreateError : public std::runtime_error
{
public:
    explicit ExportCreateError(const platform::FileError& cause);
    const platform::FileError& cause() const { return m_cause; }

private:
    platform::FileError m_cause;
};

// Writes the subject's records of one report-data file into the exchange file `target`
// (replacing one there) and returns how many. A missing report-data file gives an empty
// exchange file. Throws ExportCreateError when the file cannot be made, platform::FileError
// when reading or writing fails; `target` is then as it was.
qint64 writeExchangeFile(const QString& reportFile, const QString& target, const ExportSubject& subject,
                         platform::Progress& progress);

// The temporary name a file is written under.
QString temporaryName(const QString& target);

// The files of one "Выгрузить", one per marked form in list order.
struct ExportRun
{
    std::vector<ExportResult> results;
    bool createFailed = false; // "ПОЧИСТИТЕ ДИСКЕТУ": the procedure ends
    QString failure;           // why the run stopped; empty when every file was written
};
ExportRun exportMarkedForms(const std::vector<ExportForm>& forms, const QString& folder,
                            const QString& prefix, const ExportSubject& subject, const YearFiles& files,
                            platform::Progress& progress);

// The procedure: from the menu "Обмен данными".
void ExportOtchet(const dict::Settings& settings, int year, QWidget* parent = nullptr);

} // namespace exchange
