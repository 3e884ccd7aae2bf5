#pragma once
// The texts of the result cells and the columns of the result list.

#include "indicators/PokasTypes.h"

#include <QString>
#include <optional>
#include <vector>

namespace indicators {

// A value in a display picture ("@n7.2", "n_7.3", "@S15"): rounded on its 15-significant-
// digit form, so 1.45 in one decimal is 1.5; blanks around the text cut.
QString formatPokasNumber(double value, const QString& picture);

// The text of one cell: empty for 0; otherwise the picture, and with adaptive precision as
// many decimals as a small value needs (a series stops at four); a decimal comma and at
// most six characters after it.
QString FormatPokasValue(double value, const QString& picture, bool adaptive, bool series);

// The cell of a value, or of a fraction text recorded for it ("  12/40").
QString pokasCellText(double value, const QString* fraction, const QString& picture, bool adaptive,
                      bool series);

// Puts the text into result column n (1-based); columns outside 1..50 are not kept.
void PutQtabCell(QTAB& row, int n, const QString& text);

// Whether a cell text reads as nothing: blank, or a number equal to 0.
bool cellIsEmptyOrZero(const QString& text);
// The number a cell shows (decimal comma), or nothing for a fraction or a blank.
std::optional<double> cellValue(const QString& text);

// A column of the result list: width in list units (a quarter of an average character)
// and its heading.
struct ListColumn
{
    int width = 0;
    QString caption;
};

// The list columns of a result: "N", the name, then one per year of a series, two per
// indicator column in two-year mode (year before first), else one per indicator column.
std::vector<ListColumn> BuildQtabFormat(Breakdown breakdown, const PokasColumns& columns, int A,
                                        const std::vector<int>& seriesYears, bool twoYears, int year);
// The widths and headings of a stored list format ("9L|_FM~N~L@s10@45L|..."); nothing when
// it does not parse.
std::optional<std::vector<ListColumn>> parseListFormat(const QString& format);
// The built columns with the widths and headings of a stored format put over them, as far
// as both go.
std::vector<ListColumn> applyStoredFormat(std::vector<ListColumn> built, const QString& stored);

} // namespace indicators
