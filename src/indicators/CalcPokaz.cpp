/*
 * Describes the population-health indicators as data and evaluates them. Small builders (S, P, B,
 * minus, sum, half, rate, scaled, plainSum, count) assemble the formulas; makeCalculators and
 * makeDopFormulas build the two tables once, kept in function-local statics. Before a calculator
 * runs, readSums gathers every (form, row) its formulas touch, with their columns, and has
 * PokazSums read them for the year index. The evaluator then walks each formula's terms per
 * variant. CalcPokazForm writes into the run's rows and, for form 32, sets base78 before its
 * formulas so those dividing by B see it; CalcPokazDop returns one row per formula.
 */
#include "indicators/CalcPokaz.h"

#include "platform/Decimal.h"

#include <array>
#include <set>
#include <stdexcept>

namespace indicators::nasel {

namespace {

// With earlierColumn left at 0, every variant reads `column`; a non-zero value sends Y1 and Y2 to
// that column instead.
PokazTerm S(int form, int row, int column, int earlierColumn = 0)
{
    return {PokazTerm::Sum, form, row, column, earlierColumn, 1};
}
// Form stays 0 because population terms are read from run.population, never from a report form,
// and readSums skips them.
PokazTerm P(int row, int column)
{
    return {PokazTerm::Population, 0, row, column, 0, 1};
}
PokazTerm B()
{
    return {PokazTerm::Base, 0, 0, 0, 0, 1};
}
// Takes a copy, so the term passed in keeps its sign; evaluate subtracts a term whose sign is
// negative.
PokazTerm minus(PokazTerm t)
{
    t.sign = -1;
    return t;
}
PokazExpr sum(std::vector<PokazTerm> terms)
{
    return {std::move(terms), false};
}
// The flag halves the finished sum, not each term: half({a, b, c}) is (a + b + c) / 2.
PokazExpr half(std::vector<PokazTerm> terms)
{
    return {std::move(terms), true};
}

// numerator / denominator x multiplier
PokazFormula rate(int number, PokazExpr numerator, PokazExpr denominator, double multiplier = 1)
{
    return {number, PokazOrder::DivideFirst, std::move(numerator), std::move(denominator), multiplier};
}
// numerator x multiplier / denominator
PokazFormula scaled(int number, PokazExpr numerator, double multiplier, PokazExpr denominator)
{
    return {number, PokazOrder::MultiplyFirst, std::move(numerator), std::move(denominator), multiplier};
}
PokazFormula plainSum(int number, PokazExpr numerator)
{
    // The denominator is left empty; evaluate returns before reading it, and readSums adds no
    // cells for it.
    return {number, PokazOrder::PlainSum, std::move(numerator), {}, 1};
}
PokazFormula count(int number, PokazExpr numerator)
{
    return {number, PokazOrder::Count, std::move(numerator), {}, 1};
}

PokazExpr one(PokazTerm t)
{
    return sum({t});
}

// Forms 124, 123, 122 and 121 differ by their indicator numbers, columns and the population
// column of their age group (rows 1 and 2 of the population).
PokazCalculator ageForm(int form, std::array<int, 3> numbers, std::array<int, 3> columns, int population)
{
    // For example, ageForm(122, {50, 54, 58}, {1, 3, 5}, 3) gives 50 = S(122,1,1) / P(1,3) ×
    // 100000, 54 = S(122,1,3) / P(1,3) × 100000 and 58 = S(122,1,5) / P(2,3) × 1000.
    return {form,
            {rate(numbers[0], one(S(form, 1, columns[0])), one(P(1, population)), 100000),
             rate(numbers[1], one(S(form, 1, columns[1])), one(P(1, population)), 100000),
             rate(numbers[2], one(S(form, 1, columns[2])), one(P(2, population)), 1000)},
            {}};
}

std::vector<PokazCalculator> makeCalculators()
{
    // The per-form H takes column 10 of row 175; the windowless calculator's takes column 9.
    const PokazExpr h304 = half({S(304, 175, 3), S(304, 175, 7), S(304, 175, 10)});
    // The denominator shared by indicators 65, 66 and 67 of form 32.
    const PokazExpr d32 = sum({S(32, 77, 4), S(32, 77, 6)});
    // 41 and 42 read column 6 of row 268 for Y, the region and the districts, column 5 before.
    const std::vector<PokazTerm> p41 = {S(303, 268, 1), S(303, 268, 6, 5), S(303, 356, 1), S(303, 389, 1)};
    // Indicator 42 reads every cell of 41 and adds row 355, column 2 of form 303.
    std::vector<PokazTerm> p42 = p41;
    p42.push_back(S(303, 355, 2));

    std::vector<PokazCalculator> all;
    // For indicator 46 the multiplication comes first: with columns 3, 7 and 10 of row 175 at 100,
    // 40 and 60, h304 is (100 + 40 + 60) / 2 = 100, and 46 is 60 × 100 / 100 = 60.0.
    all.push_back({304,
                   {plainSum(35, one(S(304, 175, 1))), rate(36, one(S(304, 175, 1)), one(P(2, 1)), 10000),
                    rate(43, one(S(304, 175, 12)), one(S(304, 175, 2))), rate(44, h304, one(S(304, 175, 2))),
                    rate(45, one(S(304, 175, 12)), h304), scaled(46, one(S(304, 175, 10)), 100, h304),
                    rate(47, one(S(304, 175, 3)), one(P(1, 1)), 100)},
                   {}});
    // Form 122 reads columns 1, 3 and 5 where the others read 1, 2 and 3.
    all.push_back(ageForm(124, {48, 52, 56}, {1, 2, 3}, 1));
    all.push_back(ageForm(123, {49, 53, 57}, {1, 2, 3}, 4));
    all.push_back(ageForm(122, {50, 54, 58}, {1, 3, 5}, 3));
    all.push_back(ageForm(121, {51, 55, 59}, {1, 2, 3}, 2));
    all.push_back({303,
                   {rate(41, sum(p41), one(P(1, 1))), rate(42, sum(p42), one(P(1, 1))),
                    scaled(60, one(S(303, 368, 2)), 100, one(S(303, 368, 1))),
                    scaled(61, one(S(303, 369, 2)), 100, one(S(303, 369, 1))),
                    scaled(62, one(S(303, 370, 2)), 100, one(S(303, 370, 1))),
                    scaled(63, one(S(303, 371, 2)), 100, one(S(303, 371, 1))),
                    scaled(75, one(S(303, 384, 1)), 100, one(S(303, 380, 1))),
                    scaled(76, one(S(303, 384, 2)), 100, one(S(303, 380, 2))),
                    scaled(77, one(S(303, 384, 3)), 100, one(S(303, 380, 3)))},
                   {}});
    // Form 32's base is the sum of columns 1, 3 and 5 of row 78. It is stored in base78 before
    // indicators 68 to 70 run, and form 13, which runs after 32, divides by the same stored value.
    all.push_back(
        {32,
         {scaled(64, one(S(32, 77, 2)), 100, one(S(32, 77, 1))), scaled(65, one(S(32, 77, 5)), 100, d32),
          scaled(66, one(S(32, 76, 1)), 100, d32), scaled(67, one(S(32, 2, 1)), 100, d32),
          scaled(72, one(S(32, 34, 1)), 100, sum({S(32, 34, 1), S(32, 31, 1)})),
          scaled(73, one(S(32, 56, 1)), 1000, one(S(32, 31, 1))),
          scaled(74, one(S(32, 34, 1)), 1000, one(S(32, 31, 1))),
          scaled(68, one(S(32, 13, 1)), 10000, one(B())), scaled(69, one(S(32, 15, 1)), 10000, one(B())),
          scaled(70, one(S(32, 23, 1)), 10000, one(B()))},
         sum({S(32, 78, 1), S(32, 78, 3), S(32, 78, 5)})});
    // B of form 32 of the same year index, region or districts.
    all.push_back({13, {scaled(71, one(S(13, 1, 1)), 100, one(B()))}, {}});
    return all;
}

std::vector<PokazFormula> makeDopFormulas()
{
    // The windowless H reads column 9 of row 175, where form 304's own H reads column 10.
    const PokazExpr h = half({S(304, 175, 3), S(304, 175, 7), S(304, 175, 9)});
    const PokazExpr d303 = one(S(303, 268, 1));
    return {
        rate(39, one(S(302, 1, 5)), one(S(302, 1, 1)), 100),
        rate(40, one(S(302, 233, 5)), one(S(302, 233, 1)), 100),
        rate(37, one(S(17, 1, 1)), one(P(2, 1)), 10000),
        rate(38, one(S(17, 94, 1)), one(P(2, 1)), 10000),
        rate(95, one(S(13, 1, 1)), one(P(1, 9)), 1000),
        count(78, sum({S(57, 1, 21), S(57, 2, 21)})),
        scaled(79, sum({S(57, 1, 21), S(57, 2, 21)}), 1000, one(P(1, 1))),
        scaled(80, sum({S(57, 1, 12), S(57, 2, 12)}), 1000, one(P(1, 4))),
        rate(82, one(S(121, 84, 1)), one(P(1, 2)), 1000),
        rate(81, one(S(122, 84, 1)), one(P(1, 3)), 1000),
        scaled(83, one(S(40, 7, 1)), 1000, one(P(1, 1))),
        // The sums of form 305 (no indicator of their own), D303 and H serve the rows below.
        scaled(84, one(S(305, 6, 1)), 100, d303),
        rate(85, sum({S(305, 5, 1), minus(S(305, 6, 1))}), h),
        scaled(86, one(S(306, 94, 3)), 100, d303),
        rate(87, sum({S(306, 26, 1), minus(S(306, 94, 3))}), h),
        scaled(88, one(S(306, 49, 1)), 100, d303),
        rate(89, sum({S(306, 48, 1), minus(S(306, 49, 1))}), h),
        scaled(90, one(S(306, 55, 1)), 100, d303),
        rate(91, sum({S(306, 54, 1), minus(S(306, 55, 1))}), h),
    };
}

// Only sums are read from report files; population and base terms come from the run. The earlier
// column is added too, so Y1 and Y2 find their cell. The set stores each column of a (form, row)
// once however many formulas name it.
void addCells(std::map<std::pair<int, int>, std::set<int>>& cells, const PokazExpr& e)
{
    for (const PokazTerm& t : e.terms) {
        if (t.kind != PokazTerm::Sum)
            continue;
        auto& columns = cells[{t.form, t.row}];
        columns.insert(t.column);
        if (t.earlierColumn)
            columns.insert(t.earlierColumn);
    }
}

} // namespace

// Signs apply term by term and halving comes last: sum({S(305,5,1), minus(S(305,6,1))}) with 50
// and 20 gives 30.
double evaluate(const PokazExpr& e, Variant v, const PokazOperands& in)
{
    double total = 0;
    for (const PokazTerm& t : e.terms) {
        double x = 0;
        switch (t.kind) {
        case PokazTerm::Sum:
            // columnFor sends Y1 and Y2 to the earlier column when one is set.
            x = in.sums.S(t.form, t.row, t.columnFor(v), v);
            break;
        case PokazTerm::Population:
            x = in.population.P(t.row, t.column, v);
            break;
        case PokazTerm::Base:
            x = in.base[v];
            break;
        }
        total = t.sign < 0 ? total - x : total + x;
    }
    return e.halved ? total / 2 : total;
}

// PlainSum is returned unrounded and Count rounded to one decimal; neither can give nothing. Rates
// need a denominator above 0; the negated test also rejects NaN. The order decides the
// floating-point result: rate(36, …, 10000) with n = 5 and d = 20000 gives 5 / 20000 × 10000 =
// 2.5.
std::optional<double> evaluate(const PokazFormula& formula, Variant v, const PokazOperands& in)
{
    const double n = evaluate(formula.numerator, v, in);
    if (formula.order == PokazOrder::PlainSum)
        return n;
    if (formula.order == PokazOrder::Count)
        return platform::roundDouble(n, 1);
    const double d = evaluate(formula.denominator, v, in);
    if (!(d > 0))
        return std::nullopt;
    const double r =
        formula.order == PokazOrder::DivideFirst ? n / d * formula.multiplier : n * formula.multiplier / d;
    return platform::roundDouble(r, 1);
}

const std::vector<PokazCalculator>& pokazCalculators()
{
    // Built on the first call; the language guarantees a function-local static is initialised once
    // even when threads race to the first call.
    static const std::vector<PokazCalculator> all = makeCalculators();
    return all;
}

const std::vector<PokazFormula>& pokazDopFormulas()
{
    static const std::vector<PokazFormula> all = makeDopFormulas();
    return all;
}

// A linear search over the eight calculators; an unknown form throws std::invalid_argument instead
// of returning a default.
const PokazCalculator& pokazCalculator(int form)
{
    for (const PokazCalculator& c : pokazCalculators())
        if (c.form == form)
            return c;
    throw std::invalid_argument("no population-health calculator of form " + std::to_string(form));
}

void readSums(PokazSums& sums, const std::vector<PokazFormula>& formulas, const PokazExpr& base, int k,
              const PokazRun& run, PokazSource& source, const PokasReference& reference)
{
    // Grouping by (form, row) lets each report row be read once per year index with all the
    // columns any formula needs from it.
    std::map<std::pair<int, int>, std::set<int>> cells;
    for (const PokazFormula& s : formulas) {
        addCells(cells, s.numerator);
        addCells(cells, s.denominator);
    }
    addCells(cells, base);
    for (const auto& [formRow, columns] : cells)
        sums.read(formRow.first, formRow.second, {columns.begin(), columns.end()}, k, run.yearOf(k),
                  run.territory, source, reference);
}

void CalcPokazForm(const PokazCalculator& calculator, int k, PokazRun& run, PokazSource& source,
                   const PokasReference& reference)
{
    PokazSums sums;
    readSums(sums, calculator.formulas, calculator.base, k, run, source, reference);
    const PokazOperands in{sums, run.population, run.base78};
    // Only a calculator with a base (form 32) writes base78, and it does so for every variant
    // before any of its formulas runs.
    if (!calculator.base.terms.empty())
        for (Variant v : variantsOf(k))
            run.base78[v] = evaluate(calculator.base, v, in);
    for (const PokazFormula& formula : calculator.formulas) {
        QS* row = run.find(formula.number);
        if (!row)
            continue; // only this indicator is missing from the year's list
        for (Variant v : variantsOf(k))
            if (const std::optional<double> x = evaluate(formula, v, in))
                row->value(v) = *x;
    }
}

std::vector<QS1> CalcPokazDop(const PokazRun& run, PokazSource& source, const PokasReference& reference)
{
    PokazSums sums;
    // All three year indexes are read into one set of sums, with an empty base, before any formula
    // is evaluated.
    for (int k = 1; k <= 3; ++k)
        readSums(sums, pokazDopFormulas(), {}, k, run, source, reference);
    const PokazOperands in{sums, run.population, run.base78};
    std::vector<QS1> out;
    for (const PokazFormula& formula : pokazDopFormulas()) {
        // A rate whose denominator is not above 0 becomes 0 here.
        const auto at = [&](Variant v) { return evaluate(formula, v, in).value_or(0); };
        // The five values go in the order Y2, Y1, Y, Region, Districts.
        out.push_back({formula.number, at(Y2), at(Y1), at(Y), at(Region), at(Districts)});
    }
    return out;
}

} // namespace indicators::nasel
