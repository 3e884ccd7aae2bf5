/*
 * Defines the layouts that forma, stroka and otchet had before 2015, and looks one up by table
 * label. Each layout is built once into a function-local static, under the same label the current
 * table uses. The prefixes FO, ST and OT and the older field types set these layouts apart.
 */
#include "data/OldLayouts.h"

using namespace platform;

namespace dict {

const Layout& OldForma::layout()
{
    static const Layout L = LayoutOf<OldForma>("forma", "FO", Driver::Dat)
                                .field("UNICOD", &OldForma::UNICOD, Dec(3, 0))
                                .field("NAME", &OldForma::NAME, Str(200))
                                .key(OldForma::KEYUNICOD, "KEYUNICOD", {"UNICOD"}, Opt)
                                .build();
    return L;
}

const Layout& OldStroka::layout()
{
    // NUMBER is a Byte here. STR1, over CODFORM, CODTABL and CODSTR, is the only one of the three
    // keys declared without Opt.
    static const Layout L =
        LayoutOf<OldStroka>("stroka", "ST", Driver::Dat)
            .field("UNICOD", &OldStroka::UNICOD, Short)
            .field("CODFORM", &OldStroka::CODFORM, Dec(9, 0))
            .field("CODTABL", &OldStroka::CODTABL, Dec(5, 0))
            .field("NUMBER", &OldStroka::NUMBER, Byte)
            .field("CODSTR", &OldStroka::CODSTR, Str(10))
            .field("CODMKB", &OldStroka::CODMKB, Str(100))
            .field("NAME", &OldStroka::NAME, Str(200))
            .field("NAMEL", &OldStroka::NAMEL, Str(30))
            .field("POL", &OldStroka::POL, Str(1))
            .field("CODNAS", &OldStroka::CODNAS, Byte)
            .key(OldStroka::KEYUNICOD, "KEYUNICOD", {"CODFORM", "UNICOD"}, Opt | NoCase)
            .key(OldStroka::STRNUM, "STRNUM", {"CODFORM", "CODTABL", "NUMBER"}, Opt | NoCase)
            .key(OldStroka::STR1, "STR1", {"CODFORM", "CODTABL", "CODSTR"}, NoCase)
            .build();
    return L;
}

const Layout& OldOtchet::layout()
{
    // DATA is one field over the whole 25-element array. KEYCODREG and KEYCODSTR take Dup, while
    // KEYCODUCH and KEYCODTAB are declared with no flags.
    static const Layout L = LayoutOf<OldOtchet>("otchet", "OT", Driver::Dat)
                                .field("CODREG", &OldOtchet::CODREG, Byte)
                                .field("CODUCH", &OldOtchet::CODUCH, Long)
                                .field("CODTAB", &OldOtchet::CODTAB, Dec(5, 0))
                                .field("UNICODSTR", &OldOtchet::UNICODSTR, Short)
                                .field("DATA", &OldOtchet::DATA, Dec(13, 2))
                                .key(OldOtchet::KEYCODREG, "KEYCODREG", {"CODREG", "UNICODSTR"}, Dup)
                                .key(OldOtchet::KEYCODUCH, "KEYCODUCH", {"CODUCH", "UNICODSTR"})
                                .key(OldOtchet::KEYCODTAB, "KEYCODTAB", {"CODUCH", "CODTAB", "UNICODSTR"})
                                .key(OldOtchet::KEYCODSTR, "KEYCODSTR", {"UNICODSTR"}, Dup)
                                .build();
    return L;
}

const Layout* oldLayoutOf(const QString& label)
{
    // Building the list calls all three layout() functions, so the first lookup builds every old
    // layout. The pointer returned points to a static and stays valid. A label such as "Forma"
    // matches, while "boln" returns nullptr.
    for (const Layout* l : {&OldForma::layout(), &OldStroka::layout(), &OldOtchet::layout()})
        if (l->label.compare(label, Qt::CaseInsensitive) == 0)
            return l;
    return nullptr;
}

} // namespace dict
