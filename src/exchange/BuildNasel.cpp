/*
 * Builds a year's whole-population form in memory from the age-group forms, then writes it over
 * the old target. Merge keeps one record per institution and row, in the order the records were
 * first made. The year decides two things: whether form 121 is copied whole (up to 2014) or only
 * age tables are summed into table 4000 (from 2015), and which source columns go into the target's
 * first columns. BuildNasel runs the checks that involve the user, reads each source once, calls
 * buildNaselRecords and hands the records to writeTarget. writeTarget replaces the target only
 * after a committed write.
 */
#include "exchange/BuildNasel.h"

#include "data/Installation.h"
#include "data/OtchetBulk.h"
#include "entry/EditLock.h"
#include "exchange/ConvertFiles.h"
#include "platform/Messages.h"
#include "platform/Progress.h"
#include "platform/Table.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <initializer_list>

using namespace platform;

namespace exchange {

namespace {

constexpr int MergedTable = 4000;

// Tables 1000, 2000 and 3000 are the age tables; any other table code keeps its own number in
// tableOf.
bool isAgeTable(const dict::otchet& r)
{
    return r.CODTAB == Decimal(1000) || r.CODTAB == Decimal(2000) || r.CODTAB == Decimal(3000);
}

Decimal tableOf(const dict::otchet& r)
{
    return isAgeTable(r) ? Decimal(MergedTable) : r.CODTAB;
}

// The target's records by institution and row, in the order they were made.
class Merge
{
public:
    // The record of the source's institution and row; made from `fresh` when missing.
    dict::otchet& recordFor(const dict::otchet& fresh)
    {
        // The institution code is shifted past the low 20 bits of the row code, e.g. CODUCH 3 and
        // UNICODSTR 5 give 3145728 ^ 5 = 3145733. The table code is not part of the key, so
        // records of different tables with the same institution and row share one record.
        const qint64 key = (qint64(fresh.CODUCH) << 20) ^ qint64(fresh.UNICODSTR & 0xFFFFF);
        const auto it = m_at.constFind(key);
        if (it != m_at.constEnd())
            return m_records[*it];
        // An index is stored rather than a reference because push_back may move the vector; the
        // returned reference is only good until the next recordFor.
        m_at.insert(key, m_records.size());
        m_records.push_back(fresh);
        return m_records.back();
    }
    bool has(const dict::otchet& r) const
    {
        // True when a record of this institution and row has already been made, whatever its
        // table.
        return m_at.contains((qint64(r.CODUCH) << 20) ^ qint64(r.UNICODSTR & 0xFFFFF));
    }
    // Leaves m_records moved from, so buildNaselRecords calls it once, at the end.
    std::vector<dict::otchet> take() { return std::move(m_records); }

private:
    std::vector<dict::otchet> m_records;
    QHash<qint64, std::size_t> m_at;
};

dict::otchet emptyLike(const dict::otchet& src, Decimal table)
{
    // Only the keys are copied; DATA stays as a default-made record holds it, for addColumns to
    // fill.
    dict::otchet r;
    r.CODREG = src.CODREG;
    r.CODUCH = src.CODUCH;
    r.CODTAB = table;
    r.UNICODSTR = src.UNICODSTR;
    return r;
}

// Adds the source's columns (1-based) into the target's first columns.
void addColumns(dict::otchet& target, const dict::otchet& src, const std::vector<int>& columns)
{
    // Target column i takes source column columns[i]; with {1, 5, 6, 9}, target DATA[0..3] gain
    // source DATA[0], DATA[4], DATA[5] and DATA[8]. A sum that does not fit throws DecimalOverflow
    // out to BuildNasel.
    for (std::size_t i = 0; i < columns.size(); ++i)
        target.DATA[i] += src.DATA[columns[i] - 1];
}

// From 2015: only the age tables, four columns of each source.
void mergeFrom2015(Merge& m, const std::vector<dict::otchet>& src, const std::vector<int>& columns)
{
    // Records of other tables are skipped; all three age tables of one institution and row add
    // into the same table-4000 record.
    for (const dict::otchet& r : src)
        if (isAgeTable(r))
            addColumns(m.recordFor(emptyLike(r, Decimal(MergedTable))), r, columns);
}

// Up to 2014: form 121 whole, the other sources added into its first columns.
void copyWhole(Merge& m, const std::vector<dict::otchet>& src)
{
    // Form 121 keeps all its columns. When two records share an institution and row, only the
    // first is kept, with its age table renumbered to 4000.
    for (const dict::otchet& r : src) {
        if (m.has(r))
            continue;
        dict::otchet copy = r;
        copy.CODTAB = tableOf(r);
        m.recordFor(copy);
    }
}

void mergeUpTo2014(Merge& m, const std::vector<dict::otchet>& src, const std::vector<int>& columns)
{
    // A record missing from 121 is made empty under the source's own table (renumbered if it is an
    // age table) and gets only the listed columns.
    for (const dict::otchet& r : src)
        addColumns(m.recordFor(emptyLike(r, tableOf(r))), r, columns);
}

std::vector<int> columns121(int year)
{
    // Form 121's columns differ in 2015 only; every later year uses 1, 5, 6 and 9.
    return year == 2015 ? std::vector<int>{1, 3, 4, 7} : std::vector<int>{1, 5, 6, 9};
}

// A source in file order, in one state of the file; a missing one holds nothing.
std::vector<dict::otchet> readAll(const QString& path)
{
    std::vector<dict::otchet> all;
    Table<dict::otchet> f(path);
    const Opened open(f, Access::ReadIfPresent);
    // A missing file gives an empty source, which the user has already accepted in
    // sourcesPresentOrAccepted.
    if (!open)
        return all;
    // Each row is read straight into a new record at the end of the vector, which keeps file
    // order.
    BulkRead(f, -1, dict::otchetColumns()).all([&all](const BulkRow& row) {
        dict::readOtchet(row, all.emplace_back());
    });
    return all;
}

// Somebody entering a report of the target form would lose it when the file is replaced.
bool targetUnlocked(const QString& programFolder, int year, int form)
{
    Table<dict::WWOD> locks(QDir(programFolder).filePath(QStringLiteral("WWOD")));
    // With no lock file, nobody can be entering the form.
    if (!QFileInfo::exists(locks.path()))
        return true;
    bool locked = false;
    {
        const Opened open(locks, Access::Read);
        locks.set();
        dict::WWOD w;
        while (!locked && locks.next(w))
            locked = w.YEAR == year && w.CODFORM == Decimal(form);
    }
    // Only the second button, "Продолжить", goes on; any other answer stops the build.
    return !locked ||
           message(entry::LockMessage, QString(), Icon::Warning, QStringLiteral("&Выход|&Продолжить")) == 2;
}

bool sourcesPresentOrAccepted(const YearFiles& Y, NaselForm option)
{
    for (int form : sourceForms(option)) {
        // The path is taken through Table so that the file checked is the one the table would
        // open.
        const QString path = Table<dict::otchet>(Y.otchetPath(form)).path();
        if (QFileInfo::exists(path))
            continue;
        // Only button 1, "Да", goes on without the form; a single refusal stops the build before
        // anything is read.
        if (message(QStringLiteral("Нет файла %1 формы %2.|Создать базу формы %3 без этой формы?")
                        .arg(QDir::toNativeSeparators(path))
                        .arg(form)
                        .arg(targetForm(option)),
                    QStringLiteral("Создание базы все население"), Icon::Question,
                    QStringLiteral("&Да|&Нет")) != 1)
            return false;
    }
    return true;
}

void writeTarget(const std::vector<dict::otchet>& records, const QString& target, Progress& progress)
{
    const QString aside = asideName(target);
    // An aside file left by an earlier build is removed first, so none of its records are kept.
    removeTableFile(aside, QStringLiteral("otchet"));
    try {
        {
            Table<dict::otchet> T(aside);
            const Opened open(T, Access::Write);
            Transaction tx(T);
            progress.setTotal(std::int64_t(records.size()));
            for (const dict::otchet& r : records) {
                T.add(r);
                progress.step();
            }
            tx.commit();
        }
        settleJournal(dict::otchet::layout(), target);
        putInPlace(aside, target, QStringLiteral("otchet"));
    } catch (...) {
        // A FileError from this removal is swallowed so that the first error is the one rethrown.
        try {
            removeTableFile(aside, QStringLiteral("otchet"));
        } catch (const FileError&) {
        }
        throw;
    }
}

} // namespace

int targetForm(NaselForm option)
{
    return option == NaselForm::All ? 129 : 128;
}

std::vector<int> sourceForms(NaselForm option)
{
    return option == NaselForm::All ? std::vector<int>{121, 122, 123} : std::vector<int>{121, 122};
}

std::vector<dict::otchet> buildNaselRecords(int year, NaselForm option, const NaselSources& s)
{
    // Form 121 goes first, so up to 2014 copyWhole sets each record's full columns before 122 and
    // 123 add into them.
    Merge m;
    const bool with123 = option == NaselForm::All;
    if (year >= 2015) {
        mergeFrom2015(m, s.f121, columns121(year));
        mergeFrom2015(m, s.f122, {1, 4, 5, 10});
        if (with123)
            mergeFrom2015(m, s.f123, {1, 3, 4, 8});
    } else if (year == 2014) {
        copyWhole(m, s.f121);
        mergeUpTo2014(m, s.f122, {1, 3, 5, 6});
        if (with123)
            mergeUpTo2014(m, s.f123, {1, 2, 3, 4});
    } else {
        // Up to 2013 each source gives three columns instead of four.
        copyWhole(m, s.f121);
        mergeUpTo2014(m, s.f122, {1, 3, 5});
        if (with123)
            mergeUpTo2014(m, s.f123, {1, 2, 3});
    }
    return m.take();
}

NaselResult BuildNasel(const dict::Settings& settings, int year, NaselForm option,
                       const NaselYearCheck& yearAllowed, Progress& progress)
{
    NaselResult result;
    const int target = targetForm(option);
    const YearFiles Y = SetYearFileNames(settings.programFolder, year);
    // Each early return leaves result.built false and the counts at zero.
    if (!QFileInfo(Y.folder).isDir()) {
        message(QStringLiteral("Нет папки %1 года").arg(year));
        return result;
    }
    // An empty check lets the year through.
    if (yearAllowed && !yearAllowed(year)) {
        message(QStringLiteral("Отчеты за %1 год закрыты паролем: база формы %2 не создана")
                    .arg(year)
                    .arg(target));
        return result;
    }
    try {
        if (!targetUnlocked(settings.programFolder, year, target) || !sourcesPresentOrAccepted(Y, option))
            return result;
        NaselSources s;
        s.f121 = readAll(Y.otchetPath(121));
        s.f122 = readAll(Y.otchetPath(122));
        if (option == NaselForm::All)
            s.f123 = readAll(Y.otchetPath(123));
        // The counts are set before the build, so they are returned even when writing fails; f123
        // stays empty for form 128, giving 0.
        result.read = {int(s.f121.size()), int(s.f122.size()), int(s.f123.size())};
        const std::vector<dict::otchet> records = buildNaselRecords(year, option, s);
        writeTarget(records, Table<dict::otchet>(Y.otchetPath(target)).path(), progress);
        result.written = int(records.size());
    } catch (const FileError& e) {
        message(QStringLiteral("База формы %1 не создана, прежний файл оставлен.|").arg(target) + e.message(),
                QString(), Icon::Critical);
        return result;
    } catch (const DecimalOverflow&) {
        message(
            QStringLiteral("База формы %1 не создана, прежний файл оставлен:|сумма значений не умещается в "
                           "поле.")
                .arg(target),
            QString(), Icon::Critical);
        return result;
    }
    result.built = true;
    return result;
}

} // namespace exchange
