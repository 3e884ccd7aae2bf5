/*
 * Runs the entry of one report. It builds the starting choice from the caller's values and lets
 * chooseReport settle the year, form, district and institution. It then loads the report into a
 * ReportEntry and shows EnterOtchetWindow modally over it. Afterwards it passes the chosen form
 * back in an interactive run, and clears district when a given report was deleted.
 */
#include "entry/EnterOtchet.h"

#include "entry/EnterOtchetWindow.h"
#include "entry/ReportEntry.h"
#include "platform/FrameHost.h"

namespace entry {

void EnterOtchet(dict::Settings& settings, int institution, bool interactive, bool useWorkingYear, int year,
                 int& form, int& district, const QString& formName, const QString& districtName,
                 const QString& institutionName, QWidget* parent, const EntryPickers* pickers)
{
    const EntryPickers used = pickers ? *pickers : shellPickers();
    EntryChoice given;
    given.year = year;
    given.form = form;
    given.formName = formName;
    given.district = district;
    // Interactive runs pass the codes only; the district and institution names are left empty.
    given.districtName = interactive ? QString() : districtName;
    given.institution = institution;
    given.institutionName = interactive ? QString() : institutionName;
    const auto chosen = chooseReport(settings, interactive, useWorkingYear, given, used);
    if (!chosen)
        return;
    ReportEntry entry(settings.programFolder, *chosen, settings.GLOBTEMP);
    switch (entry.loadReport()) {
    case ReportEntry::Load::Refused:
        return;
    // With no rows the window is not shown, but the entry is still closed; after Refused it is
    // not.
    case ReportEntry::Load::NoRows:
        entry.closeEntry();
        return;
    case ReportEntry::Load::Loaded:
        break;
    }
    EnterOtchetWindow window(settings, entry, interactive, used, parent);
    platform::execModal(window);
    if (interactive)
        form = entry.choice().form;
    if (window.reportDeleted() && !interactive)
        district = 0;
}

} // namespace entry
