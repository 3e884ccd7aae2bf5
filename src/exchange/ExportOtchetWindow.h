#pragma once
// The windows of `ExportOtchet`: the path window and the list of forms with the result of
// each export.

#include "controls/CheckOtchetContr.h"
#include "exchange/ExportOtchet.h"
#include "shell/SelectList.h"

#include <QDialog>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace exchange {

// The path window "Выгрузка отчетов " (and, with other texts, the import's).
class ExchangePathWindow : public QDialog
{
    Q_OBJECT
public:
    struct Texts
    {
        QString caption;
        QString dialogTitle; // of the folder dialog
        QString noControl;   // the check box's text
        QString next;        // the button that goes on
    };
    ExchangePathWindow(const Texts& texts, const QStringList& folders, int year, bool showNoControl,
                       QWidget* parent = nullptr);

    QComboBox* path() const { return m_path; }             // ?PATH1 with its list ?PATH1:2
    QCheckBox* noControl() const { return m_noControl; }   // ?CHECK2
    QPushButton* folderButton() const { return m_folder; } // ?VIBOR_DIR
    QPushButton* nextButton() const { return m_next; }

    // The path as typed, with its separator at the end.
    QString chosenPath() const;

    // The folder dialog (tests stand in); an empty result is a cancelled dialog.
    void setFolderDialog(std::function<QString(const QString& title, const QString& start)> dialog)
    {
        m_dialog = std::move(dialog);
    }

    // What "Продолжить" does while the window stays open; without it the window closes.
    void setNext(std::function<void()> next) { m_nextStep = std::move(next); }

public Q_SLOTS:
    void chooseFolder();
    void goOn();

private:
    Texts m_texts;
    std::function<void()> m_nextStep;
    std::function<QString(const QString&, const QString&)> m_dialog;
    QComboBox* m_path = nullptr;
    QCheckBox* m_noControl = nullptr;
    QPushButton* m_folder = nullptr;
    QPushButton* m_next = nullptr;
};

// The pick lists and the controls the export asks (tests stand in).
struct ExportServices
{
    std::function<shell::Pick()> district;                                      // `SelectList` type 2
    std::function<shell::Pick(int district, const QString& title)> institution; // `SelectBoln`
    std::function<controls::batch::CheckOutcome(controls::batch::CheckRequest)>
        controls; // `CheckOtchetContr`
    std::function<std::vector<controls::batch::QU>(std::optional<int> district)> institutions;
    std::function<void()> help; // `ShowHelp` section 8
};
// The program's own, over the list window `list`: the controls' progress and result and the
// help are windows of the list's code, so the list waits for them and cannot be closed under
// them.
ExportServices shellExportServices(const dict::Settings& settings, int year, QWidget* list);

class ExportListWindow : public QDialog
{
    Q_OBJECT
public:
    ExportListWindow(const dict::Settings& settings, int year, const QString& path, bool noControl,
                     std::vector<ExportForm> forms, const ExportStart& start, ExportServices services,
                     QWidget* parent = nullptr);

    QButtonGroup* modes() const { return m_modes; }          // ?OPTION1
    QTableWidget* forms() const { return m_list; }           // ?LIST1
    QTableWidget* results() const { return m_results; }      // ?LIST2
    QCheckBox* markAll() const { return m_markAll; }         // ?CHECK1
    QPushButton* exportButton() const { return m_export; }   // ?OKBUTTON
    QPushButton* districtButton() const { return m_reg; }    // ?REG
    QPushButton* institutionButton() const { return m_lpu; } // ?LPU
    QLabel* districtLabel() const { return m_regName; }      // ?LOCNAMEREG
    QLabel* institutionLabel() const { return m_lpuName; }   // ?LOCNAZVUCH
    const std::vector<ExportForm>& formList() const { return m_forms; }
    int mode() const;
    void setMode(int mode);
    ExportSubject subject() const;
    void setServices(ExportServices services) { m_services = std::move(services); }

public Q_SLOTS:
    void toggleMark(int row);
    void markAllForms(bool on);
    void chooseDistrict();
    void chooseInstitution();
    void exportForms(); // "Выгрузить"

private:
    void buildWindow();
    void showMode();
    void showForms();
    void showResults();
    // The controls before an export; false when the user declined (or cancelled them).
    bool controlsAllow();

    const dict::Settings& m_settings;
    int m_year;
    QString m_path;
    bool m_noControl;
    std::vector<ExportForm> m_forms;
    ExportServices m_services;
    std::vector<ExportResult> m_done;
    int m_district = 0;
    QString m_districtName;
    int m_institution = 0;
    QString m_institutionText;
    QButtonGroup* m_modes = nullptr;
    QTableWidget* m_list = nullptr;
    QTableWidget* m_results = nullptr;
    QCheckBox* m_markAll = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_reg = nullptr;
    QPushButton* m_lpu = nullptr;
    QLabel* m_regName = nullptr;
    QLabel* m_lpuName = nullptr;
    QLabel* m_count = nullptr;
};

} // namespace exchange
