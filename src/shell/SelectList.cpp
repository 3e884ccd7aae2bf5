/*
 * Reads and filters the entries of the pick lists and decides what a list gives without a window.
 * Forms come from the year's forma file. When that file does not open, a successful open with the
 * old layout marks it OldLayout; otherwise the error is kept for the caller. Every list is then
 * stably sorted by code. FormTableReader keeps the tables file open across calls to of().
 */
#include "shell/SelectList.h"

#include "data/Installation.h"
#include "data/OldLayouts.h"
#include "data/Reports.h"
#include "platform/Messages.h"
#include "shell/SelectListTables.h"

#include <algorithm>

namespace shell {

using shell::cutRight;

namespace {

constexpr int NameSize = 120;

int toInt(const platform::Decimal& d)
{
    return int(d.toScaled(0));
}

bool hasOldLayout(const QString& path)
{
    // The probe closes the file as soon as `open` leaves scope; only whether the open succeeded
    // counts.
    platform::Table<dict::OldForma> old(path);
    try {
        const platform::Opened open(old, platform::Access::Foreign);
    } catch (const platform::FileError&) {
        return false;
    }
    return true;
}

// The forms of the year that are not switched off, in file order.
ListSource readForms(const YearFiles& files)
{
    ListSource src;
    platform::Table<dict::forma> forma(files.PATHFORMA);
    // Held in an optional so the open can be tried apart from the reading and still stay open
    // until the function returns.
    std::optional<platform::Opened> open;
    try {
        open.emplace(forma, platform::Access::Foreign);
    } catch (const platform::FileError& e) {
        // The error is kept only for an unreadable file; the old layout gets its own message in
        // pickWithoutWindow.
        src.state = hasOldLayout(files.PATHFORMA) ? ListSource::OldLayout : ListSource::Unreadable;
        if (src.state == ListSource::Unreadable)
            src.error = e;
        return src;
    }
    try {
        forma.set();
        dict::forma FOR;
        // Records with VKL equal to 1 are left out; any other value lists the form.
        while (forma.next(FOR))
            if (FOR.VKL != 1)
                src.entries.push_back({toInt(FOR.UNICOD), cutRight(FOR.COD),
                                       cutRight(FOR.NAME.left(NameSize)), FOR.TIP, FOR.BLOK});
    } catch (const platform::FileError& e) {
        // A read error midway replaces the whole source and drops the entries already read.
        src = ListSource{ListSource::Unreadable, {}, e};
    }
    return src;
}

std::vector<ListEntry> readDistricts(const dict::Settings& settings, bool ownOnly)
{
    std::vector<ListEntry> entries;
    for (const dict::region1& REG :
         shell::readInstallationTable<dict::region1>(settings.programFolder, "region1"))
        if (!ownOnly || toInt(REG.CODREG) == settings.GLOBCODREG)
            entries.push_back({toInt(REG.CODREG), {}, cutRight(REG.NAME), 0, 0});
    return entries;
}

std::vector<ListEntry> readKinds(const dict::Settings& settings)
{
    std::vector<ListEntry> entries;
    for (const dict::viduch& VID :
         shell::readInstallationTable<dict::viduch>(settings.programFolder, "viduch"))
        entries.push_back({toInt(VID.CODVID), {}, cutRight(VID.NAMEUCH), 0, 0});
    return entries;
}

} // namespace

ListSource buildSelectListEntries(const dict::Settings& settings, const YearFiles& files, int listType)
{
    ListSource src;
    switch (listType) {
    case ListType::Forms:
        src = readForms(files);
        break;
    case ListType::Districts:
        src.entries = readDistricts(settings, settings.GLOBTIPUSER != 0);
        break;
    case ListType::AllDistricts:
        src.entries = readDistricts(settings, false);
        break;
    case ListType::RegionGroups:
        src.entries = readDistricts(settings, false);
        src.entries.push_back({250, {}, QStringLiteral("Заречная область"), 0, 0});
        src.entries.push_back({251, {}, QStringLiteral("Районы Заречной области"), 0, 0});
        break;
    case ListType::Kinds:
        src.entries = readKinds(settings);
        break;
    default:
        break;
    }
    // The stable sort keeps file order among equal codes. An unknown list type gives an empty Read
    // source, which pickWithoutWindow reports as having no data.
    std::stable_sort(src.entries.begin(), src.entries.end(),
                     [](const ListEntry& a, const ListEntry& b) { return a.code < b.code; });
    return src;
}

struct FormTableReader::Open
{
    platform::Table<dict::tabl> tabl;
};

FormTableReader::FormTableReader(const YearFiles& files) : m_open(std::make_unique<Open>())
{
    m_open->tabl.setName(files.PATHTABL);
    try {
        m_open->tabl.openForeign(false);
    } catch (const platform::FileError& e) {
        platform::reportFileError(e);
        // A file that does not open is reported once here; with m_open null, every call to of()
        // then returns an empty list.
        m_open.reset();
    }
}

FormTableReader::~FormTableReader()
{
    if (m_open)
        platform::closeTable(m_open->tabl);
}

std::vector<FormTableEntry> FormTableReader::of(int form)
{
    std::vector<FormTableEntry> tables;
    if (!m_open)
        return tables;
    dict::tabl TAB;
    TAB.CODFORM = platform::Decimal(form);
    try {
        m_open->tabl.setKeyFrom(dict::tabl::TAB1, TAB);
        // Positioned by the TAB1 key at the form's first table; reading stops at the first table
        // of another form.
        while (m_open->tabl.next(TAB) && toInt(TAB.CODFORM) == form)
            tables.push_back({toInt(TAB.CODTABL), cutRight(TAB.NAME.left(NameSize))});
    } catch (const platform::FileError& e) {
        platform::reportFileError(e);
        // After a read error the file is closed and dropped, so later calls return empty lists and
        // the destructor does not close it a second time.
        platform::closeTable(m_open->tabl);
        m_open.reset();
        tables.clear();
    }
    return tables;
}

QString oldLayoutMessage(int year)
{
    if (year == 2015)
        return QStringLiteral("Данные в папке 2015 в старом формате, необходимоо установить обновление, все "
                              "инструкции на сайте ТЕВЛ/Программы ТЕВЛ/Годовая отчетность");
    return QStringLiteral("Данные в папке ") + QString::number(year) +
           QStringLiteral(" в старом формате, для него запускающий файл bramvik.exe, либо можно "
                          "конвертнуть(Настройки)");
}

QString listWindowTitle(int listType)
{
    switch (listType) {
    case ListType::Forms:
        return QStringLiteral("Формы");
    case ListType::Districts:
        return QStringLiteral("РАЙОНЫ");
    case ListType::Kinds:
        return QStringLiteral("Виды ЛПУ");
    default:
        return QStringLiteral("Список");
    }
}

Pick pickOf(const ListEntry& entry)
{
    return Pick{entry.code, entry.name, true, false};
}

std::optional<Pick> pickWithoutWindow(const ListSource& src, int year, int listType)
{
    if (src.state == ListSource::OldLayout) {
        platform::message(oldLayoutMessage(year));
        // An old layout and an unreadable file both give an empty Pick with sourceEmpty false,
        // unlike an empty list.
        return Pick{};
    }
    if (src.state == ListSource::Unreadable) {
        if (src.error)
            platform::reportFileError(*src.error);
        return Pick{};
    }
    if (src.entries.empty()) {
        platform::message(QStringLiteral("Данные отсутствуют"));
        return Pick{0, {}, false, true};
    }
    // Only district lists take a single entry at once; a single form or kind still opens the
    // window.
    if ((listType == ListType::Districts || listType == ListType::AllDistricts) && src.entries.size() == 1)
        return pickOf(src.entries.front());
    return std::nullopt;
}

Pick SelectList(const dict::Settings& settings, int year, int listType)
{
    return SelectList(settings, SetYearFileNames(settings.programFolder, year), listType);
}

} // namespace shell
