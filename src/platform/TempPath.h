#pragma once
// The temporary folder of the settings, where the spreadsheet's working copies, the word
// processor's field file and the copies of documents are written: one resolver for every
// output, so that they all land in the same folder.

#include <QString>

namespace platform {

// The folder named by `globTemp` (the settings' `GLOBTEMP`, the user's own sub-folder
// included; blank stands for "\temp1\"): an absolute path as it stands; a
// relative one, or one that starts with "\", under the program folder, with "\" or "/"
// between folders. Existing folders of the path are found whatever their case.
QString resolveTempFolder(const QString& programFolder, const QString& globTemp);

} // namespace platform
