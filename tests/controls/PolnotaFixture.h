#pragma once
// A small installation for the completeness counts and the new and dropped institutions.
//
// Districts 1 "Яблоневый", 5 "Луговской", 201 "Областные" (listed one by one); kinds 1
// "Центральная районная больница", 2 "Участковая больница" (the sample's long names). Forms of 2025 and 2024:
// 12 and 30 on, 13 on without reports, 47 switched off, 901 above 800. Reports (institution, district of the
// record):
//   form 12, 2025: 501, 502, 503 (5), 2011 (201), 0 (5);  2024: 501, 502 (5), 101 (1);
//   form 30, 2025: 501, 502, 503, 504 (5), 102 (1), 2011 (201), 9999 (7, no institution), 0;
//            2024: 501, 502, 505, 506 (5), 101 (1);
//   form 47 and form 901, 2025: 501.
// No file of form 13, of form 47 of 2024, nor any folder of 2023.

#include "data/InstallBuilder.h"
#include "support/TempFolder.h"
#include "svod/SwodFixture.h"

namespace polnotafixture {

using swodfixture::writeText;

inline QByteArray reports(std::initializer_list<std::pair<int, int>> institutions)
{
    QByteArray t = "table otchet\nCODREG|CODUCH|CODTAB|UNICODSTR|DATA1\n";
    for (const auto& [code, district] : institutions)
        for (int row = 1; row <= 2; ++row)
            t += QByteArray::number(district) + "|" + QByteArray::number(code) + "|1|" +
                 QByteArray::number(row) + "|1\n";
    return t;
}

inline void build(const QString& target)
{
    TempFolder src;
    const QString s = src.path();
    writeText(s + "/BOLN.tbl", "table boln\nUNICOD|CODREG|VID|SEL|S|NAZV\n"
                               "101|1|1|1|3|Яблоневая ЦРБ\n"
                               "102|1|2|2|3 00101|Сливовая УБ\n"
                               "501|5|1|1|3|Луговская ЦРБ\n"
                               "502|5|2|2|3 00501|Заречьевская УБ\n"
                               "503|5|2|2|3 00501|Лужковская УБ\n"
                               "504|5|1|2|3|Вторая ЦРБ\n"
                               "505|5|2|2|3 00501|Старая УБ\n"
                               "506|5|1|2|3|Старая ЦРБ\n"
                               "2011|201|1|1|2|Областная больница\n");
    writeText(s + "/REGION1.tbl", "table region1\nCODREG|NAME\n1|Яблоневый\n5|Луговской\n201|Областные\n");
    writeText(s + "/VIDUCH.tbl", "table viduch\nCODVID|NAMEUCH\n"
                                 "1|Центральная районная больница\n2|Участковая больница\n");
    const QByteArray forma = "table forma\nUNICOD|COD|TIP|BLOK|VKL|S|NAME\n"
                             "12|12|0|0|0||Сведения о заболеваниях\n"
                             "13|13|0|0|0||Сведения о прерывании беременности\n"
                             "30|30|0|0|0||Сведения о медицинской организации\n"
                             "47|47|0|0|1||Сведения о сети\n"
                             "901|901|0|0|0||Показатели\n";
    for (const char* year : {"2024", "2025"})
        writeText(s + "/" + year + "/Forma.tbl", forma);
    writeText(s + "/2025/F0012.dat.tbl", reports({{501, 5}, {502, 5}, {503, 5}, {2011, 201}, {0, 5}}));
    writeText(s + "/2024/F0012.dat.tbl", reports({{501, 5}, {502, 5}, {101, 1}}));
    writeText(s + "/2025/F0030.dat.tbl",
              reports({{501, 5}, {502, 5}, {503, 5}, {504, 5}, {102, 1}, {2011, 201}, {9999, 7}, {0, 5}}));
    writeText(s + "/2024/F0030.dat.tbl", reports({{501, 5}, {502, 5}, {505, 5}, {506, 5}, {101, 1}}));
    writeText(s + "/2025/F0047.dat.tbl", reports({{501, 5}}));
    writeText(s + "/2025/F0901.dat.tbl", reports({{501, 5}}));
    dict::buildInstallation(s, target);
}

} // namespace polnotafixture
