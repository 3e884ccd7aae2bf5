#pragma once
// `ViewPokas`: the indicator window that the consolidation choice starts with its form, year
// and selection ("Показатели"). It lists the indicators, starts the runs and shows each
// result with its graph, printout and spreadsheet output.

#include "svod/SwodChoice.h"

namespace dict {
struct Settings;
}
class QWidget;

namespace indicators {

struct PokasSelection;

// The sums' reading of the hand-off: the marked institutions with their districts, the
// region code and the city/village flag.
PokasSelection pokasSelection(const svod::SwodHandOff& handOff);

// Runs the indicator window until it is closed. A definition or reference file that does not
// open is shown and nothing else happens.
void ViewPokas(dict::Settings& settings, const svod::SwodHandOff& handOff, QWidget* parent);

} // namespace indicators
