/*
 * Runs the main window: an MDI frame with menus, one toolbar routed to the active child window,
 * and child window places kept in an ini store. A toolbar press goes to the active subwindow's
 * widget through ToolbarTarget, and updateTools enables each button by asking that widget whether
 * it handles it. This refresh runs on activation, focus changes, current-row changes and child
 * destruction. addChild is how browses and their forms enter the MDI area, and an event filter
 * saves each subwindow's geometry under its ini section when it closes. RunZorv ties an ini file
 * in the working folder to the frame, runs the event loop, and syncs the ini after the frame is
 * destroyed.
 */
#include "ruleeditor/ZorvFrame.h"

#include "platform/ErrorReporter.h"
#include "platform/FitWindow.h"
#include "platform/FrameHost.h"
#include "platform/IniStore.h"
#include "platform/PrintSetup.h"
#include "ruleeditor/BrowseContr2t.h"
#include "ruleeditor/UpdateContr2t.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

namespace zorv {

ZorvFrame::ZorvFrame(const QString& path, platform::IniStore* ini, QWidget* parent)
    : QMainWindow(parent), m_path(path), m_ini(ini), m_file(path), m_mdi(new QMdiArea(this))
{
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("Application"));
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_mdi->setObjectName(QStringLiteral("MDI"));
    setCentralWidget(m_mdi);
    // The frame keeps a table object of its own open for its whole life; closeEvent closes it.
    m_file.open();
    buildMenus();
    buildToolbar();
    // Calling statusBar creates the status bar now, giving the status tips and updateTools a place
    // to show messages.
    statusBar();
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &ZorvFrame::updateTools);
    connect(qApp, &QApplication::focusChanged, this, &ZorvFrame::updateTools);
    resize(1000, 700);
    // Fetched after resize, so a kept geometry under "Main" overrides the default size.
    if (m_ini)
        m_ini->fetch(QStringLiteral("Main"), this);
    updateTools();
}

ZorvFrame::~ZorvFrame()
{
    // The child windows go first, while the toolbar they report to is still there.
    m_dying = true;
    delete m_mdi;
}

void ZorvFrame::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction* setup = file->addAction(QStringLiteral("&Print Setup ..."));
    setup->setStatusTip(QStringLiteral("Setup printer"));
    connect(setup, &QAction::triggered, this, [this] { platform::choosePrinter(this); });
    file->addSeparator();
    QAction* exit = file->addAction(QStringLiteral("E&xit"));
    exit->setStatusTip(QStringLiteral("Exit this application"));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    // The clipboard commands act on the entry that has the focus.
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    const std::pair<const char*, std::function<void(QLineEdit*)>> clip[] = {
        {"Cu&t", [](QLineEdit* e) { e->cut(); }},
        {"&Copy", [](QLineEdit* e) { e->copy(); }},
        {"&Paste", [](QLineEdit* e) { e->paste(); }}};
    for (const auto& entry : clip) {
        QAction* a = edit->addAction(QString::fromUtf8(entry.first));
        connect(a, &QAction::triggered, this, [act = entry.second] {
            // When the focus is not in a line edit the command does nothing.
            if (auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
                act(e);
        });
    }

    QMenu* browse = menuBar()->addMenu(QStringLiteral("&Browse"));
    m_browse = browse->addAction(QStringLiteral("Browse the Contr2t file"));
    m_browse->setObjectName(QStringLiteral("?BROWSECONTR2T"));
    m_browse->setStatusTip(QStringLiteral("Browse Contr2t"));
    connect(m_browse, &QAction::triggered, this, [this] { openBrowse(); });

    QMenu* window = menuBar()->addMenu(QStringLiteral("&Window"));
    connect(window->addAction(QStringLiteral("T&ile")), &QAction::triggered, m_mdi,
            &QMdiArea::tileSubWindows);
    connect(window->addAction(QStringLiteral("&Cascade")), &QAction::triggered, m_mdi,
            &QMdiArea::cascadeSubWindows);
    connect(window->addAction(QStringLiteral("&Arrange Icons")), &QAction::triggered, this, [this] {
        // Minimized child windows are lined up along the bottom of the client area.
        int x = 0;
        for (QMdiSubWindow* w : m_mdi->subWindowList()) {
            if (!w->isMinimized())
                continue;
            w->move(x, m_mdi->viewport()->height() - w->height());
            // With two minimized windows 160 pixels wide, the first goes to x = 0 and the second
            // to x = 160, both with their bottoms on the viewport's lower edge.
            x += w->width();
        }
    });

    // No help file is set for the program.
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    for (const char* text : {"&Contents", "&Search for Help On...", "&How to Use Help"})
        help->addAction(QString::fromUtf8(text))->setEnabled(false);
}

