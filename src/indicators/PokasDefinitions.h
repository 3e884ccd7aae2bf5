#pragma once
// The definition files of the indicators and their loaders.
//
// Four table files in the program folder: the catalogue "TablP.dat" (layout `tabl`), the
// columns "GrafaP.dat" (layout `grafa`), the stored list formats "SapkiP.tps" (layout
// `Sapki`) and the terms "POKAS" (layout `Pokas`); and, per indicator, two OEM text files in
// the folder "MdsMdv": <id>.MDS (extra rows) and <id>.MDV (extra terms). The program only
// reads them.
//
// Every index read from a definition is checked before it is used: a term, a step or an
// extra-term line that names a column outside its array is left out with a note that names
// the indicator and the field, and the rest of the definition is used.

#include "data/Auxiliary.h"
#include "data/Reports.h"
#include "indicators/PokasNotes.h"
#include "indicators/PokasTypes.h"
#include "platform/Table.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace indicators {

// The disk names of the definition files of an installation.
struct PokasFiles
{
    QString programFolder;

    QString tablP() const;  // "TablP.dat"
    QString grafaP() const; // "GrafaP.dat"
    QString sapkiP() const; // "SapkiP.tps"
    QString pokas() const;  // "POKAS"
    // "MdsMdv/<id>.MDS" or ".MDV", folder and file found whatever their letter case.
    QString mdsMdv(int id, const QString& extension) const;
};

// Columns `from`..`to` (1-based, inclusive) of a line; shorter lines give what they have.
QString lineColumns(const QString& line, int from, int to);
// A text read as a number: blanks around it ignored, the digits up to the first other
// character; no digits read as 0.
int readNumber(const QString& text);

// The list entry of a catalogue record: the packed text gives the years (columns 1-4 and
// 6-9), the template (11-25) and the continuation (30-34).
QST catalogueEntry(const dict::tabl& TAB);

// An indicator id the term file can hold.
bool validIndicatorId(int id);

struct PokasFormula
{
    std::vector<QP> terms; // by (form, table, row)
    std::vector<QF> steps; // in reading order
    std::array<bool, MaxColumns> population{};

    bool hasTerms() const { return !terms.empty(); }
    // The form whose report file the data terms read last (the highest source form).
    int highestForm() const;
};

// Merges the term records of indicator `id`, given in the order of POK:KEYUNICODP, into
// the term table and the steps.
PokasFormula buildFormula(const std::vector<dict::Pokas>& records, int id, PokasNotes& notes);
// Reads the records of indicator `id` from the open term file and merges them.
PokasFormula LoadPokasFormula(platform::Table<dict::Pokas>& POK, int id, PokasNotes& notes);

// The table and form an indicator is computed for: the first entry of the term table; for
// type 0 when that entry names a fixed row, the entry with the lowest row id. Its row 0
// means the user chooses the row.
struct OwnTable
{
    bool valid = false;
    int form = 0;
    int table = 0;
    int row = 0;
};
OwnTable ownTable(const PokasFormula& formula, int type);

// The lines of a definition text file (OEM code page); a missing file has none, one that
// cannot be read is noted.
QStringList readDefinitionLines(const QString& path, PokasNotes& notes);

// The indicator's records of the column file, in column order.
std::vector<dict::grafa> readIndicatorColumns(platform::Table<dict::grafa>& GRA, int form, int id);
// A column's format: empty is "@S15"; a leading "1" asks for adaptive precision and the rest
// is the picture.
void splitColumnFormat(const QString& FORMAT, QString& picture, bool& adaptive);
// Takes the picture and titles of one GrafaP record whose column lies in 1..A.
void applyGrafaRecord(const dict::grafa& GRA, int A, PokasColumns& columns);
// Reads the indicator's columns from (form, id, column 0) while form and id match and the
// column does not pass A. Columns without a record keep what they had.
void LoadGrafaPictures(platform::Table<dict::grafa>& GRA, int form, int id, int A, PokasColumns& columns);

// The extra rows: lines up to the first whose columns 1-5 are blank.
std::vector<MdsLine> parseMdsLines(const QStringList& lines);
// Reads <id>.MDS; a missing file has no rows.
std::vector<MdsLine> LoadMdsFile(const QString& path);

// The extra terms of indicator `id`. `firstForm` is the source form of a first line that
// names none; with `target` only the lines for that row are kept. Lines that name a column
// outside its range are left out with a note. The result is sorted by form and source row.
std::vector<MdvLine> parseMdvLines(const QStringList& lines, int id, int firstForm, std::optional<int> target,
                                   PokasNotes& notes);
// Reads <id>.MDV; a missing file has no terms.
std::vector<MdvLine> LoadMdvFile(const QString& path, int id, int firstForm, std::optional<int> target,
                                 PokasNotes& notes);

} // namespace indicators
