// The shell's pick lists behind the entry's start. Kept apart from the entry's other files:
// the pick lists' header has names of its own that the report's header also uses.

#include "entry/EntryStart.h"

#include "shell/AskPassword.h"
#include "shell/SelectBoln.h"
#include "shell/SelectList.h"

namespace entry {

namespace {

EntryPick pickOf(const shell::Pick& p)
{
    return EntryPick{p.code, p.name, p.picked, p.sourceEmpty};
}

} // namespace

EntryPickers shellPickers()
{
    EntryPickers p;
    p.askPassword = [](const dict::Settings& s, int year) { return shell::AskPassword(s, year) == 1; };
    p.selectList = [](const dict::Settings& s, const YearFiles& files, int listType) {
        return pickOf(shell::SelectList(s, files, listType));
    };
    p.selectBoln = [](const dict::Settings& s, int district, const QString& title, int form) {
        shell::BolnQuery q;
        q.district = district;
        q.form = form;
        return pickOf(shell::SelectBoln(s, q, title));
    };
    return p;
}

} // namespace entry
