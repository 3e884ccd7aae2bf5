/*
 * Lists what a user could do next in the running program as Steps of a Reach. Each step has a text
 * for the walk's log and an action that first checks, through a QPointer, that its widget still
 * lives, so a list built before a modal loop does nothing stale after it. reachable picks the
 * scope: an open popup yields only popup steps, and a Qt modal window yields only its widgets,
 * keys and close box. Otherwise the list holds the frame's bars, one window's widgets, keys, close
 * boxes and title bars. numberWindows must run early so openWindows sorts windows repeatably.
 */
#include "Reachable.h"

#include "Input.h"

#include "app/MainFrame.h"
#include "platform/FrameHost.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>

namespace explore {

namespace {

// Whitespace is collapsed and 40 characters are kept, so a 50-character label becomes its first 40
// plus an ellipsis, in double quotes.
QString quoted(const QString& text)
{
    QString t = text.simplified();
    if (t.size() > 40)
        t = t.left(40) + QStringLiteral("…");
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// The steps from `from` on run the code of `window`.
void ownedBy(std::vector<Step>& steps, std::size_t from, QWidget* window)
{
    for (std::size_t i = from; i < steps.size(); ++i)
        steps[i].window = window;
}

bool usable(const QWidget* w)
{
    // An empty visible region drops widgets that are fully covered or clipped away and so cannot
    // be clicked.
    return w->isVisible() && w->isEnabled() && !w->visibleRegion().isEmpty();
}

// The window (top-level or sub-window) that `w` stands in.
QWidget* windowOf(QWidget* w)
{
    // The search starts at the parent, so a window passed in yields its enclosing window, not
    // itself. Sub-windows count even though they are not top-level.
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (p->isWindow() || qobject_cast<QMdiSubWindow*>(p))
            return p;
    return nullptr;
}

bool inFileDialog(const QWidget* w)
{
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (qobject_cast<const QFileDialog*>(p))
            return true;
    return false;
}

QString widgetName(const QWidget* w)
{
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
        if (!b->text().isEmpty())
            return quoted(b->text());
        if (!b->toolTip().isEmpty())
            return quoted(b->toolTip());
    }
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        name += QLatin1Char(' ') + w->objectName();
    return name;
}

QString in(const QWidget* window)
{
    return QStringLiteral(" in ") + windowName(window);
}

// The widgets of `window` that stand in it and in no window inside it; the frame's menu bar
// and toolbars are steps of their own.
QList<QWidget*> widgetsOf(QWidget* window)
{
    QWidget* root = window;
    // For a sub-window, its content widget is searched rather than the sub-window frame with its
    // title bar.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window))
        root = sub->widget();
    QList<QWidget*> out;
    if (!root)
        return out;
    // findChildren is recursive. The windowOf test drops widgets that stand inside a nested dialog
    // or sub-window.
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (windowOf(w) != window || !usable(w))
            continue;
        bool onBar = false;
        // Widgets on a toolbar or menu bar are left to addMenuBar and addToolbars.
        for (QWidget* p = w; p && p != window; p = p->parentWidget())
            onBar = onBar || qobject_cast<QToolBar*>(p) || qobject_cast<QMenuBar*>(p);
        if (!onBar)
            out.append(w);
    }
    return out;
}

void addButton(QAbstractButton* b, const QWidget* window, std::vector<Step>& out)
{
    // In a file dialog, only buttons placed directly in a QDialogButtonBox are kept.
    if (inFileDialog(b) && !qobject_cast<QDialogButtonBox*>(b->parentWidget()))
        return; // its folder buttons lead out of the walk's folders
    // The check box and radio button tests come first because both are buttons too; any other
    // button is named a plain button.
    const char* kind = qobject_cast<QCheckBox*>(b)      ? "check box "
                       : qobject_cast<QRadioButton*>(b) ? "radio button "
                                                        : "button ";
    QPointer<QAbstractButton> p(b);
    out.push_back({QStringLiteral("click ") + QLatin1String(kind) + widgetName(b) + in(window), [p] {
                       if (p)
                           click(p, p->rect().center());
                   }});
}

// Where a cell of a view is shown, scrolled to first as the user would; empty when it cannot
// be shown.
QRect shownCell(QAbstractItemView* v, const QModelIndex& index)
{
    // Scrolling before visualRect brings an off-screen row into view. The rectangle is clipped to
    // the viewport, so a cell that still lies outside gives an empty one.
    v->scrollTo(index);
    const QRect r = v->visualRect(index);
    return r.intersected(v->viewport()->rect());
}

int visibleColumn(QAbstractItemView* v, int columns, Rng& rng)
{
    // Hidden columns of table and tree views are left out. For example, three columns with column
    // 1 hidden give [0, 2], and rng.below(2) picks between them; with none shown the result is -1.
    QList<int> shown;
    for (int c = 0; c < columns; ++c) {
        const auto* table = qobject_cast<QTableView*>(v);
        const auto* tree = qobject_cast<QTreeView*>(v);
        if (!(table && table->isColumnHidden(c)) && !(tree && tree->isColumnHidden(c)))
            shown.append(c);
    }
    return shown.isEmpty() ? -1 : shown[rng.below(int(shown.size()))];
}

void addRows(QAbstractItemView* v, const QWidget* window, Rng& rng, std::vector<Step>& out)
{
    // A QHeaderView is an item view too but is not walked as rows, and a view without a model has
    // no cells.
    if (inFileDialog(v) || qobject_cast<QHeaderView*>(v) || !v->model())
        return;
    const QModelIndex root = v->rootIndex();
    const int rows = v->model()->rowCount(root);
    const int column = visibleColumn(v, v->model()->columnCount(root), rng);
    if (rows <= 0 || column < 0)
        return;
    // Row and column are drawn when the list is built. The persistent index follows the model's
    // moves and turns invalid when its row goes, and then the step does nothing.
    const int row = rng.below(rows);
    const QPersistentModelIndex index = v->model()->index(row, column, root);
    const QString cell = QStringLiteral(" row %1 column %2 (%3) of %4%5")
                             .arg(row)
                             .arg(column)
                             .arg(quoted(index.data().toString()), widgetName(v), in(window));
    QPointer<QAbstractItemView> p(v);
    // Each action scrolls to the cell again when it runs and acts at the cell's centre in viewport
    // coordinates.
    auto at = [p, index](const std::function<void(QWidget*, QPoint)>& act) {
        if (!p || !index.isValid())
            return;
        const QRect r = shownCell(p, index);
        if (!r.isEmpty())
            act(p->viewport(), r.center());
    };
    out.push_back({QStringLiteral("click") + cell, [at] { at(click); }});
    out.push_back({QStringLiteral("double-click") + cell, [at] { at(doubleClick); }});
    // The click selects the cell first; the key then goes to the view itself, not its viewport.
    out.push_back({QStringLiteral("Enter on") + cell, [at, p] {
                       at(click);
                       if (p)
                           key(p, Qt::Key_Return);
                   }});
    if (index.flags() & Qt::ItemIsEditable) {
        // Qt's key codes for 0 to 9 equal their character codes, so Key_0 + 7 is Key_7, which
        // QChar shows as "7".
        const auto digit = Qt::Key(Qt::Key_0 + rng.below(10));
        out.push_back({QStringLiteral("type %1 into").arg(QChar(digit)) + cell, [at, p, digit] {
                           at(click);
                           if (p)
                               key(p, digit);
                       }});
    }
}

void addTabs(QTabBar* bar, const QWidget* window, std::vector<Step>& out)
{
    QPointer<QTabBar> p(bar);
    for (int i = 0; i < bar->count(); ++i)
        if (i != bar->currentIndex() && bar->isTabEnabled(i) && bar->isTabVisible(i))
            out.push_back({QStringLiteral("click tab ") + quoted(bar->tabText(i)) + in(window), [p, i] {
                               // The index is checked again because tabs may have been removed
                               // before the step runs.
                               if (p && i < p->count())
                                   click(p, p->tabRect(i).center());
                           }});
}

bool editable(const QWidget* w)
{
    if (const auto* e = qobject_cast<const QLineEdit*>(w))
        return !e->isReadOnly();
    if (const auto* s = qobject_cast<const QAbstractSpinBox*>(w))
        return !s->isReadOnly();
    // A view counts only when its current cell is editable and at least one edit trigger is on.
    if (const auto* v = qobject_cast<const QAbstractItemView*>(w))
        return v->currentIndex().isValid() && (v->currentIndex().flags() & Qt::ItemIsEditable) &&
               v->editTriggers() != QAbstractItemView::NoEditTriggers;
    return false;
}

void addField(QWidget* w, const QWidget* window, Rng& rng, std::vector<Step>& out)
{
    if (inFileDialog(w))
        return;
    QPointer<QWidget> p(w);
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // A combo box with one item or none gets no step. Otherwise it takes focus and Down moves
        // it to the next choice.
        if (combo->count() > 1)
            out.push_back({QStringLiteral("next choice of ") + widgetName(w) + in(window), [p] {
                               if (!p)
                                   return;
                               p->setFocus(Qt::TabFocusReason);
                               key(p, Qt::Key_Down);
                           }});
        return;
    }
    // Line edits inside a spin box or combo box belong to that widget and are not walked on their
    // own.
    if (!editable(w) || qobject_cast<QAbstractSpinBox*>(w->parentWidget()) ||
        qobject_cast<QAbstractItemView*>(w) || qobject_cast<QComboBox*>(w->parentWidget()))
        return;
    const auto digit = Qt::Key(Qt::Key_0 + rng.below(10));
    out.push_back(
        {QStringLiteral("type %1 into ").arg(QChar(digit)) + widgetName(w) + in(window), [p, digit] {
             if (!p)
                 return;
             // The click gives focus but may also destroy the widget, hence the second check
             // before the key.
             click(p, p->rect().center());
             if (p)
                 key(p, digit);
         }});
}

