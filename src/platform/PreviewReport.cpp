/*
 * Shows a PrintDocument in a dialog that owns its own copy of it, one page at a time, rendered to
 * an image of fixed pixel width. The constructor builds the widgets and renders page 1. The next
 * and previous slots keep m_page within 1..pageCount and render again. Print sends the whole
 * document to the program's printer and accepts the dialog; if that fails, it shows a warning and
 * leaves the dialog open. PreviewReport runs the dialog modally and turns Accepted into 1 and
 * anything else into 0.
 */
#include "platform/PreviewReport.h"

#include "platform/FrameHost.h"
#include "platform/Messages.h"
#include "platform/PrintRender.h"
#include "platform/PrintSetup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace platform {

namespace {
constexpr int imageWidth = 1100; // pixels; a landscape A4 sheet at about 94 dpi
}

PreviewWindow::PreviewWindow(PrintDocument doc, QWidget* parent) : QDialog(parent), m_doc(std::move(doc))
{
    setWindowTitle(QStringLiteral("Просмотр"));
    setObjectName(QStringLiteral("P1$VIEW1"));
    buildWindow();
    // The first page is rendered before the dialog is shown, so it opens with m_page 1 already on
    // screen.
    showPage();
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::buildWindow()
{
    auto button = [this](const QString& name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // Buttons in a QDialog are auto-default, so Enter would otherwise click the focused
        // button, Print included.
        b->setAutoDefault(false);
        return b;
    };
    m_previous = button(QStringLiteral("UPPAGE"), QString());
    m_previous->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    m_next = button(QStringLiteral("NEXTPAGE"), QStringLiteral("Page"));
    m_entry = new QLineEdit(this);
    m_entry->setObjectName(QStringLiteral("NEXTENTRY"));
    m_entry->setReadOnly(true);
    // Wide enough for five digits, plus 12 pixels for the frame.
    m_entry->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    // Built once, since the document never changes after construction.
    m_count = new QLabel(QString::number(m_doc.pageCount()) + QStringLiteral("страниц"), this);
    m_count->setObjectName(QStringLiteral("KOLSTR"));
    QPushButton* choose = button(QStringLiteral("BUTTON4"), QStringLiteral("Выбор принтера"));
    QPushButton* print = button(QStringLiteral("PRINTREPORT"), QStringLiteral("Print"));

    // Page buttons make no sense for a single page.
    m_next->setVisible(m_doc.pageCount() >= 2);
    m_previous->setVisible(m_doc.pageCount() >= 2);

    auto* bar = new QHBoxLayout;
    // The casts give the initializer list one element type; four different widget pointer types
    // could not be deduced.
    for (QWidget* w : {static_cast<QWidget*>(m_previous), static_cast<QWidget*>(m_next),
                       static_cast<QWidget*>(m_entry), static_cast<QWidget*>(m_count)})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(choose);
    bar->addWidget(print);

    // Created without a parent; setWidget below hands it to the scroll area, which then owns it.
    m_image = new QLabel;
    m_image->setObjectName(QStringLiteral("IMAGEFIELD"));
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_image);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);
    // The window width follows the page image: imageWidth 1100 gives 1160, leaving room for the
    // scroll area's frame and scroll bar.
    resize(imageWidth + 60, 860);

    connect(m_next, &QPushButton::clicked, this, &PreviewWindow::nextPage);
    connect(m_previous, &QPushButton::clicked, this, &PreviewWindow::previousPage);
    connect(choose, &QPushButton::clicked, this, &PreviewWindow::choosePrinter);
    connect(print, &QPushButton::clicked, this, &PreviewWindow::printAll);
}

void PreviewWindow::showPage()
{
    m_entry->setText(QString::number(m_page));
    // renderPage takes a 0-based index while m_page is 1-based: page 3 is index 2.
    const QImage image = renderPage(m_doc, m_page - 1, imageWidth);
    m_image->setPixmap(QPixmap::fromImage(image));
    // Resizing the label to the new pixmap lets the scroll area's scroll bars cover the whole
    // page.
    m_image->adjustSize();
}

void PreviewWindow::nextPage()
{
    // On the last page a click does nothing; with a single page the buttons are hidden anyway.
    if (m_page >= m_doc.pageCount())
        return;
    ++m_page;
    showPage();
}

void PreviewWindow::previousPage()
{
    if (m_page <= 1)
        return;
    --m_page;
    showPage();
}

void PreviewWindow::choosePrinter()
{
    platform::choosePrinter(this);
}

void PreviewWindow::printAll()
{
    // On failure the dialog stays open, so the user can pick a printer and press Print again. The
    // "|" in the text becomes a line break in the box.
    if (!printOnProgramPrinter(m_doc)) {
        message(QStringLiteral(
                    "Отчет не напечатан: принтер недоступен.|Выберите принтер кнопкой \"Выбор принтера\"."),
                windowTitle(), Icon::Warning);
        return;
    }
    // Accepted makes PreviewReport return 1.
    accept();
}

int PreviewReport(const PrintDocument& doc, QWidget* parent)
{
    PreviewWindow window(doc, parent);
    // Closing the window any other way gives Rejected, hence 0.
    return execModal(window) == QDialog::Accepted ? 1 : 0;
}

} // namespace platform
