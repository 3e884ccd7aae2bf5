#pragma once
// A small institution list for the consolidation choice:
//
//   code   district  kind  SEL  category  parent  name
//   101    1         1     1    3         -       Береговая ЦРБ
//   102    1         2     2    3         101     Устьинская УБ
//   103    1         4     3    3         101     Песчанская поликлиника
//   201    2         1     2    3         -       Заозерная ЦРБ
//   202    2         4     2    1         201     Заозерная поликлиника
//   999    2         -     -    -         -       (not in boln)
//   5001   101       3     1    2         -       Городская больница № 1
//   5002   101       4     1    1         -       Городская поликлиника
//   15001  150       2     2    3         -       Особая УБ   (district 150 not in region1)
//   20000  250       the whole region's report; 20001 (251) that of the districts

#include "svod/SelectSwodModel.h"

#include <QStringList>
#include <algorithm>

namespace swodfixture {

inline dict::boln bol(int code, int district, int kind, int sel, const char* s, const char* name)
{
    dict::boln b;
    b.UNICOD = code;
    b.CODREG = district;
    b.VID = kind;
    b.SEL = sel;
    b.S = QString::fromUtf8(s);
    b.NAZV = QString::fromUtf8(name);
    return b;
}

inline svod::SwodDirectory directory()
{
    svod::SwodDirectory d;
    for (const dict::boln& b :
         {bol(101, 1, 1, 1, "3", "Береговая ЦРБ"), bol(102, 1, 2, 2, "3 00101", "Устьинская УБ"),
          bol(103, 1, 4, 3, "3 00101", "Песчанская поликлиника"), bol(201, 2, 1, 2, "3", "Заозерная ЦРБ"),
          bol(202, 2, 4, 2, "1 00201", "Заозерная поликлиника"),
          bol(5001, 101, 3, 1, "2", "Городская больница № 1"),
          bol(5002, 101, 4, 1, "1", "Городская поликлиника"), bol(15001, 150, 2, 2, "3", "Особая УБ")})
        d.boln[b.UNICOD] = b;
    d.districts = {{1, "Береговой"}, {2, "Заозерный"}, {101, "г. Заречный"}};
    d.kinds = {{1, "ЦРБ"}, {2, "Участковая"}, {3, "Городская"}, {4, "Поликлиника"}};
    return d;
}

inline std::vector<svod::Submission> submissions()
{
    return {{101, 1},    {102, 1},    {103, 1},     {201, 2},     {202, 2},    {999, 2},
            {5001, 101}, {5002, 101}, {15001, 150}, {20000, 250}, {20001, 251}};
}

inline const QString NAMEOBL = QStringLiteral("Заречная область");

// A model with the list loaded, nothing marked.
inline svod::SelectSwodModel model(int region = 0)
{
    svod::SelectSwodModel m(NAMEOBL);
    m.setForm(2025, 12, QStringLiteral("Сведения о числе заболеваний"));
    const svod::SwodDirectory d = directory();
    m.setRegions(svod::buildSwodRegions(d.districts, NAMEOBL));
    platform::Diagnostics diagnostics;
    if (region) {
        for (int i = 0; i < int(m.regions().size()); ++i)
            if (m.regions()[i].CODREG == region)
                m.chooseRegion(i);
    }
    m.load(svod::buildSwodList(submissions(), d, NAMEOBL, diagnostics));
    return m;
}

// The marked codes, ascending, joined by blanks.
inline QString marked(const svod::SwodList& rows)
{
    std::vector<int> codes;
    for (const svod::QS& r : rows)
        if (r.MARK)
            codes.push_back(r.COD);
    std::sort(codes.begin(), codes.end());
    QStringList out;
    for (int c : codes)
        out << QString::number(c);
    return out.join(' ');
}

inline int rowOf(const svod::SelectSwodModel& m, int code)
{
    for (int i = 0; i < int(m.rows().size()); ++i)
        if (m.rows()[i].COD == code)
            return i;
    return -1;
}

inline int regionIndexOf(const svod::SelectSwodModel& m, int code)
{
    for (int i = 0; i < int(m.regions().size()); ++i)
        if (m.regions()[i].CODREG == code)
            return i;
    return -1;
}

inline int kindIndexOf(const svod::SelectSwodModel& m, int code)
{
    for (int i = 0; i < int(m.kinds().size()); ++i)
        if (m.kinds()[i].CODVID == code)
            return i;
    return -1;
}

// The codes of a hand-off's marked institutions, in their order.
inline QString codes(const svod::SwodInstitutions& q)
{
    QStringList out;
    for (const svod::QSU& e : q)
        out << QString::number(e.CODUCH);
    return out.join(' ');
}

} // namespace swodfixture
