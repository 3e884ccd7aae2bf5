/*
 * Reads a form's descriptions for the designer and keeps them. The first request for a year and
 * form reads that year's table list, rows and columns into one cached Form. Every later query for
 * the pair filters that cached copy by table code or looks a row up by its unique number. Nothing
 * is re-read for the life of the object, so changes to the year files after that first read are
 * not seen.
 */
#include "svod/DesignForms.h"

#include "data/YearFiles.h"
#include "entry/EntryTables.h"
#include "platform/Table.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

using platform::Decimal;

namespace svod {

namespace {

// Every record of the form, in the order of `key` from `from` on.
template <class R> std::vector<R> formRecords(const QString& path, int key, const R& from, int formCode)
{
    // The records are read in one snapshot. Reading starts at `from` in `key` order and stops at
    // the first record of another form, so a key that kept a form's records apart would return
    // only part of them.
    platform::Table<R> t(path);
    platform::Opened open(t, platform::Access::Read);
    platform::Snapshot one(t);
    t.setKeyFrom(key, from);
    std::vector<R> out;
    R r;
    while (t.next(r) && r.CODFORM == Decimal(formCode))
        out.push_back(r);
    return out;
}

} // namespace

DesignForms::DesignForms(QString programFolder) : m_programFolder(std::move(programFolder)) {}

bool DesignForms::hasYear(int year) const
{
    return year > 0 && year <= 9999 &&
           QFileInfo(QDir(m_programFolder).filePath(QString::number(year))).isDir();
}

DesignForms::Form& DesignForms::form(int year, int formCode)
{
    const auto key = std::make_pair(year, formCode);
    // A cached form is returned as it is. References into the map stay valid when later forms are
    // inserted, which the queries below rely on.
    if (auto it = m_forms.find(key); it != m_forms.end())
        return it->second;
    const YearFiles files = SetYearFileNames(m_programFolder, year);
    Form f;
    f.tables = entry::readFormTables(files, formCode);
    dict::stroka s;
    s.CODFORM = formCode;
    // The lowest table and number make the read start before every row of the form.
    s.CODTABL = Decimal::fromInt(-99999);
    s.NUMBER = -32768;
    f.rows = formRecords(files.PATHSTROKA, dict::stroka::STRNUM, s, formCode);
    dict::grafa g;
    g.CODFORM = formCode;
    g.CODTABL = Decimal::fromInt(-99999);
    f.columns = formRecords(files.PATHGRAFA, dict::grafa::GRA1, g, formCode);
    for (std::size_t i = 0; i < f.rows.size(); ++i)
        f.byUnicod.try_emplace(f.rows[i].UNICOD, i);
    return m_forms.emplace(key, std::move(f)).first->second;
}

const dict::FormTables& DesignForms::tables(int year, int formCode)
{
    return form(year, formCode).tables;
}

std::vector<dict::stroka> DesignForms::rows(int year, int formCode, int table)
{
    std::vector<dict::stroka> out;
    for (const dict::stroka& s : form(year, formCode).rows)
        if (s.CODTABL == Decimal(table) && s.NUMBER >= 1)
            out.push_back(s);
    return out;
}

std::vector<dict::grafa> DesignForms::columns(int year, int formCode, int table)
{
    std::vector<dict::grafa> out;
    for (const dict::grafa& g : form(year, formCode).columns)
        if (g.CODTABL == Decimal(table))
            out.push_back(g);
    return out;
}

std::optional<dict::stroka> DesignForms::row(int year, int formCode, int unicod)
{
    const Form& f = form(year, formCode);
    const auto it = f.byUnicod.find(unicod);
    if (it == f.byUnicod.end())
        return std::nullopt;
    return f.rows[it->second];
}

std::optional<dict::QST> DesignForms::table(int year, int formCode, int table)
{
    for (const dict::QST& t : form(year, formCode).tables)
        if (t.CODTABL == Decimal(table))
            return t;
    return std::nullopt;
}

std::optional<dict::grafa> DesignForms::column(int year, int formCode, int table, int code)
{
    for (const dict::grafa& g : form(year, formCode).columns)
        if (g.CODTABL == Decimal(table) && g.COD == code)
            return g;
    return std::nullopt;
}

} // namespace svod
