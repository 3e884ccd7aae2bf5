#pragma once
// The row window "ВВОД  ДАННЫХ": the values of one grid row, one entry per data column, laid
// out in three columns (data columns 1-13, 14-25, 26-35). Enter and Down go to the next entry;
// F2 stores the row with the checks; Up stores it without them; moving past the last entry
// stores it and goes back to the row code. A row left with typed values is stored, so that
// nothing typed is lost; every stored change sets the entry's change mark.

#include "entry/ReportEntry.h"

#include <QDialog>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace entry {

class EntryRowWindow : public QDialog
{
    Q_OBJECT
public:
    EntryRowWindow(ReportEntry& entry, int row, QWidget* parent = nullptr);

    int row() const { return m_row; }
    // What the window asks its caller when it ends: a table to go to (-1 none).
    int requestedTable() const { return m_requestedTable; }
    bool storedAny() const { return m_storedAny; }

    // Controls, for the tests and the keyboard.
    QLineEdit* rowCodeEdit() const { return m_rowCode; }
    QLineEdit* tableCodeEdit() const { return m_tableCode; }
    QLineEdit* valueEdit(int dataColumn) const { return m_values.at(dataColumn - 1); }
    QLabel* markLabel(int dataColumn) const { return m_marks.at(dataColumn - 1); }
    QPushButton* saveButton() const { return m_save; }

    // F2: stores the row with the checks and goes back to the row code.
    void putRow();
    // Shows another row of the grid (after storing the one shown when it was changed).
    void showRow(int row);

public Q_SLOTS:
    void done(int result) override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void build();
    QWidget* buildValues();
    void colorColumns();
    void showMarks(const RowCheck& check);
    // The typed values; nullopt when one is refused (said, and the focus put on it).
    std::optional<std::array<platform::Decimal, GridColumns>> typedValues();
    // Stores changed values without the checks; false when a value was refused.
    bool storeUnchecked();
    void rowCodeEntered();
    void tableCodeEntered();
    void chooseRow();
    void chooseTable();

    ReportEntry& m_entry;
    int m_row = 0;
    int m_requestedTable = -1;
    bool m_storedAny = false;
    QLineEdit* m_rowCode = nullptr;
    QLineEdit* m_tableCode = nullptr;
    QLabel* m_tableName = nullptr;
    QLabel* m_rowName = nullptr;
    QLabel* m_pol = nullptr;
    QPushButton* m_save = nullptr;
    std::vector<QLineEdit*> m_values;
    std::vector<QLabel*> m_marks;
};

// The tables window "Таблицы" and the rows window "Строки": the picked index, -1 for none.
int chooseTableFromList(const dict::FormTables& tables, int current, QWidget* parent);
int chooseRowFromList(const std::vector<QS>& rows, int current, QWidget* parent);

} // namespace entry
