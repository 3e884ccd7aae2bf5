#pragma once
// `CheckContrMF`, the inter-form controls of the new rule set, and the printout of the
// failures of both rule sets. The evaluation is CheckContrMFEval.h's.

#include "controls/CheckContrMFEval.h"
#include "platform/PrintDocument.h"
#include "platform/PrintMeasure.h"

#include <QDateTime>
#include <QString>

class QWidget;
namespace dict {
struct Settings;
}

namespace controls {
namespace contrmf {

// Both rule sets refuse the years before this with "Только с 2012 года".
inline constexpr int FirstYear = 2012;
bool refuseYear(int year); // shows the message; true when the year is refused

// "Контроли не найдены." and the number of list records read.
QString noControlsText(int read);

// The printout: a first band with the formula of the list's current row (the old rule set
// marks it "!!"), the new set's column header, then per failure its control number (new set),
// name, sum and computation.
platform::PrintDocument composeFailures(const QString& formula, const std::vector<QS11>& failures,
                                        RuleSet set, const platform::TextMeasurer& measurer,
                                        const QDateTime& printedAt);

} // namespace contrmf

// The procedure, modal to the frame: `mode` 1 lists the inter-form controls proper ("Формы..."),
// 0 all the others, under the caption "Дополнительные внутриформенные контроли". The first
// argument is not used.
void CheckContrMF(const dict::Settings& settings, int year, int unused, int mode, QWidget* parent = nullptr);

} // namespace controls
