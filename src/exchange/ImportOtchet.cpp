#include "exchange/ImportOtchet.h"

#include "data/Exchange.h"
#include "data/Installation.h"
#include "data/OtchetBulk.h"
#include "data/Reports.h"
#include "exchange/ExportOtchet.h"
#include "platform/Messages.h"
#include "platform/Table.h"
#include "platform/TxtFile.h"
#include "shell/SelectListTables.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <limits>
#include <set>

using platform::Access;
using platform::Decimal;
using platform::FileError;
using platform::FileErrorCode;
using platform::message;

namespace exchange {

namespace {

constexpr int LowestRow = std::numeric_limits<short>::min();
constexpr int InstitutionNameLength = 30;
const QString YesNo = QStringLiteral("&ДА|&НЕТ");

int toInt(const Decimal& d)
{
    return int(d.toScaled(0));
}

// ---- the scan ----------------------------------------------------------------------------

std::vector<ImportFile> listFolder(const QString& folder, QStringList& strangers)
{
    const QDir dir(folderPath(folder));
    std::vector<ImportFile> list;
    int year = 0; // a name of another program keeps the year of the entry before it
    const QFileInfoList entries = dir.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : entries) {
        if (info.suffix().compare(QLatin1String("dat"), Qt::CaseInsensitive) != 0)
            continue;
        const std::optional<ReceivedName> name = readExchangeName(info.fileName());
        if (!name) {
            strangers << info.fileName();
            continue;
        }
        if (name->yearDigit >= 0)
            year = listedYear(name->yearDigit);
        ImportFile f;
        f.UNICODFOR = name->form;
        f.YEAR = year;
        f.PATH = dir.filePath(info.fileName());
        f.name = *name;
        list.push_back(f);
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const ImportFile& a, const ImportFile& b) { return a.UNICODFOR < b.UNICODFOR; });
    return list;
}

// Names the forms; drops the ones switched off.
void nameForms(std::vector<ImportFile>& list, const YearFiles& files, QStringList& messages)
{
    platform::Table<dict::forma> forma(files.PATHFORMA);
    const platform::Opened open(forma, Access::Read);
    for (auto i = list.size(); i-- > 0;) {
        dict::forma FOR;
        FOR.UNICOD = list[i].UNICODFOR;
        if (!forma.get(dict::forma::KEYUNICOD, FOR))
            messages << QStringLiteral("нет такой формы ?") + list[i].PATH;
        else if (FOR.VKL == 1)
            list.erase(list.begin() + qsizetype(i));
        else
            list[i].NAMEFOR = FOR.NAME;
    }
}

// The institutions of one file, each with whether its records fit the file's name; the file's
// checks give their verdict for the load.
void gatherInstitutions(ImportFile& file, std::vector<FoundInstitution>& found, std::map<int, size_t>& index)
{
    platform::Table<dict::Otchet2> in(file.PATH);
    in.setForeignVerdict(&file.verdict);
    const QString fileName = QFileInfo(file.PATH).fileName();
    std::pair<int, int> last{-1, -1};
    qint64* held = nullptr;
    try {
        const platform::Opened open(in, Access::Foreign);
        platform::BulkRead(in, -1, {"CODREG", "CODUCH"}).all([&](const platform::BulkRow& row) {
            const int district = row.integer(0), institution = row.integer(1);
            if (!held || last != std::pair{district, institution}) {
                last = {district, institution};
                held = &file.held[last];
            }
            ++*held;
            auto [at, added] = index.try_emplace(institution, found.size());
            if (added) {
                FoundInstitution u;
                u.COD = institution;
                u.CODREG = district;
                found.push_back(u);
            }
            FoundInstitution& current = found[at->second];
            if (!fitsName(file.name, district, institution) && !current.offName.contains(fileName))
                current.offName << fileName;
        });
    } catch (const FileError&) {
        // What was read counts; the load opens and reads the file again and tells why it fails.
        file.verdict = {};
        file.held.clear();
    }
}

