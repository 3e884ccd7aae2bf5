#pragma once
// The word processor and the folders its documents pass through: the temporary folder of the
// settings, the folders of blank documents of a year ("DOC2025"), and the program that opens
// a copy of a document.
//
// The word processor is a list of programs in "kelvaro.INI" (section [Word], key Programs;
// LibreOffice Writer by default). Each is given the copy's path as its only argument, in turn,
// until one opens it (starts, and does not end with an error within a few seconds): the path
// never passes through a shell, whatever characters it holds.
//
// Folder and file names are found whatever the case of their letters, as the folders arrive
// from Windows machines.

#include "platform/TempPath.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace svod {

using platform::resolveTempFolder;
// The temporary folder of the settings (platform/TempPath.h), made when it is missing. Empty
// after a message when it cannot be made.
QString makeTempFolder(const QString& programFolder, const QString& globTemp);

// The folder of blank documents of a year in the program folder: "DOC2025", in any case.
QString docFolder(const QString& programFolder, int year);

// The programs tried in turn, from the INI file of the program folder.
QStringList wordProcessorPrograms(const QString& programFolder);

// Runs a program on a document: the reason it did not open it, empty when it did.
using StartProgram = std::function<QString(const QString& program, const QStringList& arguments)>;

// Opens `document` with the first program of the list that opens it. When none does:
// "ЗАПУСТИТЕ word", and the list is tried once more; when that fails too, a message names the
// document, which was not opened, and the result is false. Without `start` the programs run
// from the program folder as `platform::tryOpenWith` runs them.
bool openWithWordProcessor(const QString& programFolder, const QString& document,
                           const StartProgram& start = {});

// `OpenWordDoc`: the copy of `fileName` in `tempFolder` is removed, the document of that name
// in `sourceFolder` (any case) is copied there, and the copy is opened. False after a message
// when the document is missing, the copy cannot be made or no program opens it.
bool OpenWordDoc(const QString& programFolder, const QString& tempFolder, const QString& sourceFolder,
                 const QString& fileName, const StartProgram& start = {});

} // namespace svod
