/*
 * Manages the institution sets kept in the Nabor table: reading them sorted by number, marking
 * members in a list, finding members without a report, printing those, and editing a set. The
 * editor holds its own copy of the rows, whose marks are the set's members, and a reference to
 * filters shared with the caller. Each filter change runs filterPass or unmarks settlements, then
 * recounts the marks. save writes the marked codes under the existing or a new number and updates
 * the caller's list; deleteNabor removes a set by number.
 */
#include "svod/Nabor.h"

#include "data/Auxiliary.h"
#include "platform/Messages.h"
#include "platform/PrintPager.h"
#include "platform/Table.h"
#include "shell/SelectListTables.h"

#include <algorithm>
#include <set>
#include <tuple>

using shell::cutRight;

namespace svod {

namespace {

QN setOf(const dict::Nabor& NAB)
{
    QN q;
    q.ID = NAB.ID;
    q.NAME = cutRight(NAB.NAME);
    // The code array ends at its first zero; e.g. {12, 40, 0, 7} gives the members {12, 40}.
    for (int code : NAB.IDLPU) {
        if (code == 0)
            break;
        q.IDLPU.push_back(code);
    }
    return q;
}

bool closedOrNotOpen(const dict::boln& b, int year)
{
    // EYEAR 0 means still open; e.g. EYEAR 2019 checked against 2020 is closed, as is SYEAR 2021
    // against 2020.
    return (b.EYEAR > 0 && b.EYEAR < year) || b.SYEAR > year;
}

QString districtName(const SwodDirectory& directory, int district)
{
    const auto d = directory.districts.find(district);
    return d == directory.districts.end() ? QStringLiteral("???") : cutRight(d->second);
}

} // namespace

QString naborPath(const QString& programFolder)
{
    return shell::installationTable(programFolder, "Nabor");
}

NaborList readNabor(const QString& programFolder)
{
    NaborList list;
    platform::Table<dict::Nabor> t(naborPath(programFolder));
    const platform::Opened open(t, platform::Access::ReadIfPresent);
    // A missing file gives an empty list rather than an error.
    if (!open)
        return list;
    t.set();
    dict::Nabor NAB;
    while (t.next(NAB))
        list.push_back(setOf(NAB));
    // Numbers are reused after deletions, so file order is no order for the list.
    std::stable_sort(list.begin(), list.end(), [](const QN& a, const QN& b) { return a.ID < b.ID; });
    return list;
}

void markSetMembers(SwodList& rows, const QN& set)
{
    const std::set<int> members(set.IDLPU.begin(), set.IDLPU.end());
    for (QS& row : rows)
        row.setMark(members.count(row.COD) || (row.COD > 7000 && members.count(row.COD - 7000)));
}

std::vector<QUN> CompareNabor(const QN& set, const SwodList& reported, const SwodDirectory& directory,
                              int GLOBYEAR)
{
    std::set<int> withReport;
    for (const QS& row : reported)
        withReport.insert(row.COD);
    std::vector<int> codes = set.IDLPU;
    std::stable_sort(codes.begin(), codes.end());
    std::vector<QUN> out;
    // Codes are sorted ascending; a member with a report is skipped, and a member unknown to boln
    // is still listed, with empty names.
    for (int code : codes) {
        if (withReport.count(code))
            continue;
        QUN q;
        q.IDLPU = code;
        const auto b = directory.boln.find(code);
        if (b != directory.boln.end()) {
            // A known institution that is closed before GLOBYEAR or opens after it is not counted
            // as missing.
            if (closedOrNotOpen(b->second, GLOBYEAR))
                continue;
            q.NAME = cutRight(b->second.NAZV);
            q.NAMER = districtName(directory, int(b->second.CODREG.toScaled(0)));
        }
        out.push_back(q);
    }
    return out;
}

platform::PrintDocument composeNaborMissing(const QN& set, const std::vector<QUN>& members,
                                            const platform::TextMeasurer& measurer,
                                            const QDateTime& printedAt)
{
    using namespace platform;
    const PrintFont headerFont{10, true};
    const PrintFont textFont{9, false};
    PageWriter w(PageFormat::a4(QPageLayout::Portrait), measurer, printedAt, QStringLiteral("Arial Cyr"));
    PrintText header = w.wrapped(set.NAME.left(75), w.left(), w.contentWidth(), headerFont);
    // The header is placed after an 80-unit gap below its wrapped height.
    w.advance(header.box.height() + 80);
    w.add(std::move(header));
    // The district column takes the right 30% of the width and the name column the rest less a
    // 60-unit gap.
    const double districtWidth = w.contentWidth() * 0.3;
    const double nameWidth = w.contentWidth() - districtWidth - 60;
    for (const QUN& m : members) {
        PrintText name = w.wrapped(m.NAME.left(100), w.left(), nameWidth, textFont);
        PrintText district = w.clipped(m.NAMER.left(25), w.right() - districtWidth, districtWidth, textFont);
        const double height = std::max(name.box.height(), district.box.height());
        // A row that does not fit goes to a new page and is measured again at the new position; on
        // an empty page it is added anyway, so a row taller than a page cannot open pages without
        // end.
        if (!w.fits(height) && !w.pageIsEmpty()) {
            w.newPage();
            name = w.wrapped(m.NAME.left(100), w.left(), nameWidth, textFont);
            district = w.clipped(m.NAMER.left(25), w.right() - districtWidth, districtWidth, textFont);
        }
        w.add(std::move(name));
        w.add(std::move(district));
        // The line advances by the taller of the two texts.
        w.advance(height);
    }
    return w.finish();
}

SwodList buildNaborList(const SwodDirectory& directory, const QString& NAMEOBL)
{
    SwodList rows;
    for (const auto& [code, b] : directory.boln) {
        // Skips SEL 3, codes above 7000 and institutions closed in years 1..1999.
        if (b.SEL == 3 || code > 7000 || (b.EYEAR >= 1 && b.EYEAR <= 1999))
            continue;
        QS row;
        row.COD = code;
        row.CODREG = int(b.CODREG.toScaled(0));
        fillFromBoln(row, b);
        row.setMark(false);
        if (code == WholeRegionReport) {
            row.NAME = row.NAMER = cutRight(NAMEOBL);
        } else if (code == AllDistrictsReport) {
            row.NAME = QStringLiteral(" области");
            row.NAMER = QStringLiteral("Районы ");
        } else {
            row.NAMER = districtName(directory, row.CODREG);
        }
        const auto kind = directory.kinds.find(row.VID);
        if (kind != directory.kinds.end())
            row.NAMEU = cutRight(kind->second);
        fillParent(row, directory);
        rows.push_back(row);
    }
    // Sorted by district, kind and code, then numbered N from 1 in that order.
    std::sort(rows.begin(), rows.end(), [](const QS& a, const QS& b) {
        return std::tie(a.CODREG, a.VID, a.COD) < std::tie(b.CODREG, b.VID, b.COD);
    });
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].N = int(i + 1);
    return rows;
}

