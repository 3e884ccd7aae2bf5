#pragma once
// Indicator terms, institution sets, slices, the DBF import layouts and the line record.

#include "platform/Decimal.h"
#include "platform/Layout.h"

#include <QString>

namespace dict {

// Indicator formula terms.
struct Pokas
{
    int UNICOD = 0;
    int UNICODP = 0;
    platform::Decimal CODFORM;
    platform::Decimal CODTABL;
    int UNICODSTR = 0;
    int CODGR = 0;
    double HISLO = 0;
    int NUM = 0;
    int SNAK = 0;
    int CODGRP = 0;

    enum Key { KEYUN, KEYUNICODP };
    static const platform::Layout& layout();
};

// Declared only; related to `tabl`, used by no procedure.
struct Bulleten
{
    int UNICOD = 0;
    int UNICODT = 0;
    int UNICODP = 0;
    int YEAR1 = 0;
    int YEAR2 = 0;
    int YEAR = 0;
    int NUMGR = 0;
    int GRGRPOK = 0;

    enum Key { KEYUNICOD, KEYUNICODT, KEYNUM };
    static const platform::Layout& layout();
};

// Saved institution sets.
struct Nabor
{
    int ID = 0;
    QString NAME;
    int TIP = 0;
    int IDLPU[250] = {};

    enum Key { KEYID };
    static const platform::Layout& layout();
};

// Cells of a saved slice, one record per cell.
struct Rasres
{
    int IDQW = 0;
    int NN = 0; // position in the slice; a LONG, so that slices past 255 cells keep theirs
    int YEAR = 0;
    platform::Decimal FORMA;
    int UNICODSTR = 0;
    int GR = 0;

    enum Key { KEYID };
    static const platform::Layout& layout();
};

// Names of saved slices.
struct RasresN
{
    int IDQW = 0;
    QString NAME;
    platform::Decimal CODFORM;

    enum Key { KEYID };
    static const platform::Layout& layout();
};

// The DBF output of the invoicing program with 30 value columns (dBase IV).
// All columns are character fields; the DBF column names are the member names
// (FORMA, NUMBSTR, COL1 .. COL30).
struct import1
{
    static constexpr int Columns = 30;
    static constexpr int FormaLength = 10;
    static constexpr int NumbstrLength = 10;
    static constexpr int ColLength = 12;

    QString FORMA;
    QString NUMBSTR;
    QString COL[Columns]; // COL[0] is COL1
};

// The same output with 25 value columns (dBase III); a missing file is never created.
struct import3
{
    static constexpr int Columns = 25;
    static constexpr int FormaLength = 10;
    static constexpr int NumbstrLength = 10;
    static constexpr int ColLength = 12;

    QString FORMA;
    QString NUMBSTR;
    QString COL[Columns];
};

// One line of a line file, without its line end; longer lines are cut.
struct TxtFile
{
    static constexpr int LineLength = 255;

    QString LINE;
};

} // namespace dict
