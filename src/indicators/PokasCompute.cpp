/*
 * Sums report records into per-row accumulators for one year of an indicator table, applies the
 * table's formula steps to every row, and turns the sums into named, ordered display rows.
 * computeYear picks one of two paths: SumOtchetByRows for the Rows breakdown, where each
 * accumulator is a table row reading its own report row, and BreakdownSummer for the other
 * breakdowns, where each record goes to the row of its district, institution, parent entity or
 * kind. Both paths read through readRow, pass records through FilterOtchetRecord, add them with
 * addValues, then run ApplyPokasFormula. resultRows builds the QTAB rows from the resulting
 * YearSums.
 */
#include "indicators/PokasCompute.h"

#include "platform/Decimal.h"
#include "shell/SelectListTables.h"

#include <algorithm>
#include <optional>

namespace indicators {

namespace {

// A source of values summed into accumulator rows: a data term or an extra-term line.
struct Term
{
    int form = 0;
    int table = 0;
    int row = 0;
    std::vector<std::pair<int, int>> pairs; // (report column, indicator column), 1-based
    bool ownPopulation = false;             // the row's own population column into pairs[0].second
    // -1 for an extra-term line marked to subtract, so its values are taken off the row instead of
    // added.
    double sign = 1;

    bool isPopulation() const { return form == PopulationForm; }
    // The report columns its sums read: a row's own population may be any of them.
    ReportColumnSet columns() const
    {
        if (ownPopulation)
            return AllReportColumns;
        ReportColumnSet set = 0;
        for (const auto& [source, target] : pairs)
            set |= ReportColumnSet(1) << (source - 1);
        return set;
    }
};

// Copies the first p.pairs entries of CODGR and CODGRP as (report column, indicator column) pairs.
Term termOf(const QP& p)
{
    Term t;
    t.form = p.CODFORM;
    t.table = p.CODTABL;
    t.row = p.UNICODSTR;
    for (int i = 0; i < p.pairs; ++i)
        t.pairs.emplace_back(p.CODGR[i], p.CODGRP[i]);
    t.ownPopulation = p.takesOwnPopulation();
    return t;
}

// Table stays 0, so an extra-term line never takes the row-offset rules that depend on a table.
Term termOf(const MdvLine& m)
{
    Term t;
    t.form = m.form;
    t.row = m.row;
    t.pairs = m.pairs;
    t.sign = m.subtract ? -1 : 1;
    return t;
}

// Adds the record's values of the term into the row; `codnas` is the population column
// that a term of the row's own population reads.
void addValues(const Term& t, const ReportRecord& OTC, int codnas, QAC& acc)
{
    // With codnas 3 and pairs.front().second 2, the row gains sign × record column 3 in its column
    // 2. A codnas outside 1..ReportColumns adds nothing.
    if (t.ownPopulation) {
        if (codnas >= 1 && codnas <= ReportColumns)
            acc.DATA[t.pairs.front().second - 1] += t.sign * OTC.DATA[codnas - 1];
        return;
    }
    for (const auto& [source, target] : t.pairs)
        acc.DATA[target - 1] += t.sign * OTC.DATA[source - 1];
}

// Totals are kept in thousandths: every addition is rounded to 3 decimals.
void addRounded(std::array<double, MaxColumns>& total, const std::array<double, MaxColumns>& values)
{
    // Adding 0 leaves a rounded total as it is; most of the 80 columns are empty.
    for (int c = 0; c < MaxColumns; ++c)
        if (values[c] != 0)
            total[c] = platform::roundDouble(total[c] + values[c], 3);
}

QAC& rowOf(YearSums& sums, int code)
{
    // The first use of a code creates its row with COD set; later calls return that same row.
    auto [it, added] = sums.rows.try_emplace(code);
    if (added)
        it->second.COD = code;
    return it->second;
}

int countedCode(int code)
{
    // A code above the offset counts under the code it was offset from, so CountedUnderOffset + 12
    // sums into row 12.
    return code > CountedUnderOffset ? code - CountedUnderOffset : code;
}

// The parent legal entity in characters 3-7 of `BOL:S`, or 0 when the institution is one.
int parentOf(const BolnInfo& b)
{
    const QString part = lineColumns(b.S, 3, 7);
    return part.trimmed().isEmpty() ? 0 : readNumber(part);
}

// Holds references to the year's input and builds m_sums while run() executes; run() moves the
// sums out, so each summer yields its sums once.
class BreakdownSummer
{
public:
    BreakdownSummer(const PokasYearInput& in, PokasNotes& notes)
        : m_in(in), m_sel(*in.selection), m_ref(*in.reference), m_notes(notes), m_bd(in.breakdown)
    {
    }

