/*
 * Evaluates the inter-form controls of a working year from its control list, term file and report
 * data. loadList turns SpisMF records into list lines with formula texts. For each marked line,
 * runMarked finds its terms in a TermFile, groups them with makeControl and passes the Control to
 * evaluate. evaluate sums per institution or per district and marks the sums that fail their
 * comparison. One TableIndex, FormRows and ReportFiles serve the whole run, so each file is read
 * or opened once. Values are Decimal thousandths, rounded to hundredths at every step.
 */
#include "controls/CheckContrMFEval.h"

#include "controls/CompareCode.h"

#include <QDir>
#include <QHash>
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <stdexcept>

using platform::Decimal;

namespace controls::contrmf {

namespace {

QString number(qint64 v)
{
    return QString::number(v);
}

const QString Failed = QStringLiteral("ОШИБКА");

// num / den rounded half away from zero.
__int128 divideRounded(__int128 num, __int128 den)
{
    // Moving the sign to the numerator keeps the remainder test below valid for any sign. For
    // example, 7/2 gives q 3 and r 1, and 2·1 ≥ 2 rounds it to 4. Then -7/2 gives q -3 and r -1
    // under C++ truncation, which rounds to -4.
    if (den < 0)
        num = -num, den = -den;
    const __int128 q = num / den;
    const __int128 r = num % den;
    if (2 * (r < 0 ? -r : r) >= den)
        return num < 0 ? q - 1 : q + 1;
    return q;
}

Decimal fromHundredths(__int128 hundredths)
{
    // Decimal's raw unit is a thousandth, so a hundredth count is multiplied by 10. A result
    // outside int64 raises DecimalOverflow, which runMarked turns into a per-control message.
    const __int128 raw = hundredths * 10;
    if (raw > std::numeric_limits<std::int64_t>::max() || raw < std::numeric_limits<std::int64_t>::min())
        throw platform::DecimalOverflow("inter-form term out of range");
    return Decimal::fromRaw(std::int64_t(raw));
}

} // namespace

int operationOf(int code)
{
    // For example, code 13 is operation 3 ("*") read from the previous year, and code 10 is no
    // operation from the previous year.
    return code >= 10 ? code - 10 : code;
}

bool previousYearOf(int code)
{
    return code >= 10;
}

QString operationText(int operation)
{
    switch (operation) {
    case 1:
        return QStringLiteral("+");
    case 2:
        return QStringLiteral("-");
    case 3:
        return QStringLiteral("*");
    case 4:
        return QStringLiteral("/");
    default:
        return {};
    }
}

Decimal applyOperation(Decimal value, int operation, Decimal operand)
{
    // Values and operands are thousandths; a product is in millionths.
    const __int128 v = value.raw();
    const __int128 k = operand.raw();
    // Multiplication and division go through __int128 so the exact product is rounded only once.
    // For example, 1.5 * 2.25 is 1500·2250 = 3375000 millionths, and /10000 gives 337.5, rounded
    // to 338 hundredths, that is 3.38. For 10 / 3, 10000·100/3000 = 333.3, rounded to 333, that is
    // 3.33.
    switch (operation) {
    case 1:
        return (value + operand).round(2);
    case 2:
        return (value - operand).round(2);
    case 3:
        return fromHundredths(divideRounded(v * k, 10000));
    case 4:
        if (k == 0)
            throw std::domain_error("division by 0");
        return fromHundredths(divideRounded(v * 100, k));
    default:
        return value.round(2);
    }
}

MFFiles MFFiles::of(const YearFiles& year, RuleSet set)
{
    MFFiles f;
    f.programFolder = year.programFolder;
    f.year = year.year;
    f.spisMF = year.PATHSPISMF;
    // The rule set picks the term file. The previous year is always a sibling folder of the
    // program folder named by the year less one, for example "2017" for 2018.
    f.terms = set == RuleSet::New ? year.PATHCONTRMF18 : year.PATHCONTRMF;
    f.stroka = year.PATHSTROKA;
    f.tabl = year.PATHTABL;
    f.yearFolder = year.folder;
    f.previousYearFolder = QDir(year.programFolder).filePath(QString::number(year.year - 1));
    return f;
}

QString MFFiles::reportFile(int form, bool previousYear) const
{
    return QDir(previousYear ? previousYearFolder : yearFolder).filePath(otchetFileName(form));
}

namespace {

template <class R> void readTerms(const QString& path, std::map<int, ControlTerms>& into)
{
    // Records come in KEYIDCON order. A control's entry is created on its first record, so each
    // control keeps its terms in file order.
    for (const R& rec : controls::readAll<R>(path, R::KEYIDCON, controls::Missing::Error)) {
        ControlTerms& c = into[rec.IDCONTR];
        c.id = rec.IDCONTR;
        // A record with no form carries the control's comparison code in CODGR rather than a term.
        if (rec.CODFORM.isZero()) {
            c.code = rec.CODGR;
            continue;
        }
        QS2 t;
        t.CODFORM = controls::toInt(rec.CODFORM);
        t.S1 = rec.UNICODSTR;
        t.CODGR = rec.CODGR;
        // Only term records with ZNAK and HISLO fields fill them. The old rule set's terms keep
        // operation 0 and the default constant.
        if constexpr (requires { rec.ZNAK; }) {
            t.ZNAK = rec.ZNAK;
            t.HISLO = rec.HISLO;
        }
        c.terms.push_back(t);
    }
}

} // namespace

TermFile TermFile::read(const QString& path, RuleSet set)
{
    TermFile f;
    if (set == RuleSet::New)
        readTerms<dict::ContrMF18>(path, f.m_controls);
    else
        readTerms<dict::ContrMF>(path, f.m_controls);
    return f;
}

const ControlTerms* TermFile::find(int id) const
{
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : &it->second;
}

QString columnFault(const ControlTerms& terms)
{
    // The first bad term decides the text. A column must be 1..Values by magnitude, since valueAt
    // and readGroup index by abs(CODGR)-1, and a form must be 1..9999.
    for (const QS2& t : terms.terms) {
        const int index = std::abs(t.CODGR);
        if (index < 1 || index > Values)
            return QStringLiteral(
                       "ИСПРАВЬТЕ межформенный контроль %1: графа %2 слагаемого формы %3 строки %4 "
                       "должна быть от 1 до %5. Контроль не выполняется.")
                .arg(terms.id)
                .arg(t.CODGR)
                .arg(t.CODFORM)
                .arg(t.S1)
                .arg(Values);
        if (t.CODFORM < 1 || t.CODFORM > 9999)
            return QStringLiteral(
                       "ИСПРАВЬТЕ межформенный контроль %1: форма слагаемого %2. Контроль не выполняется.")
                .arg(terms.id)
                .arg(t.CODFORM);
    }
    return {};
}

const controls::RowIndex& FormRows::of(int form)
{
    // The search is linear over the forms read so far. A form is read from m_path only the first
    // time it is asked for.
    for (const auto& [f, rows] : m_forms)
        if (f == form)
            return rows;
    m_forms.emplace_back(form, controls::RowIndex::read(m_path, form));
    return m_forms.back().second;
}

namespace {

// "+ф12т1000с1г3": the cell of a term.
QString cellText(int codgr, int form, Decimal table, const QString& rowCode, int column)
{
    return (codgr < 0 ? QStringLiteral("-ф") : QStringLiteral("+ф")) + number(form) + QStringLiteral("т") +
           table.toPlain() + QStringLiteral("с") + controls::cutRight(rowCode) + QStringLiteral("г") +
           number(column);
}

QString operationSuffix(int operation, Decimal operand)
{
    const QString op = operationText(operation);
    return op.isEmpty() ? QString() : op + operand.toPlain();
}

} // namespace

QString listFormula(const ControlTerms& terms, const controls::TableIndex& tables, FormRows& rows, int year)
{
    QString text;
    for (const QS2& t : terms.terms) {
        // A term whose row or table is not found is left out of the text. A control whose terms
        // all fail shows only the comparison.
        const dict::stroka* STR = rows.of(t.CODFORM).find(t.S1);
        const dict::tabl* TAB = STR ? tables.find(t.CODFORM, STR->CODTABL) : nullptr;
        if (!TAB)
            continue;
        // The shown column is the term's column plus the table's SM offset.
        text += cellText(t.CODGR, t.CODFORM, STR->CODTABL, STR->CODSTR,
                         std::abs(t.CODGR) + controls::toInt(TAB->SM));
        if (previousYearOf(t.ZNAK))
            text += QStringLiteral("(") + number(year - 1) + QStringLiteral(")");
        text += operationSuffix(operationOf(t.ZNAK), t.HISLO);
    }
    // A control without a comparison record uses code 0 here. The whole text is cut to 255
    // characters.
    text += controls::cutRight(CompareCode::zeroSignText(terms.code.value_or(0))) + QStringLiteral(" 0");
    return text.left(255);
}

bool isInterFormName(const QString& name)
{
    return name.left(5) == QStringLiteral("Формы");
}

ListBuild loadList(const MFFiles& files, RuleSet set, const ListFilter& filter,
                   platform::Diagnostics& diagnostics)
{
    ListBuild build;
    const std::vector<dict::SpisMF> spis =
        controls::readAll<dict::SpisMF>(files.spisMF, -1, controls::Missing::Error);
    build.read = int(spis.size());
    const controls::TableIndex tables = controls::TableIndex::read(files.tabl);
    FormRows rows(files.stroka);
    const TermFile termFile = TermFile::read(files.terms, set);
    for (const dict::SpisMF& SPI : spis) {
        // OTKL 1 switches a control off. With a mode set, mode 1 keeps only names starting "Формы"
        // and mode 0 only the others.
        if (SPI.OTKL == 1)
            continue;
        if (filter.mode && isInterFormName(SPI.COMENT) != (*filter.mode == 1))
            continue;
        const int form = SPI.CODFORM.trimmed().toInt();
        if (filter.form > 0 && form != filter.form)
            continue;
        ControlTerms none;
        none.id = SPI.ID;
        const ControlTerms* terms = termFile.find(SPI.ID);
        // A control listed in SpisMF with no term records gets an empty stand-alone entry. It is
        // still listed, with only its comparison text as formula.
        if (!terms)
            terms = &none;
        if (const QString fault = columnFault(*terms); !fault.isEmpty()) {
            diagnostics.add(fault);
            continue;
        }
        QSP q;
        q.COD = SPI.ID;
        q.NAME = SPI.COMENT.left(255);
        q.CODFORM = form;
        q.FORMA = listFormula(*terms, tables, rows, files.year);
        build.list.push_back(q);
    }
    // The sort is stable, so lines with equal form and number keep their SpisMF order.
    std::stable_sort(build.list.begin(), build.list.end(), [](const QSP& a, const QSP& b) {
        return std::pair(a.CODFORM, a.COD) < std::pair(b.CODFORM, b.COD);
    });
    return build;
}

Control makeControl(const ControlTerms& terms, const controls::TableIndex& tables, FormRows& rows,
                    platform::Diagnostics& diagnostics)
{
    Control control;
    control.id = terms.id;
    control.code = terms.code.value_or(0);
    // A control with a column fault is returned with no groups, so it evaluates to nothing.
    if (const QString fault = columnFault(terms); !fault.isEmpty()) {
        diagnostics.add(fault);
        return control;
    }
    std::vector<QS2> sorted = terms.terms;
    // Sorting by form, row and column makes the terms of one form and row adjacent, so one pass
    // can group them. ZNAK is not a sort key, so terms of the two years may alternate and open
    // several groups for one row.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QS2& a, const QS2& b) {
        return std::tie(a.CODFORM, a.S1, a.CODGR) < std::tie(b.CODFORM, b.S1, b.CODGR);
    });
    for (const QS2& t : sorted) {
        QS* g = control.groups.empty() ? nullptr : &control.groups.back();
        // A group is closed when the term's year differs from the group's: a previous-year code
        // (10 on) after a working-year group, or a working-year code after a previous-year group.
        const bool yearChanges = g && ((t.ZNAK >= 10 && g->YEAR == 0) || (t.ZNAK < 9 && g->YEAR == 10));
        if (!g || g->CODFORM != t.CODFORM || g->S1 != t.S1 || yearChanges) {
            QS group;
            group.CODFORM = t.CODFORM;
            group.S1 = t.S1;
            group.YEAR = previousYearOf(t.ZNAK) ? 10 : 0;
            if (const dict::stroka* STR = rows.of(t.CODFORM).find(t.S1)) {
                group.CODTABL = STR->CODTABL;
                group.CODSTR = STR->CODSTR;
                if (const dict::tabl* TAB = tables.find(t.CODFORM, STR->CODTABL))
                    group.SM = controls::toInt(TAB->SM);
            }
            control.groups.push_back(group);
            g = &control.groups.back();
        }
        // A group holds at most GroupTerms terms. Each further term is reported and dropped, and
        // the control is still evaluated without it.
        if (int(g->CODGR.size()) >= GroupTerms) {
            diagnostics.add(QStringLiteral("ПЕРЕПОЛНЕНИЕ ГРАФ. Контроль ") + number(control.id));
            continue;
        }
        const int operation = operationOf(t.ZNAK);
        // Division by a zero constant is reported only once per control. The flag makes runMarked
        // skip the control, so applyOperation's division-by-zero throw is never reached from
        // there.
        if (operation == 4 && t.HISLO.isZero() && !control.divisionByZero) {
            control.divisionByZero = true;
            diagnostics.add(QStringLiteral("ДЕЛЕНИЕ НА 0. Контроль ") + number(control.id) +
                            QStringLiteral(": слагаемое ф") + number(t.CODFORM) + QStringLiteral(" строки ") +
                            number(t.S1) + QStringLiteral(" графы ") + number(std::abs(t.CODGR)) +
                            QStringLiteral(" делится на 0. Контроль не выполнен."));
        }
        g->CODGR.push_back(t.CODGR);
        g->ZNAK.push_back(operation);
        g->HISLO.push_back(t.HISLO);
    }
    return control;
}

