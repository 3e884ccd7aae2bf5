/*
 * Lists the control rules of one report form for a year: readBrowseContrSource reads the column,
 * row and inter-table rules, the row descriptions, the federal row numbers and the Rash.txt lines.
 * buildBrowseContr turns each rule into a list entry with a readable formula and matches the
 * calculation lines against those entries. sortBrowseContr can reorder the lists again,
 * browseContrText renders the chosen sections, and writeBrowseContrText saves them to the export
 * folder. The source must outlive nothing else, because every entry copies its texts.
 */
#include "controls/BrowseContr.h"

#include "controls/CheckContrReading.h"
#include "controls/CompareCode.h"
#include "platform/Messages.h"
#include "platform/PrintPager.h"
#include "platform/Table.h"
#include "platform/TxtFile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <optional>

using platform::Decimal;

namespace controls {

namespace {

QString num(qint64 v)
{
    return QString::number(v);
}

qint64 number(Decimal d)
{
    return d.toScaled(0);
}

// Rows are keyed by their UNICOD; the pointer points into s.rows and is nullptr for an unknown
// row.
const dict::stroka* findRow(const BrowseContrSource& s, int id)
{
    const auto it = s.rows.find(id);
    return it == s.rows.end() ? nullptr : &it->second;
}

QString rowCode(const dict::stroka& r)
{
    return cutRight(r.CODSTR);
}

// The key is the row's table and NUMBER in the map of the federal form; the value is the federal
// row code.
std::optional<int> federalOf(const BrowseContrSource& s, const dict::stroka& r)
{
    const auto it = s.federal.find({toInt(r.CODTABL), r.NUMBER});
    return it == s.federal.end() ? std::nullopt : std::optional<int>(it->second);
}

// The prefix of a row-rule term: "," for code 7, "-" for a negative term, none for the first
// one written, "+" for the others; then "c".
QString rowTermPrefix(int code, int term, bool first)
{
    // NotFilled comes before the sign test, so a negative term also gets ",c" under code 7.
    if (code == CompareCode::NotFilled)
        return QStringLiteral(",c");
    if (term < 0)
        return QStringLiteral("-c");
    return first ? QStringLiteral("c") : QStringLiteral("+c");
}

// The same rule as rowTermPrefix without the "c" and without the NotFilled case; a positive first
// term gets no sign.
QString tableTermSign(int term, bool first)
{
    if (term < 0)
        return QStringLiteral("-");
    return first ? QString() : QStringLiteral("+");
}

Q_GR columnEntry(const BrowseContrSource& s, const dict::ContrGr& r)
{
    Q_GR q;
    q.UNICOD = r.UNICOD;
    q.CODTABL = toInt(r.CODTABL);
    q.SNAK = r.SNAK;
    q.UNICODSTR = r.UNICODSTR;
    q.S = r.S;
    // A zero UNICODSTR leaves CODSTR empty; a row that is not described gets the marker text and
    // table 0.
    if (r.UNICODSTR != 0) {
        if (const dict::stroka* row = findRow(s, r.UNICODSTR)) {
            q.CODSTR = rowCode(*row);
        } else {
            q.CODSTR = QStringLiteral("?UniCodStr");
            q.CODTABL = 0;
        }
    }
    q.CONTR = num(r.S1[0]);
    // At most 23 further columns follow S1[0], and the first zero ends them. Example: S1 = {3, 4,
    // -5, 0, ...} gives CONTR "3+г4-г5".
    for (int k = 1; k < 24 && r.S1[k] != 0; ++k)
        q.CONTR += (r.S1[k] < 0 ? QStringLiteral("-г") : QStringLiteral("+г")) + num(std::abs(r.S1[k]));
    // The general form joins the checked column, the comparison text and the columns: S=2 with the
    // S1 above gives "г2 <text>г3+г4-г5".
    if (r.SNAK == CompareCode::FilledWithParts)
        q.CONRIGHT =
            QStringLiteral("если г") + num(r.S) + QStringLiteral("=0 то г") + q.CONTR + QStringLiteral("=0");
    else
        q.CONRIGHT = QStringLiteral("г") + num(r.S) + QLatin1Char(' ') + CompareCode::listText(r.SNAK) +
                     QStringLiteral("г") + q.CONTR;
    return q;
}

// The rule's number, column, code and target row (its table, number and code) into the list
// entry; the target row, nullptr when it is described nowhere.
template <class Q, class R> const dict::stroka* takeTarget(const BrowseContrSource& s, const R& r, Q& q)
{
    // When the target row is missing, CODTABL, NSTR and CODSTR stay as Q was constructed.
    q.UNICOD = number(r.UNICOD);
    q.CODGR = r.CODGR;
    q.UNICODSTR = r.UNICODSTR;
    q.SNAK = r.SNAK;
    const dict::stroka* target = findRow(s, r.UNICODSTR);
    if (target) {
        q.CODTABL = toInt(target->CODTABL);
        q.NSTR = target->NUMBER;
        q.CODSTR = rowCode(*target);
    }
    return target;
}

QCS rowEntry(const BrowseContrSource& s, const dict::ContrStr& r)
{
    QCS q;
    const dict::stroka* target = takeTarget(s, r, q);
    const QString sign = CompareCode::listText(r.SNAK);
    QString terms, federal;
    // Every slot of S1 is visited; zero slots and rows not in the source are skipped without a
    // report.
    for (int t : r.S1) {
        const dict::stroka* row = t == 0 ? nullptr : findRow(s, std::abs(t));
        if (!row)
            continue;
        terms += rowTermPrefix(r.SNAK, t, terms.isEmpty()) + rowCode(*row);
        if (const std::optional<int> code = federalOf(s, *row))
            federal += rowTermPrefix(r.SNAK, t, federal.isEmpty()) + num(*code);
    }
    // Example for the general form: target code 10 and terms 11 and -12 give "c10<text>c11-c12".
    if (r.SNAK == CompareCode::NotFilled)
        q.SS1 = sign + QStringLiteral(" c") + q.CODSTR + terms;
    else if (r.SNAK == CompareCode::FilledWithParts)
        q.SS1 = QStringLiteral("если c") + q.CODSTR + QStringLiteral("=0 то ") + terms + QStringLiteral("=0");
    else
        q.SS1 = QStringLiteral("c") + q.CODSTR + sign + terms;
    // S_MOS is filled only when the target row itself has a federal code.
    if (const std::optional<int> code = target ? federalOf(s, *target) : std::nullopt)
        q.S_MOS = QStringLiteral("т") + num(q.CODTABL) + QStringLiteral("c") + num(*code) + sign + federal;
    return q;
}

QCT tableEntry(const BrowseContrSource& s, const dict::ContrTab& r, platform::Diagnostics& diagnostics)
{
    QCT q;
    const dict::stroka* target = takeTarget(s, r, q);
    const QString sign = CompareCode::listText(r.SNAK);
    QString terms, federal;
    std::optional<int> previousTable;
    // Up to 100 terms are read; the first zero ends the list, and a term naming an unknown row is
    // reported to diagnostics and skipped.
    for (int k = 0; k < 100 && r.US1[k] != 0; ++k) {
        const int t = r.US1[k];
        const dict::stroka* row = findRow(s, std::abs(t));
        if (!row) {
            diagnostics.add(QStringLiteral("mtcontr") + num(q.UNICOD) + QStringLiteral("нет стр Unicod") +
                            num(std::abs(t)) + QStringLiteral("forma") + num(s.form));
            continue;
        }
        const int table = toInt(row->CODTABL);
        const QString cell = QStringLiteral("c") + rowCode(*row) + QStringLiteral("г") + num(r.CODGRS1[k]);
        // The table is written only when it differs from the previous term's table. Example: terms
        // in tables 1, 1 and 2 give "т1c5г3+c6г3+т2c7г1". The federal text always writes the
        // table.
        terms += tableTermSign(t, terms.isEmpty()) +
                 (previousTable != table ? QStringLiteral("т") + num(table) : QString()) + cell;
        previousTable = table;
        if (const std::optional<int> code = federalOf(s, *row))
            federal += tableTermSign(t, federal.isEmpty()) + QStringLiteral("т") + num(table) +
                       QStringLiteral("c") + num(*code) + QStringLiteral("г") + num(r.CODGRS1[k]);
    }
    // Outside the FilledWithParts case USS1 holds only the comparison and the terms;
    // tableRuleFormula and browseContrText put the target cell in front.
    if (r.SNAK == CompareCode::FilledWithParts)
        q.USS1 = QStringLiteral("если т") + num(q.CODTABL) + QStringLiteral("c") + q.CODSTR +
                 QStringLiteral("г") + num(q.CODGR) + QStringLiteral("=0 то ") + terms + QStringLiteral("=0");
    else
        q.USS1 = sign + terms;
    if (const std::optional<int> code = target ? federalOf(s, *target) : std::nullopt)
        q.S_MOS = QStringLiteral("т") + num(q.CODTABL) + QStringLiteral("c") + num(*code) +
                  (q.CODGR != 0 ? QStringLiteral("г") + num(q.CODGR) : QString()) + sign + federal;
    return q;
}

// Columns first..last (1-based) of a "Rash.txt" line as a number.
std::optional<int> rashNumber(const QString& line, int first, int last)
{
    bool ok = false;
    const int v = line.mid(first - 1, last - first + 1).trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

std::vector<BrowseRash> calculations(const BrowseContrSource& s, const BrowseContrLists& lists)
{
    std::vector<BrowseRash> out;
    for (const QString& line : s.rash) {
        // Blank lines, lines of another form and lines whose form number cannot be read are all
        // skipped.
        if (line.trimmed().isEmpty() || rashNumber(line, 1, 4) != s.form)
            continue;
        // Column 12 holds the kind: 'g' points at a column rule, 's' at a row rule, and any other
        // kind or an unreadable rule number drops the line.
        const QChar kind = line.size() >= 12 ? line.at(11) : QChar();
        const std::optional<int> rule = rashNumber(line, 13, 17);
        if ((kind != QLatin1Char('g') && kind != QLatin1Char('s')) || !rule)
            continue;
        BrowseRash c;
        c.CODTABL = rashNumber(line, 6, 10).value_or(0);
        // The error text stays when no entry of the lists has that rule number.
        c.SS1 = QStringLiteral("ошибка");
        if (kind == QLatin1Char('g')) {
            c.TIPRASH = 1;
            c.IDCONTR = QStringLiteral("г") + num(*rule);
            // The search runs over the lists as already sorted, so with duplicate codes the first
            // entry in that order wins.
            const auto it = std::find_if(lists.columns.begin(), lists.columns.end(),
                                         [&](const Q_GR& q) { return q.UNICOD == *rule; });
            if (it != lists.columns.end()) {
                c.SS1 = it->CONRIGHT;
                c.STRGR = it->CODSTR;
            }
        } else {
            c.TIPRASH = 2;
            c.IDCONTR = QStringLiteral("с") + num(*rule);
            const auto it = std::find_if(lists.rows.begin(), lists.rows.end(),
                                         [&](const QCS& q) { return q.UNICOD == *rule; });
            if (it != lists.rows.end()) {
                c.SS1 = it->SS1;
                // For a row rule STRGR holds the rule's column number, not a row code.
                c.STRGR = num(it->CODGR);
            }
        }
        out.push_back(c);
    }
    return out;
}

// The start key has this form and SHRT_MIN, the lowest short value, as its second part; the
// predicate tests that a record belongs to the form.
template <class R> std::vector<R> ofForm(const QString& path, int key, int form)
{
    R from;
    from.CODFORM = form;
    from.UNICODSTR = SHRT_MIN;
    const Decimal code(form);
    return readFrom(path, key, from, [&](const R& r) { return r.CODFORM == code; });
}

} // namespace

// Example: forms 121 to 128 give 12, forms 301 to 319 give 30, form 16 gives 161, and form 12
// stays 12.
int MapFormCodeFed(int form)
{
    if (form >= 121 && form <= 128)
        return 12;
    if (form >= 301 && form <= 319)
        return 30;
    if (form == 16)
        return 161;
    return form;
}

BrowseContrSource readBrowseContrSource(const YearFiles& files, int form, const QString& formName)
{
    BrowseContrSource s;
    s.year = files.year;
    s.form = form;
    s.formName = formName;
    s.columnRules = ofForm<dict::ContrGr>(files.PATHCONTRGR, dict::ContrGr::CODTAB, form);
    s.rowRules = ofForm<dict::ContrStr>(files.PATHCONTRSTR, dict::ContrStr::KEYCODFORM, form);
    s.tableRules = ofForm<dict::ContrTab>(files.PATHCONTRTAB, dict::ContrTab::KEYCODFORM, form);
    dict::stroka STR;
    STR.CODFORM = form;
    STR.UNICOD = SHRT_MIN;
    const Decimal code(form);
    // emplace keeps the first row read when two rows share a UNICOD.
    for (const dict::stroka& r : readFrom(files.PATHSTROKA, dict::stroka::KEYUNICOD, STR,
                                          [&](const auto& r) { return r.CODFORM == code; }))
        s.rows.emplace(r.UNICOD, r);
    // The federal numbers are read under the mapped form, so form 125 uses those of form 12.
    const int federalForm = MapFormCodeFed(form);
    dict::strdbf STR1;
    STR1.CODFORM = federalForm;
    STR1.NUMBER = SHRT_MIN;
    const Decimal fed(federalForm);
    for (const dict::strdbf& r : readFrom(files.PATHSTRDBF, dict::strdbf::KEYFORMTABNUM, STR1,
                                          [&](const auto& r) { return r.CODFORM == fed; }))
        s.federal.emplace(std::pair{toInt(r.CODTABL), r.NUMBER}, toInt(r.CODSTR));
    // Without Rash.txt in the year folder the list of calculations stays empty.
    const QString rash = platform::resolveCaseInsensitive(files.folder, QStringLiteral("Rash.txt"));
    if (QFileInfo(rash).isFile())
        s.rash = platform::readLines(rash);
    return s;
}

BrowseContrLists buildBrowseContr(const BrowseContrSource& source, platform::Diagnostics& diagnostics)
{
    BrowseContrLists lists;
    for (const dict::ContrGr& r : source.columnRules)
        lists.columns.push_back(columnEntry(source, r));
    for (const dict::ContrStr& r : source.rowRules)
        lists.rows.push_back(rowEntry(source, r));
    for (const dict::ContrTab& r : source.tableRules)
        lists.tables.push_back(tableEntry(source, r, diagnostics));
    // The table sort comes before the calculation pass, and the lists are returned in that order.
    sortBrowseContr(lists, BrowseSort::Table);
    lists.calculations = calculations(source, lists);
    return lists;
}

QString tableRuleFormula(const QCT& rule)
{
    // FilledWithParts rules already hold their whole condition in USS1.
    if (rule.SNAK == CompareCode::FilledWithParts)
        return rule.USS1;
    // Example: table 3, row code 10 and column 4 give "т3c10г4" followed by USS1.
    return QStringLiteral("т") + num(rule.CODTABL) + QStringLiteral("c") + rule.CODSTR + QStringLiteral("г") +
           num(rule.CODGR) + rule.USS1;
}

void sortBrowseContr(BrowseContrLists& lists, BrowseSort sort)
{
    auto byCode = [](const auto& a, const auto& b) { return a.UNICOD < b.UNICOD; };
    auto byRow = [](const auto& a, const auto& b) {
        return std::tie(a.CODTABL, a.NSTR, a.CODGR) < std::tie(b.CODTABL, b.NSTR, b.CODGR);
    };
    // Each sort is stable, so entries that compare equal keep their reading order.
    if (sort == BrowseSort::Code) {
        std::stable_sort(lists.columns.begin(), lists.columns.end(), byCode);
        std::stable_sort(lists.rows.begin(), lists.rows.end(), byCode);
        std::stable_sort(lists.tables.begin(), lists.tables.end(), byCode);
        return;
    }
    // Column entries are ordered by table and then by their formula text.
    std::stable_sort(lists.columns.begin(), lists.columns.end(), [](const Q_GR& a, const Q_GR& b) {
        return std::tie(a.CODTABL, a.CONRIGHT) < std::tie(b.CODTABL, b.CONRIGHT);
    });
    std::stable_sort(lists.rows.begin(), lists.rows.end(), byRow);
    std::stable_sort(lists.tables.begin(), lists.tables.end(), byRow);
}

QStringList browseContrText(const BrowseContrLists& lists, const BrowseSections& sections)
{
    // Code and table are right-aligned to five places: head(42, 3) gives "   42 таб.    3".
    auto head = [](qint64 code, int table) -> QString {
        return num(code).rightJustified(5, QLatin1Char(' ')) + QStringLiteral(" таб.") +
               num(table).rightJustified(5, QLatin1Char(' '));
    };
    QStringList lines;
    if (sections.columns) {
        lines << QStringLiteral("Контроль по графам")
              << QStringLiteral("Код   Таблица   Строка  Контроль по графам");
        for (const Q_GR& q : lists.columns)
            lines << head(q.UNICOD, q.CODTABL) + QStringLiteral(" стр") +
                         q.CODSTR.leftJustified(12, QLatin1Char(' ')) + QLatin1Char(' ') + q.CONRIGHT;
    }
    if (sections.rows) {
        lines << QStringLiteral("Контроль по строкам")
              << QStringLiteral("Код   Таблица   Графа  Контроль по строкам");
        for (const QCS& q : lists.rows)
            lines << head(q.UNICOD, q.CODTABL) + QStringLiteral(" гр.") +
                         num(q.CODGR).leftJustified(3, QLatin1Char(' ')) + QLatin1Char(' ') + q.SS1;
    }
    if (sections.tables) {
        lines << QStringLiteral("Контроль межтабличный")
              << QStringLiteral("Код   Таблица Строка  Графа  Контроль по строкам");
        for (const QCT& q : lists.tables)
            lines << head(q.UNICOD, q.CODTABL) + QStringLiteral("c") + q.CODSTR + QStringLiteral("г") +
                         num(q.CODGR) + q.USS1;
    }
    return lines;
}

QString browseContrFileName(int form, int year)
{
    // Example: form 12 in year 2024 gives "export/c12_24.txt".
    return QStringLiteral("export/c") + num(form) + QLatin1Char('_') + num(year - 2000) +
           QStringLiteral(".txt");
}

bool writeBrowseContrText(const QString& programFolder, int form, int year, const QStringList& lines)
{
    const QString caption = QStringLiteral("Список  контролей");
    const QString folder = platform::resolveCaseInsensitive(programFolder, QStringLiteral("export"));
    // Only the file-name part of browseContrFileName is used, placed in the export folder found
    // under the program folder whatever its letter case.
    const QString path = QDir(folder).filePath(QFileInfo(browseContrFileName(form, year)).fileName());
    // A missing folder is created; if that fails, the user is told and nothing is written.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        platform::message(QStringLiteral("Не удалось создать папку ") + QDir::toNativeSeparators(folder) +
                              QStringLiteral("|Файл ") + QDir::toNativeSeparators(path) +
                              QStringLiteral(" не записан."),
                          caption, platform::Icon::Warning);
        return false;
    }
    // A write error is shown with the FileError's message and false is returned; success is
    // reported to the user and returns true.
    try {
        platform::writeLines(path, lines);
    } catch (const platform::FileError& e) {
        platform::message(QStringLiteral("Файл ") + QDir::toNativeSeparators(path) +
                              QStringLiteral(" не записан.|") + e.message(),
                          caption, platform::Icon::Warning);
        return false;
    }
    platform::message(
        QStringLiteral("Файл: ") + QDir::toNativeSeparators(path) + QStringLiteral(" сформирован "), caption);
    return true;
}

} // namespace controls