    YearSums run()
    {
        // Rows are preset before any record is summed because the district and kind breakdowns
        // route records only to rows that already exist. The totals come after every term and
        // extra-term line, and the formula steps last, so the steps also act on the total rows.
        initialRows();
        for (const QP& p : m_in.definition->formula.terms)
            sumTerm(termOf(p), false);
        if (m_in.definition->entry.usesMdv())
            for (const MdvLine& m :
                 parseMdvLines(m_in.definition->mdvText, m_in.definition->entry.UNICODT,
                               m_in.definition->formula.highestForm(), m_in.chosen.UNICOD, m_notes))
                sumTerm(termOf(m), true);
        totals();
        ApplyPokasFormula(m_in.definition->formula.steps, m_sums);
        return std::move(m_sums);
    }

private:
    void initialRows()
    {
        // Districts preset the selected institutions' districts, or every district of region1 when
        // nothing is selected. Institution breakdowns preset only the total, since the other rows
        // appear as records arrive. Kinds preset every kind of the reference.
        switch (m_bd) {
        case Breakdown::Districts:
            if (m_sel.hasSelection())
                for (int d : m_sel.districts)
                    rowOf(m_sums, d);
            else
                for (const auto& [code, name] : m_ref.region1)
                    rowOf(m_sums, code);
            break;
        case Breakdown::Institutions:
        case Breakdown::LegalEntities:
            rowOf(m_sums, InstitutionTotal);
            break;
        case Breakdown::Kinds:
            for (const auto& [code, name] : m_ref.viduch)
                rowOf(m_sums, code);
            break;
        case Breakdown::Rows:
            break;
        }
    }

    bool skipsPopulation() const
    {
        // Population never counts per kind. The institution breakdowns take it only for gorsdrav
        // or a region group, where institutionRow sends it to the total.
        if (m_bd == Breakdown::Kinds)
            return true;
        if (m_bd == Breakdown::Institutions || m_bd == Breakdown::LegalEntities)
            return !m_sel.gorsdrav && m_sel.regionGroup == 0;
        return false;
    }

    // The report row a term reads, or nothing.
    std::optional<int> rowToRead(const Term& t, bool mdv) const
    {
        // A term with its own row, or an extra-term line, reads that row. Row 0 means the chosen
        // row; nothing is read without a chosen row, or when MDIV is 1 and its code is above 9000.
        // Under own table 14/2000, tables 2010 and 2020 read offset rows: chosen 5 reads 1005 or
        // 2005.
        if (mdv || t.row != 0)
            return t.row;
        const QS& chosen = m_in.chosen;
        if (chosen.UNICOD == 0 || (chosen.MDIV == 1 && chosen.UNICOD > 9000))
            return std::nullopt;
        const OwnTable& own = m_in.definition->own;
        if (own.form == 14 && own.table == 2000) {
            if (t.table == 2010)
                return chosen.UNICOD + 1000;
            if (t.table == 2020)
                return chosen.UNICOD + 2000;
        }
        return chosen.UNICOD;
    }

    void sumTerm(const Term& t, bool mdv)
    {
        if (t.isPopulation() && skipsPopulation())
            return;
        const std::optional<int> row = rowToRead(t, mdv);
        if (!row)
            return;
        // limits restricts the read to the selected institutions where they apply, and the column
        // mask to the columns the term uses.
        m_in.reports->readRow(t.form, *row, m_sel.limits(t.form), t.columns(), [&](const ReportRecord& OTC) {
            if (!FilterOtchetRecord(OTC, t.form, m_sel, m_ref))
                return;
            if (QAC* acc = target(OTC, t, mdv))
                addValues(t, OTC, m_in.chosen.CODNAS, *acc);
        });
    }

