/*
 * Reads one form's descriptions from a year's files. readFormTables lists the form's tables, and
 * readTableLayout builds, for one table, the grid rows, the data columns, the on-entry column
 * rules and the calculations. Each scan goes through scanFrom, which positions a table file at a
 * key built from the form and table and reads forward while records still belong to them. RowsById
 * keeps the row file open so the rule and calculation steps can look rows up by id.
 * loadTableLayout is the window variant that shows a file error and returns an empty layout
 * instead of throwing.
 */
#include "entry/EntryTables.h"

#include "entry/EntryChecks.h"
#include "platform/ErrorReporter.h"
#include "platform/Table.h"

#include <QDir>
#include <algorithm>
#include <limits>

using namespace platform;

namespace entry {

namespace {

// The records of a table file from `from` on in the order of `key`, while `match` holds, as
// one state of the file. The entry only reads the year's descriptions: a missing file is
// its error, never an empty form.
template <class R, class Match>
std::vector<R> scanFrom(const QString& path, int key, const R& from, Match match)
{
    // The Opened and Snapshot guards live until return, so the file stays open and the loop sees
    // one state of it. The scan stops at the first record that fails match, so it depends on the
    // key order keeping a table's records together; a start key past them all yields an empty
    // vector.
    Table<R> t(path);
    const Opened open(t, Access::Read);
    const Snapshot one(t);
    t.setKeyFrom(key, from);
    std::vector<R> out;
    R r;
    while (t.next(r) && match(r))
        out.push_back(r);
    return out;
}

std::vector<dict::stroka> tableRows(const YearFiles& files, int form, Decimal table)
{
    dict::stroka k;
    k.CODFORM = form;
    k.CODTABL = table;
    // The lowest short row number makes the key fall before every row of this table, so the scan
    // begins at its first row.
    k.NUMBER = std::numeric_limits<short>::min();
    return scanFrom(files.PATHSTROKA, dict::stroka::STRNUM, k,
                    [&](const dict::stroka& s) { return s.CODFORM == Decimal(form) && s.CODTABL == table; });
}

void fillRows(TableLayout& L, const std::vector<dict::stroka>& rows)
{
    for (const dict::stroka& s : rows) {
        QT q;
        // Texts are cut to the widths the grid and the rows window use: 9 characters for the grid
        // code, 10 for the list code, and 30 for the list name and the sex/ICD column.
        q.CODSTR = s.CODSTR.left(9);
        q.S = s.NAME;
        // Joins the sex mark and the ICD codes with a space, then trims again so an empty sex mark
        // leaves no leading space. For example, POL "M " and CODMKB "A01" give "M A01", and a
        // blank POL with "A01" gives "A01".
        q.POL = QString(s.POL.trimmed() + QLatin1Char(' ') + s.CODMKB).trimmed().left(30);
        q.UNICODSTR = s.UNICOD;
        q.NUMBER = s.NUMBER;
        L.rows.push_back(q);
        L.list.push_back(QS{s.CODSTR.left(10), s.NAMEL.left(30), s.NUMBER, s.UNICOD});
    }
    // The three vectors are sorted by NUMBER separately but stably, so rows, source and list line
    // up index for index, and rows with equal numbers keep the file's order in each.
    std::stable_sort(L.rows.begin(), L.rows.end(),
                     [](const QT& a, const QT& b) { return a.NUMBER < b.NUMBER; });
    L.source = rows;
    std::stable_sort(L.source.begin(), L.source.end(),
                     [](const dict::stroka& a, const dict::stroka& b) { return a.NUMBER < b.NUMBER; });
    std::stable_sort(L.list.begin(), L.list.end(),
                     [](const QS& a, const QS& b) { return a.NUMBER < b.NUMBER; });
}

void fillColumns(TableLayout& L, const YearFiles& files, int form, const dict::QST& table)
{
    dict::grafa k;
    k.CODFORM = form;
    k.CODTABL = table.CODTABL;
    k.COD = 0;
    L.grafa = scanFrom(files.PATHGRAFA, dict::grafa::GRA1, k, [&](const dict::grafa& g) {
        return g.CODFORM == Decimal(form) && g.CODTABL == table.CODTABL;
    });
    // Only columns numbered after the SM descriptive ones, up to A data columns capped at
    // GridColumns, become grid columns. For example, SM 3 and A 40 take COD 4 through 38, while
    // grafa keeps every column of the table.
    const int last = table.SM + std::min(table.A, GridColumns);
    for (const dict::grafa& g : L.grafa)
        if (g.COD > table.SM && g.COD <= last)
            L.columns.push_back(GridColumn{g.NAME, g.COD, columnPicture(g.FORMAT), g.NAMEL.left(15)});
}

// Rows of the form by row id, read once for the rules of the table.
class RowsById
{
public:
    // The row file stays open for the object's lifetime; each call looks up one row of this form
    // by its id and gives nullopt when there is none.
    RowsById(const YearFiles& files, int form)
        : m_t(files.PATHSTROKA), m_open(m_t, Access::Read), m_form(form)
    {
    }
    std::optional<dict::stroka> operator()(int id)
    {
        dict::stroka s;
        s.CODFORM = m_form;
        s.UNICOD = id;
        if (!m_t.get(dict::stroka::KEYUNICOD, s))
            return std::nullopt;
        return s;
    }

private:
    Table<dict::stroka> m_t;
    Opened m_open;
    int m_form;
};

std::vector<dict::ContrGr> columnRulesOfTable(const YearFiles& files, int form, Decimal table)
{
    dict::ContrGr k;
    k.CODFORM = form;
    k.CODTABL = table;
    // The start key falls before every rule of the table, as in tableRows.
    k.UNICODSTR = std::numeric_limits<short>::min();
    return scanFrom(files.PATHCONTRGR, dict::ContrGr::CODTAB, k,
                    [&](const dict::ContrGr& r) { return r.CODFORM == Decimal(form) && r.CODTABL == table; });
}

ResolvedRash calculationsOf(const YearFiles& files, int form, const dict::QST& table, RowsById& rows)
{
    // The table code is rounded to a whole number for the Rash.txt lookup. When there are no lines
    // for this form and table, the result is empty and the rule files are never opened.
    const int code = int(table.CODTABL.toScaled(0));
    const auto lines = readRashFile(QDir(files.folder).filePath(QStringLiteral("Rash.txt")), form, code);
    if (lines.empty())
        return {};
    Table<dict::ContrGr> gr(files.PATHCONTRGR);
    const Opened grOpen(gr, Access::Read);
    Table<dict::ContrStr> st(files.PATHCONTRSTR);
    const Opened stOpen(st, Access::Read);
    RashSources src;
    // The lambdas capture the open files and rows by reference, so they are valid only while
    // resolveRash runs, before the guards close the files.
    src.columnRule = [&](int id) -> std::optional<dict::ContrGr> {
        dict::ContrGr r;
        r.UNICOD = id;
        return gr.get(dict::ContrGr::KEYUNICOD, r) ? std::optional(r) : std::nullopt;
    };
    src.rowRule = [&](int id) -> std::optional<dict::ContrStr> {
        dict::ContrStr r;
        r.UNICOD = id;
        return st.get(dict::ContrStr::KEYUNICOD, r) ? std::optional(r) : std::nullopt;
    };
    src.row = [&](int id) { return rows(id); };
    return resolveRash(lines, code, table.SM, src);
}

} // namespace

QString descriptiveText(const dict::stroka& row, int kind)
{
    switch (kind) {
    case 1:
        return row.NAME;
    case 2:
        return row.CODSTR;
    case 3:
        return row.CODMKB;
    case 4:
        return row.POL;
    default:
        return QString();
    }
}

QString columnPicture(const QString& format)
{
    // A blank or all-space format falls back to the default picture; otherwise the format is used
    // trimmed.
    return format.trimmed().isEmpty() ? QStringLiteral("@n_12") : format.trimmed();
}

dict::FormTables readFormTables(const YearFiles& files, int form)
{
    dict::tabl k;
    k.CODFORM = form;
    // A low table code in the start key puts the scan at the form's first table; it stops at the
    // first record of another form.
    k.CODTABL = Decimal::fromInt(-99999);
    dict::FormTables tables;
    for (const dict::tabl& t : scanFrom(files.PATHTABL, dict::tabl::TAB1, k,
                                        [&](const dict::tabl& r) { return r.CODFORM == Decimal(form); })) {
        dict::QST q;
        q.CODTABL = t.CODTABL;
        q.NAME = t.NAME;
        q.SM = int(t.SM.toScaled(0));
        q.A = int(t.A.toScaled(0));
        q.TYPE = t.TYPE;
        q.UNICODT = t.UNICODT;
        // A NAMEL holding '*' anywhere gives an empty XLS; otherwise XLS is its first 15
        // characters, trimmed.
        q.XLS = t.NAMEL.contains(QLatin1Char('*')) ? QString() : t.NAMEL.left(15).trimmed();
        tables.push_back(q);
    }
    // The tables are sorted by code after the scan, stably, so equal codes keep file order.
    std::stable_sort(tables.begin(), tables.end(),
                     [](const dict::QST& a, const dict::QST& b) { return a.CODTABL < b.CODTABL; });
    return tables;
}

TableLayout readTableLayout(const YearFiles& files, int form, const dict::QST& table)
{
    TableLayout L;
    // The parts are read in turn, and one RowsById opened here serves both the column rules and
    // the calculations.
    fillRows(L, tableRows(files, form, table.CODTABL));
    fillColumns(L, files, form, table);
    RowsById rows(files, form);
    L.rules = columnRulesOf(columnRulesOfTable(files, form, table.CODTABL), table.CODTABL,
                            [&](int id) { return rows(id); });
    L.rash = calculationsOf(files, form, table, rows);
    return L;
}

TableLayout loadTableLayout(const YearFiles& files, int form, const dict::QST& table)
{
    // Only FileError is caught and shown; any other exception still leaves the function.
    try {
        return readTableLayout(files, form, table);
    } catch (const FileError& e) {
        reportFileError(e);
    }
    return TableLayout();
}

} // namespace entry
