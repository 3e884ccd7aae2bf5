#pragma once
// `CheckOtchetContrMF`, the inter-form controls of the rule set before 2017: the control list
// built once when the window opens, the run on a worker thread, the result window after every
// run. The window stands beside the frame; the evaluation is CheckContrMFEval.h's.

class QWidget;
namespace dict {
struct Settings;
}

namespace controls {

// The window for the working year `year`, not yet shown, deleted when it closes; nullptr
// after "Только с 2012 года".
QWidget* CheckOtchetContrMF(const dict::Settings& settings, int year);

} // namespace controls