void addWidgets(QWidget* window, Rng& rng, std::vector<Step>& out)
{
    // The start index is remembered so that only this window's new steps are tagged with it.
    const std::size_t from = out.size();
    for (QWidget* w : widgetsOf(window)) {
        // Buttons are tested first, so tool buttons, check boxes and radio buttons are clicked,
        // never typed into.
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            addButton(b, window, out);
        else if (auto* v = qobject_cast<QAbstractItemView*>(w))
            addRows(v, window, rng, out);
        else if (auto* bar = qobject_cast<QTabBar*>(w))
            addTabs(bar, window, out);
        else
            addField(w, window, rng, out);
    }
    ownedBy(out, from, window);
}

void addMenuBar(app::MainFrame& frame, std::vector<Step>& out)
{
    QMenuBar* bar = frame.menuBar();
    // A grey menu bar offers no steps at all.
    if (!bar->isEnabled())
        return;
    for (QAction* a : bar->actions()) {
        if (a->isSeparator() || !a->isVisible() || !a->isEnabled())
            continue;
        QPointer<QMenuBar> p(bar);
        QPointer<QAction> action(a);
        // An entry with a submenu opens a popup, which the next reachable call turns into popup
        // steps.
        const QString what =
            a->menu()
                ? QString(QStringLiteral("open the menu ") + quoted(a->text()))
                : QString(QStringLiteral("click ") + quoted(a->text()) + QStringLiteral(" on the menu bar"));
        out.push_back({what, [p, action] {
                           if (p && action)
                               click(p, p->actionGeometry(action).center());
                       }});
    }
}

