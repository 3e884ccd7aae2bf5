#pragma once
// The window "Полнота отчета в сравнении с предыдущим годом" of `BrowsePolnotaPrevYear`: the
// new institutions of a form and the dropped ones, the number of institutions that reported
// in each year, the help and the printout.

#include "controls/BrowsePolnotaPrevYear.h"
#include "data/Settings.h"

#include <QDialog>
#include <functional>

class QTableWidget;

namespace controls {

class BrowsePolnotaPrevYearWindow : public QDialog
{
    Q_OBJECT
public:
    using Print = std::function<void(const platform::PrintDocument&)>;
    // Without `print` the pages go straight to the program's printer.
    BrowsePolnotaPrevYearWindow(const dict::Settings& settings, PolnotaPrevYear lists, Print print = {},
                                QWidget* parent = nullptr);

    const PolnotaPrevYear& lists() const { return m_lists; }
    QTableWidget* list(int n) const { return n == 1 ? m_new : m_dropped; } // `?BROWSE:1`, `?BROWSE:2`

public Q_SLOTS:
    void print(); // `?PRNT1`
    void help();  // `?HELP1`

private:
    void buildWindow();

    dict::Settings m_settings;
    PolnotaPrevYear m_lists;
    Print m_print;
    QTableWidget* m_new = nullptr;
    QTableWidget* m_dropped = nullptr;
};

} // namespace controls

// `BrowsePolnotaPrevYear` for the form `form` of `year`, modal to the window of `parent`.
void BrowsePolnotaPrevYear(const dict::Settings& settings, int year, const QString& formName, int form,
                           QWidget* parent = nullptr);
