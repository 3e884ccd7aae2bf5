/*
 * Builds the main window's dispatch table, which lists menus, menu items, bar items and tool
 * buttons and gives each a callable that runs its procedure. `entries()` lists the entries in
 * display order with their use names, texts, procedure names, run modes and argument texts.
 * `targetOf()` then maps a procedure name, and for `CheckContrMF` also its argument text, to a
 * lambda that takes the settings, year, dictionary and parent from the `ProcedureCall`.
 * `dispatchTable()` joins the two and sets the per-entry flags, and `findEntry()` looks entries up
 * by use name. The `dumaz` helpers choose the external program's file name and start it in the
 * program folder.
 */
#include "app/Dispatch.h"

#include "app/EditFormaVkl.h"
#include "app/EditRekvizit.h"
#include "app/ShowAbout.h"
#include "controls/BrowseContrWindow.h"
#include "controls/BrowsePolnotaWindow.h"
#include "controls/CheckContr2t.h"
#include "controls/CheckContrMF.h"
#include "controls/CheckOtchetContr.h"
#include "controls/CheckOtchetContrMF.h"
#include "entry/BrowseSubmitted.h"
#include "entry/EnterOtchet.h"
#include "entry/EnterOtchetStroka.h"
#include "exchange/BuildNasel.h"
#include "exchange/Convert2015.h"
#include "exchange/ExportOtchet.h"
#include "exchange/ImportDbf.h"
#include "exchange/ImportOtchet.h"
#include "exchange/RestoreKeys.h"
#include "indicators/PokazNaselWindow.h"
#include "indicators/ViewPokas.h"
#include "platform/Launcher.h"
#include "svod/BrowseBoln.h"
#include "svod/BrowseNabor.h"
#include "svod/ReportBedsByVidWindow.h"
#include "svod/SelectSwod.h"
#include "svod/WordBlankiWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWidget>

