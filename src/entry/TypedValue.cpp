/*
 * Turns a value typed into an entry window into a Decimal, and words its refusal, so that every
 * window refuses a value with the same text.
 */
#include "entry/TypedValue.h"

#include "platform/Messages.h"

using namespace platform;

namespace entry {

std::optional<Decimal> parseTypedValue(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return Decimal();
    bool ok = false;
    Decimal value;
    // An overflow while parsing counts as a refusal, like any other bad text; it is not thrown on
    // to the caller.
    try {
        value = Decimal::parse(t, &ok);
    } catch (const DecimalOverflow&) {
        return std::nullopt;
    }
    if (!ok || !value.fits(TypedWholeDigits + 2, 2))
        return std::nullopt;
    return value;
}

QString refusedValueText(const QString& text)
{
    return QStringLiteral("Число \"") + text.trimmed() + QStringLiteral("\" не принято:|в графе не более ") +
           QString::number(TypedWholeDigits) + QStringLiteral(" цифр до точки и ") +
           QString::number(TypedPlaces) + QStringLiteral(" после нее");
}

void showRefusedValue(const QString& text)
{
    message(refusedValueText(text), QString(), Icon::Warning);
}

} // namespace entry
