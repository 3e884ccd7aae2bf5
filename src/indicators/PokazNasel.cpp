/*
 * Computes the population-health indicator list of one territory for three years and writes it to
 * a sheet. CalcPokazNasel drives one PokazRun through a fixed order: the form 900 rows sorted by
 * UNICOD, their base values, the form 999 population, the windowless rows, the calculators, the
 * growth column, and a final sort by row code. PokazTableSource supplies the files and caches, per
 * year, whether the folder exists and one report-data reader. PokazSums and Population hold the
 * figures the calculators share, in five variants. PokazRun::find works only while the list is
 * still in UNICOD order.
 */
#include "indicators/PokazNasel.h"

#include "data/YearFiles.h"
#include "indicators/CalcPokaz.h"
#include "indicators/PokasStore.h"
#include "platform/Decimal.h"
#include "platform/SheetConventions.h"
#include "platform/Table.h"
#include "svod/SwodChoice.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace indicators::nasel {

Variant variantOf(int k)
{
    // k = 1 gives Y, k = 2 gives Y1, and any other value, not only 3, gives Y2.
    return k == 1 ? Y : k == 2 ? Y1 : Y2;
}

std::vector<Variant> variantsOf(int k)
{
    if (k == 1)
        return {Y, Region, Districts};
    return {variantOf(k)};
}

// Y1 (year Y-1) lands in G2 and Y2 (Y-2) in G1, so G1 to G3 run from the oldest year to the
// newest; Y and any other value fall to G3.
double& QS::value(Variant v)
{
    switch (v) {
    case Y1:
        return G2;
    case Y2:
        return G1;
    case Region:
        return G5;
    case Districts:
        return G6;
    default:
        return G3;
    }
}

// ---- population counters

int Population::slot(int row, int column)
{
    // Only rows 1 and 2 with columns 1..9 have a slot; anything else throws std::out_of_range
    // before the array is touched.
    if ((row != 1 && row != 2) || column < 1 || column > 9)
        throw std::out_of_range("population counter P(" + std::to_string(row) + "," + std::to_string(column) +
                                ")");
    // Slots go row by row, ten per row: P(2,4) is slot 14 and P(1,9) is slot 9. Slots 0 and 10 are
    // never used.
    return (row - 1) * 10 + column;
}

double Population::P(int row, int column, Variant v) const
{
    return m_p[std::size_t(slot(row, column))][v];
}

void Population::add(int row, int column, Variant v, double value)
{
    m_p[std::size_t(slot(row, column))][v] += value;
}

void Population::set(int row, int column, Variant v, double value)
{
    m_p[std::size_t(slot(row, column))][v] = value;
}

void Population::wholeNumbers()
{
    // std::trunc cuts toward zero, so 12.7 becomes 12 and -3.5 becomes -3.
    for (Values& values : m_p)
        for (double& x : values)
            x = std::trunc(x);
}

// ---- territory

bool inTerritory(int territory, const ReportRecord& OTC, const PokasReference& reference)
{
    using namespace svod::RegionGroup;
    // These group codes are not region codes, so the record is judged by the same filter the
    // indicator computation uses.
    if (territory == Cities || territory == Municipal || territory == Category1) {
        PokasSelection group;
        group.regionGroup = territory;
        return FilterOtchetRecord(OTC, 0, group, reference, false);
    }
    // Territory 251 passes only records with CODREG up to 100. A territory of 300 passes every
    // record, and territory 17 passes only CODREG 17.
    return (territory == 0 || territory == OTC.CODREG || territory >= AllDistricts) &&
           (territory != AllDistricts || OTC.CODREG <= 100);
}

// ---- files

PokazTableSource::PokazTableSource(QString programFolder) : m_folder(std::move(programFolder)) {}

PokazTableSource::~PokazTableSource() = default;

