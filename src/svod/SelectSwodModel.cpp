/*
 * Builds the institution list of a consolidation from the directory tables and a form's
 * submissions, and holds the mark and filter state the window edits. Data goes through
 * readSwodDirectory and readSubmissions into buildSwodList. buildSwodList fills each row from
 * boln, links it to its parent institution, sorts and numbers the rows, and SelectSwodModel::load
 * takes them over. Region, kind and city/village events recompute the marks through filterBoln.
 * Manual marks, sets and markAll change them directly. m_marked is a cached count, so every change
 * to the marks is followed by recount(). handOff finally turns marks and filters into a
 * SwodHandOff with a title through buildSelection.
 */
#include "svod/SelectSwodModel.h"

#include "entry/SubmittedList.h"
#include "platform/ErrorReporter.h"
#include "platform/Messages.h"
#include "shell/SelectListTables.h"

#include <algorithm>
#include <tuple>

using shell::cutRight;

namespace svod {

namespace {

int toInt(const platform::Decimal& d)
{
    return int(d.toScaled(0));
}

// Characters `from`..`from + count - 1` (1-based) of the text read as a number; 0 when they
// are not one.
int numberAt(const QString& text, int from, int count)
{
    // The count characters starting at the 1-based position from are trimmed and read as an int;
    // QString::toInt gives 0 for anything that is not a number. For example, with S = "05 1234",
    // (1, 2) gives 5 and (3, 5) gives 1234.
    return text.mid(from - 1, count).trimmed().toInt();
}

QString countSuffix(int n, const QString& what)
{
    return QStringLiteral(" (") + QString::number(n) + what + QLatin1Char(')');
}

// Whole-region and all-districts reports have no institution behind them, so region marking in
// load skips them.
bool isSpecialReport(int code)
{
    return code == WholeRegionReport || code == AllDistrictsReport;
}

} // namespace

// Each table is keyed by its code: boln by UNICOD, districts by CODREG and kinds by CODVID. When a
// code repeats, the later record replaces the earlier one.
SwodDirectory readSwodDirectory(const QString& programFolder)
{
    SwodDirectory d;
    for (const dict::boln& b : shell::readInstallationTable<dict::boln>(programFolder, "boln"))
        d.boln[b.UNICOD] = b;
    for (const dict::region1& r : shell::readInstallationTable<dict::region1>(programFolder, "region1"))
        d.districts[toInt(r.CODREG)] = r.NAME;
    for (const dict::viduch& v : shell::readInstallationTable<dict::viduch>(programFolder, "viduch"))
        d.kinds[toInt(v.CODVID)] = v.NAMEUCH;
    return d;
}

// There are three outcomes: a missing file gives an empty list, a file error is reported and gives
// nullopt, and otherwise there is one Submission for each entry found by scanSubmitted.
std::optional<std::vector<Submission>> readSubmissions(const QString& otchetPath)
{
    platform::Table<dict::otchet> otchet(otchetPath);
    try {
        const platform::Opened open(otchet, platform::Access::ReadIfPresent);
        std::vector<Submission> out;
        if (!open)
            return out; // nobody has entered the form yet
        for (const entry::SubmittedEntry& e : entry::scanSubmitted(otchet))
            out.push_back({e.CODUCH, e.CODREG});
        return out;
    } catch (const platform::FileError& e) {
        platform::reportFileError(e);
        return std::nullopt;
    }
}

// The four group entries are appended after the districts, and a stable sort by CODREG places them
// among the districts by code value. Entries with equal codes keep their insertion order, and
// names are cut to 25 characters.
SwodRegions buildSwodRegions(const std::map<int, QString>& districts, const QString& NAMEOBL)
{
    SwodRegions regions;
    for (const auto& [code, name] : districts)
        regions.push_back({cutRight(name).left(25), code});
    regions.push_back({cutRight(NAMEOBL).left(25), RegionGroup::Region});
    regions.push_back({QStringLiteral("Районы"), RegionGroup::Districts});
    regions.push_back({QStringLiteral("Ольховск+Верхнеград"), RegionGroup::Cities});
    regions.push_back({QStringLiteral("Муниципальные"), RegionGroup::Municipal});
    std::stable_sort(regions.begin(), regions.end(),
                     [](const QSR& a, const QSR& b) { return a.CODREG < b.CODREG; });
    return regions;
}

QString cityVillageText(int SEL)
{
    switch (SEL) {
    case 1:
        return QStringLiteral("город");
    case 2:
        return QStringLiteral("село");
    case 3:
        return QStringLiteral("село*");
    default:
        return QString();
    }
}

// The S field packs two numbers: characters 1–2 are PODH and characters 3–7 are WHOD, the parent
// institution's code.
void fillFromBoln(QS& row, const dict::boln& BOL)
{
    row.NAME = cutRight(BOL.NAZV);
    row.VID = toInt(BOL.VID);
    row.SEL = BOL.SEL;
    row.NAMESEL = cityVillageText(BOL.SEL);
    row.PODH = numberAt(BOL.S, 1, 2);
    row.WHOD = numberAt(BOL.S, 3, 5);
    row.SYEAR = BOL.SYEAR;
    row.EYEAR = BOL.EYEAR;
}

// WHOD 0 marks a legal entity that is its own parent; load counts these rows as legal entities. A
// parent code missing from boln leaves VID1 and SEL1 as they were.
void fillParent(QS& row, const SwodDirectory& directory)
{
    if (row.WHOD == 0) {
        row.VID1 = row.VID;
        row.SEL1 = row.SEL;
        return;
    }
    const auto parent = directory.boln.find(row.WHOD);
    if (parent == directory.boln.end())
        return;
    row.VID1 = toInt(parent->second.VID);
    row.SEL1 = parent->second.SEL;
}

// city = true unmarks SEL 1 rows; city = false unmarks SEL 2 and 3 rows. Rows with SEL 0 are never
// touched.
void unmarkSettlements(SwodList& rows, bool city)
{
    for (QS& row : rows)
        if (city ? row.SEL == 1 : row.SEL == 2 || row.SEL == 3)
            row.setMark(false);
}

// The map drops duplicate kinds and orders them by code. Entry 0 is the all-kinds item with code
// 0, which is why SwodKindFilter::choose treats index 0 as clear.
SwodKinds buildSwodKinds(const SwodList& rows)
{
    std::map<int, QString> present;
    for (const QS& row : rows)
        if (row.VID != 0) // no kind: an institution missing from `boln`, or a whole-region report
            present.emplace(row.VID, cutRight(row.NAMEU).left(23));
    SwodKinds out{{AllKinds, 0, 0}};
    for (const auto& [code, name] : present)
        out.push_back({name, code, 0});
    return out;
}

SwodList buildSwodList(const std::vector<Submission>& submissions, const SwodDirectory& directory,
                       const QString& NAMEOBL, platform::Diagnostics& diagnostics)
{
    SwodList rows;
    rows.reserve(submissions.size());
    for (const Submission& s : submissions) {
        QS row;
        row.COD = s.CODUCH;
        row.CODREG = s.CODREG;
        row.setMark(false);
        // The two special codes get fixed names and no kind, so they stay out of buildSwodKinds.
        if (s.CODUCH == WholeRegionReport) {
            row.NAME = row.NAMER = cutRight(NAMEOBL);
        } else if (s.CODUCH == AllDistrictsReport) {
            row.NAME = QStringLiteral(" области");
            row.NAMER = QStringLiteral("Районы ");
        } else {
            const auto district = directory.districts.find(s.CODREG);
            row.NAMER =
                district == directory.districts.end() ? QStringLiteral("???") : cutRight(district->second);
            const auto bol = directory.boln.find(s.CODUCH);
            if (bol != directory.boln.end()) {
                fillFromBoln(row, bol->second);
                const auto kind = directory.kinds.find(row.VID);
                if (kind != directory.kinds.end())
                    row.NAMEU = cutRight(kind->second);
                // The row keeps the region code from the submission; a differing boln region is
                // only reported.
                if (toInt(bol->second.CODREG) != s.CODREG)
                    diagnostics.add(QStringLiteral("Неверен регион-код лпу") + QString::number(s.CODUCH));
            }
        }
        rows.push_back(row);
    }
    for (QS& row : rows)
        fillParent(row, directory);
    // The sort is by region, then kind, then name. N is assigned only after sorting, so it numbers
    // the displayed order from 1.
    std::stable_sort(rows.begin(), rows.end(), [](const QS& a, const QS& b) {
        return std::tie(a.CODREG, a.VID, a.NAME) < std::tie(b.CODREG, b.VID, b.NAME);
    });
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].N = int(i + 1);
    return rows;
}

