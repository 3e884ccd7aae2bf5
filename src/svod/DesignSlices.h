#pragma once
// Saved slices of the report designer in the program folder: the headers (`RasresN`,
// "RASRESN") and the cells (`Rasres`, "RASRES"), one record per cell in the order of the
// cell list. Throw platform::FileError.

#include "data/Auxiliary.h"
#include "svod/DesignTypes.h"

#include <QString>
#include <vector>

namespace svod {

// Every header in file order; none when no slice was ever saved (the file is not made).
std::vector<dict::RasresN> readRasresN(const QString& programFolder);
// The number a new header gets: the highest there plus 1, 1 for none.
int nextRasresN(const QString& programFolder);
// Adds a header with the next number and returns it. The form field takes the value of the
// last header read, as it always has; nothing reads it.
dict::RasresN addRasresN(const QString& programFolder, const QString& name);

// `SaveRasres`: the slice's cells replace those stored under its number, in one transaction;
// each cell keeps its position in the list.
void SaveRasres(const QString& programFolder, int number, const DesignCells& cells);
// The slice's cells in the order they were stored.
std::vector<dict::Rasres> readRasres(const QString& programFolder, int number);

} // namespace svod
