/*
 * Checks how year folders and their file names are found. SetYearFileNames builds the dictionary
 * paths of one year under an installation root, adds the report file of a form when one is given,
 * and throws std::invalid_argument for codes that would not fit the name. pointTables then hands
 * these paths to the tables of a Dictionary. yearOfFolderName and scanYearFolders decide which
 * folders count as years, and workingYear picks a year from today's date within the range found.
 */
#include "data/Dictionary.h"
#include "data/YearFiles.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <stdexcept>

class TestYearFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void namesOfAYear_data();
    void namesOfAYear();
    void reportFileOfAForm_data();
    void reportFileOfAForm();
    void refusesCodesThatMakeAnotherName_data();
    void refusesCodesThatMakeAnotherName();
    void pointsTheTablesOfTheYear();
    void yearFolderNames_data();
    void yearFolderNames();
    void scanFindsOnlyYearFolders();
    void scanOfAnEmptyFolder();
    void workingYearFromToday_data();
    void workingYearFromToday();
};

void TestYearFiles::namesOfAYear_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("forma") << "PATHFORMA"
                           << "Forma";
    QTest::newRow("stroka") << "PATHSTROKA"
                            << "Stroka.dat";
    QTest::newRow("grafa") << "PATHGRAFA"
                           << "Grafa";
    QTest::newRow("tabl") << "PATHTABL"
                          << "Tabl.dat";
    // The row and inter-table rules are always this short pair.
    QTest::newRow("row rules") << "PATHCONTRSTR"
                               << "ContrS.dat";
    QTest::newRow("column rules") << "PATHCONTRGR"
                                  << "ContrGr.dat";
    QTest::newRow("inter-table rules") << "PATHCONTRTAB"
                                       << "ContrT.dat";
    QTest::newRow("sapki") << "PATHSAPKI"
                           << "Sapki.tps";
    QTest::newRow("inter-form list") << "PATHSPISMF"
                                     << "SpisMFname.tps";
    QTest::newRow("inter-form terms") << "PATHCONTRMF18"
                                      << "ContrMF17.tps";
    QTest::newRow("old inter-form terms") << "PATHCONTRMF"
                                          << "ContrMF.tps";
    QTest::newRow("row rules between tables") << "Contr2t"
                                              << "Contr2t.tps";
    QTest::newRow("federal rows") << "PATHSTRDBF"
                                  << "strdbf.tps";
}

void TestYearFiles::namesOfAYear()
{
    QFETCH(QString, member);
    QFETCH(QString, fileName);
    // No form code is passed, so PATHOTCHET stays empty.
    const YearFiles Y = SetYearFileNames(QStringLiteral("/inst"), 2025);
    const QHash<QString, QString> names = {
        {"PATHFORMA", Y.PATHFORMA},         {"PATHSTROKA", Y.PATHSTROKA},     {"PATHGRAFA", Y.PATHGRAFA},
        {"PATHTABL", Y.PATHTABL},           {"PATHCONTRSTR", Y.PATHCONTRSTR}, {"PATHCONTRGR", Y.PATHCONTRGR},
        {"PATHCONTRTAB", Y.PATHCONTRTAB},   {"PATHSAPKI", Y.PATHSAPKI},       {"PATHSPISMF", Y.PATHSPISMF},
        {"PATHCONTRMF18", Y.PATHCONTRMF18}, {"PATHCONTRMF", Y.PATHCONTRMF},   {"Contr2t", Y.Contr2t},
        {"PATHSTRDBF", Y.PATHSTRDBF}};
    // Each path is root, year and file name; some names carry .dat or .tps and others, like Forma
    // and Grafa, have no extension.
    QCOMPARE(names.value(member), QStringLiteral("/inst/2025/") + fileName);
    QCOMPARE(Y.year, 2025);
    QCOMPARE(Y.folder, QStringLiteral("/inst/2025"));
    QVERIFY(Y.PATHOTCHET.isEmpty());
}

