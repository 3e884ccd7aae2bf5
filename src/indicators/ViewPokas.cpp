/*
 * Turns the consolidation hand-off into a PokasContext and runs ViewPokasWindow modally over a
 * PokasStore and a reference read from the program folder. A FileError thrown while opening the
 * store, reading the reference or running the window is reported, and the function returns.
 */
#include "indicators/ViewPokas.h"

#include "indicators/ViewPokasWindow.h"
#include "platform/ErrorReporter.h"
#include "platform/FrameHost.h"

namespace indicators {

PokasSelection pokasSelection(const svod::SwodHandOff& handOff)
{
    PokasSelection s;
    std::vector<std::pair<int, int>> marked;
    // Each pair is the institution code first and its district code second.
    for (const svod::QSU& u : handOff.QSU)
        marked.emplace_back(u.CODUCH, u.CODREG);
    s.setInstitutions(marked);
    s.regionGroup = handOff.CodRegGroup;
    s.cityVillage = handOff.cityVillage;
    return s;
}

void ViewPokas(dict::Settings& settings, const svod::SwodHandOff& handOff, QWidget* parent)
{
    PokasContext context;
    context.programFolder = settings.programFolder;
    context.form = handOff.form;
    context.year = handOff.year;
    context.selection = pokasSelection(handOff);
    context.selectionTitle = handOff.title;
    try {
        PokasStore store(settings.programFolder);
        const PokasReference reference = readPokasReference(settings.programFolder);
        // The window keeps the store and reference it is given, so both are locals declared before
        // it and outlive its modal run.
        ViewPokasWindow window(settings, store, reference, context, parent);
        platform::execModal(window);
    } catch (const platform::FileError& e) {
        platform::reportFileError(e);
    }
}

} // namespace indicators
