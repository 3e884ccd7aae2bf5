#pragma once
// The settings of the installation: the settings record `user1` and its copy in the
// Settings, the year folders and the working year found at start-up, and the choice of a
// user with a temporary folder of his own on the privileged installation.

#include "data/Dictionary.h"
#include "data/Settings.h"
#include "shell/SelectList.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace app {

// (windowMode 0, silent 1): the start-up load: settings record, year folders, working year
// and, on the privileged installation, the user choice. (1, 0): the settings window.
void EditRekvizit(dict::Settings& settings, dict::Dictionary& D, int windowMode, int silent);

// Fills in the default folders of a blank record and copies the record into the Settings.
void ApplyUserSettings(dict::Settings& settings, dict::user1& USE);

// The user choice of the privileged installation: "Гость" or a user of `TovrUser` with his
// password; a user taken gets his own temporary folder (GLOBTEMP + code + "\").
void SelectUser(dict::Settings& settings, dict::Dictionary& D);

// --- The steps, for the windows and the tests ---

using UserChoice = std::function<void(dict::Settings&, dict::Dictionary&)>;
// The start-up load on the day `today`; `selectUser` runs on the privileged installation.
void loadSettingsAtStart(dict::Settings& settings, dict::Dictionary& D, const QDate& today,
                         const UserChoice& selectUser = SelectUser);

// Whether "kelvaro.INI" in the program folder grants the privilege: its key
// "Settings/Privileged" is 1, true, yes or on. The subject code has no part in it, so typing
// a code in the settings window grants nothing.
bool readPrivileged(const QString& programFolder);
// True when the installation is the privileged one.
bool isPrivileged(const dict::Settings& settings);

struct SettingsRecord
{
    dict::user1 USE;
    bool exists = false; // false: the table is empty (or did not open; its error has been shown)
};
// The first record of `user1`.
SettingsRecord readSettingsRecord(dict::Dictionary& D);
// Replaces the first record of `user1`, or adds it to an empty table, in one transaction.
// Throws platform::FileError; the table is then as it was.
void writeSettingsRecord(dict::Dictionary& D, const dict::user1& USE);
// A new record: the default folders filled in.
dict::user1 newSettingsRecord();

// The temporary folder must end in "\" (trailing blanks aside).
bool tempFolderEndsInBackslash(const QString& temp);
// What the user choice added to the temporary folder of the record it was made on ("3\"
// for "\TEMP1\3\" made from "\TEMP1\"); empty when no user was taken.
QString userFolderSuffix(const QString& globTemp, const dict::user1& applied);
// The kind of user changed: the subject's name, code and district are cleared.
void clearSubject(dict::user1& USE);
// The subject chosen with the district list (and, for an institution, the institution
// list) goes into the record; a list closed without a pick changes nothing.
void applySubjectChoice(dict::user1& USE, const shell::Pick& district,
                        const std::optional<shell::Pick>& institution);

// One entry of the user list.
struct UserEntry
{
    QString name; // cut to 20 characters
    int code = 0;
    dict::TovrUser user;
};
// "Гость" (code 0), then the users of `TovrUser`, sorted by code.
std::vector<UserEntry> buildUserList(dict::Dictionary& D);
// Takes the user when his code is above 0 and the password is his; returns whether it did.
bool takeUser(dict::Settings& settings, const UserEntry& entry, const QString& password);

} // namespace app
