// The consolidation's windows inside the frame: "СВОД", the set list and the institution
// list, and every window they open in turn, are modal to the frame alone, so a sub-window
// beside them stays usable; the members without a report print on the program's printer.

#include "FrameFixture.h"

#include "platform/PrintSetup.h"
#include "shell/SelectListView.h"
#include "shell/SelectListWindow.h"
#include "support/MessageDouble.h"
#include "support/PdfText.h"
#include "support/Shots.h"
#include "svod/BrowseBoln.h"
#include "svod/BrowseNabor.h"
#include "svod/ReportBedsByVidWindow.h"
#include "svod/SelectSwod.h"
#include "svod/ViewSwod.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

using namespace app;

namespace {

// The sample's frame with a sub-window beside whatever runs: a button that counts its clicks.
struct SwodFrame : SampleEntryFrame
{
    QPushButton* side = new QPushButton(QStringLiteral("Нажать"));
    int clicks = 0;
    QStringList visited; // the class of every window checked, in order

    SwodFrame()
    {
        QObject::connect(side, &QPushButton::clicked, [this] { ++clicks; });
        frame->mdiArea()->addSubWindow(side)->show();
    }

    // While `w` runs: the frame's own controls are off, Qt's modality is not used, and a
    // click on the sub-window (delivered to the frame's native window, where Qt's modality
    // would stop it) reaches it.
    void checkBeside(QDialog* w)
    {
        visited << QString::fromLatin1(w->metaObject()->className());
        QCOMPARE(w->windowModality(), Qt::NonModal);
        QVERIFY(platform::modalWindows().contains(w));
        QVERIFY(!frame->menuBar()->isEnabled());
        QVERIFY(!frame->findChild<QToolBar*>(QStringLiteral("TOOLBAR"))->isEnabled());
        const int before = clicks;
        QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, {},
                          side->mapTo(frame.get(), side->rect().center()));
        QCOMPARE(clicks, before + 1);
    }

    void run(const QString& action)
    {
        frame->action(action)->trigger();
        QVERIFY(frame->menuBar()->isEnabled());
    }
};

// Picks `form` in the forms window of the choice.
void pickForm(int form)
{
    whenModal<shell::SelectFormWindow>([form](shell::SelectFormWindow* w) {
        shell::SelectListView* forms = w->forms();
        for (int r = 0; r < forms->rowCount(); ++r)
            if (forms->shownText(r, 1).toInt() == form)
                forms->setCurrentIndex(forms->model()->index(r, 0));
        QTest::keyClick(forms, Qt::Key_Enter);
    });
}

} // namespace

class TstSwodFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choiceAndItsWindowsLeaveTheSubWindowsUsable();
    void menuWindowsLeaveTheSubWindowsUsable_data();
    void menuWindowsLeaveTheSubWindowsUsable();
    void bedDistributionFitsTheFrame();
};

