/*
 * Sums one form over the scope the choice handed over and shows them table by table. `open` reads
 * the form's tables and, once, the sums (`SumSwodOtchet`) into `m_sums`; `loadRows` then builds
 * the current table's rows from `stroka`, matching each to its sum by row id, and rebuilds the
 * list format, taking a stored one where it fits. `computeDeviation` subtracts the previous year's
 * sums from `m_sums` once and reloads. `exportExcel`, `rangSource` and `reportRows` read the
 * loaded state. `table()` indexes `m_tables` with `at`, so `open` must succeed before `showTable`,
 * `setOnlyFilled` or `computeDeviation` is called.
 */
#include "svod/SwodView.h"

#include "entry/EntryTables.h"
#include "platform/ErrorReporter.h"
#include "platform/Messages.h"
#include "platform/SheetConventions.h"
#include "platform/Table.h"
#include "shell/SelectListTables.h"

#include <QDir>
#include <algorithm>
#include <climits>

using platform::Decimal;
using shell::cutRight;

namespace svod {

namespace {

// The records of a year's table from `from` on in the order of `key`, while `match` holds.
// A missing file gives none when `missingIsEmpty`, else throws FileError.
template <class R, class Match>
std::vector<R> readFrom(const QString& path, int key, const R& from, Match match, bool missingIsEmpty = false)
{
    platform::Table<R> t(path);
    const platform::Opened open(t, missingIsEmpty ? platform::Access::ReadIfPresent : platform::Access::Read);
    std::vector<R> out;
    // When the file is absent under `ReadIfPresent`, nothing is opened and no records are read.
    if (!open)
        return out;
    t.setKeyFrom(key, from);
    R r;
    // Records of the key come in key order from `from`, so those that match are contiguous:
    // reading stops at the first that does not.
    while (t.next(r) && match(r))
        out.push_back(r);
    return out;
}

// Puts a minus after the first two characters of the trimmed picture and keeps the next seven:
// "@n_12.2" becomes "@n-_12.2". A blank format gets "@n-_12".
QString signedPicture(const QString& format)
{
    const QString f = format.trimmed();
    if (f.isEmpty())
        return QStringLiteral("@n-_12");
    return f.left(2) + QLatin1Char('-') + f.mid(2, 7);
}

// One column of a list format: its width and caption, the rest skipped. False when the text
// at `pos` is not a column.
bool parseColumn(const QString& s, qsizetype& pos, SwodColumn& column)
{
    const auto digits = [&] {
        const qsizetype start = pos;
        while (pos < s.size() && s[pos].isDigit())
            ++pos;
        return s.mid(start, pos - start);
    };
    // One of L, R, C or D, with an optional bracketed part after it. False when the letter is
    // missing or the bracket is never closed.
    const auto alignment = [&] {
        if (pos < s.size() && QStringLiteral("LRCD").contains(s[pos])) {
            ++pos;
            if (pos < s.size() && s[pos] == QLatin1Char('(')) {
                const qsizetype close = s.indexOf(QLatin1Char(')'), pos);
                if (close < 0)
                    return false;
                pos = close + 1;
            }
            return true;
        }
        return false;
    };
    const QString width = digits();
    if (width.isEmpty() || !alignment())
        return false;
    column.width = width.toInt();
    // Flags are a bar followed by capital letters, as in "|FM".
    while (pos < s.size() && s[pos] == QLatin1Char('|')) {
        ++pos;
        while (pos < s.size() && s[pos].isLetter() && s[pos].isUpper())
            ++pos;
    }
    column.caption.clear();
    // The caption is the text between two tildes. A column without one keeps an empty caption.
    if (pos < s.size() && s[pos] == QLatin1Char('~')) {
        const qsizetype close = s.indexOf(QLatin1Char('~'), pos + 1);
        if (close < 0)
            return false;
        column.caption = s.mid(pos + 1, close - pos - 1);
        pos = close + 1;
    }
    // A second alignment may follow the caption. Its absence is not an error.
    alignment();
    // The picture between two at-signs is skipped. The built column's own picture is kept instead.
    if (pos < s.size() && s[pos] == QLatin1Char('@')) {
        const qsizetype close = s.indexOf(QLatin1Char('@'), pos + 1);
        if (close < 0)
            return false;
        pos = close + 1;
    }
    // Colours and other attributes: a letter and a bracketed list.
    while (pos + 1 < s.size() && s[pos].isLetter() && s[pos + 1] == QLatin1Char('(')) {
        const qsizetype close = s.indexOf(QLatin1Char(')'), pos);
        if (close < 0)
            return false;
        pos = close + 1;
    }
    // A column ends at the end of the text or where the next column's width digits begin. For
    // "16C|FM~Nстр.~L@s10@E(,0CCFFFFH,,)7C…", the parse gives width 16 and caption "Nстр." and
    // stops at the "7".
    return pos >= s.size() || s[pos].isDigit();
}

} // namespace

SwodListFormat BuildSwodFormat(const std::vector<dict::grafa>& columns, const dict::QST& table,
                               bool deviation)
{
    SwodListFormat f;
    // A table with fewer than 3 value columns (`A`) gets a name column 280 wide, one with exactly
    // 3 gets 180, and a larger one gets 80.
    const int nameWidth = table.A < 3 ? 280 : table.A == 3 ? 180 : 80;
    const int polWidth = table.SM > 2 ? 20 : 7;
    // The four descriptive columns, as many as `SwodListFormat::Descriptive`. Their number 0 marks
    // them as no value column.
    f.columns.push_back({QStringLiteral("Nстр."), 16, QStringLiteral("@s10"), {}, 0});
    f.columns.push_back({QStringLiteral("О"), 7, QStringLiteral("@s1"), {}, 0});
    f.columns.push_back({QStringLiteral("Название"), nameWidth, QStringLiteral("@S150"), {}, 0});
    f.columns.push_back({QString(), polWidth, QStringLiteral("@s150"), {}, 0});
    f.text = QStringLiteral("16C|FM~Nстр.~L@s10@E(,0CCFFFFH,,)7C|FM~О~L@s1@E(0FFH,,,)") +
             QString::number(nameWidth) + QStringLiteral("L(1)|M~Название~L@S150@E(,0F0FFF0H,,)") +
             QString::number(polWidth) + QStringLiteral("L|FM@s150@E(,0F0FFF0H,,)43L");
    QStringList values;
    for (const dict::grafa& g : columns) {
        // Columns 1 to `SM` are descriptive and are already in the list. The loop relies on
        // `columns` coming in code order, since it stops at the first code past the table.
        if (g.COD <= table.SM)
            continue;
        // Stops past the table's last value column (`SM + A`) or once `SwodColumns` value columns
        // are listed.
        if (g.COD > table.SM + table.A || int(f.columns.size()) - SwodListFormat::Descriptive >= SwodColumns)
            break;
        QString picture = entry::columnPicture(g.FORMAT);
        if (deviation && g.TYPEGR == 0)
            picture = signedPicture(g.FORMAT);
        const QString header = QString::number(g.COD) + QLatin1Char(' ') + cutRight(g.NAMEL.left(15));
        f.columns.push_back({header, 43, picture, cutRight(g.NAME.left(22)), g.COD});
        values << QStringLiteral("|M~") + header + QLatin1Char('~') + picture + QLatin1Char('@');
    }
    // Value columns are joined by "43L", the width and alignment of the next one. The first "43L"
    // is the one that ends the fixed text.
    f.text += values.join(QStringLiteral("43L"));
    return f;
}

bool applyStoredFormat(SwodListFormat& format, const QString& stored)
{
    const QString s = stored.trimmed();
    if (s.isEmpty())
        return false;
    std::vector<SwodColumn> parsed;
    qsizetype pos = 0;
    while (pos < s.size()) {
        SwodColumn c;
        // A single column that does not parse rejects the whole stored format, and `format` is
        // left as built.
        if (!parseColumn(s, pos, c))
            return false;
        parsed.push_back(c);
    }
    // A different column count means the stored format belongs to another layout, so the built one
    // stays.
    if (parsed.size() != format.columns.size())
        return false;
    // Only widths and captions are taken. Pictures, names and numbers stay as built, and the
    // stored text replaces the format text.
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        format.columns[i].width = parsed[i].width;
        format.columns[i].caption = parsed[i].caption;
    }
    format.text = s;
    return true;
}

