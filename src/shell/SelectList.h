#pragma once
// Pick lists that most procedures need first: a form of a year (showing the tables of the
// highlighted form), a district, or a kind of institution (`SelectList`); an institution
// of a district (`SelectBoln`, in SelectBoln.h).
//
// The lists read what the caller names: the forms and tables of the year the caller's
// YearFiles point at, the districts and kinds of the program folder of the Settings.

#include "data/Settings.h"
#include "data/YearFiles.h"
#include "platform/FileError.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace shell {

// What a pick list gives back. Nothing picked: `picked` is false, the code 0 and the name
// blank; the caller keeps its own values. `sourceEmpty` tells a list that had nothing to
// offer (its message has been shown) from one the user closed.
struct Pick
{
    int code = 0;
    QString name;
    bool picked = false;
    bool sourceEmpty = false;
};

// List types.
namespace ListType {
inline constexpr int Forms = 1;         // the forms of the year that are not switched off
inline constexpr int Districts = 2;     // all districts, or the installation's own one
inline constexpr int AllDistricts = 20; // all districts
inline constexpr int RegionGroups = 22; // all districts, then the whole region (250) and all districts (251)
inline constexpr int Kinds = 3;         // the kinds of institution
} // namespace ListType

// One line of a list, in the order and with the values the window shows.
struct ListEntry
{
    int code = 0;
    QString formCod; // the form's own number (forms only)
    QString name;
    int tip = 0;  // forms only
    int blok = 0; // forms only
};

// One table of a form, as the forms window lists it.
struct FormTableEntry
{
    int code = 0;
    QString name;
};

struct ListSource
{
    enum State { Read, OldLayout, Unreadable };
    State state = Read;
    std::vector<ListEntry> entries;           // sorted by code
    std::optional<platform::FileError> error; // Unreadable: why
};

// The entries of a list type, read and filtered as the list shows them. Errors of the
// installation tables have been shown already; the form table's are returned in `error`.
ListSource buildSelectListEntries(const dict::Settings& settings, const YearFiles& files, int listType);

// The tables of a form, in table order, from the tables file of the year.
class FormTableReader
{
public:
    explicit FormTableReader(const YearFiles& files);
    ~FormTableReader();
    FormTableReader(const FormTableReader&) = delete;
    FormTableReader& operator=(const FormTableReader&) = delete;
    std::vector<FormTableEntry> of(int form);

private:
    struct Open;
    std::unique_ptr<Open> m_open; // null when the file could not be opened
};

// The message for a form table that still has the layout of the years before 2015.
QString oldLayoutMessage(int year);
// The title of the list window of a list type.
QString listWindowTitle(int listType);

Pick pickOf(const ListEntry& entry);
// What the list gives without a window: for a form table of the old layout, one that does
// not open and an empty list, nothing (after their messages; `sourceEmpty` for the empty
// list); for a district list of one entry, that entry. nullopt: the window decides.
std::optional<Pick> pickWithoutWindow(const ListSource& src, int year, int listType);

// Shows the list of `listType` of the year of `files` and returns the pick. Types 2 and 20
// with a single entry take it without a window.
Pick SelectList(const dict::Settings& settings, const YearFiles& files, int listType);
// The same for a year of the program folder of the Settings.
Pick SelectList(const dict::Settings& settings, int year, int listType);

} // namespace shell