void nameInstitutions(ImportScan& scan, const QString& programFolder)
{
    std::map<int, dict::boln> boln;
    for (const dict::boln& b : shell::readInstallationTable<dict::boln>(programFolder, "boln"))
        boln.emplace(b.UNICOD, b);
    std::map<int, QString> region;
    for (const dict::region1& r : shell::readInstallationTable<dict::region1>(programFolder, "region1"))
        region.emplace(toInt(r.CODREG), r.NAME);
    for (FoundInstitution& u : scan.institutions) {
        const auto b = boln.find(u.COD);
        if (b == boln.end())
            continue;
        u.NAMEUCH = b->second.NAZV.left(InstitutionNameLength);
        u.BCODREG = toInt(b->second.CODREG);
        const auto r = region.find(u.CODREG);
        if (r == region.end())
            u.NAMEREG = QStringLiteral("???");
        else
            u.NAMEREG = (u.BCODREG != u.CODREG ? QStringLiteral("?") : QString()) + r->second;
    }
    if (const auto r = region.find(scan.commonDistrict); scan.commonDistrict > 0 && r != region.end())
        scan.commonDistrictName = r->second;
}

// ---- the load ----------------------------------------------------------------------------

QString shortNameOf(const ImportFile& f)
{
    return QFileInfo(f.PATH).fileName();
}

QString fileNameOf(const ImportFile& f)
{
    return QDir::toNativeSeparators(f.PATH);
}

QString unreadable(const ImportFile& f, const FileError& e)
{
    return fileNameOf(f) + QStringLiteral(" не читается ERRORCODE=") + QString::number(e.number()) +
           QLatin1Char('|') + e.message();
}

// The messages of a file that does not open with the exchange layout: is it one of the old?
// A file of neither gets one message, of the layout it has: the old one's when the exchange
// layout found another table and the old one found its own, damaged.
void tellWhyNotOpen(const ImportFile& f, const FileError& e)
{
    platform::Table<dict::Otchet2_> old(f.PATH);
    bool empty = false;
    try {
        const platform::Opened open(old, Access::Foreign);
        empty = old.records() == 0;
    } catch (const FileError& again) {
        const bool oldOwn =
            e.code() == FileErrorCode::LayoutMismatch && again.code() != FileErrorCode::LayoutMismatch;
        message(unreadable(f, oldOwn ? again : e), {}, platform::Icon::Warning);
        return;
    }
    message(unreadable(f, e), {}, platform::Icon::Warning);
    message(fileNameOf(f) + (empty ? QStringLiteral(" пустой") : QStringLiteral(" старый формат")));
}

// What the whole file holds for this load, read before anything is written.
struct FileContent
{
    qint64 records = 0;
    std::set<int> institutions; // what the load writes, institution 0 left out
    std::set<int> offName;      // institutions of records that do not fit the file's name
    std::vector<controls::batch::QSUM> sums;
};

// Whether a plain load writes the records of this institution.
bool writes(const ImportTarget& target, int institution)
{
    return target.mode == ImportTarget::AllInstitutions ? institution != 0 : institution == target.CODUCH;
}

// A plain load's content from what the scan found in the file.
FileContent scannedContent(const ImportFile& f, const ImportTarget& target)
{
    FileContent c;
    for (const auto& [at, records] : f.held) {
        const auto [district, institution] = at;
        c.records += records;
        if (!writes(target, institution))
            continue;
        c.institutions.insert(institution);
        if (!fitsName(f.name, district, institution))
            c.offName.insert(institution);
    }
    return c;
}

FileContent readWhole(platform::Table<dict::Otchet2>& in, const ImportFile& f, const ImportTarget& target)
{
    FileContent c;
    controls::batch::RowSums sums;
    // Only a consolidated load needs the values now; a plain one copies them as they are.
    const QStringList columns = target.consolidated ? dict::otchetColumns() : QStringList{"CODREG", "CODUCH"};
    platform::BulkRead(in, -1, columns).all([&](const platform::BulkRow& row) {
        ++c.records;
        const int district = row.integer(0), institution = row.integer(1);
        if (!target.consolidated && !writes(target, institution))
            return;
        if (target.consolidated) {
            dict::otchet OTC;
            dict::readOtchet(row, OTC);
            sums.add(OTC);
        } else {
            c.institutions.insert(institution);
        }
        if (!fitsName(f.name, district, institution))
            c.offName.insert(institution);
    });
    if (target.consolidated) {
        c.sums = sums.take();
        c.institutions = {target.CODUCH};
    }
    return c;
}

bool hasReport(platform::Table<dict::otchet>& out, int institution)
{
    dict::otchet OTC;
    OTC.CODUCH = institution;
    OTC.UNICODSTR = LowestRow;
    out.setKeyFrom(dict::otchet::KEYCODUCH, OTC);
    return out.next(OTC) && OTC.CODUCH == institution;
}