// Toggles one kind and rebuilds count, the comma-led text and code. For kinds [all, A=5, B=7]:
// choosing 2 gives code 7, count 1, text ",B". Choosing 1 then gives code 5, count 2, text ",A,B".
// Choosing 1 again unmarks A, so code falls back to the first marked kind, 7.
void SwodKindFilter::choose(int index)
{
    if (index < 0 || index >= int(kinds.size()))
        return;
    if (index == 0) {
        clear();
        return;
    }
    QSV& chosen = kinds[std::size_t(index)];
    chosen.MARK = chosen.MARK ? 0 : 1;
    code = chosen.MARK ? chosen.CODVID : 0;
    count = 0;
    text.clear();
    int first = 0;
    for (const QSV& k : kinds) {
        if (!k.MARK)
            continue;
        ++count;
        text += QLatin1Char(',') + cutRight(k.NAME);
        if (!first)
            first = k.CODVID;
    }
    if (code == 0)
        code = first;
}

void SwodKindFilter::clear()
{
    for (QSV& k : kinds)
        k.MARK = 0;
    code = count = 0;
    text = AllKinds;
}

int SwodKindFilter::markOf(int kind) const
{
    const auto k = std::find_if(kinds.begin(), kinds.end(), [&](const QSV& v) { return v.CODVID == kind; });
    // -1 means the kind is not listed; applyKindMarks then leaves the row's mark as it is.
    return k == kinds.end() ? -1 : k->MARK;
}

