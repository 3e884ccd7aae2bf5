#pragma once
// The district map page "index.html" (`ShowKarta`) without its window: one picture layer per
// district coloured by the range of its value, stacked over the layer of the district
// names, with the optional value table, legend and regional value.
//
// The page is Windows-1251 with the META that says so. Texts from data (the title, the
// district names) are escaped, a character that Windows-1251 cannot hold becomes a numeric
// reference; the layers' positions are CSS in pixels; every element is closed, in order; every
// line is written whole. The legend and the regional value stand below the map, where no
// layer covers them. The pictures under "Images/" belong to the installation; the page only
// names them.

#include "platform/Decimal.h"
#include "svod/RankTable.h"

#include <QString>
#include <QStringList>
#include <array>
#include <map>

namespace svod {

inline constexpr int KartaDistricts = 26;
inline constexpr int KartaBounds = 10;

// Window "Карта".
struct KartaOptions
{
    bool table = false;    // `?T1` "таблица со значениями"
    bool title = true;     // `?T2` "название показателя"
    int font = 1;          // `?T3` 1 "мелкий", 2 "средний", 3 "крупный"
    bool legend = true;    // `?LEG` "Легенда"
    int scheme = 1;        // `?LEG1` colour scheme 1..4
    bool regional = false; // `?SRPOK` "Показатель по области"
};

// What the page shows, from the rank table's bounds and rows.
struct KartaValues
{
    std::array<platform::Decimal, KartaBounds> bounds{};       // range k: 2k-2, 2k-1
    std::array<platform::Decimal, KartaDistricts> districts{}; // district d: d-1
    platform::Decimal regional;
    int count = 1; // ranges in the legend
    QString title;
};

// Bounds above 0 are taken (the first ten); each row above 0 with a district code 1..26
// gives that district its value, both with 2 places.
KartaValues kartaValues(const std::vector<platform::Decimal>& bounds, platform::Decimal regional, int count,
                        const QString& title, const std::vector<RangRow>& rows);
// The first range 1..5 that holds a value (bounds included), 0 when none.
int kartaRange(const KartaValues& values, platform::Decimal value);

// "<", "&", ">" and quotes as entities; characters outside Windows-1251 as numeric references.
QString htmlText(const QString& text);

// The lines of the page. `names` are the district names by code (region1).
QStringList kartaPage(const KartaValues& values, const KartaOptions& options,
                      const std::map<int, QString>& names);

// Writes `folder`/index.html; a failure is shown and gives false (the page is not opened).
bool writeKartaPage(const QString& folder, const QStringList& lines);

} // namespace svod
