#pragma once
// A small installation for the indicator tests, built from compact texts.
//
//   districts 1 Береговой, 2 Заозерный, 101 г. Заречный (a city); kinds 1 ЦРБ, 2 УБ, 3 ГБ,
//   4 поликлиника; institutions 101 (district 1, ЦРБ, city, municipal), 102 (1, УБ,
//   village, part of 101), 201 (2, ЦРБ, village), 5001 (101, ГБ, city, regional) and 7101
//   (1, поликлиника, city, part of 101; counted under 101).
//   form 12 of 2025: table 1000 rows 1 "1.0", 2 "2.0", 3 "3.0" (sex "м"); table 2000 row 10.
//   form 12 of 2024: table 1000 rows 1 "1.0", 2 "2.0" and 4 "4.0" (only in 2024).
//   population (form 999) row 1: column 1 all, column 2 children; one record per district.
//
// The indicator definitions are given by each test; `Installation` writes the defaults
// below with what the test replaces or adds.

#include "data/InstallBuilder.h"
#include "indicators/PokasCompute.h"
#include "platform/Codepage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <map>

namespace pokasfixture {

// The packed catalogue text: first and last year, template, continuation.
inline QString namel(int first, int last, const QString& xls = {}, int continuation = 0)
{
    QString s = QStringLiteral("%1 %2 ").arg(first, 4).arg(last, 4);
    s += xls.leftJustified(15, QLatin1Char(' '), true);
    if (continuation)
        s += QStringLiteral("    %1").arg(continuation, 5);
    return s.trimmed().isEmpty() ? QString() : s;
}

inline const char* const Region1 = R"(table region1
CODREG|NAME
1|Береговой
2|Заозерный
101|г. Заречный
)";

inline const char* const Viduch = R"(table viduch
CODVID|NAMEUCH
1|ЦРБ
2|УБ
3|ГБ
4|Поликлиника
)";

inline const char* const Boln = R"(table boln
UNICOD|CODREG|VID|SEL|S|NAZV
101|1|1|1|3|Береговая ЦРБ
102|1|2|2|3 00101|Устьинская УБ
201|2|1|2|3|Заозерная ЦРБ
5001|101|3|1|2|Городская больница
7101|1|4|1|3 00101|Береговая поликлиника
)";

inline const char* const Stroka2025 = R"(table stroka
UNICOD|CODFORM|CODTABL|NUMBER|CODSTR|CODMKB|POL|CODNAS|NAME
1|12|1000|1|1.0|A00-T98||2|Всего
2|12|1000|2|2.0|A00-B99||2|Инфекционные
3|12|1000|3|3.0|C00-D48|м|1|Новообразования
10|12|2000|1|1|||1|Взрослые
)";

inline const char* const Stroka2024 = R"(table stroka
UNICOD|CODFORM|CODTABL|NUMBER|CODSTR|CODMKB|POL|CODNAS|NAME
1|12|1000|1|1.0|A00-T98||2|Всего
2|12|1000|2|2.0|A00-B99||2|Инфекционные
4|12|1000|3|4.0|D50-D89||2|Болезни крови
)";

// Cases by institution (columns 1 all, 2 children, 3 first found).
inline const char* const Otchet2025 = R"(table otchet
CODREG|CODUCH|CODTAB|UNICODSTR|DATA1|DATA2|DATA3
1|101|1000|1|100|40|10
1|101|1000|2|30|10|
1|101|1000|3|7||2
1|102|1000|1|50|20|5
1|7101|1000|1|20|5|
2|201|1000|1|80|30|8
2|201|1000|2|12|4|
101|5001|1000|1|200|90|20
1|101|2000|10|1000||
2|201|2000|10|2000||
101|5001|2000|10|4000||
)";

inline const char* const Otchet2024 = R"(table otchet
CODREG|CODUCH|CODTAB|UNICODSTR|DATA1|DATA2|DATA3
1|101|1000|1|90|35|9
1|101|1000|4|6|2|
2|201|1000|1|70|25|
101|5001|1000|1|150|60|
)";

inline const char* const Population2025 = R"(table otchet
CODREG|CODUCH|CODTAB|UNICODSTR|DATA1|DATA2
1|101|1|1|10000|2000
2|201|1|1|8000|1500
101|5001|1|1|40000|9000
)";

inline const char* const Population2024 = R"(table otchet
CODREG|CODUCH|CODTAB|UNICODSTR|DATA1|DATA2
1|101|1|1|9000|1800
2|201|1|1|8000|1500
101|5001|1|1|40000|9000
)";

inline const char* const EmptyCatalogue = "table tabl\nUNICODT|CODFORM|CODTABL|NAME\n";
inline const char* const EmptyColumns = "table grafa\nCODFORM|CODTABL|COD|NAME\n";
inline const char* const EmptyTerms = "table Pokas\nUNICOD|UNICODP\n";
inline const char* const EmptyFormats = "table Sapki\nUNICODT|SS\n";