    QAC* target(const ReportRecord& OTC, const Term& t, bool mdv)
    {
        switch (m_bd) {
        // A record whose district has no preset row is dropped. An extra-term line notes it every
        // time; a data term notes it only without a selection, since a selection presets just its
        // own districts.
        case Breakdown::Districts: {
            const auto it = m_sums.rows.find(OTC.CODREG);
            if (it != m_sums.rows.end())
                return &it->second;
            if (mdv)
                m_notes.missingMdvDistrict(OTC.CODREG);
            else if (!m_sel.hasSelection())
                m_notes.missingDistrict(OTC.CODREG);
            return nullptr;
        }
        case Breakdown::Institutions:
        case Breakdown::LegalEntities:
            return &rowOf(m_sums, institutionRow(OTC, t));
        case Breakdown::Kinds: {
            const BolnInfo* b = m_ref.institution(OTC.CODUCH);
            if (!b)
                return nullptr;
            // A record is dropped when its institution is unknown or its kind has no row. Each
            // institution counted under a kind is recorded once there, for the counts resultRows
            // shows.
            const auto it = m_sums.rows.find(b->VID);
            if (it == m_sums.rows.end()) {
                if (!m_sel.hasSelection())
                    m_notes.missingKind(b->VID);
                return nullptr;
            }
            m_sums.kinds[b->VID].insert(OTC.CODUCH);
            return &it->second;
        }
        case Breakdown::Rows:
            break;
        }
        return nullptr;
    }

    int institutionRow(const ReportRecord& OTC, const Term& t) const
    {
        // Population under a region group, outside gorsdrav, goes to the total row rather than to
        // an institution's row.
        if (t.isPopulation() && !m_sel.gorsdrav && m_sel.regionGroup > 0)
            return InstitutionTotal;
        const int code = countedCode(OTC.CODUCH);
        // For legal entities, an institution below 10000 with a parent in its reference line sums
        // into the parent's row; any other record keeps its own counted code.
        if (m_bd == Breakdown::LegalEntities && code < 10000)
            if (const BolnInfo* b = m_ref.institution(code))
                if (const int parent = parentOf(*b))
                    return parent;
        return code;
    }

    void totals()
    {
        // `all` adds every row present, total rows included; `districts` adds only codes below
        // 100. Each addition is rounded to thousandths.
        std::array<double, MaxColumns> all{}, districts{};
        for (const auto& [code, acc] : m_sums.rows) {
            addRounded(all, acc.DATA);
            if (code < 100)
                addRounded(districts, acc.DATA);
        }
        switch (m_bd) {
        case Breakdown::Districts: {
            const auto unit = m_sums.rows.find(RegionUnitRow);
            // The region unit row takes the overall sum only in the formula's population columns;
            // its other columns keep their own sums.
            if (unit != m_sums.rows.end())
                for (int c = 0; c < MaxColumns; ++c)
                    if (m_in.definition->formula.population[c])
                        unit->second.DATA[c] = all[c];
            rowOf(m_sums, AllRowsTotal).DATA = all;
            rowOf(m_sums, DistrictTotal).DATA = districts;
            break;
        }
        case Breakdown::Institutions:
        case Breakdown::LegalEntities:
            rowOf(m_sums, InstitutionTotal).DATA = all;
            break;
        case Breakdown::Kinds:
            rowOf(m_sums, AllRowsTotal).DATA = all;
            break;
        case Breakdown::Rows:
            break;
        }
    }

