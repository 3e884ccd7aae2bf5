/*
 * Reads and writes the one settings record of user1 and copies it into Settings, filling a blank
 * temp or office folder with defaults. At start it applies that record, the privileged flag from
 * kelvaro.INI and the range of year folders, then lets a privileged run choose a user. The other
 * helpers apply a district or institution choice to the record, list TovrUser with a guest first,
 * and add a chosen user's code to the temp folder.
 */
#include "app/EditRekvizit.h"

#include "data/Password.h"
#include "data/YearFiles.h"
#include "platform/ErrorReporter.h"
#include "platform/IniStore.h"
#include "platform/Messages.h"
#include "shell/SelectListTables.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>

namespace app {

using shell::cutRight;

namespace {

const QString DefaultTemp = QStringLiteral("\\TEMP1\\");
const QString DefaultOffice = QStringLiteral("C:\\Program Files\\Microsoft Office\\OFFICE11\\");
constexpr int UserNameSize = 20;

bool isBlank(const QString& s)
{
    return s.trimmed().isEmpty();
}

} // namespace

void ApplyUserSettings(dict::Settings& settings, dict::user1& USE)
{
    // The defaults are written into the caller's record as well as into settings, so the record
    // also holds them.
    if (isBlank(USE.TEMP))
        USE.TEMP = DefaultTemp;
    if (isBlank(USE.OFFICE))
        USE.OFFICE = DefaultOffice;
    settings.GLOBTEMP = USE.TEMP;
    settings.GLOBOFFICE = USE.OFFICE;
    settings.GLOBKODUSER = USE.KODUSER;
    settings.NAMEOBL = USE.NAMEOBL;
    settings.GLOBTIPUSER = USE.TIPUSER;
    settings.GLOBCODREG = int(USE.CODREG.toScaled(0));
}

bool readPrivileged(const QString& programFolder)
{
    const platform::IniStore ini(QDir(programFolder).filePath(QStringLiteral("kelvaro.INI")));
    const QString value =
        ini.value(QStringLiteral("Settings"), QStringLiteral("Privileged")).toString().trimmed().toLower();
    // The value is compared after trimming and lowering case; any other text, including an empty
    // one, counts as not privileged.
    return value == QLatin1String("1") || value == QLatin1String("true") || value == QLatin1String("yes") ||
           value == QLatin1String("on");
}

bool isPrivileged(const dict::Settings& settings)
{
    return settings.privileged;
}

void loadSettingsAtStart(dict::Settings& settings, dict::Dictionary& D, const QDate& today,
                         const UserChoice& selectUser)
{
    SettingsRecord rec = readSettingsRecord(D);
    if (!rec.exists)
        platform::message(
            QStringLiteral("Заполните реквизиты субьекта в меню СЕРВИС/Настройки пользователя"));
    ApplyUserSettings(settings, rec.USE);
    settings.privileged = readPrivileged(D.programFolder());

    const YearRange years = scanYearFolders(D.programFolder());
    if (years.isEmpty())
        platform::message(QStringLiteral("Отсутствует директория для ввода данных и форматами таблиц"));
    settings.GLOBYEAR_S = years.first;
    settings.GLOBYEAR_E = years.last;
    settings.GLOBYEAR = workingYear(today, years.first, years.last);

    // The user choice comes only after the privileged flag has been read, and only when a callback
    // is given.
    if (isPrivileged(settings) && selectUser)
        selectUser(settings, D);
}

SettingsRecord readSettingsRecord(dict::Dictionary& D)
{
    SettingsRecord rec;
    // When the open fails, the empty record with exists false is returned and no close is made.
    if (platform::openTable(D.user1, platform::Access::ReadIfPresent) != 0)
        return rec;
    try {
        D.user1.set();
        rec.exists = D.user1.next(rec.USE);
    } catch (const platform::FileError& e) {
        platform::reportFileError(e);
        rec = SettingsRecord{};
    }
    platform::closeTable(D.user1);
    return rec;
}

void writeSettingsRecord(dict::Dictionary& D, const dict::user1& USE)
{
    const platform::Opened open(D.user1, platform::Access::Write);
    platform::Transaction tx(D.user1);
    D.user1.set();
    dict::user1 first;
    // The table keeps one record: the first one is replaced when there is one, otherwise the
    // record is added.
    if (D.user1.next(first))
        D.user1.put(USE);
    else
        D.user1.add(USE);
    tx.commit();
}

dict::user1 newSettingsRecord()
{
    dict::user1 USE;
    USE.TEMP = DefaultTemp;
    USE.OFFICE = DefaultOffice;
    return USE;
}

bool tempFolderEndsInBackslash(const QString& temp)
{
    return cutRight(temp).endsWith(QLatin1Char('\\'));
}

QString userFolderSuffix(const QString& globTemp, const dict::user1& applied)
{
    const QString base = cutRight(isBlank(applied.TEMP) ? DefaultTemp : applied.TEMP);
    const QString temp = cutRight(globTemp);
    if (!temp.startsWith(base))
        return {};
    static const QRegularExpression userPart(QStringLiteral("^[0-9]+\\\\$"));
    const QString rest = temp.mid(base.size());
    return userPart.match(rest).hasMatch() ? rest : QString();
}

void clearSubject(dict::user1& USE)
{
    USE.NAMEOBL.clear();
    USE.KODUSER = 0;
    USE.CODREG = platform::Decimal();
}

void applySubjectChoice(dict::user1& USE, const shell::Pick& district,
                        const std::optional<shell::Pick>& institution)
{
    if (!district.picked)
        return;
    // Type 2 needs both picks; its name joins district and institution with a space, cut to 70
    // characters. For other types only type 1 also takes the code and name from the district.
    if (USE.TIPUSER == 2) {
        if (!institution || !institution->picked)
            return;
        USE.CODREG = platform::Decimal(district.code);
        USE.KODUSER = institution->code;
        USE.NAMEOBL = QString(cutRight(district.name) + QLatin1Char(' ') + institution->name).left(70);
        return;
    }
    USE.CODREG = platform::Decimal(district.code);
    if (USE.TIPUSER == 1) {
        USE.KODUSER = district.code;
        USE.NAMEOBL = district.name;
    }
}

std::vector<UserEntry> buildUserList(dict::Dictionary& D)
{
    // The guest entry stays even when the table cannot be opened or read; resize(1) drops any
    // users read before a failure.
    std::vector<UserEntry> list{{QStringLiteral("Гость"), 0, {}}};
    if (platform::openTable(D.TovrUser, platform::Access::Read) != 0)
        return list;
    try {
        D.TovrUser.set();
        dict::TovrUser TVR;
        while (D.TovrUser.next(TVR))
            list.push_back({cutRight(TVR.FIO.left(UserNameSize)), TVR.ID, TVR});
    } catch (const platform::FileError& e) {
        platform::reportFileError(e);
        list.resize(1);
    }
    platform::closeTable(D.TovrUser);
    std::stable_sort(list.begin(), list.end(),
                     [](const UserEntry& a, const UserEntry& b) { return a.code < b.code; });
    return list;
}

bool takeUser(dict::Settings& settings, const UserEntry& entry, const QString& password)
{
    // The guest, and any entry whose code is below 1, is refused before the password is checked.
    if (entry.code <= 0 || !dict::checkPassword(entry.user, password))
        return false;
    settings.GLOBTEMP = cutRight(settings.GLOBTEMP) + QString::number(entry.code) + QLatin1Char('\\');
    return true;
}

} // namespace app