bool PokazTableSource::hasYear(int year)
{
    // The answer is cached for the life of the source, so each year's folder is looked up on disk
    // at most once.
    const auto it = m_folders.find(year);
    if (it != m_folders.end())
        return it->second;
    // The years before year 0 that a year's indicators look back to have no folder.
    return m_folders[year] =
               hasYearFolderName(year) && QDir(SetYearFileNames(m_folder, year).folder).exists();
}

void PokazTableSource::readRow(int year, int form, int row, ReportColumnSet columns,
                               const std::function<void(const ReportRecord&)>& take)
{
    if (!hasYear(year))
        return;
    // One reader per year is made on first use and then kept. Its notes go to m_ignored and are
    // never shown.
    auto& files = m_years[year];
    if (!files)
        files = std::make_unique<TableReportSource>(SetYearFileNames(m_folder, year), m_ignored);
    // With nullptr as the id list, every record of the row is passed on.
    files->readRow(form, row, nullptr, columns, take);
}

void PokazTableSource::readRegion(int year, int form, int code, const std::function<void(int, double)>& take)
{
    if (code < 0 || code > 255 || !hasYear(year)) // the region code of a record is a byte
        return;
    // The file is opened on each call. With ReadIfPresent, a missing file returns nothing.
    platform::Table<dict::otchet> file(SetYearFileNames(m_folder, year).otchetPath(form));
    platform::Opened open(file, platform::Access::ReadIfPresent);
    if (!open)
        return;
    dict::otchet OTC;
    OTC.CODREG = code;
    // Starting the key at the lowest 16-bit row id puts the scan on the region's first record. The
    // loop stops at the first record with another code.
    OTC.UNICODSTR = -32768;
    file.setKeyFrom(dict::otchet::KEYCODREG, OTC);
    while (file.next(OTC) && OTC.CODREG == code)
        take(OTC.UNICODSTR, OTC.DATA[0].toDouble());
}

std::vector<dict::stroka> PokazTableSource::rows(int year, int form, QStringList& notes)
{
    if (!hasYear(year)) {
        QString note = QStringLiteral("Нет описания строк за %1 год").arg(year);
        // The path is added only when the year can form a folder name; otherwise the note names
        // just the year.
        if (hasYearFolderName(year))
            note += QStringLiteral(": ") + SetYearFileNames(m_folder, year).PATHSTROKA;
        notes << note;
        return {};
    }
    const YearFiles files = SetYearFileNames(m_folder, year);
    PokasNotes found;
    // readYearRows writes its notes into a local list, which is then appended to the caller's
    // notes.
    YearRows rows = readYearRows(files, form, found);
    notes += found.lines();
    return std::move(rows.rows);
}

// ---- sums

double PokazSums::S(int form, int row, int column, Variant v) const
{
    const auto it = m_sums.find({form, row, column});
    // A key that was never read gives 0 in every variant.
    return it == m_sums.end() ? 0 : it->second[v];
}

void PokazSums::read(int form, int row, const std::vector<int>& columns, int k, int year, int territory,
                     PokazSource& source, const PokasReference& reference)
{
    // Entries are created before reading, so a sum with no matching record still exists and reads
    // 0. Pointers into a std::map stay valid while other keys are inserted.
    std::vector<Values*> into;
    for (int c : columns)
        into.push_back(&m_sums[{form, row, c}]);
    const Variant own = variantOf(k);
    source.readRow(year, form, row, reportColumns(columns), [&](const ReportRecord& OTC) {
        const bool counts = inTerritory(territory, OTC, reference);
        for (std::size_t i = 0; i < columns.size(); ++i) {
            // Column c is read from DATA[c - 1].
            const double x = OTC.DATA[std::size_t(columns[i] - 1)];
            // With k = 1, every record adds to Region, and those with CODREG below 100 also add to
            // Districts. This happens whether or not the record passes the territory filter.
            if (k == 1) {
                (*into[i])[Region] += x;
                if (OTC.CODREG < 100)
                    (*into[i])[Districts] += x;
            }
            if (counts)
                (*into[i])[own] += x;
        }
    });
}

// ---- the computation

