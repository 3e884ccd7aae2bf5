/*
 * Reads the year's forms into lines sorted by code, flips one line's switch in memory, and writes
 * the switches back in one transaction that is committed only after every line has been looked at.
 */
#include "app/EditFormaVkl.h"

#include <algorithm>

namespace app {

namespace {

int formCode(const platform::Decimal& unicod)
{
    return int(unicod.toScaled(0));
}

} // namespace

std::vector<FormaVklLine> loadFormaVkl(platform::Table<dict::forma>& forma)
{
    std::vector<FormaVklLine> lines;
    dict::forma FOR;
    forma.set();
    while (forma.next(FOR))
        lines.push_back({formCode(FOR.UNICOD), FOR.NAME.left(FormaVklNameLength), FOR.VKL});
    // The stable sort keeps the file's order among forms that share a code.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const FormaVklLine& a, const FormaVklLine& b) { return a.code < b.code; });
    return lines;
}

void toggleFormaVkl(FormaVklLine& line)
{
    line.vkl = line.vkl == 0 ? 1 : 0;
}

void saveFormaVkl(platform::Table<dict::forma>& forma, const std::vector<FormaVklLine>& lines)
{
    platform::Transaction tx(forma);
    for (const FormaVklLine& line : lines) {
        dict::forma FOR;
        FOR.UNICOD = platform::Decimal::fromInt(line.code);
        if (!forma.get(dict::forma::KEYUNICOD, FOR))
            continue;
        // A switch that already matches the file is not put again, so a list with no edits writes
        // nothing.
        if (FOR.VKL == line.vkl)
            continue;
        FOR.VKL = line.vkl;
        forma.put(FOR);
    }
    tx.commit();
}

} // namespace app
