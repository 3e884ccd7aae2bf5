#pragma once
// The names of the exchange files: an 8.3 name made of a 5-character prefix naming the sender
// and the year, the form code in three digits and ".dat".
//
//   district 12 of 2019, form 30      R0129030.dat
//   institution 45 of 2021, form 7    U0451007.dat
//   region 35 of 2020, form 12        00350012.dat
//
// The receiving side reads the form and the year digit back from the name; names of another
// program ("W" and seven characters) carry the form in their characters 3 to 6.

#include <QString>
#include <optional>

namespace exchange {

// Export modes (`?OPTION1` of the export).
enum ExportMode {
    OneInstitution = 1, // "1 ЛПУ"
    OneDistrict,        // "1 Регион"
    WholeRegion,        // "Все регионы (область)"
};

// The prefix, or the reason there is none: a code that does not fit its digits.
struct NamePrefix
{
    QString prefix;
    QString error; // the message for the user; empty when the prefix is good
    bool ok() const { return error.isEmpty(); }
};

// The prefix of the files of an export: mode 1 with an institution "U" and its code; else by
// the installation's own subject type: 1 (district) "R" and the own code, 2 (institution)
// "U" and the own code, 0 (region) the own code in four digits; then the last digit of the
// year. A code wider than its digits (or below 0) gives no prefix: its name would be another
// sender's.
NamePrefix exportPrefix(int mode, int institution, int ownType, int ownCode, int year);

// prefix + the form code in three digits + ".dat". Throws std::invalid_argument for a form
// code outside 0..999.
QString ExchangeFileName(const QString& prefix, int form);

// What a received name says.
struct ReceivedName
{
    enum Sender { District, Institution, Region, Other };
    Sender sender = Other;
    int code = 0;       // the district, the institution's last three digits, the region; 0 for Other
    int yearDigit = -1; // -1 for Other, whose year is that of the entry before it
    int form = 0;
};

// The name of a received file, its letters in any case; nullopt when it is not an exchange
// file's name ("R0129030.dat", "u0451007.DAT", "00350012.dat", "W1000300.dat").
std::optional<ReceivedName> readExchangeName(const QString& fileName);

// The year a received name is listed with: 2000 + the year digit (2019 is listed as 2009).
int listedYear(int yearDigit);

// Whether a record of `district` and `institution` may come in a file of that name: "R" names
// the district, "U" institutions ending in its three digits, the others anyone.
bool fitsName(const ReceivedName& name, int district, int institution);

} // namespace exchange