NaborEditor::NaborEditor(SwodList rows, const QN& set, NaborFilters& filters, SwodRegions regions,
                         QString NAMEOBL)
    : name(set.NAME), m_rows(std::move(rows)), m_filters(filters), m_regions(std::move(regions)),
      m_NAMEOBL(cutRight(NAMEOBL)), m_id(set.ID), m_storedName(set.NAME), m_fromList(set.ID != 0)
{
    // The shared filters are built once: the first editor resets them and builds the kinds from
    // its rows, and later editors keep what the user chose.
    if (!m_filters.kindsBuilt) {
        m_filters = NaborFilters{};
        m_filters.regionName = m_NAMEOBL;
        m_filters.kinds.kinds = buildSwodKinds(m_rows);
        m_filters.kindsBuilt = true;
    }
    // Marks here come from exact codes only, unlike markSetMembers, which also matches codes above
    // 7000.
    const std::set<int> members(set.IDLPU.begin(), set.IDLPU.end());
    for (QS& row : m_rows)
        row.setMark(members.count(row.COD) != 0);
    recount();
}

void NaborEditor::recount()
{
    m_marked = int(std::count_if(m_rows.begin(), m_rows.end(), [](const QS& r) { return r.MARK != 0; }));
}

void NaborEditor::filterPass()
{
    NaborFilters& f = m_filters;
    // With more than one kind chosen, the single kind code is dropped.
    if (f.kinds.count > 1)
        f.kinds.code = 0;
    // Order matters: the region only adds marks, a kind mark of 0 or above then sets or clears the
    // row, and the town and village switches act last, so a switched-off settlement is always
    // unmarked; SEL 3 counts as village.
    for (QS& row : m_rows) {
        if (belongsToRegion(f.region, row.CODREG, row.PODH))
            row.setMark(true); // regions are added to the marks
        if (f.kinds.count != 0) {
            const int mark = f.kinds.markOf(row.VID);
            if (mark >= 0)
                row.setMark(mark != 0);
        }
        if ((!f.gorod && row.SEL == 1) || (!f.selo && (row.SEL == 2 || row.SEL == 3)))
            row.setMark(false);
    }
    recount();
}

void NaborEditor::chooseRegion(int index)
{
    if (index < 0 || index >= int(m_regions.size()))
        return;
    m_filters.region = m_regions[std::size_t(index)].CODREG;
    m_filters.regionName = m_regions[std::size_t(index)].NAME;
    filterPass();
}

void NaborEditor::chooseKind(int index)
{
    if (index < 0 || index >= int(m_filters.kinds.kinds.size()))
        return;
    m_filters.kinds.choose(index);
    filterPass();
}

