/*
 * Opens an Excel template and collects writes to its working copy. OpenExcelTemplate finds the
 * template in the program's XLS folder, by stem when one is given and with letter case ignored,
 * checks it, copies it to a time-stamped name in the temporary folder and returns a Spreadsheet on
 * that copy. Spreadsheet keeps pokes, SELECT ranges and BORDER commands in memory; the file is
 * touched only by close(), which merges them into one sorted cell list, writes it with
 * xlsx::fillFirstSheet and shows the copy. A Spreadsheet destroyed unclosed removes its copy;
 * hooks can replace the clock and the showing of the copy.
 */
#include "platform/Spreadsheet.h"

#include "platform/FieldText.h"
#include "platform/FileError.h"
#include "platform/Launcher.h"
#include "platform/Table.h"
#include "platform/TempPath.h"
#include "platform/XlsxWorkbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>

#include <algorithm>
#include <filesystem>
#include <unordered_map>

namespace platform {

namespace {

// A border command over more cells than this is a mistake, not a table.
constexpr qint64 MaxBorderCells = 20'000'000;

// Guards installedHooks, which setSpreadsheetHooks swaps and now() and showCopy() read.
QMutex hooksMutex;
SpreadsheetHooks installedHooks;

QDateTime now()
{
    QMutexLocker lock(&hooksMutex);
    // With no clock hook the system clock is used.
    return installedHooks.now ? installedHooks.now() : QDateTime::currentDateTime();
}

void showCopy(const QString& path)
{
    // The hook is copied under the lock and called outside it, so a hook that installs hooks
    // itself does not block on this non-recursive mutex.
    std::function<void(const QString&)> show;
    {
        QMutexLocker lock(&hooksMutex);
        show = installedHooks.showCopy;
    }
    if (show)
        show(path);
    else
        openDocument(path);
}

bool isLegacyWorkbook(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Files starting with these four bytes are taken as the old binary format; an unreadable or
    // shorter file is not.
    return f.read(4) == QByteArray("\xD0\xCF\x11\xE0", 4);
}

[[noreturn]] void legacy(const QString& path)
{
    throw SpreadsheetError(QStringLiteral("Шаблон %1 сохранен в старом формате Excel (.xls).|"
                                          "Сохраните его в папке XLS как книгу Excel (.xlsx).")
                               .arg(QDir::toNativeSeparators(path)));
}

void checkPlainName(const QString& name)
{
    // Names that could reach outside the XLS folder, or hold control characters, are refused.
    const bool bad = name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
                     name.contains(QLatin1Char(':')) || name.contains(QLatin1String("..")) ||
                     std::any_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x20; });
    if (bad)
        throw SpreadsheetError(
            QStringLiteral("Недопустимое имя шаблона Excel \"%1\":|нужно имя файла в папке XLS.").arg(name));
}

