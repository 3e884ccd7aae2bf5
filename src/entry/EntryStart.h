#pragma once
// Choosing the report an entry works on: the past-year password, the year clamped to the year
// folders, then the form, the district and the institution, picked or given.

#include "data/Settings.h"
#include "data/YearFiles.h"

#include <QString>
#include <functional>
#include <optional>

namespace entry {

// The report an entry works on, as chosen or given.
struct EntryChoice
{
    int year = 0;
    int form = 0;
    QString formName;
    int district = 0;
    QString districtName;
    int institution = 0;
    QString institutionName;
};

// What a pick list gave; nothing picked leaves `picked` false.
struct EntryPick
{
    int code = 0;
    QString name;
    bool picked = false;
    bool sourceEmpty = false; // the list had nothing to offer (its message was shown)
};

// The windows the start asks (the shell's pick lists and the password window; tests stand in).
struct EntryPickers
{
    std::function<bool(const dict::Settings&, int year)> askPassword; // the year worked on
    std::function<EntryPick(const dict::Settings&, const YearFiles&, int listType)> selectList;
    std::function<EntryPick(const dict::Settings&, int district, const QString& title, int form)> selectBoln;
};
// The pick lists and the password window of the shell.
EntryPickers shellPickers();

struct YearClamp
{
    int year = 0;
    QString message; // "Период с 2015г. по 2022г." when the year was moved
};
// A year outside the year folders [first, last] is moved to the nearer end.
YearClamp clampYear(int year, int first, int last);

// The district list of a form: 22 (with the whole region and all districts) for the forms
// 900 to 970, else 2.
int districtListType(int form);
// The institution a district stands for: 20000 for 250 (the whole region), 20001 for 251 (all
// districts), 0 (none) for the other codes from 250 on; -1 for a district whose institution is
// picked.
int institutionOfDistrict(int district);

inline const QString PasswordRefusal = QStringLiteral("Для просмотра отчета зайдите в меню СВОД, выберите "
                                                      "отчет(двойной щелчек мыши) и нажмите кнопку <свод> )");

// The given report (`interactive` false) or the one the user picks; nullopt when the start
// ends (its message shown). With `useWorkingYear` the year is GLOBYEAR, clamped in the
// settings; else `given.year`, clamped for this entry only. The password is asked for the
// clamped year, the one the entry works on.
std::optional<EntryChoice> chooseReport(dict::Settings& settings, bool interactive, bool useWorkingYear,
                                        const EntryChoice& given, const EntryPickers& pickers);

// The district and institution for "ЛПУ" and entry by rows: nullopt when the user picked
// nothing that gives an institution. `listType` is the district list to show.
std::optional<EntryChoice> chooseInstitution(const dict::Settings& settings, const YearFiles& files,
                                             const EntryChoice& current, int listType,
                                             const EntryPickers& pickers);

} // namespace entry
