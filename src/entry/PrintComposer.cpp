/*
 * Composes the printed report of a form on landscape A4 pages. makePlan picks the rows to print,
 * sorts them by table and number, and builds one column layout per table in that order.
 * Composer::run walks those rows: it opens each table with its heading and, outside list mode, its
 * captions and column numbers, then prints each row from the values found by row id. All output is
 * a Band built at the cursor and handed to place, which breaks the page when needed, moves the
 * boxes to the final cursor and adds to m_counter. Besides page height, that counter forces a
 * break before a table past 30 lines and before a row past 55.
 */
#include "entry/PrintComposer.h"

#include "entry/EntryTables.h"

#include "platform/PrintPager.h"
#include "platform/PrintPicture.h"

#include <algorithm>
#include <map>
#include <optional>

using namespace platform;

namespace entry {

using namespace PrintOtchetLayout;

namespace {

const PrintFont titleFont{10, true};
const PrintFont headingFont{9, true};
const PrintFont tableHeadingFont{8, true};
const PrintFont textFont{7, false};
const PrintFont boldFont{7, true};
constexpr double Pad = 30;      // inner margin of a box
constexpr int DefaultWidth = 8; // `GRA:L` of a column without a print width

// cod is the number printed for the column; x and width are set only for the columns that get a
// box.
struct Column
{
    int cod = 0;
    QString caption;
    QString picture;
    int typegr = 0;
    double x = 0;
    double width = 0;
};

// One table's columns: `SM` descriptive ones, then `A` data columns, of which the first
// `ValueBoxes` are laid out side by side.
struct TableLayout
{
    dict::QST table;
    std::vector<Column> columns;
    int shownValues = 0;
    double left = 0;
    double right = 0;

