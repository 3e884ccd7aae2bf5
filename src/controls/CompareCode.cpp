/*
 * Turns comparison codes into the texts a rule list and an error text show, and decides whether a
 * control that compares a sum with 0 fails. errorSign falls back to listText except for codes 6
 * and 7 outside row rules.
 */
#include "controls/CompareCode.h"

namespace controls {

namespace CompareCode {

QString listText(int code)
{
    switch (code) {
    case Equal:
        return QStringLiteral("=");
    case Greater:
        return QStringLiteral(">");
    case GreaterOrEqual:
        return QStringLiteral(">=");
    case Less:
        return QStringLiteral("<");
    case LessOrEqual:
        return QStringLiteral("<=");
    case FilledWithParts:
        return QStringLiteral("<>0");
    case NotFilled:
        return QStringLiteral("не заполнять");
    default:
        return {};
    }
}

QString errorSign(int code, RuleKind kind)
{
    if (code == FilledWithParts && kind != RuleKind::Row)
        return QStringLiteral("?");
    // Code 7 gets no sign outside row rules, since holds never fails it there.
    if (code == NotFilled && kind != RuleKind::Row)
        return {};
    return listText(code);
}

bool sumWithZeroFails(int code, platform::Decimal sum, ZeroFamily family)
{
    const platform::Decimal zero;
    switch (code) {
    case Equal:
        // Each case reads as "the rule's target compares with 0". Code 2 fails for a sum of 0 or
        // less, so a sum of 0 fails and 0.01 holds.
        return sum != zero;
    case Greater:
        return sum <= zero;
    case GreaterOrEqual:
        return sum < zero;
    case Less:
        return sum >= zero;
    case LessOrEqual:
        return sum > zero;
    default:
        // For code 6, code 7 or an unknown code, an inter-table row control always lists the key
        // and an inter-form control never fails.
        return family == ZeroFamily::InterTableRow;
    }
}

QString zeroSignText(int code)
{
    switch (code) {
    case Equal:
        return QStringLiteral("= ");
    case Greater:
        return QStringLiteral("> ");
    case GreaterOrEqual:
        return QStringLiteral(">=");
    case Less:
        return QStringLiteral("< ");
    case LessOrEqual:
        return QStringLiteral("<=");
    case FilledWithParts:
        return QStringLiteral("пр"); // "проверка на 0"
    default:
        return {};
    }
}

} // namespace CompareCode

} // namespace controls
