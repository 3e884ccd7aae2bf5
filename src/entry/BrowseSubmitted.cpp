#include "entry/BrowseSubmitted.h"

#include "entry/BrowseSubmittedWindow.h"
#include "entry/EnterOtchet.h"
#include "entry/PrintBolnList.h"
#include "platform/FrameHost.h"
#include "platform/Messages.h"
#include "shell/SelectList.h"

namespace entry {

namespace {

// The chosen line's report in the entry, not interactive, in the list's year. The entry's
// title names the institution, so the institution's name is what it gets.
bool enterReport(dict::Settings& settings, int year, int formCode, const QString& formName,
                 const SubmittedEntry& e, QWidget* parent)
{
    int form = formCode;
    int district = e.CODREG;
    EnterOtchet(settings, e.CODUCH, false, false, year, form, district, formName, e.NAMEREG, e.NAZV, parent);
    return district != 0;
}

// Shows the list of one form until the user closes it (false) or asks for another form.
bool browseForm(dict::Settings& settings, int year, const shell::Pick& form, QWidget* parent)
{
    const SubmittedList list =
        LoadSubmittedList(settings, SetYearFileNames(settings.programFolder, year, form.code));
    if (list.state == SubmittedList::Unreadable)
        return false;
    if (list.entries.empty()) {
        platform::message(QStringLiteral("ОТЧЕТОВ НЕТ"));
        return false;
    }
    BrowseSubmittedWindow window(
        year, form.code, form.name, list.entries,
        [&, year](const SubmittedEntry& e, QWidget* over) {
            return enterReport(settings, year, form.code, form.name, e, over);
        },
        [&](const std::vector<SubmittedEntry>& entries) { PrintBolnList(entries, form.code, form.name); },
        parent);
    platform::execModal(window);
    return window.newFormRequested();
}

} // namespace

void BrowseSubmitted(dict::Settings& settings, int year, QWidget* parent)
{
    const YearFiles files = SetYearFileNames(settings.programFolder, year);
    for (;;) {
        const shell::Pick form = shell::SelectList(settings, files, shell::ListType::Forms);
        if (!form.picked || form.code <= 0)
            return;
        if (!browseForm(settings, year, form, parent))
            return;
    }
}

} // namespace entry