    const PokasYearInput& m_in;
    const PokasSelection& m_sel;
    const PokasReference& m_ref;
    PokasNotes& m_notes;
    Breakdown m_bd;
    YearSums m_sums;
};

// Conditions 1, 2 and 3 compare H against the operand with >, == and <; any other condition never
// holds.
bool holds(int condition, double H, double operand)
{
    switch (condition) {
    case 1:
        return H > operand;
    case 2:
        return H == operand;
    case 3:
        return H < operand;
    default:
        return false;
    }
}

void operate(int SNAK, double& target, double operand, bool constant)
{
    // Operations 1 to 4 are +, -, × and ÷; any other leaves the target unchanged.
    switch (SNAK) {
    case 1:
        target += operand;
        break;
    case 2:
        target -= operand;
        break;
    case 3:
        target *= operand;
        break;
    case 4:
        if (operand != 0)
            target /= operand;
        else if (!constant) // a zero column gives 0; a zero constant changes nothing
            target = 0;
        break;
    default:
        break;
    }
}

void rowsOfRowsBreakdown(const PokasYearInput& in, YearSums& sums)
{
    const PokasDefinition& def = *in.definition;
    // Unless SM is 7, every row of the own table this year gets an accumulator carrying its
    // population column. Rows known only from the previous year are added without overwriting this
    // year's population column. Extra-row lines add their codes last, the same way.
    if (def.entry.SM != 7) {
        for (const dict::stroka* s : in.rows->ofTable(def.own.table))
            rowOf(sums, s->UNICOD).CODNAS = s->CODNAS;
        if (in.previous)
            for (const dict::stroka* s : in.previous->ofTable(def.own.table))
                if (!sums.rows.count(s->UNICOD))
                    rowOf(sums, s->UNICOD).CODNAS = s->CODNAS;
    }
    if (def.entry.usesMds())
        for (const MdsLine& m : def.mds)
            if (!sums.rows.count(m.code))
                rowOf(sums, m.code).CODNAS = m.CODNAS;
}

} // namespace

const BolnInfo* PokasReference::institution(int code) const
{
    const auto it = boln.find(code);
    return it == boln.end() ? nullptr : &it->second;
}

bool PokasSelection::selected(int code) const
{
    // The binary search relies on setInstitutions having sorted the list.
    return std::binary_search(institutions.begin(), institutions.end(), code);
}

const std::vector<int>* PokasSelection::limits(int sourceForm) const
{
    // No limit for the population form or for gorsdrav, so their records are read for every
    // institution.
    return hasSelection() && sourceForm != PopulationForm && !gorsdrav ? &institutions : nullptr;
}

void PokasSelection::setInstitutions(const std::vector<std::pair<int, int>>& institutionsWithDistricts)
{
    institutions.clear();
    districts.clear();
    for (const auto& [code, district] : institutionsWithDistricts) {
        institutions.push_back(code);
        districts.push_back(district);
    }
    // Both lists are sorted and deduplicated independently, so a district no longer sits at the
    // index of its institution: {(5,2), (3,2)} gives institutions {3, 5} and districts {2}.
    for (auto* v : {&institutions, &districts}) {
        std::sort(v->begin(), v->end());
        v->erase(std::unique(v->begin(), v->end()), v->end());
    }
}

const dict::stroka* YearRows::find(int id) const
{
    // m_byId holds indexes into rows, so index() must run again after rows changes.
    const auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : &rows[it->second];
}

std::vector<const dict::stroka*> YearRows::ofTable(int table) const
{
    std::vector<const dict::stroka*> out;
    // Rows come back in stored order as pointers into rows, valid while rows is unchanged.
    for (const dict::stroka& s : rows)
        if (intOf(s.CODTABL) == table)
            out.push_back(&s);
    return out;
}

void YearRows::index()
{
    m_byId.clear();
    // try_emplace keeps the first row when two rows share a UNICOD.
    for (std::size_t i = 0; i < rows.size(); ++i)
        m_byId.try_emplace(rows[i].UNICOD, i);
}

int YearSums::kindPairs() const
{
    int n = 0;
    // Counts each institution once per kind it was summed under.
    for (const auto& [kind, institutions] : kinds)
        n += int(institutions.size());
    return n;
}

const QString* YearSums::fractionAt(int code, int column) const
{
    const auto it = fraction.find({code, column});
    return it == fraction.end() ? nullptr : &it->second;
}

bool FilterOtchetRecord(const ReportRecord& OTC, int sourceForm, const PokasSelection& selection,
                        const PokasReference& reference, bool wholeFilter)
{
    // Region groups: 251 keeps districts below 100, 400 keeps 100 to 200, 500 keeps up to 200, 600
    // keeps institutions whose reference line begins with a non-blank 3, and 1 to 250 keep that
    // one district. Any other group keeps every record.
    const int g = selection.regionGroup;
    const int reg = OTC.CODREG;
    if (g == 251) {
        if (reg >= 100)
            return false;
    } else if (g == 400) {
        if (reg < 100 || reg > 200)
            return false;
    } else if (g == 500) {
        if (reg > 200)
            return false;
    } else if (g == 600) {
        const BolnInfo* b = reference.institution(OTC.CODUCH);
        if (!b || readNumber(b->S.left(1)) != 3 || b->S.left(1).trimmed().isEmpty())
            return false;
    } else if (g >= 1 && g <= 250 && reg != g) {
        return false;
    }
    // Without wholeFilter only the region group is checked; the city or village choice and the
    // institution selection are skipped.
    if (!wholeFilter)
        return true;
    if (selection.cityVillage == 1 || selection.cityVillage == 2) {
        const BolnInfo* b = reference.institution(OTC.CODUCH);
        if (!b)
            return false;
        // Choice 1 keeps institutions with SEL equal to 1; choice 2 keeps SEL of 2 or more.
        if (selection.cityVillage == 1 ? b->SEL != 1 : b->SEL < 2)
            return false;
    }
    if (selection.limits(sourceForm) && !selection.selected(OTC.CODUCH))
        return false;
    return true;
}

YearSums ComputeBreakdownTotals(const PokasYearInput& in, PokasNotes& notes)
{
    return BreakdownSummer(in, notes).run();
}

YearSums SumOtchetByRows(const PokasYearInput& in, PokasNotes& notes)
{
    const PokasDefinition& def = *in.definition;
    const PokasSelection& sel = *in.selection;
    const PokasReference& ref = *in.reference;
    YearSums sums;
    rowsOfRowsBreakdown(in, sums);
    // Under own table 14/2000, terms of tables 2010 and 2020 read the row's code plus 1000 or
    // 2000: row 7 reads report rows 1007 and 2007.
    const bool offsets = def.own.form == 14 && def.own.table == 2000;
    for (const QP& p : def.formula.terms) {
        const Term t = termOf(p);
        // -1 marks a term that is not read per row.
        int offset = -1;
        if (t.form == def.own.form && t.table == def.own.table)
            offset = 0;
        else if (offsets && (t.table == 2010 || t.table == 2020))
            offset = t.table == 2010 ? 1000 : 2000;
        if (offset >= 0) {
            // Every row reads its own report row.
            for (auto& row : sums.rows) {
                auto& acc = row.second;
                // Each row reads its own report row and keeps its own population column, which a
                // term of the row's own population needs.
                in.reports->readRow(t.form, row.first + offset, sel.limits(t.form), t.columns(),
                                    [&](const ReportRecord& OTC) {
                                        if (FilterOtchetRecord(OTC, t.form, sel, ref))
                                            addValues(t, OTC, acc.CODNAS, acc);
                                    });
            }
        } else if (!t.isPopulation()) {
            if (t.row <= 0)
                continue;
            // A common denominator of every row.
            in.reports->readRow(t.form, t.row, nullptr, t.columns(), [&](const ReportRecord& OTC) {
                if (FilterOtchetRecord(OTC, t.form, sel, ref, false))
                    for (auto& [code, acc] : sums.rows)
                        addValues(t, OTC, acc.CODNAS, acc);
            });
        } else if (!sel.hasSelection() || sel.regionGroup != 0) {
            // A population term with no row offset is added to every row only without a selection
            // or under a region group.
            in.reports->readRow(t.form, t.row, sel.limits(t.form), t.columns(), [&](const ReportRecord& OTC) {
                if (FilterOtchetRecord(OTC, t.form, sel, ref))
                    for (auto& [code, acc] : sums.rows)
                        addValues(t, OTC, acc.CODNAS, acc);
            });
        }
    }
    // Extra-term lines are summed after the data terms and before the formula steps, so the steps
    // see them.
    if (def.entry.usesMdv())
        SumMdvData(in, sums, notes);
    ApplyPokasFormula(def.formula.steps, sums);
    return sums;
}

YearSums computeYear(const PokasYearInput& in, PokasNotes& notes)
{
    return in.breakdown == Breakdown::Rows ? SumOtchetByRows(in, notes) : ComputeBreakdownTotals(in, notes);
}

// Each extra-term line adds into its target row, creating the row when missing. The population
// column passed is 0, so a term of the row's own population adds nothing here.
void SumMdvData(const PokasYearInput& in, YearSums& sums, PokasNotes& notes)
{
    const PokasDefinition& def = *in.definition;
    for (const MdvLine& m :
         parseMdvLines(def.mdvText, def.entry.UNICODT, def.formula.highestForm(), std::nullopt, notes)) {
        const Term t = termOf(m);
        in.reports->readRow(t.form, t.row, in.selection->limits(t.form), t.columns(),
                            [&](const ReportRecord& OTC) {
                                if (FilterOtchetRecord(OTC, t.form, *in.selection, *in.reference))
                                    addValues(t, OTC, 0, rowOf(sums, m.target));
                            });
    }
}

void applyFormula(const std::vector<QF>& steps, QAC& row, std::map<std::pair<int, int>, QString>& fraction)
{
    auto& D = row.DATA;
    // Steps run in order, each on column CODGRP of the one row; CODGR 0 takes HISLO as a constant
    // operand.
    for (const QF& f : steps) {
        double& target = D[f.CODGRP - 1];
        if (f.CODGR == 0) {
            operate(f.SNAK, target, f.HISLO, true);
            continue;
        }
        const double operand = D[f.CODGR - 1];
        const int V = f.UNICODSTR;
        if (f.CODFOR >= 11 && f.CODFOR <= 13 && V > 0) {
            // A zero in column V zeroes the target, and the step's operation then still runs on
            // it.
            if (D[V - 1] == 0) {
                target = 0;
            } else if (holds(f.CODFOR - 10, f.HISLO, operand)) {
                // The cell shows the two numbers instead of their quotient.
                fraction[{row.COD, f.CODGRP}] =
                    platform::plainNumber(D[V - 1]) + QLatin1Char('/') + platform::plainNumber(operand);
                continue;
            }
        } else if (f.CODFOR >= 1 && f.CODFOR <= 3 && holds(f.CODFOR, f.HISLO, operand)) {
            target = V;
            continue;
        }
        operate(f.SNAK, target, operand, false);
    }
}

void ApplyPokasFormula(const std::vector<QF>& steps, YearSums& sums)
{
    // Fraction texts are keyed by (row code, column), so every row adds its own into the one
    // shared map.
    for (auto& [code, row] : sums.rows)
        applyFormula(steps, row, sums.fraction);
}

QString strokaRowName(const dict::stroka& STR)
{
    if (STR.POL.trimmed().isEmpty())
        return shell::cutRight(STR.NAME);
    // The name is cut to 147 characters before the bracketed POL text is added.
    return shell::cutRight(STR.NAME).left(147) + QLatin1Char('(') + STR.POL.trimmed() + QLatin1Char(')');
}

// The total row gets its label and an empty sort text. An unknown institution is noted and left
// with NUMBER 0. The rest sort by district code, then by the zero-padded district and kind
// (district 7, kind 12 gives "007012"), and CODSTR is renumbered 1, 2, … in that order.
void FillQtabUchNames(std::vector<QTAB>& rows, const PokasReference& reference, PokasNotes& notes)
{
    for (QTAB& q : rows) {
        if (q.COD == InstitutionTotal) {
            q.REG = QStringLiteral("Всего");
            q.NUMBER = InstitutionTotal;
            q.sortText.clear();
            continue;
        }
        const BolnInfo* b = reference.institution(q.COD);
        if (!b) {
            notes.missingInstitution(q.COD);
            q.REG.clear();
            q.NUMBER = 0;
            continue;
        }
        const auto reg = reference.region1.find(b->CODREG);
        q.REG = (reg == reference.region1.end() ? QString() : shell::cutRight(reg->second)) +
                QLatin1Char(',') + shell::cutRight(b->NAZV);
        q.NUMBER = b->CODREG;
        q.sortText = QStringLiteral("%1%2")
                         .arg(b->CODREG, 3, 10, QLatin1Char('0'))
                         .arg(b->VID, 3, 10, QLatin1Char('0'));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const QTAB& a, const QTAB& b) {
        return std::tie(a.NUMBER, a.sortText) < std::tie(b.NUMBER, b.sortText);
    });
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].CODSTR = QString::number(i + 1);
}

