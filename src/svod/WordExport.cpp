/*
 * Builds "test.txt", the text file of values that a form's word-processor document takes its
 * fields from, and then opens that document. readWordSource gathers the form's tables, columns and
 * rows, the federal row codes of the working year, the column map of "GR_WORD.txt", and the
 * installation's address and user name. composeFieldFile turns each summed row into sorted lines
 * of the form "z<table>_<code>_<column><value>", and adds header lines in front when the form's
 * TIP is 0. writeFieldFile checks every line against Windows-1251 before it writes anything.
 * ExportWord runs these steps in order, shows the collected diagnostics, and opens "<form>.Doc".
 */
#include "svod/WordExport.h"

#include "controls/CheckContrReading.h"
#include "data/Catalogue.h"
#include "data/Installation.h"
#include "data/YearFiles.h"
#include "platform/Codepage.h"
#include "platform/ErrorReporter.h"
#include "platform/Messages.h"
#include "platform/TxtFile.h"
#include "shell/SelectListTables.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <climits>

using platform::Decimal;
using shell::cutRight;

namespace svod {

namespace {

const QString FieldFile = QStringLiteral("test.txt");
// Every composed line is cut to this length after sorting.
constexpr int LineLength = 250;
// Each value is right-justified to this width; a longer value is not cut.
constexpr int ValueWidth = 12;
// No table takes part with more value columns than this.
constexpr int Columns = 30;

int toInt(Decimal d)
{
    return int(d.toScaled(0));
}

// Columns first..last (1-based) as a number; nullopt when they are not one.
std::optional<int> numberAt(const QString& line, int first, int last)
{
    bool ok = false;
    // A field that is blank or not numeric makes toInt fail, so it gives nullopt and never 0. For
    // example, columns 7 to 11 are mid(6, 5).
    const int v = line.mid(first - 1, last - first + 1).trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

QString digits(int value, int width)
{
    // Zero-padded, so digits(7, 4) is "0007". A value wider than the width keeps all its digits.
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// The federal row code in three digits; "###" when it needs more.
QString federalText(int code)
{
    // For example, 45 gives "045", and 1234 gives "###". addOrdinaryLines checks for that "###"
    // and writes no line for it.
    return code < 0 || code > 999 ? QStringLiteral("###") : digits(code, 3);
}

QString valueText(Decimal v)
{
    return v.toPlain().rightJustified(ValueWidth, QLatin1Char(' '));
}

// One row of the export's row list.
struct ListRow
{
    const dict::stroka* row = nullptr;
    QString CODSTR; // the first 10 characters of the row code
    std::optional<int> COD;
    int SM = 0;
    int A = 0;
    QString NAMEL;
};

// Row codes are looked up under the CODTABLMOS table when the column map gives one, and under the
// row's own table otherwise.
ListRow listRow(const WordSource& s, const dict::stroka& row, platform::Diagnostics& diagnostics)
{
    ListRow r;
    r.row = &row;
    r.CODSTR = row.CODSTR.left(10);
    const int table = toInt(row.CODTABL);
    int codesTable = table;
    if (const auto m = s.map.find(table); m != s.map.end() && m->second.CODTABLMOS > 0)
        codesTable = m->second.CODTABLMOS;
    r.COD = s.federalCode(codesTable, row.NUMBER);
    if (const auto t = s.tables.find(table); t != s.tables.end()) {
        r.SM = toInt(t->second.SM);
        // The clamp keeps the column loops within Columns, even for a bad column count in tabl.
        r.A = std::clamp(toInt(t->second.A), 0, Columns);
        r.NAMEL = t->second.NAMEL;
    } else {
        // With the table missing, SM and A stay 0, so the column loops write nothing for this row.
        diagnostics.add(QStringLiteral("нет таблицы в tabl") + QString::number(table));
    }
    return r;
}

void addOneColumnLines(const ListRow& r, const QSUM& q, QStringList& lines,
                       platform::Diagnostics& diagnostics)
{
    const int table = toInt(r.row->CODTABL);
    // Tables marked "**" are exported only when they have exactly one value column.
    if (r.A != 1) {
        diagnostics.add(QStringLiteral("не выгружена tab") + QString::number(table));
        return;
    }
    // For table 12 and row number 5, this writes "z0012_001_05" followed by the value. Rows whose
    // code holds "*" and zero values are skipped.
    if (!r.CODSTR.contains(QLatin1Char('*')) && !q.DATA[0].isZero())
        lines << QLatin1Char('z') + digits(table, 4) + QStringLiteral("_001_") + digits(r.row->NUMBER, 2) +
                     valueText(q.DATA[0]);
}

void addFederalRowLines(const WordSource& s, const ListRow& r, const QSUM& q, QStringList& lines)
{
    if (r.CODSTR.contains(QLatin1Char('*')))
        return;
    const int table = toInt(r.row->CODTABL);
    // In these tables, each value column k is looked up as federal row number k of the table. For
    // example, table 12 with column 2 coded 45 gives "z0012_045_03"; without a code, "002" takes
    // the code's place.
    for (int k = 1; k <= r.A; ++k) {
        if (q.DATA[size_t(k - 1)].isZero())
            continue;
        const std::optional<int> code = s.federalCode(table, k);
        lines << QLatin1Char('z') + digits(table, 4) + QLatin1Char('_') +
                     (code ? federalText(*code) : digits(k, 3)) + QStringLiteral("_03") +
                     valueText(q.DATA[size_t(k - 1)]);
    }
}

void addOrdinaryLines(const WordSource& s, const ListRow& r, const QSUM& q, QStringList& lines,
                      platform::Diagnostics& diagnostics)
{
    const int table = toInt(r.row->CODTABL);
    const auto found = s.map.find(table);
    const QGRWORD* entry = found == s.map.end() ? nullptr : &found->second;
    // Only a block read from GR_WORD (TYPE1 0) renames the table and the columns. An entry made
    // only by markStarColumns (TYPE1 1) just suppresses its marked columns.
    const bool useMap = entry && entry->TYPE1 == 0;
    const int tablePart = useMap && entry->CODTABLMOS > 0 ? entry->CODTABLMOS : table;
    const QString codePart = r.COD ? federalText(*r.COD) : QString();
    for (int k = 1; k <= r.A; ++k) {
        const Decimal v = q.DATA[size_t(k - 1)];
        if (v.isZero() || (entry && entry->GR[size_t(k - 1)] == QGRWORD::NotWritten))
            continue;
        if (codePart == QLatin1String("###")) {
            diagnostics.add(QStringLiteral("### не сформирована выгрузка для unicoda") +
                            QString::number(q.UNSTR));
            continue;
        }
        // Without the map, the column is shifted by the table's SM; for example, SM 2 and k 3 give
        // column "05".
        const int column = useMap ? entry->GR[size_t(k - 1)] : k + r.SM;
        lines << QLatin1Char('z') + digits(tablePart, 4) + QLatin1Char('_') + codePart + QLatin1Char('_') +
                     digits(column, 2) + valueText(v);
    }
}

QStringList headerLines(const WordSource& s)
{
    const QString title = cutRight(s.title);
    // When the title is just the region name, the user's name stands in its place.
    const QString subject = title == cutRight(s.NAMEOBL) ? cutRight(s.NAMEUSER) : title;
    return {QStringLiteral("z_adr              -") + cutRight(s.ADRES),
            QStringLiteral("z_LPU             -") + subject,
            QStringLiteral("z0001_000_00") +
                QString::number(s.year).rightJustified(ValueWidth, QLatin1Char(' '))};
}

} // namespace

std::optional<int> WordSource::federalCode(int table, int number) const
{
    // Codes are kept under the form's block, so forms that share a block share their codes.
    const auto it = codes.find({block, table, number});
    return it == codes.end() ? std::nullopt : std::optional<int>(it->second);
}

WordColumnMap parseGrWord(const QStringList& lines, int form)
{
    WordColumnMap map;
    QGRWORD* block = nullptr; // the open block of this form
    bool inBlock = false;     // an open block of any form
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        // The "**" test has to come before the single "*" test, because a "**" line also starts
        // with "*".
        if (line.startsWith(QLatin1String("**"))) {
            inBlock = false;
            block = nullptr;
            continue;
        }
        if (line.startsWith(QLatin1Char('*'))) {
            // A block of another form still opens inBlock but leaves block null, so that block's
            // column lines are ignored.
            inBlock = true;
            block = nullptr;
            const std::optional<int> table = numberAt(line, 7, 11);
            if (numberAt(line, 2, 5) != form || !table)
                continue;
            // A repeated header for the same table reuses its entry. Its CODTABLMOS and TYPE1 are
            // reset, but the column targets set earlier are kept.
            QGRWORD& e = map[*table];
            e.CODTABL = *table;
            e.CODTABLMOS = numberAt(line, 12, 16).value_or(0);
            e.TYPE1 = 0;
            block = &e;
            continue;
        }
        if (!inBlock || !block)
            continue;
        const std::optional<int> column = numberAt(line, 1, 2);
        if (!column || *column < 1 || *column > Columns)
            continue;
        // A column line gives the source column in columns 1-2 and the target column in 4-6; a
        // blank target becomes 0.
        block->GR[size_t(*column - 1)] = numberAt(line, 4, 6).value_or(0);
    }
    return map;
}

void markStarColumns(WordColumnMap& map, const std::vector<dict::grafa>& columns,
                     const std::vector<dict::tabl>& tables)
{
    for (const dict::grafa& g : columns) {
        if (g.TYPEGR != 0 || !g.NAMEL.startsWith(QLatin1Char('*')))
            continue;
        const auto t = std::find_if(tables.begin(), tables.end(), [&](const dict::tabl& t) {
            return t.CODFORM == g.CODFORM && t.CODTABL == g.CODTABL;
        });
        if (t == tables.end())
            continue;
        // The column's position within its table. For example, COD 7 in a table with SM 4 gives
        // column 3.
        const int index = g.COD - toInt(t->SM);
        if (index < 1 || index > Columns)
            continue;
        const int table = toInt(g.CODTABL);
        // A table absent from GR_WORD gets an entry of TYPE1 1. That entry only hides columns and
        // keeps the table's own numbering.
        auto [it, added] = map.try_emplace(table);
        if (added) {
            it->second.CODTABL = table;
            it->second.TYPE1 = 1;
        }
        // This marking has to run after parseGrWord, because it writes into the entries that
        // parseGrWord made; it overrides any target GR_WORD gave the column.
        it->second.GR[size_t(index - 1)] = QGRWORD::NotWritten;
    }
}

QStringList composeFieldFile(const WordSource& source, const SwodSums& rows,
                             platform::Diagnostics& diagnostics)
{
    std::map<int, ListRow> list; // by row id
    for (const QSUM& q : rows) {
        const auto row = source.rows.find(q.UNSTR);
        // Each row id gets its ListRow once, even when several sums carry it. A row id that is not
        // among the form's rows gets no ListRow, and the second pass reports it.
        if (row != source.rows.end() && !list.count(q.UNSTR))
            list.emplace(q.UNSTR, listRow(source, row->second, diagnostics));
    }
    QStringList lines;
    for (const QSUM& q : rows) {
        const auto found = list.find(q.UNSTR);
        if (found == list.end()) {
            diagnostics.add(QStringLiteral("НЕ выгружена строка с unicodom ") + QString::number(q.UNSTR));
            continue;
        }
        const ListRow& r = found->second;
        // The test for "**" has to precede the test for "*", which it also contains. Rows of
        // tables without a "*" whose own code holds a "*" give no lines.
        if (r.NAMEL.contains(QLatin1String("**")))
            addOneColumnLines(r, q, lines, diagnostics);
        else if (r.NAMEL.contains(QLatin1Char('*')))
            addFederalRowLines(source, r, q, lines);
        else if (!r.CODSTR.contains(QLatin1Char('*')))
            addOrdinaryLines(source, r, q, lines, diagnostics);
    }
    // The sort is on the whole text, so lines are grouped by table, then code, then column.
    std::sort(lines.begin(), lines.end());
    if (source.TIP == 0)
        lines = headerLines(source) + lines;
    for (QString& line : lines)
        line.truncate(LineLength);
    return lines;
}

bool writeFieldFile(const QString& folder, const QStringList& lines)
{
    const QString path = QDir(folder).filePath(FieldFile);
    for (const QString& line : lines) {
        try {
            // Every line is test-encoded before the file is touched, so a single line that
            // Windows-1251 cannot hold stops the whole write.
            platform::encode(line, platform::Codepage::Windows1251);
        } catch (const platform::CodepageError& e) {
            platform::message(QStringLiteral("Файл ") + QDir::toNativeSeparators(path) +
                                  QStringLiteral(" не записан: строку «") + line +
                                  QStringLiteral("» нельзя записать в кодировке Windows-1251.|") +
                                  e.message(),
                              QStringLiteral("Word"), platform::Icon::Warning);
            return false;
        }
    }
    try {
        platform::writeLines(path, lines);
    } catch (const platform::FileError& e) {
        platform::message(QStringLiteral("Ошибка создания файла ") + QDir::toNativeSeparators(path) +
                              QStringLiteral("|") + e.message(),
                          QStringLiteral("Word"), platform::Icon::Warning);
        return false;
    }
    return true;
}

WordSource readWordSource(const dict::Settings& settings, int year, int form, const QString& title)
{
    using controls::readFrom;
    WordSource s;
    s.year = year;
    s.form = form;
    s.title = title;
    s.NAMEOBL = settings.NAMEOBL;
    const YearFiles files = SetYearFileNames(settings.programFolder, year);
    const Decimal code(form);
    auto ofForm = [&](const auto& r) { return r.CODFORM == code; };

    dict::forma FOR;
    FOR.UNICOD = code;
    const auto forms =
        readFrom(files.PATHFORMA, dict::forma::KEYUNICOD, FOR, [&](auto& r) { return r.UNICOD == code; });
    if (!forms.empty()) {
        s.TIP = forms.front().TIP;
        s.block = forms.front().BLOK;
    }
    // With no form record or a zero block, the form's own number serves as its block.
    if (s.block == 0)
        s.block = form;

    dict::tabl TAB;
    TAB.CODFORM = code;
    const auto tables = readFrom(files.PATHTABL, dict::tabl::TAB1, TAB, ofForm);
    for (const dict::tabl& t : tables)
        s.tables.emplace(toInt(t.CODTABL), t);
    dict::grafa GRA;
    GRA.CODFORM = code;
    const auto columns = readFrom(files.PATHGRAFA, dict::grafa::GRA1, GRA, ofForm);
    dict::stroka STR;
    STR.CODFORM = code;
    // The search starts from the form's code and SHRT_MIN, and the filter then keeps only the
    // form's rows.
    STR.UNICOD = SHRT_MIN;
    for (const dict::stroka& r : readFrom(files.PATHSTROKA, dict::stroka::KEYUNICOD, STR, ofForm))
        s.rows.emplace(r.UNICOD, r);

    // The federal codes come from the working year GLOBYEAR, not from the exported year. With no
    // working year, no code is found, and rows get an empty code part.
    if (settings.GLOBYEAR > 0) {
        const YearFiles working = SetYearFileNames(settings.programFolder, settings.GLOBYEAR);
        dict::strdbf STR1;
        STR1.CODFORM = s.block;
        STR1.NUMBER = SHRT_MIN;
        const Decimal block(s.block);
        for (const dict::strdbf& r : readFrom(working.PATHSTRDBF, dict::strdbf::KEYFORMTABNUM, STR1,
                                              [&](auto& r) { return r.CODFORM == block; }))
            s.codes.emplace(std::tuple{s.block, toInt(r.CODTABL), r.NUMBER}, toInt(r.CODSTR));
    }

    const QString grWord = platform::resolveCaseInsensitive(files.folder, QStringLiteral("GR_WORD.txt"));
    // Without GR_WORD.txt, the map holds only the entries that markStarColumns adds.
    if (QFileInfo(grWord).isFile())
        s.map = parseGrWord(platform::readLines(grWord), form);
    markStarColumns(s.map, columns, tables);

    const auto settingsRecords =
        controls::readAll<dict::user1>(shell::installationTable(settings.programFolder, "user1"));
    if (!settingsRecords.empty()) {
        s.ADRES = settingsRecords.front().ADRES;
        s.NAMEUSER = settingsRecords.front().NAMEUSER;
    }
    return s;
}

QString wordDocumentName(int form)
{
    // For example, form 12 opens "12.Doc".
    return QString::number(form) + QStringLiteral(".Doc");
}

bool ExportWord(const dict::Settings& settings, int year, int form, const SwodSums& rows,
                const QString& title, const StartProgram& start)
{
    WordSource source;
    try {
        // A dictionary file that cannot be read is reported, and nothing is written.
        source = readWordSource(settings, year, form, title);
    } catch (const platform::FileError& e) {
        platform::reportFileError(e);
        return false;
    }
    platform::Diagnostics diagnostics;
    const QStringList lines = composeFieldFile(source, rows, diagnostics);
    // The diagnostics are shown before the file is written, even if the write then fails.
    platform::showDiagnostics(diagnostics, QStringLiteral("Word"));
    const QString temp = makeTempFolder(settings.programFolder, settings.GLOBTEMP);
    if (temp.isEmpty() || !writeFieldFile(temp, lines))
        return false;
    // The result is OpenWordDoc's, once "test.txt" is written in the temporary folder.
    return OpenWordDoc(settings.programFolder, temp, docFolder(settings.programFolder, year),
                       wordDocumentName(form), start);
}

} // namespace svod
