#pragma once
// The print preview "Просмотр" that every report procedure shows its pages in: one page
// image at a time, next and previous page, the choice of the program's printer
// (platform/PrintSetup.h), and "Print", which prints every page on it and closes. Closing the
// window otherwise prints nothing.

#include "platform/PrintDocument.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace platform {

class PreviewWindow : public QDialog
{
    Q_OBJECT
public:
    explicit PreviewWindow(PrintDocument doc, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    int page() const { return m_page; } // 1-based
    const PrintDocument& document() const { return m_doc; }

public Q_SLOTS:
    void nextPage();     // stays on the last page
    void previousPage(); // stays on the first page
    void choosePrinter();
    void printAll(); // prints every page and closes with Accepted

private:
    void buildWindow();
    void showPage();

    PrintDocument m_doc;
    int m_page = 1;
    QPushButton* m_next = nullptr;
    QPushButton* m_previous = nullptr;
    QLabel* m_count = nullptr;
    QLineEdit* m_entry = nullptr;
    QLabel* m_image = nullptr;
    QScrollArea* m_scroll = nullptr;
};

// Shows the pages; returns 1 when the user printed them, 0 otherwise.
int PreviewReport(const PrintDocument& doc, QWidget* parent = nullptr);

} // namespace platform
