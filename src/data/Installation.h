#pragma once
// Tables that describe the installation rather than a year; they lie in the program folder.

#include "platform/Decimal.h"
#include "platform/Layout.h"

#include <QString>

namespace dict {

// Institutions.
struct boln
{
    int UNICOD = 0;
    platform::Decimal CODREG;
    platform::Decimal VID;
    QString NAZV;
    int SEL = 0;
    platform::Decimal SUBVID;
    int SYEAR = 0;
    int EYEAR = 0;
    int IDOLD = 0;
    QString S;

    enum Key { KEYUNICOD, KEYCODREG, KEYVID, KEYSEL };
    static const platform::Layout& layout();
};

// Districts and other territorial units.
struct region1
{
    platform::Decimal CODREG;
    QString NAME;

    enum Key { KEYCODREG };
    static const platform::Layout& layout();
};

// Kinds of institution.
struct viduch
{
    platform::Decimal CODVID;
    QString NAMEUCH;

    enum Key { KEYCODVID };
    static const platform::Layout& layout();
};

// The settings record of the installation (one record).
struct user1
{
    QString NAMEOBL;
    QString NAMEUSER;
    int TIPUSER = 0;
    platform::Decimal CODREG;
    int KODUSER = 0;
    QString TEMP;
    QString OFFICE;
    QString ADRES;
    QString S1;
    QString S2;
    QString S3;
    QString SS1;
    QString SS2;
    QString SS3;

    static const platform::Layout& layout();
};

// Users of the installation. The password is kept only as a salted hash
// (see data/Password.h).
struct TovrUser
{
    int ID = 0;
    QString FIO;
    QString SALT; // hex
    QString HASH; // hex
    int GOST = 0;

    static const platform::Layout& layout();
};

// Edit locks: one record per report somebody is entering.
struct WWOD
{
    int YEAR = 0;
    int CODUCH = 0;
    platform::Decimal CODFORM;

    enum Key { KEYUF };
    static const platform::Layout& layout();
};

// Full list of forms with a switch.
struct Form1
{
    platform::Decimal UNICOD;
    int VKL = 0;
    QString KOD;
    QString S;

    enum Key { KEYUNICOD };
    static const platform::Layout& layout();
};

} // namespace dict