void TestYearFiles::reportFileOfAForm_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("path");
    // The form code is padded to four digits: 129 gives F0129.dat.
    QTest::newRow("form 129") << 2025 << 129 << "/inst/2025/F0129.dat";
    QTest::newRow("form 1") << 2025 << 1 << "/inst/2025/F0001.dat";
    QTest::newRow("form 9999") << 2019 << 9999 << "/inst/2019/F9999.dat";
    // No year folder found at start-up: the year is 0 and names nothing that exists.
    QTest::newRow("year 0") << 0 << 12 << "/inst/0000/F0012.dat";
}

void TestYearFiles::reportFileOfAForm()
{
    QFETCH(int, year);
    QFETCH(int, form);
    QFETCH(QString, path);
    const YearFiles Y = SetYearFileNames(QStringLiteral("/inst"), year, form);
    QCOMPARE(Y.PATHOTCHET, path);
    QCOMPARE(Y.otchetPath(form), path);
    // otchetFileName gives only the file name, without root or year.
    QCOMPARE(otchetFileName(form), QFileInfo(path).fileName());
}

void TestYearFiles::refusesCodesThatMakeAnotherName_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("form");
    // 10000 would need five digits and -5 a sign; the year rows, 10000 and -1, break the same
    // four-digit limit on the year folder.
    QTest::newRow("form 10000") << 2025 << 10000;
    QTest::newRow("negative form") << 2025 << -5;
    QTest::newRow("year 10000") << 10000 << 12;
    QTest::newRow("negative year") << -1 << 0;
}

void TestYearFiles::refusesCodesThatMakeAnotherName()
{
    QFETCH(int, year);
    QFETCH(int, form);
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, SetYearFileNames(QStringLiteral("/inst"), year, form));
    // Only form codes outside 1..9999 are checked here, since otchetFileName takes no year; the
    // negative-year row has form 0, which it refuses as well.
    if (form < 1 || form > 9999)
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, otchetFileName(form));
}

// The tables open the year's files, found whatever the case of their names on disk.
void TestYearFiles::pointsTheTablesOfTheYear()
{
    TempFolder dir;
    // A 2025 folder holding an upper-case FORMA.DAT with one empty forma record.
    dir.yearFolder(2025);
    dir.writeRecords<dict::forma>(QStringLiteral("2025/FORMA.DAT"), {dict::forma{}});
    dict::Dictionary D(dir.path());
    const YearFiles Y = SetYearFileNames(dir.path(), 2025, 12);
    // pointTables sets the name of each table from Y, and name() returns it as given.
    Y.pointTables(D);
    QCOMPARE(D.stroka.name(), Y.PATHSTROKA);
    QCOMPARE(D.ContrStr.name(), Y.PATHCONTRSTR);
    QCOMPARE(D.otchet.name(), Y.PATHOTCHET);
    QCOMPARE(D.Contr2t.name(), Y.Contr2t);
    // path() reports the file found on disk, FORMA.DAT, while PATHFORMA is written Forma.
    QCOMPARE(QFileInfo(D.forma.path()).fileName(), QStringLiteral("FORMA.DAT"));
    D.forma.open();
    QCOMPARE(D.forma.records(), 1);
    D.forma.close();

    // Without a form the report data keeps the name it had.
    D.otchet.setName(QStringLiteral("elsewhere.dat"));
    SetYearFileNames(dir.path(), 2024).pointTables(D);
    QCOMPARE(D.otchet.name(), QStringLiteral("elsewhere.dat"));
    // The other tables follow the new year even though no 2024 folder was made.
    QCOMPARE(D.stroka.name(), dir.path() + QStringLiteral("/2024/Stroka.dat"));
}

void TestYearFiles::yearFolderNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("year");
    // The rows bracket the accepted years: 1999 and 2019 count, while 1989, 1899 and 2100 give 0.
    QTest::newRow("1999") << "1999" << 1999;
    QTest::newRow("2003") << "2003" << 2003;
    QTest::newRow("2019") << "2019" << 2019;
    // A trailing blank is accepted, but a leading one, a few rows below, is not.
    QTest::newRow("trailing blank") << "2019 " << 2019;
    QTest::newRow("2020x") << "2020x" << 0;
    QTest::newRow("1899") << "1899" << 0;
    QTest::newRow("30ab") << "30ab" << 0;
    QTest::newRow("decimal point") << "20.1" << 0;
    QTest::newRow("sign") << "-201" << 0;
    QTest::newRow("leading blank") << " 201" << 0;
    // Exactly four digits are needed; three digits give 0.
    QTest::newRow("three digits") << "201" << 0;
    QTest::newRow("2100") << "2100" << 0;
    QTest::newRow("1989") << "1989" << 0;
    // Only ASCII digits count; these Arabic-Indic digits spell 2019 and still give 0.
    QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("٢٠١٩") << 0;
}

