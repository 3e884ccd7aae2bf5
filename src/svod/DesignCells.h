#pragma once
// The report designer's cells (`DesignReport` without its window): the tables of the form,
// the grid of the current table with its marks, the chosen cells and what changes them —
// marking (`ToggleDesignCell`), sorting, the row search (`FindDesignRow`), the dynamic
// series over years, and loading a saved slice.
//
// Invariant: a cell occurs at most once in the list, and the grid's marks show exactly the
// cells of the designer's year, form and current table.

#include "data/Auxiliary.h"
#include "svod/DesignForms.h"
#include "svod/DesignTypes.h"

#include <QString>
#include <vector>

namespace svod {

// What a double click on the grid toggles (`?OPTIONOTM`).
enum class MarkMode { Cell = 1, Row = 2, Column = 3 };

// The first year the dynamic series may start in; the start year the window offers.
inline constexpr int FirstSeriesYear = 1994;
inline constexpr int DefaultSeriesYear = 1996;

class DesignModel
{
public:
    DesignModel(DesignForms& forms, int year, int form, QString formName);

    DesignForms& forms() { return m_forms; }
    int year() const { return m_year; }
    int form() const { return m_form; }
    const QString& formName() const { return m_formName; }

    // The tables of the form and the grid of the current one (`LoadDesignTables`): the
    // first table becomes current. Throws platform::FileError; the grid is then empty.
    void loadTables();
    const dict::FormTables& tables() const { return m_tables; }
    int currentTable() const { return m_current; } // -1: the form has no tables
    const dict::QST* table() const;
    void gotoTable(int index); // `GotoDesignTable`; an index outside the list is ignored
    // "<code> <name>" of the current table (`?TEXT1`).
    QString tableText() const;

    // Another form or year keeps the chosen cells; only the grid changes. A year without a
    // folder is refused with a message (false). Both reload the tables (FileError).
    bool setYear(int year);
    void setForm(int form, const QString& formName);

    const std::vector<DesignGridRow>& grid() const { return m_grid; }
    const std::vector<DesignColumn>& columns() const { return m_columns; }
    bool marked(int row, int column) const; // column 1-based

    MarkMode markMode() const { return m_mode; }
    void setMarkMode(MarkMode mode) { m_mode = mode; }
    // A double click on grid row `row` (0-based) and data column `column` (1-based), by the
    // mark mode. False (nothing changed) without a row or outside the stored columns.
    bool toggle(int row, int column);

    const DesignCells& cells() const { return m_cells; }
    void renumber();            // NN := 1, 2, ...
    void sortCells(int column); // by the cell list's column 1..11, then renumbered
    void clearCells();          // "Сброс выборки"; the series is offered again

    // The first row from `from` on (that row included) whose short name contains `text`
    // (clipped, case-sensitive); -1 when none.
    int findRow(int from, const QString& text) const;

    // `BuildDynamicSeries` from `year1` to the designer's year; messages as the designer
    // gives them. The start year is raised to the first series year when below it.
    void buildDynamicSeries(int& year1);
    bool seriesEnabled() const { return m_seriesEnabled; }

    // `LoadRasres`: the cells of a saved slice, in the order they were stored.
    void loadSlice(const std::vector<dict::Rasres>& records, int number);
    int sliceNumber() const { return m_slice; }
    void setSliceNumber(int number) { m_slice = number; }

private:
    void loadTable();
    void refreshMarks();
    void toggleOne(int row, int column);
    // Names a cell from the form descriptions of its year: row and column; false when the
    // row is not there.
    bool describe(QW& cell, bool takeNumber);

    DesignForms& m_forms;
    int m_year;
    int m_form;
    QString m_formName;
    dict::FormTables m_tables;
    int m_current = -1;
    std::vector<DesignGridRow> m_grid;
    std::vector<DesignColumn> m_columns;
    DesignCells m_cells;
    MarkMode m_mode = MarkMode::Cell;
    bool m_seriesEnabled = true;
    int m_slice = 0;
};

// The row's sex mark and diagnosis codes as the grid and the cells show them.
QString designRowPol(const dict::stroka& row);

} // namespace svod
