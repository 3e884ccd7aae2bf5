/*
 * Reads everything an indicator run needs from files under the program folder. This covers the
 * catalogue, formulas with their .MDS and .MDV files, column pictures, stored formats, reference
 * tables, year rows and report rows. PokasStore opens its four tables from m_files at construction
 * and keys them anew on each lookup. TableReportSource keeps one form's report file of a year open
 * at a time, with a snapshot of that file. Asking for another form drops it and opens the new one.
 */
#include "indicators/PokasStore.h"

#include "data/Catalogue.h"
#include "data/Installation.h"
#include "data/OtchetBulk.h"
#include "platform/TxtFile.h"

#include <QDir>

namespace indicators {

namespace {

// Reads every record of the table the catalogue entry for `label` names, in the order of key
// `key`.
template <class R> std::vector<R> readAll(const QString& programFolder, const char* label, int key)
{
    platform::Table<R> t(
        QDir(programFolder).filePath(dict::catalogueEntry(QString::fromLatin1(label))->fixedName));
    const platform::Opened open(t, platform::Access::Read);
    t.setKey(key);
    std::vector<R> all;
    R r;
    while (t.next(r))
        all.push_back(r);
    return all;
}

} // namespace

PokasStore::PokasStore(const QString& programFolder)
    : m_files{programFolder}, m_tablP(m_files.tablP()), m_grafaP(m_files.grafaP()),
      m_sapkiP(m_files.sapkiP()), m_pokas(m_files.pokas())
{
}

PokasStore::~PokasStore() = default;

std::vector<QST> PokasStore::catalogue(int form, PokasNotes& notes)
{
    std::vector<QST> out;
    // Form 0 lists the whole table. Any other form starts the key at that form with CODTABL
    // −99999.
    if (form == 0) {
        m_tablP.setKey(dict::tabl::TAB1);
    } else {
        dict::tabl from;
        from.CODFORM = platform::Decimal(form);
        from.CODTABL = platform::Decimal(-99999);
        m_tablP.setKeyFrom(dict::tabl::TAB1, from);
    }
    dict::tabl TAB;
    while (m_tablP.next(TAB)) {
        // The loop stops at the first record of another form rather than skipping it.
        if (form != 0 && intOf(TAB.CODFORM) != form)
            break;
        // Ids that validIndicatorId rejects are dropped with a note rather than ending the read.
        if (!validIndicatorId(TAB.UNICODT)) {
            notes.add(
                QStringLiteral("Код показателя %1 больше 32767: показатель не считается").arg(TAB.UNICODT));
            continue;
        }
        out.push_back(catalogueEntry(TAB));
    }
    return out;
}

std::optional<QST> PokasStore::entry(int id)
{
    dict::tabl TAB;
    TAB.UNICODT = id;
    // An invalid id returns nothing without a lookup.
    if (!validIndicatorId(id) || !m_tablP.get(dict::tabl::KEYUNICODT, TAB))
        return std::nullopt;
    return catalogueEntry(TAB);
}

PokasDefinition PokasStore::definition(const QST& entry, PokasNotes& notes)
{
    PokasDefinition d;
    d.entry = entry;
    d.formula = LoadPokasFormula(m_pokas, entry.UNICODT, notes);
    d.own = ownTable(d.formula, entry.TYPE);
    // The .MDS and .MDV files are read only for entries that use them. An empty formula is left
    // for the caller to detect through hasTerms.
    if (entry.usesMds())
        d.mds = LoadMdsFile(m_files.mdsMdv(entry.UNICODT, QStringLiteral(".MDS")));
    if (entry.usesMdv()) {
        d.mdvText = readDefinitionLines(m_files.mdsMdv(entry.UNICODT, QStringLiteral(".MDV")), notes);
    }
    return d;
}

void PokasStore::loadPictures(const QST& entry, PokasColumns& columns)
{
    LoadGrafaPictures(m_grafaP, entry.CODFORM, entry.UNICODT, entry.A, columns);
}

std::vector<dict::grafa> PokasStore::columnsOf(int form, int id)
{
    return readIndicatorColumns(m_grafaP, form, id);
}

QString PokasStore::storedFormat(int id)
{
    dict::Sapki SAP;
    SAP.UNICODT = id;
    // No stored record gives an empty format.
    if (!m_sapkiP.get(dict::Sapki::KEYIDTAB, SAP))
        return QString();
    return SAP.SS.trimmed();
}

PokasReference readPokasReference(const QString& programFolder)
{
    PokasReference ref;
    for (const dict::boln& BOL : readAll<dict::boln>(programFolder, "boln", dict::boln::KEYUNICOD))
        ref.boln[BOL.UNICOD] = {intOf(BOL.CODREG), intOf(BOL.VID), BOL.SEL, BOL.S, BOL.NAZV};
    for (const dict::region1& REG :
         readAll<dict::region1>(programFolder, "region1", dict::region1::KEYCODREG))
        ref.region1[intOf(REG.CODREG)] = REG.NAME;
    for (const dict::viduch& VID : readAll<dict::viduch>(programFolder, "viduch", dict::viduch::KEYCODVID))
        ref.viduch[intOf(VID.CODVID)] = VID.NAMEUCH;
    return ref;
}

bool hasYearFolder(const YearFiles& year, PokasNotes& notes)
{
    if (QDir(year.folder).exists())
        return true;
    notes.add(QStringLiteral("Нет папки %1 года: год не считается").arg(year.year));
    return false;
}

YearRows readYearRows(const YearFiles& year, int form, PokasNotes& notes)
{
    YearRows rows;
    rows.year = year.year;
    if (!hasYearFolder(year, notes))
        return rows;
    platform::Table<dict::stroka> STR(year.PATHSTROKA);
    // ReadIfPresent lets a missing file show as not open, so it produces a note instead of
    // stopping the run.
    const platform::Opened open(STR, platform::Access::ReadIfPresent);
    if (!open) {
        notes.add(QStringLiteral("Нет описания строк за %1 год: ").arg(year.year) + STR.path());
        return rows;
    }
    dict::stroka from;
    from.CODFORM = platform::Decimal(form);
    from.CODTABL = platform::Decimal(-99999);
    from.NUMBER = -32768;
    STR.setKeyFrom(dict::stroka::STRNUM, from);
    dict::stroka r;
    // Reads from the form's first row key until the first row of another form.
    while (STR.next(r) && intOf(r.CODFORM) == form)
        rows.rows.push_back(r);
    // The lookup index is built once all rows have been read.
    rows.index();
    return rows;
}

// One form's report file of the year, read in one state of the file.
struct TableReportSource::File
{
    explicit File(const QString& path) : read(path) {}
    dict::OtchetRowRead read;
    // The snapshot is taken when the file is opened and lasts as long as the file is cached.
    std::optional<platform::Snapshot> one;
};

TableReportSource::TableReportSource(YearFiles year, PokasNotes& notes)
    : m_year(std::move(year)), m_notes(notes)
{
}

TableReportSource::~TableReportSource() = default;

TableReportSource::File* TableReportSource::fileOf(int form)
{
    if (form == m_form)
        return m_file.get();
    m_file.reset();
    // The form is recorded before any check. A form whose file is missing then returns nothing
    // from the cache on later calls, without adding another note.
    m_form = form;
    if (!hasYearFolder(m_year, m_notes))
        return nullptr;
    std::unique_ptr<File> file;
    try {
        file = std::make_unique<File>(m_year.otchetPath(form));
    } catch (const platform::FileError& e) {
        // Only a missing file becomes a note. Any other file error propagates.
        if (e.code() != platform::FileErrorCode::FileNotFound)
            throw;
    }
    if (!file || !file->read.isOpen()) {
        m_notes.add(QStringLiteral("Нет отчетов формы %1 за %2 год").arg(form).arg(m_year.year));
        return nullptr;
    }
    file->one.emplace(file->read.table());
    m_file = std::move(file);
    return m_file.get();
}

void TableReportSource::readRow(int form, int row, const std::vector<int>* only, ReportColumnSet columns,
                                const std::function<void(const ReportRecord&)>& take)
{
    File* file = fileOf(form);
    if (!file)
        return;
    // `columns` is a bit mask. For example, 0b101 chooses columns 0 and 2, read from bulk fields 2
    // and 3 after the region and institution codes.
    std::vector<int> chosen;
    for (int c = 0; c < ReportColumns; ++c)
        if (columns >> c & 1)
            chosen.push_back(c);
    ReportRecord rec;
    const auto hand = [&](const platform::BulkRow& r) {
        rec.CODREG = r.integer(0);
        rec.CODUCH = r.integer(1);
        for (std::size_t i = 0; i < chosen.size(); ++i)
            rec.DATA[chosen[i]] = r.decimal(2 + int(i)).toDouble();
        take(rec);
    };
    // With `only`, each listed institution is one seek on the key {code, row}. An empty list
    // therefore reads nothing, unlike a null one, which reads the whole row.
    if (only) {
        // A selection is mostly a few institutions: one seek each beats the whole row.
        platform::BulkRead& read = file->read.byInstitution(columns);
        for (int code : *only)
            read.equal({code, row}, hand);
        return;
    }
    file->read.byRow(columns).equal({row}, hand);
}

} // namespace indicators
