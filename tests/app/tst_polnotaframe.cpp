// The frame's "Полнота отчетов" and "Распределение коек по видам ЛПУ": each opens its window
// modal to the frame, and the year typed in the completeness window is the toolbar's year.

#include "FrameFixture.h"

#include "controls/BrowsePolnotaWindow.h"
#include "svod/ReportBedsByVidWindow.h"

#include <QAction>
#include <QSpinBox>
#include <QTest>

class TestPolnotaFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void completenessYearIsTheToolbars();
    void bedDistribution();
};

void TestPolnotaFrame::completenessYearIsTheToolbars()
{
    SampleEntryFrame f;
    bool seen = false;
    whenModal<controls::BrowsePolnotaWindow>([&](controls::BrowsePolnotaWindow* w) {
        QCOMPARE(w->yearEntry()->value(), 2025);
        w->yearEntry()->setValue(2026);
        QCOMPARE(f.context.settings.GLOBYEAR, 2026);
        QCOMPARE(f.frame->yearEntry()->value(), 2026);
        w->count();
        QCOMPARE(w->table().rows.front().NAME, QString("ИТОГО"));
        seen = true;
    });
    f.frame->action("?ОБЩИЕКОНТРОЛИПОЛНОТАОТЧЕТОВ")->trigger();
    QVERIFY(seen);
    QCOMPARE(f.frame->yearEntry()->value(), 2026);
}

void TestPolnotaFrame::bedDistribution()
{
    SampleEntryFrame f;
    int kinds = 0;
    whenModal<svod::ReportBedsByVidWindow>(
        [&](svod::ReportBedsByVidWindow* w) { kinds = int(w->kinds().size()); });
    f.frame->action("?ITEM4")->trigger();
    QVERIFY(kinds >= 2);
}

QTEST_MAIN(TestPolnotaFrame)
#include "tst_polnotaframe.moc"
