#pragma once
// `BuildNaselBase`: the whole-population forms derived from the forms of the age groups of
// a year: form 129 "Все население" from 121, 122 and 123, form 128 "Дети+Подростки" from
// 121 and 122. Rows are merged by institution and row; tables 1000, 2000 and 3000 become
// table 4000. Which columns are summed depends on the year (up to 2013, 2014, from 2015).
//
// The target is built in memory from one reading of each source, written aside and put in
// place of the old one only when every record went in: a failure keeps the old target.

#include "data/Reports.h"
#include "data/Settings.h"
#include "data/YearFiles.h"

#include <QString>
#include <array>
#include <functional>
#include <vector>

class QWidget;

namespace platform {
class Progress;
}

namespace exchange {

enum class NaselForm {
    All = 1,      // form 129 from 121 + 122 + 123
    Children = 2, // form 128 from 121 + 122
};
int targetForm(NaselForm option);               // 129, 128
std::vector<int> sourceForms(NaselForm option); // 121, 122 (, 123)

// The records of the sources in file order, by source form.
struct NaselSources
{
    std::vector<dict::otchet> f121, f122, f123;
};

// The target's records in the order they were made; throws platform::DecimalOverflow when
// a sum does not fit.
std::vector<dict::otchet> buildNaselRecords(int year, NaselForm option, const NaselSources& sources);

struct NaselResult
{
    bool built = false;
    std::array<int, 3> read{}; // records read from 121, 122, 123
    int written = 0;
};

// Checks for the build that need the user: the past-year password of the year, asked once.
using NaselYearCheck = std::function<bool(int year)>;

// The whole build for `year` of the program folder, with its questions and messages
// (platform::message): the password, the edit lock of the target form, missing sources,
// failures. A build that went through says nothing: the window shows its counts first.
NaselResult BuildNasel(const dict::Settings& settings, int year, NaselForm option,
                       const NaselYearCheck& yearAllowed, platform::Progress& progress);

} // namespace exchange

// "Создание базы все население" for the year.
void BuildNaselBase(const dict::Settings& settings, int year, QWidget* parent = nullptr);
