#pragma once
// `ReportBedsByVid` without its window: how many legal entities of each kind of institution
// have how many beds in the working year. The beds of an institution are column 1 of row 175
// of its form 304 report; the beds of a legal entity are those of its units together, and it
// counts once, under its own kind, in the range its beds fall into.
//
// The report-data file is only read: a file that is not there holds no beds.

#include "platform/Decimal.h"
#include "platform/Diagnostics.h"

#include <QString>
#include <array>
#include <map>
#include <vector>

namespace svod {

inline constexpr int BedsForm = 304;
inline constexpr int BedsRow = 175; // `OTC:UNICODSTR`; the beds are `OTC:DATA1`
inline constexpr int BedRanges = 14;

// The lowest number of beds of each range after "до 25": 26-49, 50-99, ..., 1000 и более.
inline constexpr std::array<int, BedRanges - 1> BedRangeStarts = {26,  50,  100, 200, 250, 300, 400,
                                                                  500, 600, 700, 800, 900, 1000};

// The range (0 = "до 25" .. 13 = "1000 и более") a number of beds falls into.
int bedRange(platform::Decimal beds);

// A legal entity with its beds.
struct BedsEntity
{
    int CODUCH = 0;
    int CODVID = 0;
    platform::Decimal KOLKOEK;
};

// One kind of the list (`QS`); the closing total has code 0 and " ВСЕГО".
struct BedsKind
{
    int COD = 0;
    QString NAMEVID;
    int WSEGO = 0;
    std::array<int, BedRanges> DATA{}; // DATA1..DATA14; DATA15 is never filled
};

// The beds of one institution as the report gives them.
struct BedsRecord
{
    int CODUCH = 0;
    platform::Decimal beds;
};

// What the institutions are looked up in: code, kind and `BOL:S` by `BOL:UNICOD`.
struct BedsInstitution
{
    int VID = 0;
    QString S;
};

// The legal entities of the records with beds, by code. An institution, or a legal entity,
// that `boln` lacks gives "?codUch=" or "?codUch_whod=" with its code, and its record is left
// out.
std::map<int, BedsEntity> bedsByEntity(const std::vector<BedsRecord>& records,
                                       const std::map<int, BedsInstitution>& boln,
                                       platform::Diagnostics& diagnostics);

// The kinds in code order with their counts, then the total.
std::vector<BedsKind> countBedsByVid(const std::map<int, BedsEntity>& entities,
                                     const std::map<int, QString>& kinds);

// The records of row 175 with beds in form 304 of `year`. Throws platform::FileError.
std::vector<BedsRecord> readBedsRecords(const QString& programFolder, int year);

// The whole list of the working year.
std::vector<BedsKind> ReportBedsByVidList(const QString& programFolder, int year,
                                          platform::Diagnostics& diagnostics);

} // namespace svod