// The working year: one up or down, or a year typed over it as the user types one.
void addYear(QSpinBox* year, Rng& rng, std::vector<Step>& out)
{
    QPointer<QSpinBox> p(year);
    for (Qt::Key k : {Qt::Key_Up, Qt::Key_Down})
        out.push_back(
            {QStringLiteral("press %1 in the working year").arg(k == Qt::Key_Up ? "Up" : "Down"), [p, k] {
                 if (!p)
                     return;
                 click(p, p->rect().center());
                 if (p)
                     key(p, k);
             }});
    // The year is drawn from the spin box range, both ends included. For example, minimum 2000 and
    // maximum 2030 give rng.below(31), so any year from 2000 to 2030.
    const int typed = year->minimum() + rng.below(year->maximum() - year->minimum() + 1);
    out.push_back({QStringLiteral("type the year %1 into the working year").arg(typed), [p, typed] {
                       if (!p)
                           return;
                       click(p, p->rect().center());
                       if (p)
                           key(p, Qt::Key_A, Qt::ControlModifier);
                       for (const QChar c : QString::number(typed))
                           if (p)
                               key(p, Qt::Key(Qt::Key_0 + c.digitValue()));
                       if (p)
                           key(p, Qt::Key_Return);
                   }});
}

void addToolbars(app::MainFrame& frame, Rng& rng, std::vector<Step>& out)
{
    for (QToolBar* bar : frame.findChildren<QToolBar*>()) {
        if (!bar->isVisible() || !bar->isEnabled())
            continue;
        for (QAction* a : bar->actions()) {
            // Only actions shown as tool buttons are clicked here; spin boxes on the bar are
            // handled just below.
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
            if (!button || a->isSeparator() || !a->isEnabled() || !usable(button))
                continue;
            QPointer<QToolButton> p(button);
            out.push_back({QStringLiteral("click the toolbar button ") + quoted(a->toolTip()), [p] {
                               if (p)
                                   click(p, p->rect().center());
                           }});
        }
        for (QSpinBox* year : bar->findChildren<QSpinBox*>())
            if (usable(year))
                addYear(year, rng, out);
    }
}