QString regionName(const controls::InstallationNames& names)
{
    const QString name = names.districtName(250);
    // When the district 250 entry has no name, the fixed name is used.
    return name.isEmpty() ? QStringLiteral("Заречная область") : name;
}

namespace {

QString fileOf(const QS& g, const MFFiles& files, RuleSet set)
{
    // Only the new rule set reads a previous-year group from the previous year's folder. The old
    // rule set always reads the working year.
    return files.reportFile(g.CODFORM, set == RuleSet::New && g.YEAR == 10);
}

Decimal valueAt(const dict::otchet& OTC, int codgr)
{
    return OTC.DATA[std::abs(codgr) - 1];
}

void compare(std::vector<QS1>& entries, int code)
{
    for (QS1& e : entries) {
        // The computation text is cut to 300 before the comparison. Only failing entries get O
        // set; the others keep it empty.
        e.S = e.S.left(300);
        if (CompareCode::sumWithZeroFails(code, e.SUM1, CompareCode::ZeroFamily::InterForm))
            e.O = Failed;
    }
}

} // namespace

ReportFiles::ReportFiles() = default;
ReportFiles::~ReportFiles() = default;

void ReportFiles::readGroup(const QString& path, const QS& group, int institution,
                            const std::function<void(const dict::otchet&)>& take)
{
    // Files are cached by path for the ReportFiles' lifetime. A file that fails to open stays
    // cached and returns at once on later groups.
    std::unique_ptr<dict::OtchetRowRead>& file = m_files[path];
    if (!file)
        file = std::make_unique<dict::OtchetRowRead>(path);
    if (!file->isOpen())
        return;
    dict::OtchetValues values = 0;
    // The mask holds one bit per column the group uses. For example, CODGR 3 and -5 set bits 2 and
    // 4, so columns becomes {2, 4}, and the row's values 2 and 3 land in DATA[2] and DATA[4].
    for (int codgr : group.CODGR)
        values |= dict::OtchetValues(1) << (std::abs(codgr) - 1);
    std::vector<int> columns; // the positions of the values in a row, from 2 on
    for (int c = 0; c < Values; ++c)
        if (values >> c & 1)
            columns.push_back(c);
    dict::otchet OTC;
    const auto hand = [&](const platform::BulkRow& r) {
        OTC.CODREG = r.integer(0);
        OTC.CODUCH = r.integer(1);
        for (std::size_t i = 0; i < columns.size(); ++i)
            OTC.DATA[std::size_t(columns[i])] = r.decimal(2 + int(i));
        take(OTC);
    };
    // A non-zero institution narrows the read to that institution's records of the row. Otherwise
    // every record of the row is read.
    if (institution)
        file->byInstitution(values).equal({institution, group.S1}, hand);
    else
        file->byRow(values).equal({group.S1}, hand);
}

