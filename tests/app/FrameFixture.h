#pragma once
// Frames for the tests of the windows inside the frame.
//
//   SampleEntryFrame f;                       // shown, on a copy of the sample installation
//   whenModal<entry::EnterOtchetWindow>([](auto* w) { ... });
//   f.frame->action("?ВВОДОТЧЕТОВВВОДОТЧЕТОВ")->trigger();

#include "app/MainFrame.h"
#include "data/InstallBuilder.h"
#include "entry/EnterOtchet.h"
#include "platform/FrameHost.h"
#include "support/ModalWindows.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

// A shown frame on a copy of the sample installation, working year 2025, whose "Ввод отчетов"
// opens the report of institution 102 in form 12 without asking the pick lists.
struct SampleEntryFrame
{
    TempFolder dir;
    app::ProgramContext context;
    std::unique_ptr<dict::Dictionary> D;
    std::unique_ptr<app::MainFrame> frame;
    bool entryReturned = false;

    SampleEntryFrame()
    {
        const QString folder = dir.filePath(QStringLiteral("kelvaro"));
        dict::buildInstallation(QStringLiteral(KELVARO_SOURCE_DIR "/sample"), folder);
        dict::Settings& s = context.settings;
        s.programFolder = folder;
        s.GLOBYEAR_S = 2024;
        s.GLOBYEAR_E = 2026;
        s.GLOBYEAR = 2025;
        D = dict::InitDictionary(folder);
        context.dictionary = D.get();
        std::vector<app::DispatchEntry> table = app::dispatchTable();
        app::findEntry(table, QStringLiteral("?ВВОДОТЧЕТОВВВОДОТЧЕТОВ"))->target =
            [this](app::ProcedureCall& c) -> QWidget* {
            const entry::EntryPickers p = pickers();
            int form = 0, district = 0;
            entry::EnterOtchet(c.settings, 0, true, true, 0, form, district, {}, {}, {}, c.parent, &p);
            entryReturned = true;
            return nullptr;
        };
        frame = std::make_unique<app::MainFrame>(context, std::move(table));
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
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
