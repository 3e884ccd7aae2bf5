#pragma once
// The form descriptions the designer reads: the tables of a form, the rows and data columns
// of a table, one row by its unique number, of any year. A form of a year is read once
// and kept for the designer's life.

#include "data/Report.h"
#include "data/Reports.h"

#include <QString>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace svod {

class DesignForms
{
public:
    explicit DesignForms(QString programFolder);

    const QString& programFolder() const { return m_programFolder; }
    // Whether the year has a folder beside the program.
    bool hasYear(int year) const;

    // Throw platform::FileError when a file of the year cannot be read.
    // The tables of the form (`tabl`), sorted by code.
    const dict::FormTables& tables(int year, int form);
    // The rows of a table in the order of `STR:NUMBER`.
    std::vector<dict::stroka> rows(int year, int form, int table);
    // The columns of a table in the order of `GRA:COD`.
    std::vector<dict::grafa> columns(int year, int form, int table);
    std::optional<dict::stroka> row(int year, int form, int unicod);
    std::optional<dict::QST> table(int year, int form, int table);
    std::optional<dict::grafa> column(int year, int form, int table, int code);

private:
    struct Form
    {
        dict::FormTables tables;
        std::vector<dict::stroka> rows;   // by table, then number
        std::vector<dict::grafa> columns; // by table, then code
        std::map<int, std::size_t> byUnicod;
    };
    Form& form(int year, int form);

    QString m_programFolder;
    std::map<std::pair<int, int>, Form> m_forms;
};

} // namespace svod
