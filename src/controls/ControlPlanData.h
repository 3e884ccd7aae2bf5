#pragma once
// The resolved rules of one form, shared by the plan builder and the engine.

#include "controls/ControlEngine.h"
#include "controls/ControlTexts.h"

#include <QHash>
#include <QStringList>
#include <cstdint>

namespace controls {

struct ControlPlan::Data
{
    struct Table
    {
        platform::Decimal code;
        int offset = 0;   // `TAB:SM`
        int columns = 0;  // `TAB:A`
        int listFrom = 0; // the row-rule errors of its columns are listed from here, by column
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
        int listFrom = 0;        // its table's: position p is listed at listFrom + p - 1
        int targetRow = 0;
        QString targetCode;
        int termBegin = 0, termEnd = 0;  // into rowTerms
        ControlTexts::RowRuleParts text; // of its error texts, the terms listed
        QStringList messages;            // not empty: the rule is skipped with these
    };
    // Kept small: a run reads every term of every rule.
    struct TableTerm
    {
        int row = 0;       // row id
        int signedRow = 0; // as the rule holds it
        int column = 0;    // absolute, in the term row's table
        int position = 0;  // resolved against that table
        int fault = -1;    // else the place's fault, in the rule's `faults`
        bool negative = false;
        bool described = false;  // the row is in `stroka`
        platform::Decimal table; // its table there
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
        QStringList faults;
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
        ControlTexts::ColumnRuleParts text; // of its error texts, the terms listed
        QString fault;                      // not empty: a column outside the row, the rule is skipped
    };
    // What the plain sum of a column rule reads, apart from the rule, so that a run over many
    // rows reads little: its terms as indexes into a row's values in `columnTerms`, the added
    // from `begin`, the subtracted from `middle` to `end`.
    struct ColumnSum
    {
        bool plain = false; // no fault; else it has no terms here
        int snak = 0;
        int position = 0;
        int begin = 0, middle = 0, end = 0;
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
    int listPlaces = 0;                  // of row-rule errors: the columns of every table, the tables by code
    QHash<int, Row> rows;
    std::vector<RowRule> rowRules;
    std::vector<int> rowTerms; // signed row ids
    std::vector<TableRule> tableRules;
    std::vector<ColumnRule> columnRules;
    std::vector<ColumnSum> columnSums; // one a column rule
    std::vector<int> columnTerms;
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
