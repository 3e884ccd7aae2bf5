/*
 * Describes the disk layout of each control-rule table of a year: column, row and inter-table
 * rules, the inter-form control list with its terms in two rule sets, and two further tables. As
 * in the report tables, each layout() builds a static Layout once and returns it, and the order of
 * each key's fields fixes the walk order. The array members (S1, US1, CODGRS1, GRNEW, GROLD, GS1)
 * are each mapped as one field, so the stored element count follows the array size declared in the
 * struct.
 */
#include "data/Rules.h"

using namespace platform;

namespace dict {

const Layout& ContrGr::layout()
{
    // COD and CODTAB both end in UNICODSTR, so the column rules of one form, or of one table of a
    // form, come out in row order. S1 is stored as 24 short values.
    static const Layout L =
        LayoutOf<ContrGr>("ContrGr", "CON", Driver::Dat)
            .field("UNICOD", &ContrGr::UNICOD, Long)
            .field("CODFORM", &ContrGr::CODFORM, Dec(3, 0))
            .field("CODTABL", &ContrGr::CODTABL, Dec(5, 0))
            .field("CODSTR", &ContrGr::CODSTR, Str(5))
            .field("UNICODSTR", &ContrGr::UNICODSTR, Short)
            .field("S", &ContrGr::S, Byte)
            .field("SNAK", &ContrGr::SNAK, Byte)
            .field("S1", &ContrGr::S1, Short)
            .field("PRIM", &ContrGr::PRIM, Str(20))
            .key(ContrGr::KEYUNICOD, "KEYUNICOD", {"UNICOD"}, Opt)
            .key(ContrGr::COD, "COD", {"CODFORM", "UNICODSTR"}, Dup | NoCase)
            .key(ContrGr::CODTAB, "CODTAB", {"CODFORM", "CODTABL", "UNICODSTR"}, Dup | NoCase)
            .build();
    return L;
}

const Layout& ContrStr::layout()
{
    // The row rules of a form are walked by KEYCODFORM in UNICODSTR order; each holds 250 S1
    // values, and UNICOD is an eleven-digit decimal rather than a Long.
    static const Layout L =
        LayoutOf<ContrStr>("ContrStr", "COS", Driver::Dat)
            .field("UNICOD", &ContrStr::UNICOD, Dec(11, 0))
            .field("CODFORM", &ContrStr::CODFORM, Dec(3, 0))
            .field("CODGR", &ContrStr::CODGR, Byte)
            .field("UNICODSTR", &ContrStr::UNICODSTR, Short)
            .field("SNAK", &ContrStr::SNAK, Byte)
            .field("S1", &ContrStr::S1, Short)
            .key(ContrStr::KEYUNICOD, "KEYUNICOD", {"UNICOD"}, Opt | NoCase)
            .key(ContrStr::KEYCODFORM, "KEYCODFORM", {"CODFORM", "UNICODSTR"}, Dup | NoCase)
            .build();
    return L;
}

const Layout& ContrTab::layout()
{
    // US1 and CODGRS1 are two separate fields of 100 values each, stored one after the other, with
    // CODGRS1 last in the record.
    static const Layout L =
        LayoutOf<ContrTab>("ContrTab", "COT", Driver::Dat)
            .field("UNICOD", &ContrTab::UNICOD, Dec(5, 0))
            .field("CODFORM", &ContrTab::CODFORM, Dec(3, 0))
            .field("UNICODSTR", &ContrTab::UNICODSTR, Short)
            .field("CODGR", &ContrTab::CODGR, Byte)
            .field("SNAK", &ContrTab::SNAK, Byte)
            .field("US1", &ContrTab::US1, Short)
            .field("CODGRS1", &ContrTab::CODGRS1, Byte)
            .key(ContrTab::KEYUNICOD, "KEYUNICOD", {"UNICOD"}, Opt | NoCase)
            .key(ContrTab::KEYCODFORM, "KEYCODFORM", {"CODFORM", "UNICODSTR"}, Dup | NoCase)
            .build();
    return L;
}

const Layout& SpisMF::layout()
{
    // SpisMF is a Tps file whose only key, on ID, is marked Dup; its CODFORM is text of up to 5
    // characters, whereas the term tables use a three-digit decimal.
    static const Layout L = LayoutOf<SpisMF>("SpisMF", "SPI", Driver::Tps)
                                .field("ID", &SpisMF::ID, Long)
                                .field("COMENT", &SpisMF::COMENT, Str(255))
                                .field("CODFORM", &SpisMF::CODFORM, Str(5))
                                .field("OTKL", &SpisMF::OTKL, Byte)
                                .key(SpisMF::KEYID, "KEYID", {"ID"}, Dup | NoCase)
                                .build();
    return L;
}

const Layout& ContrMF::layout()
{
    // Terms are grouped under their control by IDCONTR through KEYIDCON, or gathered per form
    // through KEYCODFORM.
    static const Layout L = LayoutOf<ContrMF>("ContrMF", "CMF", Driver::Tps)
                                .field("ID", &ContrMF::ID, Long)
                                .field("IDCONTR", &ContrMF::IDCONTR, Long)
                                .field("CODFORM", &ContrMF::CODFORM, Dec(3, 0))
                                .field("UNICODSTR", &ContrMF::UNICODSTR, Short)
                                .field("CODGR", &ContrMF::CODGR, Short)
                                .key(ContrMF::KEYID, "KEYID", {"ID"}, Primary)
                                .key(ContrMF::KEYIDCON, "KEYIDCON", {"IDCONTR"}, Dup | NoCase)
                                .key(ContrMF::KEYCODFORM, "KEYCODFORM", {"CODFORM"}, Dup)
                                .build();
    return L;
}

const Layout& ContrMF18::layout()
{
    // The layout matches ContrMF's field for field, with the sign ZNAK and the three-place number
    // HISLO added after CODGR. YearFiles points this table at the file ContrMF17.tps.
    static const Layout L = LayoutOf<ContrMF18>("ContrMF18", "CMF18", Driver::Tps)
                                .field("ID", &ContrMF18::ID, Long)
                                .field("IDCONTR", &ContrMF18::IDCONTR, Long)
                                .field("CODFORM", &ContrMF18::CODFORM, Dec(3, 0))
                                .field("UNICODSTR", &ContrMF18::UNICODSTR, Short)
                                .field("CODGR", &ContrMF18::CODGR, Short)
                                .field("ZNAK", &ContrMF18::ZNAK, Byte)
                                .field("HISLO", &ContrMF18::HISLO, Dec(15, 3))
                                .key(ContrMF18::KEYID, "KEYID", {"ID"}, Primary)
                                .key(ContrMF18::KEYIDCON, "KEYIDCON", {"IDCONTR"}, Dup | NoCase)
                                .key(ContrMF18::KEYCODFORM, "KEYCODFORM", {"CODFORM"}, Dup)
                                .build();
    return L;
}

const Layout& ContrMg::layout()
{
    // As in stroka, CODFORM here is nine digits wide. GRNEW and GROLD are fifteen short values
    // each, stored on either side of SNAK.
    static const Layout L = LayoutOf<ContrMg>("ContrMg", "CMG", Driver::Dat)
                                .field("UNICOD", &ContrMg::UNICOD, Long)
                                .field("CODFORM", &ContrMg::CODFORM, Dec(9, 0))
                                .field("CODTABL", &ContrMg::CODTABL, Dec(5, 0))
                                .field("STRUCOD", &ContrMg::STRUCOD, Short)
                                .field("SNAH1", &ContrMg::SNAH1, Dec(7, 2))
                                .field("SNAH2", &ContrMg::SNAH2, Dec(7, 2))
                                .field("SNAK1", &ContrMg::SNAK1, Byte)
                                .field("GRNEW", &ContrMg::GRNEW, Short)
                                .field("SNAK", &ContrMg::SNAK, Byte)
                                .field("GROLD", &ContrMg::GROLD, Short)
                                .key(ContrMg::KEYUNICOD, "KEYUNICOD", {"UNICOD"}, Dup | Opt | NoCase)
                                .key(ContrMg::KEYFORM, "KEYFORM", {"CODFORM", "CODTABL"}, Dup | NoCase)
                                .build();
    return L;
}

const Layout& Rash::layout()
{
    // KEYFORTAB orders rules by form, table and TIPRASH. GS1 holds fifty five-digit decimals after
    // the short GS.
    static const Layout L =
        LayoutOf<Rash>("Rash", "RASH", Driver::Dat)
            .field("ID", &Rash::ID, Long)
            .field("CODFORM", &Rash::CODFORM, Dec(3, 0))
            .field("CODTAB", &Rash::CODTAB, Dec(5, 0))
            .field("TIPRASH", &Rash::TIPRASH, Byte)
            .field("GS", &Rash::GS, Short)
            .field("GS1", &Rash::GS1, Dec(5, 0))
            .key(Rash::KEYID, "KEYID", {"ID"}, NoCase | Primary)
            .key(Rash::KEYFORTAB, "KEYFORTAB", {"CODFORM", "CODTAB", "TIPRASH"}, Dup | NoCase)
            .build();
    return L;
}

} // namespace dict
