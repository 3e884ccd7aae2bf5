#pragma once
// The comparison code of every control rule (field SNAK of the rule tables and the comparison
// record of the inter-form rules): how a rule's target is compared with the signed sum of its
// terms, the text a rule list shows for it and the sign an error text writes.
//
// Rules that compare a sum with 0 (inter-table row and inter-form controls) read codes 1 to 5
// the same way for every kind; codes 6 and 7 mean something of their own there, so each of
// those controls passes its own reading of them.

#include "platform/Decimal.h"

#include <QString>
#include <optional>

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

// A sum compared with 0: whether the control fails, for codes 1 to 5; std::nullopt for codes 6
// and 7, whose reading belongs to the caller; false (never fails) for any other code.
std::optional<bool> sumWithZeroFails(int code, platform::Decimal sum);
// The same with the caller's reading of codes 6 and 7.
using ZeroPolicy = bool (*)(int code, platform::Decimal sum);
bool sumWithZeroFails(int code, platform::Decimal sum, ZeroPolicy policy);

} // namespace CompareCode
