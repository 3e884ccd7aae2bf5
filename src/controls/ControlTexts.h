#pragma once
// Error codes and full texts of failed intra-form rules. Numbers are written in their plain
// form; "с" before a row code is Cyrillic, the term prefix "c" of row rules and the code
// prefix of row rules are Latin.

#include "platform/Decimal.h"

#include <QString>
#include <vector>

namespace controls {

namespace ControlTexts {

inline constexpr int TextLength = 1000;    // the full text field
inline constexpr int ColumnTermsCut = 250; // column rules: from the first "г" on
inline constexpr int TableHeadCut = 30;    // inter-table rules: the head up to the sign

QString columnRuleCode(int number);           // "гр" + number
QString rowRuleCode(const QString& number);   // "c" + number left-aligned in exactly 4
QString tableRuleCode(const QString& number); // "мт" + number left-aligned in exactly 4

QString targetRowCode(const QString& code); // first 5 characters, trailing blanks removed

// A term of a text: its row code (row and inter-table rules), table and column.
struct Term
{
    bool negative = false;
    QString rowCode;
    platform::Decimal table;
    int column = 0;
};

// "г5+г6-г7": the columns of a column rule's terms, signed.
QString columnTerms(const std::vector<int>& columns);
// "c2.0+3.0-4.0", or "c2.0,3.0" for code 7.
QString rowTerms(const std::vector<Term>& terms, bool notFilled);
// "т1000с1г4+с2г4-т2000с1г3": the table only where it changes.
QString tableTerms(const std::vector<Term>& terms);

struct Values
{
    platform::Decimal target;
    platform::Decimal sum;
    int code = 0;
};

// "т1000с1.1 г4(10)=(12)г5+г6-г7"
QString columnRuleText(platform::Decimal table, const QString& rowCode, int column, const Values& v,
                       const QString& terms);
// "т1000г4с1.0(10)>=(12)c2.0+3.0", or "не заполнять т1000г4с1.0(10);(12)c2.0,3.0"
QString rowRuleText(platform::Decimal table, int column, const QString& rowCode, const Values& v,
                    const QString& terms);
// "т1000с1г4 (10)=" cut at 30, then "(12)" and the terms.
QString tableRuleText(platform::Decimal table, const QString& rowCode, int column, const Values& v,
                      const QString& terms);

// The texts of row and column rules put together from the parts that stay the same from one
// failure of a rule to the next, made once: a run writes thousands of them.
struct RowRuleParts
{
    QString head;  // "т1000г", or "не заполнять т1000г"
    QString row;   // "с1.0("
    QString sign;  // ")>=(", or ");(" for code 7
    QString terms; // ")c2.0+3.0"
};
RowRuleParts rowRuleParts(platform::Decimal table, const QString& rowCode, int code, const QString& terms);
QString rowRuleText(const RowRuleParts& parts, int column, platform::Decimal target, platform::Decimal sum);

struct ColumnRuleParts
{
    QString column; // "г4("
    QString sign;   // ")=("
    QString terms;  // ")г5+г6-г7"
};
ColumnRuleParts columnRuleParts(int column, int code, const QString& terms);
// "т1000с1.1 ": how the texts of every column rule failed in the row begin.
QString columnRowHead(platform::Decimal table, const QString& rowCode);
QString columnRuleText(const QString& rowHead, const ColumnRuleParts& parts, platform::Decimal target,
                       platform::Decimal sum);

} // namespace ControlTexts

} // namespace controls