SelectSwodModel::SelectSwodModel(QString NAMEOBL) : m_NAMEOBL(cutRight(NAMEOBL))
{
    m_regionName = m_NAMEOBL;
}

void SelectSwodModel::setForm(int year, int form, const QString& formName)
{
    m_year = year;
    m_form = form;
    m_formName = formName;
}

QString SelectSwodModel::caption() const
{
    return QString::number(m_form) + QLatin1Char(' ') + cutRight(m_formName);
}

void SelectSwodModel::setRegions(SwodRegions regions)
{
    m_regions = std::move(regions);
}

// A region code not in the list maps to index 0, so the combo box never gets an invalid index.
int SelectSwodModel::regionIndex() const
{
    for (std::size_t i = 0; i < m_regions.size(); ++i)
        if (m_regions[i].CODREG == m_region)
            return int(i);
    return 0;
}

// Loading resets the flags and kinds but keeps m_region when the new region list still has it. A
// positive region marks its institutions without the special reports. Otherwise only the
// remembered institution is marked.
void SelectSwodModel::load(SwodList rows)
{
    m_rows = std::move(rows);
    m_title.clear();
    m_setName.clear();
    m_gorod = m_selo = true;
    m_urlica = m_arbitrary = false;
    m_kind.code = m_kind.count = 0;
    m_nameUch.clear();
    m_regionName = m_NAMEOBL;
    // A remembered region that is no longer listed falls back to 0 and the oblast name.
    if (m_region != 0) {
        const auto found = std::find_if(m_regions.begin(), m_regions.end(),
                                        [&](const QSR& r) { return r.CODREG == m_region; });
        if (found == m_regions.end())
            m_region = 0;
        else
            m_regionName = found->NAME;
    }
    for (QS& row : m_rows) {
        const bool mark = m_region > 0
                              ? !isSpecialReport(row.COD) && belongsToRegion(m_region, row.CODREG, row.PODH)
                              : m_remembered != 0 && row.COD == m_remembered;
        row.setMark(mark);
    }
    m_kind.kinds = buildSwodKinds(m_rows);
    m_kind.text = AllKinds;
    m_legalEntities =
        int(std::count_if(m_rows.begin(), m_rows.end(), [](const QS& r) { return r.WHOD == 0; }));
    recount();
}

void SelectSwodModel::recount()
{
    m_marked = int(std::count_if(m_rows.begin(), m_rows.end(), [](const QS& r) { return r.MARK != 0; }));
}

// Marks and the urlica and arbitrary flags are left alone; only the filters return to their
// defaults.
void SelectSwodModel::resetFilters()
{
    m_kind.clear();
    m_gorod = m_selo = true;
    m_region = 0;
    m_nameUch.clear();
    m_regionName = m_NAMEOBL;
}

void SelectSwodModel::reset()
{
    m_setName.clear();
    for (QS& row : m_rows)
        row.setMark(false);
    m_marked = 0;
    m_arbitrary = false;
    resetFilters();
}

