// The one rule for a window's size and place: within the room it has, its preferred size
// kept where the room allows, content that needs more room scrolling inside it, and fitted
// again when the program makes it grow; where the user drags it is the user's.

#include "platform/FitWindow.h"
#include "platform/FrameHost.h"

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A window of `least` content at the least (a block that cannot shrink) with a button below
// it, asking for the size `wanted`.
struct Window : QDialog
{
    QWidget* block = new QWidget;
    QPushButton* button = new QPushButton(QStringLiteral("Выход"));

    Window(QSize least, QSize wanted)
    {
        block->setMinimumSize(least);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(block, 1);
        layout->addWidget(button, 0, Qt::AlignRight); // at the far corner
        resize(wanted);
    }
};

// `button` brought into sight as the user scrolls to it: then it lies wholly within `window`.
bool reachable(QWidget* button, QWidget* window)
{
    QApplication::processEvents(); // the layouts settle
    if (auto* scroll = window->findChild<QScrollArea*>()) {
        scroll->ensureWidgetVisible(button, 0, 0);
        QApplication::processEvents();
    }
    QRect r(button->mapTo(window, QPoint(0, 0)), button->size());
    for (QWidget* w = button->parentWidget(); w != window; w = w->parentWidget())
        if (!QRect(w->mapTo(window, QPoint(0, 0)), w->size()).contains(r))
            return false;
    return window->rect().contains(r);
}

// An area of 800x600 with a sub-window of 300x200 at 100,100 in it, under the rule or not.
struct Area
{
    QMdiArea area;
    Window* content = new Window(QSize(100, 50), QSize(300, 200));
    QMdiSubWindow* sub = area.addSubWindow(content);

    explicit Area(bool fitted)
    {
        area.resize(800, 600);
        area.show();
        sub->setGeometry(100, 100, 300, 200);
        if (fitted)
            platform::fitWindow(*sub);
        sub->show();
    }
};

// The user drags the sub-window with the left button from `from`, a point of its own, by
// `by`: the pointer over it first, then pressed, moved in steps, and let go.
void drag(QMdiSubWindow* sub, QPoint from, QPoint by)
{
    const QPoint start = sub->mapToGlobal(from);
    QMouseEvent hover(QEvent::MouseMove, QPointF(from), QPointF(start), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(sub, &hover); // the sub-window learns what lies under the pointer
    QTest::mousePress(sub, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 5; ++step)
        QTest::mouseMove(sub, sub->mapFromGlobal(start + by * step / 5));
    QTest::mouseRelease(sub, Qt::LeftButton, {}, sub->mapFromGlobal(start + by));
    QApplication::processEvents();
}

QByteArray placeText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toLatin1();
}

enum class Grip { TitleBar, TopRightCorner, MenuMove };

QPoint pointOf(QMdiSubWindow* sub, Grip grip)
{
    return grip == Grip::TitleBar ? QPoint(sub->width() / 3, sub->widget()->y() / 2)
                                  : QPoint(sub->width() - 2, 1);
}

} // namespace

class TstFitWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void topLevelWindow_data();
    void topLevelWindow();
    void windowThatGrowsStaysInside();
    void subWindow_data();
    void subWindow();
    void subWindowGoesWhereTheUserDragsIt_data();
    void subWindowGoesWhereTheUserDragsIt();
    void subWindowThatGrowsStaysInside();
};

void TstFitWindow::topLevelWindow_data()
{
    const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size();
    QTest::addColumn<QSize>("least");
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QSize>("size"); // the window's own size, without its decoration
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("fits: its own size") << QSize(200, 100) << QSize(600, 400) << QSize(600, 400) << false;
    QTest::newRow("asks for more than the screen, shrinks to it")
        << QSize(200, 100) << room + QSize(400, 300) << QSize() << false;
    QTest::newRow("content taller than the screen scrolls")
        << QSize(200, room.height() + 200) << QSize(600, room.height() + 300) << QSize() << true;
    QTest::newRow("content wider than the screen scrolls")
        << QSize(room.width() + 200, 100) << QSize(room.width() + 300, 400) << QSize() << true;
}

