/*
 * Picks cells of a form's tables and keeps two things: the list of chosen cells (QW), which may
 * span several years and forms, and a grid of the current table's rows and data columns. setYear
 * and setForm lead to loadTables, which makes the first table current and calls loadTable; that
 * rebuilds the rows and columns and calls refreshMarks, which sets each grid flag from the chosen
 * cells of the current year and form. toggle changes the flags and the cell list together.
 * sortCells, buildDynamicSeries and loadSlice rewrite the list, and each of them except loadSlice
 * renumbers NN to the 1-based position.
 */
#include "svod/DesignCells.h"

#include "entry/EntryTables.h"
#include "platform/Diagnostics.h"
#include "platform/FileError.h"
#include "platform/Messages.h"
#include "shell/SelectListTables.h"

#include <algorithm>
#include <set>
#include <tuple>

using platform::Decimal;
using shell::cutRight;

namespace svod {

namespace {

int code(Decimal d)
{
    // Codes held as Decimal become whole ints through a scale of zero.
    return int(d.toScaled(0));
}

} // namespace

QString designRowPol(const dict::stroka& row)
{
    // Each part is trimmed and then the whole, so an empty CODMKB leaves no trailing space: POL
    // "М" with CODMKB "" gives "М".
    return QString(row.POL.trimmed() + QLatin1Char(' ') + row.CODMKB.trimmed()).trimmed();
}

DesignModel::DesignModel(DesignForms& forms, int year, int form, QString formName)
    : m_forms(forms), m_year(year), m_form(form), m_formName(std::move(formName))
{
}

const dict::QST* DesignModel::table() const
{
    // Null while there is no current table, e.g. when the form has no tables and m_current is -1.
    return m_current >= 0 && m_current < int(m_tables.size()) ? &m_tables[std::size_t(m_current)] : nullptr;
}

QString DesignModel::tableText() const
{
    const dict::QST* t = table();
    // "<table code> <name>" with the name's trailing spaces cut; empty without a table.
    return t ? QString::number(code(t->CODTABL)) + QLatin1Char(' ') + cutRight(t->NAME) : QString();
}

void DesignModel::loadTables()
{
    m_tables.clear();
    m_current = -1;
    m_grid.clear();
    m_columns.clear();
    // The first table becomes current; with none, loadTable below leaves the grid empty.
    m_tables = m_forms.tables(m_year, m_form);
    if (!m_tables.empty())
        m_current = 0;
    loadTable();
}

void DesignModel::gotoTable(int index)
{
    if (index < 0 || index >= int(m_tables.size()))
        return;
    m_current = index;
    loadTable();
}

void DesignModel::loadTable()
{
    m_grid.clear();
    m_columns.clear();
    const dict::QST* t = table();
    if (!t)
        return;
    const int tableCode = code(t->CODTABL);
    // Every data column is shown, however many the table has.
    for (const dict::grafa& g : m_forms.columns(m_year, m_form, tableCode)) {
        // Only data columns are kept, codes SM+1 to SM+A: with SM 2 and A 5, codes 3 to 7 become
        // grid columns 1 to 5, so grid column k stands for code k + SM, as toggleOne stores it.
        if (g.COD <= t->SM || g.COD > t->SM + t->A)
            continue;
        DesignColumn c;
        c.COD = g.COD;
        c.NAME = g.NAME;
        c.picture = entry::columnPicture(g.FORMAT);
        // The header is "<code> <short name>" cut to 15 characters, then stripped of trailing
        // spaces.
        c.header = cutRight(QString(QString::number(g.COD) + QLatin1Char(' ') + g.NAMEL.trimmed()).left(15));
        m_columns.push_back(c);
    }
    for (const dict::stroka& s : m_forms.rows(m_year, m_form, tableCode)) {
        DesignGridRow r;
        r.CODSTR = s.CODSTR;
        r.S = cutRight(s.NAMEL);
        r.POL = designRowPol(s);
        r.UNICODSTR = s.UNICOD;
        r.NUMBER = s.NUMBER;
        // Flags start clear, one per data column; refreshMarks then sets them from the chosen
        // cells.
        r.DATA.assign(m_columns.size(), false);
        m_grid.push_back(std::move(r));
    }
    refreshMarks();
}

bool DesignModel::setYear(int year)
{
    // The same year keeps the loaded tables; an unknown year shows a message and leaves year and
    // tables as they were.
    if (year == m_year)
        return true;
    if (!m_forms.hasYear(year)) {
        platform::message(QStringLiteral("Отсутствует директория ") + QString::number(year) +
                          QStringLiteral(" с данными и форматами таблиц"));
        return false;
    }
    m_year = year;
    loadTables();
    return true;
}

void DesignModel::setForm(int form, const QString& formName)
{
    // Unlike setYear, this reloads the tables even when the form is unchanged.
    m_form = form;
    m_formName = formName;
    loadTables();
}

bool DesignModel::marked(int row, int column) const
{
    // Columns are 1-based; a row or column outside the grid counts as not marked.
    if (row < 0 || row >= int(m_grid.size()) || column < 1 ||
        column > int(m_grid[std::size_t(row)].DATA.size()))
        return false;
    return m_grid[std::size_t(row)].DATA[std::size_t(column - 1)];
}

void DesignModel::refreshMarks()
{
    for (DesignGridRow& r : m_grid)
        std::fill(r.DATA.begin(), r.DATA.end(), false);
    for (const QW& c : m_cells) {
        // Cells of other years or forms, or with a column outside this table's data columns, are
        // skipped; each remaining cell marks every grid row with its UNICODSTR.
        if (c.YEAR != m_year || c.FORMA != m_form || c.GR < 1 || c.GR > int(m_columns.size()))
            continue;
        for (DesignGridRow& r : m_grid)
            if (r.UNICODSTR == c.UNICODSTR)
                r.DATA[std::size_t(c.GR - 1)] = true;
    }
}

bool DesignModel::toggle(int row, int column)
{
    const dict::QST* t = table();
    // Row and column must lie in the grid, and the column also within DesignValueColumns;
    // otherwise nothing changes and false is returned.
    if (!t || row < 0 || row >= int(m_grid.size()) || column < 1 || column > int(m_columns.size()) ||
        column > DesignValueColumns)
        return false;
    switch (m_mode) {
    case MarkMode::Cell:
        toggleOne(row, column);
        break;
    case MarkMode::Row: {
        // A row toggle flips the columns up to the smallest of A, the grid's column count and
        // DesignValueColumns one by one, so marked cells of the row become unmarked and the others
        // marked.
        const int last = std::min({t->A, int(m_columns.size()), DesignValueColumns});
        for (int k = 1; k <= last; ++k)
            toggleOne(row, k);
        break;
    }
    case MarkMode::Column:
        for (int r = 0; r < int(m_grid.size()); ++r)
            toggleOne(r, column);
        break;
    }
    renumber();
    return true;
}

void DesignModel::toggleOne(int row, int column)
{
    DesignGridRow& r = m_grid[std::size_t(row)];
    const std::size_t k = std::size_t(column - 1);
    // Unmarking removes every chosen cell that matches this year, form, row and column, not just
    // one.
    if (r.DATA[k]) {
        r.DATA[k] = false;
        std::erase_if(m_cells, [&](const QW& c) { return c.sameCell(m_year, m_form, r.UNICODSTR, column); });
        return;
    }
    r.DATA[k] = true;
    const dict::QST& t = *table();
    QW c;
    c.YEAR = m_year;
    c.FORMA = m_form;
    c.CODTABL = code(t.CODTABL);
    c.NUMBER = r.NUMBER;
    c.CODSTR = r.CODSTR;
    c.UNICODSTR = r.UNICODSTR;
    // Stores the form's column code: with SM 2, grid column 1 is code 3.
    c.CODGR = column + t.SM;
    c.NAMESTR = r.S;
    c.POL = r.POL;
    c.NAMEGR = m_columns[k].NAME;
    c.GR = column;
    c.FORMATGR = m_columns[k].picture;
    m_cells.push_back(c);
}

void DesignModel::renumber()
{
    // NN is the 1-based place in the list, e.g. three cells get 1, 2, 3.
    for (std::size_t i = 0; i < m_cells.size(); ++i)
        m_cells[i].NN = int(i) + 1;
}

void DesignModel::sortCells(int column)
{
    const auto by = [&](auto key) {
        // The sort is stable, so cells equal on the key keep their order; tuple keys compare field
        // by field.
        std::stable_sort(m_cells.begin(), m_cells.end(),
                         [&](const QW& a, const QW& b) { return key(a) < key(b); });
    };
    switch (column) {
    case 2:
        by([](const QW& c) { return c.YEAR; });
        break;
    case 3:
        by([](const QW& c) { return c.FORMA; });
        break;
    case 4:
        by([](const QW& c) { return c.CODTABL; });
        break;
    case 5:
        by([](const QW& c) { return std::make_tuple(c.FORMA, c.CODTABL, c.NUMBER, c.CODGR, c.YEAR); });
        break;
    case 6:
        by([](const QW& c) { return std::make_tuple(c.FORMA, c.CODTABL, c.CODSTR, c.CODGR, c.YEAR); });
        break;
    case 7:
        by([](const QW& c) { return std::make_tuple(c.FORMA, c.CODGR, c.NUMBER, c.YEAR); });
        break;
    case 8:
        by([](const QW& c) { return std::make_tuple(c.FORMA, c.UNICODSTR, c.CODGR, c.YEAR); });
        break;
    case 9:
        by([](const QW& c) { return c.NAMESTR; });
        break;
    case 10:
        by([](const QW& c) { return c.POL; });
        break;
    case 11:
        by([](const QW& c) { return c.NAMEGR; });
        break;
    // Any other column leaves the order as it is, but the cells are still renumbered.
    default:
        break;
    }
    renumber();
}

void DesignModel::clearCells()
{
    m_cells.clear();
    // An empty list turns m_seriesEnabled back on.
    m_seriesEnabled = true;
    refreshMarks();
}

int DesignModel::findRow(int from, const QString& text) const
{
    // Trailing spaces of the text are cut and an empty text finds nothing; the search is a
    // case-sensitive substring match on the short row name from `from` onward, with a negative
    // start taken as 0, so the last found row plus one gives the next match.
    const QString wanted = cutRight(text);
    if (wanted.isEmpty())
        return -1;
    for (int r = std::max(from, 0); r < int(m_grid.size()); ++r)
        if (m_grid[std::size_t(r)].S.contains(wanted, Qt::CaseSensitive))
            return r;
    return -1;
}

// Fills a cell's table, row and column fields from the descriptions of its own year and form. It
// returns false when the year's descriptions cannot be read or the row is not found; the column
// fields set in the first branch stay filled even then.
bool DesignModel::describe(QW& cell, bool takeNumber)
{
    if (!cell.hasValueColumn()) {
        // GR + SM would name a descriptive column or none: the list shows the column as
        // stored, whether or not the row is there.
        cell.CODGR = cell.GR;
        cell.NAMEGR = QStringLiteral("графа ") + QString::number(cell.GR) + QStringLiteral(": ") +
                      outsideColumnReason();
        cell.FORMATGR.clear();
    }
    std::optional<dict::stroka> row;
    try {
        row = m_forms.row(cell.YEAR, cell.FORMA, cell.UNICODSTR);
    } catch (const platform::FileError&) {
        return false; // the year's descriptions cannot be read: as a row that is not there
    }
    if (!row)
        return false;
    cell.CODTABL = code(row->CODTABL);
    cell.CODSTR = row->CODSTR;
    if (takeNumber)
        cell.NUMBER = row->NUMBER;
    // The full row name is stored here, while the grid shows the short one.
    cell.NAMESTR = cutRight(row->NAME);
    cell.POL = designRowPol(*row);
    if (!cell.hasValueColumn())
        return true;
    // Without the table the column fields stay as they came in, and the result is still true.
    if (const auto t = m_forms.table(cell.YEAR, cell.FORMA, cell.CODTABL)) {
        const int gra = cell.GR + t->SM;
        if (const auto g = m_forms.column(cell.YEAR, cell.FORMA, cell.CODTABL, gra)) {
            cell.CODGR = g->COD;
            cell.NAMEGR = g->NAME;
            cell.FORMATGR = entry::columnPicture(g->FORMAT);
        } else {
            cell.NAMEGR = QStringLiteral("???") + QString::number(gra);
        }
    }
    return true;
}

void DesignModel::buildDynamicSeries(int& year1)
{
    if (m_cells.empty()) {
        platform::message(QStringLiteral("Выберите ячейку (Двойной щелчок мыши)"));
        return;
    }
    // A start year before FirstSeriesYear is raised to it, and the caller's variable gets the new
    // value.
    if (year1 < FirstSeriesYear) {
        platform::message(QStringLiteral("Данных за ") + QString::number(year1) + QStringLiteral("год нет"));
        year1 = FirstSeriesYear;
    }
    // A start year after the current year changes nothing, and the chosen cells stay.
    if (m_year < year1) {
        platform::message(QStringLiteral("Неверно указан год"));
        return;
    }
    // The same cell of several years is one cell of the series.
    struct QD
    {
        int FORMA, UNICODSTR, GR, NUMBER;
    };
    std::vector<QD> qd;
    std::set<std::tuple<int, int, int>> seen;
    // Cells are merged by form, row and column, with the year dropped; the first of each keeps its
    // NUMBER.
    for (const QW& c : m_cells)
        if (seen.insert({c.FORMA, c.UNICODSTR, c.GR}).second)
            qd.push_back({c.FORMA, c.UNICODSTR, c.GR, c.NUMBER});
    m_cells.clear();
    platform::Diagnostics missing;
    // The list is rebuilt year by year from year1 to the current year, each year holding every
    // merged cell whose row it has; a year without data is listed in the message and skipped. Two
    // merged cells over three years give at most six cells, numbered 1 to 6.
    for (int y = year1; y <= m_year; ++y) {
        if (!m_forms.hasYear(y)) {
            missing.add(QStringLiteral("Данных за ") + QString::number(y) + QStringLiteral("год нет"));
            continue;
        }
        for (const QD& d : qd) {
            QW c;
            c.YEAR = y;
            c.FORMA = d.FORMA;
            c.UNICODSTR = d.UNICODSTR;
            c.GR = d.GR;
            c.NUMBER = d.NUMBER;
            if (describe(c, false))
                m_cells.push_back(c);
        }
    }
    renumber();
    // m_seriesEnabled stays off until clearCells sets it again.
    m_seriesEnabled = false;
    refreshMarks();
    platform::showDiagnostics(missing, QString(), platform::Icon::Information);
}

void DesignModel::loadSlice(const std::vector<dict::Rasres>& records, int number)
{
    // The slice replaces the list; each record keeps its own NN, and nothing is renumbered.
    m_cells.clear();
    for (const dict::Rasres& r : records) {
        QW c;
        c.NN = r.NN;
        c.YEAR = r.YEAR;
        c.FORMA = code(r.FORMA);
        c.UNICODSTR = r.UNICODSTR;
        c.GR = r.GR;
        // The result is ignored, so a record whose row is not found is still listed with the
        // fields it has.
        describe(c, true);
        m_cells.push_back(c);
    }
    m_slice = number;
    refreshMarks();
}

} // namespace svod
