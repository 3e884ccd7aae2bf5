// Building the plan of one form: the rules resolved against the form's tables and rows.

#include "controls/CompareCode.h"
#include "controls/ControlPlanData.h"
#include "controls/ControlTexts.h"
#include "platform/FieldText.h"

#include <algorithm>

namespace controls {

using platform::Decimal;
using Data = ControlPlan::Data;

namespace {

// Upper bound for a resolved position in column-rule terms and inter-table terms. A position above
// it faults the rule even when the table declares more columns.
constexpr int MaxPosition = 30; // value positions of a stored row

QString num(int value)
{
    return QString::number(value);
}

// Pointers into `rules` in their input order, so they are valid only while that vector is
// unchanged. The callers' stable sorts keep this order among equal keys.
template <class Rule> std::vector<const Rule*> ofForm(const std::vector<Rule>& rules, Decimal form)
{
    std::vector<const Rule*> list;
    for (const Rule& rule : rules)
        if (rule.CODFORM == form)
            list.push_back(&rule);
    return list;
}

// Terms end at the first zero: {5, -7, 0, 9} counts 2, and the 9 is never read.
template <class T, size_t N> int termCount(const T (&terms)[N])
{
    int n = 0;
    while (n < int(N) && terms[n] != 0)
        ++n;
    return n;
}

// When two entries share a table code, both are kept in `tables`, but `tableIndex`, and so every
// lookup, finds only the first.
void buildTables(Data& data, const dict::FormTables& tables)
{
    for (const dict::QST& t : tables) {
        if (!data.tableIndex.contains(t.CODTABL.raw()))
            data.tableIndex.insert(t.CODTABL.raw(), int(data.tables.size()));
        data.tables.push_back({t.CODTABL, t.SM, t.A});
    }
    // The row-rule errors are listed by table and column.
    std::vector<Data::Table*> first;
    // The pointers are taken only after every push_back, so no reallocation can move them. Each
    // distinct code gets a run of list places in code order. Codes 2000 with 3 columns and 1000
    // with 4 give 1000 places 0..3, 2000 places 4..6 and listPlaces 7. A negative column count
    // takes no places.
    for (const int i : data.tableIndex)
        first.push_back(&data.tables[size_t(i)]);
    std::sort(first.begin(), first.end(), [](auto a, auto b) { return a->code < b->code; });
    for (Data::Table* t : first) {
        t->listFrom = data.listPlaces;
        data.listPlaces += std::max(t->columns, 0);
    }
}

// Only rows of this form are kept, and of several rows with one id the first wins.
void buildRows(Data& data, const std::vector<dict::stroka>& rows)
{
    for (const dict::stroka& r : rows)
        if (r.CODFORM == data.form && !data.rows.contains(r.UNICOD))
            data.rows.insert(r.UNICOD, {r.CODTABL, r.CODSTR, platform::cutRight(r.CODSTR)});
}

// Number, code and target row of a row or inter-table rule.
template <class Plan, class Rec>
void describeTarget(Plan& r, const Rec& rec, const Data::Row& target, QString (*code)(const QString&))
{
    // The target's code keeps at most its first five characters, with trailing blanks cut.
    r.number = rec.UNICOD.toPlain();
    r.code = code(r.number);
    r.snak = rec.SNAK;
    r.table = target.table;
    r.targetRow = rec.UNICODSTR;
    r.targetCode = ControlTexts::targetRowCode(target.code);
}

// Positions and terms of one row rule whose target row is described.
Data::RowRule rowRule(Data& data, const dict::ContrStr& rec, const Data::Row& target)
{
    Data::RowRule r;
    describeTarget(r, rec, target, ControlTexts::rowRuleCode);
    const Data::Table* table = data.table(target.table);
    // A rule whose table is not described keeps its message and no positions: first stays 1 and
    // last stays 0.
    if (!table) {
        r.messages << data.missingTable(target.table);
        return r;
    }
    r.offset = table->offset;
    r.listFrom = table->listFrom;
    // CODGR is an absolute column, and minus the table offset it becomes a position: offset 3 and
    // CODGR 5 give position 2. When the position is out of range the message is added and the
    // position is still stored.
    if (rec.CODGR != 0) {
        const int p = rec.CODGR - table->offset;
        if (p < 1 || p > table->columns)
            r.messages << QStringLiteral("ИСПРАВТЕ КОНТРОЛЬ ") + r.number + QStringLiteral(" в таблице ") +
                              num(table->columns) + QStringLiteral("граф в контроле") + num(p);
        r.first = r.last = p;
    } else {
        r.first = 1;
        r.last = table->columns;
    }
    std::vector<ControlTexts::Term> listed;
    // The rule's terms are the slice [termBegin, termEnd) of the shared `rowTerms`, each kept
    // signed. Only terms whose row is described reach the text.
    r.termBegin = int(data.rowTerms.size());
    for (int k = 0, n = termCount(rec.S1); k < n; ++k) {
        const int term = rec.S1[k];
        data.rowTerms.push_back(term);
        if (const Data::Row* row = data.row(term < 0 ? -term : term))
            listed.push_back({term < 0, platform::cutRight(row->code), {}, 0});
    }
    r.termEnd = int(data.rowTerms.size());
    // Code NotFilled separates the listed terms with commas instead of signs.
    r.text = ControlTexts::rowRuleParts(r.table, r.targetCode, r.snak,
                                        ControlTexts::rowTerms(listed, r.snak == CompareCode::NotFilled));
    return r;
}

void buildRowRules(Data& data, const std::vector<dict::ContrStr>& rules)
{
    auto list = ofForm(rules, data.form);
    // Sorted by target row id, stable so that rules of one row keep their input order. A rule
    // whose target row is not in `stroka` is dropped.
    std::stable_sort(list.begin(), list.end(), [](auto a, auto b) { return a->UNICODSTR < b->UNICODSTR; });
    for (const dict::ContrStr* rec : list)
        if (const Data::Row* target = data.row(rec->UNICODSTR)) // an undescribed row: skipped quietly
            data.rowRules.push_back(rowRule(data, *rec, *target));
}

// Every term is kept, described or not; an undescribed one keeps position 0 and no table. A term
// is placed against its own row's table, not the rule's. A faulty place adds its message to
// `faults`, and `fault` holds that entry's index.
void tableTerms(const Data& data, const dict::ContrTab& rec, Data::TableRule& r)
{
    std::vector<ControlTexts::Term> listed;
    for (int k = 0, n = termCount(rec.US1); k < n; ++k) {
        Data::TableTerm t;
        t.signedRow = rec.US1[k];
        t.row = t.signedRow < 0 ? -t.signedRow : t.signedRow;
        t.negative = t.signedRow < 0;
        t.column = rec.CODGRS1[k];
        if (const Data::Row* row = data.row(t.row)) {
            t.described = true;
            t.table = row->table;
            const Data::Place place = data.place(row->table, t.column, r.number);
            t.position = place.position;
            if (!place.fault.isEmpty()) {
                t.fault = int(r.faults.size());
                r.faults << place.fault;
            }
            listed.push_back({t.negative, platform::cutRight(row->code), row->table, t.column});
        }
        r.terms.push_back(std::move(t));
    }
    r.termsText = ControlTexts::tableTerms(listed);
}

Data::TableRule tableRule(const Data& data, const dict::ContrTab& rec, const Data::Row& target)
{
    Data::TableRule r;
    describeTarget(r, rec, target, ControlTexts::tableRuleCode);
    r.column = rec.CODGR;
    const Data::Table* table = data.table(target.table);
    if (!table) {
        r.messages << data.missingTable(target.table);
        return r;
    }
    // Offset 2 and CODGR 4 give position 2. Outside the table's columns the rule keeps its message
    // and resolves no terms.
    r.position = rec.CODGR - table->offset;
    if (r.position < 1 || r.position > table->columns) {
        r.messages << QStringLiteral("ИСПРАВТЕ КОНТРОЛЬ..") + r.number + QStringLiteral(" в таблице ") +
                          num(table->columns) + QStringLiteral("граф в контроле") + num(r.position);
        return r;
    }
    tableTerms(data, rec, r);
    return r;
}

void buildTableRules(Data& data, const std::vector<dict::ContrTab>& rules)
{
    // Same order and dropping as the row rules.
    auto list = ofForm(rules, data.form);
    std::stable_sort(list.begin(), list.end(), [](auto a, auto b) { return a->UNICODSTR < b->UNICODSTR; });
    for (const dict::ContrTab* rec : list)
        if (const Data::Row* target = data.row(rec->UNICODSTR))
            data.tableRules.push_back(tableRule(data, *rec, *target));
}

// The rule's row decides its table; the list keeps what it had to correct.
void attachRow(Data& data, Data::ColumnRule& r)
{
    // A missing row goes to the list-wide messages and leaves the rule's own table. A row of
    // another table overrides the rule's table, with a message.
    const Data::Row* row = data.row(r.rowId);
    if (!row) {
        data.columnMessages << QStringLiteral("Исправте код строки в графовом контроле ") + r.number;
        return;
    }
    if (r.table != row->table) {
        data.columnMessages << QStringLiteral("Исправьте графовый контроль") + r.number +
                                   QStringLiteral(" код таблицы") + r.table.toPlain();
        r.table = row->table;
    }
}

// Positions against the offset of the rule's table; a column outside a row makes the rule unusable.
void placeColumns(const Data& data, const dict::ContrGr& rec, Data::ColumnRule& r)
{
    // Without a described table the rule keeps position 0, no term positions and no fault.
    const Data::Table* table = data.table(r.table);
    if (!table)
        return; // rows of that table are never checked
    const auto inRow = [](int p) { return p >= 1 && p <= MaxPosition; };
    // Offset 2, column 5 and terms {6, -7} give position 3 and positions {4, -5}. Any one of them
    // outside 1..MaxPosition faults the whole rule.
    r.position = r.column - table->offset;
    bool good = inRow(r.position);
    for (int k = 0, n = termCount(rec.S1); k < n; ++k) {
        const int term = rec.S1[k];
        const int q = (term < 0 ? -term : term) - table->offset;
        good = good && inRow(q);
        r.positions.push_back(term < 0 ? -q : q);
    }
    if (!good)
        r.fault = QStringLiteral("Исправьте номер графы в графовом контроле") + r.number;
}

Data::ColumnRule columnRule(Data& data, const dict::ContrGr& rec)
{
    Data::ColumnRule r;
    r.number = num(rec.UNICOD);
    r.code = ControlTexts::columnRuleCode(rec.UNICOD);
    r.snak = rec.SNAK;
    r.table = rec.CODTABL;
    r.rowId = rec.UNICODSTR;
    r.column = rec.S;
    // A zero row id marks a rule for every row, so no row is looked up.
    if (r.rowId != 0)
        attachRow(data, r);
    placeColumns(data, rec, r);
    // The text names the terms' absolute columns, not their positions.
    r.text = ControlTexts::columnRuleParts(
        r.column, r.snak, ControlTexts::columnTerms(std::vector<int>(rec.S1, rec.S1 + termCount(rec.S1))));
    return r;
}

// The terms of a rule without a fault, every position inside the row, appended to the plan's.
Data::ColumnSum columnSum(Data& data, const Data::ColumnRule& r)
{
    // A rule with a fault, or with position 0 from a missing table, gets an empty range. Added
    // terms come first, then subtracted ones, each made zero-based. Positions {4, -5, 2} append 3,
    // 1, then 4, so begin..middle holds 3, 1 and middle..end holds 4.
    const bool plain = r.fault.isEmpty() && r.position >= 1;
    Data::ColumnSum s{plain, r.snak, r.position, int(data.columnTerms.size()), 0, 0};
    for (const int q : r.positions)
        if (plain && q > 0)
            data.columnTerms.push_back(q - 1);
    s.middle = int(data.columnTerms.size());
    for (const int q : r.positions)
        if (plain && q < 0)
            data.columnTerms.push_back(-q - 1);
    s.end = int(data.columnTerms.size());
    return s;
}

void buildColumnRules(Data& data, const std::vector<dict::ContrGr>& rules)
{
    auto list = ofForm(rules, data.form);
    // Rules with a negative table code are dropped.
    list.erase(std::remove_if(list.begin(), list.end(), [](auto r) { return r->CODTABL < Decimal(); }),
               list.end());
    // The key order (form, table, row id), then by table: the row ids stay in key order.
    std::stable_sort(list.begin(), list.end(), [](auto a, auto b) {
        return a->CODTABL != b->CODTABL ? a->CODTABL < b->CODTABL : a->UNICODSTR < b->UNICODSTR;
    });
    for (const dict::ContrGr* rec : list) {
        Data::ColumnRule r = columnRule(data, *rec);
        // Both `columnRules` and `columnSums` get exactly one entry per pass, so this index serves
        // both.
        const int index = int(data.columnRules.size());
        // Rules are grouped by the table as attachRow may have corrected it. A rule with a
        // negative row id is still stored and summed, but never grouped.
        Data::ColumnGroup& group = data.columnGroups[r.table.raw()];
        if (r.rowId == 0)
            group.everyRow.push_back(index);
        else if (r.rowId > 0) // a negative row id never applies
            group.byRow[r.rowId].push_back(index);
        data.columnSums.push_back(columnSum(data, r));
        data.columnRules.push_back(std::move(r));
    }
}

} // namespace

// A missing table gives position 0 and a fault naming the last listed table and the wanted one.
// Otherwise the position is column minus offset. With offset 10, column 12 gives position 2, while
// column 9 gives -1 with the "<=0" fault. A position above the table's columns or MaxPosition is a
// fault too.
Data::Place Data::place(Decimal table, int column, const QString& number) const
{
    const Table* t = this->table(table);
    if (!t)
        return {0, missingTableTerm(table)};
    const int q = column - t->offset;
    const QString head = QStringLiteral("ИСПРАВТЕ межтабл.КОНТРОЛЬ !!!");
    const QString where = number + QLatin1Char('|') + table.toPlain() + QStringLiteral(" CodGr") +
                          num(column) + QStringLiteral("-Sm") + num(t->offset);
    if (q < 1)
        return {q, head + where + QStringLiteral("<=0")};
    if (q > t->columns || q > MaxPosition)
        return {q, QStringLiteral("ИСПРАВТЕ межтабл. КОНТРОЛЬ !!!") + where + QLatin1Char('>') +
                       num(t->columns)};
    return {q, {}};
}

QString Data::missingTable(Decimal table) const
{
    return QStringLiteral("Выполните исправление формы f") + form.toPlain() +
           QStringLiteral("в настройках/восстановление ключей. t") + table.toPlain();
}

QString Data::missingTableTerm(Decimal table) const
{
    // With no tables the text starts with the blank.
    const QString last = tables.empty() ? QString() : tables.back().code.toPlain();
    return last + QLatin1Char(' ') + table.toPlain();
}

ControlPlan::ControlPlan(Decimal form, const ControlRules& rules, const dict::FormTables& tables)
{
    // Tables are built first because every rule resolves against them. The rules append to their
    // shared term vectors, and `d` is set only once everything is built.
    auto data = std::make_shared<Data>();
    data->form = form;
    buildTables(*data, tables);
    buildRows(*data, rules.rows);
    buildRowRules(*data, rules.rowRules);
    buildTableRules(*data, rules.tableRules);
    buildColumnRules(*data, rules.columnRules);
    d = std::move(data);
}

ControlPlan::~ControlPlan() = default;
ControlPlan::ControlPlan(const ControlPlan&) = default;
ControlPlan& ControlPlan::operator=(const ControlPlan&) = default;

Decimal ControlPlan::form() const
{
    return d->form;
}

// The counts include rules that carry messages or a fault. Rules dropped for an undescribed target
// row are not counted.
int ControlPlan::rowRuleCount() const
{
    return int(d->rowRules.size());
}

int ControlPlan::tableRuleCount() const
{
    return int(d->tableRules.size());
}

int ControlPlan::columnRuleCount() const
{
    return int(d->columnRules.size());
}

} // namespace controls