QString deviationSuffix(int year)
{
    return QStringLiteral(" (отклонение от ") + QString::number(year - 1) + QStringLiteral(" г.)");
}

SwodView::SwodView(QString programFolder, SwodHandOff handOff, QString globTemp)
    : m_programFolder(std::move(programFolder)), m_globTemp(std::move(globTemp)),
      m_handOff(std::move(handOff))
{
    // The year's file paths are resolved once, for the year and form handed over.
    m_files = SetYearFileNames(m_programFolder, m_handOff.year, m_handOff.form);
}

QString SwodView::caption() const
{
    return QString::number(m_handOff.form) + QLatin1Char(' ') + cutRight(m_handOff.formName);
}

QString SwodView::header() const
{
    // Empty without tables, because `table()` would throw there.
    if (m_tables.empty())
        return QString();
    return table().CODTABL.toPlain() + QLatin1Char(' ') + cutRight(table().NAME);
}

QString SwodView::outputTitle() const
{
    const QString title = cutRight(m_handOff.title);
    return m_deviation ? title + deviationSuffix(m_handOff.year) : title;
}

std::optional<RangSource> SwodView::rangSource(int column)
{
    // `k` is the index into `DATA`. The list's value column `Descriptive + k` shows `DATA[k]`.
    const int k = column - SwodListFormat::Descriptive;
    if (k < 0 || column >= int(m_format.columns.size()))
        return std::nullopt;
    const SwodColumn& c = m_format.columns[std::size_t(column)];
    RangSource s;
    // Rows of a form are no districts: every row sets the ranges, none is the region's.
    s.rowCodes = true;
    s.year = m_handOff.year;
    s.title = cutRight(outputTitle()) + QLatin1Char('.') + header();
    s.picture = c.picture.left(10);
    s.columnTitle = c.name.left(22);
    for (QT& q : m_rows) {
        // Writes into the shown rows, so `RANG` keeps the last ranked column until rows are
        // reloaded.
        q.RANG = q.DATA[std::size_t(k)];
        s.rows.push_back({q.S, q.POL, q.CODSTR, 0, false, q.RANG});
    }
    return s;
}

