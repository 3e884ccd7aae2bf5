#pragma once
// The year folders beside the program and the disk names of one year's tables.
//
// Nothing here is process-wide: the procedure that works on a year asks for its names,
// keeps the value and opens its tables from it (`D.stroka.setName(Y.PATHSTROKA)`), so two
// windows working on two years never redirect each other's files.

#include <QDate>
#include <QList>
#include <QString>

namespace dict {
class Dictionary;
}

struct YearFiles
{
    QString programFolder;
    int year = 0;
    QString folder; // <program folder>/<year>

    QString PATHFORMA;     // Forma (the driver's default extension)
    QString PATHSTROKA;    // Stroka.dat
    QString PATHGRAFA;     // Grafa (the driver's default extension)
    QString PATHTABL;      // Tabl.dat
    QString PATHCONTRSTR;  // ContrS.dat
    QString PATHCONTRGR;   // ContrGr.dat
    QString PATHCONTRTAB;  // ContrT.dat
    QString PATHSAPKI;     // Sapki.tps
    QString PATHOTCHET;    // F<form>.dat; empty when no form was given
    QString PATHSPISMF;    // SpisMFname.tps
    QString PATHCONTRMF18; // ContrMF17.tps
    QString PATHCONTRMF;   // ContrMF.tps
    QString Contr2t;       // Contr2t.tps
    QString PATHSTRDBF;    // strdbf.tps

    // The report-data file of a form of this year: "F" + the code in four digits + ".dat".
    // Throws std::invalid_argument for a code outside 1..9999.
    QString otchetPath(int form) const;
    // Points every table of the year held by `D` at these names (the report data only when
    // a form was given).
    void pointTables(dict::Dictionary& D) const;
};

// Whether `year` (0..9999) can have a folder of its own.
bool hasYearFolderName(int year);

// The disk names of `year` in `programFolder`; with a form code (1..9999) also PATHOTCHET.
// Throws std::invalid_argument for a year outside hasYearFolderName() or a form code outside 1..9999,
// rather than making a name of another file.
YearFiles SetYearFileNames(const QString& programFolder, int year, int form = 0);

// "F0129.dat" for form 129. Throws std::invalid_argument outside 1..9999.
QString otchetFileName(int form);

// The year folders found beside the program, ascending; first and last are 0 when none.
struct YearRange
{
    QList<int> years;
    int first = 0;
    int last = 0;
    bool isEmpty() const { return years.isEmpty(); }
};

// A year folder's name: four digits after trailing blanks are cut, beginning with "199" or
// "20". Returns the year, or 0 when the name is not one.
int yearOfFolderName(const QString& name);
// The sub-folders of the program folder whose names are years. Only folders count: a plain
// file named like a year can hold no year's tables.
YearRange scanYearFolders(const QString& programFolder);
// The year of (today + 25 days) minus one, clamped into [first, last]: from 7 December on
// the current calendar year. 0 when there are no year folders (first = last = 0).
int workingYear(const QDate& today, int first, int last);
