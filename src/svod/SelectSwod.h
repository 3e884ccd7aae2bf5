#pragma once
// `SelectSwod`: the consolidation choice ("СВОД"). The user picks a form of the working year,
// narrows its list of reporting institutions down by filters, marks and saved sets, and
// starts the consolidated view and the other procedures of the choice (SwodChoice.h).

#include "data/Settings.h"
#include "svod/SelectSwodModel.h"
#include "svod/SwodChoice.h"
#include "svod/SwodWidgets.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace svod {

// The callees this library has (the consolidated view); the frame adds the others.
SwodCallees swodCallees();

// Runs modally on the caller's thread for `year` (the working year at the call).
void SelectSwod(dict::Settings& settings, int year, const SwodCallees& callees, QWidget* parent = nullptr);

// The columns of an institution list ("N", "код", "входящие", the mark, "район", "вид",
// "село", "учреждение", "Тип"; with the years also "Год открыти", "Год закрытия") and the
// text of a row in one of them.
std::vector<ListColumn> swodListColumns(bool withYears);
QString swodListText(const QS& row, int column);

class SelectSwodWindow : public QDialog
{
    Q_OBJECT
public:
    enum class Outcome { Closed, NewForm, NewYear };

    SelectSwodWindow(dict::Settings& settings, SelectSwodModel& model, SwodCallees callees,
                     QWidget* parent = nullptr);

    // Stand-ins for the set pick, the set list and the institution list (tests).
    std::function<void(SelectSwodModel&, QWidget*)> runSelectNabor;
    std::function<void(QWidget*)> runBrowseNabor;
    std::function<void(const SelectSwodModel&, QWidget*)> runBrowseBoln;

    Outcome outcome() const { return m_outcome; }
    int newYear() const { return m_newYear; }

    QPushButton* button(const QString& useName) const { return m_buttons.value(useName); }
    QTableView* list() const { return m_list; }
    QComboBox* regions() const { return m_regions; }
    QComboBox* kinds() const { return m_kinds; }
    QCheckBox* gorod() const { return m_gorod; }
    QCheckBox* selo() const { return m_selo; }
    QCheckBox* urlica() const { return m_urlica; }
    QCheckBox* arbitrary() const { return m_arbitrary; }
    QLineEdit* year() const { return m_year; }
    QString label(const QString& useName) const; // the text of a string control

public Q_SLOTS:
    void refresh(); // shows the model's state
    void chooseYear();

private:
    void build();
    QWidget* buildFilters();
    QWidget* buildButtons();
    QPushButton* addButton(const QString& text, const QString& useName, std::function<void()> act);
    void after(std::function<void()> change); // an event of the model, then the window anew
    void start(SwodButton button, const SwodCallee& callee);

    dict::Settings& m_settings;
    SelectSwodModel& m_model;
    SwodCallees m_callees;
    RowsModel* m_rows = nullptr;
    QTableView* m_list = nullptr;
    QComboBox* m_regions = nullptr;
    QComboBox* m_kinds = nullptr;
    QCheckBox* m_gorod = nullptr;
    QCheckBox* m_selo = nullptr;
    QCheckBox* m_urlica = nullptr;
    QCheckBox* m_arbitrary = nullptr;
    QLineEdit* m_year = nullptr;
    QHash<QString, QPushButton*> m_buttons;
    QHash<QString, QLabel*> m_labels;
    Outcome m_outcome = Outcome::Closed;
    int m_newYear = 0;
    bool m_showing = false; // while the controls are set from the model
};

} // namespace svod
