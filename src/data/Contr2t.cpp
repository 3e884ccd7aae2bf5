/*
 * Describes the stored TPS record layout of the inter-table row rules, built once into a
 * function-local static and returned as the same reference on every call.
 */
#include "data/Contr2t.h"

using namespace platform;

namespace dict {

const Layout& Contr2t::layout()
{
    // S1_FORM, S1_TABL, S1_GR and SM are each bound as a whole 30-element array; KEYUNICOD is the
    // only key and is Primary, without the Opt and NoCase flags.
    static const Layout L = LayoutOf<Contr2t>("Contr2t", "CON1", Driver::Tps)
                                .field("UNICOD", &Contr2t::UNICOD, Long)
                                .field("CODFORM", &Contr2t::CODFORM, Short)
                                .field("CODTABL", &Contr2t::CODTABL, Dec(5, 0))
                                .field("CODGR", &Contr2t::CODGR, Short)
                                .field("SNAK", &Contr2t::SNAK, Byte)
                                .field("S1_FORM", &Contr2t::S1_FORM, Short)
                                .field("S1_TABL", &Contr2t::S1_TABL, Dec(5, 0))
                                .field("S1_GR", &Contr2t::S1_GR, Short)
                                .field("SM", &Contr2t::SM, Long)
                                .field("MF", &Contr2t::MF, Str(20))
                                .field("TEXT", &Contr2t::TEXT, Str(100))
                                .key(Contr2t::KEYUNICOD, "KEYUNICOD", {"UNICOD"}, Primary)
                                .build();
    return L;
}

} // namespace dict