void TstFitWindow::topLevelWindow()
{
    QFETCH(QSize, least);
    QFETCH(QSize, wanted);
    QFETCH(QSize, size);
    QFETCH(bool, scrolls);
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    Window w(least, wanted);
    w.move(room.topLeft() + QPoint(300, 200));
    platform::showWindow(w, nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY2(room.contains(w.frameGeometry()), qPrintable(QStringLiteral("%1x%2 at %3,%4")
                                                              .arg(w.frameGeometry().width())
                                                              .arg(w.frameGeometry().height())
                                                              .arg(w.frameGeometry().x())
                                                              .arg(w.frameGeometry().y())));
    if (size.isValid()) {
        QCOMPARE(w.size(), size);
    } else { // as large as the screen lets it be, the window manager's decoration aside
        const QSize shown = w.frameGeometry().size();
        QVERIFY(wanted.width() <= room.width() || shown.width() > room.width() - 40);
        QVERIFY(wanted.height() <= room.height() || shown.height() > room.height() - 40);
    }
    QCOMPARE(w.findChild<QScrollArea*>() != nullptr, scrolls);
    QVERIFY(reachable(w.button, &w));
    QVERIFY(reachable(w.block, &w) || scrolls);
}

// A window that grows downward from where it stands, as a page of it asks for more room, is
// moved up so that it stays wholly on the screen; what fits stays where it is.
void TstFitWindow::windowThatGrowsStaysInside()
{
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    Window w(QSize(200, 60), QSize(500, 150));
    w.move(room.left() + 100, room.bottom() - 300);
    platform::showWindow(w, nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QPoint before = w.pos();
    QCOMPARE(before, QPoint(room.left() + 100, room.bottom() - 300));
    w.resize(500, 520);
    QCOMPARE(w.size(), QSize(500, 520));
    QVERIFY(room.contains(w.frameGeometry()));
    QCOMPARE(w.x(), before.x());
    QVERIFY(reachable(w.button, &w));
    w.resize(500, room.height() + 400); // beyond the screen itself: as tall as it is
    QVERIFY(room.contains(w.frameGeometry()));
    QCOMPARE(w.frameGeometry().height(), room.height());
}

void TstFitWindow::subWindow_data()
{
    QTest::addColumn<QSize>("least");
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<bool>("keepsSize");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("fits") << QSize(100, 50) << QSize(300, 200) << true << false;
    QTest::newRow("asks for more than the area") << QSize(100, 50) << QSize(900, 700) << false << false;
    QTest::newRow("content larger than the area scrolls")
        << QSize(700, 600) << QSize(800, 700) << false << true;
}

// A sub-window, placed where its kept place would put it, stands within the area's viewport.
void TstFitWindow::subWindow()
{
    QFETCH(QSize, least);
    QFETCH(QSize, wanted);
    QFETCH(bool, keepsSize);
    QFETCH(bool, scrolls);
    QMdiArea area;
    area.resize(500, 400);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    auto* w = new Window(least, wanted);
    QMdiSubWindow* sub = area.addSubWindow(w);
    sub->setGeometry(QRect(QPoint(350, 300), sub->sizeHint() - w->sizeHint() + wanted));
    platform::fitWindow(*sub);
    sub->show();
    const QRect viewport = area.viewport()->rect();
    QVERIFY(viewport.contains(sub->geometry()));
    if (keepsSize)
        QCOMPARE(w->size(), wanted);
    QCOMPARE(w->findChild<QScrollArea*>() != nullptr, scrolls);
    QVERIFY(reachable(w->button, sub));
}

void TstFitWindow::subWindowGoesWhereTheUserDragsIt_data()
{
    QTest::addColumn<QPoint>("moved"); // by the title bar first
    QTest::addColumn<Grip>("grip");
    QTest::addColumn<QPoint>("by");
    QTest::newRow("title bar, to the right") << QPoint() << Grip::TitleBar << QPoint(550, 0);
    QTest::newRow("title bar, down and to the left") << QPoint() << Grip::TitleBar << QPoint(-250, 300);
    QTest::newRow("Move of the title bar's menu, by the keys")
        << QPoint() << Grip::MenuMove << QPoint(550, 0);
    // The area holds the edges it reaches, so the corner of one already pushed aside is taken.
    QTest::newRow("corner of one pushed beyond the left")
        << QPoint(-250, 300) << Grip::TopRightCorner << QPoint(200, -50);
}

// A drag by the title bar, a move by the keys or a resize by a corner ends where the user let
// go, as it does for a sub-window without the rule, also partly beyond the area.
void TstFitWindow::subWindowGoesWhereTheUserDragsIt()
{
    QFETCH(QPoint, moved);
    QFETCH(Grip, grip);
    QFETCH(QPoint, by);
    Area plain(false);
    Area fitted(true);
    QVERIFY(QTest::qWaitForWindowExposed(&fitted.area));
    QRect before;
    for (Area* a : {&plain, &fitted}) {
        if (!moved.isNull())
            drag(a->sub, pointOf(a->sub, Grip::TitleBar), moved);
        if (a == &plain)
            before = a->sub->geometry();
        if (grip != Grip::MenuMove) {
            drag(a->sub, pointOf(a->sub, grip), by);
            continue;
        }
        for (QAction* action : a->sub->systemMenu()->actions())
            if (action->text().remove(QLatin1Char('&')) == QStringLiteral("Move"))
                action->trigger();
        for (int step = 0; step < by.x() / a->sub->keyboardSingleStep(); ++step)
            QTest::keyClick(a->sub, Qt::Key_Right);
        QTest::keyClick(a->sub, Qt::Key_Return);
    }
    const QRect dropped = plain.sub->geometry();
    QVERIFY2(dropped != before, "the user's move did not reach the sub-window");
    QVERIFY2(!plain.area.viewport()->rect().contains(dropped), placeText(dropped).constData());
    QCOMPARE(fitted.sub->geometry(), dropped);
}

// Content that the program makes grow keeps the sub-window inside the area, also after the
// user has pushed it partly beyond.
void TstFitWindow::subWindowThatGrowsStaysInside()
{
    Area a(true);
    QVERIFY(QTest::qWaitForWindowExposed(&a.area));
    drag(a.sub, pointOf(a.sub, Grip::TitleBar), QPoint(550, 0));
    QVERIFY2(!a.area.viewport()->rect().contains(a.sub->geometry()),
             placeText(a.sub->geometry()).constData());
    a.content->block->setMinimumSize(500, 400);
    a.sub->adjustSize(); // as a window whose page asks for more room
    QVERIFY(a.content->block->width() >= 500 && a.content->block->height() >= 400);
    QVERIFY2(a.area.viewport()->rect().contains(a.sub->geometry()), placeText(a.sub->geometry()).constData());
    QVERIFY(reachable(a.content->button, a.sub));
}

QTEST_MAIN(TstFitWindow)
#include "tst_fitwindow.moc"
