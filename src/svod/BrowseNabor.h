#pragma once
// Institution sets: `SelectNabor` (the set pick of the consolidation choice, with
// "Сравнить" listing the members without a report) and `BrowseNabor` (the set list with its
// editor, from the menu and from the choice).

#include "data/Settings.h"
#include "svod/Nabor.h"
#include "svod/SwodWidgets.h"

#include <QDialog>
#include <QHash>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace svod {

// Mode 2: shows the sets; for the set taken, marks its members in `rows` and returns its
// name. Any other mode, no set at all ("Данные отсутствуют") or none taken: nothing.
std::optional<QString> SelectNabor(const dict::Settings& settings, int mode, SwodList& rows,
                                   QWidget* parent = nullptr);

void BrowseNabor(dict::Settings& settings, QWidget* parent = nullptr);

// The set pick "Список наборов".
class SelectNaborWindow : public QDialog
{
    Q_OBJECT
public:
    SelectNaborWindow(const NaborList& sets, QWidget* parent = nullptr);

    // "Сравнить" for a set: the caller shows its members without a report.
    std::function<void(const QN&, QWidget*)> compare;

    int taken() const { return m_taken; } // the index of the set taken, -1 = none
    QTableView* list() const { return m_list; }
    QPushButton* compareButton() const { return m_compare; }

private:
    const NaborList& m_sets;
    QTableView* m_list = nullptr;
    QPushButton* m_compare = nullptr;
    int m_taken = -1;
};

// "Нет отчетов": the members of a set without a report, with their printout.
class NaborMissingWindow : public QDialog
{
    Q_OBJECT
public:
    NaborMissingWindow(const QN& set, std::vector<QUN> members, QWidget* parent = nullptr);

    // Sends the pages to the printer; false when they could not be printed.
    std::function<bool(const platform::PrintDocument&)> print;

    const std::vector<QUN>& members() const { return m_members; }
    QPushButton* printButton() const { return m_print; }

private:
    QN m_set;
    std::vector<QUN> m_members;
    QPushButton* m_print = nullptr;
};

// The set list of `BrowseNabor`.
class BrowseNaborWindow : public QDialog
{
    Q_OBJECT
public:
    BrowseNaborWindow(dict::Settings& settings, NaborList sets, SwodList rows, QWidget* parent = nullptr);

    const NaborList& sets() const { return m_sets; }
    QTableView* list() const { return m_list; }
    QPushButton* button(const QString& useName) const { return m_buttons.value(useName); }
    // Runs the editor on a set of the list (-1: a new one).
    std::function<void(NaborEditor&, QWidget*)> runEditor;

    void edit(int index);
    void add();
    void remove(int index);

private:
    void openEditor(const QN& set);

    dict::Settings& m_settings;
    NaborList m_sets;
    SwodList m_rows;
    NaborFilters m_filters;
    SwodRegions m_regions;
    RowsModel* m_model = nullptr;
    QTableView* m_list = nullptr;
    QHash<QString, QPushButton*> m_buttons;
};

// The set editor "Учреждения УЗ Заречной области".
class UpdateNaborWindow : public QDialog
{
    Q_OBJECT
public:
    UpdateNaborWindow(dict::Settings& settings, NaborEditor& editor, NaborList& sets,
                      QWidget* parent = nullptr);

    QPushButton* button(const QString& useName) const { return m_buttons.value(useName); }
    QTableView* list() const { return m_list; }
    QLineEdit* name() const { return m_name; }
    QComboBox* regions() const { return m_regions; }
    QComboBox* kinds() const { return m_kinds; }
    QCheckBox* gorod() const { return m_gorod; }
    QCheckBox* selo() const { return m_selo; }
    QString counts() const; // "<rows> <marked>"

public Q_SLOTS:
    void refresh();
    void save();

private:
    void after(std::function<void()> change);

    dict::Settings& m_settings;
    NaborEditor& m_editor;
    NaborList& m_sets;
    RowsModel* m_rows = nullptr;
    QTableView* m_list = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_regions = nullptr;
    QComboBox* m_kinds = nullptr;
    QCheckBox* m_gorod = nullptr;
    QCheckBox* m_selo = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_marked = nullptr;
    QHash<QString, QPushButton*> m_buttons;
    bool m_showing = false;
};

} // namespace svod
