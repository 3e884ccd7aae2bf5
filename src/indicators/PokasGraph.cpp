/*
 * Turns a run result into chart data for a dynamic series. It takes up to MaxSeriesYears year
 * titles, then for each result row the trimmed cell texts and the values they parse to, widening a
 * minimum–maximum range that starts at 0.
 */
#include "indicators/PokasGraph.h"

#include <algorithm>

namespace indicators {

PokasGraph graphOf(const PokasResult& result)
{
    PokasGraph g;
    const int years = std::min(result.cells(), MaxSeriesYears);
    for (int i = 0; i < years; ++i)
        g.years << result.titles[i];
    for (const QTAB& q : result.rows) {
        std::vector<std::optional<double>> row;
        QStringList texts;
        for (int i = 0; i < years; ++i) {
            texts << q.DATA[i].trimmed();
            const std::optional<double> v = cellValue(q.DATA[i]);
            // Only parsed values move the range, so values 5 and 12 give 0 to 12, and a table with
            // nothing but blanks keeps 0 to 0, which isEmpty reports.
            if (v) {
                g.minimum = std::min(g.minimum, *v);
                g.maximum = std::max(g.maximum, *v);
            }
            row.push_back(v);
        }
        g.values.push_back(std::move(row));
        g.texts.push_back(texts);
    }
    return g;
}

} // namespace indicators