// The popup takes the next step: one of its items, or Escape.
void addPopup(QWidget* popup, Rng& rng, std::vector<Step>& out)
{
    QPointer<QWidget> p(popup);
    if (auto* menu = qobject_cast<QMenu*>(popup)) {
        for (QAction* a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible() || !a->isEnabled())
                continue;
            QPointer<QAction> action(a);
            // An item whose object name is ?EXIT is marked EndsTheWalk; every other item gets 4 *
            // Ordinary in place of Ordinary.
            out.push_back({QStringLiteral("click the menu item ") + quoted(a->text()),
                           [p, menu, action] {
                               if (p && action)
                                   click(menu, menu->actionGeometry(action).center());
                           },
                           a->objectName() == QLatin1String("?EXIT") ? EndsTheWalk : 4 * Ordinary});
        }
    } else {
        // A popup that is not a menu is walked like a window, through its widgets.
        addWidgets(popup, rng, out);
    }
    // Escape is offered for every popup, menu or not.
    out.push_back({QStringLiteral("press Escape in the popup"), [p] {
                       if (p)
                           key(p, Qt::Key_Escape);
                   }});
}

QWidget* keyTarget(QWidget* working)
{
    // Keys go where Qt would deliver them: the focus widget, else the active window, else the
    // working window.
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return working;
}

void addKeys(QWidget* working, Rng& rng, std::vector<Step>& out)
{
    QWidget* target = keyTarget(working);
    if (!target)
        return;
    QPointer<QWidget> p(target);
    // Key steps are owned by the target's window, or by the target itself when it is a window or
    // stands in none.
    QWidget* window = target->isWindow() || !windowOf(target) ? target : windowOf(target);
    const std::size_t from = out.size();
    const QString into = QStringLiteral(" into ") + widgetName(target) + in(window);
    auto press = [&](const QString& name, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        out.push_back({QStringLiteral("press ") + name + into, [p, k, m] {
                           if (p)
                               key(p, k, m);
                       }});
    };
    press(QStringLiteral("Enter"), Qt::Key_Return);
    press(QStringLiteral("Escape"), Qt::Key_Escape);
    // In a file dialog only Enter and Escape are offered.
    if (inFileDialog(target))
        return; // its lists lead out of the walk's folders
    press(QStringLiteral("Tab"), Qt::Key_Tab);
    press(QStringLiteral("Up"), Qt::Key_Up);
    press(QStringLiteral("Down"), Qt::Key_Down);
    press(QStringLiteral("Left"), Qt::Key_Left);
    press(QStringLiteral("Right"), Qt::Key_Right);
    press(QStringLiteral("Ctrl+W"), Qt::Key_W, Qt::ControlModifier);
    press(QStringLiteral("Ctrl+F4"), Qt::Key_F4, Qt::ControlModifier);
    out.push_back({QStringLiteral("press Ctrl+Tab") + into, [p] {
                       if (p)
                           ctrlTab(p);
                   }});
    // A digit is offered only when the target takes text or has an editable current cell.
    if (editable(target)) {
        const auto digit = Qt::Key(Qt::Key_0 + rng.below(10));
        press(QString(QChar(digit)), digit);
    }
    // Alt+F4 is the window manager's: it closes the active top-level window.
    if (QWidget* active = QApplication::activeWindow()) {
        QPointer<QWidget> a(active);
        // Alt+F4 on the frame is marked EndsTheWalk; on any other active window it is Ordinary.
        out.push_back({QStringLiteral("press Alt+F4 on ") + windowName(active),
                       [a] {
                           if (a)
                               closeBox(a);
                       },
                       qobject_cast<app::MainFrame*>(active) ? EndsTheWalk : Ordinary});
    }
    ownedBy(out, from, window);
}

void addWindows(app::MainFrame& frame, QWidget* working, Reach& r)
{
    // Every open window gets a close-box step, which ends the walk for the frame. All but the
    // working window also get a title-bar click, which raises them.
    for (QWidget* w : openWindows(frame)) {
        QPointer<QWidget> p(w);
        r.closes.push_back({QStringLiteral("close box of ") + windowName(w),
                            [p] {
                                if (p)
                                    closeBox(p);
                            },
                            w == &frame ? EndsTheWalk : Ordinary, w});
        if (w != working)
            r.titles.push_back({QStringLiteral("click the title bar of ") + windowName(w),
                                [p] {
                                    if (p)
                                        clickTitle(p);
                                },
                                Ordinary, w});
    }
}

const char* const OrderMark = "exploreOrder";

