/*
 * Tests the settings logic without windows: applying the stored USER1 record to the global
 * settings, the start-up load that picks the working year and, only for installations marked
 * privileged in the INI file, a user. It also covers reading and writing the single USER1 record,
 * the temp-folder check, the user-folder suffix, the subject choice, and building the user list
 * and taking a user by password. The Program fixture fills a temporary program folder with an
 * optional USER1 record and year folders, then opens a Dictionary on it. Its load() calls
 * loadSettingsAtStart with a fixed date and a user-choice callback that only counts its calls. A
 * fresh MessageDouble per test captures message boxes, and folder snapshots taken before and after
 * show that a step wrote nothing.
 */
#include "app/EditRekvizit.h"
#include "data/Password.h"
#include "support/MessageDouble.h"
#include "support/TempFolder.h"

#include <QSettings>
#include <QtTest>

using namespace app;

namespace {

// Expected texts of the two start-up messages, compared verbatim: the first for a missing USER1
// record, the second for a program folder without year folders.
const QString NoRecord = QStringLiteral("Заполните реквизиты субьекта в меню СЕРВИС/Настройки пользователя");
const QString NoYears = QStringLiteral("Отсутствует директория для ввода данных и форматами таблиц");

// CODREG is 0 for kind 0 and 2 for any other kind, so record(1, 2) gives region 2 and code 2, as
// startupFindsRecordAndYears expects.
dict::user1 record(int kind, int code, const QString& temp = QStringLiteral("\\TEMP1\\"))
{
    dict::user1 USE;
    USE.NAMEOBL = QStringLiteral("Заречная область");
    USE.TIPUSER = kind;
    USE.KODUSER = code;
    USE.CODREG = platform::Decimal(kind == 0 ? 0 : 2);
    USE.TEMP = temp;
    USE.OFFICE = QStringLiteral("D:\\Office\\");
    return USE;
}

// The password goes through dict::setPassword, so the stored form is whatever that function
// writes, as it would be in a real table.
dict::TovrUser user(int id, const QString& name, const QString& password)
{
    dict::TovrUser TVR;
    TVR.ID = id;
    TVR.FIO = name;
    dict::setPassword(TVR, password);
    return TVR;
}

// QSettings writes its pending value when it is destroyed at the end of this function, so the file
// is on disk before the caller loads it.
void writeIni(const TempFolder& dir, const QString& key, const QString& value)
{
    QSettings ini(dir.filePath(QStringLiteral("kelvaro.INI")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Settings/") + key, value);
}

// A program folder with the settings record (when given) and year folders.
struct Program
{
    TempFolder dir;
    dict::Settings settings;
    std::unique_ptr<dict::Dictionary> D;
    // Counts calls of the user-choice callback; only privileged installations are expected to make
    // one.
    int userChoices = 0;

    // The USER1 record and the year folders are written before the Dictionary is created on the
    // folder, so it sees them when it opens.
    explicit Program(std::optional<dict::user1> USE, const QList<int>& years = {})
    {
        settings.programFolder = dir.path();
        if (USE)
            dir.writeRecords<dict::user1>(QStringLiteral("USER1"), {*USE});
        for (int y : years)
            dir.yearFolder(y);
        D = std::make_unique<dict::Dictionary>(dir.path());
    }
    // The default date, 6 December 2020, is the one the working-year expectations below are built
    // on.
    void load(const QDate& today = QDate(2020, 12, 6))
    {
        loadSettingsAtStart(settings, *D, today,
                            [this](dict::Settings&, dict::Dictionary&) { ++userChoices; });
    }
};

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT
    std::unique_ptr<MessageDouble> m_boxes;
private Q_SLOTS:
    void init() { m_boxes = std::make_unique<MessageDouble>(); }
    void cleanup() { m_boxes.reset(); }

    void applyFillsDefaults_data();
    void applyFillsDefaults();
    void startupWithNothing();
    void startupFindsRecordAndYears();
    void startupWorkingYear_data();
    void startupWorkingYear();
    void privilegedInstallationChoosesUser_data();
    void privilegedInstallationChoosesUser();
    void readingThePrivilegeWritesNothing();
    void recordIsAddedThenReplaced();
    void failedWriteChangesNothing();
    void tempFolderCheck_data();
    void tempFolderCheck();
    void userSuffix_data();
    void userSuffix();
    void subjectChoice_data();
    void subjectChoice();
    void userListStartsWithGuest();
    void missingUserTableIsShownNotCreated();
    void takingAUser_data();
    void takingAUser();
};

// Empty or blank-only folders fall back to the default temp and office folders; given folders are
// kept exactly.
void TestSettings::applyFillsDefaults_data()
{
    QTest::addColumn<QString>("temp");
    QTest::addColumn<QString>("office");
    QTest::addColumn<QString>("globTemp");
    QTest::addColumn<QString>("globOffice");
    const QString office = QStringLiteral("C:\\Program Files\\Microsoft Office\\OFFICE11\\");
    QTest::newRow("empty") << ""
                           << ""
                           << "\\TEMP1\\" << office;
    QTest::newRow("blank") << "   "
                           << "  "
                           << "\\TEMP1\\" << office;
    QTest::newRow("given") << "D:\\TMP\\"
                           << "E:\\Office\\"
                           << "D:\\TMP\\"
                           << "E:\\Office\\";
}

void TestSettings::applyFillsDefaults()
{
    QFETCH(QString, temp);
    QFETCH(QString, office);
    QFETCH(QString, globTemp);
    QFETCH(QString, globOffice);
    dict::user1 USE = record(2, 1234, temp);
    USE.OFFICE = office;
    // A region of 12 checks that GLOBCODREG takes the Decimal's value rather than the kind-based
    // default from record().
    USE.CODREG = platform::Decimal(12);
    dict::Settings s;
    // ApplyUserSettings takes the record by reference, which is how the filled-in default reaches
    // USE.TEMP as well.
    ApplyUserSettings(s, USE);
    QCOMPARE(s.GLOBTEMP, globTemp);
    QCOMPARE(s.GLOBOFFICE, globOffice);
    QCOMPARE(USE.TEMP, globTemp); // the defaults go into the record buffer too
    QCOMPARE(s.GLOBKODUSER, 1234);
    QCOMPARE(s.GLOBTIPUSER, 2);
    QCOMPARE(s.GLOBCODREG, 12);
    QCOMPARE(s.NAMEOBL, QStringLiteral("Заречная область"));
}

// A plain file named 2019 must not count as a year folder, and the preset year 2025 must be reset
// to 0.
void TestSettings::startupWithNothing()
{
    Program p(std::nullopt);
    p.dir.writeFile(QStringLiteral("2019"), "a file, not a year folder");
    p.settings.GLOBYEAR = 2025;
    const auto before = p.dir.snapshot();
    p.load();
    // The settings record is missing until somebody enters it: no file error, no file made.
    QCOMPARE(m_boxes->texts(), (QStringList{NoRecord, NoYears}));
    QCOMPARE(p.dir.snapshot(), before);
    QCOMPARE(p.settings.GLOBYEAR, 0);
    QCOMPARE(p.settings.GLOBYEAR_S, 0);
    QCOMPARE(p.settings.GLOBYEAR_E, 0);
    QCOMPARE(p.settings.GLOBTIPUSER, 0);
    QCOMPARE(p.settings.GLOBKODUSER, 0);
    QCOMPARE(p.settings.GLOBTEMP, QStringLiteral("\\TEMP1\\"));
    QCOMPARE(p.userChoices, 0);
}

// With a record and year folders present, no message box appears. The year range is 2015 to 2021,
// and on 6 December 2020 the working year is 2019.
void TestSettings::startupFindsRecordAndYears()
{
    Program p(record(1, 2), {2015, 2016, 2017, 2018, 2019, 2020, 2021});
    p.load();
    QCOMPARE(m_boxes->count(), 0);
    QCOMPARE(p.settings.GLOBTIPUSER, 1);
    QCOMPARE(p.settings.GLOBKODUSER, 2);
    QCOMPARE(p.settings.GLOBCODREG, 2);
    QCOMPARE(p.settings.GLOBOFFICE, QStringLiteral("D:\\Office\\"));
    QCOMPARE(p.settings.GLOBYEAR_S, 2015);
    QCOMPARE(p.settings.GLOBYEAR_E, 2021);
    QCOMPARE(p.settings.GLOBYEAR, 2019);
}

// On 6 December 2020 the expected year is 2019 and on 7 December 2020 it is 2020; the result stays
// within the folder range. 2020 lies between 2015 and 2021, so it is kept although no 2020 folder
// exists. 2019 is above 2018, so 2018 is taken, and 2019 is below 2022, so 2022 is taken.
void TestSettings::startupWorkingYear_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QList<int>>("years");
    QTest::addColumn<int>("year");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("7 December") << QDate(2020, 12, 7) << QList<int>{2015, 2021} << 2020 << QStringList{};
    QTest::newRow("only older folders")
        << QDate(2020, 12, 6) << QList<int>{2015, 2018} << 2018 << QStringList{};
    QTest::newRow("only 2022") << QDate(2020, 12, 6) << QList<int>{2022} << 2022 << QStringList{};
    // With no year folders the year is 0 and only the missing-years message is shown; the record
    // exists, so the missing-record message is not.
    QTest::newRow("none") << QDate(2020, 12, 6) << QList<int>{} << 0 << QStringList{NoYears};
}

void TestSettings::startupWorkingYear()
{
    QFETCH(QDate, today);
    QFETCH(QList<int>, years);
    QFETCH(int, year);
    QFETCH(QStringList, messages);
    Program p(record(0, 0), years);
    p.load(today);
    QCOMPARE(p.settings.GLOBYEAR, year);
    QCOMPARE(m_boxes->texts(), messages);
}

// Privilege comes only from the Privileged key: "1", "true" and " Yes " (with blanks) grant it,
// while "0", "no" and an empty value do not. The code column varies independently to show that
// KODUSER plays no part, and the old KodPriv key is ignored.
void TestSettings::privilegedInstallationChoosesUser_data()
{
    QTest::addColumn<QString>("key"); // "-": no INI file
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("privileged");
    QTest::newRow("no INI file, the old code typed") << "-"
                                                     << "" << 5738 << false;
    QTest::newRow("the old code key and its code") << "KodPriv"
                                                   << "4321" << 4321 << false;
    QTest::newRow("granted, any code") << "Privileged"
                                       << "1" << 1234 << true;
    QTest::newRow("granted, no code") << "Privileged"
                                      << "1" << 0 << true;
    QTest::newRow("granted as true") << "Privileged"
                                     << "true" << 1234 << true;
    QTest::newRow("granted as yes") << "Privileged"
                                    << " Yes " << 1234 << true;
    QTest::newRow("off") << "Privileged"
                         << "0" << 5738 << false;
    QTest::newRow("no") << "Privileged"
                        << "no" << 5738 << false;
    QTest::newRow("empty") << "Privileged"
                           << "" << 5738 << false;
}

// The user choice and the export without controls follow the INI key alone.
void TestSettings::privilegedInstallationChoosesUser()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(int, code);
    QFETCH(bool, privileged);
    // Kind 0 keeps the region at 0. The 2020 folder means the year lookup succeeds in every row.
    Program p(record(0, code), {2020});
    if (key != QLatin1String("-"))
        writeIni(p.dir, key, value);
    p.load();
    QCOMPARE(p.settings.privileged, privileged);
    QCOMPARE(isPrivileged(p.settings), privileged);
    // The callback runs exactly once when privileged and never otherwise.
    QCOMPARE(p.userChoices, privileged ? 1 : 0);
}