QS* PokazRun::find(int UNICOD)
{
    // This binary search needs the list in ascending UNICOD, as loadPokazList leaves it. After the
    // final sort by CODSTR it can miss rows. With duplicate ids, the first one is found.
    const auto it = std::lower_bound(list.begin(), list.end(), UNICOD,
                                     [](const QS& row, int id) { return row.UNICOD < id; });
    return it != list.end() && it->UNICOD == UNICOD ? &*it : nullptr;
}

void loadPokazList(PokazRun& run, PokazSource& source)
{
    run.list.clear();
    for (const dict::stroka& STR : source.rows(run.year, IndicatorForm, run.notes)) {
        QS row;
        // Only the low byte is kept, so a number of 300 becomes 44.
        row.CODSTR = readNumber(STR.CODSTR) & 0xFF;
        row.NAME = STR.NAME;
        row.UNICOD = STR.UNICOD;
        run.list.push_back(row);
    }
    // The sort is stable, so rows with the same UNICOD keep their file order.
    std::stable_sort(run.list.begin(), run.list.end(),
                     [](const QS& a, const QS& b) { return a.UNICOD < b.UNICOD; });
}

void LoadPokaz900(PokazRun& run, PokazSource& source)
{
    // Code 0 has no records of its own in form 900, so the whole region's code 250 is read for it.
    // The territory is set back to 0 at the end.
    if (run.territory == 0)
        run.territory = WholeRegion;
    const auto into = [&](Variant v, bool tell) {
        // Ids without a list row are dropped. Only the region reading (tell) collects them, and
        // each id is kept once.
        return [&run, v, tell](int id, double DATA1) {
            if (QS* row = run.find(id))
                row->value(v) = DATA1;
            else if (tell && !run.missingIds.contains(id))
                run.missingIds.push_back(id);
        };
    };
    // First the territory's values of each year are read. Then come the region and districts of
    // year Y only, which write only G5 and G6.
    for (int k = 1; k <= 3; ++k)
        source.readRegion(run.yearOf(k), IndicatorForm, run.territory, into(variantOf(k), false));
    source.readRegion(run.year, IndicatorForm, WholeRegion, into(Region, true));
    source.readRegion(run.year, IndicatorForm, AllDistricts, into(Districts, false));
    if (run.territory == WholeRegion)
        run.territory = 0;
}

void LoadNaselenie999(PokazRun& run, PokazSource& source, const PokasReference& reference)
{
    QS* row34 = run.find(PopulationRow);
    // Without row 34, nothing is loaded and the counters stay zero.
    if (!row34)
        return;
    for (int k = 1; k <= 3; ++k) {
        const Variant own = variantOf(k);
        for (int row : {1, 2}) {
            // Row 1 takes columns 1-4 and 9, and row 2 takes columns 1-4. DATA[0], which is column
            // 1, is the total that row 1 adds into row 34.
            const std::vector<int> columns =
                row == 1 ? std::vector<int>{1, 2, 3, 4, 9} : std::vector<int>{1, 2, 3, 4};
            source.readRow(run.yearOf(k), PopulationForm, row, reportColumns(columns),
                           [&](const ReportRecord& OTC) {
                               const double all = OTC.DATA[0];
                               std::vector<Variant> into;
                               // Example: for k = 1, a record with CODREG 17 and territory 17 adds
                               // to Region, Districts and Y. With k = 2 or 3, only the year's own
                               // variant can gain.
                               if (k == 1) {
                                   into.push_back(Region);
                                   if (row == 1)
                                       row34->G5 += all;
                                   if (OTC.CODREG < 100) {
                                       into.push_back(Districts);
                                       if (row == 1)
                                           row34->G6 += all;
                                   }
                               }
                               if (inTerritory(run.territory, OTC, reference)) {
                                   into.push_back(own);
                                   if (row == 1)
                                       row34->value(own) += all;
                               }
                               // The region's and the districts' P(1,1) are the population file's own sums,
                               // as the territory's: row 34's values also hold the base file's figure.
                               for (Variant v : into)
                                   for (int c : columns)
                                       run.population.add(row, c, v, OTC.DATA[std::size_t(c - 1)]);
                           });
        }
    }
    // Only the counters are truncated; row 34's values keep their fractions.
    run.population.wholeNumbers();
}

