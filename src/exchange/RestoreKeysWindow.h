#pragma once
// The window "Восстановление ключей": the keys of one form's file, the repair of its data,
// and the keys of the ticked groups of files, each on a worker thread with its progress.

#include "data/Settings.h"
#include "data/YearFiles.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace platform {
class Progress;
}

namespace exchange {

class RestoreKeysWindow : public QDialog
{
    Q_OBJECT
public:
    RestoreKeysWindow(const dict::Settings& settings, int year, QWidget* parent = nullptr);

    QSpinBox* formCode() const { return m_form; }                // ?LOCCODFORM
    QPushButton* formKeysButton() const { return m_formKeys; }   // ?OK_KOD
    QPushButton* repairButton() const { return m_repair; }       // ?PROVBAS
    QCheckBox* allForms() const { return m_allForms; }           // ?CHECK1
    QCheckBox* formsAndRules() const { return m_formsAndRules; } // ?CHECK2
    QCheckBox* installation() const { return m_installation; }   // ?CHECK3
    QPushButton* groupsButton() const { return m_groups; }       // ?OK
    QLabel* doneLabel() const { return m_done; }                 // ?I#
    QLabel* deletedLabel() const { return m_deleted; }           // ?DEL_CODUCH_NULL#
    QLabel* reportLabel() const { return m_report; }             // ?STR

public Q_SLOTS:
    void rebuildForm();
    void repair();
    void rebuildTicked();

private:
    void buildWindow(int year);
    // Runs `work` on a worker thread with the progress window; false when it failed (shown).
    bool runWork(platform::Progress& progress, const std::function<void()>& work);

    dict::Settings m_settings;
    YearFiles m_files;
    QSpinBox* m_form = nullptr;
    QPushButton* m_formKeys = nullptr;
    QPushButton* m_repair = nullptr;
    QCheckBox* m_allForms = nullptr;
    QCheckBox* m_formsAndRules = nullptr;
    QCheckBox* m_installation = nullptr;
    QPushButton* m_groups = nullptr;
    QLabel* m_done = nullptr;
    QLabel* m_deleted = nullptr;
    QLabel* m_report = nullptr;
};

} // namespace exchange
