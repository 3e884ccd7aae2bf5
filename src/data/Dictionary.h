#pragma once
// Opening: a window opens its tables here with `platform::openTable` (shows the error, may rebuild keys);
// logic opens by path with `platform::Opened` for a block, catching FileError. Readers open Access::Read.
//
// The table objects of one owner (a window or a worker): every keyed table of the catalogue,
// closed until the owner opens it. Owners never share a Dictionary, so a window that works
// on its own finds every table closed and leaves the tables of its caller as they are.
//
// The fixed names point into the program folder given at construction. The tables of a
// year get their disk names from the owner right before it opens them
// (`D.stroka.setName(...)`), so two owners may point the same table at different years.

#include "data/Auxiliary.h"
#include "data/Installation.h"
#include "data/Reports.h"
#include "data/Rules.h"
#include "platform/Table.h"

#include <QString>
#include <memory>
#include <vector>

namespace dict {

class Dictionary
{
public:
    explicit Dictionary(const QString& programFolder);
    ~Dictionary(); // ends every open still held through this dictionary
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    const QString& programFolder() const { return m_programFolder; }

    // In set-up order. The line file and the DBF tables are opened by their users directly.
    platform::Table<::dict::stroka> stroka;
    platform::Table<::dict::TovrUser> TovrUser;
    platform::Table<::dict::Rasres> Rasres;
    platform::Table<::dict::ContrMF> ContrMF;
    platform::Table<::dict::user1> user1;
    platform::Table<::dict::ContrMg> ContrMg;
    platform::Table<::dict::WWOD> WWOD;
    platform::Table<::dict::forma> forma;
    platform::Table<::dict::Form1> Form1;
    platform::Table<::dict::tabl> tabl;
    platform::Table<::dict::grafa> grafa;
    platform::Table<::dict::otchet> otchet;
    platform::Table<::dict::region1> region1;
    platform::Table<::dict::boln> boln;
    platform::Table<::dict::Nabor> Nabor;
    platform::Table<::dict::viduch> viduch;
    platform::Table<::dict::Pokas> Pokas;
    platform::Table<::dict::Sapki> Sapki;
    platform::Table<::dict::ContrGr> ContrGr;
    platform::Table<::dict::ContrStr> ContrStr;
    platform::Table<::dict::ContrTab> ContrTab;
    platform::Table<::dict::Bulleten> Bulleten;
    platform::Table<::dict::RasresN> RasresN;
    platform::Table<::dict::strdbf> strdbf;
    platform::Table<::dict::Rash> Rash;
    platform::Table<::dict::SpisMF> SpisMF;
    platform::Table<::dict::Contr2t> Contr2t;
    platform::Table<::dict::ContrMF18> ContrMF18;

    // Every table above, in set-up order.
    const std::vector<platform::TableBase*>& tables() const { return m_tables; }
    // Case-insensitive; nullptr for an unknown label.
    platform::TableBase* table(const QString& label) const;

private:
    QString m_programFolder;
    std::vector<platform::TableBase*> m_tables;
};

std::unique_ptr<Dictionary> InitDictionary(const QString& programFolder);
void KillDictionary(std::unique_ptr<Dictionary>& dictionary);

} // namespace dict
