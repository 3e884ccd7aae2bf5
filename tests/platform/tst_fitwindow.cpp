// The one rule for a window's size and place: within the room it has, its preferred size
// kept where the room allows, content that needs more room scrolling inside it, and fitted
// again when the program makes it grow.

#include "platform/FitWindow.h"
#include "platform/FrameHost.h"

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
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

QTEST_MAIN(TstFitWindow)
#include "tst_fitwindow.moc"
