#pragma once
// A value typed into an entry window: one rule for the grid, the row window and entry by rows.
// The report stores DECIMAL(15,2), so a value may have at most 13 digits before the point once
// it is rounded to 2 places; the entry holds 3 places. A comma is taken as the decimal point;
// blank is 0. A refused value is said with the same message wherever it was typed, and the
// value held before stays.

#include "platform/Decimal.h"

#include <QString>
#include <optional>

namespace entry {

inline constexpr int TypedWholeDigits = 13;
inline constexpr int TypedPlaces = 3;

// nullopt when the text is not a number the report can hold.
std::optional<platform::Decimal> parseTypedValue(const QString& text);

// The message of a refused value, and the box that shows it.
QString refusedValueText(const QString& text);
void showRefusedValue(const QString& text);

} // namespace entry
