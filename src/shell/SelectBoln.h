#pragma once
// Picking an institution of a district (window mode), or handing the institutions of a
// district to the caller (queue mode).

#include "data/Settings.h"
#include "shell/SelectList.h"

#include <QString>
#include <optional>
#include <vector>

namespace shell {

struct BolnQuery
{
    // The district whose institutions are listed; without one, every institution that has
    // a district, in district order.
    std::optional<int> district;
    // The form the institution is wanted for: lists the attached villages of the forms that
    // report on them, and limits an institution's installation to its own institution.
    std::optional<int> form;
    // The year whose open institutions are listed; without one, the working year.
    std::optional<int> year;
};

// One institution as the lists show it.
struct BolnEntry
{
    int code = 0;     // BOL:UNICOD
    int district = 0; // BOL:CODREG
    int vid = 0;      // BOL:VID
    QString name;     // attached villages marked "*(приписное село)"
};

// The forms whose reports count the attached villages.
bool formCountsAttachedVillages(int form);

// The institutions the query lists, in the order of the table. In queue mode the attached
// villages are always listed.
std::vector<BolnEntry> buildSelectBolnEntries(const dict::Settings& settings, const BolnQuery& query,
                                              bool queueMode);
// The window's order: by kind, then by name.
void sortForWindow(std::vector<BolnEntry>& entries);

// Window mode: `title` (the district's name) stands above the list. An empty list shows
// "Введите дерево ЛПУ" and gives a Pick with `sourceEmpty`.
Pick SelectBoln(const dict::Settings& settings, const BolnQuery& query, const QString& title);
// Queue mode: appends the institutions to `queue` and shows nothing.
void SelectBoln(const dict::Settings& settings, const BolnQuery& query, std::vector<BolnEntry>& queue);

} // namespace shell
