#pragma once
// The calculators of the population-health indicators, as data: every indicator is one formula
// (its number, the terms of its numerator and denominator, the order of its arithmetic, its
// multiplier and whether it is rounded), read by one evaluator.
//
// The per-form calculators (`CalcPokazForm304` .. `CalcPokazForm13`) write into the list, one
// year index at a time, and leave a value alone where its denominator is not above 0. The
// windowless calculator (`CalcPokazDop`) returns all five values of each of its indicators,
// 0 where a denominator is not above 0.
//
// Rates are computed in floating point in the order their formula is written and rounded to
// one decimal, half away from zero, on the value's 15-significant-digit form.

#include "indicators/PokazNasel.h"

#include <optional>
#include <vector>

namespace indicators::nasel {

// A term of a formula: a sum S(form, row, column), a population counter P(row, column) or
// the row-78 base B of form 32.
struct PokazTerm
{
    enum Kind { Sum, Population, Base };
    Kind kind = Sum;
    int form = 0;
    int row = 0;
    int column = 0;
    int earlierColumn = 0; // Y-1 and Y-2 read this column when it is set
    int sign = 1;

    int columnFor(Variant v) const { return earlierColumn && (v == Y1 || v == Y2) ? earlierColumn : column; }
};

// A sum of terms, halved when `halved` ("(H / 2)").
struct PokazExpr
{
    std::vector<PokazTerm> terms;
    bool halved = false;
};

enum class PokazOrder {
    DivideFirst,   // numerator / denominator x multiplier
    MultiplyFirst, // numerator x multiplier / denominator
    PlainSum,      // the numerator as it is, always written
    Count,         // the numerator rounded, always written
};

struct PokazFormula
{
    int number = 0;
    PokazOrder order = PokazOrder::DivideFirst;
    PokazExpr numerator;
    PokazExpr denominator;
    double multiplier = 1;
};

// A per-form calculator: its source form and its indicators in writing order. Form 32's also
// makes the base B that form 13 divides by.
struct PokazCalculator
{
    int form = 0;
    std::vector<PokazFormula> formulas;
    PokazExpr base; // empty: none
};

// What the evaluator reads: the sums of the calculator, the counters and the base.
struct PokazOperands
{
    const PokazSums& sums;
    const Population& population;
    const Values& base;
};

double evaluate(const PokazExpr& e, Variant v, const PokazOperands& in);
// The value of a formula in a variant; nothing where the rate rule writes nothing.
std::optional<double> evaluate(const PokazFormula& formula, Variant v, const PokazOperands& in);

// The calculators of 304, 124, 123, 122, 121, 303, 32 and 13 in the order they run, and the
// indicators of the windowless calculator in the order it returns them.
const std::vector<PokazCalculator>& pokazCalculators();
const std::vector<PokazFormula>& pokazDopFormulas();
const PokazCalculator& pokazCalculator(int form);

// The sums a set of formulas reads, made for year index k.
void readSums(PokazSums& sums, const std::vector<PokazFormula>& formulas, const PokazExpr& base, int k,
              const PokazRun& run, PokazSource& source, const PokasReference& reference);

// One per-form calculator for year index k (`CalcPokazForm304` is the one of
// pokazCalculator(304), and so on): its sums, the base (form 32), then its indicators into
// the list. A row missing from the list is skipped.
void CalcPokazForm(const PokazCalculator& calculator, int k, PokazRun& run, PokazSource& source,
                   const PokasReference& reference);

// The windowless calculator: one row per indicator of pokazDopFormulas(), in that order.
std::vector<QS1> CalcPokazDop(const PokazRun& run, PokazSource& source, const PokasReference& reference);

} // namespace indicators::nasel