// Numbers the top-level windows in the order they are first shown, so that the same walk sees
// them in the same order (the application's list of them has none).
class WindowOrder : public QObject
{
protected:
    // A top-level widget is marked on its first Show only, so a window hidden and shown again
    // keeps its number. Returning false lets the event go on.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Show && object->isWidgetType() &&
            static_cast<QWidget*>(object)->isWindow() && !object->property(OrderMark).isValid())
            object->setProperty(OrderMark, ++m_shown);
        return false;
    }

private:
    qlonglong m_shown = 0;
};

} // namespace

void numberWindows()
{
    static WindowOrder* order = new WindowOrder; // as long as the application's filters
    // This must run before windows are shown: a window shown earlier has no mark and reads as 0
    // when sorted.
    qApp->installEventFilter(order);
}

QString windowName(const QWidget* window)
{
    if (!window)
        return QStringLiteral("(no window)");
    // A message box is named by the first line of its text rather than by its title.
    if (const auto* box = qobject_cast<const QMessageBox*>(window))
        return QStringLiteral("box ") + quoted(box->text().section(QLatin1Char('\n'), 0, 0));
    const QString kind = qobject_cast<const QMdiSubWindow*>(window)    ? QStringLiteral("sub-window ")
                         : qobject_cast<const app::MainFrame*>(window) ? QStringLiteral("the frame ")
                                                                       : QStringLiteral("window ");
    return kind + quoted(window->windowTitle());
}

QWidget* workingWindow(app::MainFrame& frame)
{
    // Priority: Qt's active modal widget, then the last visible window of platform::modalWindows,
    // then a visible ProgressDialog, then the active visible sub-window, then the frame.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    const QList<QDialog*> runs = platform::modalWindows();
    for (auto it = runs.rbegin(); it != runs.rend(); ++it)
        if ((*it)->isVisible())
            return *it;
    // The class is matched by its exact name, so subclasses of the progress window do not count.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &frame && w->isVisible() &&
            qstrcmp(w->metaObject()->className(), "platform::ProgressDialog") == 0)
            return w;
    if (QMdiSubWindow* sub = frame.mdiArea()->activeSubWindow(); sub && sub->isVisible())
        return sub;
    return &frame;
}

std::vector<QWidget*> openWindows(app::MainFrame& frame)
{
    std::vector<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        // Popups, tooltips, splash screens and the desktop are left out.
        if (w->isVisible() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen &&
            type != Qt::Desktop)
            out.push_back(w);
    }
    // Windows are sorted by OrderMark, so a window never marked reads as 0 and sorts first.
    std::sort(out.begin(), out.end(), [](const QWidget* a, const QWidget* b) {
        return a->property(OrderMark).toLongLong() < b->property(OrderMark).toLongLong();
    });
    // Sub-windows follow the top-level windows, in the MDI area's own order.
    for (QMdiSubWindow* sub : frame.mdiArea()->subWindowList())
        if (sub->isVisible())
            out.push_back(sub);
    return out;
}

Reach reachable(app::MainFrame& frame, Rng& rng)
{
    Reach r;
    if (QWidget* popup = QApplication::activePopupWidget()) {
        addPopup(popup, rng, r.popup);
        // The frame's menus run the frame's code; another popup, that of the window it opened from.
        QWidget* from = frame.isAncestorOf(popup->parentWidget()) || popup->parentWidget() == &frame
                            ? &frame
                            : windowOf(popup->parentWidget());
        ownedBy(r.popup, 0, from);
        return r;
    }
    QWidget* working = workingWindow(frame);
    if (QWidget* modal = QApplication::activeModalWidget()) {
        // Qt's own modality: nothing but that window takes input.
        addWidgets(modal, rng, r.widgets);
        addKeys(modal, rng, r.keys);
        QPointer<QWidget> p(modal);
        r.closes.push_back({QStringLiteral("close box of ") + windowName(modal),
                            [p] {
                                if (p)
                                    closeBox(p);
                            },
                            Ordinary, modal});
        // While a Qt modal window runs, neither the frame's bars nor other windows get steps.
        return r;
    }
    addMenuBar(frame, r.frame);
    addToolbars(frame, rng, r.frame);
    ownedBy(r.frame, 0, &frame);
    // Mostly the window the user works in; now and then a click into another open window.
    const std::vector<QWidget*> open = openWindows(frame);
    QWidget* clicked = working;
    // Another window is picked only when rng.chance(20) holds, and the pick may be the working
    // window itself.
    if (!open.empty() && rng.chance(20))
        clicked = open[std::size_t(rng.below(int(open.size())))];
    addWidgets(clicked, rng, r.widgets);
    // Keys still go to the working window even when the widgets come from another one.
    addKeys(working, rng, r.keys);
    addWindows(frame, working, r);
    return r;
}

} // namespace explore