// The file of `wanted` in `dir`, letter case ignored; an exact spelling is preferred.
QString fileIn(const QDir& dir, const QString& wanted)
{
    // Failing an exact match, the first case-insensitive match in sorted order is taken, so the
    // result does not depend on the order the file system lists; none gives an empty string.
    if (QFileInfo(dir.filePath(wanted)).isFile())
        return dir.filePath(wanted);
    QStringList files = dir.entryList(QDir::Files);
    std::sort(files.begin(), files.end());
    for (const QString& f : files)
        if (f.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(f);
    return {};
}

QString nameStem(const QString& fileName)
{
    // Splits at the last dot: "a.b.xlsx" gives stem "a.b" and suffix "xlsx"; a name without a dot
    // is all stem and no suffix.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

QString nameSuffix(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}

bool isWorkbookSuffix(const QString& suffix)
{
    return suffix.compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0;
}

std::filesystem::path native(const QString& path)
{
    // The absolute path goes through UTF-16 so that non-ASCII names reach std::filesystem whole.
    return std::filesystem::path(QFileInfo(path).absoluteFilePath().toStdU16String());
}

void makeTempFolder(const QString& folder)
{
    const QFileInfo info(folder);
    // An existing folder is used as it is; something else under that name keeps the default
    // reason.
    if (info.isDir())
        return;
    QString why = QStringLiteral("на месте папки находится файл");
    std::error_code error;
    if (!info.exists()) {
        std::filesystem::create_directories(native(folder), error);
        if (!error)
            return;
        why = reasonOf(error);
    }
    throw SpreadsheetError(QStringLiteral("Не удалось создать папку %1 для рабочей копии Excel:|%2")
                               .arg(QDir::toNativeSeparators(folder), why));
}

// The working copy starts as a plain copy of the template; an older one of the same name goes.
void copyTemplate(const QString& templatePath, const QString& copyPath)
{
    const QString shown = QDir::toNativeSeparators(copyPath);
    std::error_code error;
    // A missing old copy is no error: remove then only returns false.
    if (std::filesystem::remove(native(copyPath), error); error)
        throw SpreadsheetError(
            QStringLiteral("Не удалось удалить старую рабочую копию %1:|%2").arg(shown, reasonOf(error)));
    // copy_file by default refuses an existing target, which is why the old copy goes first.
    if (std::filesystem::copy_file(native(templatePath), native(copyPath), error); error)
        throw SpreadsheetError(
            QStringLiteral("Не удалось создать рабочую копию %1:|%2").arg(shown, reasonOf(error)));
    // Owner read and write are added so a read-only template still gives a writable copy.
    QFile::setPermissions(copyPath,
                          QFile::permissions(copyPath) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
}

} // namespace

SpreadsheetError::SpreadsheetError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

SpreadsheetHooks setSpreadsheetHooks(SpreadsheetHooks hooks)
{
    QMutexLocker lock(&hooksMutex);
    // The previous hooks are handed back so the caller can put them back.
    std::swap(hooks, installedHooks);
    return hooks;
}

// A blank stem keeps templ. A templ starting with "pok" looks for "pok" + stem and falls back to
// "swod.XLS", keeping the first match; otherwise it looks for the stem, falls back to templ and
// keeps the last match. Stems compare with exact case, suffixes without.
QString chooseTemplate(const QStringList& listing, const QString& stem, const QString& templ)
{
    const QString s = cutRight(stem);
    if (s.trimmed().isEmpty())
        return templ;
    const bool pok = templ.startsWith(QLatin1String("pok"));
    const QString wanted = pok ? QStringLiteral("pok") + s : s;
    QString chosen = pok ? QStringLiteral("swod.XLS") : templ;
    for (const QString& file : listing) {
        if (nameStem(file) != wanted || !isWorkbookSuffix(nameSuffix(file)))
            continue;
        chosen = file;
        if (pok)
            break;
    }
    return chosen;
}

QString workingCopyName(const QString& tempFolder, const QDateTime& now)
{
    // The day of the month without a leading zero, then hhmmss: the 5th at 09:07:03 gives
    // "<temp>/5090703". Two runs in the same second share the name, and copyTemplate replaces the
    // older copy.
    return tempFolder + QLatin1Char('/') + QString::number(now.date().day()) +
           now.time().toString(QStringLiteral("hhmmss"));
}

QString findTemplate(const QString& xlsDir, const QString& name)
{
    checkPlainName(name);
    const QDir dir(xlsDir);
    const QString suffix = nameSuffix(name);
    // Any .xls or .xlsx name looks for the .xlsx file: "swod.XLS" looks for "swod.xlsx". Other
    // names are looked for as given.
    const QString wanted = isWorkbookSuffix(suffix) ? nameStem(name) + QStringLiteral(".xlsx") : name;
    QString path = fileIn(dir, wanted);
    if (path.isEmpty()) {
        // An old binary workbook under the given name deserves a message of its own.
        const QString given = fileIn(dir, name);
        if (!given.isEmpty() && isLegacyWorkbook(given))
            legacy(given);
        throw SpreadsheetError(QStringLiteral("Не найден шаблон Excel %1|в папке %2")
                                   .arg(name, QDir::toNativeSeparators(xlsDir)));
    }
    // A file named .xlsx with the old binary content is refused as well.
    if (isLegacyWorkbook(path))
        legacy(path);
    return path;
}

std::unique_ptr<Spreadsheet> OpenExcelTemplate(const QString& stem, QString& templ, const QString& programDir,
                                               const QString& globTemp)
{
    // An empty program folder means the current folder.
    const QString dir = programDir.isEmpty() ? QDir::currentPath() : programDir;
    // Folders arrive from Windows machines: "XLS" may be "xls" or "Xls" on disk.
    const QString xlsDir = resolveCaseInsensitive(dir, QStringLiteral("XLS"));
    QString name = cutRight(templ);
    if (!cutRight(stem).trimmed().isEmpty()) {
        QStringList listing = QDir(xlsDir).entryList(QDir::Files);
        // Sorted so that chooseTemplate's first or last match does not depend on listing order.
        std::sort(listing.begin(), listing.end());
        name = chooseTemplate(listing, stem, name);
    }
    const QString templatePath = findTemplate(xlsDir, name);
    // The template is checked before the temporary folder or any copy is touched.
    xlsx::checkWorkbook(templatePath, QFileInfo(templatePath).fileName());

    const QString temp = resolveTempFolder(dir, globTemp);
    makeTempFolder(temp);
    const QString base = workingCopyName(temp, now());
    const QString copyPath = base + QStringLiteral(".xlsx");
    copyTemplate(templatePath, copyPath);
    // templ changes only here, so any throw above leaves it as given.
    templ = base;
    return std::make_unique<Spreadsheet>(templatePath, copyPath);
}

// ---------------------------------------------------------------------------------------

Spreadsheet::Spreadsheet(const QString& templatePath, const QString& copyPath)
    : m_template(templatePath), m_copy(copyPath)
{
}

Spreadsheet::~Spreadsheet()
{
    // A closed copy stays; an unclosed one is removed.
    if (!m_closed)
        QFile::remove(m_copy);
}

void Spreadsheet::poke(const QString& item, const QString& value)
{
    // The digit limits keep toInt in range before poke() checks the bounds.
    static const QRegularExpression re(QStringLiteral("^R(\\d{1,7})C(\\d{1,5})$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(item);
    if (!m.hasMatch())
        throw SpreadsheetError(QStringLiteral("Неверная ячейка Excel \"%1\"").arg(item));
    poke(m.captured(1).toInt(), m.captured(2).toInt(), value);
}

void Spreadsheet::poke(int row, int column, const QString& value)
{
    if (row < 1 || row > xlsx::MaxRows || column < 1 || column > xlsx::MaxColumns)
        throw SpreadsheetError(QStringLiteral("Неверная ячейка Excel R%1C%2").arg(row).arg(column));
    // Pokes are only recorded, duplicates included; cells() keeps the last one of a cell.
    m_pokes.push_back({quint32(row), quint32(column), value});
}

void Spreadsheet::execute(const QString& command)
{
    // A command not of the form "[NAME(...)]" captures an empty name and so falls to the error
    // below; names compare in upper case.
    static const QRegularExpression re(QStringLiteral("^\\[\\s*(\\w+(?:\\.\\w+)?)\\s*\\((.*)\\)\\s*\\]$"));
    const QRegularExpressionMatch m = re.match(command.trimmed());
    const QString name = m.captured(1).toUpper();
    if (name == QLatin1String("SELECT"))
        select(m.captured(2));
    else if (name == QLatin1String("BORDER"))
        border(m.captured(2));
    else
        throw SpreadsheetError(QStringLiteral("Команда Excel не выполнена: %1").arg(command));
}

void Spreadsheet::select(const QString& arguments)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*\"R(\\d{1,7})C(\\d{1,5})(?::R(\\d{1,7})C(\\d{1,5}))?\"\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(arguments);
    if (!m.hasMatch())
        throw SpreadsheetError(QStringLiteral("Команда Excel не выполнена: [SELECT(%1)]").arg(arguments));
    const int r1 = m.captured(1).toInt(), c1 = m.captured(2).toInt();
    // A single "R3C2" selects one cell.
    const int r2 = m.captured(3).isEmpty() ? r1 : m.captured(3).toInt();
    const int c2 = m.captured(4).isEmpty() ? c1 : m.captured(4).toInt();
    if (std::min({r1, r2, c1, c2}) < 1 || std::max(r1, r2) > xlsx::MaxRows ||
        std::max(c1, c2) > xlsx::MaxColumns)
        throw SpreadsheetError(QStringLiteral("Команда Excel не выполнена: [SELECT(%1)]").arg(arguments));
    // Corners in either order, as the spreadsheet accepts them.
    m_selection = {std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
}

// BORDER(outline, left, right, top, bottom, shade, colours...): line styles 0..7; an
// omitted argument leaves that side as it is. Shade and colours are accepted and not used.
void Spreadsheet::border(const QString& arguments)
{
    const QStringList parts = arguments.split(QLatin1Char(','));
    auto bad = [&] {
        return SpreadsheetError(QStringLiteral("Команда Excel не выполнена: [BORDER(%1)]").arg(arguments));
    };
    // Eleven arguments at most; a blank one is skipped and leaves that side's -1, "unchanged".
    if (parts.size() > 11)
        throw bad();
    // The range is the selection at the time of the command, so a SELECT must come before its
    // BORDER.
    Border b{m_selection, std::vector<int>(5, -1)};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString p = parts[i].trimmed();
        if (p.isEmpty())
            continue;
        bool ok = false;
        const int v = p.toInt(&ok);
        // The first five arguments take 0..7; the rest take 0..56 and are checked, then dropped.
        if (!ok || v < 0 || (i < 5 && v > 7) || v > 56)
            throw bad();
        if (i < 5)
            b.args[size_t(i)] = v;
    }
    // The cap counts this and every earlier border of the session, so many small frames reach it
    // too: a 10×5 block adds 50 cells.
    const qint64 area = qint64(b.range.bottom - b.range.top + 1) * (b.range.right - b.range.left + 1);
    qint64 total = area;
    for (const Border& earlier : m_borders)
        total += qint64(earlier.range.bottom - earlier.range.top + 1) *
                 (earlier.range.right - earlier.range.left + 1);
    if (total > MaxBorderCells)
        throw SpreadsheetError(
            QStringLiteral("Слишком большой диапазон рамки Excel: [BORDER(%1)]").arg(arguments));
    m_borders.push_back(std::move(b));
}

namespace {

std::uint64_t cellKey(std::uint32_t row, std::uint32_t column)
{
    // Row in the high 32 bits and column in the low ones, so keys unpack again in cells().
    return (std::uint64_t(row) << 32) | column;
}

// A side of a cell: the outline on the block's edge, the side's own argument inside.
std::int8_t sideStyle(int own, int outline, bool onEdge)
{
    // On the block's edge a non-zero outline wins; otherwise the side's own argument. With
    // neither, an edge under outline 0 is cleared to 0 and any other side stays unchanged.
    // BORDER(1,1,1,1) gives the bottom edge the outline 1 but leaves inner bottoms unchanged.
    if (onEdge && outline > 0)
        return std::int8_t(outline);
    if (own >= 0)
        return std::int8_t(own);
    return onEdge && outline == 0 ? 0 : xlsx::Sides::Unchanged;
}

void keep(std::int8_t& side, std::int8_t value)
{
    // Later commands overwrite only the sides they set; the rest keep the earlier style.
    if (value != xlsx::Sides::Unchanged)
        side = value;
}

} // namespace

using SideMap = std::unordered_map<std::uint64_t, xlsx::Sides>;

// The sides of every framed cell after all border commands, in the order they were sent.
SideMap Spreadsheet::framedCells() const
{
    SideMap sides;
    for (const Border& b : m_borders) {
        const auto& a = b.args;
        // The work is cell by cell, bounded by MaxBorderCells.
        for (int r = b.range.top; r <= b.range.bottom; ++r)
            for (int c = b.range.left; c <= b.range.right; ++c) {
                xlsx::Sides& s = sides[cellKey(r, c)];
                keep(s.left, sideStyle(a[1], a[0], c == b.range.left));
                keep(s.right, sideStyle(a[2], a[0], c == b.range.right));
                keep(s.top, sideStyle(a[3], a[0], r == b.range.top));
                keep(s.bottom, sideStyle(a[4], a[0], r == b.range.bottom));
            }
    }
    return sides;
}

// One entry per poked or framed cell, in sheet order; the last poke of a cell wins.
std::vector<xlsx::Cell> Spreadsheet::cells()
{
    SideMap sides = framedCells();
    // stable_sort keeps the sending order among pokes of one cell, so the skip below keeps the
    // last: "a" then "b" into R2C1 leaves "b".
    std::stable_sort(m_pokes.begin(), m_pokes.end(), [](const Poke& x, const Poke& y) {
        return x.row != y.row ? x.row < y.row : x.column < y.column;
    });
    std::vector<xlsx::Cell> cells;
    cells.reserve(m_pokes.size() + sides.size());
    for (size_t i = 0; i < m_pokes.size(); ++i) {
        const Poke& p = m_pokes[i];
        if (i + 1 < m_pokes.size() && m_pokes[i + 1].row == p.row && m_pokes[i + 1].column == p.column)
            continue;
        // The cell points into m_pokes and is valid only while m_pokes is not changed.
        xlsx::Cell cell{p.row, p.column, &p.value, {}};
        if (const auto s = sides.find(cellKey(p.row, p.column)); s != sides.end()) {
            cell.sides = s->second;
            // Erased so the loop below adds only framed cells that were never poked.
            sides.erase(s);
        }
        cells.push_back(cell);
    }
    for (const auto& [key, s] : sides)
        cells.push_back({std::uint32_t(key >> 32), std::uint32_t(key & 0xffffffffu), nullptr, s});
    // Sorted again because the map's cells come in no set order.
    std::sort(cells.begin(), cells.end(), [](const xlsx::Cell& x, const xlsx::Cell& y) {
        return x.row != y.row ? x.row < y.row : x.column < y.column;
    });
    return cells;
}

QString Spreadsheet::close()
{
    // A second close neither writes nor shows again.
    if (m_closed)
        return m_copy;
    xlsx::fillFirstSheet(m_copy, cells());
    // Set only after the write returns, so a write that throws leaves the copy for the destructor
    // to remove.
    m_closed = true;
    showCopy(m_copy);
    return m_copy;
}

} // namespace platform