void deleteReport(platform::Table<dict::otchet>& out, int institution)
{
    dict::otchet OTC;
    OTC.CODUCH = institution;
    out.removeGroup(dict::otchet::KEYCODUCH, OTC, 1);
}

struct Cancelled
{
};

// A load that failed without a file error: the text says why.
struct NotLoaded
{
    QString text;
};

// Adds one record; false when the unique key refuses it (institution and row already there).
bool addRecord(platform::Table<dict::otchet>& out, const dict::otchet& OTC)
{
    try {
        out.add(OTC);
        return true;
    } catch (const FileError& e) {
        if (e.code() == FileErrorCode::DuplicateKey)
            return false;
        throw;
    }
}

// The institution and row of a record that the file holds more than once.
using Repeated = std::pair<int, int>;

// The sums of a consolidated file, one record a row.
qint64 writeSums(platform::Table<dict::otchet>& out, const FileContent& c, const ImportTarget& target,
                 platform::Progress& progress)
{
    qint64 loaded = 0, seen = 0;
    for (const controls::batch::QSUM& q : c.sums) {
        if ((seen++ & 1023) == 0 && progress.cancelRequested())
            throw Cancelled{};
        dict::otchet OTC;
        OTC.CODREG = target.CODREG;
        OTC.CODUCH = target.CODUCH;
        OTC.CODTAB = q.CODTAB;
        OTC.UNICODSTR = q.UNSTR;
        std::copy(std::begin(q.DATA), std::end(q.DATA), OTC.DATA);
        loaded += addRecord(out, OTC);
    }
    return loaded;
}

// The records of a plain load: those of the institutions it writes, whole, in file order.
platform::CopyRequest plainRecords(const ImportTarget& target)
{
    platform::CopyRequest r;
    r.skipDuplicates = true;
    r.where = {target.mode == ImportTarget::AllInstitutions
                   ? platform::CopyCondition{"CODUCH", false, 0}
                   : platform::CopyCondition{"CODUCH", true, target.CODUCH}};
    return r;
}

// A plain load inside its transaction. The reports it replaces (of those the question was
// about, `replaced`) are those of the institutions whose records the copy then takes, from the
// same read of the file; so a file changed since it was read first never costs a report it no
// longer carries. Of records the file repeats (one institution and row) the first is kept and
// the others named in `repeated`; a record left out otherwise fails the load.
qint64 copyRecords(platform::Table<dict::Otchet2>& in, platform::Table<dict::otchet>& out,
                   const ImportFile& f, const ImportTarget& target, const std::set<int>& replaced,
                   std::vector<Repeated>& repeated, platform::Progress& progress)
{
    const platform::CopyRequest r = plainRecords(target);
    if (!replaced.empty())
        for (const platform::CopyGroup& g : out.groupsToCopy(in, r, {"CODUCH"}))
            if (replaced.count(int(g.values[0])))
                deleteReport(out, int(g.values[0]));
    const platform::TableBase::Copied copied =
        out.addFrom(in, r, [&progress](std::int64_t) { return !progress.cancelRequested(); });
    if (copied.stopped)
        throw Cancelled{};
    if (copied.added == copied.taken)
        return copied.added;
    qint64 repeats = 0;
    for (const platform::CopyGroup& g : out.groupsToCopy(in, r, {"CODUCH", "UNICODSTR"}, true)) {
        repeats += g.records - 1;
        repeated.push_back({int(g.values[0]), int(g.values[1])});
    }
    if (copied.added + repeats != copied.taken)
        throw NotLoaded{shortNameOf(f) +
                        QStringLiteral(" не загружен: записей для загрузки в нем %1, из них повторов %2, но "
                                       "записать можно только %3 - остальные совпадают с записями прежних "
                                       "отчетов, которые не заменялись: файл изменился после того, как был "
                                       "прочитан.|Отчеты остались прежними; загрузите файл еще раз.")
                            .arg(copied.taken)
                            .arg(repeats)
                            .arg(copied.added)};
    return copied.added;
}