void TestSettings::readingThePrivilegeWritesNothing()
{
    TempFolder dir;
    const auto before = dir.snapshot();
    // Without an INI file the answer is false, and the unchanged snapshot shows that reading does
    // not create one.
    QVERIFY(!readPrivileged(dir.path()));
    QCOMPARE(dir.snapshot(), before);
    writeIni(dir, QStringLiteral("Privileged"), QStringLiteral("1"));
    QVERIFY(readPrivileged(dir.path()));
}

// The second write replaces the single record instead of appending, so the table holds one record
// carrying the later address.
void TestSettings::recordIsAddedThenReplaced()
{
    Program p(std::nullopt);
    QVERIFY(!readSettingsRecord(*p.D).exists);
    dict::user1 USE = record(2, 1234);
    USE.NAMEUSER = QStringLiteral("Управление здравоохранения Н-ского района");
    writeSettingsRecord(*p.D, USE);
    USE.ADRES = QStringLiteral("ул. Ленина, 1");
    writeSettingsRecord(*p.D, USE);
    const auto all = p.dir.readRecords<dict::user1>(QStringLiteral("USER1"));
    QCOMPARE(all.size(), 1u);
    const SettingsRecord back = readSettingsRecord(*p.D);
    QVERIFY(back.exists);
    QCOMPARE(back.USE.NAMEUSER, USE.NAMEUSER);
    QCOMPARE(back.USE.ADRES, QStringLiteral("ул. Ленина, 1"));
    QCOMPARE(back.USE.KODUSER, 1234);
    // Both the read and the write leave the table closed afterwards.
    QVERIFY(!p.D->user1.isOpen());
}

