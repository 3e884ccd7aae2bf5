#pragma once
// Report values and the description of the report forms of a year.

#include "platform/Decimal.h"
#include "platform/Layout.h"

#include <QString>

namespace dict {

// One stored row of one institution's report; one file per form and year ("F0012.dat").
struct otchet
{
    int CODREG = 0;
    int CODUCH = 0;
    platform::Decimal CODTAB;
    int UNICODSTR = 0;
    platform::Decimal DATA[30]; // DATA[0] is DATA1

    enum Key { KEYCODREG, KEYCODUCH, KEYCODTAB, KEYCODSTR };
    static const platform::Layout& layout();
};

// Forms of a year.
struct forma
{
    platform::Decimal UNICOD;
    QString NAME;
    QString COD;
    int TIP = 0;
    int BLOK = 0;
    QString S;
    int VKL = 0;

    enum Key { KEYUNICOD };
    static const platform::Layout& layout();
};

// Tables of a form; the indicator definitions use the same layout ("TablP.dat").
struct tabl
{
    int UNICODT = 0;
    platform::Decimal CODFORM;
    platform::Decimal CODTABL;
    QString NAME;
    QString NAMEL;
    platform::Decimal SM;
    platform::Decimal A;
    int TYPE = 0;

    enum Key { KEYUNICODT, TAB1 };
    static const platform::Layout& layout();
};

// Columns of the tables.
struct grafa
{
    platform::Decimal CODFORM;
    platform::Decimal CODTABL;
    int COD = 0;
    QString NAME;
    QString NAMEL;
    int TYPEGR = 0;
    QString FORMAT;
    int L = 0;

    enum Key { GRA1 };
    static const platform::Layout& layout();
};

// Rows of the tables.
struct stroka
{
    int UNICOD = 0;
    platform::Decimal CODFORM;
    platform::Decimal CODTABL;
    int NUMBER = 0;
    QString CODSTR;
    QString CODMKB;
    QString NAME;
    QString NAMEL;
    QString POL;
    int CODNAS = 0;

    enum Key { KEYUNICOD, STRNUM, STR1 };
    static const platform::Layout& layout();
};

// Stored list formats of the consolidated view and of the indicator tables.
struct Sapki
{
    int UNICODT = 0;
    QString SS; // memo

    enum Key { KEYIDTAB };
    static const platform::Layout& layout();
};

// Federal row numbers.
struct strdbf
{
    platform::Decimal CODFORM;
    platform::Decimal CODTABL;
    platform::Decimal CODSTR;
    int NUMBER = 0;
    QString NAME;

    enum Key { KEYFORMTABNUM };
    static const platform::Layout& layout();
};

} // namespace dict
