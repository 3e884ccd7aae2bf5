#pragma once
// The list window of `ImportOtchet`: the files of the folder, the institutions found in them,
// the target of a load and the result of each load. The path window is the export's
// (ExportOtchetWindow.h) with the import's texts.

#include "controls/CheckOtchetContr.h"
#include "exchange/ImportOtchet.h"

#include <QDialog>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace exchange {

class ImportListWindow : public QDialog
{
    Q_OBJECT
public:
    using Controls = std::function<controls::batch::CheckOutcome(controls::batch::CheckRequest)>;
    ImportListWindow(const dict::Settings& settings, int year, const QString& path, bool noControl,
                     ImportScan scan, Controls controls, QWidget* parent = nullptr);

    QTableWidget* files() const { return m_files; }               // ?LIST1
    QTableWidget* institutions() const { return m_institutions; } // ?LIST3
    QTableWidget* results() const { return m_results; }           // ?LIST2
    QCheckBox* markAll() const { return m_markAll; }              // ?CHECK1
    QCheckBox* consolidated() const { return m_consolidated; }    // ?ZAGR_SWOD
    QButtonGroup* modes() const { return m_modes; }               // ?OPTION1
    QPushButton* loadButton() const { return m_load; }            // ?OKBUTTON
    QLabel* commonDistrict() const { return m_common; }           // ?NAMEREG
    QLabel* targetLabel() const { return m_target; }              // ?CODREG, ?CODUCH and their names
    const ImportScan& scan() const { return m_scan; }
    const ImportTarget& target() const { return m_targetState; }

public Q_SLOTS:
    void toggleMark(int row);
    void markAllFiles(bool on);
    void chooseInstitution(int row); // a row of ?LIST3 chosen
    void load();                     // "Загрузить"

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    void showFiles();
    void showInstitutions();
    void showTarget();
    void showResults();
    void takeRow(int row);

    const dict::Settings m_settings; // its own copy
    int m_year;
    QString m_path;
    bool m_noControl;
    ImportScan m_scan;
    Controls m_controls;
    ImportTarget m_targetState;
    std::vector<ImportResult> m_done;
    bool m_running = false;
    QTableWidget* m_files = nullptr;
    QTableWidget* m_institutions = nullptr;
    QTableWidget* m_results = nullptr;
    QCheckBox* m_markAll = nullptr;
    QCheckBox* m_consolidated = nullptr;
    QButtonGroup* m_modes = nullptr;
    QPushButton* m_load = nullptr;
    QLabel* m_common = nullptr;
    QLabel* m_target = nullptr;
};

} // namespace exchange
