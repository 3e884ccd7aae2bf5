/*
 * Defines the stored record layouts of five dictionary tables: indicator formula terms, the
 * bulletin records, saved institution sets, and the cells and names of saved slices. Each layout()
 * builds its Layout once, in a function-local static, and returns that same reference on every
 * call; the catalogue and the table objects take it from there. A layout names each field, binds
 * it to its struct member with a storage type, and declares the keys over those field names with
 * their flags.
 */
#include "data/Auxiliary.h"

using namespace platform;

namespace dict {

const Layout& Pokas::layout()
{
    // The field name strings are what the keys refer to and what installation sources name as
    // columns, so renaming one breaks both; KEYUNICODP is a compound key over five of them,
    // flagged Dup.
    static const Layout L =
        LayoutOf<Pokas>("Pokas", "POK", Driver::Dat)
            .field("UNICOD", &Pokas::UNICOD, Long)
            .field("UNICODP", &Pokas::UNICODP, Short)
            .field("CODFORM", &Pokas::CODFORM, Dec(3, 0))
            .field("CODTABL", &Pokas::CODTABL, Dec(5, 0))
            .field("UNICODSTR", &Pokas::UNICODSTR, Short)
            .field("CODGR", &Pokas::CODGR, Byte)
            .field("HISLO", &Pokas::HISLO, Real)
            .field("NUM", &Pokas::NUM, Byte)
            .field("SNAK", &Pokas::SNAK, Byte)
            .field("CODGRP", &Pokas::CODGRP, Byte)
            .key(Pokas::KEYUN, "KEYUN", {"UNICOD"}, Opt | NoCase | Primary)
            .key(Pokas::KEYUNICODP, "KEYUNICODP", {"UNICODP", "NUM", "CODFORM", "UNICODSTR", "CODGR"}, Dup)
            .build();
    return L;
}

const Layout& Bulleten::layout()
{
    static const Layout L = LayoutOf<Bulleten>("Bulleten", "BUL", Driver::Dat)
                                .field("UNICOD", &Bulleten::UNICOD, Long)
                                .field("UNICODT", &Bulleten::UNICODT, Long)
                                .field("UNICODP", &Bulleten::UNICODP, Short)
                                .field("YEAR1", &Bulleten::YEAR1, Short)
                                .field("YEAR2", &Bulleten::YEAR2, Short)
                                .field("YEAR", &Bulleten::YEAR, Byte)
                                .field("NUMGR", &Bulleten::NUMGR, Byte)
                                .field("GRGRPOK", &Bulleten::GRGRPOK, Byte)
                                .key(Bulleten::KEYUNICOD, "KEYUNICOD", {"UNICOD"}, Opt | Primary)
                                .key(Bulleten::KEYUNICODT, "KEYUNICODT",
                                     {"UNICODT", "YEAR", "UNICODP", "GRGRPOK"}, Dup | Opt | NoCase)
                                .key(Bulleten::KEYNUM, "KEYNUM", {"UNICODT", "NUMGR", "YEAR2"}, Opt | NoCase)
                                .build();
    return L;
}

const Layout& Nabor::layout()
{
    // IDLPU is bound as the whole 250-element array, so it is one Long field with 250 elements,
    // which an installation source gives as IDLPU or as IDLPU1 to IDLPU250.
    static const Layout L = LayoutOf<Nabor>("Nabor", "NAB", Driver::Tps)
                                .field("ID", &Nabor::ID, Long)
                                .field("NAME", &Nabor::NAME, Str(200))
                                .field("TIP", &Nabor::TIP, Byte)
                                .field("IDLPU", &Nabor::IDLPU, Long)
                                .key(Nabor::KEYID, "KEYID", {"ID"}, Opt | NoCase | Primary)
                                .build();
    return L;
}

const Layout& Rasres::layout()
{
    // KEYID is the only key of Rasres and is flagged Dup, since every cell of one slice carries
    // the same IDQW; RasresN keys that same IDQW as its primary key, one name record per slice.
    static const Layout L = LayoutOf<Rasres>("Rasres", "RAS", Driver::Tps)
                                .field("IDQW", &Rasres::IDQW, Long)
                                .field("NN", &Rasres::NN, Long)
                                .field("YEAR", &Rasres::YEAR, Short)
                                .field("FORMA", &Rasres::FORMA, Dec(3, 0))
                                .field("UNICODSTR", &Rasres::UNICODSTR, Short)
                                .field("GR", &Rasres::GR, Byte)
                                .key(Rasres::KEYID, "KEYID", {"IDQW"}, Dup | NoCase)
                                .build();
    return L;
}

const Layout& RasresN::layout()
{
    static const Layout L = LayoutOf<RasresN>("RasresN", "RAN", Driver::Tps)
                                .field("IDQW", &RasresN::IDQW, Long)
                                .field("NAME", &RasresN::NAME, Str(200))
                                .field("CODFORM", &RasresN::CODFORM, Dec(3, 0))
                                .key(RasresN::KEYID, "KEYID", {"IDQW"}, NoCase | Primary)
                                .build();
    return L;
}

} // namespace dict
