/*
 * Corrects single rows of a report. A report is chosen and locked, and its tables are read. A
 * table is picked from the list, and the row window is run modally over that RowEntry.
 */
#include "entry/EnterOtchetStroka.h"

#include "entry/EnterOtchetStrokaWindow.h"
#include "entry/EntryRowWindow.h"
#include "entry/RowEntry.h"
#include "platform/FrameHost.h"

namespace entry {

void EnterOtchetStroka(dict::Settings& settings, QWidget* parent, const EntryPickers* pickers)
{
    const EntryPickers used = pickers ? *pickers : shellPickers();
    const auto chosen = chooseReport(settings, true, true, EntryChoice(), used);
    if (!chosen)
        return;
    RowEntry entry(settings.programFolder, *chosen);
    if (!entry.lock())
        return;
    // An empty table list ends the run just as a failed read does.
    if (!entry.readTables() || entry.tables().empty())
        return;
    const int table = chooseTableFromList(entry.tables(), 0, parent);
    if (table < 0 || !entry.chooseTable(table))
        return;
    EnterOtchetStrokaWindow window(settings, entry, used, parent);
    platform::execModal(window);
}

} // namespace entry