std::vector<QS1> evaluateByUch(const Control& control, const MFFiles& files, const Choice& choice,
                               const controls::InstallationNames& names, RuleSet set, ReportFiles* reports)
{
    ReportFiles own;
    ReportFiles& read = reports ? *reports : own;
    std::vector<QS1> entries;
    QHash<int, int> index; // institution -> entry
    // For one institution, its entry exists before any read, so it is evaluated with a zero sum
    // even when it has no records.
    if (choice.level == OneInstitution) {
        index.insert(choice.institution, 0);
        entries.push_back({choice.institution, {}, {}, {}, {}});
    }
    for (const QS& g : control.groups) {
        const int institution = choice.level == OneInstitution ? choice.institution : 0;
        read.readGroup(fileOf(g, files, set), g, institution, [&](const dict::otchet& OTC) {
            auto it = index.constFind(OTC.CODUCH);
            // Other entries are created in the order their institutions first appear in the report
            // data.
            if (it == index.constEnd()) {
                it = index.insert(OTC.CODUCH, int(entries.size()));
                entries.push_back({OTC.CODUCH, {}, {}, {}, {}});
            }
            QS1& e = entries[size_t(*it)];
            for (size_t t = 0; t < g.CODGR.size(); ++t) {
                const Decimal v = valueAt(OTC, g.CODGR[t]);
                // A zero cell adds nothing and shows nothing. This is the per-institution rule the
                // header describes.
                if (v.isZero())
                    continue;
                const Decimal term = applyOperation(v, g.ZNAK[t], g.HISLO[t]);
                // A subtracted term is subtracted after its operation. For example, CODGR -2 with
                // value 4, "*" and constant 3 takes 12 off the sum.
                e.SUM1 = (g.CODGR[t] < 0 ? e.SUM1 - term : e.SUM1 + term).round(2);
                e.S += cellText(g.CODGR[t], g.CODFORM, g.CODTABL, g.CODSTR, std::abs(g.CODGR[t]) + g.SM) +
                       QStringLiteral("(") + v.toPlain() + QStringLiteral(")") +
                       operationSuffix(g.ZNAK[t], g.HISLO[t]);
            }
        });
    }
    for (QS1& e : entries) {
        const auto it = names.institutions.constFind(e.CODUCH);
        // An institution not in the names keeps an empty name.
        if (it != names.institutions.constEnd())
            e.UCH = QString(names.districtName(it->district) + QStringLiteral(" ") + it->name).left(35);
    }
    compare(entries, control.code);
    return entries;
}

