#pragma once
// The inter-table row rules: read by the main program from a year folder, edited by the rule
// editor in its working folder. The rule editor links this layout and nothing else of the
// dictionary.

#include "platform/Decimal.h"
#include "platform/Layout.h"

#include <QString>

namespace dict {

// Inter-table row rules; shared with the rule editor.
struct Contr2t
{
    int UNICOD = 0;
    int CODFORM = 0;
    platform::Decimal CODTABL;
    int CODGR = 0;
    int SNAK = 0;
    int S1_FORM[30] = {};
    platform::Decimal S1_TABL[30];
    int S1_GR[30] = {};
    int SM[30] = {};
    QString MF;
    QString TEXT;

    enum Key { KEYUNICOD };
    static const platform::Layout& layout();
};

} // namespace dict
