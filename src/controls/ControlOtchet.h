#pragma once
// `ControlOtchet`: the intra-form control of one report against the rules of its form.
//
// Window mode (report entry, consolidated view) shows the findings in "Список ошибок", or
// "Ошибок нет". Queue mode (batch controls) appends them to the caller's error queue and adds
// their number to the caller's count; it shows nothing, and its rule-data messages go to the
// caller's Diagnostics, so that a run over many reports shows them once.

#include "controls/ControlEngine.h"
#include "controls/ControlFiles.h"
#include "controls/ControlTexts.h"
#include "platform/PrintDocument.h"
#include "platform/PrintMeasure.h"

#include <QDateTime>
#include <vector>

class QWidget;

namespace controls {

// The fields of the caller's error entry that queue mode fills; a null deviation is left out.
template <class E> struct ErrorQueueFields
{
    QString E::*code = nullptr;
    QString E::*text = nullptr;
    int textLength = ControlTexts::TextLength; // a shorter field takes the first characters
    platform::Decimal E::*deviation = nullptr;
    platform::Decimal E::*form = nullptr;
    int codeLength = 12;
};

// Appends one entry per error, in list order, and adds the number of errors to `count`.
template <class E>
void appendErrors(const std::vector<ControlError>& errors, platform::Decimal form, std::vector<E>& queue,
                  const ErrorQueueFields<E>& fields, int& count)
{
    for (const ControlError& error : errors) {
        E entry{};
        if (fields.form)
            entry.*fields.form = form;
        if (fields.code)
            entry.*fields.code = error.KOD.left(fields.codeLength);
        if (fields.text)
            entry.*fields.text = error.S.left(fields.textLength);
        if (fields.deviation)
            entry.*fields.deviation = error.OTKL;
        queue.push_back(std::move(entry));
        ++count;
    }
}

// Queue mode with an engine over the plan the caller built once for the form.
template <class E>
void ControlOtchet(ControlEngine& engine, const ReportView& report, std::vector<E>& queue,
                   const ErrorQueueFields<E>& fields, int& count, platform::Diagnostics& diagnostics)
{
    appendErrors(engine.run(report, diagnostics), engine.plan().form(), queue, fields, count);
}

// Queue mode reading the form's rules itself. Throws platform::FileError when a rule file
// cannot be read: the caller must not take that for a clean report.
template <class E>
void ControlOtchet(platform::Decimal form, const ControlFiles& files, const ReportView& report,
                   const dict::FormTables& tables, std::vector<E>& queue, const ErrorQueueFields<E>& fields,
                   int& count, platform::Diagnostics& diagnostics)
{
    ControlEngine engine(ControlPlan(form, readControlRules(files, form), tables));
    ControlOtchet(engine, report, queue, fields, count, diagnostics);
}

// Window mode: the rule-data messages one box each (a text that comes again is not shown
// again), then "Ошибок нет" or the window "Список ошибок". Returns the number of errors; 0
// also when a rule file could not be read, which is shown as the file error it is.
int ControlOtchet(int year, platform::Decimal form, const ControlFiles& files, const ReportView& report,
                  const dict::FormTables& tables, QWidget* parent = nullptr);

// The lines of the printed list: "!!", "НЕ ВЫПОЛНЕН КОНТРОЛЬ ", then per error its code
// blank-padded to 12, a blank and the full text.
QStringList errorListBands(const std::vector<ControlError>& errors);
platform::PrintDocument composeErrorList(const std::vector<ControlError>& errors,
                                         const platform::TextMeasurer& measurer, const QDateTime& printedAt);

} // namespace controls
