#pragma once
// The window "Полнота отчета " of `BrowsePolnota`: the view (by districts or by
// institutions), the working year, the count and the list of units with the numbers of
// reports of every form in the year and the year before.
//
// Its year entry is the program's working year itself: a year typed here is the year of
// every procedure started afterwards, and the window shows the program's year again whenever
// it comes to the front.

#include "controls/BrowsePolnota.h"
#include "data/Settings.h"

#include <QDialog>
#include <functional>

class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace controls {

class BrowsePolnotaWindow : public QDialog
{
    Q_OBJECT
public:
    // `yearChanged` tells the program that its working year changed here.
    BrowsePolnotaWindow(dict::Settings& settings, std::function<void()> yearChanged = {},
                        QWidget* parent = nullptr);

    const PolnotaTable& table() const { return m_table; }
    QTableWidget* list() const { return m_list; }
    QSpinBox* yearEntry() const { return m_year; }
    void setView(PolnotaView view);

public Q_SLOTS:
    void count(); // `?OK`

protected:
    bool event(QEvent* event) override;

private:
    void buildWindow();
    void showEmptyList();
    void showTable();
    void takeYear(int year);

    dict::Settings& m_settings;
    std::function<void()> m_yearChanged;
    PolnotaTable m_table;
    QRadioButton* m_byDistrict = nullptr;
    QRadioButton* m_byInstitution = nullptr;
    QSpinBox* m_year = nullptr;
    QTableWidget* m_list = nullptr;
};

} // namespace controls

// `BrowsePolnota`: the window over `parent`, not yet shown, for the caller to run modally.
QWidget* BrowsePolnota(dict::Settings& settings, std::function<void()> yearChanged = {},
                       QWidget* parent = nullptr);
