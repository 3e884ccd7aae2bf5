#pragma once
// The window of `BuildNaselBase`: the year, the form to derive, the records read from each
// source form, and the start button, hidden once the form is built.

#include "data/Settings.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QRadioButton;

namespace exchange {

class BuildNaselBaseWindow : public QDialog
{
    Q_OBJECT
public:
    // `yearAllowed` stands in for the past-year password window, asked before the build.
    BuildNaselBaseWindow(const dict::Settings& settings, int year, std::function<bool(int)> yearAllowed,
                         QWidget* parent = nullptr);

    QRadioButton* allPopulation() const { return m_all; } // ?OPTION1, 1
    QRadioButton* children() const { return m_children; } // ?OPTION1, 2
    QLabel* read(int form) const;                         // ?F121, ?F122, ?F123
    QPushButton* startButton() const { return m_start; }  // ?OK

public Q_SLOTS:
    void build();

private:
    dict::Settings m_settings;
    int m_year;
    std::function<bool(int)> m_yearAllowed;
    QRadioButton* m_all = nullptr;
    QRadioButton* m_children = nullptr;
    QLabel* m_read[3] = {};
    QPushButton* m_start = nullptr;
};

} // namespace exchange
