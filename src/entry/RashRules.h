#pragma once
// The table calculations of a year ("Rash.txt" in the year folder): which column rules and
// row rules of a form's table are also calculation rules, resolved to data columns and row
// numbers of the table, and the calculation itself on the grid. Values are summed in
// decimal, 3 places, never through floating point.

#include "data/Reports.h"
#include "data/Rules.h"
#include "entry/EntryTypes.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace entry {

// One line of "Rash.txt": columns 1-4 the form, 6-10 the table, 12 "g" (column rule) or
// "s" (row rule), 13-17 the rule number.
struct RashLine
{
    int form = 0;
    int table = 0;
    int kind = 0; // 1 "g", 2 "s"
    int number = 0;
};

// nullopt for a blank line, a line whose column 12 is neither "g" nor "s", or one whose
// numbers do not read as numbers. A line that ends before column 17 is read as far as it goes
// ("0012 01000 g17" is rule 17).
std::optional<RashLine> parseRashLine(const QString& line);
// The lines of the form's table in file order; a missing file gives none, silently.
// Throws platform::FileError when the file is there and cannot be read.
std::vector<RashLine> readRashFile(const QString& path, int form, int table);

// Where the rules and rows a calculation names are looked up.
struct RashSources
{
    std::function<std::optional<dict::ContrGr>(int)> columnRule; // by CON:UNICOD
    std::function<std::optional<dict::ContrStr>(int)> rowRule;   // by COS:UNICOD
    std::function<std::optional<dict::stroka>(int)> row;         // by STR:UNICOD within the form
};

struct ResolvedRash
{
    std::vector<QRASH> rules; // sorted by kind, then target
    QStringList problems;     // rule-data messages, each once
};

// Resolves the lines against the table's offset `sm`: column targets and terms become data
// column indexes (a column at or below the offset, or past the grid, is a rule-data error and
// its term is skipped), row targets and terms become row numbers of this table.
ResolvedRash resolveRash(const std::vector<RashLine>& lines, int table, int sm, const RashSources& sources);

// Runs the calculations on the grid of a table of `a` data columns, in their order. Returns
// the messages of values that did not fit (the cell keeps its value).
QStringList calcTabl(GridRows& grid, const std::vector<QRASH>& rules, int a);

// The data-column targets and row-number targets: the cells the calculations fill.
bool isCalculatedColumn(const std::vector<QRASH>& rules, int column);
bool isCalculatedRow(const std::vector<QRASH>& rules, int rowNumber);

} // namespace entry
