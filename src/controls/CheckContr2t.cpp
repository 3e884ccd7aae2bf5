/*
 * Runs the inter-table control rules. Each rule adds up signed terms, each term being one column
 * of one table in a form's report data, possibly from the year before. A unit's row is flagged
 * when the sum fails the rule's comparison with zero. `loadContr2tList` reads the rules and the
 * table dictionary, skips rules that `makePlan` finds faulty, and keeps display entries, rules and
 * plans in three parallel vectors. `runMarked` evaluates the marked plans: `readTerms` fills a
 * `Sums` keyed by unit and shifted row, and `evaluate` adds the terms per column, keeps failing
 * sums, names and sorts them. `listedResult` flattens each result for the list and for
 * `exportToSheet`.
 */
#include "controls/CheckContr2t.h"

#include "controls/CompareCode.h"
#include "platform/SheetConventions.h"

#include <QDir>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <unordered_map>

using platform::Decimal;

namespace controls::contr2t {

namespace {

// A report-data record holds this many values; a column number from 1 to 30 reads `DATA[column -
// 1]`.
constexpr int Values = 30; // values of a report-data record

QString number(std::int64_t v)
{
    return QString::number(v);
}

} // namespace

QString kindText(const QString& mf)
{
    bool ok = false;
    // The text is trimmed before parsing, so " 2" gives "межтабличн"; text that is not a number
    // parses as 0 and gives an empty string.
    switch (mf.trimmed().toInt(&ok)) {
    case 1:
        return QStringLiteral("межформенн");
    case 2:
        return QStringLiteral("межтабличн");
    case 3:
        return QStringLiteral("межгодовой");
    default:
        return {};
    }
}

Contr2tFiles Contr2tFiles::of(const YearFiles& year)
{
    Contr2tFiles f;
    f.programFolder = year.programFolder;
    f.year = year.year;
    f.contr2t = year.Contr2t;
    f.tabl = year.PATHTABL;
    f.stroka = year.PATHSTROKA;
    f.yearFolder = year.folder;
    // The previous year's folder is built as the program folder joined with the year minus one,
    // not taken from `YearFiles`.
    f.previousYearFolder = QDir(year.programFolder).filePath(QString::number(year.year - 1));
    return f;
}

QString Contr2tFiles::reportFile(int form, bool previousYear) const
{
    return QDir(previousYear ? previousYearFolder : yearFolder).filePath(otchetFileName(form));
}

// `allColumns` is set when the rule's `CODGR` is 0. Column count and offset come from the rule's
// own table and keep the plan's defaults when that table is not in the index.
Plan makePlan(const dict::Contr2t& rule, const controls::TableIndex& tables, QString* fault)
{
    Plan plan;
    plan.rule = rule;
    plan.allColumns = rule.CODGR == 0;
    if (const dict::tabl* own = tables.find(rule.CODFORM, rule.CODTABL)) {
        plan.columns = controls::toInt(own->A);
        plan.offset = controls::toInt(own->SM);
    }
    QString problem;
    if (plan.allColumns && (plan.columns < 0 || plan.columns > Values))
        problem = QStringLiteral("в таблице %1 формы %2 граф %3, больше %4")
                      .arg(rule.CODTABL.toPlain())
                      .arg(rule.CODFORM)
                      .arg(plan.columns)
                      .arg(Values);
    // Terms are read until `MaxTerms` or the first zero form. The form's sign is the term's sign:
    // form -12 with column 3 and shift 0 becomes sign -1, form 12, column 3. A shift equal to
    // `PreviousYearShift` means "year before" with no row shift.
    for (int i = 0; i < MaxTerms && rule.S1_FORM[i] != 0; ++i) {
        Term t;
        t.sign = rule.S1_FORM[i] < 0 ? -1 : 1;
        t.form = std::abs(rule.S1_FORM[i]);
        t.table = rule.S1_TABL[i];
        t.column = rule.S1_GR[i];
        t.previousYear = rule.SM[i] == PreviousYearShift;
        t.shift = t.previousYear ? 0 : rule.SM[i];
        if (const dict::tabl* own = tables.find(t.form, t.table))
            t.tableOffset = controls::toInt(own->SM);
        // The column is checked only for single-column rules, because in all-columns mode
        // `readTerms` takes column c + 1 for every term and ignores the term's own column.
        if (problem.isEmpty() && !plan.allColumns && (t.column < 1 || t.column > Values))
            problem = QStringLiteral("графа слагаемого %1 равна %2, а должна быть от 1 до %3")
                          .arg(i + 1)
                          .arg(t.column)
                          .arg(Values);
        if (problem.isEmpty() && t.form > 9999)
            problem = QStringLiteral("форма слагаемого %1 равна %2").arg(i + 1).arg(t.form);
        plan.terms.push_back(t);
    }
    // Only the first problem found is reported. The plan is returned either way, and the message
    // is written only when the caller passes `fault`.
    if (fault && !problem.isEmpty())
        *fault = QStringLiteral("ИСПРАВЬТЕ межтабличный контроль ") + number(rule.UNICOD) +
                 QStringLiteral(": ") + problem + QStringLiteral(". Контроль не выполняется.");
    return plan;
}

QString listFormula(const dict::Contr2t& rule, const controls::TableIndex& tables, int year)
{
    QString text;
    // This loop stops at the first zero table, and a term whose table is missing from the index is
    // left out of the text. The column shown is the term's column plus its table's offset: column
    // 3 with offset 2 shows as "г5".
    for (int i = 0; i < MaxTerms && !rule.S1_TABL[i].isZero(); ++i) {
        const int form = std::abs(rule.S1_FORM[i]);
        const dict::tabl* table = tables.find(form, rule.S1_TABL[i]);
        if (!table)
            continue;
        text += (rule.S1_FORM[i] < 0 ? QStringLiteral("-ф") : QStringLiteral("+ф")) + number(form) +
                QStringLiteral("т") + rule.S1_TABL[i].toPlain();
        if (rule.S1_GR[i] > 0)
            text += QStringLiteral("г") + number(rule.S1_GR[i] + controls::toInt(table->SM));
        if (rule.SM[i] == PreviousYearShift)
            text += QStringLiteral("(") + number(year - 1) + QStringLiteral(")");
    }
    text += QStringLiteral(" ") + CompareCode::zeroSignText(rule.SNAK) + QStringLiteral("0");
    if (rule.CODGR == 0)
        text += QStringLiteral(" по всем графам");
    // The formula text is cut to 255 characters.
    return text.left(255);
}

Contr2tList loadContr2tList(const Contr2tFiles& files, platform::Diagnostics& diagnostics)
{
    const controls::TableIndex tables = controls::TableIndex::read(files.tabl);
    struct Entry
    {
        QSP qsp;
        dict::Contr2t rule;
    };
    std::vector<Entry> entries;
    for (const dict::Contr2t& rule :
         controls::readAll<dict::Contr2t>(files.contr2t, -1, controls::Missing::Error)) {
        QString fault;
        // This first `makePlan` only screens the rule; a faulty rule is reported once and gets no
        // entry.
        makePlan(rule, tables, &fault);
        if (!fault.isEmpty()) {
            diagnostics.add(fault);
            continue;
        }
        QSP q;
        q.COD = rule.UNICOD;
        q.MF = kindText(rule.MF);
        q.CODFORM = rule.CODFORM;
        q.PRIM = rule.TEXT.left(255);
        q.FORMA = listFormula(rule, tables, files.year);
        q.SNAK = rule.SNAK;
        entries.push_back({q, rule});
    }
    // Entries are sorted by form, then by control code, before the three vectors are filled.
    // `runMarked` relies on `entries[k]`, `plans[k]` and `rules[k]` belonging to the same rule.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::pair(a.qsp.CODFORM, a.qsp.COD) < std::pair(b.qsp.CODFORM, b.qsp.COD);
    });
    Contr2tList list;
    for (Entry& e : entries) {
        list.entries.push_back(e.qsp);
        list.plans.push_back(makePlan(e.rule, tables));
        list.rules.push_back(std::move(e.rule));
    }
    return list;
}

