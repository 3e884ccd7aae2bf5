/*
 * Lays out the about dialog top to bottom: a bold title with the build date, one read-only box for
 * each version note, the selectable contacts and a right-aligned exit button. ShowAbout makes the
 * dialog delete itself on close, so the exit button's close() also frees it.
 */
#include "app/ShowAboutWindow.h"

#include "app/MainFrameTexts.h"
#include "app/ShowAbout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

ShowAboutWindow::ShowAboutWindow(QWidget* parent)
    : QDialog(parent), m_exit(new QPushButton(QStringLiteral("Выход"), this))
{
    setWindowTitle(QStringLiteral("О программе"));
    // The object name lets the exit button be found by name.
    m_exit->setObjectName(QStringLiteral("EXIT"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Медицинская статистика    ver: ") + programBuildDate(), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    for (const QString& note : aboutNotes()) {
        auto* box = new QPlainTextEdit(note.left(AboutNoteLength), this);
        box->setReadOnly(true);
        // Wide enough that a whole note stands in its five lines, however the window is arranged.
        box->setMinimumWidth(box->fontMetrics().averageCharWidth() * 64);
        // The height holds exactly five lines of the box's font plus a fixed margin, so a longer
        // note scrolls.
        box->setFixedHeight(box->fontMetrics().lineSpacing() * 5 + 12);
        m_notes << box;
        layout->addWidget(box);
    }
    auto* contacts = new QLabel(aboutContacts().join(QLatin1Char('\n')), this);
    contacts->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(contacts);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_exit);
    layout->addLayout(buttons);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::close);
    // The width is fixed at 560 and the height is whatever the layout asks for after the notes are
    // added.
    resize(560, sizeHint().height());
}

QWidget* ShowAbout(QWidget* parent)
{
    auto* window = new ShowAboutWindow(parent);
    // The caller gets no ownership: the window deletes itself once it is closed.
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

} // namespace app
