/*
 * Exports one subject's report-data records (an institution, a district or the whole region) into
 * exchange files, one per marked form. exportStart derives the default subject from the settings
 * and the region and institution tables. readExportForms lists the year's forms, and markAvailable
 * puts "+" on those whose file holds a record of the subject. exportMarkedForms writes each marked
 * form through writeExchangeFile, which fills a ".tmp" file and renames it over the target only
 * after its copy is committed. The first failure ends the run; the results already written stay in
 * the ExportRun.
 */
#include "exchange/ExportOtchet.h"

#include "data/Exchange.h"
#include "data/Installation.h"
#include "data/OtchetBulk.h"
#include "data/Reports.h"
#include "platform/FileSync.h"
#include "platform/IniStore.h"
#include "platform/Table.h"
#include "shell/SelectListTables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <limits>
#include <optional>

using platform::Access;
using platform::Decimal;
using platform::FileError;
using platform::FileErrorCode;

namespace exchange {

namespace {

// The smallest short is used as the row part of the key, so positioning starts before any row of
// the subject whose number fits in a short.
constexpr int LowestRow = std::numeric_limits<short>::min();

// Positions the file at the subject's first record; the records of the subject follow while
// `belongs` holds.
void setToSubject(platform::Table<dict::otchet>& otchet, const ExportSubject& s)
{
    dict::otchet from;
    from.UNICODSTR = LowestRow;
    if (s.mode == OneInstitution) {
        from.CODUCH = s.institution;
        otchet.setKeyFrom(dict::otchet::KEYCODUCH, from);
    } else if (s.mode == OneDistrict) {
        from.CODREG = s.district;
        otchet.setKeyFrom(dict::otchet::KEYCODREG, from);
    } else {
        // For the whole region the file is read from its start, and every record belongs.
        otchet.set();
    }
}

// The subject's records in the order they go into the exchange file: an institution's and a
// district's in the order of their key, the region's in file order.
platform::CopyRequest subjectRecords(const ExportSubject& s)
{
    // For the whole region the request keeps its defaults, with no key and no filter, so records
    // are copied in file order.
    platform::CopyRequest r;
    if (s.mode == OneInstitution) {
        r.key = dict::otchet::KEYCODUCH;
        r.where = {{QStringLiteral("CODUCH"), true, s.institution}};
    } else if (s.mode == OneDistrict) {
        r.key = dict::otchet::KEYCODREG;
        r.where = {{QStringLiteral("CODREG"), true, s.district}};
    }
    return r;
}

// setToSubject positions the file and this test confirms the record found. The first record read
// belongs only when the subject has any records.
bool belongs(const dict::otchet& r, const ExportSubject& s)
{
    if (s.mode == OneInstitution)
        return r.CODUCH == s.institution;
    if (s.mode == OneDistrict)
        return r.CODREG == s.district;
    return true;
}

// Puts the finished file in place; the file is told written only once its name is on the disk.
void replaceFile(const QString& from, const QString& to)
{
    platform::renameOver(from, to, QStringLiteral("Otchet2"));
    if (!platform::syncFolder(QFileInfo(to).absolutePath()))
        throw FileError(FileErrorCode::FileSystemError, QStringLiteral("Otchet2"), to,
                        QStringLiteral("папка файла не записана на диск"));
}

} // namespace

// Keeping the FileError lets exportMarkedForms tell a file that could not be created from other
// failures and set createFailed.
ExportCreateError::ExportCreateError(const FileError& cause)
    : std::runtime_error(cause.what()), m_cause(cause)
{
}

QStringList exchangeFolders(const QString& s1, const QString& s2, const QString& defaultFolder)
{
    // Blank settings are skipped and the default folder is always last: (" D:/x ", "") gives
    // ["D:/x", default].
    QStringList list;
    for (const QString& s : {s1, s2})
        if (!s.trimmed().isEmpty())
            list << s.trimmed();
    list << defaultFolder;
    return list;
}

QString defaultExchangeFolder(const QString& programFolder)
{
    const platform::IniStore ini(QDir(programFolder).filePath(QStringLiteral("kelvaro.INI")));
    const QString folder =
        ini.value(QStringLiteral("Exchange"), QStringLiteral("Folder")).toString().trimmed();
    if (!folder.isEmpty())
        return folder;
#ifdef Q_OS_WIN
    return QStringLiteral("A:\\");
#else
    return withSeparator(QDir::homePath());
#endif
}

QStringList settingsFolders(const QString& programFolder)
{
    const std::vector<dict::user1> records = shell::readInstallationTable<dict::user1>(
        programFolder, "user1", -1, platform::Access::ReadIfPresent);
    // A missing or empty user1 gives two empty folders, which exchangeFolders then skips.
    if (records.empty())
        return {QString(), QString()};
    return {records.front().S1, records.front().S2};
}

QString withSeparator(const QString& path)
{
    if (path.endsWith(QLatin1Char('\\')) || path.endsWith(QLatin1Char('/')))
        return path;
#ifdef Q_OS_WIN
    return path + QLatin1Char('\\');
#else
    return path + QLatin1Char('/');
#endif
}

QString folderPath(const QString& typed)
{
    QString p = typed.trimmed();
    // Backslashes become slashes so the path works with QDir on every platform.
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

int defaultExportMode(int ownType)
{
    switch (ownType) {
    case 1:
        return OneDistrict;
    case 2:
        return OneInstitution;
    default:
        return WholeRegion;
    }
}

QString institutionText(int code, const QString& district, const QString& name)
{
    const QString text =
        QString::number(code) + QStringLiteral("  ") + shell::cutRight(district) + QLatin1Char(' ') + name;
    return text.left(50);
}

ExportStart exportStart(const dict::Settings& settings)
{
    ExportStart start;
    start.subject.mode = defaultExportMode(settings.GLOBTIPUSER);
    // A region installation returns before the lookups, so settingsWrong keeps its default.
    if (settings.GLOBTIPUSER == 0)
        return start;
    // A district installation's own code is its district; an institution takes the district from
    // GLOBCODREG.
    start.subject.district = settings.GLOBTIPUSER == 1 ? settings.GLOBKODUSER : settings.GLOBCODREG;
    bool found = false;
    // The loop does not stop at a match, so when several rows share the code the last one's name
    // is kept.
    for (const dict::region1& REG :
         shell::readInstallationTable<dict::region1>(settings.programFolder, "region1"))
        if (int(REG.CODREG.toScaled(0)) == start.subject.district) {
            start.districtName = REG.NAME;
            found = true;
        }
    if (settings.GLOBTIPUSER == 2) {
        start.subject.institution = settings.GLOBKODUSER;
        bool known = false;
        for (const dict::boln& BOL : shell::readInstallationTable<dict::boln>(settings.programFolder, "boln"))
            if (BOL.UNICOD == settings.GLOBKODUSER) {
                start.institutionText = institutionText(BOL.UNICOD, start.districtName, BOL.NAZV);
                known = true;
            }
        // For an institution, the settings are right only when both the district and the
        // institution were found.
        found = found && known;
    }
    start.settingsWrong = !found;
    return start;
}

std::vector<ExportForm> readExportForms(const YearFiles& files)
{
    platform::Table<dict::forma> forma(files.PATHFORMA);
    const platform::Opened open(forma, Access::Read);
    std::vector<ExportForm> forms;
    forma.set();
    dict::forma FOR;
    while (forma.next(FOR))
        if (FOR.VKL != 1)
            forms.push_back({FOR.UNICOD, QStringLiteral("-"), FOR.NAME, 0});
    // stable_sort keeps the file order among forms with equal codes.
    std::stable_sort(forms.begin(), forms.end(),
                     [](const ExportForm& a, const ExportForm& b) { return a.UNICODFOR < b.UNICODFOR; });
    return forms;
}

void markAvailable(std::vector<ExportForm>& forms, const YearFiles& files, const ExportSubject& subject)
{
    for (ExportForm& f : forms) {
        // The mark is reset first, so a mark from an earlier subject does not linger.
        f.OTM = QStringLiteral("-");
        platform::Table<dict::otchet> otchet(files.otchetPath(int(f.UNICODFOR.toScaled(0))));
        try {
            // A missing file opens as false and the form stays "-".
            const platform::Opened open(otchet, Access::ReadIfPresent);
            if (!open)
                continue;
            setToSubject(otchet, subject);
            dict::otchet OTC;
            if (otchet.next(OTC) && belongs(OTC, subject))
                f.OTM = QStringLiteral("+");
        } catch (const FileError&) {
            // A file that cannot be read has nothing to export; the export itself says why.
        }
    }
}

void markAllAvailable(std::vector<ExportForm>& forms, bool on)
{
    for (ExportForm& f : forms)
        f.MARK = on && f.OTM == QLatin1String("+") ? 1 : 0;
}

QString temporaryName(const QString& target)
{
    return target + QStringLiteral(".tmp");
}

qint64 writeExchangeFile(const QString& reportFile, const QString& target, const ExportSubject& subject,
                         platform::Progress& progress)
{
    const QString temporary = temporaryName(target);
    platform::Table<dict::Otchet2> out(temporary);
    // A leftover temporary file from an earlier run is removed before the output is opened.
    QFile::remove(temporary);
    std::optional<platform::Opened> openOut;
    try {
        openOut.emplace(out, Access::Write);
    } catch (const FileError&) {
        QFile::remove(temporary);
        try {
            openOut.emplace(out, Access::Write);
        } catch (const FileError& again) {
            QFile::remove(temporary);
            throw ExportCreateError(again);
        }
    }
    qint64 count = 0;
    try {
        {
            platform::Transaction tx(out);
            platform::Table<dict::otchet> otchet(reportFile);
            // A missing report file still produces an empty exchange file, and the count is 0.
            if (const platform::Opened open(otchet, Access::ReadIfPresent); open) {
                // The callback always returns true, so the copy runs to the end.
                const auto shown = [&progress](std::int64_t added) {
                    progress.setDone(added);
                    return true;
                };
                count = out.addFrom(otchet, subjectRecords(subject), shown).added;
            }
            tx.commit();
        }
        // The output is closed before it is renamed over the target.
        openOut.reset();
        replaceFile(temporary, target);
    } catch (...) {
        openOut.reset();
        QFile::remove(temporary);
        throw;
    }
    return count;
}

ExportRun exportMarkedForms(const std::vector<ExportForm>& forms, const QString& folder,
                            const QString& prefix, const ExportSubject& subject, const YearFiles& files,
                            platform::Progress& progress)
{
    ExportRun run;
    const QDir dir(folderPath(folder));
    for (const ExportForm& f : forms) {
        if (f.MARK != 1)
            continue;
        const int form = int(f.UNICODFOR.toScaled(0));
        const QString name = ExchangeFileName(prefix, form);
        const QString target = dir.filePath(name);
        progress.setText(name);
        try {
            const qint64 n = writeExchangeFile(files.otchetPath(form), target, subject, progress);
            // The form name is cut to 100 characters, and the native-separator path to 50.
            run.results.push_back(
                {f.UNICODFOR, f.NAMEFOR.left(100), n, QDir::toNativeSeparators(target).left(50)});
        } catch (const ExportCreateError& e) {
            run.createFailed = true;
            run.failure = e.cause().message();
            // A create failure or any other FileError stops the loop; forms already written stay
            // in results.
            break;
        } catch (const FileError& e) {
            run.failure = name + QStringLiteral(" не записан|") + e.message();
            break;
        }
    }
    return run;
}

} // namespace exchange