void TestYearFiles::yearFolderNames()
{
    QFETCH(QString, name);
    QFETCH(int, year);
    QCOMPARE(yearOfFolderName(name), year);
}

void TestYearFiles::scanFindsOnlyYearFolders()
{
    TempFolder dir;
    // Folders whose names fail yearOfFolderName, such as XLS and 2001.bak, are skipped.
    for (const char* name : {"1999", "2003", "2019", "2020x", "1899", "30ab", "20.1", "XLS", "2001.bak"})
        dir.makeFolder(QString::fromLatin1(name));
    // A file named 2021 is not a folder and stays out of the range.
    dir.writeFile(QStringLiteral("2021"), "not a folder");
    dir.writeFile(QStringLiteral("2022.dat"), "");
    const YearRange r = scanYearFolders(dir.path());
    // years lists only the three year folders, and first and last are its ends.
    QCOMPARE(r.years, (QList<int>{1999, 2003, 2019}));
    QCOMPARE(r.first, 1999);
    QCOMPARE(r.last, 2019);
}

void TestYearFiles::scanOfAnEmptyFolder()
{
    TempFolder dir;
    dir.writeFile(QStringLiteral("2019"), "a file named like a year");
    const YearRange r = scanYearFolders(dir.path());
    QVERIFY(r.isEmpty());
    QCOMPARE(r.first, 0);
    QCOMPARE(r.last, 0);
    // Both ends at 0, as from an empty scan, make workingYear return 0 whatever the date.
    QCOMPARE(workingYear(QDate(2025, 6, 1), r.first, r.last), 0);
    // A folder that does not exist scans as empty rather than throwing.
    QVERIFY(scanYearFolders(dir.filePath(QStringLiteral("missing"))).isEmpty());
}

void TestYearFiles::workingYearFromToday_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("year");
    // Until 6 December the working year is the one before today's, and from 7 December it is
    // today's year: 6.12.2020 gives 2019, 7.12.2020 gives 2020, and January 2021 still gives 2020.
    QTest::newRow("6 December") << QDate(2020, 12, 6) << 2015 << 2021 << 2019;
    QTest::newRow("7 December") << QDate(2020, 12, 7) << 2015 << 2021 << 2020;
    QTest::newRow("31 December") << QDate(2020, 12, 31) << 2015 << 2021 << 2020;
    QTest::newRow("early January") << QDate(2021, 1, 10) << 2015 << 2021 << 2020;
    QTest::newRow("mid-year") << QDate(2021, 6, 15) << 2015 << 2021 << 2020;
    // The leap year 2024 keeps the same cut on 7 December.
    QTest::newRow("leap year, 6 December") << QDate(2024, 12, 6) << 2015 << 2030 << 2023;
    QTest::newRow("leap year, 7 December") << QDate(2024, 12, 7) << 2015 << 2030 << 2024;
    // The result is held within first..last: with folders 2015..2018 the wanted 2019 becomes 2018,
    // and with only 2022 it becomes 2022.
    QTest::newRow("only older folders") << QDate(2020, 12, 6) << 2015 << 2018 << 2018;
    QTest::newRow("only a later folder") << QDate(2020, 12, 6) << 2022 << 2022 << 2022;
    // With no folders, first and last are 0, and so is the year.
    QTest::newRow("no folders") << QDate(2020, 12, 6) << 0 << 0 << 0;
}

void TestYearFiles::workingYearFromToday()
{
    QFETCH(QDate, today);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, year);
    QCOMPARE(workingYear(today, first, last), year);
}

QTEST_GUILESS_MAIN(TestYearFiles)
#include "tst_yearfiles.moc"