void TestSettings::failedWriteChangesNothing()
{
    TempFolder dir;
    // A USER1 file holding region1 records does not match the user1 layout, so the write fails
    // with platform::FileError.
    dir.writeRecords<dict::region1>(QStringLiteral("USER1"), {dict::region1{}});
    const auto before = dir.snapshot();
    dict::Dictionary D(dir.path());
    QVERIFY_THROWS_EXCEPTION(platform::FileError, writeSettingsRecord(D, record(0, 1)));
    QVERIFY(!D.user1.isOpen());
    // After the failure the table is closed and every file is as it was.
    QCOMPARE(dir.snapshot(), before);
}

// Trailing blanks are ignored before the check. Only a backslash counts as the last character, so
// a forward slash or an empty string fails.
void TestSettings::tempFolderCheck_data()
{
    QTest::addColumn<QString>("temp");
    QTest::addColumn<bool>("ok");
    QTest::newRow("default") << "\\TEMP1\\" << true;
    QTest::newRow("trailing blanks") << "C:\\TMP\\   " << true;
    QTest::newRow("no final backslash") << "C:\\TMP" << false;
    QTest::newRow("slash") << "/tmp/" << false;
    QTest::newRow("empty") << "" << false;
}

void TestSettings::tempFolderCheck()
{
    QFETCH(QString, temp);
    QFETCH(bool, ok);
    QCOMPARE(tempFolderEndsInBackslash(temp), ok);
}

