/*
 * Defines the layouts of the installation tables. Each layout is built once, on the first call,
 * into a function-local static and returned by reference, so every caller shares one Layout. Each
 * chain sets the label, the file prefix and the driver, then adds fields against the struct
 * members in the order listed, then adds keys under the struct's Key enum values, and ends with
 * build().
 */
#include "data/Installation.h"

using namespace platform;

namespace dict {

const Layout& boln::layout()
{
    // The four keys are passed under boln's Key values in their declaration order. KEYUNICOD alone
    // lacks Dup, unlike the CODREG, VID and SEL keys.
    static const Layout L = LayoutOf<boln>("boln", "BOL", Driver::Dat)
                                .field("UNICOD", &boln::UNICOD, Long)
                                .field("CODREG", &boln::CODREG, Dec(3, 0))
                                .field("VID", &boln::VID, Dec(3, 0))
                                .field("NAZV", &boln::NAZV, Str(50))
                                .field("SEL", &boln::SEL, Byte)
                                .field("SUBVID", &boln::SUBVID, Dec(3, 0))
                                .field("SYEAR", &boln::SYEAR, Short)
                                .field("EYEAR", &boln::EYEAR, Short)
                                .field("IDOLD", &boln::IDOLD, Long)
                                .field("S", &boln::S, Str(100))
                                .key(boln::KEYUNICOD, "KEYUNICOD", {"UNICOD"}, Opt | NoCase)
                                .key(boln::KEYCODREG, "KEYCODREG", {"CODREG"}, Dup | Opt | NoCase)
                                .key(boln::KEYVID, "KEYVID", {"VID"}, Dup | Opt | NoCase)
                                .key(boln::KEYSEL, "KEYSEL", {"SEL"}, Dup | Opt | NoCase)
                                .build();
    return L;
}

const Layout& region1::layout()
{
    // Dec(3, 0) holds a code of up to three digits with no fraction, as CODREG has in boln and
    // user1. This key carries only Opt, without the NoCase that the other tables' keys add.
    static const Layout L = LayoutOf<region1>("region1", "REG", Driver::Dat)
                                .field("CODREG", &region1::CODREG, Dec(3, 0))
                                .field("NAME", &region1::NAME, Str(30))
                                .key(region1::KEYCODREG, "KEYCODREG", {"CODREG"}, Opt)
                                .build();
    return L;
}

const Layout& viduch::layout()
{
    static const Layout L = LayoutOf<viduch>("viduch", "VID", Driver::Dat)
                                .field("CODVID", &viduch::CODVID, Dec(3, 0))
                                .field("NAMEUCH", &viduch::NAMEUCH, Str(50))
                                .key(viduch::KEYCODVID, "KEYCODVID", {"CODVID"}, Opt | NoCase)
                                .build();
    return L;
}

const Layout& user1::layout()
{
    // Fourteen fields and no key: user1 has no Key enum to name one.
    static const Layout L = LayoutOf<user1>("user1", "USE", Driver::Dat)
                                .field("NAMEOBL", &user1::NAMEOBL, Str(70))
                                .field("NAMEUSER", &user1::NAMEUSER, Str(200))
                                .field("TIPUSER", &user1::TIPUSER, Byte)
                                .field("CODREG", &user1::CODREG, Dec(3, 0))
                                .field("KODUSER", &user1::KODUSER, Long)
                                .field("TEMP", &user1::TEMP, Str(200))
                                .field("OFFICE", &user1::OFFICE, Str(250))
                                .field("ADRES", &user1::ADRES, Str(200))
                                .field("S1", &user1::S1, Str(200))
                                .field("S2", &user1::S2, Str(200))
                                .field("S3", &user1::S3, Str(200))
                                .field("SS1", &user1::SS1, Str(50))
                                .field("SS2", &user1::SS2, Str(50))
                                .field("SS3", &user1::SS3, Str(50))
                                .build();
    return L;
}

const Layout& TovrUser::layout()
{
    // SALT and HASH hold hex text, so Str(32) fits a 16-byte salt and Str(64) a 32-byte hash. The
    // clear password has no field here. Like Form1 this layout uses Driver::Tps, and like user1 it
    // declares no key.
    static const Layout L = LayoutOf<TovrUser>("TovrUser", "TVR", Driver::Tps)
                                .field("ID", &TovrUser::ID, Byte)
                                .field("FIO", &TovrUser::FIO, Str(50))
                                .field("SALT", &TovrUser::SALT, Str(32))
                                .field("HASH", &TovrUser::HASH, Str(64))
                                .field("GOST", &TovrUser::GOST, Byte)
                                .build();
    return L;
}

const Layout& WWOD::layout()
{
    // KEYUF is made of YEAR, then CODUCH, then CODFORM, in that order, so one institution's form
    // in one year gives one key value.
    static const Layout L = LayoutOf<WWOD>("WWOD", "WWO", Driver::Dat)
                                .field("YEAR", &WWOD::YEAR, Short)
                                .field("CODUCH", &WWOD::CODUCH, Long)
                                .field("CODFORM", &WWOD::CODFORM, Dec(3, 0))
                                .key(WWOD::KEYUF, "KEYUF", {"YEAR", "CODUCH", "CODFORM"}, Opt | NoCase)
                                .build();
    return L;
}

const Layout& Form1::layout()
{
    // KEYUNICOD is the only key among these layouts flagged Primary.
    static const Layout L = LayoutOf<Form1>("Form1", "FOR1", Driver::Tps)
                                .field("UNICOD", &Form1::UNICOD, Dec(3, 0))
                                .field("VKL", &Form1::VKL, Byte)
                                .field("KOD", &Form1::KOD, Str(20))
                                .field("S", &Form1::S, Str(70))
                                .key(Form1::KEYUNICOD, "KEYUNICOD", {"UNICOD"}, Opt | NoCase | Primary)
                                .build();
    return L;
}

} // namespace dict
