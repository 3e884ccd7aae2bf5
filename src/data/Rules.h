#pragma once
// Control rules of a year.

#include "data/Contr2t.h"
#include "platform/Decimal.h"
#include "platform/Layout.h"

#include <QString>

namespace dict {

// Column rules.
struct ContrGr
{
    int UNICOD = 0;
    platform::Decimal CODFORM;
    platform::Decimal CODTABL;
    QString CODSTR;
    int UNICODSTR = 0;
    int S = 0;
    int SNAK = 0;
    int S1[24] = {}; // S1[0] is S11
    QString PRIM;

    enum Key { KEYUNICOD, COD, CODTAB };
    static const platform::Layout& layout();
};

// Row rules.
struct ContrStr
{
    platform::Decimal UNICOD;
    platform::Decimal CODFORM;
    int CODGR = 0;
    int UNICODSTR = 0;
    int SNAK = 0;
    int S1[250] = {};

    enum Key { KEYUNICOD, KEYCODFORM };
    static const platform::Layout& layout();
};

// Inter-table rules.
struct ContrTab
{
    platform::Decimal UNICOD;
    platform::Decimal CODFORM;
    int UNICODSTR = 0;
    int CODGR = 0;
    int SNAK = 0;
    int US1[100] = {};
    int CODGRS1[100] = {};

    enum Key { KEYUNICOD, KEYCODFORM };
    static const platform::Layout& layout();
};

// List of inter-form controls.
struct SpisMF
{
    int ID = 0;
    QString COMENT;
    QString CODFORM;
    int OTKL = 0;

    enum Key { KEYID };
    static const platform::Layout& layout();
};

// Terms of the inter-form controls of the old rule set.
struct ContrMF
{
    int ID = 0;
    int IDCONTR = 0;
    platform::Decimal CODFORM;
    int UNICODSTR = 0;
    int CODGR = 0;

    enum Key { KEYID, KEYIDCON, KEYCODFORM };
    static const platform::Layout& layout();
};

// Terms of the inter-form controls of the new rule set.
struct ContrMF18
{
    int ID = 0;
    int IDCONTR = 0;
    platform::Decimal CODFORM;
    int UNICODSTR = 0;
    int CODGR = 0;
    int ZNAK = 0;
    platform::Decimal HISLO;

    enum Key { KEYID, KEYIDCON, KEYCODFORM };
    static const platform::Layout& layout();
};

// Declared only; no procedure opens it.
struct ContrMg
{
    int UNICOD = 0;
    platform::Decimal CODFORM;
    platform::Decimal CODTABL;
    int STRUCOD = 0;
    platform::Decimal SNAH1;
    platform::Decimal SNAH2;
    int SNAK1 = 0;
    int GRNEW[15] = {};
    int SNAK = 0;
    int GROLD[15] = {};

    enum Key { KEYUNICOD, KEYFORM };
    static const platform::Layout& layout();
};

// Declared only; the calculation rules come from the line file "Rash.txt".
struct Rash
{
    int ID = 0;
    platform::Decimal CODFORM;
    platform::Decimal CODTAB;
    int TIPRASH = 0;
    int GS = 0;
    platform::Decimal GS1[50];

    enum Key { KEYID, KEYFORTAB };
    static const platform::Layout& layout();
};

} // namespace dict