// The question before the reports are replaced; false when the file is to be skipped.
bool mayReplace(int form, const ImportTarget& target)
{
    const bool everyone = target.mode == ImportTarget::AllInstitutions && !target.consolidated;
    if ((target.mode == ImportTarget::AllInstitutions || target.consolidated) && target.CODREG == 0) {
        message(
            QStringLiteral("Внимание в списке отчеты из нескольких регионов.!!!ОТЧЕТЫ УДАЛЕНЫ НЕ БУДУТ и НЕ "
                           "БУДУТ загружены новаые !"),
            {}, platform::Icon::Warning);
        return false;
    }
    const QString district = shell::cutRight(target.districtName);
    const QString question =
        everyone ? QString(QStringLiteral("УДАЛИТЬ ОТЧЕТЫ ") + QString::number(form) +
                           QStringLiteral(" по всем ЛПУ из списка ") + district + QLatin1Char(' '))
                 : QString(QStringLiteral("УДАЛИТЬ СТАРЫЙ ОТЧЕТ ") + QString::number(form) +
                           QStringLiteral(" ИЗ ЛПУ ") + district + QLatin1Char('/') + target.institutionName +
                           QLatin1Char(' '));
    return message(question, {}, platform::Icon::Question, YesNo) == 1;
}

void appendProtocol(const YearFiles& files, const QString& line, QStringList& failures)
{
    platform::TxtFile log;
    log.setName(QDir(files.folder).filePath(QStringLiteral("ProtZagr.txt")));
    try {
        try {
            log.open();
        } catch (const FileError& e) {
            if (e.code() != FileErrorCode::FileNotFound)
                throw;
            log.create();
        }
        log.add(line);
        log.close();
    } catch (const FileError& e) {
        failures << e.message();
    }
}

QString listOf(const QStringList& items)
{
    return (items.size() > 20 ? items.mid(0, 20) << QStringLiteral("…") : items).join(QStringLiteral(", "));
}

QString listOf(const std::set<int>& codes)
{
    QStringList list;
    for (int c : codes)
        list << QString::number(c);
    return listOf(list);
}

// The records left out because the file held their institution and row before.
void tellRepeated(const ImportFile& f, const std::vector<Repeated>& repeated)
{
    if (repeated.empty())
        return;
    QStringList pairs;
    for (const auto& [institution, row] : std::set<std::pair<int, int>>(repeated.begin(), repeated.end()))
        pairs << QStringLiteral("ЛПУ %1 строка %2").arg(institution).arg(row);
    message(QStringLiteral("В файле ") + shortNameOf(f) +
                QStringLiteral(" записи повторяются, загружена первая из них: ") + listOf(pairs),
            {}, platform::Icon::Warning);
}

// Reads the whole exchange file for the load, or takes what the scan found when the file is
// as it was then; nullopt when it gives nothing to load (the messages told why).
std::optional<FileContent> readForLoad(platform::Table<dict::Otchet2>& in, const ImportFile& f,
                                       const ImportTarget& target, bool scanned)
{
    FileContent c;
    try {
        if (scanned ? f.held.empty() : in.records() == 0) {
            message(fileNameOf(f) + QStringLiteral(" пустой"));
            return std::nullopt;
        }
        c = scanned && !target.consolidated ? scannedContent(f, target) : readWhole(in, f, target);
    } catch (const FileError& e) {
        message(unreadable(f, e), {}, platform::Icon::Warning);
        return std::nullopt;
    } catch (const platform::DecimalOverflow&) {
        message(fileNameOf(f) + QStringLiteral(": сумма значений не помещается в число; файл не загружен"),
                {}, platform::Icon::Warning);
        return std::nullopt;
    }
    // A plain load of one institution replaces its report only with what the file holds of it.
    if (!target.consolidated && target.mode == ImportTarget::Chosen && c.institutions.empty()) {
        message(QStringLiteral("В файле ") + shortNameOf(f) + QStringLiteral(" нет отчета ЛПУ ") +
                    QString::number(target.CODUCH) + QLatin1Char(' ') +
                    shell::cutRight(target.institutionName) +
                    QStringLiteral("|Прежний отчет оставлен без изменений."),
                {}, platform::Icon::Warning);
        return std::nullopt;
    }
    if (!c.offName.empty() &&
        message(QStringLiteral("В файле ") + shortNameOf(f) +
                    QStringLiteral(" есть отчеты ЛПУ, которые не подходят к имени файла: ") +
                    listOf(c.offName) + QStringLiteral("|Загрузить файл?"),
                {}, platform::Icon::Question, YesNo) != 1)
        return std::nullopt;
    return c;
}

