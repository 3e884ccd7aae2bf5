#pragma once
// The windows of the inter-form controls, for both rule sets: the control list with the
// level, the marks and the run, and the result window "Результат межформенного контроля" with
// its printout. The new rule set builds its list on request, by mode and form, with a search,
// a status line and a mark column; the old one builds it once when it opens, runs on a worker
// thread and opens its result window after every run, an empty one too.

#include "controls/CheckContrMF.h"
#include "controls/CheckContrWindows.h"
#include "data/Settings.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace controls::contrmf {

class ContrMFListWindow : public QDialog
{
    Q_OBJECT
public:
    // `mode` (new rule set): 1 the inter-form controls proper, 0 the others.
    ContrMFListWindow(const dict::Settings& settings, int year, RuleSet set, int mode,
                      QWidget* parent = nullptr);

    RuleSet ruleSet() const { return m_set; }
    const std::vector<QSP>& list() const { return m_list; }
    QTableWidget* listView() const { return m_view; }
    controls::LevelGroup* levels() const { return m_levels; }
    QLabel* label(const QString& useName) const;    // "?STR_MESSAGE", "?G1:2", "?QSPIS_RECORDS"
    QLineEdit* entry(const QString& useName) const; // "?LOCCODFORM", "?POISK_N"
    QPushButton* button(const QString& useName) const;
    const platform::Diagnostics& loadDiagnostics() const { return m_loadDiagnostics; }

    void toggleMark(int row);

public Q_SLOTS:
    void buildList(); // "?OK_SPISOKMF"
    void find();      // "?POISK"
    void markAll();
    void clearMarks();
    void run(); // "?OK"

private:
    void build();
    void fill();
    void setMark(int row, bool marked);
    int markColumn() const { return m_set == RuleSet::New ? 1 : -1; }

    dict::Settings m_settings;
    int m_year;
    RuleSet m_set;
    int m_mode;
    MFFiles m_files;
    std::vector<QSP> m_list;
    platform::Diagnostics m_loadDiagnostics;
    QTableWidget* m_view = nullptr;
    controls::LevelGroup* m_levels = nullptr;
};

class ContrMFResultWindow : public QDialog
{
    Q_OBJECT
public:
    // `formula` heads the printout; the names are those the level was chosen for.
    ContrMFResultWindow(std::vector<QS11> failures, QString formula, RuleSet set, const QString& districtName,
                        const QString& institutionName, QWidget* parent = nullptr);
    QTableWidget* listView() const { return m_view; }
    const std::vector<QS11>& failures() const { return m_failures; }
    QLabel* label(const QString& useName) const; // "?QS11:NAMECONTR", "?QS11:NAMECONTR1", "?QS11:S", ...
    platform::PrintDocument printout() const;

public Q_SLOTS:
    void print(); // "?PRNT": the pages in the preview

private:
    void showRow(int row);

    std::vector<QS11> m_failures;
    QString m_formula;
    RuleSet m_set;
    QTableWidget* m_view = nullptr;
};

} // namespace controls::contrmf