void SelectSwodModel::applyKindMarks(QS& row) const
{
    const int mark = m_kind.markOf(m_urlica && row.WHOD != 0 ? row.VID1 : row.VID);
    if (mark >= 0)
        row.setMark(mark != 0);
}

// The marks are rebuilt from scratch: every row starts marked, and region, kind and city/village
// each remove rows. Manual marks made earlier are lost.
void SelectSwodModel::filterBoln()
{
    m_setName.clear();
    // Without any filter the marks go; selected kinds are a filter even when their number has
    // cleared the single kind code.
    if (m_kind.code == 0 && m_kind.count == 0 && m_region == 0 && m_gorod && m_selo) {
        reset();
        return;
    }
    // With more than one kind selected the single kind code is dropped, and the kinds are filtered
    // only through their marks in applyKindMarks.
    if (m_kind.count > 1)
        m_kind.code = 0;
    for (QS& row : m_rows) {
        row.setMark(true);
        if (m_region != 0 && !belongsToRegion(m_region, row.CODREG, row.PODH)) {
            row.setMark(false);
            continue;
        }
        if (m_kind.count != 0)
            applyKindMarks(row);
        // With urlica on, a branch is judged by its parent's settlement type (SEL1) instead of its
        // own.
        const int sel = m_urlica ? row.SEL1 : row.SEL;
        if ((!m_gorod && sel == 1) || (!m_selo && (sel == 2 || sel == 3)))
            row.setMark(false);
    }
    recount();
}

void SelectSwodModel::chooseRegion(int index)
{
    if (m_regions.empty())
        return;
    // An out-of-range index selects the first region entry instead of being ignored.
    const QSR& r = m_regions.at(index >= 0 && index < int(m_regions.size()) ? index : 0);
    m_region = r.CODREG;
    m_regionName = r.NAME;
    filterBoln();
}

void SelectSwodModel::chooseKind(int index)
{
    if (index < 0 || index >= int(m_kind.kinds.size()))
        return;
    if (index == 0)
        m_nameUch.clear();
    m_kind.choose(index);
    filterBoln();
}

void SelectSwodModel::setGorod(bool on)
{
    m_gorod = on;
    // Switching cities off while rows are marked only unmarks the city rows and keeps the
    // remaining marks. Switching on, or having nothing marked, reruns the full filter.
    if (on || m_marked == 0) {
        filterBoln();
        return;
    }
    unmarkSettlements(m_rows, true);
    recount();
}

void SelectSwodModel::setSelo(bool on)
{
    m_selo = on;
    if (on || m_marked == 0) {
        filterBoln();
        return;
    }
    unmarkSettlements(m_rows, false);
    recount();
}

void SelectSwodModel::setUrlica(bool on)
{
    m_urlica = on;
    // urlica is only read while filtering, so a refilter is needed only when a kind filter is
    // active.
    if (m_kind.code != 0 || m_kind.count != 0)
        filterBoln();
}

void SelectSwodModel::setArbitrary(bool on)
{
    m_arbitrary = on;
    // Turning arbitrary selection on drops the filters but keeps the current marks for the user to
    // edit.
    if (on)
        resetFilters();
}

void SelectSwodModel::toggleMark(int row)
{
    if (row < 0 || row >= int(m_rows.size()))
        return;
    // Any hand edit means the marks no longer match the loaded set, so the set name goes.
    m_setName.clear();
    m_rows[row].setMark(!m_rows[row].MARK);
    recount();
}

void SelectSwodModel::markAll()
{
    m_setName.clear();
    for (QS& row : m_rows)
        row.setMark(true);
    m_gorod = m_selo = true;
    m_kind.code = m_region = 0;
    // The kinds text is cleared, so the kinds go too: a selection of every row must not
    // reach the designer as a filter by kinds the window no longer shows.
    m_kind.count = 0;
    for (QSV& k : m_kind.kinds)
        k.MARK = 0;
    m_nameUch.clear();
    m_kind.text.clear();
    m_regionName = m_NAMEOBL;
    m_arbitrary = true;
    recount();
}

// The callback marks rows in place; a returned name becomes the set name shown in the window and
// later used as the title by fillSelection.
void SelectSwodModel::loadSet(const std::function<std::optional<QString>(SwodList&)>& apply)
{
    reset();
    if (const std::optional<QString> name = apply(m_rows))
        m_setName = *name;
    recount();
    m_arbitrary = true;
}