// One line of an extra-term file: target, form (0 = blank), sign, source row, pairs.
inline QString mdvLine(int target, int form, bool minus, int row,
                       const std::vector<std::pair<int, int>>& pairs)
{
    QString s = QStringLiteral("%1").arg(target, 5);
    s += form ? QStringLiteral("%1").arg(form, 4) : QStringLiteral("    ");
    s += minus ? QStringLiteral("-") : QStringLiteral(" ");
    s += QStringLiteral("%1").arg(row, 5);
    for (const auto& [source, column] : pairs)
        s += QStringLiteral("%1%2 ").arg(source, 3).arg(column, 3);
    return s;
}

// One line of an extra-row file: code, population column, code shown, placement, name.
inline QString mdsLine(int code, int codnas, const QString& shown, const QString& placement,
                       const QString& name)
{
    return QStringLiteral("%1 %2 %3%4  %5")
        .arg(code, -5)
        .arg(codnas, 2)
        .arg(shown, -5)
        .arg(placement, -3)
        .arg(name);
}

// The value of a column of the current test row, where an expression needs it.
template <class T> T fetch(const char* column)
{
    return *static_cast<T*>(QTest::qData(column, qMetaTypeId<T>()));
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An installation in a temporary folder: the default texts with the test's own over them.
// A path ending in ".oem" is a UTF-8 text written in the OEM code page.
struct Installation
{
    QTemporaryDir src;
    QTemporaryDir dir;
    QMap<QString, QByteArray> texts;

    Installation()
    {
        texts["REGION1.tbl"] = Region1;
        texts["VIDUCH.tbl"] = Viduch;
        texts["BOLN.tbl"] = Boln;
        texts["2025/Stroka.dat.tbl"] = Stroka2025;
        texts["2024/Stroka.dat.tbl"] = Stroka2024;
        texts["2025/F0012.dat.tbl"] = Otchet2025;
        texts["2024/F0012.dat.tbl"] = Otchet2024;
        texts["2025/F0999.dat.tbl"] = Population2025;
        texts["2024/F0999.dat.tbl"] = Population2024;
        texts["TablP.dat.tbl"] = EmptyCatalogue;
        texts["GrafaP.dat.tbl"] = EmptyColumns;
        texts["POKAS.tbl"] = EmptyTerms;
        texts["SapkiP.tps.tbl"] = EmptyFormats;
    }

    Installation& set(const QString& relative, const QString& text)
    {
        texts[relative] = text.toUtf8();
        return *this;
    }

    // Builds it; the program folder is path().
    void build()
    {
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            writeBytes(src.filePath(it.key()), it.value());
        dict::buildInstallation(src.path(), path());
    }

    QString path() const { return dir.filePath(QStringLiteral("inst")); }
};

// Report records in memory, by (form, row); remembers which rows were asked for.
class MemoryReports : public indicators::ReportSource
{
public:
    MemoryReports& add(int form, int row, int CODREG, int CODUCH, std::initializer_list<double> data)
    {
        indicators::ReportRecord r;
        r.CODREG = CODREG;
        r.CODUCH = CODUCH;
        int c = 0;
        for (double v : data)
            r.DATA[c++] = v;
        m_records[{form, row}].push_back(r);
        return *this;
    }
    // As the files do, only the columns asked for carry their values.
    void readRow(int form, int row, const std::vector<int>* only, indicators::ReportColumnSet columns,
                 const std::function<void(const indicators::ReportRecord&)>& take) override
    {
        reads.emplace_back(form, row);
        for (indicators::ReportRecord r : m_records[{form, row}])
            if (!only || std::binary_search(only->begin(), only->end(), r.CODUCH)) {
                for (int c = 0; c < indicators::ReportColumns; ++c)
                    if (!(columns >> c & 1))
                        r.DATA[c] = 0;
                take(r);
            }
    }
    std::vector<std::pair<int, int>> reads;

private:
    std::map<std::pair<int, int>, std::vector<indicators::ReportRecord>> m_records;
};

// The reference tables of the installation above.
inline indicators::PokasReference reference()
{
    indicators::PokasReference ref;
    ref.region1 = {{1, QStringLiteral("Береговой")},
                   {2, QStringLiteral("Заозерный")},
                   {101, QStringLiteral("г. Заречный")}};
    ref.viduch = {{1, QStringLiteral("ЦРБ")},
                  {2, QStringLiteral("УБ")},
                  {3, QStringLiteral("ГБ")},
                  {4, QStringLiteral("Поликлиника")}};
    ref.boln[101] = {1, 1, 1, QStringLiteral("3"), QStringLiteral("Береговая ЦРБ")};
    ref.boln[102] = {1, 2, 2, QStringLiteral("3 00101"), QStringLiteral("Устьинская УБ")};
    ref.boln[201] = {2, 1, 2, QStringLiteral("3"), QStringLiteral("Заозерная ЦРБ")};
    ref.boln[5001] = {101, 3, 1, QStringLiteral("2"), QStringLiteral("Городская больница")};
    ref.boln[7101] = {1, 4, 1, QStringLiteral("3 00101"), QStringLiteral("Береговая поликлиника")};
    return ref;
}

} // namespace pokasfixture
