#pragma once
// One small installation for the report designer:
//
//   code  district  kind  SEL  parent  earlier  name
//   101   1         1     1    -       -        Береговая ЦРБ          (legal entity)
//   102   1         2     2    101     -        Устьинская УБ
//   103   1         7     3    101     -        Песчанский ФАП          (attached village: "*")
//   201   2         1     2    -       -        Заозерная ЦРБ
//   202   2         2     2    -       -        Кедровская УБ
//   203   2         8     2    -       2031     Кедровская амбулатория
//   2031  2         8     2    -       2030     (closed in 2024)
//   2030  2         8     2    -       -        (closed in 2023)
//   districts 1 Береговой, 2 Заозерный, 3 Пустой (no institution); kinds 1, 2, 7, 8
//
// Form 12 of 2025: table 1000 (SM 3, A 4; rows 1 "1.0", 2 "2.0", 3 "3.0"), table 2000 (SM 2,
// A 3; rows 10 "1", 11 "2"). 2024 has the same form without row 3. No other year folder.
// Reports of 2025, row 1 (columns 1..4) unless said:
//   101 d1: 10 2 0 1.5   and row 2: 4 0 0 0
//   102 d1:  5 1 0 0
//   103 d1:  3 0 0 0.25
//   201 d2: 20 4 0 0
//   202 d2:  7 0 0 0
//   203 d2:  1 1 0 0
//   999 d2: 100 0 0 0     (not in boln)
// Reports of 2024, row 1: 101 d1: 9; 2031 d2: 6 (203 under its earlier code).
// The program folder holds `boln`, `region1` and `viduch` as `directory()` gives them.

#include "SwodListFixture.h"
#include "data/InstallBuilder.h"
#include "svod/DesignCells.h"
#include "svod/DesignCompute.h"
#include "svod/SelectSwodModel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace designfixture {

inline void writeText(const QString& path, const char* text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

inline const char* const Tabl = R"(table tabl
UNICODT|CODFORM|CODTABL|SM|A|TYPE|NAMEL|NAME
1|12|1000|3|4|0|*|Заболевания детей
2|12|2000|2|3|0|*|Заболевания взрослых
)";

inline const char* const Grafa = R"(table grafa
CODFORM|CODTABL|COD|TYPEGR|L|FORMAT|NAMEL|NAME
12|1000|1|1|30|@s100||Наименование
12|1000|2|2|5|@s9||№ строки
12|1000|3|3|10|@s30||Код по МКБ
12|1000|4|0|8|@N_12|всего|Всего
12|1000|5|0|8|@N_12.2|0-4 лет|в возрасте 0-4 лет
12|1000|6|0|8||под ДН|под наблюдением
12|1000|7|0|8|@N_12.2|сумма|сумма граф 5 и 6
12|2000|1|1|30|@s100||Наименование
12|2000|2|2|5|@s9||№ строки
12|2000|3|0|8|@N_12|всего|Всего
12|2000|4|0|8|@N_12|село|село
12|2000|5|0|8|@N_12|город|город
)";

inline const char* const Stroka2025 = R"(table stroka
UNICOD|CODFORM|CODTABL|NUMBER|CODSTR|CODMKB|NAMEL|NAME|POL
1|12|1000|1|1.0|A00-T98|Всего|Зарегистрировано заболеваний – всего|
2|12|1000|2|2.0|A00-B99|Инфекционные|Некоторые инфекционные болезни|
3|12|1000|3|3.0|D50-D89|Кровь|Болезни крови и кроветворных органов|м
10|12|2000|1|1||Всего|Всего взрослых|
11|12|2000|2|2||Село|из них сельских жителей|
)";

inline const char* const Stroka2024 = R"(table stroka
UNICOD|CODFORM|CODTABL|NUMBER|CODSTR|CODMKB|NAMEL|NAME|POL
1|12|1000|1|1.0|A00-T98|Всего|Зарегистрировано заболеваний – всего|
2|12|1000|2|2.0|A00-B99|Инфекционные|Некоторые инфекционные болезни|
10|12|2000|1|1||Всего|Всего взрослых|
11|12|2000|2|2||Село|из них сельских жителей|
)";

inline const char* const Forma = R"(table forma
UNICOD|COD|TIP|BLOK|VKL|S|NAME
12|12|0|0|0|годовая|Сведения о числе заболеваний
)";

