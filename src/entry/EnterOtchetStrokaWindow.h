#pragma once
// The windows of entry by rows: the main window (table, row code, institution) and the row
// window "ВВОД  ДАННЫХ" of up to 25 values.

#include "data/Settings.h"
#include "entry/RowEntry.h"

#include <QDialog>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace entry {

class RowStrokaWindow : public QDialog
{
    Q_OBJECT
public:
    RowStrokaWindow(RowEntry& entry, int row, QWidget* parent = nullptr);
    QLineEdit* valueEdit(int column) const { return m_values.at(column - 1); }
    QLineEdit* rowCodeEdit() const { return m_rowCode; }
    // F2: writes the row and closes the window (stays open when the write failed).
    void store();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    RowEntry& m_entry;
    int m_row;
    QLineEdit* m_rowCode = nullptr;
    std::vector<QLineEdit*> m_values;
};

class EnterOtchetStrokaWindow : public QDialog
{
    Q_OBJECT
public:
    EnterOtchetStrokaWindow(dict::Settings& settings, RowEntry& entry, EntryPickers pickers,
                            QWidget* parent = nullptr);

    QLineEdit* rowCodeEdit() const { return m_rowCode; }
    QPushButton* findButton() const { return m_find; }
    int currentRow() const { return m_row; }
    // Opens the row window on a row (tests drive it as the user does).
    void openRow(int row);

public Q_SLOTS:
    void chooseRow();
    void findRow();
    void chooseInstitution();
    void chooseTable();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showState();

    dict::Settings& m_settings;
    RowEntry& m_entry;
    EntryPickers m_pickers;
    int m_row = 0;
    QLabel* m_tableName = nullptr;
    QLabel* m_tableCode = nullptr;
    QLineEdit* m_rowCode = nullptr;
    QLabel* m_rowName = nullptr;
    QLabel* m_uch = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_year = nullptr;
    QPushButton* m_find = nullptr;
};

} // namespace entry
