#pragma once
// What the windows of the inter-table row and inter-form controls share: the five levels of
// evaluation, the district or institution a level asks for, and the lists of controls whose
// rows the user marks.

#include "data/Settings.h"

#include <QGroupBox>
#include <QString>
#include <optional>

class QDialog;
class QGridLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QVBoxLayout;

namespace controls {

// `?OPTION1`: "ВЫБОР   ЛПУ", "Разрез ЛПУ", "РАЙОН", "Разрез  районы", "СВОД"; 1 to 5.
class LevelGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit LevelGroup(QWidget* parent = nullptr);
    int level() const;
    void setLevel(int level);
    QRadioButton* radio(int level) const;

private:
    QRadioButton* m_radios[5] = {};
};

// The district (levels 1 and 3) and the institution (level 1) of a run.
struct LevelUnit
{
    int district = 0;
    QString districtName;
    int institution = 0;
    QString institutionName;
};

// Picks what the level needs with the district list and the institution list; nothing to
// pick for levels 2, 4 and 5. nullopt, after a beep, when the user picked nothing.
std::optional<LevelUnit> pickLevelUnit(const dict::Settings& settings, int year, int level);

// A list row's mark is shown in bold and, where the list has one, as "V" in `markColumn`.
void showListMark(QTableWidget* list, int row, bool marked, int markColumn = -1);

// A button that Enter does not press by itself.
QPushButton* windowButton(QWidget* parent, const QString& text, const QString& useName);

// The side of a control list: the year (`?GLOBYEAR`), the levels, "Отметить все" and "Cброс
// отметки"; the window adds its own controls, then `finish()` adds "Контроль" and "Выход"
// ("Выход" rejects the window).
struct ListSide
{
    ListSide(QDialog* window, int year, LevelGroup* levels);
    void finish();

    QVBoxLayout* layout;
    QPushButton* markAll;
    QPushButton* clearMarks;
    QPushButton* run;
    QPushButton* exit;
};

// A line of the details under a result list: its caption and the value label (named by its
// use name).
QLabel* addDetail(QGridLayout* details, QWidget* parent, const QString& useName, const QString& caption);

// Lays a result window out: the list, the details, the window's own button and "Выход"
// (which closes it); the first row is current.
void layOutResultWindow(QDialog* window, QTableWidget* list, QGridLayout* details, QPushButton* action);

// The help line of the control lists.
inline const QString ControlListHint =
    QStringLiteral("Установите курсор на нужный контроль и нажмите кнопку < Контроль>");

} // namespace controls