std::vector<QS1> evaluateByReg(const Control& control, const MFFiles& files, const Choice& choice,
                               const controls::InstallationNames& names, RuleSet set, ReportFiles* reports)
{
    ReportFiles own;
    ReportFiles& read = reports ? *reports : own;
    std::vector<QS1> entries;
    QHash<int, int> index; // district -> entry
    // The levels fix the entries up front. One district gives one entry, Districts gives one per
    // known district code, and any other level gives a single region entry. Every entry appears
    // even without records.
    if (choice.level == OneDistrict) {
        entries.push_back({choice.district, controls::cutRight(choice.districtName).left(35), {}, {}, {}});
        index.insert(choice.district, 0);
    } else if (choice.level == Districts) {
        for (int code : names.districtCodes) {
            index.insert(code, int(entries.size()));
            entries.push_back({code, names.districtName(code).left(35), {}, {}, {}});
        }
    } else {
        entries.push_back({0, regionName(names).left(35), {}, {}, {}});
    }
    std::vector<Decimal> sums; // entry, term
    for (const QS& g : control.groups) {
        const size_t terms = g.CODGR.size();
        // The per-term sums are reset for each group and laid out entry by entry. Term t of entry
        // e sits at e·terms + t.
        sums.assign(entries.size() * terms, Decimal());
        read.readGroup(fileOf(g, files, set), g, 0, [&](const dict::otchet& OTC) {
            int e = 0;
            if (choice.level != Region) {
                const auto it = index.constFind(OTC.CODREG);
                // Records of districts outside the chosen ones are ignored. At region level every
                // record goes to entry 0.
                if (it == index.constEnd())
                    return;
                e = *it;
            }
            for (size_t t = 0; t < terms; ++t) {
                const Decimal v = valueAt(OTC, g.CODGR[t]);
                Decimal& sum = sums[size_t(e) * terms + t];
                sum = (g.CODGR[t] < 0 ? sum - v : sum + v).round(2);
                // The old rule set forms the sum record by record.
                if (set == RuleSet::Old)
                    entries[size_t(e)].SUM1 =
                        (g.CODGR[t] < 0 ? entries[size_t(e)].SUM1 - v : entries[size_t(e)].SUM1 + v).round(2);
            }
        });
        // The group's text and, in the new rule set, its sums are only taken after all its records
        // are read. This is the per-district order the header describes.
        for (size_t e = 0; e < entries.size(); ++e) {
            for (size_t t = 0; t < terms; ++t) {
                const Decimal sum = sums[e * terms + t];
                entries[e].S +=
                    cellText(g.CODGR[t], g.CODFORM, g.CODTABL, g.CODSTR, std::abs(g.CODGR[t]) + g.SM) +
                    QStringLiteral("(") + (g.CODGR[t] < 0 ? -sum : sum).toPlain() + QStringLiteral(")") +
                    operationSuffix(g.ZNAK[t], g.HISLO[t]);
                if (set == RuleSet::New)
                    entries[e].SUM1 = (entries[e].SUM1 + applyOperation(sum, g.ZNAK[t], g.HISLO[t])).round(2);
            }
        }
    }
    compare(entries, control.code);
    return entries;
}