// Replaces the reports the file carries, after the question; the records loaded, nullopt
// when the file is skipped. Throws FileError.
std::optional<qint64> replaceReports(platform::Table<dict::Otchet2>& in, platform::Table<dict::otchet>& out,
                                     const FileContent& c, const ImportFile& f, const ImportTarget& target,
                                     platform::Progress& progress)
{
    bool exists = false;
    for (int u : c.institutions)
        if (u != 0 && hasReport(out, u)) {
            exists = true;
            break;
        }
    if (exists && !mayReplace(toInt(f.UNICODFOR), target))
        return std::nullopt;
    platform::Transaction tx(out);
    std::vector<Repeated> repeated;
    qint64 loaded = 0;
    if (target.consolidated) {
        if (exists)
            deleteReport(out, target.CODUCH);
        loaded = writeSums(out, c, target, progress);
    } else {
        loaded =
            copyRecords(in, out, f, target, exists ? c.institutions : std::set<int>{}, repeated, progress);
    }
    tx.commit();
    tellRepeated(f, repeated);
    return loaded;
}

// Loads one file; a row when it was loaded.
std::optional<ImportResult> loadFile(const ImportFile& f, const ImportTarget& target, const YearFiles& files,
                                     platform::Progress& progress, const QDateTime& at,
                                     QStringList& logFailures)
{
    const int form = toInt(f.UNICODFOR);
    progress.setText(shortNameOf(f));
    platform::Table<dict::Otchet2> in(f.PATH);
    platform::ForeignVerdict verdict = f.verdict; // the scan's, while the file is as it was then
    in.setForeignVerdict(&verdict);
    std::optional<platform::Opened> openIn;
    try {
        openIn.emplace(in, Access::Foreign);
    } catch (const FileError& e) {
        tellWhyNotOpen(f, e);
        return std::nullopt;
    }
    const bool unchanged = f.verdict.size >= 0 && verdict == f.verdict;
    const std::optional<FileContent> c = readForLoad(in, f, target, unchanged);
    if (!c)
        return std::nullopt;

    platform::Table<dict::otchet> out(files.otchetPath(form));
    std::optional<platform::Opened> openOut;
    try {
        openOut.emplace(out, Access::Write);
    } catch (const FileError& e) {
        message(e.message(), {}, platform::Icon::Critical);
        return std::nullopt;
    }
    ImportResult row;
    row.UNICODFOR = f.UNICODFOR;
    try {
        const std::optional<qint64> loaded = replaceReports(in, out, *c, f, target, progress);
        if (!loaded)
            return std::nullopt;
        row.KOL = *loaded;
    } catch (const FileError& e) {
        message(shortNameOf(f) + QStringLiteral(" не загружен|") + e.message(), {}, platform::Icon::Critical);
        return std::nullopt;
    } catch (const NotLoaded& e) {
        message(e.text, {}, platform::Icon::Critical);
        return std::nullopt;
    }
    if (target.consolidated) {
        row.NAMEFOR = f.NAMEFOR.left(100);
        return row;
    }
    const QString head = target.mode == ImportTarget::Chosen
                             ? QStringLiteral(" ЛПУ") + QString::number(target.CODUCH)
                             : QString::number(c->records);
    row.NAMEFOR = QString(head + QLatin1Char(' ') + f.NAMEFOR).left(100);
    appendProtocol(files, protocolLine(at, form, row.KOL, row.NAMEFOR), logFailures);
    return row;
}

// The files whose names carry another year than the one they are loaded into.
QStringList otherYears(const ImportScan& scan, int year)
{
    QStringList names;
    for (const ImportFile& f : scan.files)
        if (f.MARK == 1 && toInt(f.UNICODFOR) != 0 && f.name.yearDigit >= 0 && f.name.yearDigit != year % 10)
            names << QFileInfo(f.PATH).fileName() + QStringLiteral(" (") + QString::number(f.YEAR) +
                         QLatin1Char(')');
    return names;
}

} // namespace

