#pragma once
// Rebuilding the keys of the table files: one form's report data, every report-data file of
// the year, the year's form descriptions and rules, the installation tables and indicator
// definitions. Each file is rebuilt in one transaction by the storage layer: a file whose
// records break a unique key (a damaged key let a duplicate in) is reported with the code
// of the duplicate and left as it was; nothing is ever dropped to make the keys fit.
//
// Rebuilding needs the file to itself: one that another window or program keeps busy past
// the lock wait is reported with its access error. Runs on any thread; it shows nothing.

#include "data/YearFiles.h"
#include "platform/FileError.h"
#include "platform/Layout.h"

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;
namespace dict {
struct Settings;
}

namespace platform {
class Progress;
}

namespace exchange {

// The rebuild of one closed file; the error when it failed (a missing file is
// FileNotFound).
std::optional<platform::FileError> rebuildFile(const platform::Layout& layout, const QString& path);

// "Восстановление ключей" for one form: nullopt when rebuilt, else the error.
std::optional<platform::FileError> rebuildFormKeys(const YearFiles& files, int form);

struct RestoreKeysGroups
{
    bool allForms = false;      // "Все формы"
    bool formsAndRules = false; // "Справочники форм, контролей"
    bool installation = false;  // "Справочники ЛПУ, показатели"
};

struct RestoreKeysResult
{
    int rebuilt = 0;      // files rebuilt
    QStringList failures; // one line per file that failed, with its code
    bool cancelled = false;
};

// The ticked groups, in their order. A form of the form list without a report-data file
// this year has nothing to rebuild and is passed over; every other failure is listed.
RestoreKeysResult rebuildGroups(const YearFiles& files, const RestoreKeysGroups& groups,
                                platform::Progress& progress);

// A failure as the window lists it: the file's own words ("TABL ?errorcode()=") and the code,
// then the file and what went wrong.
QString failureLine(const QString& prefix, const platform::FileError& error);

} // namespace exchange

// The window "Восстановление ключей" for the year (deleted when it closes), for the frame to
// run: modally from one menu item, beside itself from the other; one at a time.
QWidget* RestoreKeys(const dict::Settings& settings, int year, QWidget* parent = nullptr);
