#pragma once
// Report records of the population-health indicators in memory, written as short texts:
//
//   MemoryPokaz m;
//   m.add("2026 32/77 @1 1=400 2=9; 2025 999/1 @1 1=1000");
//
// "<year> <form>/<row> @<region code> [u<institution>] <column>=<value> ..." for each record,
// records separated by ";". The institution defaults to the district's central hospital
// (code * 100 + 1). The year's list of form 900 holds every indicator that a calculator
// computes, the population row 34 and row 1, unless a test gives its own.

#include "indicators/CalcPokaz.h"
#include "indicators/PokazNasel.h"

#include <QStringList>
#include <QTest>
#include <map>
#include <set>

namespace pokazfixture {

using namespace indicators::nasel;

struct MemoryRecord
{
    int year = 0;
    int form = 0;
    int row = 0;
    indicators::ReportRecord record;
};

// The indicator numbers of every calculator, and 1 (a row no calculator writes) and 34.
inline std::set<int> calculatedNumbers()
{
    std::set<int> numbers{1, PopulationRow};
    for (const PokazCalculator& c : pokazCalculators())
        for (const PokazFormula& s : c.formulas)
            numbers.insert(s.number);
    for (const PokazFormula& s : pokazDopFormulas())
        numbers.insert(s.number);
    return numbers;
}

class MemoryPokaz : public PokazSource
{
public:
    MemoryPokaz()
    {
        for (int year = 2020; year <= 2030; ++year)
            setList(year, calculatedNumbers());
    }

    // The list of `year`: indicator n gets the row code 100 - n (so that the final order is
    // the reverse of the identifiers) and the name "Показатель n".
    void setList(int year, const std::set<int>& numbers)
    {
        std::vector<dict::stroka>& rows = m_rows[year];
        rows.clear();
        for (int n : numbers) {
            dict::stroka STR;
            STR.UNICOD = n;
            STR.CODFORM = platform::Decimal(IndicatorForm);
            STR.CODSTR = QString::number(100 - n);
            STR.NAME = QStringLiteral("Показатель %1").arg(n);
            rows.push_back(STR);
        }
    }
    void dropList(int year) { m_rows.erase(year); }

    MemoryPokaz& add(const QString& text)
    {
        for (const QString& one : text.split(u';', Qt::SkipEmptyParts)) {
            const QStringList parts = one.simplified().split(u' ');
            MemoryRecord r;
            r.year = parts[0].toInt();
            r.form = parts[1].section(u'/', 0, 0).toInt();
            r.row = parts[1].section(u'/', 1, 1).toInt();
            r.record.CODREG = parts[2].mid(1).toInt();
            r.record.CODUCH = r.record.CODREG * 100 + 1;
            for (const QString& p : parts.mid(3)) {
                if (p.startsWith(u'u'))
                    r.record.CODUCH = p.mid(1).toInt();
                else
                    r.record.DATA[std::size_t(p.section(u'=', 0, 0).toInt() - 1)] =
                        p.section(u'=', 1, 1).toDouble();
            }
            m_records.push_back(r);
        }
        return *this;
    }

    // As the files do, only the columns asked for carry their values.
    void readRow(int year, int form, int row, indicators::ReportColumnSet columns,
                 const std::function<void(const indicators::ReportRecord&)>& take) override
    {
        for (const MemoryRecord& r : m_records)
            if (r.year == year && r.form == form && r.row == row) {
                indicators::ReportRecord asked = r.record;
                for (int c = 0; c < indicators::ReportColumns; ++c)
                    if (!(columns >> c & 1))
                        asked.DATA[std::size_t(c)] = 0;
                take(asked);
            }
    }
    void readRegion(int year, int form, int code, const std::function<void(int, double)>& take) override
    {
        std::vector<const MemoryRecord*> of;
        for (const MemoryRecord& r : m_records)
            if (r.year == year && r.form == form && r.record.CODREG == code)
                of.push_back(&r);
        std::stable_sort(of.begin(), of.end(), [](auto* a, auto* b) { return a->row < b->row; });
        for (const MemoryRecord* r : of)
            take(r->row, r->record.DATA[0]);
    }
    std::vector<dict::stroka> rows(int year, int form, QStringList& notes) override
    {
        const auto it = m_rows.find(year);
        if (form != IndicatorForm || it == m_rows.end()) {
            notes << QStringLiteral("Нет описания строк за %1 год").arg(year);
            return {};
        }
        return it->second;
    }

private:
    std::vector<MemoryRecord> m_records;
    std::map<int, std::vector<dict::stroka>> m_rows;
};

// The list row of an indicator after a computation.
inline const QS* rowOf(const PokazRun& run, int number)
{
    for (const QS& q : run.list)
        if (q.UNICOD == number)
            return &q;
    return nullptr;
}

// A list value by its field name ("G1" .. "G6").
inline double field(const QS& q, const QString& name)
{
    const double values[] = {q.G1, q.G2, q.G3, q.G4, q.G5, q.G6};
    return values[name.mid(1).toInt() - 1];
}

} // namespace pokazfixture
