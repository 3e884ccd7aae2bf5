#pragma once
// Workbooks as a real spreadsheet program reads them: LibreOffice headless turns each into a
// CSV file of its first sheet, given back as lines with the quotes dropped (one line per sheet
// row, cells joined by ","). Call once for all a test wrote: every start of the program costs
// seconds.
//
//   if (!sheetcsv::available())
//       QSKIP("soffice is not installed");
//   const auto sheets = sheetcsv::read({copyA, copyB});
//   QCOMPARE(sheets.at(copyA)[10].section(',', 0, 1), QString("Строка 1,12.75"));

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <map>

namespace sheetcsv {

inline bool available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty();
}

// By workbook path; a workbook LibreOffice could not read is missing from the result.
inline std::map<QString, QStringList> read(const QStringList& workbooks)
{
    std::map<QString, QStringList> sheets;
    QTemporaryDir out;
    QProcess p;
    p.start(
        QStandardPaths::findExecutable(QStringLiteral("soffice")),
        QStringList{QStringLiteral("-env:UserInstallation=file://") + out.path() + QStringLiteral("/profile"),
                    QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                    QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"), QStringLiteral("--outdir"),
                    out.path()} +
            workbooks);
    p.waitForFinished(240000);
    for (const QString& w : workbooks) {
        QFile csv(out.path() + QLatin1Char('/') + QFileInfo(w).completeBaseName() + QStringLiteral(".csv"));
        if (csv.open(QIODevice::ReadOnly))
            sheets[w] = QString::fromUtf8(csv.readAll()).remove(QLatin1Char('"')).split(QLatin1Char('\n'));
    }
    return sheets;
}

} // namespace sheetcsv
