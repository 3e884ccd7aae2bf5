#pragma once
// The window of the list of submitted reports "СПИСОК УЧРЕЖДЕНИЙ СДАВШИХ ОТЧЕТ": the
// institutions of one form with their district and kind, the count, printing, and the
// report entry of the chosen line.

#include "entry/SubmittedList.h"

#include <QDialog>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace entry {

class BrowseSubmittedWindow : public QDialog
{
    Q_OBJECT
public:
    // Opens the report of a line for entry over `window`; false when the entry deleted the
    // report.
    using OpenReport = std::function<bool(const SubmittedEntry&, QWidget* window)>;
    // Prints the lines as they stand.
    using PrintList = std::function<void(const std::vector<SubmittedEntry>&)>;

    BrowseSubmittedWindow(int year, int formCode, const QString& formName,
                          std::vector<SubmittedEntry> entries, OpenReport openReport, PrintList printList,
                          QWidget* parent = nullptr);

    const std::vector<SubmittedEntry>& entries() const { return m_entries; }
    QTableView* list() const { return m_list; }
    int currentRow() const;
    void setCurrentRow(int row);
    // The window closed on "ФОРМА": the caller lets the user pick another form.
    bool newFormRequested() const { return m_newForm; }

public Q_SLOTS:
    void openCurrent(); // Enter or a double click on a line
    void printList();   // `?PRNT1`
    void chooseNewForm();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow(int year, int formCode, const QString& formName);
    void showEntries();

    std::vector<SubmittedEntry> m_entries;
    OpenReport m_openReport;
    PrintList m_printList;
    QTableView* m_list = nullptr;
    QStandardItemModel* m_model = nullptr;
    QLabel* m_count = nullptr;
    bool m_newForm = false;
};

} // namespace entry
