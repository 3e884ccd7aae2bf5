#pragma once
// `PrintBlanki` without its window: the blank-form documents of a year, in the order and
// with the titles of their list "blanki.txt".

#include <QString>
#include <QStringList>
#include <vector>

namespace svod {

// One document of the list (`QS` of the procedure).
struct BlankDocument
{
    QString PATH;   // the file name as it is on disk
    QString NAME;   // the title from "blanki.txt"
    int UNICOD = 0; // the number before the first "." of the file name
    int N = 0;      // the order
};

// Blank forms exist from 2006 on: before that, "за 2005 год бланков нет" and true.
bool refuseBlankYear(int year);

// The numbered documents ("12.doc", "30.1.DOC") of a folder in the order of `blankiLines`:
// a line names a document by the number before the first "." of columns 1-8 and gives its
// title in columns 9-158; documents that no line names come after the named ones, by number.
// A file whose name before the first "." is not a number is not listed.
std::vector<BlankDocument> orderBlankDocuments(const QStringList& fileNames, const QStringList& blankiLines);

// The documents of the folder and its "blanki.txt" (any case); a missing folder or list
// gives none or no titles. Throws platform::FileError for a list that cannot be read.
std::vector<BlankDocument> readBlankDocuments(const QString& folder);

} // namespace svod
