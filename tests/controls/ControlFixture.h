/*
 * Builds the form-12 data that the control tests hand to the control engine. Free helpers make
 * column, row and table rules, dictionary rows, report rows and table descriptions, each stamped
 * with form 12. Form gathers the rules, the two table descriptions and the report rows. A test
 * adds report rows through the chainable row() and then calls run(), which builds a plan and an
 * engine from the current members and returns the errors found. codes() and texts() flatten those
 * errors into string lists, in the engine's order, so they compare in one line.
 */
#pragma once
// A small form for the control tests: form 12 with table 1000 (3 descriptive columns, 4 data
// columns: absolute columns 4..7) and table 2000 (2 descriptive, 5 data: columns 3..7).
//
// Rows of 1000: 1 "1.0", 2 "1.1", 3 "1.2", 4 "2.0", 5 "2.1  " (trailing blanks), 6 "123456789";
// rows of 2000: 10 "10", 11 "11", 12 "12". Row 25 is described nowhere.

#include "controls/ControlEngine.h"

#include <QStringList>
#include <initializer_list>
#include <utility>

namespace fixture {

using platform::Decimal;

// Parses a fixture literal; Q_ASSERT is compiled out when QT_NO_DEBUG is defined, so in such
// builds a bad text is not stopped here.
inline Decimal dec(const QString& text)
{
    bool ok = false;
    const Decimal d = Decimal::parse(text, &ok);
    Q_ASSERT(ok);
    return d;
}

inline dict::stroka strokaRow(int id, int table, const QString& code)
{
    dict::stroka s;
    s.UNICOD = id;
    s.CODFORM = 12;
    s.CODTABL = table;
    s.NUMBER = id; // a unique key of its own
    s.CODSTR = code;
    return s;
}

inline dict::ContrStr rowRule(const QString& number, int column, int target, int code,
                              std::initializer_list<int> terms)
{
    dict::ContrStr r;
    r.UNICOD = dec(number);
    r.CODFORM = 12;
    r.CODGR = column;
    r.UNICODSTR = target;
    r.SNAK = code;
    // Terms fill S1 from slot 0 in the given order and keep their sign, so a negative id such as
    // -6 marks a subtracted term.
    int k = 0;
    for (int t : terms)
        r.S1[k++] = t;
    return r;
}

inline dict::ContrTab tableRule(const QString& number, int target, int column, int code,
                                std::initializer_list<std::pair<int, int>> terms)
{
    dict::ContrTab r;
    r.UNICOD = dec(number);
    r.CODFORM = 12;
    r.UNICODSTR = target;
    r.CODGR = column;
    r.SNAK = code;
    int k = 0;
    // Each pair is one term: its row id goes to US1 and its column goes to CODGRS1 at the same
    // index.
    for (auto [row, col] : terms) {
        r.US1[k] = row;
        r.CODGRS1[k++] = col;
    }
    return r;
}

inline dict::ContrGr columnRule(int number, int table, int row, int column, int code,
                                std::initializer_list<int> terms)
{
    dict::ContrGr r;
    r.UNICOD = number;
    r.CODFORM = 12;
    r.CODTABL = table;
    r.UNICODSTR = row;
    r.S = column;
    r.SNAK = code;
    int k = 0;
    for (int t : terms)
        r.S1[k++] = t;
    return r;
}

inline dict::QSU reportRow(int id, int table, const QStringList& values)
{
    dict::QSU r;
    r.UNICODSTR = id;
    r.CODTABL = table;
    for (int i = 0; i < values.size(); ++i)
        r.DATA[size_t(i)] = values[i].isEmpty() ? Decimal() : dec(values[i]);
    return r;
}

inline dict::QST formTable(int code, int sm, int a)
{
    dict::QST t;
    t.CODTABL = code;
    t.SM = sm;
    t.A = a;
    return t;
}

struct Form
{
    controls::ControlRules rules;
    // Matches the header: table 1000 has offset 3 and 4 data columns, table 2000 has offset 2 and
    // 5 data columns.
    dict::FormTables tables{formTable(1000, 3, 4), formTable(2000, 2, 5)};
    dict::ReportRows report;
    platform::Diagnostics diagnostics;

    Form()
    {
        rules.rows = {strokaRow(1, 1000, "1.0"), strokaRow(2, 1000, "1.1"),   strokaRow(3, 1000, "1.2"),
                      strokaRow(4, 1000, "2.0"), strokaRow(5, 1000, "2.1  "), strokaRow(6, 1000, "123456789"),
                      strokaRow(10, 2000, "10"), strokaRow(11, 2000, "11"),   strokaRow(12, 2000, "12")};
    }
    // Returns *this so that a test can chain several rows before run().
    Form& row(int id, int table, const QStringList& values)
    {
        report.push_back(reportRow(id, table, values));
        return *this;
    }
    std::vector<controls::ControlError> run()
    {
        // Plan and engine are rebuilt on each call, so edits to rules, tables or report between
        // runs take effect.
        controls::ControlEngine engine(controls::ControlPlan(Decimal(12), rules, tables));
        return engine.run(controls::ReportView(report), diagnostics);
    }
};

inline QStringList codes(const std::vector<controls::ControlError>& errors)
{
    QStringList list;
    for (const controls::ControlError& e : errors)
        list << e.KOD;
    return list;
}

inline QStringList texts(const std::vector<controls::ControlError>& errors)
{
    QStringList list;
    for (const controls::ControlError& e : errors)
        list << e.S;
    return list;
}

} // namespace fixture