inline const char* const Otchet2025 = R"(table otchet
CODREG|CODUCH|CODTAB|UNICODSTR|DATA1|DATA2|DATA3|DATA4
1|101|1000|1|10|2|0|1.5
1|101|1000|2|4|0|0|0
1|102|1000|1|5|1|0|0
1|103|1000|1|3|0|0|0.25
2|201|1000|1|20|4|0|0
2|202|1000|1|7|0|0|0
2|203|1000|1|1|1|0|0
2|999|1000|1|100|0|0|0
)";

inline const char* const Otchet2024 = R"(table otchet
CODREG|CODUCH|CODTAB|UNICODSTR|DATA1|DATA2|DATA3|DATA4
1|101|1000|1|9|0|0|0
2|2031|1000|1|6|0|0|0
)";

inline const char* const Boln = R"(table boln
UNICOD|CODREG|VID|SEL|IDOLD|S|NAZV
101|1|1|1||3|Береговая ЦРБ
102|1|2|2||3 00101|Устьинская УБ
103|1|7|3||3 00101|Песчанский ФАП
201|2|1|2||3|Заозерная ЦРБ
202|2|2|2||2|Кедровская УБ
203|2|8|2|2031|3|Кедровская амбулатория
2031|2|8|2|2030|3|Кедровская амбулатория (2024)
2030|2|8|2||3|Кедровская амбулатория (2023)
)";

inline const char* const Region1 = R"(table region1
CODREG|NAME
1|Береговой
2|Заозерный
3|Пустой
)";

inline const char* const Viduch = R"(table viduch
CODVID|NAMEUCH
1|ЦРБ
2|Участковая
7|ФАП
8|Амбулатория
)";

inline dict::boln bol(int code, int district, int kind, int sel, const char* s, int idold, const char* name)
{
    dict::boln b = swodfixture::bol(code, district, kind, sel, s, name);
    b.IDOLD = idold;
    return b;
}

inline svod::SwodDirectory directory()
{
    svod::SwodDirectory d;
    for (const dict::boln& b :
         {bol(101, 1, 1, 1, "3", 0, "Береговая ЦРБ"), bol(102, 1, 2, 2, "3 00101", 0, "Устьинская УБ"),
          bol(103, 1, 7, 3, "3 00101", 0, "Песчанский ФАП"), bol(201, 2, 1, 2, "3", 0, "Заозерная ЦРБ"),
          bol(202, 2, 2, 2, "2", 0, "Кедровская УБ"), bol(203, 2, 8, 2, "3", 2031, "Кедровская амбулатория"),
          bol(2031, 2, 8, 2, "3", 2030, "Кедровская амбулатория (2024)"),
          bol(2030, 2, 8, 2, "3", 0, "Кедровская амбулатория (2023)")})
        d.boln[b.UNICOD] = b;
    d.districts = {{1, "Береговой"}, {2, "Заозерный"}, {3, "Пустой"}};
    d.kinds = {{1, "ЦРБ"}, {2, "Участковая"}, {7, "ФАП"}, {8, "Амбулатория"}};
    return d;
}

// The installation in a temporary folder.
struct Installation
{
    QTemporaryDir src;
    QTemporaryDir dir;
    Installation()
    {
        const QString s = src.path();
        for (const char* year : {"2024", "2025"}) {
            const QString y = s + QLatin1Char('/') + QLatin1String(year);
            writeText(y + "/Tabl.dat.tbl", Tabl);
            writeText(y + "/Grafa.tbl", Grafa);
            writeText(y + "/Forma.tbl", Forma);
        }
        writeText(s + "/2025/Stroka.dat.tbl", Stroka2025);
        writeText(s + "/2024/Stroka.dat.tbl", Stroka2024);
        writeText(s + "/2025/F0012.dat.tbl", Otchet2025);
        writeText(s + "/2024/F0012.dat.tbl", Otchet2024);
        writeText(s + "/BOLN.tbl", Boln);
        writeText(s + "/REGION1.tbl", Region1);
        writeText(s + "/VIDUCH.tbl", Viduch);
        dict::buildInstallation(s, path());
    }
    QString path() const { return dir.path() + "/inst"; }
};

// A cell of form 12.
inline svod::QW cell(int year, int row, int gr)
{
    svod::QW c;
    c.YEAR = year;
    c.FORMA = 12;
    c.UNICODSTR = row;
    c.GR = gr;
    return c;
}

// `n` cells cycling through the stored values of 2025 (rows 1 and 2, columns 1..4).
inline svod::DesignCells cycle(int n)
{
    svod::DesignCells cells;
    for (int i = 0; i < n; ++i)
        cells.push_back(cell(2025, 1 + (i / 4) % 2, 1 + i % 4));
    return cells;
}

} // namespace designfixture
