#pragma once
// Reading written workbooks back through LibreOffice in a test: the first sheet of each as
// CSV rows (fields separated by commas, quotes removed, numbers as LibreOffice shows them).
//
//   if (!sofficecsv::available())
//       QSKIP("soffice is not installed");
//   const auto sheets = sofficecsv::readBack({copyPath});
//   QCOMPARE(sheets.at(copyPath)[10].section(',', 0, 1), "Район 1,12.5");

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <map>

namespace sofficecsv {

inline bool available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty();
}

// One LibreOffice run for all the workbooks: workbook path -> its rows.
inline std::map<QString, QStringList> readBack(const QStringList& workbooks)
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

} // namespace sofficecsv