void TstSwodFrame::choiceAndItsWindowsLeaveTheSubWindowsUsable()
{
    SwodFrame f;
    MessageDouble boxes;
    const QString pdf = f.dir.filePath(QStringLiteral("missing.pdf"));
    platform::programPrinter().setOutputFormat(QPrinter::PdfFormat);
    platform::programPrinter().setOutputFileName(pdf);
    QStringList missing;
    pickForm(47);
    whenModal<svod::SelectSwodWindow>([&](svod::SelectSwodWindow* w) {
        f.checkBeside(w);
        shoot(*f.frame, QStringLiteral("frame-with-choice"));
        w->button(QStringLiteral("ALLES"))->click();
        whenModal<svod::ViewSwodWindow>([&](svod::ViewSwodWindow* v) { f.checkBeside(v); });
        w->button(QStringLiteral("SWOD1"))->click();

        whenModal<svod::SelectNaborWindow>([&](svod::SelectNaborWindow* s) {
            f.checkBeside(s);
            s->list()->setCurrentIndex(s->list()->model()->index(1, 0));
            shoot(*s, QStringLiteral("set-pick"));
            whenModal<svod::NaborMissingWindow>([&](svod::NaborMissingWindow* m) {
                f.checkBeside(m);
                for (const svod::QUN& u : m->members())
                    missing << u.NAME;
                shoot(*m, QStringLiteral("set-members-without-report"));
                m->printButton()->click();
            });
            s->compareButton()->click();
        });
        w->button(QStringLiteral("WIBNAB"))->click();

        whenModal<svod::BrowseNaborWindow>([&](svod::BrowseNaborWindow* b) {
            f.checkBeside(b);
            whenModal<svod::UpdateNaborWindow>([&](svod::UpdateNaborWindow* e) { f.checkBeside(e); });
            b->button(QStringLiteral("INS"))->click();
        });
        w->button(QStringLiteral("PUTNAB"))->click();

        whenModal<svod::BrowseBolnWindow>([&](svod::BrowseBolnWindow* l) { f.checkBeside(l); });
        w->button(QStringLiteral("BUTTONURLICA"))->click();
    });
    f.run(QStringLiteral("?CВОДСВОД"));
    QCOMPARE(f.visited,
             (QStringList{"svod::SelectSwodWindow", "svod::ViewSwodWindow", "svod::SelectNaborWindow",
                          "svod::NaborMissingWindow", "svod::BrowseNaborWindow", "svod::UpdateNaborWindow",
                          "svod::BrowseBolnWindow"}));

    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    const QString printed = pdfText(pdf, QStringLiteral("-raw"));
    QVERIFY(printed.contains(QStringLiteral("Стационары городов и Береговая ЦРБ")));
    QVERIFY(!missing.isEmpty());
    for (const QString& name : missing)
        QVERIFY2(printed.contains(name), qPrintable(name));
    QVERIFY(boxes.texts().filter(QStringLiteral("не напечатан")).isEmpty());
}

void TstSwodFrame::menuWindowsLeaveTheSubWindowsUsable_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("windows");
    QTest::newRow("Список ЛПУ") << QStringLiteral("?СПИСОКЛПУ") << QStringList{"svod::BrowseBolnWindow"};
    QTest::newRow("наборы ЛПУ") << QStringLiteral("?НАСТРОЙКИITEM21")
                                << QStringList{"svod::BrowseNaborWindow", "svod::UpdateNaborWindow"};
}

void TstSwodFrame::menuWindowsLeaveTheSubWindowsUsable()
{
    QFETCH(QString, action);
    QFETCH(QStringList, windows);
    SwodFrame f;
    MessageDouble boxes;
    whenModal<QDialog>([&](QDialog* w) {
        f.checkBeside(w);
        if (auto* b = qobject_cast<svod::BrowseNaborWindow*>(w)) {
            whenModal<svod::UpdateNaborWindow>([&](svod::UpdateNaborWindow* e) { f.checkBeside(e); });
            b->edit(0);
        }
    });
    f.run(action);
    QCOMPARE(f.visited, windows);
}

// "Распределение коек по видам ЛПУ" in the frame of its default size: the window stands
// within the frame, and every column of its list can be reached, by scrolling where the
// columns are wider than the window.
void TstSwodFrame::bedDistributionFitsTheFrame()
{
    SwodFrame f;
    MessageDouble boxes;
    QCOMPARE(f.frame->size(), QSize(1024, 700));
    f.context.settings.GLOBYEAR = 2026;
    bool seen = false;
    whenModal<svod::ReportBedsByVidWindow>([&](svod::ReportBedsByVidWindow* w) {
        seen = true;
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY2(w->width() <= f.frame->width() && w->height() <= f.frame->height(),
                 qPrintable(QStringLiteral("%1x%2").arg(w->width()).arg(w->height())));
        QTableWidget* list = w->list();
        int columns = 0;
        for (int c = 0; c < list->columnCount(); ++c)
            columns += list->columnWidth(c);
        QVERIFY(columns <= list->viewport()->width() || list->horizontalScrollBar()->maximum() > 0);
        if (const QString folder = qEnvironmentVariable("KELVARO_SHOTS"); !folder.isEmpty()) {
            QTest::qWait(300);
            w->screen()->grabWindow(0).save(folder + QStringLiteral("/beds-by-vid-in-frame.png"));
        }
    });
    f.run(QStringLiteral("?ITEM4"));
    QVERIFY(seen);
    QVERIFY(boxes.texts().isEmpty());
}

QTEST_MAIN(TstSwodFrame)
#include "tst_swodframe.moc"