void FillQtabRowNames(std::vector<QTAB>& rows, const YearRows& year, const PokasDefinition& definition)
{
    for (QTAB& q : rows) {
        // Codes above 9000 are extra-row lines and are named from the definition below.
        if (q.COD > 9000)
            continue;
        if (const dict::stroka* s = year.find(q.COD)) {
            q.REG = strokaRowName(*s);
            q.CODSTR = shell::cutRight(s->CODSTR);
            q.NUMBER = s->NUMBER;
        }
    }
    if (definition.entry.usesMds()) {
        const int count = int(rows.size());
        bool placed = false;
        for (const MdsLine& m : definition.mds) {
            const auto q =
                std::find_if(rows.begin(), rows.end(), [&](const QTAB& r) { return r.COD == m.code; });
            if (q == rows.end())
                continue;
            q->REG = m.NAME;
            q->CODSTR = m.CODSTR;
            if (m.placementText.trimmed().isEmpty()) {
                // An extra-row line without a placement gets NUMBER count + 1000.
                q->NUMBER = count + 1000;
            } else {
                q->NUMBER = m.placement;
                placed = true;
            }
        }
        if (placed)
            for (QTAB& q : rows) {
                // A placed line gets the NUMBER of the year row whose code its placement names, so
                // it sorts at that row; the stable sort keeps equal NUMBERs in their earlier
                // order.
                if (q.COD <= 9000)
                    continue;
                const auto m = std::find_if(definition.mds.begin(), definition.mds.end(),
                                            [&](const MdsLine& l) { return l.code == q.COD; });
                if (m != definition.mds.end())
                    if (const dict::stroka* s = year.find(m->placement))
                        q.NUMBER = s->NUMBER;
            }
    }
    // Rows still at NUMBER 0 have neither a year row nor an extra-row line and are dropped.
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](const QTAB& q) { return q.NUMBER == 0; }),
               rows.end());
    std::stable_sort(rows.begin(), rows.end(),
                     [](const QTAB& a, const QTAB& b) { return a.NUMBER < b.NUMBER; });
}

