#pragma once
// `BrowsePokazNasel`: the window "Показатели здоровья населения" that the consolidation choice
// opens ("Комплексные показатели") for the territory and year chosen there. It shows the list
// of PokazNasel.h for three years, recomputes it for another year and sends it to the sheet.

#include "data/Settings.h"
#include "indicators/PokazNasel.h"
#include "svod/SwodChoice.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QToolButton;

namespace indicators::nasel {

// Runs the window until it is closed: the title, the region code as chosen (the window works
// on its own copy) and the year of the hand-off.
void BrowsePokazNasel(dict::Settings& settings, const svod::SwodHandOff& handOff, QWidget* parent);

// The text a list value shows: its plain form, 0 for a value never set.
QString pokazValueText(double value);

class PokazNaselWindow : public QDialog
{
    Q_OBJECT
public:
    PokazNaselWindow(const dict::Settings& settings, const PokasReference& reference, QString title,
                     int territory, int year, QWidget* parent = nullptr);

    const PokazRun& run() const { return m_run; }
    QTableWidget* list() const { return m_list; }
    QSpinBox* year() const { return m_year; }
    QCheckBox* zeros() const { return m_zeros; }
    QString label(const QString& useName) const;

public Q_SLOTS:
    void recompute();   // `?BUTTON2`: the list for the year in `?LOCGLOBYEAR`
    void exportSheet(); // `?EXCEL1`

private:
    void build();
    void showList();
    void fitColumns();
    void rowChosen(int row);

    const dict::Settings& m_settings;
    const PokasReference& m_reference;
    QString m_title;
    PokazRun m_run;
    bool m_fitted = false; // the columns were fitted to the first list

    QSpinBox* m_year = nullptr;
    QToolButton* m_recompute = nullptr;
    QLabel* m_codreg = nullptr;
    QCheckBox* m_zeros = nullptr;
    QPushButton* m_excel = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_unicod = nullptr;
    QLabel* m_name = nullptr;
    QTableWidget* m_list = nullptr;
};

} // namespace indicators::nasel
