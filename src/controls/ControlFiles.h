#pragma once
// The files an intra-form control reads: the three rule tables and the row descriptions of
// the year folder.

#include "controls/ControlEngine.h"
#include "data/YearFiles.h"
#include "platform/Decimal.h"

#include <QString>

namespace controls {

struct ControlFiles
{
    QString ContrGr;  // column rules
    QString ContrStr; // row rules
    QString ContrTab; // inter-table rules
    QString stroka;   // row descriptions

    // The year's "ContrGr.dat", "ContrS.dat", "ContrT.dat" and "Stroka.dat".
    static ControlFiles of(const YearFiles& year);
    // The same names in a year folder given by its path.
    static ControlFiles inYearFolder(const QString& yearFolder);
};

// The form's rules, each kind in the order of its key, and the form's rows. Nothing is made:
// a missing file throws platform::FileError (FileNotFound), so that a year folder without
// its rules never passes as one without errors.
ControlRules readControlRules(const ControlFiles& files, platform::Decimal form);

} // namespace controls