namespace app {

namespace {

// A menu header carries no procedure, so `targetOf()` finds no match for it and its target stays
// empty.
DispatchEntry menu(const QString& useName, const QString& text)
{
    DispatchEntry e;
    e.place = DispatchPlace::Menu;
    e.useName = useName;
    e.text = text;
    return e;
}

// Every constructor funnels through here; an entry is modal and has no argument text unless the
// caller says otherwise.
DispatchEntry entry(DispatchPlace place, const QString& useName, const QString& text,
                    const QString& procedure, RunMode mode = RunMode::Modal, const QString& arguments = {})
{
    DispatchEntry e;
    e.place = place;
    e.useName = useName;
    e.text = text;
    e.procedure = procedure;
    e.mode = mode;
    e.arguments = arguments;
    return e;
}

// Entries made here differ from `entry()` only in their place, which is always `MenuItem`.
DispatchEntry item(const QString& useName, const QString& text, const QString& procedure,
                   RunMode mode = RunMode::Modal, const QString& arguments = {})
{
    return entry(DispatchPlace::MenuItem, useName, text, procedure, mode, arguments);
}

// The procedure is left empty, so these entries get no target from `targetOf()`; the frame acts on
// `standard` and shows `statusTip` instead.
DispatchEntry standard(const QString& useName, const QString& text, StandardAction action, const QString& tip)
{
    DispatchEntry e = item(useName, text, {});
    e.standard = action;
    e.statusTip = tip;
    return e;
}

// Runs a procedure that has no result for the frame.
template <class F> DispatchTarget modal(F run)
{
    // The procedure is copied into the lambda. The target always returns `nullptr`, so the frame
    // receives no window from a call wrapped this way.
    return [run](ProcedureCall& call) -> QWidget* {
        run(call);
        return nullptr;
    };
}

// The same procedure may appear under several entries. `EnterOtchet`, `BrowseSubmitted`,
// `CheckOtchetContr`, `BrowseContr` and `SelectSwod` each have a menu or bar entry and a button.
// `RestoreKeys` has a modeless bar item and a modal menu item, and `CheckContrMF` appears twice
// with different argument texts.
std::vector<DispatchEntry> entries()
{
    // The short name keeps the modeless entries on one line.
    constexpr RunMode Own = RunMode::Modeless;
    return {
        menu(QStringLiteral("?ВВОДОТЧЕТОВ"), QStringLiteral("Ввод отчетов")),
        item(QStringLiteral("?ВВОДОТЧЕТОВВВОДОТЧЕТОВ"), QStringLiteral("Ввод отчетов"),
             QStringLiteral("EnterOtchet")),
        item(QStringLiteral("?ВВОДОТЧЕТОВВВОДИСПРАВЛЕНИЕПОСТРОКАМ"),
             QStringLiteral("Ввод  исправление по строкам"), QStringLiteral("EnterOtchetStroka")),
        item(QStringLiteral("?ВВОДОТЧЕТОВСПИСОКОТЧЕТОВ"), QStringLiteral("Список Отчетов"),
             QStringLiteral("BrowseSubmitted")),

        menu(QStringLiteral("?ОБЩИЕКОНТРОЛИ"), QStringLiteral("КОНТРОЛИ")),
        item(QStringLiteral("?ITEM5"), QStringLiteral("Межформенные контроли (New)"),
             QStringLiteral("CheckContrMF"), RunMode::Modal, QStringLiteral("(0, 1)")),
        item(QStringLiteral("?ITEM7"), QStringLiteral("Межтабличные контроли"),
             QStringLiteral("CheckContr2t")),
        item(QStringLiteral("?НАСТРОЙКИITEM18"), QStringLiteral("Внутриформенные контроли"),
             QStringLiteral("CheckOtchetContr")),
        item(QStringLiteral("?ITEM3"), QStringLiteral("Дополнительные внутриформенные контроли"),
             QStringLiteral("CheckContrMF"), RunMode::Modal, QStringLiteral("(1, 0)")),
        item(QStringLiteral("?ОБЩИЕКОНТРОЛИПОЛНОТАОТЧЕТОВ"), QStringLiteral("Полнота отчетов"),
             QStringLiteral("BrowsePolnota")),
        item(QStringLiteral("?КОНТРОЛИСПИСОКВНУТРИФОРМЕННЫХКОНТРОЛЕЙ"),
             QStringLiteral("Список внутриформенных контролей"), QStringLiteral("BrowseContr"), Own),

        entry(DispatchPlace::BarItem, QStringLiteral("?CВОДСВОД"), QStringLiteral("СВОД"),
              QStringLiteral("SelectSwod"), RunMode::Modal, QStringLiteral("(0, 1)")),
        entry(DispatchPlace::BarItem, QStringLiteral("?ПЕЧАТЬБЛАНКОВITEM16"),
              QStringLiteral("Печать бланков"), QStringLiteral("PrintBlanki"), Own),

        menu(QStringLiteral("?WIGR"), QStringLiteral("Обмен данными")),
        item(QStringLiteral("?СЕРВИСВЫГРУЗКАОТЧЕТОВНАДИСКЕТУ"),
             QStringLiteral("Выгрузка отчетов  (формат bramvik)"), QStringLiteral("ExportOtchet")),
        item(QStringLiteral("?СЕРВИСЗАГРУЗКАОТЧЕТОВСДИСКЕТЫ"),
             QStringLiteral("Загрузка отчетов (формат bramvik)"), QStringLiteral("ImportOtchet")),
        item(QStringLiteral("?ОБМЕНДАННЫМИЗАГРУЗКАОТЧЕТОВИЗППТАРИКСЛПУ"),
             QStringLiteral("Загрузка отчетов из пп Тарикс ЛПУ"), QStringLiteral("ImportDbfOtchet")),

        entry(DispatchPlace::BarItem, QStringLiteral("?СЕРВИСВОССТАНОВЛЕНИЕКЛЮЧЕЙ"),
              QStringLiteral("Индексация баз"), QStringLiteral("RestoreKeys"), Own),

        menu(QStringLiteral("?WINDOWMENU"), QStringLiteral("&Настройки")),
        item(QStringLiteral("?СЕРВИСПУТЬ"), QStringLiteral("НАСТРОЙКИ ПОЛЬЗОВАТЕЛЯ"),
             QStringLiteral("EditRekvizit"), RunMode::Modal, QStringLiteral("(1, 0)")),
        item(QStringLiteral("?НАСТРОЙКИOTKLFORM"), QStringLiteral("Включение/выключение форм"),
             QStringLiteral("EditFormaVkl")),
        item(QStringLiteral("?ITEM6"), QStringLiteral("Восстановление ключей(Индексация баз)"),
             QStringLiteral("RestoreKeys")),
        item(QStringLiteral("?НАСТРОЙКИITEM21"), QStringLiteral("Создание и редактирование наборов ЛПУ"),
             QStringLiteral("BrowseNabor")),
        item(QStringLiteral("?СЕРВИСMANS"),
             QStringLiteral("Форма12 Создание базы \"Все население\", \" Дети+подростки\""),
             QStringLiteral("BuildNaselBase")),
        item(QStringLiteral("?СЕРВИСОПРОГРАММЕ"), QStringLiteral("О программе"), QStringLiteral("ShowAbout"),
             Own),
        item(QStringLiteral("?ITEM1"), QStringLiteral("КОНВЕРТОР в формат 2015"),
             QStringLiteral("ConvertTo2015")),
        standard(QStringLiteral("?PRINTSETUP"), QStringLiteral("Выбор принтера"), StandardAction::PrintSetup,
                 QStringLiteral("Setup printer")),
        standard(QStringLiteral("?EXIT"), QStringLiteral("E&xit"), StandardAction::Exit,
                 QStringLiteral("Exit this application")),

        menu(QStringLiteral("?MENU1"), QStringLiteral("Отчеты")),
        item(QStringLiteral("?CONTRMF1"), QStringLiteral("Межформенные контроли до 2017"),
             QStringLiteral("CheckOtchetContrMF"), Own),
        item(QStringLiteral("?СПИСОКЛПУ"), QStringLiteral("Список ЛПУ"), QStringLiteral("BrowseBoln")),
        item(QStringLiteral("?ITEM4"), QStringLiteral("Распределение коек по видам ЛПУ"),
             QStringLiteral("ReportBedsByVid")),
        item(QStringLiteral("?ITEM2"), QStringLiteral("Население"), QStringLiteral("dumaz")),

        entry(DispatchPlace::ToolButton, QStringLiteral("?BUTTON3"),
              QStringLiteral("Ввод, редактирование отчетов"), QStringLiteral("EnterOtchet")),
        entry(DispatchPlace::ToolButton, QStringLiteral("?BUTTON4"),
              QStringLiteral("Список  отчетов (редактирование)"), QStringLiteral("BrowseSubmitted")),
        entry(DispatchPlace::ToolButton, QStringLiteral("?BUTTON5"),
              QStringLiteral("Внутриформенные контроли"), QStringLiteral("CheckOtchetContr")),
        entry(DispatchPlace::ToolButton, QStringLiteral("?BUTTON7"), QStringLiteral("CK"),
              QStringLiteral("BrowseContr"), Own),
        entry(DispatchPlace::ToolButton, QStringLiteral("?BUTTON1"),
              QStringLiteral("Своды,  показатели, разрез"), QStringLiteral("SelectSwod"), RunMode::Modal,
              QStringLiteral("(0, 1)")),
    };
}

// The procedures the consolidation choice starts: its own, and those of the folders above it.
svod::SwodCallees consolidationCallees()
{
    // Starts from the consolidation's own callees and replaces the two indicator procedures with
    // those of the indicators folder.
    svod::SwodCallees c = svod::swodCallees();
    c.viewPokas = indicators::ViewPokas;
    c.pokazNasel = indicators::nasel::BrowsePokazNasel;
    return c;
}

// The targets of the procedures the program has, by procedure and arguments: a menu item
// and a button that name the same call get the same target.
DispatchTarget targetOf(const DispatchEntry& e)
{
    // Procedures are compared one by one in a fixed order. The first name that matches decides the
    // target, and the run mode in the entry plays no part in the choice.
    const QString& p = e.procedure;
    // The consolidation and its sets and list.
    if (p == QLatin1String("SelectSwod"))
        return modal(
            [](ProcedureCall& c) { svod::SelectSwod(c.settings, c.year, consolidationCallees(), c.parent); });
    if (p == QLatin1String("BrowseNabor"))
        return modal([](ProcedureCall& c) { svod::BrowseNabor(c.settings, c.parent); });
    if (p == QLatin1String("BrowseBoln"))
        return modal([](ProcedureCall& c) {
            // The setting is changed on a copy with the call's year, so the caller's settings keep
            // their own `GLOBYEAR`.
            dict::Settings s = c.settings;
            s.GLOBYEAR = c.year;
            svod::BrowseBoln(s, c.parent);
        });
    if (p == QLatin1String("EditRekvizit"))
        return modal([](ProcedureCall& c) { EditRekvizit(c.settings, c.dictionary, 1, 0); });
    if (p == QLatin1String("EditFormaVkl"))
        return modal([](ProcedureCall& c) { EditFormaVkl(c.settings, c.dictionary, c.year, c.parent); });
    if (p == QLatin1String("EnterOtchet"))
        return modal([](ProcedureCall& c) {
            // These locals are passed in and read by no one after the call.
            int form = 0, district = 0;
            entry::EnterOtchet(c.settings, 0, true, true, 0, form, district, {}, {}, {}, c.parent);
        });
    if (p == QLatin1String("EnterOtchetStroka"))
        return modal([](ProcedureCall& c) { entry::EnterOtchetStroka(c.settings, c.parent); });
    if (p == QLatin1String("BrowseSubmitted"))
        return modal([](ProcedureCall& c) { entry::BrowseSubmitted(c.settings, c.year, c.parent); });
    if (p == QLatin1String("CheckOtchetContr"))
        return modal(
            [](ProcedureCall& c) { controls::batch::CheckOtchetContr(c.settings, c.year, c.parent); });
    if (p == QLatin1String("ImportDbfOtchet"))
        return modal([](ProcedureCall& c) { ImportDbfOtchet(c.settings, c.year, c.parent); });
    if (p == QLatin1String("BuildNaselBase"))
        return modal([](ProcedureCall& c) { BuildNaselBase(c.settings, c.year, c.parent); });
    if (p == QLatin1String("ConvertTo2015"))
        return modal([](ProcedureCall& c) { ConvertTo2015(c.settings, c.year, c.parent); });
    // This target, like the others not wrapped in `modal()`, hands the procedure's result straight
    // back to the frame.
    if (p == QLatin1String("RestoreKeys"))
        return [](ProcedureCall& c) { return RestoreKeys(c.settings, c.year); };
    if (p == QLatin1String("CheckContr2t"))
        return modal([](ProcedureCall& c) { controls::CheckContr2t(c.settings, c.year, c.parent); });
    if (p == QLatin1String("CheckContrMF")) {
        // Only the exact text "(0, 1)" gives mode 1. With it the call receives 0 and 1 (item
        // `?ITEM5`), and with "(1, 0)" or any other text it receives 1 and 0 (item `?ITEM3`). The
        // mode is captured by value.
        const int mode = e.arguments == QLatin1String("(0, 1)") ? 1 : 0;
        return modal([mode](ProcedureCall& c) {
            controls::CheckContrMF(c.settings, c.year, 1 - mode, mode, c.parent);
        });
    }
    if (p == QLatin1String("CheckOtchetContrMF"))
        return [](ProcedureCall& c) { return controls::CheckOtchetContrMF(c.settings, c.year); };
    if (p == QLatin1String("ExportOtchet"))
        return modal([](ProcedureCall& c) { exchange::ExportOtchet(c.settings, c.year, c.parent); });
    if (p == QLatin1String("ImportOtchet"))
        return modal([](ProcedureCall& c) { exchange::ImportOtchet(c.settings, c.year, c.parent); });
    if (p == QLatin1String("BrowseContr"))
        return [](ProcedureCall& c) { return BrowseContr(c.settings, c.year); };
    if (p == QLatin1String("BrowsePolnota"))
        return [](ProcedureCall& c) {
            // The window's year is the program's: the frame's toolbar shows it at once.
            QWidget* frame = c.parent;
            // The callback calls `refreshToolbar` on the frame by name, and does nothing when the
            // call has no parent. If the frame has no such invokable member, `invokeMethod`
            // returns false and nothing happens.
            return BrowsePolnota(
                c.settings,
                [frame] {
                    if (frame)
                        QMetaObject::invokeMethod(frame, "refreshToolbar");
                },
                frame);
        };
    // This procedure needs only the program folder out of the settings, together with the year and
    // the parent.
    if (p == QLatin1String("ReportBedsByVid"))
        return [](ProcedureCall& c) { return ReportBedsByVid(c.settings.programFolder, c.year, c.parent); };
    if (p == QLatin1String("PrintBlanki"))
        return [](ProcedureCall& c) { return PrintBlanki(c.settings, c.year); };
    if (p == QLatin1String("ShowAbout"))
        return [](ProcedureCall& c) { return ShowAbout(c.parent); };
    // The result of `startDumaz()` is dropped, so a program that fails to start leaves no trace
    // here.
    if (p == QLatin1String("dumaz"))
        return modal([](ProcedureCall& c) { startDumaz(c.settings.programFolder); });
    // Names not listed above, including the empty procedure of menus and standard entries, get an
    // empty target.
    return {};
}

} // namespace

// Targets are attached after the whole list is built. `windowList` is set only for `?WINDOWMENU`
// and `textButton` only for `?BUTTON7`. `singleInstance` is set for both entries whose procedure
// is `RestoreKeys`.
std::vector<DispatchEntry> dispatchTable()
{
    std::vector<DispatchEntry> table = entries();
    for (DispatchEntry& e : table) {
        e.target = targetOf(e);
        e.windowList = e.useName == QLatin1String("?WINDOWMENU");
        e.singleInstance = e.procedure == QLatin1String("RestoreKeys");
        e.textButton = e.useName == QLatin1String("?BUTTON7");
    }
    return table;
}

// A linear search that returns the first entry with this use name, or `nullptr` when none has it.
// The pointer stays valid only while the vector is not resized.
const DispatchEntry* findEntry(const std::vector<DispatchEntry>& table, const QString& useName)
{
    for (const DispatchEntry& e : table)
        if (e.useName == useName)
            return &e;
    return nullptr;
}

// This overload reuses the const search. Removing the const is sound because the table passed in
// is itself non-const.
DispatchEntry* findEntry(std::vector<DispatchEntry>& table, const QString& useName)
{
    return const_cast<DispatchEntry*>(findEntry(std::as_const(table), useName));
}

// Returns only a file name, never a path. It is "dumaz" when a regular file of that name lies in
// the program folder, and otherwise "dumaz.exe", whose existence is not checked.
QString dumazProgram(const QString& programFolder)
{
    const QString unixName = QStringLiteral("dumaz");
    if (QFileInfo(QDir(programFolder).filePath(unixName)).isFile())
        return unixName;
    return QStringLiteral("dumaz.exe");
}

bool startDumaz(const QString& programFolder)
{
    // Starts the program with no arguments and with the program folder as its third parameter.
    return platform::startProgram(dumazProgram(programFolder), {}, programFolder);
}

} // namespace app
