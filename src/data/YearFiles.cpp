/*
 * Builds the disk names of one year's tables and finds the year folders beside the program.
 * SetYearFileNames fills a YearFiles value from the table YearNames, which pairs each path member
 * with its file name and its label in the dictionary. pointTables later walks the same table to
 * aim a Dictionary's tables at those names. The report-data file is named apart, by form code, and
 * is set only when a form is given.
 */
#include "data/YearFiles.h"

#include "data/Dictionary.h"
#include "platform/FieldText.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <stdexcept>

namespace {

QString fourDigits(int n)
{
    // Pads to at least four digits with leading zeros: 129 gives "0129". Larger numbers give
    // longer names, which is why callers check their ranges first.
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

} // namespace

QString otchetFileName(int form)
{
    if (form < 1 || form > 9999)
        throw std::invalid_argument("form code outside 1..9999: " + std::to_string(form));
    return QLatin1Char('F') + fourDigits(form) + QStringLiteral(".dat");
}

QString YearFiles::otchetPath(int form) const
{
    return QDir(folder).filePath(otchetFileName(form));
}

namespace {

// Every disk name of a year but the report data: the member that holds it, the file in the
// year folder, and the table of the dictionary that opens it.
struct YearName
{
    QString YearFiles::*member;
    const char* file;
    const char* table; // label in the dictionary
};

// Holds 13 entries, covering every path member but PATHOTCHET. Forma and Grafa carry no extension,
// so each takes the driver's default.
const YearName YearNames[] = {
    {&YearFiles::PATHFORMA, "Forma", "forma"},
    {&YearFiles::PATHSTROKA, "Stroka.dat", "stroka"},
    {&YearFiles::PATHGRAFA, "Grafa", "grafa"},
    {&YearFiles::PATHTABL, "Tabl.dat", "tabl"},
    {&YearFiles::PATHCONTRSTR, "ContrS.dat", "ContrStr"},
    {&YearFiles::PATHCONTRGR, "ContrGr.dat", "ContrGr"},
    {&YearFiles::PATHCONTRTAB, "ContrT.dat", "ContrTab"},
    {&YearFiles::PATHSAPKI, "Sapki.tps", "Sapki"},
    {&YearFiles::PATHSPISMF, "SpisMFname.tps", "SpisMF"},
    {&YearFiles::PATHCONTRMF18, "ContrMF17.tps", "ContrMF18"},
    {&YearFiles::PATHCONTRMF, "ContrMF.tps", "ContrMF"},
    {&YearFiles::Contr2t, "Contr2t.tps", "Contr2t"},
    {&YearFiles::PATHSTRDBF, "strdbf.tps", "strdbf"},
};

} // namespace

void YearFiles::pointTables(dict::Dictionary& D) const
{
    for (const YearName& n : YearNames)
        D.table(QString::fromLatin1(n.table))->setName(this->*n.member);
    // With no form given, D.otchet keeps whatever name it already had.
    if (!PATHOTCHET.isEmpty())
        D.otchet.setName(PATHOTCHET);
}

bool hasYearFolderName(int year)
{
    return year >= 0 && year <= 9999;
}

YearFiles SetYearFileNames(const QString& programFolder, int year, int form)
{
    if (!hasYearFolderName(year))
        throw std::invalid_argument("year outside 0..9999: " + std::to_string(year));
    YearFiles Y;
    Y.programFolder = programFolder;
    Y.year = year;
    Y.folder = QDir(programFolder).filePath(fourDigits(year));
    const QDir dir(Y.folder);
    for (const YearName& n : YearNames)
        Y.*n.member = dir.filePath(QString::fromLatin1(n.file));
    if (form != 0)
        Y.PATHOTCHET = Y.otchetPath(form);
    return Y;
}

int yearOfFolderName(const QString& name)
{
    const QString s = platform::cutRight(name);
    if (s.size() != 4)
        return 0;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    // Accepts only 1990 to 1999 and 2000 to 2099: "1985" and "2100" give 0, and "2024 " gives 2024
    // after the cut.
    if (!s.startsWith(QLatin1String("199")) && !s.startsWith(QLatin1String("20")))
        return 0;
    return s.toInt();
}

YearRange scanYearFolders(const QString& programFolder)
{
    YearRange r;
    const QFileInfoList entries =
        QDir(programFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& e : entries) {
        const int year = yearOfFolderName(e.fileName());
        // Names that differ only in trailing blanks, such as "2020" and "2020 ", give the same
        // year, which is listed once.
        if (year != 0 && !r.years.contains(year))
            r.years << year;
    }
    std::sort(r.years.begin(), r.years.end());
    if (!r.years.isEmpty()) {
        r.first = r.years.first();
        r.last = r.years.last();
    }
    return r;
}

int workingYear(const QDate& today, int first, int last)
{
    // The 25 days move the switch to 7 December: 6 Dec 2023 plus 25 days is 31 Dec 2023, giving
    // 2022, while 7 Dec plus 25 days is 1 Jan 2024, giving 2023.
    int year = today.addDays(25).year() - 1;
    if (last < year)
        year = last;
    if (first > year)
        year = first;
    return year;
}