void applyDop(PokazRun& run, const std::vector<QS1>& rows)
{
    for (const QS1& q : rows) {
        // Rows without a list entry are skipped. The five values replace whatever was loaded
        // before, including row 34's sums, and G4 is left for computeGrowth.
        if (QS* row = run.find(q.UNICOD)) {
            row->G1 = q.G1;
            row->G2 = q.G2;
            row->G3 = q.G3;
            row->G5 = q.G5;
            row->G6 = q.G6;
        }
    }
}

void computeGrowth(std::vector<QS>& list)
{
    for (QS& row : list)
        row.G4 = row.G2 > 0 ? platform::roundDouble(row.G3 / row.G2 * 100 - 100, 1) : 0;
}

void CalcPokazNasel(PokazRun& run, PokazSource& source, const PokasReference& reference)
{
    // Everything the run shares is reset, so the same run can be computed again.
    run.population.clear();
    run.base78 = {};
    run.missingIds.clear();
    run.notes.clear();
    loadPokazList(run, source);
    LoadPokaz900(run, source);
    LoadNaselenie999(run, source, reference);
    applyDop(run, CalcPokazDop(run, source, reference));
    for (const PokazCalculator& calculator : pokazCalculators()) {
        // base78 is emptied before form 32's calculator, so that form 13 sees only form 32's B
        // from this run.
        if (calculator.form == 32)
            run.base78 = {};
        for (int k = 1; k <= 3; ++k)
            CalcPokazForm(calculator, k, run, source, reference);
    }
    // Growth comes after all the calculators because it needs their final G2 and G3.
    computeGrowth(run.list);
    // This is the final order by row code. It is stable, so equal codes keep their UNICOD order,
    // and find is no longer valid after it.
    std::stable_sort(run.list.begin(), run.list.end(),
                     [](const QS& a, const QS& b) { return a.CODSTR < b.CODSTR; });
}

QString missingIdsText(const QList<int>& ids)
{
    if (ids.isEmpty())
        return QString();
    QStringList texts;
    for (int id : ids)
        texts << QString::number(id);
    // Ids 5 and 17 give "Нет id 5, 17".
    return QStringLiteral("Нет id ") + texts.join(QStringLiteral(", "));
}

// ---- the sheet

bool ExportPokazExcel(const QString& programFolder, const PokazRun& run, const QString& title, bool zeros,
                      const QString& globTemp)
{
    platform::SheetExport sheet(programFolder, globTemp);
    // Returns false when the sheet cannot be opened from the pokaz.XLS template.
    if (!sheet.open(QString(), QStringLiteral("pokaz.XLS")))
        return false;
    sheet.poke(1, 1, QStringLiteral("Показатели здоровья населения. "));
    sheet.text(2, 1, title);
    // The year headers go on row 5: k = 3 in column 2, k = 2 in column 3, k = 1 in column 4. These
    // sit above G1, G2 and G3.
    for (int k = 3; k >= 1; --k)
        sheet.poke(5, 5 - k, QString::number(run.yearOf(k)));
    const platform::SheetZeros z = zeros ? platform::SheetZeros::Write : platform::SheetZeros::Skip;
    int r = 5;
    for (const QS& row : run.list) {
        ++r;
        sheet.text(r, 1, row.NAME);
        // G1..G6 fill columns 2..7 of each row, and the rows start at 6.
        const double values[] = {row.G1, row.G2, row.G3, row.G4, row.G5, row.G6};
        for (int c = 0; c < 6; ++c)
            sheet.number(r, c + 2, values[c], 2, z);
    }
    // The frame is drawn only when at least one row was written.
    if (!run.list.empty())
        sheet.frame(6, r, 7, {platform::BorderFull});
    return sheet.finish();
}

} // namespace indicators::nasel
