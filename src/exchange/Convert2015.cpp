/*
 * Finds which files of a year folder still have the old layout and converts them to the current
 * one. CheckFormat2015 tries each description file (forma, stroka) and each F0*.dat report, first
 * with the current layout and then with the old one, and records what it finds in a ConvertCheck.
 * RunConvert2015 takes that same ConvertCheck, makes the Temp15 folder and refuses when Temp15
 * holds a different file under a name to be converted. It then converts the marked files one by
 * one: each is read whole, written aside with the current layout, the old file copied to Temp15,
 * and the aside file put in its place. A failure or a record count that does not match leaves the
 * old file, and the ConvertCheck's statuses, old flags and report entries are updated as the run
 * goes.
 */
#include "exchange/Convert2015.h"

#include "data/OldLayouts.h"
#include "data/Reports.h"
#include "data/YearFiles.h"
#include "exchange/ConvertFiles.h"
#include "platform/Messages.h"
#include "platform/Progress.h"
#include "platform/Table.h"

#include <QDir>
#include <QFileInfo>

using namespace platform;

namespace exchange {

namespace {

const QString TempFolder = QStringLiteral("Temp15");

// The sub-folder for the old files, whatever the case of its name on disk.
QString tempFolderOf(const ConvertCheck& c)
{
    // The name is matched against the disk in any letter case, so a folder named temp15 counts as
    // Temp15.
    return resolveCaseInsensitive(QDir(c.folder).path(), TempFolder);
}

// The error of opening the file with the layout, without making or changing anything.
std::optional<FileError> openError(const Layout& layout, const QString& path)
{
    TableBase t(layout);
    t.setName(path);
    try {
        // Access::Foreign only tries the open; an empty result means the file opens with this
        // layout.
        const Opened open(t, Access::Foreign);
    } catch (const FileError& e) {
        return e;
    }
    return std::nullopt;
}

QString fileOf(const Layout& layout, const QString& name)
{
    // Only the path is wanted: the file the table with this layout would make of the name.
    TableBase t(layout);
    t.setName(name);
    return t.path();
}

// Forma and stroka: current, old (to convert), or neither (left as it is, nothing said).
void checkDescription(const Layout& current, const Layout& old, const QString& path, const QString& shown,
                      int year, bool& isOld, QString& status)
{
    isOld = false;
    const QString where = QStringLiteral("%1 в папке %2").arg(shown).arg(year);
    // The current layout is tried first, so a file that both layouts open counts as current. When
    // neither opens, status is left as it was and isOld stays false.
    if (!openError(current, path))
        status = where + QStringLiteral(" в правильном формате");
    else if (!openError(old, path)) {
        status = where + QStringLiteral(" в старом формате");
        isOld = true;
    }
}

int formOfName(const QString& name)
{
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    // Takes the last four characters before the first dot, e.g. "F0121.dat" gives "0121" and form
    // 121; text that is not a number gives 0.
    return (dot < 0 ? name : name.left(dot)).right(4).toInt();
}

dict::forma converted(const dict::OldForma& o)
{
    dict::forma n;
    n.UNICOD = o.UNICOD;
    n.NAME = o.NAME;
    return n;
}

dict::stroka converted(const dict::OldStroka& o)
{
    dict::stroka n;
    n.UNICOD = o.UNICOD;
    n.CODFORM = o.CODFORM;
    n.CODTABL = o.CODTABL;
    n.NUMBER = o.NUMBER;
    n.CODSTR = o.CODSTR;
    n.CODMKB = o.CODMKB;
    n.NAME = o.NAME;
    n.NAMEL = o.NAMEL;
    n.POL = o.POL;
    n.CODNAS = o.CODNAS;
    return n;
}

dict::otchet converted(const dict::OldOtchet& o)
{
    dict::otchet n;
    n.CODREG = o.CODREG;
    n.CODUCH = o.CODUCH;
    n.CODTAB = o.CODTAB;
    n.UNICODSTR = o.UNICODSTR;
    // Only OldOtchet::Values values are copied; the rest of DATA stays as a default-made record
    // holds it.
    for (int i = 0; i < dict::OldOtchet::Values; ++i)
        n.DATA[i] = o.DATA[i];
    return n;
}

struct Outcome
{
    std::optional<FileError> openError; // the old file did not open
    std::optional<FileError> writeError;
    int oldRecords = 0;
    int newRecords = 0;
    // A conversion counts only when both files opened and the new file holds exactly as many
    // records as the old one.
    bool done() const { return !openError && !writeError && oldRecords == newRecords; }
};

template <class Old> std::vector<Old> readOld(const QString& path)
{
    Table<Old> t(path);
    const Opened open(t, Access::Foreign);
    // The whole file is read before anything is written, so the old table is closed again by the
    // time the aside file is made.
    std::vector<Old> all;
    t.set();
    Old r;
    while (t.next(r))
        all.push_back(r);
    return all;
}

template <class New, class Old>
int writeAside(const std::vector<Old>& old, const QString& aside, ConvertCheck& c, Progress& progress)
{
    // An aside file left by an earlier run is removed, so the count after the write covers only
    // these records.
    removeTableFile(aside, New::layout().label);
    Table<New> n(aside);
    const Opened open(n, Access::Write);
    Transaction tx(n);
    for (const Old& r : old) {
        n.add(converted(r));
        // c.written runs on from wherever it was last reset, so progress shows records written
        // over several files, not just this one.
        progress.setDone(++c.written);
    }
    tx.commit();
    // The count is taken from the committed file, so convertFile can compare it with the records
    // read.
    return int(n.records());
}

// One file: read whole with the old layout, written aside with the current one, the old
// file kept in Temp15, the new one put in its place; or, on any failure, the old one left.
template <class Old, class New> Outcome convertFile(const QString& path, ConvertCheck& c, Progress& progress)
{
    Outcome out;
    std::vector<Old> old;
    try {
        old = readOld<Old>(path);
    } catch (const FileError& e) {
        out.openError = e;
        return out;
    }
    out.oldRecords = int(old.size());
    // The total grows by this file's records, on top of what was written before it.
    progress.setTotal(c.written + out.oldRecords);
    const QString aside = asideName(path);
    try {
        out.newRecords = writeAside<New>(old, aside, c, progress);
        // A short write is not an exception: the aside file goes, the old file stays, and the
        // caller learns of it from the two counts.
        if (out.newRecords != out.oldRecords) {
            removeTableFile(aside, New::layout().label);
            return out;
        }
        const QString name = QFileInfo(path).fileName();
        const QString temp = tempFolderOf(c);
        // An existing copy is left as it is; tempCopiesAgree has already checked that it holds the
        // same bytes.
        if (!QFileInfo::exists(resolveCaseInsensitive(temp, name)))
            copyWhole(path, QDir(temp).filePath(name), New::layout().label);
        putInPlace(aside, path, New::layout().label);
    } catch (const FileError& e) {
        out.writeError = e;
        try {
            removeTableFile(aside, New::layout().label);
        } catch (const FileError&) {
        }
    }
    return out;
}

QString nativeFolder(const ConvertCheck& c)
{
    return QDir::toNativeSeparators(c.folder);
}

bool makeTempFolder(const ConvertCheck& c)
{
    // Only NoPath and NoAccess stop the conversion; an existing folder is reported and then used.
    switch (makeFolder(tempFolderOf(c))) {
    case FolderMade::Created:
    case FolderMade::Failed:
        return true;
    case FolderMade::Exists:
        message(nativeFolder(c) + QStringLiteral("Temp15 Каталог Уже Существует"));
        return true;
    case FolderMade::NoPath:
        // c.folder ends in a separator, because CheckFormat2015 adds '/', so appending TempFolder
        // names the sub-folder.
        message(QStringLiteral("Путь Не Найден/ невозможно создать папку ") + nativeFolder(c) + TempFolder);
        return false;
    case FolderMade::NoAccess:
        message(QStringLiteral("Доступ Запрещен/ невозможно создать папку ") + nativeFolder(c) + TempFolder);
        return false;
    }
    return false;
}

// The files to convert, by their paths.
QStringList marked(const ConvertCheck& c)
{
    const YearFiles Y = SetYearFileNames(c.programFolder, c.year);
    QStringList paths;
    // Description files are named through the old layout, the one their conversion opens them
    // with.
    if (c.formaOld)
        paths << fileOf(dict::OldForma::layout(), Y.PATHFORMA);
    if (c.strokaOld)
        paths << fileOf(dict::OldStroka::layout(), Y.PATHSTROKA);
    for (const ConvertEntry& e : c.files)
        if (e.old)
            paths << QDir(c.folder).filePath(e.name);
    return paths;
}

// A copy in Temp15 that is not the file being converted would be lost under the old file.
bool tempCopiesAgree(const ConvertCheck& c, const QStringList& paths)
{
    // Every file is checked before any is converted, so a refusal changes nothing on disk.
    const QString temp = tempFolderOf(c);
    for (const QString& p : paths) {
        const QString kept = resolveCaseInsensitive(temp, QFileInfo(p).fileName());
        if (QFileInfo::exists(kept) && !sameBytes(kept, p)) {
            message(QStringLiteral("В папке %1 уже есть другой файл %2.|Конвертация не выполнена: перенесите "
                                   "его оттуда и повторите.")
                        .arg(QDir::toNativeSeparators(temp), QFileInfo(kept).fileName()),
                    QString(), Icon::Warning);
            return false;
        }
    }
    return true;
}

// Forma or stroka: the status tells how it went; a failure leaves the old file.
template <class Old, class New>
void convertDescription(const QString& path, const QString& shown, ConvertCheck& c, Progress& progress,
                        QString& status)
{
    const Outcome out = convertFile<Old, New>(path, c, progress);
    // The status changes only when the file was converted; every failure is told in a message
    // instead.
    if (out.openError)
        message(QStringLiteral("Ошибка открытия файла%1 %2")
                    .arg(out.openError->number())
                    .arg(QDir::toNativeSeparators(path)));
    else if (out.writeError)
        message(QStringLiteral("%1 не конвертирован, прежний файл оставлен.|").arg(shown) +
                out.writeError->message());
    else if (!out.done())
        message(QStringLiteral("%1 не конвертирован, прежний файл оставлен: записей %2 из %3")
                    .arg(shown)
                    .arg(out.newRecords)
                    .arg(out.oldRecords));
    else
        status = shown + QStringLiteral(" конвертирована в новый формат");
}

void convertReports(ConvertCheck& c, Progress& progress)
{
    for (ConvertEntry& e : c.files) {
        // errorCode 0 means the report opened with the current layout and needs nothing.
        if (e.errorCode == 0)
            continue;
        if (!e.old) {
            // Neither layout opens this file, so the entry shows the current layout's open error.
            e.oldName = QStringLiteral("ERRORCODE()=%1").arg(e.errorCode);
            continue;
        }
        // c.written starts again at zero for each report, so each report's progress runs from
        // zero.
        c.written = 0;
        progress.setText(e.name);
        const Outcome out =
            convertFile<dict::OldOtchet, dict::otchet>(QDir(c.folder).filePath(e.name), c, progress);
        e.oldRecords = out.oldRecords;
        if (out.openError)
            e.oldName = QStringLiteral("ERRORCODE()=%1").arg(out.openError->number());
        else if (out.writeError)
            e.oldName = QStringLiteral("ERRORCODE()=%1").arg(out.writeError->number());
        else if (out.done()) {
            // On success the entry points at the copy in Temp15 as its old file and clears its
            // error and old flag, so it reads as a current file.
            e.oldName = QStringLiteral("Temp15\\") + e.name;
            e.newName = e.name;
            e.newRecords = out.newRecords;
            e.errorCode = 0;
            e.old = false;
        } else
            e.oldName =
                QStringLiteral("записей %1 из %2: не конвертирован").arg(out.newRecords).arg(out.oldRecords);
    }
}

} // namespace

ConvertCheck CheckFormat2015(const QString& programFolder, int year)
{
    ConvertCheck c;
    c.programFolder = programFolder;
    c.year = year;
    const YearFiles Y = SetYearFileNames(programFolder, year);
    // The trailing '/' lets messages append "Temp15" to the folder directly.
    c.folder = Y.folder + QLatin1Char('/');
    checkDescription(dict::forma::layout(), dict::OldForma::layout(), Y.PATHFORMA,
                     QStringLiteral("Forma.dat"), year, c.formaOld, c.formaStatus);
    checkDescription(dict::stroka::layout(), dict::OldStroka::layout(), Y.PATHSTROKA,
                     QStringLiteral("stroka.dat"), year, c.strokaOld, c.strokaStatus);
    // Reports are the F0*.dat files, taken in name order; the old layout is tried only for a file
    // the current layout does not open.
    const QStringList names = QDir(Y.folder).entryList({QStringLiteral("F0*.dat")}, QDir::Files, QDir::Name);
    for (const QString& n : names) {
        ConvertEntry e;
        e.name = n;
        e.oldName = n;
        e.form = formOfName(n);
        const QString path = QDir(Y.folder).filePath(n);
        if (const auto err = openError(dict::otchet::layout(), path)) {
            e.errorCode = err->number();
            e.old = !openError(dict::OldOtchet::layout(), path);
        }
        c.files.push_back(e);
    }
    return c;
}

bool RunConvert2015(ConvertCheck& c, Progress& progress)
{
    // These two checks are the only refusals; after them each file's failure is said on its own
    // and the run still returns true.
    if (!makeTempFolder(c) || !tempCopiesAgree(c, marked(c)))
        return false;
    const YearFiles Y = SetYearFileNames(c.programFolder, c.year);
    c.written = 0;
    if (c.formaOld) {
        convertDescription<dict::OldForma, dict::forma>(fileOf(dict::OldForma::layout(), Y.PATHFORMA),
                                                        QStringLiteral("Forma.dat"), c, progress,
                                                        c.formaStatus);
        // The flag is cleared whether or not the file was converted, so another run with the same
        // check does not try it again.
        c.formaOld = false;
    }
    if (c.strokaOld) {
        convertDescription<dict::OldStroka, dict::stroka>(fileOf(dict::OldStroka::layout(), Y.PATHSTROKA),
                                                          QStringLiteral("stroka.dat"), c, progress,
                                                          c.strokaStatus);
        c.strokaOld = false;
    }
    convertReports(c, progress);
    return true;
}

} // namespace exchange
