#pragma once
// Reads what a report printout needs of the form's description: its rows (`stroka`), its
// columns (`grafa`) and the counts of each of its tables (`tabl`).

#include "data/Dictionary.h"
#include "entry/PrintComposer.h"

namespace entry {

// Fills `data.strokaRows`, `data.columns` and the counts of `data.tables` for
// `data.formCode`; a table of the form that the queue lacks is added with its own name.
// The year tables of `D` must be named already. Throws platform::FileError.
void readFormDescription(dict::Dictionary& D, PrintOtchetData& data);

} // namespace entry
