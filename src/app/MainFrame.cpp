#include "app/MainFrame.h"

#include "app/DispatchRunner.h"
#include "app/EditRekvizit.h"
#include "app/MainFrameTexts.h"
#include "platform/Messages.h"
#include "platform/PrintSetup.h"
#include "platform/Table.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

namespace app {

namespace {

const char* const WindowListMark = "windowList";

// The client area with the map of the region behind the child windows, whole and centred.
class MapArea : public QMdiArea
{
public:
    MapArea(const QString& picture, QWidget* parent) : QMdiArea(parent)
    {
        if (!picture.isEmpty())
            m_map.load(picture);
    }
    bool hasMap() const { return !m_map.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QMdiArea::paintEvent(event);
        if (m_map.isNull())
            return;
        QPainter painter(viewport());
        const QSize size = m_map.size().scaled(viewport()->size(), Qt::KeepAspectRatio);
        const QRect place(
            QPoint((viewport()->width() - size.width()) / 2, (viewport()->height() - size.height()) / 2),
            size);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(place, m_map);
    }

private:
    QPixmap m_map;
};

QString mapPicture(const QString& programFolder)
{
    const QString path = platform::resolveCaseInsensitive(programFolder, QStringLiteral("karta.bmp"));
    return QFileInfo(path).isFile() ? path : QString();
}

QStyle::StandardPixmap buttonIcon(const QString& useName)
{
    if (useName == QLatin1String("?BUTTON3"))
        return QStyle::SP_FileDialogContentsView;
    if (useName == QLatin1String("?BUTTON4"))
        return QStyle::SP_FileDialogDetailedView;
    if (useName == QLatin1String("?BUTTON5"))
        return QStyle::SP_DialogApplyButton;
    return QStyle::SP_FileDialogInfoView;
}

QLabel* toolbarLabel(const QString& text, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    label->setContentsMargins(4, 0, 4, 0);
    return label;
}

} // namespace

MainFrame::MainFrame(ProgramContext& context, std::vector<DispatchEntry> table, QWidget* parent)
    : QMainWindow(parent), m_context(context), m_table(std::move(table)),
      m_mdi(new MapArea(mapPicture(context.settings.programFolder), this)),
      m_runner(new DispatchRunner(context, *this, m_mdi))
{
    platform::setFrameHost(this);
    setWindowTitle(QStringLiteral("Медицинская статистика"));
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSizeF(QApplication::font().pointSizeF());
    setFont(font);
    m_mdi->setObjectName(QStringLiteral("MDI"));
    m_mdi->setViewMode(QMdiArea::SubWindowView); // child windows are reached through the window list
    setCentralWidget(m_mdi);
    buildMenus();
    buildToolbar();
    m_waiting = new QLabel(statusBar());
    m_waiting->setObjectName(QStringLiteral("WAITING"));
    statusBar()->addWidget(m_waiting, 1);
    connect(m_runner, &DispatchRunner::procedureEnded, this, &MainFrame::refreshToolbar);
    refreshToolbar();
    resize(1024, 700);
    if (m_context.ini)
        m_context.ini->fetch(QStringLiteral("Main"), this);
}

MainFrame::~MainFrame()
{
    if (platform::frameHost() == this)
        platform::setFrameHost(nullptr);
}

QAction* MainFrame::action(const QString& useName) const
{
    return findChild<QAction*>(useName);
}

QMenu* MainFrame::menu(const QString& useName) const
{
    return findChild<QMenu*>(useName);
}

QAction* MainFrame::makeAction(const DispatchEntry& entry, QObject* owner)
{
    auto* action = new QAction(entry.text, owner);
    action->setObjectName(entry.useName);
    action->setEnabled(entry.available());
    if (!entry.statusTip.isEmpty())
        action->setStatusTip(entry.statusTip);
    const auto index = std::size_t(&entry - m_table.data());
    connect(action, &QAction::triggered, this, [this, index] { trigger(m_table[index]); });
    return action;
}

void MainFrame::buildMenus()
{
    QMenu* current = nullptr;
    for (const DispatchEntry& entry : m_table) {
        switch (entry.place) {
        case DispatchPlace::Menu:
            current = menuBar()->addMenu(entry.text);
            current->setObjectName(entry.useName);
            current->setFont(font()); // popups are windows of their own and take no font from the bar
            if (entry.windowList)
                connect(current, &QMenu::aboutToShow, this, [this, current] { fillWindowList(current); });
            break;
        case DispatchPlace::MenuItem:
            if (current)
                current->addAction(makeAction(entry, current));
            break;
        case DispatchPlace::BarItem:
            menuBar()->addAction(makeAction(entry, menuBar()));
            break;
        case DispatchPlace::ToolButton:
            break;
        }
    }
}

void MainFrame::buildToolbar()
{
    QToolBar* bar = addToolBar(QStringLiteral("Медицинская статистика"));
    m_toolbar = bar;
    bar->setObjectName(QStringLiteral("TOOLBAR"));
    bar->setMovable(false);
    for (const DispatchEntry& entry : m_table) {
        if (entry.place != DispatchPlace::ToolButton)
            continue;
        QAction* button = makeAction(entry, bar);
        button->setToolTip(entry.text);
        if (!entry.textButton)
            button->setIcon(style()->standardIcon(buttonIcon(entry.useName)));
        bar->addAction(button);
    }
    bar->addSeparator();
    addToolbarTexts(bar);
}

void MainFrame::addToolbarTexts(QToolBar* bar)
{
    m_year = new QSpinBox(bar);
    m_year->setObjectName(QStringLiteral("GLOBYEAR"));
    m_year->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    m_year->setMinimumWidth(m_year->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 36);
    connect(m_year, &QSpinBox::valueChanged, this, &MainFrame::setWorkingYear);
    bar->addWidget(m_year);
    m_first = toolbarLabel({}, QStringLiteral("GLOBYEAR_S"), bar);
    m_last = toolbarLabel({}, QStringLiteral("GLOBYEAR_E"), bar);
    bar->addWidget(m_first);
    bar->addWidget(toolbarLabel(QStringLiteral(" - "), {}, bar));
    bar->addWidget(m_last);
    bar->addSeparator();
    m_region = toolbarLabel({}, QStringLiteral("NAMEOBL"), bar);
    QFont bold = m_region->font();
    bold.setBold(true);
    m_region->setFont(bold);
    bar->addWidget(m_region);
    bar->addSeparator();
    bar->addWidget(toolbarLabel(QStringLiteral("сайт :"), {}, bar));
    bar->addWidget(toolbarLabel(support::Site, QStringLiteral("SITE"), bar));
    bar->addWidget(toolbarLabel(QStringLiteral("почта: "), {}, bar));
    auto* email = new QLineEdit(support::Email.left(20), bar);
    email->setObjectName(QStringLiteral("EMAIL"));
    email->setReadOnly(true);
    email->setFrame(false);
    email->setMaxLength(20);
    email->setFixedWidth(email->fontMetrics().horizontalAdvance(support::Email) + 12);
    bar->addWidget(email);
    bar->addWidget(toolbarLabel(QStringLiteral("ver:") + programBuildDate(), QStringLiteral("VERSION"), bar));
}

void MainFrame::setWorkingYear(int year)
{
    dict::Settings& s = m_context.settings;
    s.GLOBYEAR = clampWorkingYear(year, s.GLOBYEAR_S, s.GLOBYEAR_E);
    if (m_year->value() != s.GLOBYEAR) {
        const QSignalBlocker quiet(m_year);
        m_year->setValue(s.GLOBYEAR);
    }
}

void MainFrame::refreshToolbar()
{
    const dict::Settings& s = m_context.settings;
    {
        const QSignalBlocker quiet(m_year);
        m_year->setRange(s.GLOBYEAR_S, s.GLOBYEAR_E);
    }
    setWorkingYear(s.GLOBYEAR);
    m_first->setText(QString::number(s.GLOBYEAR_S));
    m_last->setText(QString::number(s.GLOBYEAR_E));
    m_region->setText(s.NAMEOBL.left(70).trimmed());
}

void MainFrame::trigger(const DispatchEntry& entry)
{
    switch (entry.standard) {
    case StandardAction::PrintSetup:
        printSetup();
        return;
    case StandardAction::Exit:
        close();
        return;
    case StandardAction::None:
        break;
    }
    m_runner->run(entry);
}

void MainFrame::printSetup()
{
    platform::choosePrinter(this);
}

void MainFrame::blockFrame(bool on)
{
    m_blocked = std::max(0, m_blocked + (on ? 1 : -1));
    menuBar()->setEnabled(m_blocked == 0);
    m_toolbar->setEnabled(m_blocked == 0);
}

void MainFrame::showWaiting(const QString& text)
{
    m_waiting->setText(text);
}

void MainFrame::fillWindowList(QMenu* menu)
{
    for (QAction* old : menu->actions())
        if (old->property(WindowListMark).toBool())
            delete old;
    const QList<QMdiSubWindow*> windows = m_mdi->subWindowList();
    if (windows.isEmpty())
        return;
    menu->addSeparator()->setProperty(WindowListMark, true);
    for (QMdiSubWindow* w : windows) {
        QAction* a = menu->addAction(w->windowTitle());
        a->setProperty(WindowListMark, true);
        a->setCheckable(true);
        a->setChecked(w == m_mdi->activeSubWindow());
        connect(a, &QAction::triggered, m_mdi, [this, w] { m_mdi->setActiveSubWindow(w); });
    }
}

// The modal window that a close of the frame closes next: the innermost one shown, as its close
// box would close it (the report entry asks "СОХРАНИТЬ  ОТЧЕТ ?"). A window further out waits for
// the run of the inner one, its code going on only once that run has returned (the list of the
// batch controls refuses its close until then), so it closes only after that. Nullptr while a box
// waits for the user's answer or when none is shown.
QDialog* MainFrame::nextToClose() const
{
    const QList<QDialog*> modal = platform::modalWindows();
    for (auto it = modal.rbegin(); it != modal.rend(); ++it)
        if (QDialog* w = *it; w->isVisible())
            return qobject_cast<QMessageBox*>(w) ? nullptr : w;
    return nullptr;
}

// Once no run is left: every sub-window and every other window of the frame closes, each asking
// about its own unsaved work; one that stays open keeps the frame open.
bool MainFrame::closeWindows()
{
    m_mdi->closeAllSubWindows();
    bool refused = false;
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        refused = refused || sub->isVisible();
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isWindow() && w->isVisible() && !w->close())
            refused = true;
    return !refused;
}

