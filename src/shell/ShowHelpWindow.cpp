/*
 * Builds the help dialog: section titles on the left and the page picture of the chosen section,
 * in a scroll area, on the right. A click, Enter or a double click leads to showSection, which
 * resolves and loads the picture and records the row and the file. Event filters on the list and
 * its viewport catch Enter and double clicks, so these show a section instead of closing the
 * dialog. ShowHelp reads the sections, reports a read error, computes the start row and runs the
 * window modally.
 */
#include "shell/ShowHelpWindow.h"

#include "platform/ErrorReporter.h"
#include "platform/FileError.h"
#include "platform/FrameHost.h"
#include "platform/Messages.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollArea>

namespace shell {

ShowHelpWindow::ShowHelpWindow(QString programFolder, std::vector<HelpSection> sections, int startRow,
                               QWidget* parent)
    : QDialog(parent), m_programFolder(std::move(programFolder)), m_sections(std::move(sections)),
      m_list(new QListWidget(this)), m_scroll(new QScrollArea(this)), m_image(new QLabel)
{
    setWindowTitle(QStringLiteral("Справка"));
    m_list->setObjectName(QStringLiteral("LIST1"));
    m_image->setObjectName(QStringLiteral("IMAGE1"));
    m_image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // setWidget reparents the label, created without a parent, to the scroll area.
    m_scroll->setWidget(m_image);
    m_scroll->setWidgetResizable(true);
    for (const HelpSection& s : m_sections)
        m_list->addItem(s.title);
    m_list->setMaximumWidth(300);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_scroll, 3);
    // Key presses arrive at the list itself and mouse events at its viewport, so both need the
    // filter.
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { showSection(m_list->row(item)); });
    // A start row of -1 leaves no row current and no picture, and shownRow stays -1.
    if (startRow >= 0) {
        m_list->setCurrentRow(startRow);
        showSection(startRow);
    }
    resize(1120, 720); // a page of the sample help (760 wide) fits without scrolling sideways
}

QString ShowHelpWindow::shownPicture() const
{
    return m_shownPath;
}

void ShowHelpWindow::showSection(int row)
{
    // Rows out of range are ignored and the previous page stays shown.
    if (row < 0 || row >= int(m_sections.size()))
        return;
    m_shown = row;
    m_shownPath = helpPicturePath(m_programFolder, m_sections[row].picture);
    QPixmap page;
    // The path is cleared whenever the picture does not load, so shownPicture is empty exactly
    // when the page is blank.
    if (m_shownPath.isEmpty() || !page.load(m_shownPath))
        m_shownPath.clear();
    m_image->setPixmap(page); // a missing picture leaves the page empty
}

void ShowHelpWindow::acceptList()
{
    const QList<QListWidgetItem*> chosen = m_list->selectedItems();
    // With nothing selected, the notice appears and the shown page stays.
    if (chosen.isEmpty()) {
        platform::message(QStringLiteral("Раздел не выбран"));
        return;
    }
    showSection(m_list->row(chosen.first()));
}

bool ShowHelpWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            acceptList();
            return true; // the list's Enter must not end the window
        }
    }
    // A double click anywhere in the viewport, including the blank area below the items, goes
    // through acceptList, which reports when nothing is selected.
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        acceptList();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ShowHelp(const dict::Settings& settings, int section, int firstSwitch, QWidget* parent)
{
    std::vector<HelpSection> sections;
    try {
        sections = readHelpSections(settings.programFolder);
    } catch (const platform::FileError& e) {
        platform::reportFileError(e); // an unreadable file shows like a missing one after the notice
    }
    // With no sections this is -1, and the window opens empty.
    const int start = helpStartRow(int(sections.size()), section, firstSwitch);
    ShowHelpWindow window(settings.programFolder, std::move(sections), start, parent);
    platform::execModal(window);
}

} // namespace shell
