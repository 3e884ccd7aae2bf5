#pragma once
// "Список показателей": the indicator list with the breakdown, the year options and the
// batch switches; "Ok" starts a run (indicators/PokasRun.h).

#include "data/Settings.h"
#include "indicators/PokasRun.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace indicators {

class ViewPokasWindow : public QDialog
{
    Q_OBJECT
public:
    ViewPokasWindow(const dict::Settings& settings, PokasStore& store, const PokasReference& reference,
                    PokasContext context, QWidget* parent = nullptr);

    const std::vector<QST>& entries() const { return m_list; }
    int currentIndex() const;
    void setCurrentIndex(int row);
    Breakdown breakdown() const;
    void setBreakdown(Breakdown b);
    PokasRunOptions options() const;
    // The window's own hooks, which tests may replace.
    PokasRunHooks& hooks() { return m_hooks; }

public Q_SLOTS:
    void runCurrent(); // "Ok"
    void rebuildList();

private:
    void buildWindow();
    void fillList();
    void fitToNames();
    void entryChosen();
    void seriesToggled(bool on);
    void twoYearsToggled(bool on);
    void markingToggled(bool on);
    void defaultHooks();

    const dict::Settings& m_settings;
    PokasStore& m_store;
    const PokasReference& m_reference;
    PokasContext m_context;
    PokasRunHooks m_hooks;
    PokasColumns m_columns; // kept from run to run
    std::vector<QST> m_list;
    int m_shownYear = 0;

    QLabel* m_title = nullptr;
    QTableWidget* m_table = nullptr;
    QButtonGroup* m_breakdown = nullptr;
    QCheckBox* m_twoYears = nullptr;
    QCheckBox* m_series = nullptr;
    QGroupBox* m_period = nullptr;
    QSpinBox* m_year1 = nullptr;
    QSpinBox* m_year2 = nullptr;
    QCheckBox* m_marking = nullptr;
    QCheckBox* m_allForms = nullptr;
    QCheckBox* m_gorsdrav = nullptr;
};

} // namespace indicators
