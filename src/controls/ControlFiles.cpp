#include "controls/ControlFiles.h"

#include "platform/Table.h"

#include <QDir>

namespace controls {

using platform::Decimal;

namespace {

// Every record from the buffer's key values on, while it belongs to the form, as one state of
// the file. The control only reads the rules: a missing file is its error, never "no rules".
template <class R> std::vector<R> readForm(const QString& path, int key, const R& from, Decimal form)
{
    platform::Table<R> table(path);
    const platform::Opened open(table, platform::Access::Read);
    const platform::Snapshot one(table);
    std::vector<R> records;
    table.setKeyFrom(key, from);
    R rec;
    while (table.next(rec) && rec.CODFORM == form)
        records.push_back(rec);
    return records;
}

constexpr int LowestRow = -32768;

} // namespace

ControlFiles ControlFiles::of(const YearFiles& year)
{
    return {year.PATHCONTRGR, year.PATHCONTRSTR, year.PATHCONTRTAB, year.PATHSTROKA};
}

ControlFiles ControlFiles::inYearFolder(const QString& yearFolder)
{
    const QDir dir(yearFolder);
    return {dir.filePath(QStringLiteral("ContrGr.dat")), dir.filePath(QStringLiteral("ContrS.dat")),
            dir.filePath(QStringLiteral("ContrT.dat")), dir.filePath(QStringLiteral("Stroka.dat"))};
}

ControlRules readControlRules(const ControlFiles& files, Decimal form)
{
    ControlRules rules;
    dict::stroka str;
    str.CODFORM = form;
    str.UNICOD = LowestRow;
    rules.rows = readForm(files.stroka, dict::stroka::KEYUNICOD, str, form);
    dict::ContrStr cos;
    cos.CODFORM = form;
    cos.UNICODSTR = LowestRow;
    rules.rowRules = readForm(files.ContrStr, dict::ContrStr::KEYCODFORM, cos, form);
    dict::ContrTab cot;
    cot.CODFORM = form;
    cot.UNICODSTR = LowestRow;
    rules.tableRules = readForm(files.ContrTab, dict::ContrTab::KEYCODFORM, cot, form);
    dict::ContrGr con; // from (form, table 0) on
    con.CODFORM = form;
    con.UNICODSTR = LowestRow;
    rules.columnRules = readForm(files.ContrGr, dict::ContrGr::CODTAB, con, form);
    return rules;
}

} // namespace controls
