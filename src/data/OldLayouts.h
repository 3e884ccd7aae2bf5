#pragma once
// The layouts of `forma`, `stroka` and `otchet` that year folders had before 2015, when the
// three were widened. Files in them carry the tables' own labels, so opening one with the
// current layout fails with LayoutMismatch; the converter reads them and writes the current
// layouts (exchange/ConvertTo2015.h), the pick lists only tell them apart.

#include "platform/Decimal.h"
#include "platform/Layout.h"

#include <QString>

namespace dict {

// Old form list (prefix FO).
struct OldForma
{
    platform::Decimal UNICOD;
    QString NAME;

    enum Key { KEYUNICOD };
    static const platform::Layout& layout();
};

// Old row list (prefix ST): a byte row position and shorter texts.
struct OldStroka
{
    int UNICOD = 0;
    platform::Decimal CODFORM;
    platform::Decimal CODTABL;
    int NUMBER = 0; // BYTE
    QString CODSTR;
    QString CODMKB;
    QString NAME;
    QString NAMEL;
    QString POL;
    int CODNAS = 0;

    enum Key { KEYUNICOD, STRNUM, STR1 };
    static const platform::Layout& layout();
};

// Old report data (prefix OT): 25 values of DECIMAL(13,2).
struct OldOtchet
{
    static constexpr int Values = 25;

    int CODREG = 0;
    int CODUCH = 0;
    platform::Decimal CODTAB;
    int UNICODSTR = 0;
    platform::Decimal DATA[Values];

    enum Key { KEYCODREG, KEYCODUCH, KEYCODTAB, KEYCODSTR };
    static const platform::Layout& layout();
};

// The old layout of a table label ("forma", "stroka", "otchet", any case); nullptr for the
// tables that kept theirs.
const platform::Layout* oldLayoutOf(const QString& label);

} // namespace dict