    bool listMode() const { return table.TYPE == 1; }
    const Column& value(int i) const { return columns[size_t(table.SM + i)]; } // i from 0
    int laidOut() const { return table.SM + shownValues; }
};

// Boxes made at the cursor `top`, moved to wherever the band is finally placed.
struct Band
{
    double top = 0;
    double height = 0;
    std::vector<PrintText> texts;
    double ruleLeft = 0;
    double ruleRight = 0;
    bool ruleTop = false;
    bool ruleBottom = false;
};

// Gives the most wrapped lines among a band's boxes, and 0 for a band with no texts.
int maxLines(const Band& band)
{
    qsizetype n = 0;
    for (const PrintText& t : band.texts)
        n = std::max(n, t.lines.size());
    return int(n);
}

TableLayout layoutTable(const dict::QST& table, std::vector<const dict::grafa*> records)
{
    TableLayout t;
    t.table = table;
    // SM and A are clamped to 0..DescriptiveBoxes and 0..30. Only the first ValueBoxes data
    // columns get a position; the rest keep x and width 0 and are named only by droppedNote.
    t.table.SM = std::clamp(table.SM, 0, DescriptiveBoxes);
    t.table.A = std::clamp(table.A, 0, 30);
    t.shownValues = std::min(t.table.A, ValueBoxes);
    // Records are sorted by COD and matched to columns by position, not by code. A table with
    // fewer records than SM+A gets placeholder columns named only by their number: with two
    // records, SM 1 and A 3, columns 3 and 4 are placeholders.
    std::sort(records.begin(), records.end(), [](auto* a, auto* b) { return a->COD < b->COD; });
    double x = 0;
    for (int k = 0; k < t.table.SM + t.table.A; ++k) {
        Column c;
        c.cod = k + 1;
        int units = DefaultWidth;
        if (size_t(k) < records.size()) {
            const dict::grafa& g = *records[size_t(k)];
            c = Column{g.COD, g.NAME.trimmed(), g.FORMAT, g.TYPEGR, 0, 0};
            // A column whose L is 0 or less takes DefaultWidth units, and each unit is ColumnUnit
            // wide.
            units = g.L > 0 ? g.L : DefaultWidth;
        }
        if (k < t.table.SM + t.shownValues) {
            c.x = x;
            c.width = units * ColumnUnit;
            x += c.width;
        }
        t.columns.push_back(c);
    }
    // right is the sum of the laid-out widths measured from 0; the Composer later shifts every
    // layout to the page's left margin.
    t.right = x;
    return t;
}

// "Графы 26-30 не напечатаны" for the data columns that have no value box.
QString droppedNote(const TableLayout& t)
{
    // With A 30 and 25 value boxes, the note names the cod of data columns at indexes 25 through
    // 29. A single dropped column takes the singular wording.
    if (t.table.A <= t.shownValues)
        return {};
    const int first = t.value(t.shownValues).cod;
    const int last = t.value(t.table.A - 1).cod;
    if (first == last)
        return QStringLiteral("Графа ") + QString::number(first) + QStringLiteral(" не напечатана");
    return QStringLiteral("Графы ") + QString::number(first) + QLatin1Char('-') + QString::number(last) +
           QStringLiteral(" не напечатаны");
}

// What gets printed: the rows in `STR:STRNUM` order and the layout of each of their tables.
struct Plan
{
    std::vector<const dict::stroka*> rows;
    std::vector<TableLayout> tables;
};

std::vector<const dict::stroka*> printedRows(const PrintOtchetData& data, const PrintOtchetOptions& options)
{
    std::vector<const dict::stroka*> rows;
    for (const dict::stroka& s : data.strokaRows) {
        if (s.CODFORM != data.formCode)
            continue;
        // PRNTAB 2 keeps only the current table's rows; any other value prints every table of the
        // form.
        if (options.PRNTAB == 2 && s.CODTABL != data.currentTable)
            continue;
        rows.push_back(&s);
    }
    // Sorting by table and then by number groups each table's rows into one run, which both
    // makePlan and run rely on to keep one layout per table in the same order.
    std::stable_sort(rows.begin(), rows.end(), [](auto* a, auto* b) {
        return a->CODTABL != b->CODTABL ? a->CODTABL < b->CODTABL : a->NUMBER < b->NUMBER;
    });
    return rows;
}

dict::QST tableOf(const PrintOtchetData& data, Decimal code)
{
    for (const dict::QST& t : data.tables)
        if (t.CODTABL == code)
            return t;
    // A table the queue does not know: all of its columns as data columns.
    dict::QST t;
    // This layout has SM 0, so every column of the table that belongs to this form counts as a
    // data column.
    t.CODTABL = code;
    for (const dict::grafa& g : data.columns)
        t.A += (g.CODFORM == data.formCode && g.CODTABL == code) ? 1 : 0;
    return t;
}

Plan makePlan(const PrintOtchetData& data, const PrintOtchetOptions& options)
{
    Plan plan;
    plan.rows = printedRows(data, options);
    for (const dict::stroka* s : plan.rows) {
        // One layout is made per run of rows with the same table code.
        if (!plan.tables.empty() && plan.tables.back().table.CODTABL == s->CODTABL)
            continue;
        std::vector<const dict::grafa*> records;
        for (const dict::grafa& g : data.columns)
            if (g.CODFORM == data.formCode && g.CODTABL == s->CODTABL)
                records.push_back(&g);
        plan.tables.push_back(layoutTable(tableOf(data, s->CODTABL), records));
    }
    return plan;
}

void shift(TableLayout& t, double dx)
{
    t.left += dx;
    t.right += dx;
    for (Column& c : t.columns)
        c.x += dx;
}

class Composer
{
public:
    Composer(const PrintOtchetData& data, const PrintOtchetOptions& options, const TextMeasurer& measurer,
             const QDateTime& printedAt);
    PrintDocument run();

private:
    void titleAndHeading();
    void startTable(const TableLayout& t);
    void tableHeader(const TableLayout& t);
    void columnNumbers(const TableLayout& t);
    void printRow(const TableLayout& t, const dict::stroka& s, const dict::QSU* values);
    void listRow(const TableLayout& t, const dict::QSU* values);
    void detailRow(const TableLayout& t, const dict::stroka& s, const dict::QSU* values);
    QString value(const TableLayout& t, const dict::QSU* values, int i) const;

