/*
 * Describes the disk layout of each stored table of a year. A layout gives the table's label, the
 * field prefix that names fields such as OTC:DATA1 or TAB:SM, the driver, each field's member and
 * stored type, and the keys with their field order. Each layout() builds its Layout on the first
 * call as a function-local static and returns that same object afterwards, so callers may keep the
 * reference. The key field lists fix the order in which a table is walked.
 */
#include "data/Reports.h"

using namespace platform;

namespace dict {

const Layout& otchet::layout()
{
    // The whole DATA array is one field of thirty values with 2 decimal places each; QSU in the
    // entry carries 35, so its last five never reach this file. KEYCODUCH orders by CODUCH, then
    // UNICODSTR, which groups each institution's rows together. scanReportedInstitutions relies on
    // this order when it seeks to (CODUCH, INT_MAX) to skip the rest of an institution.
    static const Layout L = LayoutOf<otchet>("otchet", "OTC", Driver::Dat)
                                .field("CODREG", &otchet::CODREG, Byte)
                                .field("CODUCH", &otchet::CODUCH, Long)
                                .field("CODTAB", &otchet::CODTAB, Dec(5, 0))
                                .field("UNICODSTR", &otchet::UNICODSTR, Short)
                                .field("DATA", &otchet::DATA, Dec(15, 2))
                                .key(otchet::KEYCODREG, "KEYCODREG", {"CODREG", "UNICODSTR"}, Dup)
                                .key(otchet::KEYCODUCH, "KEYCODUCH", {"CODUCH", "UNICODSTR"})
                                .key(otchet::KEYCODTAB, "KEYCODTAB", {"CODUCH", "CODTAB", "UNICODSTR"})
                                .key(otchet::KEYCODSTR, "KEYCODSTR", {"UNICODSTR"}, Dup)
                                .build();
    return L;
}

const Layout& forma::layout()
{
    // forma has a single key, on the three-digit form code UNICOD.
    static const Layout L = LayoutOf<forma>("forma", "FOR", Driver::Dat)
                                .field("UNICOD", &forma::UNICOD, Dec(3, 0))
                                .field("NAME", &forma::NAME, Str(200))
                                .field("COD", &forma::COD, Str(10))
                                .field("TIP", &forma::TIP, Byte)
                                .field("BLOK", &forma::BLOK, Byte)
                                .field("S", &forma::S, Str(100))
                                .field("VKL", &forma::VKL, Byte)
                                .key(forma::KEYUNICOD, "KEYUNICOD", {"UNICOD"}, Opt)
                                .build();
    return L;
}

const Layout& tabl::layout()
{
    // SM is one digit wide and A three, so a stored table has at most 9 descriptive and 999 data
    // columns. TAB1 orders tables by form, then by table code.
    static const Layout L = LayoutOf<tabl>("tabl", "TAB", Driver::Dat)
                                .field("UNICODT", &tabl::UNICODT, Long)
                                .field("CODFORM", &tabl::CODFORM, Dec(3, 0))
                                .field("CODTABL", &tabl::CODTABL, Dec(5, 0))
                                .field("NAME", &tabl::NAME, Str(200))
                                .field("NAMEL", &tabl::NAMEL, Str(70))
                                .field("SM", &tabl::SM, Dec(1, 0))
                                .field("A", &tabl::A, Dec(3, 0))
                                .field("TYPE", &tabl::TYPE, Byte)
                                .key(tabl::KEYUNICODT, "KEYUNICODT", {"UNICODT"}, Opt | NoCase)
                                .key(tabl::TAB1, "TAB1", {"CODFORM", "CODTABL"}, NoCase)
                                .build();
    return L;
}

const Layout& grafa::layout()
{
    // GRA1 is the only key, so columns are found by form, table and the one-byte column number
    // COD.
    static const Layout L = LayoutOf<grafa>("grafa", "GRA", Driver::Dat)
                                .field("CODFORM", &grafa::CODFORM, Dec(3, 0))
                                .field("CODTABL", &grafa::CODTABL, Dec(5, 0))
                                .field("COD", &grafa::COD, Byte)
                                .field("NAME", &grafa::NAME, Str(200))
                                .field("NAMEL", &grafa::NAMEL, Str(15))
                                .field("TYPEGR", &grafa::TYPEGR, Byte)
                                .field("FORMAT", &grafa::FORMAT, Str(10))
                                .field("L", &grafa::L, Byte)
                                .key(grafa::GRA1, "GRA1", {"CODFORM", "CODTABL", "COD"})
                                .build();
    return L;
}

const Layout& stroka::layout()
{
    // CODFORM is nine digits wide here, against three in tabl and grafa. A row can be reached by
    // UNICOD within a form, by NUMBER within a table, or by the text code CODSTR within a table.
    static const Layout L = LayoutOf<stroka>("stroka", "STR", Driver::Dat)
                                .field("UNICOD", &stroka::UNICOD, Short)
                                .field("CODFORM", &stroka::CODFORM, Dec(9, 0))
                                .field("CODTABL", &stroka::CODTABL, Dec(5, 0))
                                .field("NUMBER", &stroka::NUMBER, Short)
                                .field("CODSTR", &stroka::CODSTR, Str(15))
                                .field("CODMKB", &stroka::CODMKB, Str(100))
                                .field("NAME", &stroka::NAME, Str(200))
                                .field("NAMEL", &stroka::NAMEL, Str(50))
                                .field("POL", &stroka::POL, Str(5))
                                .field("CODNAS", &stroka::CODNAS, Byte)
                                .key(stroka::KEYUNICOD, "KEYUNICOD", {"CODFORM", "UNICOD"}, Opt | NoCase)
                                .key(stroka::STRNUM, "STRNUM", {"CODFORM", "CODTABL", "NUMBER"}, Opt | NoCase)
                                .key(stroka::STR1, "STR1", {"CODFORM", "CODTABL", "CODSTR"}, NoCase)
                                .build();
    return L;
}

const Layout& Sapki::layout()
{
    // Sapki is a Tps file keyed only by the table key UNICODT, with the list format held as a memo
    // of up to 1000 characters.
    static const Layout L = LayoutOf<Sapki>("Sapki", "SAP", Driver::Tps)
                                .field("UNICODT", &Sapki::UNICODT, Long)
                                .field("SS", &Sapki::SS, Memo(1000))
                                .key(Sapki::KEYIDTAB, "KEYIDTAB", {"UNICODT"}, NoCase | Primary)
                                .build();
    return L;
}

const Layout& strdbf::layout()
{
    // strdbf has its own prefix STR1, not stroka's STR, and its single key orders rows by form,
    // table and NUMBER.
    static const Layout L =
        LayoutOf<strdbf>("strdbf", "STR1", Driver::Tps)
            .field("CODFORM", &strdbf::CODFORM, Dec(3, 0))
            .field("CODTABL", &strdbf::CODTABL, Dec(5, 0))
            .field("CODSTR", &strdbf::CODSTR, Dec(3, 0))
            .field("NUMBER", &strdbf::NUMBER, Short)
            .field("NAME", &strdbf::NAME, Str(200))
            .key(strdbf::KEYFORMTABNUM, "KEYFORMTABNUM", {"CODFORM", "CODTABL", "NUMBER"}, NoCase)
            .build();
    return L;
}

} // namespace dict
