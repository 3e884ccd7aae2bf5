#include "entry/PrintOtchetData.h"

namespace entry {

namespace {

// Every record of the form by `key`, whose first component is the form code, as one state
// of the file; printing only reads the descriptions, so a missing file is its error.
template <class R> std::vector<R> formRecords(platform::Table<R>& table, int key, platform::Decimal form)
{
    const platform::Opened opened(table, platform::Access::Read);
    const platform::Snapshot one(table);
    R rec;
    rec.CODFORM = form;
    table.setKeyFrom(key, rec);
    std::vector<R> out;
    while (table.next(rec) && rec.CODFORM == form)
        out.push_back(rec);
    return out;
}

void applyCounts(const std::vector<dict::tabl>& tabl, dict::FormTables& tables)
{
    for (const dict::tabl& t : tabl) {
        auto it = std::find_if(tables.begin(), tables.end(),
                               [&](const dict::QST& q) { return q.CODTABL == t.CODTABL; });
        if (it == tables.end())
            it = tables.insert(tables.end(), dict::QST{t.CODTABL, t.NAME, 0, 0, 0, QString()});
        it->SM = int(t.SM.raw() / platform::Decimal::Scale);
        it->A = int(t.A.raw() / platform::Decimal::Scale);
        it->TYPE = t.TYPE;
    }
}

} // namespace

void readFormDescription(dict::Dictionary& D, PrintOtchetData& data)
{
    data.strokaRows = formRecords(D.stroka, dict::stroka::STRNUM, data.formCode);
    data.columns = formRecords(D.grafa, dict::grafa::GRA1, data.formCode);
    applyCounts(formRecords(D.tabl, dict::tabl::TAB1, data.formCode), data.tables);
}

} // namespace entry