    Band band() const;
    PrintText box(const QString& text, const Column& c, const PrintFont& f, PrintAlign a, double dy) const;
    // Places a band that adds `lines` to the line counter; when it does not fit the page,
    // a new page begins (inside a table body with the line of column numbers).
    void place(Band b, int lines, const TableLayout* body = nullptr);
    void pageBreak(const TableLayout* body);

    const PrintOtchetData& m_data;
    const PrintOtchetOptions& m_options;
    Plan m_plan;
    PageWriter m_writer;
    std::map<int, const dict::QSU*> m_values;
    const TableLayout* m_table = nullptr; // the table being printed
    int m_counter = 0;
};

Composer::Composer(const PrintOtchetData& data, const PrintOtchetOptions& options,
                   const TextMeasurer& measurer, const QDateTime& printedAt)
    : m_data(data), m_options(options), m_plan(makePlan(data, options)),
      m_writer(PageFormat::a4(QPageLayout::Landscape), measurer, printedAt)
{
    // Layouts are built from x 0 and moved to the writer's left margin once, here.
    for (TableLayout& t : m_plan.tables)
        shift(t, m_writer.left());
    // Values are keyed by row id; with duplicate ids, emplace keeps the first row.
    for (const dict::QSU& r : data.rows)
        m_values.emplace(r.UNICODSTR, &r);
}

PrintDocument Composer::run()
{
    titleAndHeading();
    auto table = m_plan.tables.begin();
    std::optional<Decimal> current;
    for (const dict::stroka* s : m_plan.rows) {
        // The layout iterator steps forward once each time the table code changes, mirroring the
        // one layout makePlan made per change. The first table starts without a step.
        if (current != s->CODTABL) {
            if (current)
                ++table;
            current = s->CODTABL;
            startTable(*table);
        }
        const auto found = m_values.find(s->UNICOD);
        const dict::QSU* values = found == m_values.end() ? nullptr : found->second;
        // With TIP1 set, rows without values are skipped; their table's heading has already been
        // placed by then.
        if (m_options.TIP1 && !values)
            continue;
        printRow(*table, *s, values);
    }
    return m_writer.finish();
}

Band Composer::band() const
{
    Band b;
    b.top = m_writer.y();
    return b;
}

void Composer::titleAndHeading()
{
    Band title = band();
    title.texts.push_back(m_writer.wrapped(m_options.LOCNAME.trimmed(), m_writer.left(),
                                           m_writer.contentWidth(), titleFont, PrintAlign::Center));
    // The title adds its wrapped height plus half a line step and adds nothing to the line
    // counter.
    title.height = title.texts.back().box.height() + LineStep / 2;
    place(title, 0);

    Band heading = band();
    heading.texts.push_back(
        m_writer.wrapped(printOtchetHeading(m_data.year, m_data.formCode, m_data.formName), m_writer.left(),
                         m_writer.contentWidth(), headingFont, PrintAlign::Center));
    const int lines = maxLines(heading);
    // The heading takes at least two line steps beyond its lines and counts lines plus 2, so a
    // one-line heading counts 3.
    heading.height = std::max((lines + 2) * LineStep, heading.texts.back().box.height() + LineStep);
    place(heading, lines + 2);
}

void Composer::startTable(const TableLayout& t)
{
    m_table = &t;
    // Past 30 counted lines, a new table starts on a fresh page; no body is passed, so the break
    // prints no column numbers.
    if (m_counter > 30)
        pageBreak(nullptr);
    // A table wider than the sheet gets a larger page, shrunk when printed.
    m_writer.widenPage(t.right - t.left);
    Band heading = band();
    const QString text = t.table.CODTABL.toPlain() + QLatin1Char(' ') + t.table.NAME.trimmed();
    heading.texts.push_back(
        m_writer.wrapped(text, m_writer.left(), m_writer.contentWidth(), tableHeadingFont, PrintAlign::Left));
    // The heading text sits half a step lower inside its band, leaving space above it within the
    // extra height.
    heading.texts.back().box.translate(0, LineStep / 2);
    const int lines = maxLines(heading);
    heading.height = std::max((lines + 2) * LineStep, heading.texts.back().box.height() + LineStep);
    place(heading, lines + 2);
    if (!t.listMode())
        tableHeader(t);
}

PrintText Composer::box(const QString& text, const Column& c, const PrintFont& f, PrintAlign a,
                        double dy) const
{
    PrintText t = m_writer.wrapped(text, c.x + Pad, c.width - 2 * Pad, f, a);
    t.box.translate(0, dy);
    return t;
}

void Composer::tableHeader(const TableLayout& t)
{
    Band header = band();
    for (int k = 0; k < t.laidOut(); ++k) {
        const Column& c = t.columns[size_t(k)];
        // Captions print whole, wrapped in their column; a cut one reads as another word.
        header.texts.push_back(box(c.caption, c, textFont, PrintAlign::Center, LineStep / 2));
    }
    const int lines = maxLines(header);
    // The caption band is one step taller than its tallest caption and is ruled above and below
    // across the laid-out width.
    header.height = (lines + 1) * LineStep;
    header.ruleLeft = t.left;
    header.ruleRight = t.right;
    header.ruleTop = header.ruleBottom = true;
    place(header, lines + 1);
    columnNumbers(t);

    // The dropped-columns note comes after the column numbers, so it sits between them and the
    // first row.
    const QString note = droppedNote(t);
    if (note.isEmpty())
        return;
    Band dropped = band();
    dropped.texts.push_back(m_writer.wrapped(note, t.left + Pad, m_writer.contentWidth() - Pad, boldFont));
    dropped.texts.back().box.translate(0, LineStep / 4);
    dropped.height = dropped.texts.back().box.height() + LineStep / 2;
    place(dropped, 1);
}

void Composer::columnNumbers(const TableLayout& t)
{
    Band numbers = band();
    for (int k = 0; k < t.laidOut(); ++k) {
        const Column& c = t.columns[size_t(k)];
        numbers.texts.push_back(box(QString::number(c.cod), c, boldFont, PrintAlign::Center, LineStep / 2));
    }
    // The numbers band is at least two steps high and always counts 2 lines, even when a number
    // wraps.
    numbers.height = std::max(2 * LineStep, (maxLines(numbers) + 1) * LineStep);
    numbers.ruleLeft = t.left;
    numbers.ruleRight = t.right;
    numbers.ruleTop = numbers.ruleBottom = true; // the top one opens a continued page
    // No body is passed, so a break caused by this band itself does not print another numbers band
    // ahead of it.
    place(numbers, 2, nullptr);
}

QString Composer::value(const TableLayout& t, const dict::QSU* values, int i) const
{
    if (!values)
        return {};
    // A row without values prints blank boxes. DATA is indexed by the data column's position i,
    // not by its cod.
    return formatPicture(values->DATA[i], t.value(i).picture);
}

void Composer::printRow(const TableLayout& t, const dict::stroka& s, const dict::QSU* values)
{
    // Past 55 counted lines the row starts a new page, and outside list mode that page repeats the
    // column numbers.
    if (m_counter > 55)
        pageBreak(&t);
    if (t.listMode())
        listRow(t, values);
    else
        detailRow(t, s, values);
}

void Composer::listRow(const TableLayout& t, const dict::QSU* values)
{
    // List mode prints all A data columns, each as a numbered line with its caption and value,
    // including those beyond the value boxes.
    for (int i = 0; i < t.table.A; ++i) {
        Band line = band();
        const QString text = QString::number(i + 1) + QStringLiteral(". ") + t.value(i).caption +
                             QStringLiteral(" -") + QLatin1Char(' ') + value(t, values, i).trimmed();
        line.texts.push_back(m_writer.wrapped(text, m_writer.left(), m_writer.contentWidth(), textFont));
        line.height = std::max(LineStep, line.texts.back().box.height());
        // Each line counts its wrapped lines; passing the table keeps the page widened after a
        // break, and no column numbers are repeated in list mode.
        place(line, maxLines(line), &t);
    }
}

void Composer::detailRow(const TableLayout& t, const dict::stroka& s, const dict::QSU* values)
{
    Band row = band();
    int lines = 1;
    for (int k = 0; k < t.table.SM; ++k) {
        const Column& c = t.columns[size_t(k)];
        // Descriptive kinds 2 and 4, the row code and the sex mark, are centred and other kinds
        // are left-aligned; data values are right-aligned.
        const PrintAlign a = (c.typegr == 2 || c.typegr == 4) ? PrintAlign::Center : PrintAlign::Left;
        row.texts.push_back(box(descriptiveText(s, c.typegr), c, textFont, a, LineStep / 2));
        lines = std::max(lines, int(row.texts.back().lines.size()));
    }
    for (int i = 0; i < t.shownValues; ++i) {
        // A value wider than its column wraps rather than losing digits.
        row.texts.push_back(
            box(value(t, values, i).trimmed(), t.value(i), textFont, PrintAlign::Right, LineStep / 2));
        lines = std::max(lines, int(row.texts.back().lines.size()));
    }
    // The row is one step taller than its longest box, counts lines plus 1, and is ruled only
    // below; the line above it comes from the row or numbers band before it.
    row.height = (lines + 1) * LineStep;
    row.ruleLeft = t.left;
    row.ruleRight = t.right;
    row.ruleBottom = true;
    place(row, lines + 1, &t);
}

void Composer::pageBreak(const TableLayout* body)
{
    m_writer.newPage();
    m_counter = 0;
    // The new page gets the same widening as the table being printed, so a wide table keeps its
    // scale across pages.
    if (m_table)
        m_writer.widenPage(m_table->right - m_table->left);
    if (body && !body->listMode())
        columnNumbers(*body);
}

void Composer::place(Band b, int lines, const TableLayout* body)
{
    // A band that does not fit breaks the page unless the page is empty, so an oversized band is
    // placed anyway instead of breaking again.
    if (!m_writer.fits(b.height) && !m_writer.pageIsEmpty())
        pageBreak(body);
    // Boxes were made at b.top, and dy moves them to the current cursor, which differs after a
    // break. For example, a band built at y 7000 and placed on a fresh page at y 500 moves by
    // -6500.
    const double dy = m_writer.y() - b.top;
    for (PrintText& t : b.texts) {
        t.box.translate(0, dy);
        m_writer.add(std::move(t));
    }
    if (b.ruleTop)
        m_writer.addRule(b.ruleLeft, b.ruleRight, m_writer.y());
    if (b.ruleBottom)
        m_writer.addRule(b.ruleLeft, b.ruleRight, m_writer.y() + b.height);
    m_writer.advance(b.height);
    // The counter grows by the band's declared lines, not its height, so the 30 and 55 limits
    // count logical lines.
    m_counter += lines;
}

} // namespace

QString printOtchetHeading(int year, Decimal formCode, const QString& formName)
{
    // For example, form 12 and the name " Отчет " give the year followed by "г.Ф12 Отчет.".
    return QString::number(year) + QStringLiteral("г.Ф") + formCode.toPlain() + QLatin1Char(' ') +
           formName.trimmed() + QLatin1Char('.');
}

PrintDocument composeOtchet(const PrintOtchetData& data, const PrintOtchetOptions& options,
                            const TextMeasurer& measurer, const QDateTime& printedAt)
{
    // A Composer is built and run once per call, so its counter, values map and current table
    // never carry over between reports.
    return Composer(data, options, measurer, printedAt).run();
}

} // namespace entry