SwodScope SwodView::scope() const
{
    SwodScope s;
    for (const QSU& q : m_handOff.QSU)
        s.institutions.push_back(q.CODUCH);
    // A group code sums the whole file. When institutions are listed they decide the scope
    // whatever the region is.
    s.region = isGroupCode(m_handOff.CodRegGroup) ? 0 : m_handOff.CodRegGroup;
    return s;
}

bool SwodView::open(platform::Progress* progress)
{
    try {
        m_tables = entry::readFormTables(m_files, m_handOff.form);
        if (m_tables.empty()) {
            platform::message(QStringLiteral("В таблице нет строк обратитесь к разработчику"));
            return false;
        }
        // The sums of every table are computed here, once. Switching tables only re-reads the
        // dictionaries.
        const SwodSumResult r = SumSwodOtchet(m_files.PATHOTCHET, scope(), progress);
        m_sums = r.sums;
        // A zero code is reported, but the sums that include it are still shown.
        if (r.zeroCode)
            platform::message(QStringLiteral("Нулевой код в базе"));
    } catch (const platform::FileError& e) {
        platform::reportFileError(e);
        return false;
    } catch (const platform::DecimalOverflow&) {
        platform::message(QStringLiteral("Сумма не помещается в поле значения"));
        return false;
    }
    m_current = 0;
    loadRows();
    return true;
}

void SwodView::showTable(int index)
{
    // An index outside the tables is ignored, and the current table stays.
    if (index < 0 || index >= int(m_tables.size()))
        return;
    m_current = index;
    loadRows();
}

void SwodView::setOnlyFilled(bool on)
{
    m_onlyFilled = on;
    loadRows();
}

