/*
 * Picks the report an entry starts on. chooseReport clamps the year into the settings' range and
 * asks the password through the pickers. It then keeps the given choice or walks the pick lists
 * (form, then district, then institution), and refuses a choice that ends without an institution.
 * Every window is reached only through the EntryPickers passed in. chooseInstitution can also be
 * called alone to change the district and institution of an existing choice.
 */
#include "entry/EntryStart.h"

#include "platform/Messages.h"

using namespace platform;

namespace entry {

// Worked example with first 5 and last 9: year 3 becomes 5 and year 12 becomes 9, each with the
// period message; year 7 comes back unchanged with an empty message, which is how callers tell
// that nothing moved.
YearClamp clampYear(int year, int first, int last)
{
    YearClamp c{year, QString()};
    if (year >= first && year <= last)
        return c;
    c.year = year < first ? first : last;
    c.message = QStringLiteral("Период с ") + QString::number(first) + QStringLiteral("г. по ") +
                QString::number(last) + QStringLiteral("г.");
    return c;
}

int districtListType(int form)
{
    // Both ends are inclusive: forms 900 and 970 get list 22, while 899 and 971 get list 2.
    return form >= 900 && form <= 970 ? 22 : 2;
}

int institutionOfDistrict(int district)
{
    // Only 250 and 251 map straight to an institution. Codes 252 and above give 0, and anything
    // below 250 gives -1, which is the value that makes chooseInstitution open the institution
    // list.
    if (district == 250)
        return 20000;
    if (district == 251)
        return 20001;
    return district > 250 ? 0 : -1;
}

std::optional<EntryChoice> chooseInstitution(const dict::Settings& settings, const YearFiles& files,
                                             const EntryChoice& current, int listType,
                                             const EntryPickers& pickers)
{
    // Cancelling the district list ends the whole choice and leaves the current one untouched.
    const EntryPick district = pickers.selectList(settings, files, listType);
    if (!district.picked)
        return std::nullopt;
    // Starts from the current choice so the year and form carry over; the institution name is
    // cleared so a district mapped by code keeps no stale name.
    EntryChoice c = current;
    c.district = district.code;
    c.districtName = district.name;
    c.institution = institutionOfDistrict(district.code);
    c.institutionName.clear();
    // Only a negative code opens the institution list; if nothing is picked there, the returned
    // choice carries institution 0, which chooseReport then refuses.
    if (c.institution < 0) {
        const EntryPick uch = pickers.selectBoln(settings, district.code, district.name, c.form);
        c.institution = uch.picked ? uch.code : 0;
        c.institutionName = uch.name;
        // A district without institutions keeps the institution there was.
        if (!uch.picked && uch.sourceEmpty && current.institution > 0) {
            c.institution = current.institution;
            c.institutionName = current.institutionName;
        }
    }
    return c;
}

// List type 1 is the form list, and a picked form code of 0 counts as a cancel; the district list
// type then follows from the picked form.
static std::optional<EntryChoice> pickReport(const dict::Settings& settings, const YearFiles& files, int year,
                                             const EntryPickers& pickers)
{
    EntryChoice c;
    c.year = year;
    const EntryPick form = pickers.selectList(settings, files, 1);
    if (!form.picked || form.code == 0)
        return std::nullopt;
    c.form = form.code;
    c.formName = form.name;
    return chooseInstitution(settings, files, c, districtListType(c.form), pickers);
}

std::optional<EntryChoice> chooseReport(dict::Settings& settings, bool interactive, bool useWorkingYear,
                                        const EntryChoice& given, const EntryPickers& pickers)
{
    // Only with useWorkingYear is the clamped year written back into the settings, so a given year
    // never moves the working year.
    const YearClamp y =
        clampYear(useWorkingYear ? settings.GLOBYEAR : given.year, settings.GLOBYEAR_S, settings.GLOBYEAR_E);
    if (!y.message.isEmpty())
        message(y.message);
    if (useWorkingYear)
        settings.GLOBYEAR = y.year;
    // The password check is optional: without askPassword no check runs. When it runs, it comes
    // before any list, with the clamped year.
    if (pickers.askPassword && !pickers.askPassword(settings, y.year)) {
        message(PasswordRefusal);
        return std::nullopt;
    }
    // A non-interactive start takes the given choice as is, except that its year is overwritten
    // with the clamped one below.
    std::optional<EntryChoice> c = given;
    if (interactive) {
        c = pickReport(settings, SetYearFileNames(settings.programFolder, y.year), y.year, pickers);
        if (!c)
            return std::nullopt;
    }
    c->year = y.year;
    // Both paths meet here, so a given choice without an institution and a picked one that ended
    // with 0 both stop with this message.
    if (c->institution <= 0) {
        message(QStringLiteral("Не выбрано учреждение"));
        return std::nullopt;
    }
    return c;
}

} // namespace entry
