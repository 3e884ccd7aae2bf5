#pragma once
// The on-entry column checks of a table: the column rules of the form (`ContrGr`) that the
// current table's rows must keep. A failed rule marks the row and warns; it never refuses
// the row. Sums are decimal with 3 places.

#include "data/Reports.h"
#include "data/Rules.h"
#include "entry/EntryTypes.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace entry {

// The rules of the table as the checks use them: a rule of a row (`CON:UNICODSTR`) takes
// that row's code, and is dropped when the row is missing or lies in another table.
std::vector<QC> columnRulesOf(const std::vector<dict::ContrGr>& rules, platform::Decimal table,
                              const std::function<std::optional<dict::stroka>(int)>& row);

// Whether a rule applies to a row: its row code equals the row's, or is blank or reads as 0.
bool ruleAppliesTo(const QC& rule, const QString& rowCode);

// The sign of a compare code, "=" for 1 .. "<=" for 5; empty for the others.
QString compareSign(int code);

struct RowCheck
{
    bool failed = false;
    QString message;              // the failures, "|гр..." each, cut to 70 characters
    std::map<int, QString> marks; // data-column index -> "?" (term) or "?" + sign + sum (target)
    QString text() const { return QStringLiteral("Не выполнено условие|") + message; }
};

// The rule-data errors of the table's rules with offset `sm`: a target or term column that is
// not a data column of the grid ("Исправьте номер графы в графовом контроле" + the rule's
// number, once per rule). Such a term is left out of the sum, such a target not checked.
QStringList ruleDataProblems(const std::vector<QC>& rules, int sm);

// Checks one grid row of a table with offset `sm` and `a` data columns. In silent mode the
// check stops at the first failure. A term or target that is not a data column (see
// ruleDataProblems) is left out.
RowCheck checkRow(const QT& row, const std::vector<QC>& rules, int sm, int a, bool silent);

} // namespace entry