void SwodView::loadRows()
{
    m_rows.clear();
    m_source.clear();
    m_grafa.clear();
    m_noRows = false;
    const dict::QST& t = table();
    const Decimal form(m_handOff.form);
    std::vector<dict::stroka> rows;
    std::optional<dict::Sapki> stored;
    try {
        dict::stroka from;
        from.CODFORM = form;
        from.CODTABL = t.CODTABL;
        // The lowest row number, so the key read starts at the table's first row.
        from.NUMBER = SHRT_MIN;
        rows = readFrom(m_files.PATHSTROKA, dict::stroka::STRNUM, from,
                        [&](const dict::stroka& s) { return s.CODFORM == form && s.CODTABL == t.CODTABL; });
        dict::grafa g;
        g.CODFORM = form;
        g.CODTABL = t.CODTABL;
        m_grafa = readFrom(m_files.PATHGRAFA, dict::grafa::GRA1, g,
                           [&](const dict::grafa& c) { return c.CODFORM == form && c.CODTABL == t.CODTABL; });
        // A stored list format is looked up only outside deviation mode and only for a table with
        // an id.
        if (!m_deviation && t.UNICODT != 0) {
            dict::Sapki key;
            key.UNICODT = t.UNICODT;
            const auto found = readFrom(
                m_files.PATHSAPKI, dict::Sapki::KEYIDTAB, key,
                [&](const dict::Sapki& s) { return s.UNICODT == t.UNICODT; }, true);
            if (!found.empty())
                stored = found.front();
        }
    } catch (const platform::FileError& e) {
        // After a file error, whatever was read stays. Rows left empty then also bring the no-rows
        // message.
        platform::reportFileError(e);
    }
    // Stable, so rows with equal numbers keep their key order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const dict::stroka& a, const dict::stroka& b) { return a.NUMBER < b.NUMBER; });
    for (const dict::stroka& s : rows) {
        // `findSum` searches by binary search, which needs `m_sums` sorted by row id; summing and
        // the deviation both keep that order.
        const QSUM* sum = findSum(m_sums, s.UNICOD);
        if (m_onlyFilled && !sum)
            continue;
        QT q;
        q.CODSTR = s.CODSTR.left(10);
        q.S = s.NAME;
        q.POL = QString(cutRight(s.POL) + QLatin1Char(' ') + s.CODMKB).trimmed();
        q.UNICODSTR = s.UNICOD;
        q.NUMBER = s.NUMBER;
        if (sum) {
            q.DATA = sum->DATA;
            q.ERROR = sum->ERROR;
        }
        m_rows.push_back(q);
        m_source.push_back(s);
    }
    // The message is for a table with no rows in `stroka`. It is not shown when only the filter
    // emptied the list.
    if (rows.empty() && !m_onlyFilled) {
        m_noRows = true;
        platform::message(QStringLiteral("В таблице нет строк обратитесь к разработчику"));
    }
    // Rebuilt on every load, so the deviation's signed pictures apply once the mode is set.
    m_format = BuildSwodFormat(m_grafa, t, m_deviation);
    if (stored)
        applyStoredFormat(m_format, stored->SS);
}