namespace {

// The sums of one rule: one slot per (unit, row key), holding the contribution of every term
// in every column the rule runs over.
class Sums
{
public:
    // Each key owns a block of `columns * terms` values laid out as column, then term: with 3
    // columns and 2 terms the block is 6 long, and term 1 of column 1 sits at offset 1 * 2 + 1 =
    // 3.
    Sums(int columns, int terms) : m_columns(columns), m_terms(terms) {}

    Decimal* slot(int unit, std::int64_t rowKey)
    {
        // A new key gets the next slot number and a block of default-built decimals.
        const auto [it, added] = m_index.try_emplace(Key{unit, rowKey}, int(m_keys.size()));
        if (added) {
            m_keys.push_back({unit, rowKey});
            m_values.resize(m_values.size() + size_t(m_columns * m_terms));
        }
        // The pointer is only good until the next call adds a key, because growing `m_values` can
        // move its storage.
        return m_values.data() + size_t(it->second) * size_t(m_columns * m_terms);
    }
    // Slot numbers in key order.
    std::vector<int> ordered() const
    {
        std::vector<int> order(m_keys.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = int(i);
        // Sorted by unit, then row, through the defaulted comparison of `Key`.
        std::sort(order.begin(), order.end(),
                  [this](int a, int b) { return m_keys[size_t(a)] < m_keys[size_t(b)]; });
        return order;
    }
    std::pair<int, std::int64_t> key(int slot) const
    {
        return {m_keys[size_t(slot)].unit, m_keys[size_t(slot)].row};
    }
    const Decimal* values(int slot) const
    {
        return m_values.data() + size_t(slot) * size_t(m_columns * m_terms);
    }

private:
    struct Key
    {
        int unit;
        std::int64_t row;
        bool operator==(const Key&) const = default;
        auto operator<=>(const Key&) const = default;
    };
    struct Hash
    {
        size_t operator()(const Key& k) const { return std::hash<std::int64_t>()(k.row * 1000003 + k.unit); }
    };
    int m_columns;
    int m_terms;
    std::unordered_map<Key, int, Hash> m_index;
    std::vector<Key> m_keys;
    std::vector<Decimal> m_values; // slot, column, term
};

int unitOf(const dict::otchet& OTC, int level)
{
    // At district level units are grouped by district code, at region level everything falls into
    // unit 0, and any other level keeps each institution apart.
    switch (level) {
    case Districts:
        return OTC.CODREG;
    case Region:
        return 0;
    default:
        return OTC.CODUCH;
    }
}

controls::ReportRange rangeOf(const Choice& choice)
{
    // A single institution or district narrows the records read; every other level passes a
    // default-built range.
    if (choice.level == OneInstitution)
        return {controls::ReportRange::Institution, choice.institution};
    if (choice.level == OneDistrict)
        return {controls::ReportRange::District, choice.district};
    return {};
}

// Reads every term's records into the sums, one pass per report-data file.
void readTerms(const Plan& plan, const Contr2tFiles& files, const Choice& choice, Sums& sums)
{
    const int terms = int(plan.terms.size());
    const int columns = plan.allColumns ? plan.columns : 1;
    const bool accumulate = choice.level == Districts || choice.level == Region;
    // Terms are grouped by (year before, form), so each report-data file is read once however many
    // terms use it.
    std::map<std::pair<bool, int>, std::vector<int>> byFile;
    for (int i = 0; i < terms; ++i)
        byFile[{plan.terms[size_t(i)].previousYear, plan.terms[size_t(i)].form}].push_back(i);
    for (const auto& entry : byFile) {
        const std::pair<bool, int>& file = entry.first;
        const std::vector<int>& termsOfFile = entry.second;
        controls::readReportRecords(
            files.reportFile(file.second, file.first), rangeOf(choice), [&](const dict::otchet& OTC) {
                for (int i : termsOfFile) {
                    const Term& t = plan.terms[size_t(i)];
                    if (OTC.CODTAB != t.table)
                        continue;
                    Decimal* slot =
                        sums.slot(unitOf(OTC, choice.level), std::int64_t(OTC.UNICODSTR) - t.shift);
                    for (int c = 0; c < columns; ++c) {
                        const int position = plan.allColumns ? c + 1 : t.column;
                        const Decimal v = t.sign < 0 ? -OTC.DATA[position - 1] : OTC.DATA[position - 1];
                        Decimal& into = slot[size_t(c * terms + i)];
                        // At district and region level many records meet in one slot, so values
                        // are added and rounded to 2 places; at the other levels each record
                        // overwrites the slot.
                        into = accumulate ? (into + v).round(2) : v;
                    }
                }
            });
    }
}

void nameResult(QS& r, int level, int form, const controls::RowIndex& rows,
                const controls::InstallationNames& names)
{
    // A row missing from the dictionary gets a made-up name of form and row code, such as "ф12
    // unicodStr345", and keeps empty row fields.
    if (const dict::stroka* STR = rows.find(r.UNICODSTR)) {
        r.NUMBER = STR->NUMBER;
        r.CODSTR = STR->CODSTR;
        r.CODTABL = STR->CODTABL;
        r.NAMESTR = STR->NAME;
    } else {
        r.NAMESTR = QStringLiteral("ф") + number(form) + QStringLiteral(" unicodStr") + number(r.UNICODSTR);
    }
    switch (level) {
    case Districts:
        // At district level the unit code is the district code itself, so it is copied to
        // `CODREG`; an unknown district is shown as its number.
        r.CODREG = r.CODUCH;
        r.NAMEUCH = names.districts.contains(r.CODUCH) ? names.districtName(r.CODUCH) : number(r.CODUCH);
        break;
    case Region:
        r.NAMEUCH = QStringLiteral("Свод ");
        break;
    default: {
        const controls::InstallationNames::Institution inst = names.institutions.value(r.CODUCH);
        r.CODREG = inst.district;
        r.NAMEUCH = names.districtName(inst.district) + QStringLiteral(" ") + inst.name;
    }
    }
}

} // namespace

// Returns nothing for a rule with no terms, or with zero columns, which happens when an
// all-columns rule's table was not found.
std::vector<QS> evaluate(const Plan& plan, const Contr2tFiles& files, const Choice& choice,
                         const controls::InstallationNames& names)
{
    std::vector<QS> results;
    const int terms = int(plan.terms.size());
    const int columns = plan.allColumns ? plan.columns : 1;
    if (terms == 0 || columns <= 0)
        return results;
    Sums sums(columns, terms);
    readTerms(plan, files, choice, sums);

    for (int slot : sums.ordered()) {
        const auto [unit, rowKey] = sums.key(slot);
        const Decimal* values = sums.values(slot);
        for (int c = 0; c < columns; ++c) {
            QS r;
            for (int i = 0; i < terms; ++i) {
                r.DATA[size_t(i)] = values[size_t(c * terms + i)];
                r.SUM2 += r.DATA[size_t(i)];
            }
            // For each slot in key order and each column, the terms' values are added into `SUM2`,
            // and the row is kept only when that sum fails the rule's comparison with zero.
            if (!CompareCode::sumWithZeroFails(plan.rule.SNAK, r.SUM2,
                                               CompareCode::ZeroFamily::InterTableRow))
                continue;
            r.CODUCH = unit;
            r.UNICODSTR = rowKey;
            // In all-columns mode the column shown is c + 1 plus the table's offset; for a
            // single-column rule it stays 0.
            r.CODGR = plan.allColumns ? c + 1 + plan.offset : 0;
            results.push_back(r);
        }
    }
    if (results.empty())
        return results;
    // The row dictionary is read only when something failed. The results are then stable-sorted by
    // district, unit name, unit code and row number.
    const controls::RowIndex rows = controls::RowIndex::read(files.stroka, plan.rule.CODFORM);
    for (QS& r : results)
        nameResult(r, choice.level, plan.rule.CODFORM, rows, names);
    std::stable_sort(results.begin(), results.end(), [](const QS& a, const QS& b) {
        return std::tie(a.CODREG, a.NAMEUCH, a.CODUCH, a.NUMBER) <
               std::tie(b.CODREG, b.NAMEUCH, b.CODUCH, b.NUMBER);
    });
    return results;
}

QString resultFormula(const Plan& plan, const QS& result, int year)
{
    QString text;
    for (size_t i = 0; i < plan.terms.size(); ++i) {
        const Term& t = plan.terms[i];
        // A term with column 0 takes the result's `CODGR`; any other term shows its column plus
        // its table's offset.
        const int column = t.column != 0 ? t.column + t.tableOffset : result.CODGR;
        // Negative terms hold negated data, so a negative stored value is shown with its sign
        // flipped: data 5 under "-ф" is stored as -5 and shown as "(5)".
        const Decimal value = t.sign < 0 && result.DATA[i] < Decimal() ? -result.DATA[i] : result.DATA[i];
        text += (t.sign < 0 ? QStringLiteral("-ф") : QStringLiteral("+ф")) + number(t.form) +
                QStringLiteral("т") + t.table.toPlain() + QStringLiteral("г") + number(column) +
                QStringLiteral("(") + value.toPlain() + QStringLiteral(")");
        if (t.previousYear)
            text += QStringLiteral("(") + number(year - 1) + QStringLiteral(")");
    }
    return text + controls::cutRight(CompareCode::zeroSignText(plan.rule.SNAK)) + QStringLiteral("0");
}

QS11 listedResult(const Plan& plan, const QS& result, int year)
{
    QS11 q;
    // Fields are cut to the list's widths: 35, 15, 200 and 300 characters.
    q.CODCONTR = plan.rule.UNICOD;
    q.CODUCH = result.CODUCH;
    q.NAMEUCH = result.NAMEUCH.left(35);
    q.CODSTR = result.CODSTR.left(15);
    q.NAMESTR = result.NAMESTR.left(200);
    q.SUM2 = result.SUM2;
    q.S = resultFormula(plan, result, year).left(300);
    return q;
}

RunResult runMarked(const Contr2tList& list, const Contr2tFiles& files, const Choice& choice,
                    platform::Progress& progress, platform::Diagnostics& diagnostics)
{
    RunResult run;
    // Names are read once for the whole run, and the progress total counts only marked entries.
    const controls::InstallationNames names = controls::InstallationNames::read(files.programFolder);
    progress.setTotal(
        std::count_if(list.entries.begin(), list.entries.end(), [](const QSP& q) { return q.MARK; }));
    for (size_t k = 0; k < list.entries.size(); ++k) {
        if (!list.entries[k].MARK)
            continue;
        // Cancelling is checked before each marked rule, so the rule already running still
        // finishes.
        if (progress.cancelRequested())
            break;
        const Plan& plan = list.plans[k];
        progress.setText(QStringLiteral("Контроль ") + number(plan.rule.UNICOD));
        try {
            const std::vector<QS> results = evaluate(plan, files, choice, names);
            for (const QS& r : results)
                run.results.push_back(listedResult(plan, r, files.year));
            run.lastCount = int(results.size());
        } catch (const platform::DecimalOverflow&) {
            diagnostics.add(QStringLiteral("ПЕРЕПОЛНЕНИЕ СУММЫ. Контроль ") + number(plan.rule.UNICOD) +
                            QStringLiteral(" не выполнен."));
            run.lastCount = 0;
        }
        progress.step();
    }
    return run;
}

void writeSheet(platform::SheetExport& sheet, const std::vector<QS11>& results, int level)
{
    // Captions go on row 9 and results start on row 10; the second caption reads "ЛПУ" only when
    // `level` is at most `OneDistrict`.
    constexpr int Header = 9;
    const QString captions[] = {QStringLiteral("Код контроля"),
                                level <= OneDistrict ? QStringLiteral("ЛПУ") : QString(),
                                QString(),
                                QStringLiteral("код строки"),
                                QStringLiteral("строка"),
                                QStringLiteral("ОТКЛОНЕНИЕ"),
                                QStringLiteral("формула")};
    for (int c = 0; c < 7; ++c)
        sheet.text(Header, c + 1, captions[c]);
    // Text cells start with a quote and a space, and the formula also ends with a quote. The frame
    // is drawn only when at least one row was written.
    const QString quote = QStringLiteral("\" ");
    int row = Header;
    for (const QS11& r : results) {
        ++row;
        sheet.text(row, 1, number(r.CODCONTR));
        sheet.text(row, 2, number(r.CODUCH));
        sheet.text(row, 3, r.NAMEUCH);
        sheet.text(row, 4, quote + controls::cutRight(r.CODSTR));
        sheet.text(row, 5, quote + controls::cutRight(r.NAMESTR));
        sheet.text(row, 6, r.SUM2.toPlain());
        sheet.text(row, 7, quote + controls::cutRight(r.S) + QStringLiteral("\""));
    }
    if (!results.empty())
        sheet.frame(Header, row, 7, {platform::BorderGrid, platform::BorderFull});
}

bool exportToSheet(const std::vector<QS11>& results, int level, const QString& programFolder,
                   const QString& globTemp)
{
    platform::SheetExport sheet(programFolder, globTemp);
    // Returns false without writing when the sheet cannot be opened; otherwise returns the result
    // of `finish`.
    if (!sheet.open(QString(), QStringLiteral("RAS_new.XLS")))
        return false;
    writeSheet(sheet, results, level);
    return sheet.finish();
}

} // namespace controls::contr2t
