#pragma once
// The windows of `CheckContr2t`: the rule list "Список контролей по строкам между таблицами"
// with the level, the marks and the run, and the result window "Контроль" with its
// spreadsheet output.

#include "controls/CheckContr2t.h"
#include "controls/CheckContrWindows.h"
#include "data/Settings.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace controls::contr2t {

class CheckContr2tWindow : public QDialog
{
    Q_OBJECT
public:
    CheckContr2tWindow(const dict::Settings& settings, int year, QWidget* parent = nullptr);

    // What loading the list had to say (rules left out), shown once the window is open.
    const platform::Diagnostics& loadDiagnostics() const { return m_loadDiagnostics; }
    const Contr2tList& list() const { return m_list; }
    QTableWidget* listView() const { return m_view; }
    controls::LevelGroup* levels() const { return m_levels; }
    QLabel* message() const { return m_message; }
    QPushButton* button(const QString& useName) const;
    // The control number chosen last (Enter, a double click or a click); 0 before any.
    int chosen() const { return m_chosen; }

    void setMark(int row, bool marked);

public Q_SLOTS:
    void markAll();
    void clearMarks();
    // "Контроль": the marked rules at the chosen level; the results in their window, or
    // "Ошибок нет".
    void run();

private:
    void build();
    void fill();
    void runWith(const Choice& choice);

    dict::Settings m_settings;
    int m_year;
    Contr2tFiles m_files;
    Contr2tList m_list;
    platform::Diagnostics m_loadDiagnostics;
    QTableWidget* m_view = nullptr;
    controls::LevelGroup* m_levels = nullptr;
    QLabel* m_message = nullptr;
    int m_chosen = 0;
};

class Contr2tResultWindow : public QDialog
{
    Q_OBJECT
public:
    // `globTemp`: the settings' temporary folder, where the spreadsheet output goes.
    Contr2tResultWindow(std::vector<QS11> results, int lastCount, int level, QString programFolder,
                        QWidget* parent = nullptr, QString globTemp = {});
    QTableWidget* listView() const { return m_view; }
    const std::vector<QS11>& results() const { return m_results; }
    QLabel* detail(const QString& useName) const; // "?QS11:S", "?QS11:NAMESTR", "?QS11:CODSTR", "?KOL"

public Q_SLOTS:
    void exportToSheet(); // "?EXCEL"

private:
    void showRow(int row);

    std::vector<QS11> m_results;
    int m_level;
    QString m_programFolder;
    QString m_globTemp;
    QTableWidget* m_view = nullptr;
};

} // namespace controls::contr2t
