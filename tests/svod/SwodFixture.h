/*
 * Builds test installations from pipe-separated source tables. writeText puts each table file
 * under a temporary source folder. buildLongForm generates the 300-row form and its reports, hands
 * the folder to dict::buildInstallation, then copies the sample spreadsheet template under two
 * names into the result. sampleInstallation copies the sample installation once per run into a
 * temporary folder that lives until the program exits.
 */
#pragma once
// Installations for the consolidated view's tests.
//
// `buildLongForm`: form 12 of 2025 with
//   table 1000 "Длинная таблица": 2 descriptive columns (name, row code), values 3..5, 300 rows
//     (ids 1..300, codes "1".."300"); no template;
//   table 2000 "Своя таблица": 1 descriptive column (name), values 2..3, rows 301, 302; its
//     template "own.xls" (a copy of "swod.xlsx");
//   reports of 101 (district 1) and 102 (district 1): row n of 1000 is [n, 0.25, 0] for 101 and
//     [n, 12.5, 0] for 102; row 301 of 2000 is [7, 0] for 101 only.
// The sample installation: `sampleInstallation()`, one copy shared by the cases of a test run.

#include "data/InstallBuilder.h"
#include "support/SampleInstallation.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace swodfixture {

inline void writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // QVERIFY in a void helper records the failure and returns from the helper only; the caller
    // goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

inline void copySampleTemplate(const QString& programFolder, const QString& as)
{
    QDir().mkpath(programFolder + "/XLS");
    // QFile::copy does not overwrite an existing file, so an earlier copy is removed first.
    QFile::remove(programFolder + "/XLS/" + as);
    QVERIFY(QFile::copy(QStringLiteral(KELVARO_SOURCE_DIR "/sample/XLS/swod.xlsx"),
                        programFolder + "/XLS/" + as));
}

inline void buildLongForm(const QString& target)
{
    TempFolder src;
    const QString s = src.path();
    writeText(s + "/BOLN.tbl", "table boln\nUNICOD|CODREG|VID|SEL|S|NAZV\n101|1|1|1|3|Первая ЦРБ\n"
                               "102|1|2|2|3 00101|Вторая УБ\n");
    writeText(s + "/REGION1.tbl", "table region1\nCODREG|NAME\n1|Береговой\n");
    writeText(s + "/VIDUCH.tbl", "table viduch\nCODVID|NAMEUCH\n1|ЦРБ\n2|УБ\n");
    writeText(s + "/USER1.tbl", "table user1\nNAMEOBL|NAMEUSER|TIPUSER|CODREG|KODUSER\n"
                                "Заречная область|Министерство|0|0|20000\n");
    writeText(s + "/2025/Forma.tbl", "table forma\nUNICOD|COD|TIP|BLOK|VKL|S|NAME\n12|12|0|0|0|г|Сведения\n");
    writeText(s + "/2025/Tabl.dat.tbl", "table tabl\nUNICODT|CODFORM|CODTABL|SM|A|TYPE|NAMEL|NAME\n"
                                        "1|12|1000|2|3|0|*|Длинная таблица\n"
                                        "2|12|2000|1|2|0|own.xls|Своя таблица\n");
    writeText(s + "/2025/Grafa.tbl", "table grafa\nCODFORM|CODTABL|COD|TYPEGR|L|FORMAT|NAMEL|NAME\n"
                                     "12|1000|1|1|30|@s100||Наименование\n"
                                     "12|1000|2|2|5|@s9||№ строки\n"
                                     "12|1000|3|0|8|@N_12|всего|Всего\n"
                                     "12|1000|4|0|8|@N_12.2|доля|Доля\n"
                                     "12|1000|5|0|8||пусто|Пусто\n"
                                     "12|2000|1|1|30|@s100||Наименование\n"
                                     "12|2000|2|0|8|@N_12|всего|Всего\n"
                                     "12|2000|3|0|8|@N_12|прочие|Прочие\n");
    QByteArray stroka = "table stroka\nUNICOD|CODFORM|CODTABL|NUMBER|CODSTR|NAME\n";
    QByteArray otchet = "table otchet\nCODREG|CODUCH|CODTAB|UNICODSTR|DATA1|DATA2\n";
    // Each n adds one row definition and two report lines; n = 3 gives "3|12|1000|3|3|Строка 3",
    // "1|101|1000|3|3|0.25" and "1|102|1000|3|3|12.5".
    for (int n = 1; n <= 300; ++n) {
        stroka += QByteArray::number(n) + "|12|1000|" + QByteArray::number(n) + "|" + QByteArray::number(n) +
                  "|Строка " + QByteArray::number(n) + "\n";
        otchet += "1|101|1000|" + QByteArray::number(n) + "|" + QByteArray::number(n) + "|0.25\n";
        otchet += "1|102|1000|" + QByteArray::number(n) + "|" + QByteArray::number(n) + "|12.5\n";
    }
    stroka += "301|12|2000|1|1|Своя строка 1\n302|12|2000|2|2|Своя строка 2\n";
    // The trailing empty field leaves this row's second value empty.
    otchet += "1|101|2000|301|7|\n";
    writeText(s + "/2025/Stroka.dat.tbl", stroka);
    writeText(s + "/2025/F0012.dat.tbl", otchet);
    // The source folder is read here; it is removed when src goes out of scope at the end of the
    // function.
    dict::buildInstallation(s, target);
    // Templates go in after the build, into the installation's XLS folder.
    copySampleTemplate(target, "swod.xlsx");
    copySampleTemplate(target, "own.xlsx");
}

inline const QString& sampleInstallation()
{
    // Function-local statics: the folder is made before the path, the copy happens on the first
    // call only, and both live until program exit.
    static TempFolder dir;
    static const QString path = [] {
        const QString p = dir.path() + "/sample";
        copySampleInstallation(p);
        return p;
    }();
    return path;
}

} // namespace swodfixture
