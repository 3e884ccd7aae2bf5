#pragma once
// What the graph of a dynamic series draws: the values as the cells show them, the range
// from 0, and which rows are drawn.

#include "indicators/PokasRun.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace indicators {

struct PokasGraph
{
    double minimum = 0; // over every row and year, starting from 0
    double maximum = 0;
    QStringList years; // along the axis, at most 20
    // Per result row, per year: the value the cell shows, or nothing (blank, fraction).
    std::vector<std::vector<std::optional<double>>> values;
    std::vector<QStringList> texts; // the cell texts, for the labels at the points

    bool isEmpty() const { return minimum == 0 && maximum == 0; }
    // With a negative value only the current row is drawn.
    bool drawsOtherRows() const { return minimum >= 0; }
};

PokasGraph graphOf(const PokasResult& result);

} // namespace indicators
