#pragma once
// `ExportWord`: the consolidated report of a form as named fields in the field file
// "test.txt" of the temporary folder, read by the form's document, which is copied out of
// the blank documents of the report year and opened with the word processor.
//
// A field line is the field's name followed directly by its value, the number's plain text
// right-justified in 12 characters (a longer one is written whole: a cut value would be a
// wrong figure). How a table is written depends on its short name (`TAB:NAMEL`):
//   ordinary ("1000"):  "z1000_<federal row code>_<column>", the column its `grafa` code, or
//                       both renamed by the table's block of "GR_WORD.txt";
//   "*" (columns are the rows of the federal form): "z1000_<federal code of the column>_03";
//   "**" (one column):  "z1000_001_<row number>".
// Rows whose code holds "*" are not written. Federal row codes come from `strdbf` of the
// working year, under the form's block.

#include "data/Reports.h"
#include "data/Settings.h"
#include "platform/Diagnostics.h"
#include "svod/SwodSums.h"
#include "svod/WordProcessor.h"

#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace svod {

// One table's entry of the column map (`QGRWORD`).
struct QGRWORD
{
    static constexpr int NotWritten = 200; // the column's mark: left out of the field file

    int CODTABL = 0;
    int CODTABLMOS = 0;       // the table code of the field names; 0 = the table's own
    std::array<int, 30> GR{}; // per data column: the column number of its field names, or 200
    int TYPE1 = 0;            // 0 read from "GR_WORD.txt"; 1 made only to mark columns
};
using WordColumnMap = std::map<int, QGRWORD>; // by table code

// The blocks of `form` in the lines of "GR_WORD.txt": a head "*0012 01000 01001" (form in
// four digits, table, table of the field names), map lines "04 005" (data column 1..30,
// column of the field names), the end "**". Blank lines and other forms' blocks are skipped;
// a map line outside 1..30 is left out, and the end of the file ends an open block.
WordColumnMap parseGrWord(const QStringList& lines, int form);
// Marks with 200 every data column (`TYPEGR` 0) whose short name begins with "*"; a table
// not yet in the map gets an entry of its own (`TYPE1` 1).
void markStarColumns(WordColumnMap& map, const std::vector<dict::grafa>& columns,
                     const std::vector<dict::tabl>& tables);

// Everything the field file is made of, read before anything is written.
struct WordSource
{
    int year = 0; // the report year
    int form = 0;
    int TIP = 0;   // `FOR:TIP`: 0 writes the three header lines
    int block = 0; // `FOR:BLOK`, or the form itself: the form of the federal row codes
    QString ADRES;
    QString NAMEUSER;
    QString NAMEOBL;
    QString title; // of the consolidation
    WordColumnMap map;
    std::map<int, dict::stroka> rows;               // the form's rows, by `STR:UNICOD`
    std::map<int, dict::tabl> tables;               // the form's tables, by code
    std::map<std::tuple<int, int, int>, int> codes; // (block, table, row number) -> federal code

    std::optional<int> federalCode(int table, int number) const;
};

// The lines of "test.txt": the header lines when due, then the value lines sorted by text.
// Rows and tables the form does not describe, one-column tables of more columns and federal
// codes beyond three digits are told to `diagnostics`, and their lines are left out.
QStringList composeFieldFile(const WordSource& source, const SwodSums& rows,
                             platform::Diagnostics& diagnostics);

// "test.txt" in `folder`, replaced whole (Windows-1251, CRLF). A text that Windows-1251 cannot
// hold writes nothing; false after a message, as for a file that cannot be written.
bool writeFieldFile(const QString& folder, const QStringList& lines);

// The form's descriptions of the report year, the federal codes of the working year, the
// column map and the settings record; missing files count as empty. Throws
// platform::FileError for a file that is there and cannot be read.
WordSource readWordSource(const dict::Settings& settings, int year, int form, const QString& title);

// The document of a form: "12.Doc" for form 12.
QString wordDocumentName(int form);

// `ExportWord` for the rows of a consolidated report (every row of the form). Returns true
// when the document was opened; false after a message.
bool ExportWord(const dict::Settings& settings, int year, int form, const SwodSums& rows,
                const QString& title, const StartProgram& start = {});

} // namespace svod
