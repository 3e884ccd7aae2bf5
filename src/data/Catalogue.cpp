/*
 * Builds, once, the list of dictionary tables with each one's label, file prefix, storage kind,
 * layout (keyed tables only), the source of its file name (a fixed name under the program folder
 * or a name variable), whether it may be created, and its relations. build() creates the entries
 * first and addRelations then attaches the relations by label. catalogue() caches the result in a
 * static. The lookups search it case-insensitively, and layoutOf falls back to the exchange
 * layouts.
 */
#include "data/Catalogue.h"

#include "data/Auxiliary.h"
#include "data/Exchange.h"
#include "data/Installation.h"
#include "data/Reports.h"
#include "data/Rules.h"

#include <stdexcept>

namespace dict {

namespace {

// Label and prefix come from the layout itself, so they cannot drift from it; every call below
// passes exactly one of a fixed name and a name variable, with the other empty.
CatalogueEntry keyed(const platform::Layout& layout, const char* fixedName, const char* nameVariable)
{
    CatalogueEntry e;
    e.label = layout.label;
    e.prefix = layout.prefix;
    e.storage = Storage::Keyed;
    e.layout = &layout;
    e.fixedName = QString::fromUtf8(fixedName);
    e.nameVariable = QString::fromUtf8(nameVariable);
    return e;
}

// Entries without a layout: their defaultExtension() is empty and layoutOf() returns nullptr for
// them; only import3 passes mayCreate as false.
CatalogueEntry other(const char* label, const char* prefix, Storage storage, const char* nameVariable,
                     bool mayCreate = true)
{
    CatalogueEntry e;
    e.label = QString::fromUtf8(label);
    e.prefix = QString::fromUtf8(prefix);
    e.storage = storage;
    e.nameVariable = QString::fromUtf8(nameVariable);
    e.mayCreate = mayCreate;
    return e;
}

using Links = std::vector<std::pair<QString, QString>>;

// One flag sets both updateCascade and deleteRestrict; each link pairs a parent field with the
// child field it must equal, and the children are reached through the child's key named by key.
Relation children(const char* table, const char* key, Links links, bool cascadeRestrict)
{
    return Relation{Relation::OneToMany, QString::fromUtf8(table), QString::fromUtf8(key),
                    std::move(links),    cascadeRestrict,          cascadeRestrict};
}

Relation parent(const char* table)
{
    return Relation{Relation::ManyToOne, QString::fromUtf8(table), {}, {}, false, false};
}

void addRelations(std::vector<CatalogueEntry>& all)
{
    // Exact, case-sensitive match; a label missing from the list throws std::logic_error while
    // build() runs, that is, during the first call to catalogue().
    auto entry = [&all](const char* label) -> CatalogueEntry& {
        for (CatalogueEntry& e : all)
            if (e.label == QLatin1String(label))
                return e;
        throw std::logic_error(label);
    };
    // Every one-to-many here has a matching parent() on the child's entry (tabl and Pokas, forma
    // and grafa, viduch and boln, and so on). A new relation needs both sides, and each label must
    // also be a table of Dictionary, which links the tables by label.
    entry("Pokas").relations = {
        children("grafa", "GRA1", {{"CODFORM", "CODFORM"}, {"UNICOD", "CODTABL"}}, false), parent("tabl")};
    entry("viduch").relations = {children("boln", "KEYVID", {{"CODVID", "VID"}}, true)};
    entry("boln").relations = {parent("region1"), parent("viduch")};
    entry("region1").relations = {children("boln", "KEYCODREG", {{"CODREG", "CODREG"}}, false)};
    entry("grafa").relations = {parent("forma"), parent("Pokas"), parent("tabl")};
    entry("tabl").relations = {
        parent("forma"), children("Pokas", "KEYUNICODP", {{"UNICODT", "UNICODP"}}, false),
        children("Bulleten", "KEYUNICODT", {{"UNICODT", "UNICODT"}}, false),
        children("grafa", "GRA1", {{"CODFORM", "CODFORM"}, {"CODTABL", "CODTABL"}}, true),
        children("stroka", "STR1", {{"CODFORM", "CODFORM"}, {"CODTABL", "CODTABL"}}, true)};
    entry("forma").relations = {children("grafa", "GRA1", {{"UNICOD", "CODFORM"}}, true),
                                children("tabl", "TAB1", {{"UNICOD", "CODFORM"}}, true),
                                children("stroka", "STR1", {{"UNICOD", "CODFORM"}}, true)};
    entry("stroka").relations = {parent("forma"), parent("tabl")};
    entry("Bulleten").relations = {parent("tabl")};
}

std::vector<CatalogueEntry> build()
{
    // The keyed entries follow the member order of Dictionary, with the line and DBF entries
    // placed between them; import1 and import3 share one name variable.
    std::vector<CatalogueEntry> all = {
        keyed(stroka::layout(), "", "PATHSTROKA"),
        keyed(TovrUser::layout(), "TOVRUSER", ""),
        keyed(Rasres::layout(), "RASRES", ""),
        keyed(ContrMF::layout(), "", "PATHCONTRMF"),
        keyed(user1::layout(), "USER1", ""),
        keyed(ContrMg::layout(), "", "PATHCONTRMG"),
        keyed(WWOD::layout(), "WWOD", ""),
        keyed(forma::layout(), "", "PATHFORMA"),
        keyed(Form1::layout(), "FORM1", ""),
        keyed(tabl::layout(), "", "PATHTABL"),
        keyed(grafa::layout(), "", "PATHGRAFA"),
        keyed(otchet::layout(), "", "PATHOTCHET"),
        keyed(region1::layout(), "REGION1", ""),
        keyed(boln::layout(), "BOLN", ""),
        keyed(Nabor::layout(), "NABOR", ""),
        keyed(viduch::layout(), "VIDUCH", ""),
        keyed(Pokas::layout(), "POKAS", ""),
        keyed(Sapki::layout(), "", "PATHSAPKI"),
        keyed(ContrGr::layout(), "", "PATHCONTRGR"),
        keyed(ContrStr::layout(), "", "PATHCONTRSTR"),
        keyed(ContrTab::layout(), "", "PATHCONTRTAB"),
        keyed(Bulleten::layout(), "BULLETEN", ""),
        other("TxtFile", "TXT", Storage::Lines, "PATHTXTFILE"),
        keyed(RasresN::layout(), "RASRESN", ""),
        other("import1", "IMP", Storage::Dbase4, "PATHIMPORT"),
        keyed(strdbf::layout(), "", "PATHSTRDBF"),
        keyed(Rash::layout(), "", "PATHRASH"),
        other("import3", "IM3", Storage::Dbase3, "PATHIMPORT", false),
        keyed(SpisMF::layout(), "", "PATHSPISMF"),
        // The main program points it at the year folder right before opening it.
        keyed(Contr2t::layout(), "CONTR2T", ""),
        keyed(ContrMF18::layout(), "", "PATHCONTRMF18"),
    };
    // Relations come after all entries exist, because entry() looks the labels up in this vector.
    addRelations(all);
    return all;
}

} // namespace

QString CatalogueEntry::defaultExtension() const
{
    return layout ? platform::defaultExtension(layout->driver) : QString();
}

const std::vector<CatalogueEntry>& catalogue()
{
    // Built on the first call and never changed afterwards, so the entry pointers that
    // catalogueEntry() returns stay valid.
    static const std::vector<CatalogueEntry> all = build();
    return all;
}

const CatalogueEntry* catalogueEntry(const QString& label)
{
    for (const CatalogueEntry& e : catalogue())
        if (e.label.compare(label, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

const platform::Layout* layoutOf(const QString& label)
{
    const CatalogueEntry* e = catalogueEntry(label);
    // The exchange layouts are tried only when no catalogue entry has the label; a line or DBF
    // entry gives nullptr and does not fall through to them.
    return e ? e->layout : exchangeLayoutOf(label);
}

} // namespace dict
