#pragma once
// Frames for the tests of the windows inside the frame.
//
//   SampleFrame f;                            // shown, on a copy of the sample installation
//   SampleEntryFrame f;                       // the same, "Ввод отчетов" without pick lists
//   whenModal<entry::EnterOtchetWindow>([](auto* w) { ... });
//   f.frame->action("?ВВОДОТЧЕТОВВВОДОТЧЕТОВ")->trigger();

#include "app/MainFrame.h"
#include "entry/EnterOtchet.h"
#include "platform/FrameHost.h"
#include "shell/SelectListView.h"
#include "support/ModalWindows.h"
#include "support/SampleInstallation.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

// A window's place as a failure message names it: "x,y wxh".
inline QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Picks the row of `list` whose column `column` reads `text` (the first row for an empty
// text) and takes it, as Enter does.
inline void pick(shell::SelectListView* list, int column = 0, const QString& text = {})
{
    for (int r = 0; r < list->rowCount(); ++r)
        if (text.isEmpty() || list->shownText(r, column).trimmed() == text) {
            list->setCurrentIndex(list->model()->index(r, 0));
            break;
        }
    QTest::keyClick(list, Qt::Key_Enter);
}

// A shown frame on a copy of the sample installation, working year 2025 of 2024-2026, with the
// program's own dispatch table or the one given.
struct SampleFrame
{
    TempFolder dir;
    app::ProgramContext context;
    std::unique_ptr<dict::Dictionary> D;
    std::unique_ptr<app::MainFrame> frame;

    explicit SampleFrame(std::function<std::vector<app::DispatchEntry>()> table = app::dispatchTable)
    {
        const QString folder = dir.filePath(QStringLiteral("kelvaro"));
        copySampleInstallation(folder);
        dict::Settings& s = context.settings;
        s.programFolder = folder;
        s.GLOBYEAR_S = 2024;
        s.GLOBYEAR_E = 2026;
        s.GLOBYEAR = 2025;
        D = dict::InitDictionary(folder);
        context.dictionary = D.get();
        frame = std::make_unique<app::MainFrame>(context, table());
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
    }
};

// The sample's frame whose "Ввод отчетов" opens the report of institution 102 in form 12
// without asking the pick lists.
struct SampleEntryFrame : SampleFrame
{
    bool entryReturned = false;

    SampleEntryFrame() : SampleFrame([this] { return entryTable(&entryReturned); }) {}

    static std::vector<app::DispatchEntry> entryTable(bool* returned)
    {
        std::vector<app::DispatchEntry> table = app::dispatchTable();
        app::findEntry(table, QStringLiteral("?ВВОДОТЧЕТОВВВОДОТЧЕТОВ"))->target =
            [returned](app::ProcedureCall& c) -> QWidget* {
            const entry::EntryPickers p = pickers();
            int form = 0, district = 0;
            entry::EnterOtchet(c.settings, 0, true, true, 0, form, district, {}, {}, {}, c.parent, &p);
            *returned = true;
            return nullptr;
        };
        return table;
    }

    static entry::EntryPickers pickers()
    {
        entry::EntryPickers p;
        p.askPassword = [](const dict::Settings&, int) { return true; };
        p.selectList = [](const dict::Settings&, const YearFiles&, int type) {
            return type == 1 ? entry::EntryPick{12, QStringLiteral("Сведения о числе заболеваний"), true}
                             : entry::EntryPick{1, QStringLiteral("Береговой"), true};
        };
        p.selectBoln = [](const dict::Settings&, int, const QString&, int) {
            return entry::EntryPick{102, QStringLiteral("Устьинская участковая больница"), true};
        };
        return p;
    }
};
