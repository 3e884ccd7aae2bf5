#pragma once
// `ViewRang`: the window "Ранговая таблица" over a caller's column (svod/RankTable.h), with
// the value ranges to adjust, the cities added to their districts, the spreadsheet and the
// district map; and `ShowKarta`, the window "Карта" that writes the map page and opens it.

#include "svod/KartaPage.h"
#include "svod/RankTable.h"
#include "svod/SwodWidgets.h"

#include <QDialog>
#include <QHash>
#include <array>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace svod {

// Runs the rank table modally over `parent` (the caller's window); `globTemp` is the settings'
// temporary folder, where the spreadsheet's working copy goes.
void ViewRang(const QString& programFolder, const QString& globTemp, const RangSource& source,
              QWidget* parent = nullptr);

// The map of the ranges: the window, then the page written in `programFolder` and opened
// with the desktop's browser. Nothing is written when the window was cancelled.
void ShowKarta(const QString& programFolder, const std::vector<platform::Decimal>& bounds,
               platform::Decimal regional, int& count, const QString& title, const std::vector<RangRow>& rows,
               QWidget* parent = nullptr);

class ViewRangWindow : public QDialog
{
    Q_OBJECT
public:
    ViewRangWindow(const QString& programFolder, const QString& globTemp, const RangSource& source,
                   QWidget* parent = nullptr);

    // Stand-ins for tests: the map and the spreadsheet output.
    std::function<void(RankTable&)> showMap;
    std::function<void(const RankTable&)> excel;

    const RankTable& table() const { return m_table; }
    QTableView* list() const { return m_list; }
    QPushButton* button(const QString& useName) const { return m_buttons.value(useName); }
    QLineEdit* field(const QString& useName) const { return m_fields.value(useName); }
    QSpinBox* count() const { return m_count; }

public Q_SLOTS:
    void compute();     // "Расчет"
    void assign();      // the rows into the bounds as typed
    void mergeCities(); // `?BUTTON6`

private:
    void build();
    void refresh();
    QPushButton* addButton(const QString& text, const QString& useName);
    QLineEdit* addField(const QString& useName, bool editable);
    void takeTypedBounds();
    QString cellText(int row, int column) const;

    QString m_programFolder;
    QString m_globTemp;
    RankTable m_table;
    RowsModel* m_rows = nullptr;
    QTableView* m_list = nullptr;
    QSpinBox* m_count = nullptr;
    QHash<QString, QPushButton*> m_buttons;
    QHash<QString, QLineEdit*> m_fields;
    QLabel* m_regional = nullptr;
};

class ShowKartaWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ShowKartaWindow(const QString& programFolder, QWidget* parent = nullptr);

    KartaOptions options() const;
    bool cancelled() const { return m_cancelled; }
    QCheckBox* check(const QString& useName) const { return m_checks.value(useName); }
    QButtonGroup* fonts() const { return m_fonts; }
    QButtonGroup* schemes() const { return m_schemes; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QCheckBox* addCheck(const QString& text, const QString& useName, bool on);

    QHash<QString, QCheckBox*> m_checks;
    QButtonGroup* m_fonts = nullptr;
    QButtonGroup* m_schemes = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_cancelled = false;
};

} // namespace svod
