/*
 * Loads indicator definitions: POKAS records become a formula, TablP records become catalogue
 * entries, GrafaP records become column pictures, and the .MDS and .MDV text files are read by
 * fixed column positions. POKAS records with NUM 0 become data terms, grouped into entries by
 * (form, table, row) and kept in that sorted order; all other records become formula steps in
 * record order. A faulty record is dropped and reported to PokasNotes, and the load goes on. Text
 * fields are cut out by lineColumns and turned into numbers by readNumber, so short or malformed
 * lines give empty text or 0 rather than an error.
 */
#include "indicators/PokasDefinitions.h"

#include "platform/TxtFile.h"
#include "shell/SelectListTables.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <tuple>

namespace indicators {

namespace {

QString formulaNote(int id, const QString& what, const QString& where)
{
    return QStringLiteral("Проверте формулу ") + what + QStringLiteral(" (показатель ") +
           QString::number(id) + where + QLatin1Char(')');
}

// What is wrong with a data term, or nothing.
QString termFault(int form, int source, int target)
{
    // The checks run in a fixed order, so a record with several faults is reported only by the
    // first one that fails.
    if (target == 0)
        return QStringLiteral("Pok:CodGrp=0");
    if (target > MaxColumns)
        return QStringLiteral("Pok:CodGrp>80");
    if (form < 1)
        return QStringLiteral("Pok:CodForm=0");
    // The population column is accepted only from the population form; it is tested before the
    // zero and range tests, so those never apply to it.
    if (source == PopulationColumn)
        return form == PopulationForm ? QString() : QStringLiteral("Pok:CodGr=99");
    if (source == 0)
        return QStringLiteral("Pok:CodGr=0");
    if (source > ReportColumns)
        return QStringLiteral("Pok:CodGr>30");
    return QString();
}

QString stepFault(const QF& f)
{
    // A source column of 0 passes, and the UNICODSTR bound is checked only when CODFOR is 11 to
    // 13.
    if (f.CODGRP > MaxColumns || f.CODGR > MaxColumns)
        return QStringLiteral("Qf:CodGr>80");
    if (f.CODGRP == 0)
        return QStringLiteral("Qf:CodGrp=0");
    if (f.CODFOR >= 11 && f.CODFOR <= 13 && f.UNICODSTR > MaxColumns)
        return QStringLiteral("Qf:UnicodStr>80");
    return QString();
}

// Binary search over terms kept sorted by (form, table, row); a missing entry is inserted at its
// sorted place so the order holds. The returned reference is valid only until the next insertion
// into the vector.
QP& termEntry(std::vector<QP>& terms, int form, int table, int row)
{
    const auto key = std::make_tuple(form, table, row);
    auto it = std::lower_bound(terms.begin(), terms.end(), key, [](const QP& p, const auto& k) {
        return std::make_tuple(p.CODFORM, p.CODTABL, p.UNICODSTR) < k;
    });
    if (it == terms.end() || std::make_tuple(it->CODFORM, it->CODTABL, it->UNICODSTR) != key) {
        QP p;
        p.CODFORM = form;
        p.CODTABL = table;
        p.UNICODSTR = row;
        it = terms.insert(it, p);
    }
    return *it;
}

void addTerm(PokasFormula& f, const dict::Pokas& POK, int id, PokasNotes& notes)
{
    const int form = intOf(POK.CODFORM);
    const int table = intOf(POK.CODTABL);
    const QString where = QStringLiteral(", форма %1, строка %2").arg(form).arg(POK.UNICODSTR);
    QString fault = termFault(form, POK.CODGR, POK.CODGRP);
    if (!fault.isEmpty()) {
        notes.add(formulaNote(id, fault, where));
        return;
    }
    QP& p = termEntry(f.terms, form, table, POK.UNICODSTR);
    // An entry holds at most MaxColumns (source, target) pairs; any further pair from the same row
    // is reported and dropped.
    if (p.pairs == MaxColumns) {
        notes.add(formulaNote(id, QStringLiteral("Pok: больше 80 граф из одной строки"), where));
        return;
    }
    // The row's own population column stands only alone in the first place of its source.
    if (POK.CODGR == PopulationColumn && p.pairs > 0) {
        notes.add(formulaNote(id, QStringLiteral("Pok:CodGr=99"), where));
        return;
    }
    p.CODGR[p.pairs] = POK.CODGR;
    p.CODGRP[p.pairs] = POK.CODGRP;
    ++p.pairs;
    // CODGRP - 1 is in range here because termFault has already rejected a target of 0 or above
    // MaxColumns.
    if (form == PopulationForm)
        f.population[POK.CODGRP - 1] = true;
}

void addStep(PokasFormula& f, const dict::Pokas& POK, int id, PokasNotes& notes)
{
    QF s;
    s.NUM = POK.NUM;
    s.CODGRP = POK.CODGRP;
    s.SNAK = POK.SNAK;
    s.CODGR = POK.CODGR;
    s.HISLO = POK.HISLO;
    s.CODFOR = intOf(POK.CODFORM);
    s.UNICODSTR = POK.UNICODSTR;
    const QString fault = stepFault(s);
    if (!fault.isEmpty()) {
        notes.add(formulaNote(id, fault, QStringLiteral(", шаг %1").arg(s.NUM)));
        return;
    }
    f.steps.push_back(s);
}

} // namespace

// A missing file gives an empty list with no note; any other read error is noted using only the
// file name, not the full path.
QStringList readDefinitionLines(const QString& path, PokasNotes& notes)
{
    const QString shownName = QFileInfo(path).fileName();
    try {
        return platform::readLines(path, platform::Codepage::Oem866);
    } catch (const platform::FileError& e) {
        if (e.code() != platform::FileErrorCode::FileNotFound)
            notes.add(QStringLiteral("Не прочитан файл ") + shownName + QStringLiteral(": ") + e.message());
        return {};
    }
}

QString PokasFiles::tablP() const
{
    return QDir(programFolder).filePath(QStringLiteral("TablP.dat"));
}

QString PokasFiles::grafaP() const
{
    return QDir(programFolder).filePath(QStringLiteral("GrafaP.dat"));
}

QString PokasFiles::sapkiP() const
{
    return QDir(programFolder).filePath(QStringLiteral("SapkiP.tps"));
}

QString PokasFiles::pokas() const
{
    return QDir(programFolder).filePath(QStringLiteral("POKAS"));
}

QString PokasFiles::mdsMdv(int id, const QString& extension) const
{
    // Both the folder and the file are matched without regard to case, so id 12 with ".mds" finds
    // MdsMdv/12.mds however the names are cased on disk.
    const QString folder = platform::resolveCaseInsensitive(programFolder, QStringLiteral("MdsMdv"));
    return platform::resolveCaseInsensitive(folder, QString::number(id) + extension);
}

// Columns are 1-based and inclusive, and mid clips at the end of the line: columns 6 to 9 of "2019
// 2020" give "2020", and those of a 5-character line give "".
QString lineColumns(const QString& line, int from, int to)
{
    if (from < 1 || to < from)
        return QString();
    return line.mid(from - 1, to - from + 1);
}

// Reads an optional sign and then leading digits, stopping at the first non-digit; empty or
// non-numeric text gives 0. " -12ab" gives -12. The value is capped at 1000000000, so long digit
// runs cannot overflow int.
int readNumber(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    const bool negative = !t.isEmpty() && t[0] == QLatin1Char('-');
    if (!t.isEmpty() && (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')))
        ++i;
    long long v = 0;
    for (; i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'); ++i)
        v = std::min<long long>(v * 10 + (t[i].unicode() - '0'), 1000000000LL);
    return int(negative ? -v : v);
}

QST catalogueEntry(const dict::tabl& TAB)
{
    QST e;
    e.UNICODT = TAB.UNICODT;
    e.CODFORM = intOf(TAB.CODFORM);
    e.NAME = shell::cutRight(TAB.NAME.left(150));
    // NAMEL packs several fields by position: the two years in columns 1-4 and 6-9, XLS in 11-25
    // and TWO in 30-34.
    e.YEAR1 = readNumber(lineColumns(TAB.NAMEL, 1, 4));
    e.YEAR2 = readNumber(lineColumns(TAB.NAMEL, 6, 9));
    e.XLS = lineColumns(TAB.NAMEL, 11, 25).trimmed();
    e.TWO = readNumber(lineColumns(TAB.NAMEL, 30, 34));
    e.TYPE = TAB.TYPE;
    e.SM = intOf(TAB.SM);
    e.A = std::clamp(intOf(TAB.A), 0, MaxColumns);
    return e;
}

bool validIndicatorId(int id)
{
    return id >= 1 && id <= MaxIndicatorId;
}

int PokasFormula::highestForm() const
{
    // Returns 0 when there are no terms.
    int form = 0;
    for (const QP& p : terms)
        form = std::max(form, p.CODFORM);
    return form;
}

PokasFormula buildFormula(const std::vector<dict::Pokas>& records, int id, PokasNotes& notes)
{
    PokasFormula f;
    for (const dict::Pokas& POK : records) {
        if (POK.NUM == 0)
            addTerm(f, POK, id, notes);
        else
            addStep(f, POK, id, notes);
    }
    return f;
}

PokasFormula LoadPokasFormula(platform::Table<dict::Pokas>& POK, int id, PokasNotes& notes)
{
    if (!validIndicatorId(id)) {
        notes.add(QStringLiteral("Код показателя %1 больше 32767: показатель не считается").arg(id));
        return {};
    }
    // The key starts at the lowest values of the other key parts, so the scan begins at this id's
    // first record and ends at the first record of another id.
    dict::Pokas from;
    from.UNICODP = id;
    from.NUM = 0;
    from.CODFORM = platform::Decimal(-999);
    from.UNICODSTR = -32768;
    from.CODGR = 0;
    POK.setKeyFrom(dict::Pokas::KEYUNICODP, from);
    std::vector<dict::Pokas> records;
    dict::Pokas r;
    while (POK.next(r) && r.UNICODP == id)
        records.push_back(r);
    return buildFormula(records, id, notes);
}

OwnTable ownTable(const PokasFormula& formula, int type)
{
    OwnTable own;
    if (formula.terms.empty())
        return own;
    // Terms are sorted, so the first one has the lowest form and table. For type 0 with a nonzero
    // first row, the term with the smallest row is taken instead, and the earliest one wins ties
    // because the comparison is strict. With no terms, valid stays false.
    const QP* first = &formula.terms.front();
    if (type == 0 && first->UNICODSTR != 0)
        for (const QP& p : formula.terms)
            if (p.UNICODSTR < first->UNICODSTR)
                first = &p;
    own.valid = true;
    own.form = first->CODFORM;
    own.table = first->CODTABL;
    own.row = first->UNICODSTR;
    return own;
}

void splitColumnFormat(const QString& FORMAT, QString& picture, bool& adaptive)
{
    const QString format = FORMAT.trimmed();
    // A leading '1' marks the column as adaptive and is stripped: "1@N10" gives picture "@N10"
    // with adaptive true. Empty text gives "@S15", not adaptive.
    adaptive = format.startsWith(QLatin1Char('1'));
    picture = format.isEmpty() ? QStringLiteral("@S15") : adaptive ? format.mid(1) : format;
}

void applyGrafaRecord(const dict::grafa& GRA, int A, PokasColumns& columns)
{
    // Codes outside 1..min(A, MaxColumns) are ignored, so every index below is within the column
    // arrays.
    if (GRA.COD < 1 || GRA.COD > std::min(A, MaxColumns))
        return;
    const int c = GRA.COD - 1;
    splitColumnFormat(GRA.FORMAT, columns.picture[c], columns.adaptive[c]);
    columns.NAME[c] = shell::cutRight(GRA.NAME);
    columns.NAMEL[c] = shell::cutRight(GRA.NAMEL);
    columns.L[c] = GRA.L;
    columns.loaded[c] = true;
}

std::vector<dict::grafa> readIndicatorColumns(platform::Table<dict::grafa>& GRA, int form, int id)
{
    std::vector<dict::grafa> out;
    // CODTABL holds the indicator id in this key; the scan starts at column 0 and ends at the
    // first record of another form or id.
    dict::grafa from;
    from.CODFORM = platform::Decimal(form);
    from.CODTABL = platform::Decimal(id);
    from.COD = 0;
    GRA.setKeyFrom(dict::grafa::GRA1, from);
    dict::grafa r;
    while (GRA.next(r) && intOf(r.CODFORM) == form && intOf(r.CODTABL) == id)
        out.push_back(r);
    return out;
}

void LoadGrafaPictures(platform::Table<dict::grafa>& GRA, int form, int id, int A, PokasColumns& columns)
{
    for (const dict::grafa& r : readIndicatorColumns(GRA, form, id)) {
        // Stopping at the first code above A depends on records arriving in COD order under the
        // GRA1 key.
        if (r.COD > A)
            break;
        applyGrafaRecord(r, A, columns);
    }
}

std::vector<MdsLine> parseMdsLines(const QStringList& lines)
{
    std::vector<MdsLine> out;
    for (const QString& line : lines) {
        // The first line whose columns 1-5 are blank ends the file, and lines after it are not
        // read.
        if (lineColumns(line, 1, 5).trimmed().isEmpty())
            break;
        MdsLine m;
        m.code = readNumber(lineColumns(line, 1, 5));
        m.CODNAS = readNumber(lineColumns(line, 7, 8));
        if (m.CODNAS < 0 || m.CODNAS > ReportColumns)
            m.CODNAS = 0; // not a report column: the row has no population of its own
        m.CODSTR = lineColumns(line, 10, 14).trimmed();
        m.placementText = lineColumns(line, 15, 17);
        m.placement = readNumber(m.placementText);
        m.NAME = shell::cutRight(lineColumns(line, 20, 219).trimmed());
        out.push_back(m);
    }
    return out;
}

// Read errors are discarded, so an unreadable .MDS file yields no lines and no note.
std::vector<MdsLine> LoadMdsFile(const QString& path)
{
    PokasNotes ignored;
    return parseMdsLines(readDefinitionLines(path, ignored));
}

std::vector<MdvLine> parseMdvLines(const QStringList& lines, int id, int firstForm, std::optional<int> target,
                                   PokasNotes& notes)
{
    std::vector<MdvLine> out;
    int previousForm = firstForm;
    const QString file = QString::number(id) + QStringLiteral(".mdv");
    for (int n = 0; n < lines.size(); ++n) {
        const QString& line = lines[n];
        if (lineColumns(line, 1, 5).trimmed().isEmpty())
            break;
        MdvLine m;
        m.target = readNumber(lineColumns(line, 1, 5));
        // The form of a line carries on to the lines after it, whichever lines are kept.
        const QString formText = lineColumns(line, 6, 9);
        if (!formText.trimmed().isEmpty())
            previousForm = readNumber(formText);
        m.form = previousForm;
        m.subtract = lineColumns(line, 10, 10) == QLatin1String("-");
        m.row = readNumber(lineColumns(line, 11, 15));
        // With no target, every line is kept.
        if (target && m.target != *target)
            continue;
        QString fault;
        if (m.form < 1 || m.form > 9999)
            fault = QStringLiteral("форма %1").arg(m.form);
        // Pair i takes the source from columns 7i+9 to 7i+11 and the target column from 7i+12 to
        // 7i+14, so pair 1 uses 16-18 and 19-21 and pair 2 uses 23-25 and 26-28. The list ends
        // when the four columns from 7i+9 read as 0, and the loop stops at the first fault.
        for (int i = 1; i <= MaxColumns && fault.isEmpty(); ++i) {
            if (readNumber(lineColumns(line, 7 * i + 9, 7 * i + 12)) == 0)
                break;
            const int source = readNumber(lineColumns(line, 7 * i + 9, 7 * i + 11));
            const int column = readNumber(lineColumns(line, 7 * i + 12, 7 * i + 14));
            if (source < 1 || source > ReportColumns)
                fault = QStringLiteral("графа %1").arg(source);
            else if (column < 1 || column > MaxColumns)
                fault = QStringLiteral("графа показателя %1").arg(column);
            else
                m.pairs.emplace_back(source, column);
        }
        if (!fault.isEmpty()) {
            // One bad pair drops the whole line; the note counts lines from 1.
            notes.add(QStringLiteral("Ошибка в ") + file + QStringLiteral(": строка %1, ").arg(n + 1) +
                      fault);
            continue;
        }
        out.push_back(std::move(m));
    }
    // The sort is stable, so lines with the same form and row keep their file order.
    std::stable_sort(out.begin(), out.end(), [](const MdvLine& a, const MdvLine& b) {
        return std::tie(a.form, a.row) < std::tie(b.form, b.row);
    });
    return out;
}

std::vector<MdvLine> LoadMdvFile(const QString& path, int id, int firstForm, std::optional<int> target,
                                 PokasNotes& notes)
{
    // Read errors other than a missing file are added to the caller's notes.
    return parseMdvLines(readDefinitionLines(path, notes), id, firstForm, target, notes);
}

} // namespace indicators
