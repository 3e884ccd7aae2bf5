#pragma once
// The conversion of a year folder written before 2015 to the current layouts of `forma`,
// `stroka` and `otchet` (data/OldLayouts.h). Every old file keeps its name: the new file
// takes its place and the old one is kept in the sub-folder "Temp15".
//
// Only a file that opens with the old layout is converted; one that is busy, damaged or of
// another table is listed with its error and left alone. Each file is written aside and put
// in place when it holds every old record, so the folder holds at any moment either the old
// file or the whole new one under each name. A run that was stopped half-way is completed by
// running again: the converted files check as current, and an old file's copy that the
// stopped run left in "Temp15" is used as it is when it is the same file.

#include "platform/FileError.h"

#include <QString>
#include <optional>
#include <vector>

class QWidget;
namespace dict {
struct Settings;
}

namespace platform {
class Progress;
}

namespace exchange {

// One report-data file of the folder (`QF`).
struct ConvertEntry
{
    int errorCode = 0; // of the open with the current layout; 0 = current already
    bool old = false;  // opens with the old layout: will be converted
    int form = 0;      // the four characters before the first "." of the name
    QString name;      // the file's own name
    QString oldName;   // after a conversion "Temp15\" + name; "ERRORCODE()=" + code when not converted
    int oldRecords = 0;
    QString newName;
    int newRecords = 0;
};

// What the check found in a year folder. It opens the files only for reading and makes
// nothing.
struct ConvertCheck
{
    QString programFolder;
    int year = 0;
    QString folder; // the year folder, with a trailing "/"
    bool formaOld = false, strokaOld = false;
    QString formaStatus, strokaStatus; // empty when the file opens with neither layout
    std::vector<ConvertEntry> files;   // "F0*.dat", by name
    std::int64_t written = 0;          // records written so far (Forma and stroka, then each file)
};

ConvertCheck CheckFormat2015(const QString& programFolder, int year);

// Converts what the check marked, updating it; messages go through platform::message. Returns
// false when it stopped before converting anything; the window says "Готово" otherwise, once
// it shows the counts.
bool RunConvert2015(ConvertCheck& check, platform::Progress& progress);

} // namespace exchange

// "Конвертор базы данных  за прошлые годы (до 2015 года)", on the folder of the year before
// the working year.
void ConvertTo2015(const dict::Settings& settings, int year, QWidget* parent = nullptr);