std::vector<QS1> evaluate(const Control& control, const MFFiles& files, const Choice& choice,
                          const controls::InstallationNames& names, RuleSet set, ReportFiles* reports)
{
    if (choice.level == OneInstitution || choice.level == Institutions)
        return evaluateByUch(control, files, choice, names, set, reports);
    return evaluateByReg(control, files, choice, names, set, reports);
}

std::vector<QS11> runMarked(const std::vector<QSP>& list, const MFFiles& files, const Choice& choice,
                            RuleSet set, platform::Progress& progress, platform::Diagnostics& diagnostics)
{
    std::vector<QS11> failures;
    const controls::InstallationNames names = controls::InstallationNames::read(files.programFolder);
    const controls::TableIndex tables = controls::TableIndex::read(files.tabl);
    FormRows rows(files.stroka);
    const TermFile termFile = TermFile::read(files.terms, set);
    ReportFiles reports;
    // The total counts only marked lines, matching the one step taken per marked control.
    progress.setTotal(std::count_if(list.begin(), list.end(), [](const QSP& q) { return q.MARK; }));
    for (const QSP& q : list) {
        if (!q.MARK)
            continue;
        // Cancelling stops before the next marked control. The failures gathered so far are still
        // sorted and returned.
        if (progress.cancelRequested())
            break;
        progress.setText(QStringLiteral("Контроль ") + number(q.COD));
        progress.step();
        const ControlTerms* terms = termFile.find(q.COD);
        // A control with no term records, or with only its comparison record, is reported and
        // skipped.
        if (!terms || terms->terms.empty()) {
            diagnostics.add(QStringLiteral("Контроль ") + number(q.COD) + QStringLiteral("  не найден"));
            continue;
        }
        const Control control = makeControl(*terms, tables, rows, diagnostics);
        if (control.divisionByZero)
            continue;
        try {
            for (QS1& e : evaluate(control, files, choice, names, set, &reports)) {
                if (e.O != Failed)
                    continue;
                failures.push_back({q.COD, e.CODUCH, e.UCH, e.O, e.SUM1, e.S, q.NAME, q.FORMA});
            }
        } catch (const platform::DecimalOverflow&) {
            diagnostics.add(QStringLiteral("ПЕРЕПОЛНЕНИЕ СУММЫ. Контроль ") + number(q.COD) +
                            QStringLiteral(" не выполнен."));
        }
    }
    // The sort is stable, so failures with equal keys keep their list order.
    std::stable_sort(failures.begin(), failures.end(), [](const QS11& a, const QS11& b) {
        return std::tie(a.CODCONTR, a.UCH, a.CODUCH, a.S) < std::tie(b.CODCONTR, b.UCH, b.CODUCH, b.S);
    });
    return failures;
}

} // namespace controls::contrmf
