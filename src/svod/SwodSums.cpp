#include "svod/SwodSums.h"

#include "data/Reports.h"
#include "platform/Table.h"
#include "platform/TableBulkRead.h"
#include "platform/TxtFile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <unordered_set>

using platform::Decimal;

namespace svod {

namespace {

// The columns a scan takes, by position: the row, its table, the values. Ids and codes have
// no places: they are read as stored (`scaled`), without a division per record.
enum Column { ColUNICODSTR, ColCODTAB, ColDATA };

platform::BulkRead columnsOf(platform::TableBase& otchet, int key)
{
    return platform::BulkRead(otchet, key, {"UNICODSTR", "CODTAB", "DATA"});
}

// Whether the district's records (`district` above 0) or the whole file's hold one with
// institution code 0, or, in the whole file, district code 0: seeks by the keys, so that the
// scan of the sums reads no codes.
bool zeroCodeIn(platform::TableBase& otchet, int district)
{
    bool found = false;
    platform::BulkRead(otchet, dict::otchet::KEYCODUCH, {"CODREG"})
        .equal({0}, [&](const platform::BulkRow& r) {
            found = found || district <= 0 || r.scaled(0) == district;
        });
    if (!found && district <= 0)
        found = platform::BulkRead(otchet, dict::otchet::KEYCODREG, {"CODREG"}).equal({0}, [](const auto&) {
        }) > 0;
    return found;
}

// Sums in hundredths by row, in the order rows first came.
class RowSums
{
public:
    struct Row
    {
        int UNSTR = 0;
        Decimal CODTAB;
        std::array<std::int64_t, SwodColumns> data{};
    };

