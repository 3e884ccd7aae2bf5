/*
 * Creates one set of table objects per owner and wires them from the catalogue. Tables with a
 * fixed name point into the program folder, creation rights come from each entry, and each
 * catalogue relation becomes a link to the table of that label in this same dictionary. The
 * destructor ends every open before the members go.
 */
#include "data/Dictionary.h"

#include "data/Catalogue.h"

#include <QDir>

namespace dict {

Dictionary::Dictionary(const QString& programFolder)
    : m_programFolder(programFolder), m_tables{&stroka,  &TovrUser, &Rasres,   &ContrMF,  &user1,   &ContrMg,
                                               &WWOD,    &forma,    &Form1,    &tabl,     &grafa,   &otchet,
                                               &region1, &boln,     &Nabor,    &viduch,   &Pokas,   &Sapki,
                                               &ContrGr, &ContrStr, &ContrTab, &Bulleten, &RasresN, &strdbf,
                                               &Rash,    &SpisMF,   &Contr2t,  &ContrMF18}
{
    const QDir folder(programFolder);
    for (platform::TableBase* t : m_tables) {
        // The entry is used unchecked, so every member table needs a catalogue entry with its
        // label; table() searches m_tables, which the initializer has already filled, so a
        // relation may point to a later table.
        const CatalogueEntry* e = catalogueEntry(t->label());
        if (!e->fixedName.isEmpty())
            t->setName(folder.filePath(e->fixedName));
        t->setMayCreate(e->mayCreate);
        for (const Relation& r : e->relations)
            t->addRelation(table(r.table));
    }
}

Dictionary::~Dictionary()
{
    // Related tables hold pointers to each other: end every open before any of them goes.
    for (platform::TableBase* t : m_tables)
        while (t->openCount() > 0)
            t->close();
}

platform::TableBase* Dictionary::table(const QString& label) const
{
    for (platform::TableBase* t : m_tables)
        if (t->label().compare(label, Qt::CaseInsensitive) == 0)
            return t;
    return nullptr;
}

std::unique_ptr<Dictionary> InitDictionary(const QString& programFolder)
{
    return std::make_unique<Dictionary>(programFolder);
}

void KillDictionary(std::unique_ptr<Dictionary>& dictionary)
{
    dictionary.reset();
}

} // namespace dict
