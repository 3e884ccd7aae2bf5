// The windows that a procedure's window opens from its own code belong to that window, also
// where the procedure hands its services the frame: the window waits for them, and no close
// reaches it meanwhile. Run through the real frame on the sample installation.

#include "FrameFixture.h"

#include "controls/CheckOtchetContrWindow.h"
#include "exchange/ExportOtchetWindow.h"
#include "platform/FrameHost.h"
#include "shell/ShowHelpWindow.h"
#include "support/MessageDouble.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

namespace {

QPushButton* buttonOf(QWidget* window, const QString& text)
{
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// What a window opened from the list's code showed of its owner, while it was up.
struct Seen
{
    bool shown = false;
    QString owner;           // the class of the window it belongs to
    bool listClosed = false; // a close of the list went through
};

// Goes on from the export's path window, then runs `step` on its list window, which is closed
// afterwards.
void onExportList(const std::function<void(exchange::ExportListWindow*)>& step)
{
    whenModal<exchange::ExchangePathWindow>([step](exchange::ExchangePathWindow* path) {
        whenModal<exchange::ExportListWindow>(step);
        QTest::mouseClick(path->nextButton(), Qt::LeftButton);
    });
}

// Notes the owner of the window of type W that comes up next and tries to close the list under
// it; the window is closed afterwards.
template <class W> void noteOwner(Seen& seen, exchange::ExportListWindow* list)
{
    QPointer<exchange::ExportListWindow> guard(list);
    whenModal<W>([&seen, guard](W* w) {
        seen.shown = true;
        const QWidget* owner = platform::ownerOf(*w);
        seen.owner = owner ? QString::fromLatin1(owner->metaObject()->className()) : QStringLiteral("(none)");
        seen.listClosed = guard && guard->close() && !guard->isVisible();
    });
}

} // namespace

class OwnWindowsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void exportListOwnsItsHelp();
    void exportListOwnsItsControlsResult();
};

void OwnWindowsTest::exportListOwnsItsHelp()
{
    SampleFrame f;
    Seen seen;
    onExportList([&](exchange::ExportListWindow* w) {
        noteOwner<shell::ShowHelpWindow>(seen, w);
        QTest::mouseClick(buttonOf(w, QStringLiteral("Help")), Qt::LeftButton);
    });
    f.frame->action(QStringLiteral("?СЕРВИСВЫГРУЗКАОТЧЕТОВНАДИСКЕТУ"))->trigger();
    QVERIFY(seen.shown);
    QCOMPARE(seen.owner, QStringLiteral("exchange::ExportListWindow"));
    QVERIFY(!seen.listClosed);
}

void OwnWindowsTest::exportListOwnsItsControlsResult()
{
    SampleFrame f;
    MessageDouble boxes; // the notes of the controls' run, answered with their first button
    Seen seen;
    onExportList([&](exchange::ExportListWindow* w) {
        w->markAll()->setChecked(true);
        noteOwner<controls::batch::CheckResultWindow>(seen, w);
        QTest::mouseClick(w->exportButton(), Qt::LeftButton);
    });
    f.frame->action(QStringLiteral("?СЕРВИСВЫГРУЗКАОТЧЕТОВНАДИСКЕТУ"))->trigger();
    QVERIFY(seen.shown);
    QCOMPARE(seen.owner, QStringLiteral("exchange::ExportListWindow"));
    QVERIFY(!seen.listClosed);
}

QTEST_MAIN(OwnWindowsTest)
#include "tst_ownwindows.moc"
