#include "controls/CompareCode.h"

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
    if (code == NotFilled && kind != RuleKind::Row)
        return {};
    return listText(code);
}

std::optional<bool> sumWithZeroFails(int code, platform::Decimal sum)
{
    switch (code) {
    case Equal:
        return !sum.isZero();
    case Greater:
        return sum <= platform::Decimal();
    case GreaterOrEqual:
        return sum < platform::Decimal();
    case Less:
        return sum >= platform::Decimal();
    case LessOrEqual:
        return sum > platform::Decimal();
    case FilledWithParts:
    case NotFilled:
        return std::nullopt;
    default:
        return false;
    }
}

bool sumWithZeroFails(int code, platform::Decimal sum, ZeroPolicy policy)
{
    const std::optional<bool> fails = sumWithZeroFails(code, sum);
    if (fails)
        return *fails;
    return policy ? policy(code, sum) : false;
}

} // namespace CompareCode