void SelectSwodModel::rememberForReload()
{
    m_remembered = 0;
    // An institution is remembered only when exactly one row is marked and no region, kind or
    // city/village filter is set. load() uses it to mark the same institution after a form or year
    // change.
    if (m_marked != 1 || m_region != 0 || m_kind.code != 0 || !m_gorod || !m_selo)
        return;
    for (const QS& row : m_rows)
        if (row.MARK)
            m_remembered = row.COD;
}

// Rows are compared by exact CODREG. The returned name is the first marked row's district name, or
// m_regionName when nothing inside is marked.
bool SelectSwodModel::marksAreTheDistrict(int& outside, int& missing, QString& name) const
{
    outside = missing = 0;
    name = m_regionName;
    bool named = false;
    for (const QS& row : m_rows) {
        const bool inside = row.CODREG == m_region;
        if (row.MARK && !inside)
            ++outside;
        if (!row.MARK && inside)
            ++missing;
        if (row.MARK && inside && !named) {
            name = cutRight(row.NAMER);
            named = true;
        }
    }
    return outside == 0 && missing == 0;
}

// A single district or unit. Its marks equal to its institutions: the district itself is
// summed. Otherwise what is marked is handed over with region code 0, under a title that
// names it. False when that finds nothing marked.
bool SelectSwodModel::buildForDistrict(SwodHandOff& out)
{
    int outside = 0, missing = 0;
    QString name;
    const bool whole = marksAreTheDistrict(outside, missing, name);
    // Codes below 100 are named as a district ("район"); others keep their bare name.
    const QString district = m_region < 100 ? name + QStringLiteral(" район") : name;
    if (whole) {
        m_title = district;
        return true;
    }
    // A partial district is handed over as an explicit list under the whole-region group code.
    out.CodRegGroup = RegionGroup::Region;
    if (outside == 0) {
        QStringList names;
        for (const QS& row : m_rows)
            if (row.MARK)
                names << cutRight(row.NAME);
        m_title = district + QStringLiteral(": ") + names.join(QStringLiteral(", "));
    } else {
        m_regionName.clear();
        m_title = MakeSwodTitle(m_rows, m_NAMEOBL, m_kind.text).title;
    }
    fillSelection(out);
    return !out.QSU.empty();
}

void SelectSwodModel::titleFromFilters(SwodTitle& marks)
{
    const bool group = isGroupCode(m_region);
    // m_nameUch is dropped as soon as any marked row has a different kind from the single chosen
    // one.
    if (m_kind.code != 0 && m_kind.count <= 1) {
        for (const QS& row : m_rows)
            if (row.MARK && row.VID != m_kind.code)
                m_nameUch.clear();
    }
    if (group && (m_kind.count > 1 || m_kind.code != 0)) {
        m_title = m_regionName + QLatin1Char(' ') + m_kind.text;
    } else if (m_kind.code != 0 && m_region == 0) {
        m_title = m_NAMEOBL + QLatin1Char(' ') + m_kind.text;
        m_regionName = m_title;
    } else if (group) {
        m_title = m_regionName;
    } else {
        marks = MakeSwodTitle(m_rows, m_NAMEOBL, m_kind.text);
        m_title = marks.title;
        m_regionName = marks.regionName;
    }
    // With only one of city/village on, a marked row of the other type brings both flags back to
    // true, and the title then gets no suffix. For example, with only villages on and a marked row
    // with SEL 1, both become true.
    if (m_gorod != m_selo) {
        const bool onlySelo = m_selo;
        for (const QS& row : m_rows)
            if (row.MARK && (onlySelo ? (row.SEL == 0 || row.SEL == 1) : row.SEL != 1))
                m_gorod = m_selo = true;
        if (m_gorod != m_selo)
            m_title = m_regionName + QLatin1Char(' ') + m_kind.text +
                      (m_selo ? QStringLiteral(" село") : QStringLiteral(" город"));
    }
}

void SelectSwodModel::fillSelection(SwodHandOff& out)
{
    out.QSU.clear();
    for (const QS& row : m_rows)
        if (row.MARK)
            out.QSU.push_back(
                {row.COD, cutRight(row.NAMER) + QLatin1Char(' ') + cutRight(row.NAME), row.CODREG});
    // The list is sorted by institution code. A loaded set's name overrides any title built so
    // far.
    std::stable_sort(out.QSU.begin(), out.QSU.end(),
                     [](const QSU& a, const QSU& b) { return a.CODUCH < b.CODUCH; });
    if (!m_setName.isEmpty())
        m_title = m_setName;
}