void ZorvFrame::buildToolbar()
{
    QToolBar* bar = addToolBar(QStringLiteral("Toolbar"));
    bar->setObjectName(QStringLiteral("?TOOLBAR"));
    struct Button
    {
        ToolButton button;
        QStyle::StandardPixmap icon;
        const char* tip;
    };
    // The array order is the toolbar order; the separators after Last and Delete split navigation,
    // editing and the rest.
    const Button buttons[] = {
        {ToolButton::First, QStyle::SP_MediaSkipBackward, "Go to the First Page"},
        {ToolButton::PriorPage, QStyle::SP_MediaSeekBackward, "Go to the Prior Page"},
        {ToolButton::PriorRecord, QStyle::SP_ArrowUp, "Go to the Prior Record"},
        {ToolButton::Locate, QStyle::SP_FileDialogContentsView, "Locate record"},
        {ToolButton::NextRecord, QStyle::SP_ArrowDown, "Go to the Next Record"},
        {ToolButton::NextPage, QStyle::SP_MediaSeekForward, "Go to the Next Page"},
        {ToolButton::Last, QStyle::SP_MediaSkipForward, "Go to the Last Page"},
        {ToolButton::Select, QStyle::SP_DialogApplyButton, "Select This Record"},
        {ToolButton::Insert, QStyle::SP_FileIcon, "Insert a New Record"},
        {ToolButton::Change, QStyle::SP_FileDialogDetailedView, "Edit This Record"},
        {ToolButton::Delete, QStyle::SP_TrashIcon, "Delete This Record"},
        {ToolButton::History, QStyle::SP_BrowserReload, "Previous value"},
        {ToolButton::Help, QStyle::SP_DialogHelpButton, "Get Help"},
    };
    for (const Button& b : buttons) {
        QAction* a = bar->addAction(style()->standardIcon(b.icon), QString::fromUtf8(b.tip));
        a->setToolTip(QString::fromUtf8(b.tip));
        connect(a, &QAction::triggered, this, [this, button = b.button] { pressTool(button); });
        // Every button is mapped to its action, which updateTools walks and toolAction looks up.
        m_tools[b.button] = a;
        if (b.button == ToolButton::Last || b.button == ToolButton::Delete)
            bar->addSeparator();
    }
    // The year entry and the empty button of the toolbar have no effect.
    bar->addSeparator();
    auto* year = new QLineEdit;
    year->setObjectName(QStringLiteral("year"));
    year->setMaxLength(4);
    year->setFixedWidth(year->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    bar->addWidget(year);
    auto* empty = new QToolButton;
    empty->setObjectName(QStringLiteral("empty"));
    bar->addWidget(empty);
}

QAction* ZorvFrame::toolAction(ToolButton button) const
{
    const auto it = m_tools.find(button);
    // A button that is not on the toolbar yields nullptr.
    return it == m_tools.end() ? nullptr : it->second;
}

ToolbarTarget* ZorvFrame::activeTarget() const
{
    QMdiSubWindow* w = m_mdi->activeSubWindow();
    // When the active child is not a ToolbarTarget, or nothing is active, the result is nullptr
    // and every button ends up disabled.
    return w ? dynamic_cast<ToolbarTarget*>(w->widget()) : nullptr;
}

void ZorvFrame::pressTool(ToolButton button)
{
    if (ToolbarTarget* t = activeTarget())
        t->press(button);
    // Refreshed after each press, because a press can open a window or change the current rule.
    updateTools();
}

void ZorvFrame::updateTools()
{
    if (m_dying)
        return;
    ToolbarTarget* t = activeTarget();
    for (auto& [button, action] : m_tools)
        action->setEnabled(t && t->handles(button));
    if (QMdiSubWindow* w = m_mdi->activeSubWindow())
        statusBar()->showMessage(w->widget()->statusTip());
    else
        statusBar()->clearMessage();
}

QMdiSubWindow* ZorvFrame::addChild(QWidget* window, const QString& iniSection, QWidget* owner)
{
    // Both the widget and its subwindow delete on close; the destroyed connection below then
    // refreshes the toolbar.
    window->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = m_mdi->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(window->windowTitle());
    sub->adjustSize();
    // fetch returns true only when a place was kept; a window at (100, 50) that meets another at
    // that spot moves to (124, 74).
    if (m_ini && m_ini->fetch(iniSection, sub)) {
        // Two windows of one section would open on top of each other.
        for (QMdiSubWindow* other : m_mdi->subWindowList())
            if (other != sub && other->geometry().topLeft() == sub->geometry().topLeft())
                sub->move(sub->pos() + QPoint(24, 24));
    } else if (auto* near = owner ? qobject_cast<QMdiSubWindow*>(owner->parentWidget()) : nullptr) {
        // With no place kept, a browse's form opens over that browse, not over another one.
        sub->move(near->pos() + QPoint(24, 24));
    }
    platform::fitWindow(*sub);
    connect(window, &QObject::destroyed, this, &ZorvFrame::updateTools);
    // The place is kept when the window closes.
    sub->setProperty("iniSection", iniSection);
    // The frame watches the subwindow's events to catch its Close event.
    sub->installEventFilter(this);
    window->show();
    sub->show();
    m_mdi->setActiveSubWindow(sub);
    updateTools();
    return sub;
}

BrowseContr2t* ZorvFrame::openBrowse()
{
    auto* browse = new BrowseContr2t(
        m_path, [this](QWidget* w, const QString& section, QWidget* owner) { addChild(w, section, owner); });
    addChild(browse, QStringLiteral("BrowseContr2t"));
    // The toolbar is also refreshed whenever the browse's current row changes.
    connect(browse->list()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ZorvFrame::updateTools);
    return browse;
}

bool ZorvFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && m_ini) {
        // The geometry is saved on each Close event of a watched subwindow; the event is passed
        // on, so the close itself goes ahead.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(watched))
            m_ini->update(sub->property("iniSection").toString(), sub);
    }
    return QMainWindow::eventFilter(watched, event);
}

void ZorvFrame::closeEvent(QCloseEvent* event)
{
    m_mdi->closeAllSubWindows();
    // When any child window stayed open, the frame refuses to close and neither saves its place
    // nor closes its table.
    if (!m_mdi->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    if (m_ini)
        m_ini->update(QStringLiteral("Main"), this);
    m_file.close();
    event->accept();
}

int RunZorv(const QString& workingFolder)
{
    // An absolute folder keeps the ini path and the rule file path fixed, whatever the current
    // directory becomes later.
    const QString folder = QDir(workingFolder).absolutePath();
    platform::IniStore ini(QDir(folder).filePath(QStringLiteral("zorv.INI")));
    int result = 0;
    {
        // The frame lives in its own scope, so it is destroyed, its children with it, before
        // ini.sync writes the store.
        ZorvFrame frame(contr2tPath(folder), &ini);
        platform::showWindow(frame, nullptr);
        result = QApplication::exec();
    }
    ini.sync();
    return result;
}

} // namespace zorv
