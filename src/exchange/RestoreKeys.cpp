/*
 * Rebuilds the keys of data files. rebuildGroups first builds a list of jobs from the chosen
 * groups; each job is a layout, a path and a message prefix. It then rebuilds the files in that
 * order, counts the files rebuilt and collects one line per failure. A cancel request is checked
 * before each file. rebuildFile turns a thrown FileError into an optional return value.
 */
#include "exchange/RestoreKeys.h"

#include "data/Auxiliary.h"
#include "data/Catalogue.h"
#include "data/Installation.h"
#include "data/Reports.h"
#include "data/Rules.h"
#include "platform/Progress.h"
#include "platform/Table.h"

#include <QDir>
#include <vector>

using namespace platform;

namespace exchange {

namespace {

// The file a disk name stands for: the driver's extension added, the case of the folder's
// entry found.
QString fileOf(const Layout& layout, const QString& name)
{
    // The table object works out the path on disk; nothing is opened.
    TableBase t(layout);
    t.setName(name);
    return t.path();
}

struct Job
{
    const Layout* layout;
    QString path;
    QString prefix;
    // Set for form files, which a form may not have. Such a missing file does not count as a
    // failure.
    bool missingIsNothing = false; // a file that is not there is not a failure
};

QString installationName(const QString& programFolder, const char* label)
{
    return QDir(programFolder).filePath(dict::catalogueEntry(QString::fromLatin1(label))->fixedName);
}

// The report-data files of the forms of the year's form list, in its file order.
void addFormJobs(const YearFiles& Y, std::vector<Job>& jobs, QStringList& failures)
{
    Table<dict::forma> forma(Y.PATHFORMA);
    try {
        // The form list is only read to learn the forms.
        forma.openForeign(false);
        forma.set();
        dict::forma FOR;
        while (forma.next(FOR)) {
            const int form = int(FOR.UNICOD.toScaled(0));
            // Form codes outside 1 to 9999 are skipped.
            if (form >= 1 && form <= 9999)
                jobs.push_back({&dict::otchet::layout(), Y.otchetPath(form),
                                QStringLiteral("Форма %1 ?errorcode()=").arg(form), true});
        }
    } catch (const FileError& e) {
        // If the form list cannot be read, no form jobs are added and one failure line is
        // recorded. The other groups still run.
        failures << failureLine(QStringLiteral("Forma ?errorcode()="), e);
    }
}

void addFormsAndRules(const YearFiles& Y, std::vector<Job>& jobs)
{
    // A missing form list is not a failure; the other rule files are required.
    jobs.push_back({&dict::forma::layout(), Y.PATHFORMA, QStringLiteral("Forma ?errorcode()="), true});
    jobs.push_back({&dict::tabl::layout(), Y.PATHTABL, QStringLiteral("TABL ?errorcode()=")});
    jobs.push_back({&dict::stroka::layout(), Y.PATHSTROKA, QStringLiteral("stroka ?errorcode()=")});
    jobs.push_back({&dict::grafa::layout(), Y.PATHGRAFA, QStringLiteral("grafa ?errorcode()=")});
    jobs.push_back({&dict::ContrGr::layout(), Y.PATHCONTRGR, QStringLiteral("ContrGr ?errorcode()=")});
    jobs.push_back({&dict::ContrStr::layout(), Y.PATHCONTRSTR, QStringLiteral("ContrStr ?errorcode()=")});
    jobs.push_back({&dict::ContrTab::layout(), Y.PATHCONTRTAB, QStringLiteral("ContrTab ?errorcode()=")});
    jobs.push_back({&dict::SpisMF::layout(), Y.PATHSPISMF, QStringLiteral("где  SpisMF ?errorcode()=")});
    jobs.push_back(
        {&dict::ContrMF18::layout(), Y.PATHCONTRMF18, QStringLiteral("где  ContrMF18?errorcode()=")});
    jobs.push_back({&dict::Contr2t::layout(), Y.Contr2t, QStringLiteral("где  Contr2t ?errorcode()=")});
}

void addInstallation(const QString& programFolder, std::vector<Job>& jobs)
{
    // TablP.dat and GrafaP.dat have fixed names in the program folder and are not looked up in the
    // catalogue.
    const QDir dir(programFolder);
    jobs.push_back({&dict::boln::layout(), installationName(programFolder, "boln"),
                    QStringLiteral("где boln ?errorcode()=")});
    jobs.push_back({&dict::region1::layout(), installationName(programFolder, "region1"),
                    QStringLiteral("region1 ?errorcode()=")});
    jobs.push_back({&dict::viduch::layout(), installationName(programFolder, "viduch"),
                    QStringLiteral("где viduch ?errorcode()=")});
    jobs.push_back({&dict::tabl::layout(), dir.filePath(QStringLiteral("TablP.dat")),
                    QStringLiteral(" TablP.dat ?errorcode()=")});
    jobs.push_back({&dict::grafa::layout(), dir.filePath(QStringLiteral("GrafaP.dat")),
                    QStringLiteral("где GrafaP.dat ?errorcode()=")});
    jobs.push_back({&dict::Pokas::layout(), installationName(programFolder, "Pokas"),
                    QStringLiteral("где Pokas ?errorcode()=")});
}

} // namespace

std::optional<FileError> rebuildFile(const Layout& layout, const QString& path)
{
    try {
        TableBase::rebuildKeys(layout, fileOf(layout, path));
    } catch (const FileError& e) {
        return e;
    }
    return std::nullopt;
}

std::optional<FileError> rebuildFormKeys(const YearFiles& files, int form)
{
    return rebuildFile(dict::otchet::layout(), files.otchetPath(form));
}

QString failureLine(const QString& prefix, const FileError& error)
{
    // Example: prefix "TABL ?errorcode()=" with error 2, a path and a detail gives "TABL
    // ?errorcode()=2 — <path>: <detail>". The path and the detail are added only when present.
    QString line = prefix + QString::number(error.number());
    if (!error.path().isEmpty())
        line += QStringLiteral(" — ") + QDir::toNativeSeparators(error.path());
    if (!error.detail().isEmpty())
        line += QStringLiteral(": ") + error.detail();
    return line;
}

RestoreKeysResult rebuildGroups(const YearFiles& Y, const RestoreKeysGroups& groups, Progress& progress)
{
    RestoreKeysResult result;
    std::vector<Job> jobs;
    if (groups.allForms)
        addFormJobs(Y, jobs, result.failures);
    if (groups.formsAndRules)
        addFormsAndRules(Y, jobs);
    if (groups.installation)
        addInstallation(Y.programFolder, jobs);
    progress.setTotal(std::int64_t(jobs.size()));
    for (const Job& job : jobs) {
        // A cancel stops before the next file. Files rebuilt before it stay rebuilt and counted.
        if (progress.cancelRequested()) {
            result.cancelled = true;
            break;
        }
        progress.setText(QDir::toNativeSeparators(job.path));
        const std::optional<FileError> e = rebuildFile(*job.layout, job.path);
        // A missing file is excused only for jobs marked missingIsNothing; every other error is
        // recorded.
        if (!e)
            ++result.rebuilt;
        else if (!job.missingIsNothing || e->code() != FileErrorCode::FileNotFound)
            result.failures << failureLine(job.prefix, *e);
        progress.step();
    }
    return result;
}

} // namespace exchange
