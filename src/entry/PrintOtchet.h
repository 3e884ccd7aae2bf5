#pragma once
// `PrintOtchet`: prints one report of a form, or one of its tables. Asks for the print
// options ("Параметры печати"), composes the pages and shows them in the preview, from
// which the user prints them.

#include "data/Report.h"
#include "data/YearFiles.h"
#include "entry/PrintComposer.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace entry {

// The options window "Параметры печати".
class PrintOtchetWindow : public QDialog
{
    Q_OBJECT
public:
    explicit PrintOtchetWindow(const QString& title, QWidget* parent = nullptr);
    PrintOtchetOptions options() const;

private:
    QRadioButton* m_whole = nullptr;
    QRadioButton* m_table = nullptr;
    QCheckBox* m_onlyFilled = nullptr;
    QLineEdit* m_title = nullptr;
};

// The callers pass the table queue with codes and names; the counts of every table are
// read from `tabl` of the year `files` names. `listMode`, `dataColumns` and
// `descriptiveColumns` are those of the current table and stand in only when `tabl` has
// no record of it.
void PrintOtchet(const YearFiles& files, const QString& formName, platform::Decimal formCode, int year,
                 const QString& title, platform::Decimal currentTable, const dict::ReportRows& rows,
                 int listMode, int dataColumns, int descriptiveColumns, const dict::FormTables& tables,
                 QWidget* parent = nullptr);

} // namespace entry