bool SelectSwodModel::abandon()
{
    m_arbitrary = false;
    platform::message(QStringLiteral("ТАКИХ ОТЧЕТОВ НЕТ"));
    m_title.clear();
    return false;
}

bool SelectSwodModel::buildSelection(SwodHandOff& out)
{
    // year, form and region are set before any early return, so a failed build still carries them;
    // handOff relies on this for PokazNasel.
    out = SwodHandOff{};
    out.year = m_year;
    out.form = m_form;
    out.formName = m_formName;
    out.CodRegGroup = m_region;
    m_title.clear();
    // Codes 1..250 go the district path; all other codes are titled from the filters.
    if (m_region >= 1 && m_region <= 250) {
        if (!buildForDistrict(out))
            return abandon();
    } else {
        SwodTitle marks;
        titleFromFilters(marks);
        // A list is handed over only when some filter or mark narrows the choice, or the region
        // code is 251 or more. Otherwise QSU stays empty, and the title falls back to the oblast
        // name.
        if (m_kind.code != 0 || !m_gorod || !m_selo || marks.marked > 0 || m_region >= 251) {
            fillSelection(out);
            if (out.QSU.empty())
                return abandon();
            // A single hand-marked institution outside a set titles the report with its district
            // and name.
            if (out.QSU.size() == 1 && marks.marked == 1 && m_setName.isEmpty()) {
                const auto row =
                    std::find_if(m_rows.begin(), m_rows.end(), [](const QS& r) { return r.MARK != 0; });
                m_regionName = districtTitle(row->NAMER, row->CODREG);
                m_nameUch = cutRight(row->NAME);
                m_title = m_regionName + QLatin1Char(' ') + m_nameUch;
            }
        } else if (m_region == 0) {
            m_title.clear();
        }
    }
    out.cityVillage = cityVillageFlag(m_gorod, m_selo);
    if (m_title.isEmpty())
        m_title = m_NAMEOBL;
    m_arbitrary = false;
    out.QSV = m_kind.kinds;
    out.regionName = m_regionName;
    out.kindCode = m_kind.code;
    out.kindsCount = m_kind.count;
    out.kindsText = m_kind.text;
    out.title = m_title.left(250);
    return true;
}

std::optional<SwodHandOff> SelectSwodModel::handOff(SwodButton button)
{
    SwodHandOff out;
    const bool built = buildSelection(out);
    // PokazNasel gets a hand-off even when the build failed, carrying only the region code, the
    // title and the fields set before the failure.
    if (button == SwodButton::PokazNasel) {
        out.CodRegGroup = m_region;
        out.title = m_title;
        return out;
    }
    if (!built)
        return std::nullopt;
    const int n = int(out.QSU.size());
    switch (button) {
    case SwodButton::ViewSwod:
        // The consolidated view takes group codes as the whole region; the explicit list still
        // limits it.
        if (isGroupCode(out.CodRegGroup))
            out.CodRegGroup = RegionGroup::Region;
        if (n > 0)
            out.title += countSuffix(n, QStringLiteral("отчетов"));
        break;
    case SwodButton::DesignReport:
        // The designer gets the list only when no city/village, region or kind filter is active.
        // Otherwise it receives the filters alone, without the list.
        if (out.cityVillage != CityVillage::Both || out.CodRegGroup != 0 || out.kindsCount != 0) {
            out.QSU.clear();
        } else if (n > 0) {
            m_arbitrary = true;
            out.title += countSuffix(n, QStringLiteral("учреждений"));
        }
        break;
    case SwodButton::ViewPokas:
        if (isGroupCode(out.CodRegGroup))
            out.QSU.clear();
        // When a region or city/village filter also applies, the user is asked; an answer of 1
        // drops the list so that the filters alone apply.
        if (!out.QSU.empty() && (out.cityVillage != CityVillage::Both || out.CodRegGroup != 0) &&
            platform::message(QStringLiteral("Произвольная выборка?"), QStringLiteral("ff"),
                              platform::Icon::Question, QStringLiteral("&нет|&да"), 1) == 1)
            out.QSU.clear();
        if (!out.QSU.empty())
            out.title += countSuffix(int(out.QSU.size()), QStringLiteral("учреждений"));
        break;
    case SwodButton::PokazNasel:
        break;
    }
    // Adding the count suffix can push the title past 250 characters, so it is cut again.
    out.title = out.title.left(250);
    return out;
}

} // namespace svod