ImportScan scanImportFolder(const QString& folder, const YearFiles& files, platform::Progress& progress)
{
    ImportScan scan;
    std::vector<ImportFile> all = listFolder(folder, scan.strangers);
    scan.files = all;
    scan.listed = int(all.size());
    nameForms(scan.files, files, scan.messages);
    progress.setTotal(qint64(all.size()));
    std::map<int, size_t> index; // institution -> its place in scan.institutions
    std::map<QString, const ImportFile*> gathered;
    for (ImportFile& f : all) {
        progress.setText(QFileInfo(f.PATH).fileName());
        gatherInstitutions(f, scan.institutions, index);
        gathered[f.PATH] = &f;
        progress.step();
    }
    for (ImportFile& f : scan.files) {
        f.verdict = gathered.at(f.PATH)->verdict;
        f.held = gathered.at(f.PATH)->held;
    }
    std::stable_sort(
        scan.institutions.begin(), scan.institutions.end(),
        [](const FoundInstitution& a, const FoundInstitution& b) { return a.CODREG < b.CODREG; });
    if (!scan.institutions.empty()) {
        scan.commonDistrict = scan.institutions.front().CODREG;
        for (const FoundInstitution& u : scan.institutions)
            if (u.CODREG != scan.commonDistrict)
                scan.commonDistrict = 0;
    }
    nameInstitutions(scan, files.programFolder);
    return scan;
}

controls::batch::CheckRequest importCheckRequest(const ImportScan& scan, const ImportTarget& target)
{
    controls::batch::CheckRequest r;
    r.mode = controls::batch::InstitutionSlice;
    r.exchangeFiles = true;
    for (const ImportFile& f : scan.files)
        if (f.MARK == 1 && toInt(f.UNICODFOR) != 0) {
            r.forms.push_back({f.UNICODFOR, 1, f.NAMEFOR, f.PATH});
            r.verdicts[f.PATH] = f.verdict;
        }
    r.fileReports = target.consolidated                   ? controls::batch::FileReports::Sum
                    : target.mode == ImportTarget::Chosen ? controls::batch::FileReports::Target
                                                          : controls::batch::FileReports::EveryInstitution;
    r.target = {target.CODUCH, target.CODREG, target.institutionName};
    for (const FoundInstitution& u : scan.institutions)
        r.names.emplace(u.COD, u.NAMEUCH);
    return r;
}

QString protocolLine(const QDateTime& at, int form, qint64 loaded, const QString& text)
{
    return at.date().toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ') +
           at.time().toString(QStringLiteral("hh:mm")) + QStringLiteral(" форма") + QString::number(form) +
           QStringLiteral("записей") + QString::number(loaded) + QLatin1Char(' ') + shell::cutRight(text);
}

std::vector<ImportResult> loadImportFiles(const ImportScan& scan, const ImportTarget& target,
                                          const YearFiles& files, platform::Progress& progress,
                                          const QDateTime& at)
{
    std::vector<ImportResult> results;
    if (target.consolidated && target.CODUCH == 0) {
        message(QStringLiteral("Суммарный отчет нескольких ЛПУ загружается в отчет одного ЛПУ: выберите его "
                               "в списке (\"Выбрать из списка\")."),
                {}, platform::Icon::Warning);
        return results;
    }
    if (const QStringList other = otherYears(scan, files.year); !other.isEmpty())
        message(QStringLiteral("Внимание! Год в имени файла не совпадает с рабочим годом ") +
                    QString::number(files.year) + QStringLiteral(": ") + other.join(QStringLiteral(", ")) +
                    QStringLiteral("|Отчеты будут загружены в ") + QString::number(files.year) +
                    QStringLiteral(" год."),
                {}, platform::Icon::Warning);
    qint64 marked = 0;
    for (const ImportFile& f : scan.files)
        marked += f.MARK == 1 && toInt(f.UNICODFOR) != 0;
    progress.setTotal(marked);
    QStringList logFailures;
    for (const ImportFile& f : scan.files) {
        if (f.MARK != 1 || toInt(f.UNICODFOR) == 0)
            continue;
        try {
            if (progress.cancelRequested())
                throw Cancelled{};
            if (std::optional<ImportResult> row = loadFile(f, target, files, progress, at, logFailures))
                results.push_back(*row);
        } catch (const Cancelled&) {
            message(QStringLiteral("Загрузка прервана: файл ") + QFileInfo(f.PATH).fileName() +
                        QStringLiteral(" не загружен, отчеты его ЛПУ остались прежними."),
                    {}, platform::Icon::Warning);
            break;
        }
        progress.step();
    }
    if (!logFailures.isEmpty())
        message(QStringLiteral("Протокол загрузки не записан:|") + logFailures.join(QLatin1Char('|')), {},
                platform::Icon::Warning);
    return results;
}

} // namespace exchange