void SwodView::computeDeviation()
{
    if (m_deviation)
        return;
    const int previous = m_handOff.year - 1;
    const YearFiles before = SetYearFileNames(m_programFolder, previous, m_handOff.form);
    try {
        platform::Diagnostics diagnostics;
        const IzmGraf map = LoadIzmGraf(QDir(before.folder).filePath(QStringLiteral("IzmGraf.txt")),
                                        m_handOff.form, diagnostics);
        platform::showDiagnostics(diagnostics);
        SwodScope s = scope();
        // Institutions are replaced by the codes their previous-year reports stand under. A
        // district or whole-file scope reads the same scope as before.
        if (!s.institutions.empty()) {
            std::unordered_map<int, dict::boln> boln;
            for (const dict::boln& b : shell::readInstallationTable<dict::boln>(m_programFolder, "boln"))
                boln[b.UNICOD] = b;
            s.institutions = previousYearCodes(s.institutions, m_handOff.year, boln);
        }
        // Works on a copy, so a throw in the middle of the subtraction leaves `m_sums` as it was.
        SwodSums sums = m_sums;
        const PreviousYear r = ComputeSwodOtkl(sums, before.PATHOTCHET, s, map);
        m_sums = std::move(sums);
        const QString year = QString::number(previous);
        switch (r) {
        case PreviousYear::Subtracted:
            m_note = QStringLiteral("Отклонение от ") + year + QStringLiteral(" г.");
            break;
        case PreviousYear::NoFolder:
            m_note = QStringLiteral("Нет папки ") + year + QStringLiteral(" года: вычитать нечего");
            break;
        case PreviousYear::NoReports:
            m_note = QStringLiteral("За ") + year + QStringLiteral(" г. нет отчетов формы ") +
                     QString::number(m_handOff.form) + QStringLiteral(": вычитать нечего");
            break;
        }
    } catch (const platform::FileError& e) {
        platform::reportFileError(e);
        return;
    } catch (const platform::DecimalOverflow&) {
        platform::message(QStringLiteral("Сумма не помещается в поле значения"));
        return;
    }
    // The mode is set only after a success, so a failed attempt can be repeated.
    m_deviation = true;
    loadRows();
}

dict::ReportRows SwodView::reportRows() const
{
    dict::ReportRows out;
    out.reserve(m_sums.size());
    // One report row for each sum, including rows of the form's other tables, in row-id order.
    for (const QSUM& s : m_sums) {
        dict::QSU r;
        r.UNICODSTR = s.UNSTR;
        r.CODTABL = s.CODTAB;
        std::copy(s.DATA.begin(), s.DATA.end(), r.DATA.begin());
        r.ERROR = s.ERROR;
        out.push_back(r);
    }
    return out;
}

bool SwodView::exportExcel()
{
    if (m_tables.empty())
        return false;
    const dict::QST& t = table();
    // A table without its own workbook uses "swod.xls", and only that one gets the column headers
    // written.
    const bool common = t.XLS.trimmed().isEmpty();
    platform::SheetExport sheet(m_programFolder, m_globTemp);
    if (!sheet.open(QString(), common ? QStringLiteral("swod.xls") : t.XLS.trimmed()))
        return false;
    std::vector<std::pair<int, int>> descriptive; // column, kind
    for (const dict::grafa& g : m_grafa) {
        if (common) {
            sheet.text(platform::SheetHeaderRow, g.COD, g.NAME);
            sheet.text(platform::SheetHeaderRow + 1, g.COD, QString::number(g.COD));
        }
        if (g.COD >= 1 && g.COD <= t.SM)
            descriptive.emplace_back(g.COD, g.TYPEGR);
    }
    sheet.text(2, 1, cutRight(t.NAME));
    sheet.text(3, 1, QString::number(m_handOff.year) + QStringLiteral(" год.") + outputTitle());
    const int lastColumn = t.A + t.SM;
    const int n = int(m_rows.size());
    for (int k = 0; k < n; ++k) {
        const int row = platform::SheetDataRow + k;
        for (const auto& [column, kind] : descriptive)
            sheet.text(row, column, entry::descriptiveText(m_source[k], kind).trimmed());
        // Values follow the descriptive columns. With `SM` = 2, `DATA[0]` goes to sheet column 3.
        // `m_source[k]` is the `stroka` record of `m_rows[k]`, as `loadRows` pairs them.
        for (int v = 0; v < std::min(t.A, SwodColumns); ++v)
            sheet.number(row, v + 1 + t.SM, m_rows[k].DATA[v], 2,
                         m_zeros ? platform::SheetZeros::Write : platform::SheetZeros::Skip);
    }
    if (common)
        sheet.frameHeader(lastColumn, {platform::BorderGrid});
    // The data frame is drawn only when there are rows; with none its last row would come before
    // its first.
    if (n > 0)
        sheet.frame(platform::SheetDataRow, n + platform::SheetDataRow - 1, lastColumn,
                    {platform::BorderGrid});
    return sheet.finish();
}

} // namespace svod
