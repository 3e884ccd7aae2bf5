#pragma once
// The resolved rules of one form, shared by the plan builder and the engine.

#include "controls/ControlEngine.h"

#include <QHash>
#include <QStringList>
#include <cstdint>

namespace controls {

struct ControlPlan::Data
{
    struct Table
    {
        platform::Decimal code;
        int offset = 0;  // `TAB:SM`
        int columns = 0; // `TAB:A`
    };
    // `stroka` of a row id.
    struct Row
    {
        platform::Decimal table;
        QString code;
        QString shown; // the code without trailing blanks, as a column rule's error names it
    };
    // Where an inter-table term is read: a position, or the message that makes the rule unusable.
    struct Place
    {
        int position = 0;
        QString fault;
    };

    struct RowRule
    {
        QString number, code;
        int snak = 0;
        platform::Decimal table;
        int offset = 0;
        int first = 1, last = 0; // positions evaluated, each by itself
        int targetRow = 0;
        QString targetCode;
        int termBegin = 0, termEnd = 0; // into rowTerms
        QString terms;                  // the terms as the error text lists them
        QStringList messages;           // not empty: the rule is skipped with these
    };
    struct TableTerm
    {
        int row = 0;       // row id
        int signedRow = 0; // as the rule holds it
        bool negative = false;
        int column = 0;          // absolute, in the term row's table
        bool described = false;  // the row is in `stroka`
        platform::Decimal table; // its table there
        Place place;             // resolved against that table
    };
    struct TableRule
    {
        QString number, code;
        int snak = 0;
        platform::Decimal table;
        int targetRow = 0;
        int column = 0, position = 0;
        QString targetCode;
        std::vector<TableTerm> terms;
        QString termsText;
        QStringList messages;
    };
    struct ColumnRule
    {
        QString number, code;
        int snak = 0;
        platform::Decimal table;
        int rowId = 0;
        int column = 0, position = 0;
        std::vector<int> positions;         // of the terms; negative = subtracted
        std::vector<int> added, subtracted; // the same as indexes into a row's values
        QString terms;
        QString fault; // not empty: a column outside the row, the rule is skipped
    };
    // The column rules of one table, as list indexes.
    struct ColumnGroup
    {
        std::vector<int> everyRow;
        QHash<int, std::vector<int>> byRow;
    };

    platform::Decimal form;
    std::vector<Table> tables;
    QHash<std::int64_t, int> tableIndex; // table code -> first entry of `tables`
    QHash<int, Row> rows;
    std::vector<RowRule> rowRules;
    std::vector<int> rowTerms; // signed row ids
    std::vector<TableRule> tableRules;
    std::vector<ColumnRule> columnRules;
    QStringList columnMessages; // the list's rule-data messages, shown every run
    QHash<std::int64_t, ColumnGroup> columnGroups;

    const Table* table(platform::Decimal code) const
    {
        const auto it = tableIndex.constFind(code.raw());
        return it == tableIndex.constEnd() ? nullptr : &tables[size_t(*it)];
    }
    const Row* row(int id) const
    {
        const auto it = rows.constFind(id);
        return it == rows.constEnd() ? nullptr : &*it;
    }
    Place place(platform::Decimal table, int column, const QString& number) const;
    QString missingTable(platform::Decimal table) const;     // a target row's table
    QString missingTableTerm(platform::Decimal table) const; // an inter-table term's table
};

} // namespace controls