// The suffix is the part of GLOBTEMP after the record's folder, with the record's trailing blanks
// dropped and an empty record meaning the default folder. For example, "\TEMP1\12\" after
// "\TEMP1\" leaves "12\". The suffix is empty when nothing follows, when the record's folder is
// not a prefix of GLOBTEMP, or when the rest is not digits followed by a backslash.
void TestSettings::userSuffix_data()
{
    QTest::addColumn<QString>("globTemp");
    QTest::addColumn<QString>("recordTemp");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("user 3") << "\\TEMP1\\3\\"
                            << "\\TEMP1\\"
                            << "3\\";
    QTest::newRow("user 12, blanks in the record") << "\\TEMP1\\12\\"
                                                   << "\\TEMP1\\   "
                                                   << "12\\";
    QTest::newRow("blank record, default folder") << "\\TEMP1\\3\\"
                                                  << ""
                                                  << "3\\";
    QTest::newRow("no user") << "\\TEMP1\\"
                             << "\\TEMP1\\"
                             << "";
    QTest::newRow("record holds the digits itself") << "\\TEMP1\\3\\"
                                                    << "\\TEMP1\\3\\"
                                                    << "";
    QTest::newRow("record changed elsewhere") << "\\TEMP1\\3\\"
                                              << "D:\\TMP\\"
                                              << "";
    QTest::newRow("not a user's folder") << "\\TEMP1\\abc\\"
                                         << "\\TEMP1\\"
                                         << "";
}

void TestSettings::userSuffix()
{
    QFETCH(QString, globTemp);
    QFETCH(QString, recordTemp);
    QFETCH(QString, suffix);
    dict::user1 USE;
    USE.TEMP = recordTemp;
    QCOMPARE(userFolderSuffix(globTemp, USE), suffix);
}

// For a district (kind 1), both CODREG and KODUSER become the district's code. For an institution
// (kind 2), CODREG comes from the district, KODUSER from the institution, and the name is the two
// names joined by a space. If either list is closed, the record keeps its previous values 9, 999
// and "прежнее", even when a district was already picked.
void TestSettings::subjectChoice_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("districtPicked");
    QTest::addColumn<int>("institution"); // -1: no list shown; 0: closed without a pick
    QTest::addColumn<int>("codReg");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("district") << 1 << true << -1 << 2 << 2 << "Заозерный";
    QTest::newRow("institution") << 2 << true << 1234 << 2 << 1234 << "Заозерный Заозерная ЦРБ";
    QTest::newRow("institution list closed") << 2 << true << 0 << 9 << 999 << "прежнее";
    QTest::newRow("district list closed") << 1 << false << -1 << 9 << 999 << "прежнее";
}

