#pragma once
// The catalogue of the dictionary tables: where each one lives, whether it may be created,
// and how it relates to the others.

#include "platform/Layout.h"

#include <QString>
#include <utility>
#include <vector>

namespace dict {

enum class Storage {
    Keyed,  // a DAT or TPS table file (the layout's driver)
    Lines,  // a line file, read and written with platform::TxtFile
    Dbase4, // the DBF files of the invoicing program
    Dbase3,
};

struct Relation
{
    enum Kind { OneToMany, ManyToOne };
    Kind kind = OneToMany;
    QString table;                                  // the related table's label
    QString key;                                    // 1:n: the child's key that reaches the children
    std::vector<std::pair<QString, QString>> links; // 1:n: parent field = child field
    bool updateCascade = false;
    bool deleteRestrict = false;
};

struct CatalogueEntry
{
    QString label;
    QString prefix;
    Storage storage = Storage::Keyed;
    const platform::Layout* layout = nullptr; // Keyed only
    QString fixedName;    // relative to the program folder ("BOLN"); empty when a name variable holds it
    QString nameVariable; // "PATHSTROKA"; empty for a fixed name
    bool mayCreate = true;
    std::vector<Relation> relations;

    // ".DAT" / ".TPS" for keyed tables, empty for the others.
    QString defaultExtension() const;
};

// All tables in the order the dictionary sets them up.
const std::vector<CatalogueEntry>& catalogue();
// Case-insensitive; nullptr when there is no such table.
const CatalogueEntry* catalogueEntry(const QString& label);
// The layout of a keyed table, case-insensitive, also of the exchange files (which are no
// dictionary tables); nullptr for unknown labels and for the line and DBF tables.
const platform::Layout* layoutOf(const QString& label);

} // namespace dict
