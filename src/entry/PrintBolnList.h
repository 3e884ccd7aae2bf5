#pragma once
// `PrintBolnList`: the printed list of the institutions that have submitted a form, sent to
// the printer directly, without a preview.

#include "entry/SubmittedList.h"
#include "platform/PrintDocument.h"
#include "platform/PrintMeasure.h"

#include <QDateTime>
#include <functional>
#include <vector>

namespace entry {

// Geometry of the list, in thousandths of an inch on a portrait A4 page.
namespace BolnListLayout {
inline constexpr double DistrictShare = 30; // the detail line's strings: district 30 characters,
inline constexpr double KindShare = 20;     // kind 20,
inline constexpr double NameShare = 45;     // institution 45; the page width is shared alike
inline constexpr double Gap = 60;           // between two columns
} // namespace BolnListLayout

// The legend of the abbreviations in the institution names, printed after the list.
QStringList bolnListLegend();

// The pages: the title ("Список ЛПУ сдавших отчет", "Форма" and the form code), the form
// name, the column headers between rules, one line per entry in list order, the legend.
platform::PrintDocument composeBolnList(const std::vector<SubmittedEntry>& entries, int formCode,
                                        const QString& formName, const platform::TextMeasurer& measurer,
                                        const QDateTime& printedAt);

// Sends composed pages to a printer; false when they could not be printed.
using PrintPages = std::function<bool(const platform::PrintDocument&)>;

// Prints the entries as they stand. An empty list: "Заявка отсутствует", nothing printed.
// Without `print` the pages go to the program's printer. Returns true when the pages were
// printed; a printer that cannot be used is told to the user.
bool PrintBolnList(const std::vector<SubmittedEntry>& entries, int formCode, const QString& formName,
                   const PrintPages& print = {});

} // namespace entry