void TestSettings::subjectChoice()
{
    QFETCH(int, kind);
    QFETCH(bool, districtPicked);
    QFETCH(int, institution);
    QFETCH(int, codReg);
    QFETCH(int, code);
    QFETCH(QString, name);
    dict::user1 USE;
    USE.TIPUSER = kind;
    USE.CODREG = platform::Decimal(9);
    USE.KODUSER = 999;
    USE.NAMEOBL = QStringLiteral("прежнее");
    // A default-constructed Pick stands for a list closed without a choice.
    const shell::Pick district =
        districtPicked ? shell::Pick{2, QStringLiteral("Заозерный"), true, false} : shell::Pick{};
    std::optional<shell::Pick> inst;
    // inst stays empty when no institution list was shown at all, which is the case for a
    // district.
    if (institution == 0)
        inst = shell::Pick{};
    else if (institution > 0)
        inst = shell::Pick{institution, QStringLiteral("Заозерная ЦРБ"), true, false};
    applySubjectChoice(USE, district, inst);
    QCOMPARE(int(USE.CODREG.toScaled(0)), codReg);
    QCOMPARE(USE.KODUSER, code);
    QCOMPARE(USE.NAMEOBL, name);
}

// The guest entry with code 0 always comes first. Users follow in ID order although they were
// written as 3 then 1, and names are cut to 20 characters.
void TestSettings::userListStartsWithGuest()
{
    Program p(std::nullopt);
    p.dir.writeRecords<dict::TovrUser>(
        QStringLiteral("TOVRUSER"),
        {user(3, QStringLiteral("Сидорова Анна Владимировна"), QStringLiteral("333")),
         user(1, QStringLiteral("Иванова М.П."), QStringLiteral("111"))});
    const std::vector<UserEntry> list = buildUserList(*p.D);
    QCOMPARE(list.size(), 3u);
    QCOMPARE(list[0].name, QStringLiteral("Гость"));
    QCOMPARE(list[0].code, 0);
    QCOMPARE(list[1].code, 1);
    QCOMPARE(list[2].code, 3);
    QCOMPARE(list[2].name, QStringLiteral("Сидорова Анна Владим"));
}

// Without a TOVRUSER file the list still holds the guest. One message names the table, and the
// snapshot shows the file is not created.
void TestSettings::missingUserTableIsShownNotCreated()
{
    Program p(std::nullopt);
    const auto before = p.dir.snapshot();
    const std::vector<UserEntry> list = buildUserList(*p.D);
    QCOMPARE(list.size(), 1u);
    QCOMPARE(m_boxes->count(), 1);
    QVERIFY2(m_boxes->texts().first().contains(QStringLiteral("TOVRUSER"), Qt::CaseInsensitive),
             qPrintable(m_boxes->texts().first()));
    QCOMPARE(p.dir.snapshot(), before);
}

void TestSettings::takingAUser_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("globTemp");
    QTest::newRow("guest") << 0 << ""
                           << "\\TEMP1\\  ";
    QTest::newRow("user 3, right password") << 2 << "333"
                                            << "\\TEMP1\\3\\";
    QTest::newRow("only five characters count") << 1 << "12345xyz"
                                                << "\\TEMP1\\1\\";
    QTest::newRow("user 3, wrong password") << 2 << "334"
                                            << "\\TEMP1\\  ";
    QTest::newRow("user 3, no password") << 2 << ""
                                         << "\\TEMP1\\  ";
}

void TestSettings::takingAUser()
{
    QFETCH(int, entry);
    QFETCH(QString, password);
    QFETCH(QString, globTemp);
    Program p(std::nullopt);
    p.dir.writeRecords<dict::TovrUser>(QStringLiteral("TOVRUSER"),
                                       {user(1, QStringLiteral("Иванова"), QStringLiteral("12345")),
                                        user(3, QStringLiteral("Сидорова"), QStringLiteral("333"))});
    const std::vector<UserEntry> list = buildUserList(*p.D);
    p.settings.GLOBTEMP = QStringLiteral("\\TEMP1\\  ");
    // A user counts as taken exactly when the expected folder differs from the starting one, so
    // takeUser's return value is checked against the same rows.
    const bool taken = globTemp != p.settings.GLOBTEMP;
    QCOMPARE(takeUser(p.settings, list[entry], password), taken);
    QCOMPARE(p.settings.GLOBTEMP, globTemp);
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
