#pragma once
// The comparison code of every control rule (field SNAK of the rule tables and the comparison
// record of the inter-form rules): how a rule's target is compared with the signed sum of its
// terms, the text a rule list shows for it and the sign an error text writes.
//
// Rules that compare a sum with 0 (inter-table row and inter-form controls) read codes 1 to 5
// the same way; what the other codes do there depends on the family of the control.

#include "platform/Decimal.h"

#include <QString>

namespace controls {

enum class RuleKind { Column, Row, InterTable };

namespace CompareCode {

inline constexpr int Equal = 1;
inline constexpr int Greater = 2;
inline constexpr int GreaterOrEqual = 3;
inline constexpr int Less = 4;
inline constexpr int LessOrEqual = 5;
inline constexpr int FilledWithParts = 6; // an empty target requires empty terms
inline constexpr int NotFilled = 7;       // row rules: neither the row nor its terms filled

// True when the rule holds. Exact comparison, no tolerance. Code 7 outside row rules and any
// unknown code never fail.
inline bool holds(int code, platform::Decimal target, platform::Decimal sum, RuleKind kind)
{
    switch (code) {
    case Equal:
        return target == sum;
    case Greater:
        return target > sum;
    case GreaterOrEqual:
        return target >= sum;
    case Less:
        return target < sum;
    case LessOrEqual:
        return target <= sum;
    case FilledWithParts:
        return !target.isZero() || sum.isZero();
    case NotFilled:
        return kind != RuleKind::Row || (target.isZero() && sum.isZero());
    default:
        return true;
    }
}

// "=", ">", ">=", "<", "<=", "<>0", "не заполнять"; empty for an unknown code.
QString listText(int code);
// The sign an error text writes between target and sum: code 6 is "?" in column and
// inter-table rules and "<>0" in row rules; code 7 only occurs in row rules.
QString errorSign(int code, RuleKind kind);

// The controls that compare a sum with 0. They read codes 1 to 5 alike; code 6 ("проверка
// на 0") and every other code make the inter-table row controls list every key, whatever its
// sum, and never fail an inter-form control.
enum class ZeroFamily { InterTableRow, InterForm };

// Whether the control fails (the inter-table row controls: whether the key is listed).
bool sumWithZeroFails(int code, platform::Decimal sum, ZeroFamily family);

// The two-character sign of a code in the formula texts of those controls: "= ", "> ", ">=",
// "< ", "<=", "пр"; empty for any other code.
QString zeroSignText(int code);

} // namespace CompareCode

} // namespace controls