void NaborEditor::setGorod(bool on)
{
    m_filters.gorod = on;
    // Switching on, or switching off with nothing marked, runs the full pass; switching off with
    // marks only calls unmarkSettlements, so hand-made marks are not recomputed by the region and
    // kind filters.
    if (on || m_marked == 0) {
        filterPass();
        return;
    }
    unmarkSettlements(m_rows, true);
    recount();
}

void NaborEditor::setSelo(bool on)
{
    m_filters.selo = on;
    if (on || m_marked == 0) {
        filterPass();
        return;
    }
    unmarkSettlements(m_rows, false);
    recount();
}

// Clears the marks and the filters but leaves kindsBuilt, so the built kind list is kept.
void NaborEditor::reset()
{
    for (QS& row : m_rows)
        row.setMark(false);
    m_filters.kinds.clear();
    m_filters.gorod = m_filters.selo = true;
    m_filters.region = 0;
    m_filters.regionName = m_NAMEOBL;
    m_marked = 0;
}

void NaborEditor::sortByMark()
{
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const QS& a, const QS& b) {
        // Marked rows come first (MARK descending), then by district and kind ascending; the
        // stable sort keeps the earlier order among ties.
        return std::tie(b.MARK, a.CODREG, a.VID) < std::tie(a.MARK, b.CODREG, b.VID);
    });
}

void NaborEditor::toggleMark(int row)
{
    if (row < 0 || row >= int(m_rows.size()))
        return;
    m_rows[std::size_t(row)].setMark(!m_rows[std::size_t(row)].MARK);
    recount();
}

std::vector<int> NaborEditor::markedCodes() const
{
    std::vector<int> codes;
    for (const QS& row : m_rows)
        if (row.MARK)
            codes.push_back(row.COD);
    return codes;
}

int NaborEditor::save(const QString& programFolder, NaborList& list)
{
    const std::vector<int> codes = markedCodes();
    // Over NaborCapacity nothing is written and 0 is returned, as in every refusal below.
    if (int(codes.size()) > NaborCapacity) {
        platform::message(QStringLiteral("В наборе не более 250 учреждений (отмечено ") +
                          QString::number(codes.size()) + QLatin1Char(')'));
        return 0;
    }
    const QString setName = name.left(200);
    platform::Table<dict::Nabor> t(naborPath(programFolder));
    const platform::Opened open(t, platform::Access::Write);
    dict::Nabor NAB;
    // An existing number is reused when the set came from the list or its name is unchanged; a
    // renamed set that was not from the list gets a new number.
    const bool update = m_id != 0 && (m_fromList || setName == m_storedName);
    if (update) {
        NAB.ID = m_id;
        if (!t.get(dict::Nabor::KEYID, NAB)) {
            platform::message(QStringLiteral("Набора ") + QString::number(m_id) +
                              QStringLiteral(" больше нет в списке наборов: он не записан"));
            return 0;
        }
    } else {
        std::set<int> used;
        t.set();
        dict::Nabor r;
        while (t.next(r))
            used.insert(r.ID);
        // A new set takes the highest number plus one; past NaborHighestNumber the lowest free
        // number is taken, e.g. used {1, 2, 999} gives 3.
        int id = used.empty() ? 1 : *used.rbegin() + 1;
        for (int free = 1; id > NaborHighestNumber && free <= NaborHighestNumber; ++free)
            if (!used.count(free))
                id = free;
        if (id > NaborHighestNumber) {
            platform::message(QStringLiteral("Наборов не более 999"));
            return 0;
        }
        NAB = dict::Nabor{};
        NAB.ID = id;
    }
    NAB.NAME = setName;
    NAB.TIP = 0;
    // The array is zeroed before copying, so a shorter member list ends at a zero that setOf reads
    // as its end.
    std::fill(std::begin(NAB.IDLPU), std::end(NAB.IDLPU), 0);
    std::copy(codes.begin(), codes.end(), std::begin(NAB.IDLPU));
    platform::Transaction tx(t);
    if (update)
        t.put(NAB);
    else
        t.add(NAB);
    tx.commit();
    m_id = NAB.ID;
    m_storedName = setName;
    // The caller's list gets the set as written, with the name cut to 200 characters, replacing
    // its entry or appended at the end.
    const QN stored = setOf(NAB);
    const auto entry = std::find_if(list.begin(), list.end(), [&](const QN& q) { return q.ID == stored.ID; });
    if (entry == list.end())
        list.push_back(stored);
    else
        *entry = stored;
    return m_id;
}

bool deleteNabor(const QString& programFolder, int id)
{
    platform::Table<dict::Nabor> t(naborPath(programFolder));
    // The table is not created when missing; a number that is not stored gives false and removes
    // nothing.
    t.setMayCreate(false);
    const platform::Opened open(t, platform::Access::Write);
    dict::Nabor NAB;
    NAB.ID = id;
    if (!t.get(dict::Nabor::KEYID, NAB))
        return false;
    platform::Transaction tx(t);
    t.remove();
    tx.commit();
    return true;
}

} // namespace svod
