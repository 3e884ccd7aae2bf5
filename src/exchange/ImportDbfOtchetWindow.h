#pragma once
// The window of `ImportDbfOtchet`: the institution and the folder first ("Загрузка отчетов
// из программы ОМС "), then the folder's DBF files to mark and load ("Загрузка отчетов из
// новой прогр. Тарикс ЛПУ"); back to the folder for another one until "Выход". One import
// session serves the whole window, so each report is asked about once.

#include "data/Settings.h"
#include "exchange/ImportDbf.h"
#include "shell/SelectList.h"

#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace exchange {

// What the window asks the user through other windows (the shell's; tests stand in).
struct ImportDbfAsks
{
    std::function<shell::Pick(int district, const QString& districtName)> institution; // `SelectBoln`
    std::function<bool(int year)> yearAllowed; // the past-year password
    std::function<QString()> folder;           // the folder dialog; empty when cancelled
};
ImportDbfAsks shellImportDbfAsks(const dict::Settings& settings, int year, QWidget* parent);

class ImportDbfOtchetWindow : public QDialog
{
    Q_OBJECT
public:
    ImportDbfOtchetWindow(const dict::Settings& settings, int year, const shell::Pick& district,
                          QWidget* parent = nullptr);
    void setAsks(ImportDbfAsks asks) { m_asks = std::move(asks); }

    // The path window.
    QComboBox* path() const { return m_path; }                     // ?PATH_1:2
    QPushButton* institutionButton() const { return m_lpu; }       // ?LPU
    QPushButton* folderButton() const { return m_folderButton; }   // ?VIBOR_DIR
    QPushButton* continueButton() const { return m_continue; }     // ?WMES
    QLabel* institutionLabel() const { return m_institutionText; } // ?LOCNAZVUCH
    // The list window.
    QTableWidget* list() const { return m_list; }             // ?LIST1
    QPushButton* loadButton() const { return m_load; }        // ?OKBUTTON
    QPushButton* moreButton() const { return m_more; }        // ?DALEE
    QLabel* loadedLabel() const { return m_loaded; }          // ?LOCZAP
    QLabel* errorsLabel() const { return m_errors; }          // ?ERR
    QPlainTextEdit* notLoaded() const { return m_notLoaded; } // ?STR_ERR
    bool showsList() const;

    const DbfTarget& target() const { return m_target; }
    const std::vector<DbfFileEntry>& files() const { return m_files; }

public Q_SLOTS:
    void chooseInstitution(); // "Выбор ЛПУ"
    void chooseFolder();      // the folder dialog
    void showFiles();         // "Продолжить": the folder's files
    void loadMarked();        // "ЗАГРУЗИТЬ"
    void showPath();          // "Продолжить загрузку"

private:
    QWidget* buildPathPage();
    QWidget* buildListPage();
    void fillList();
    void takeMarks();
    void showTarget();
    void showPage(int index);

    dict::Settings m_settings;
    int m_year;
    ImportDbfAsks m_asks;
    DbfTarget m_target;
    QString m_folder; // of the list shown
    std::vector<DbfFileEntry> m_files;
    std::unique_ptr<DbfImportSession> m_session;

    QStackedWidget* m_pages = nullptr;
    QLabel* m_institutionCode = nullptr;
    QLabel* m_institutionText = nullptr;
    QLabel* m_districtName = nullptr;
    QPushButton* m_lpu = nullptr;
    QComboBox* m_path = nullptr;
    QPushButton* m_folderButton = nullptr;
    QPushButton* m_continue = nullptr;
    QLabel* m_listHeading = nullptr;
    QTableWidget* m_list = nullptr;
    QPushButton* m_load = nullptr;
    QPushButton* m_more = nullptr;
    QPushButton* m_exit = nullptr;
    QLabel* m_loaded = nullptr;
    QLabel* m_errors = nullptr;
    QPlainTextEdit* m_notLoaded = nullptr;
};

} // namespace exchange
