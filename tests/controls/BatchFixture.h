#pragma once
// A small region for the batch controls and the exchange of reports, year 2025.
//
//   districts 1 "Береговой", 2 "Заозерный", 101 "Заречный" (a city)
//   institutions 101, 102, 103 (an attached village) of district 1; 201 and 202 (closed in
//   2020) of district 2; 5001 of the city
//   forms 12 (tables 1000: data columns 4..7, 2000: 3..5), 30 (table 1100: 3..5), 47 (off in
//   FORM1), 31 (off in the year), 850 (above 800)
//   form 12: column rule 1 гр4 >= гр5 + гр6 (table 1000); row rule 5 row 1 = rows 2 + 3
//   form 30: column rule 2 гр3 = гр4 + гр5
//
// Reports of form 12 (table 1000, columns 4..7 of rows 1, 2, 3):
//   101  10 4 3 1 | 6 2 2 1 | 4 2 1 0     clean
//   102   5 3 3 0 | 5 3 3 0               column rule 1 fails in rows 1 and 2 (by -1)
//   201   3 1 1 0 | 2 1 1 0               row rule 5 fails in column 4 (by 1)
//   0     row 10 of table 2000            institution 0 of district 1
//   20000 100 in row 1                    the stored report of the whole region
// Reports of form 30: 101 clean, 102 fails column rule 2 (by 1). Form 47 has no report file.

#include "data/InstallBuilder.h"
#include "data/Settings.h"
#include "entry/EntryFixture.h"
#include "support/Shots.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace batchfixture {

using entryfixture::writeText;

inline const char* const Boln = R"(table boln
UNICOD|CODREG|VID|SEL|SYEAR|EYEAR|NAZV
101|1|1|1|||Береговая ЦРБ
102|1|2|2|||Устьинская участковая больница
103|1|7|3|||Песчанский ФАП
201|2|1|2|||Заозерная ЦРБ
202|2|2|2||2020|Кедровская участковая больница
5001|101|3|1|||Городская больница № 1
)";

inline const char* const Region = R"(table region1
CODREG|NAME
1|Береговой
2|Заозерный
101|Заречный
)";

inline const char* const Form1 = R"(table Form1
UNICOD|VKL|KOD|S
12|0|12|
30|0|30|
47|1|47|
)";

inline const char* const Forma = R"(table forma
UNICOD|COD|TIP|BLOK|VKL|S|NAME
30|30|0|0|0||Сведения о медицинской организации
12|12|0|0|0||Сведения о числе заболеваний
47|47|0|0|0||Сведения о сети
31|31|0|0|1||Выключенная в году форма
850|850|0|0|0||Форма с кодом свыше 800
)";

inline const char* const Tabl = R"(table tabl
UNICODT|CODFORM|CODTABL|SM|A|TYPE|NAMEL|NAME
1|12|1000|3|4|0|*|Дети
2|12|2000|2|3|0|*|Взрослые
3|30|1100|2|3|0|*|Должности
4|47|1000|2|3|0|*|Сеть
)";

inline const char* const Stroka = R"(table stroka
UNICOD|CODFORM|CODTABL|NUMBER|CODSTR|NAME
1|12|1000|1|1.0|Всего
2|12|1000|2|2.0|Инфекционные
3|12|1000|3|3.0|Кровь
10|12|2000|1|1|Всего взрослых
1|30|1100|1|1|Всего должностей
1|47|1000|1|1|Всего
)";

inline const char* const ContrGr = R"(table ContrGr
UNICOD|CODFORM|CODTABL|CODSTR|UNICODSTR|S|SNAK|S1
1|12|1000||0|4|3|5;6
2|30|1100||0|3|1|4;5
)";

inline const char* const ContrS = R"(table ContrStr
UNICOD|CODFORM|CODGR|UNICODSTR|SNAK|S1
5|12|0|1|1|2;3
)";

inline const char* const ContrT = R"(table ContrTab
UNICOD|CODFORM|UNICODSTR|CODGR|SNAK|US1|CODGRS1
)";

inline const char* const F0012 = R"(table otchet
CODREG|CODUCH|CODTAB|UNICODSTR|DATA1|DATA2|DATA3|DATA4
1|101|1000|1|10|4|3|1
1|101|1000|2|6|2|2|1
1|101|1000|3|4|2|1|0
1|102|1000|1|5|3|3|0
1|102|1000|2|5|3|3|0
2|201|1000|1|3|1|1|0
2|201|1000|2|2|1|1|0
1|0|2000|10|7|1|1|
0|20000|1000|1|100|0|0|0
)";

inline const char* const F0030 = R"(table otchet
CODREG|CODUCH|CODTAB|UNICODSTR|DATA1|DATA2|DATA3
1|101|1100|1|5|2|3
1|102|1100|1|5|2|2
)";

inline const char* const User1 = R"(table user1
NAMEOBL|NAMEUSER|TIPUSER|CODREG|KODUSER|S1|S2
Заречная область|Минздрав Заречной области|0|0|35||
)";

inline void writeSource(const QString& s, bool withReports = true)
{
    writeText(s + "/BOLN.tbl", Boln);
    writeText(s + "/REGION1.tbl", Region);
    writeText(s + "/FORM1.tbl", Form1);
    writeText(s + "/USER1.tbl", User1);
    writeText(s + "/2025/Forma.tbl", Forma);
    writeText(s + "/2025/Tabl.dat.tbl", Tabl);
    writeText(s + "/2025/Stroka.dat.tbl", Stroka);
    writeText(s + "/2025/ContrGr.dat.tbl", ContrGr);
    writeText(s + "/2025/ContrS.dat.tbl", ContrS);
    writeText(s + "/2025/ContrT.dat.tbl", ContrT);
    if (withReports) {
        writeText(s + "/2025/F0012.dat.tbl", F0012);
        writeText(s + "/2025/F0030.dat.tbl", F0030);
    }
}

// An installation in a temporary folder; `path()` is its program folder.
struct Installation
{
    QTemporaryDir src;
    QTemporaryDir dir;
    explicit Installation(bool withReports = true)
    {
        writeSource(src.path(), withReports);
        dict::buildInstallation(src.path(), path());
    }
    QString path() const { return dir.path() + "/inst"; }
    QString year() const { return path() + "/2025"; }
    dict::Settings settings() const
    {
        dict::Settings s;
        s.programFolder = path();
        s.GLOBYEAR = s.GLOBYEAR_S = s.GLOBYEAR_E = 2025;
        s.GLOBKODUSER = 35;
        s.NAMEOBL = QStringLiteral("Заречная область");
        return s;
    }
};

using ::shoot;

} // namespace batchfixture