    // The row of an id (and, when `byTable`, of a table too), made when new.
    Row& at(int rowId, int table, bool byTable)
    {
        if (!byTable) {
            int& slot = m_byId[std::size_t(rowId - SHRT_MIN)];
            if (slot < 0) {
                slot = int(m_rows.size());
                m_rows.push_back(Row{rowId, Decimal(table), {}});
            }
            return m_rows[std::size_t(slot)];
        }
        const auto [it, added] = m_index.try_emplace({rowId, table}, m_rows.size());
        if (added)
            m_rows.push_back(Row{rowId, Decimal(table), {}});
        return m_rows[it->second];
    }
    const std::vector<Row>& rows() const { return m_rows; }

private:
    std::vector<int> m_byId = std::vector<int>(std::size_t(SHRT_MAX - SHRT_MIN + 1), -1);
    std::map<std::pair<int, int>, std::size_t> m_index;
    std::vector<Row> m_rows;
};

void add(std::array<std::int64_t, SwodColumns>& into, const platform::BulkRow& row)
{
    for (int k = 0; k < SwodColumns; ++k) {
        if (__builtin_add_overflow(into[k], row.scaled(ColDATA + k), &into[k]))
            throw platform::DecimalOverflow("сумма вне диапазона");
    }
}

// Reads the records of the scope in one state of the file and hands each to `take`: the
// institutions' rows whatever their ids; a district's or the whole file's rows with ids above
// 0, noting whether a record has a zero code. Sums do not depend on the order, so the whole
// file is read in file order.
template <class Take>
void scanScope(const QString& path, const SwodScope& scope, platform::Progress* progress, bool& zeroCode,
               Take take)
{
    platform::Table<dict::otchet> otchet(path);
    const platform::Opened open(otchet, platform::Access::Read);
    const platform::Snapshot snapshot(otchet);
    if (!scope.institutions.empty()) {
        platform::BulkRead read = columnsOf(otchet, dict::otchet::KEYCODUCH);
        if (progress)
            progress->setTotal(std::int64_t(scope.institutions.size()));
        for (int code : scope.institutions) {
            read.equal({code}, take);
            if (progress)
                progress->step();
        }
        return;
    }
    const auto filed = [&](const platform::BulkRow& row) {
        if (row.scaled(ColUNICODSTR) > 0)
            take(row);
    };
    zeroCode = zeroCodeIn(otchet, scope.region);
    if (scope.region > 0)
        columnsOf(otchet, dict::otchet::KEYCODREG).equal({scope.region}, filed);
    else
        columnsOf(otchet, -1).all(filed);
}

QSUM sumOf(const RowSums::Row& row)
{
    QSUM s;
    s.UNSTR = row.UNSTR;
    s.CODTAB = row.CODTAB;
    s.ERROR = QStringLiteral(" ");
    for (int k = 0; k < SwodColumns; ++k)
        s.DATA[k] = Decimal::fromScaled(row.data[k], 2);
    return s;
}

void sortSums(SwodSums& sums)
{
    std::stable_sort(sums.begin(), sums.end(),
                     [](const QSUM& a, const QSUM& b) { return a.UNSTR < b.UNSTR; });
}

} // namespace

SwodSumResult SumSwodOtchet(const QString& otchetPath, const SwodScope& scope, platform::Progress* progress)
{
    SwodSumResult result;
    RowSums rows;
    scanScope(otchetPath, scope, progress, result.zeroCode, [&](const platform::BulkRow& r) {
        add(rows.at(int(r.scaled(ColUNICODSTR)), int(r.scaled(ColCODTAB)), false).data, r);
    });
    result.sums.reserve(rows.rows().size());
    for (const RowSums::Row& row : rows.rows())
        result.sums.push_back(sumOf(row));
    sortSums(result.sums);
    return result;
}

const QSUM* findSum(const SwodSums& sums, int rowId)
{
    const auto it =
        std::lower_bound(sums.begin(), sums.end(), rowId, [](const QSUM& s, int id) { return s.UNSTR < id; });
    return it != sums.end() && it->UNSTR == rowId ? &*it : nullptr;
}

IzmGraf parseIzmGraf(const QStringList& lines, int form, platform::Diagnostics& diagnostics)
{
    IzmGraf map;
    for (const QString& line : lines) {
        bool ok = false;
        if (line.left(3).trimmed().toInt(&ok) != form || !ok)
            continue;
        const QString table = line.mid(19, 8).trimmed();
        const int column = line.mid(29, 5).trimmed().toInt();
        if (column < 1 || column > 24) {
            diagnostics.add(QStringLiteral("Ошибка в IzmGraf.txt"));
            continue;
        }
        IzmGrafColumns& entry = map.try_emplace(table, IzmGrafColumns{}).first->second;
        entry[column - 1] = line.mid(39, 3).trimmed().toInt();
    }
    return map;
}

IzmGraf LoadIzmGraf(const QString& path, int form, platform::Diagnostics& diagnostics)
{
    const QString resolved =
        platform::resolveCaseInsensitive(QFileInfo(path).path(), QFileInfo(path).fileName());
    if (!QFileInfo(resolved).isFile())
        return {};
    return parseIzmGraf(platform::readLines(resolved), form, diagnostics);
}

std::vector<int> previousYearCodes(const std::vector<int>& codes, int year,
                                   const std::unordered_map<int, dict::boln>& boln)
{
    // Two new institutions from one predecessor, or a new one marked with its predecessor, name
    // one report of the previous year: it is subtracted once.
    std::vector<int> out;
    out.reserve(codes.size());
    std::unordered_set<int> seen;
    const auto take = [&](int code) {
        if (seen.insert(code).second)
            out.push_back(code);
    };
    for (int code : codes) {
        const auto b = boln.find(code);
        if (b == boln.end() || b->second.SYEAR != year)
            take(code);
        else if (b->second.IDOLD != 0)
            take(b->second.IDOLD);
    }
    return out;
}

PreviousYear ComputeSwodOtkl(SwodSums& sums, const QString& previousOtchetPath, const SwodScope& scope,
                             const IzmGraf& map, platform::Progress* progress)
{
    const QFileInfo file(previousOtchetPath);
    if (!file.dir().exists())
        return PreviousYear::NoFolder;
    const QString path = platform::resolveCaseInsensitive(file.path(), file.fileName());
    if (!QFileInfo(path).isFile())
        return PreviousYear::NoReports;
    RowSums previous;
    bool zeroCode = false;
    scanScope(path, scope, progress, zeroCode, [&](const platform::BulkRow& r) {
        add(previous.at(int(r.scaled(ColUNICODSTR)), int(r.scaled(ColCODTAB)), true).data, r);
    });
    for (const RowSums::Row& row : previous.rows()) {
        auto it = std::lower_bound(sums.begin(), sums.end(), row.UNSTR,
                                   [](const QSUM& s, int id) { return s.UNSTR < id; });
        if (it == sums.end() || it->UNSTR != row.UNSTR) {
            QSUM fresh;
            fresh.UNSTR = row.UNSTR;
            fresh.CODTAB = row.CODTAB;
            fresh.ERROR = QStringLiteral(" ");
            it = sums.insert(it, fresh);
        }
        const auto mapped = map.find(row.CODTAB.toPlain());
        for (int n = 1; n <= SwodColumns; ++n) {
            int from = n;
            if (mapped != map.end())
                from = n <= 24 ? mapped->second[n - 1] : 0;
            if (from < 1 || from > SwodColumns)
                continue;
            it->DATA[n - 1] -= Decimal::fromScaled(row.data[from - 1], 2);
        }
    }
    return PreviousYear::Subtracted;
}

} // namespace svod
