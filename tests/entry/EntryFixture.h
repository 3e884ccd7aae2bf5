#pragma once
// A small installation for the report entry tests: form 12 of 2025 with two tables.
//
//   table 1000: 3 descriptive columns, data columns 4..7; rows 1 "1.0", 2 "2.0", 3 "3.0"
//   table 2000: 2 descriptive columns, data columns 3..5; rows 10 "1", 11 "2"
//   column rule 1 (1000): гр4 >= гр5 + гр6, every row
//   column rule 2 (1000): гр7 = гр5 + гр6 (also a calculation in Rash.txt)
//   row rule 5: row 1.0 = 2.0 + 3.0 in every column (also a calculation)
//   institution 101 (district 1) has stored rows 1 (with the table code 999) and 10.

#include "data/InstallBuilder.h"
#include "entry/ReportEntry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace entryfixture {

inline void writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

inline const char* const Tabl = R"(table tabl
UNICODT|CODFORM|CODTABL|SM|A|TYPE|NAMEL|NAME
1|12|1000|3|4|0|*|Дети
2|12|2000|2|3|0|*|Взрослые
)";

inline const char* const Grafa = R"(table grafa
CODFORM|CODTABL|COD|TYPEGR|L|FORMAT|NAMEL|NAME
12|1000|1|1|30|@s100||Наименование
12|1000|2|2|5|@s9||№ строки
12|1000|3|3|10|@s30||Код по МКБ
12|1000|4|0|8|@N_12|всего|Всего
12|1000|5|0|8|@N_12|0-4 лет|в возрасте 0-4 лет
12|1000|6|0|8||под ДН|под наблюдением
12|1000|7|0|8|@N_12|сумма|сумма граф 5 и 6
12|2000|1|1|30|@s100||Наименование
12|2000|2|2|5|@s9||№ строки
12|2000|3|0|8|@N_12|всего|Всего
12|2000|4|0|8|@N_12|село|село
12|2000|5|0|8|@N_12|город|город
)";

inline const char* const Stroka = R"(table stroka
UNICOD|CODFORM|CODTABL|NUMBER|CODSTR|CODMKB|NAMEL|NAME|POL
1|12|1000|1|1.0|A00-T98|Всего|Зарегистрировано заболеваний – всего|
2|12|1000|2|2.0|A00-B99|Инфекционные|Некоторые инфекционные болезни|
3|12|1000|3|3.0|D50-D89|Кровь|Болезни крови и кроветворных органов|м
10|12|2000|1|1||Всего|Всего взрослых|
11|12|2000|2|2||Село|из них кровь сельских жителей|
)";

inline const char* const ContrGr = R"(table ContrGr
UNICOD|CODFORM|CODTABL|CODSTR|UNICODSTR|S|SNAK|S1|PRIM
1|12|1000||0|4|3|5;6|гр.4>=гр.5+гр.6
2|12|1000||0|7|1|5;6|гр.7=гр.5+гр.6
)";

inline const char* const ContrS = R"(table ContrStr
UNICOD|CODFORM|CODGR|UNICODSTR|SNAK|S1
5|12|0|1|1|2;3
)";

inline const char* const Forma = R"(table forma
UNICOD|COD|TIP|BLOK|VKL|S|NAME
12|12|0|0|0|годовая|Сведения о числе заболеваний
)";

inline const char* const Otchet = R"(table otchet
CODREG|CODUCH|CODTAB|UNICODSTR|DATA1|DATA2|DATA3|DATA4
1|101|999|1|10|4|3|7
1|101|2000|10|5|2|3|
1|102|1000|2|1|1|0|1
)";

inline const char* const Rash = "0012 01000 g00002\n0012 01000 s00005\n";

// Builds the installation into `dir` (its program folder) and returns the entry's choice of
// institution 101.
inline void build(const QTemporaryDir& src, const QString& target, bool withRash = true)
{
    const QString s = src.path();
    writeText(s + "/2025/Tabl.dat.tbl", Tabl);
    writeText(s + "/2025/Grafa.tbl", Grafa);
    writeText(s + "/2025/Stroka.dat.tbl", Stroka);
    writeText(s + "/2025/ContrGr.dat.tbl", ContrGr);
    writeText(s + "/2025/ContrS.dat.tbl", ContrS);
    writeText(s + "/2025/Forma.tbl", Forma);
    writeText(s + "/2025/F0012.dat.tbl", Otchet);
    if (withRash)
        writeText(s + "/2025/Rash.txt.utf8", Rash);
    dict::buildInstallation(s, target);
}

inline entry::EntryChoice choice101()
{
    entry::EntryChoice c;
    c.year = 2025;
    c.form = 12;
    c.formName = QStringLiteral("Сведения о числе заболеваний");
    c.district = 1;
    c.districtName = QStringLiteral("Береговой");
    c.institution = 101;
    c.institutionName = QStringLiteral("Береговая ЦРБ");
    return c;
}

// An installation in a temporary folder.
struct Installation
{
    QTemporaryDir src;
    QTemporaryDir dir;
    explicit Installation(bool withRash = true) { build(src, dir.path() + "/inst", withRash); }
    QString path() const { return dir.path() + "/inst"; }
};

} // namespace entryfixture