// A close decides before it acts. While a window's work runs or a box waits for the user's
// answer, nothing is closed and the user is told why. Otherwise the modal windows close from the
// innermost out, each once the run of the one inside it has returned (runEnded); a box that the
// code of a closed window asks meanwhile is still the user's to answer. Once no run is left, the
// windows and the frame close. A window that its own question keeps open ends the close there.
void MainFrame::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (m_closing)
        return; // a close under way: its windows ask their questions, or its runs unwind
    if (const QString refusal = platform::frameCloseRefusal(); !refusal.isEmpty()) {
        m_closing = true; // a second click meanwhile is the same close
        platform::message(refusal, windowTitle(), platform::Icon::Warning);
        m_closing = false;
        return;
    }
    m_closing = true;
    if (QDialog* next = nextToClose()) {
        m_unwinding = next->close();
        m_closing = m_unwinding;
        return;
    }
    if (platform::runsActive() || platform::windowCodeWaits()) {
        m_unwinding = true;
        runEnded(); // the code that waits outside any run is waited for too
        return;
    }
    const bool closed = closeWindows();
    m_closing = false;
    if (!closed)
        return;
    if (m_context.ini)
        m_context.ini->update(QStringLiteral("Main"), this);
    m_closed = true;
    event->accept();
}

void MainFrame::runEnded()
{
    if (!m_unwinding)
        return;
    if (QDialog* next = nextToClose()) {
        if (!next->close())
            m_unwinding = m_closing = false;
        return;
    }
    if (platform::runsActive())
        return; // a box waits for its answer, or a closed window's run has yet to return
    if (platform::windowCodeWaits()) {
        // A window's code waits outside any run (a wait for a program that opens a document): its
        // window closes only once that code has returned, which no run's end tells.
        QTimer::singleShot(50, this, &MainFrame::runEnded);
        return;
    }
    m_unwinding = m_closing = false;
    close();
}

void MainFrame::showEvent(QShowEvent* event)
{
    m_closed = false;
    QMainWindow::showEvent(event);
}

void loadStartupSettings(ProgramContext& context)
{
    EditRekvizit(context.settings, *context.dictionary, 0, 1);
}

int Main(ProgramContext& context)
{
    loadStartupSettings(context);
    MainFrame frame(context);
    platform::showWindow(frame, nullptr);
    return QApplication::exec();
}

} // namespace app