std::vector<QTAB> resultRows(const PokasYearInput& in, const YearSums& sums, PokasNotes& notes)
{
    std::vector<QTAB> out;
    const PokasReference& ref = *in.reference;
    auto add = [&](int code, const QString& name, const QString& n) {
        QTAB q;
        q.COD = code;
        q.NUMBER = code;
        q.REG = name;
        q.CODSTR = n;
        out.push_back(q);
    };
    // Counts every row met, shown or not, so a district's number is its position among all the
    // rows.
    int position = 0;
    switch (in.breakdown) {
    case Breakdown::Districts:
        for (const auto& [code, acc] : sums.rows) {
            ++position;
            const auto reg = ref.region1.find(code);
            // Only districts up to 249 that have a name are shown, together with the two totals.
            if (code <= 249 && reg != ref.region1.end())
                add(code, shell::cutRight(reg->second), QString::number(position));
            else if (code == AllRowsTotal)
                add(code, QStringLiteral("ВСЕГО "), QString());
            else if (code == DistrictTotal)
                add(code, QStringLiteral("По районам"), QString());
        }
        break;
    case Breakdown::Kinds:
        for (const auto& [code, acc] : sums.rows) {
            ++position;
            const auto vid = ref.viduch.find(code);
            if (code < AllRowsTotal && vid != ref.viduch.end()) {
                QString name = shell::cutRight(vid->second);
                const auto met = sums.kinds.find(code);
                // A kind's name shows how many distinct institutions were summed under it; the
                // total shows the count summed over every kind.
                if (met != sums.kinds.end() && !met->second.empty())
                    name += QStringLiteral(" (%1)").arg(met->second.size());
                add(code, name, QString::number(position));
            } else if (code == AllRowsTotal) {
                add(code, QStringLiteral("ВСЕГО (%1)").arg(sums.kindPairs()), QString());
            }
        }
        break;
    case Breakdown::Institutions:
    case Breakdown::LegalEntities:
        for (const auto& [code, acc] : sums.rows)
            add(code, QString(), QString());
        FillQtabUchNames(out, ref, notes);
        break;
    case Breakdown::Rows:
        for (const auto& [code, acc] : sums.rows)
            add(code, QString(), QString());
        // NUMBER is reset so that only rows named by the year's rows or an extra-row line survive
        // FillQtabRowNames.
        for (QTAB& q : out)
            q.NUMBER = 0;
        FillQtabRowNames(out, *in.rows, *in.definition);
        break;
    }
    return out;
}

} // namespace indicators
