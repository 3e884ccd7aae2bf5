// The windows of the inter-table row and inter-form controls: marks, runs, the result windows
// or their "Ошибок нет", the status texts, the refused years, the printout of the failures.

#include "app/MainFrame.h"
#include "controls/CheckContr2tWindow.h"
#include "controls/CheckContrMFWindow.h"
#include "controls/CheckOtchetContrMF.h"
#include "controls/RulesFixture.h"
#include "platform/PrintRender.h"
#include "platform/Spreadsheet.h"
#include "support/MessageDouble.h"
#include "support/ModalWindows.h"
#include "support/SampleInstallation.h"
#include "support/Shots.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace controls;

using rulesfixture::Forms;
using rulesfixture::RulesFixture;

namespace {

// Points the program folder at the fixture's temporary directory and fixes the working year at
// 2025, the year the tests write their reports and rules for.
dict::Settings settingsOf(const RulesFixture& f)
{
    dict::Settings s;
    s.programFolder = f.dir.path();
    s.GLOBYEAR = 2025;
    return s;
}

// Builds a row rule on form 12, table 1000, column 4, with one operand on column 1 of the same
// table; between the rules the tests build, only UNICOD and SNAK differ.
dict::Contr2t rowRule(int id, int code)
{
    dict::Contr2t r;
    r.UNICOD = id;
    r.CODFORM = 12;
    r.CODTABL = 1000;
    r.CODGR = 4;
    r.SNAK = code;
    r.MF = QStringLiteral("2");
    r.TEXT = QStringLiteral("Строка 1.0 положительна");
    r.S1_FORM[0] = 12;
    r.S1_TABL[0] = 1000;
    r.S1_GR[0] = 1;
    return r;
}

// Answers the next result window of type W with `look`, then closes it.
template <class W> void closeNextWindow(const std::function<void(W*)>& look, bool& seen)
{
    // The flag is set before `look` runs, so a failing QCOMPARE inside `look` (which only returns
    // from the lambda) still shows the window was opened. `seen` is captured by reference, so the
    // caller's flag must outlive the window. accept() ends the window so the run() that opened it
    // can return.
    onNextWindow<W>([look, &seen](W* w) {
        seen = true;
        look(w);
        w->accept();
    });
}

// Collects the text of column `c` from every row, top to bottom; each cell in that column must
// hold an item.
QStringList column(QTableWidget* list, int c)
{
    QStringList texts;
    for (int r = 0; r < list->rowCount(); ++r)
        texts << list->item(r, c)->text();
    return texts;
}

} // namespace

// Each private slot is a separate test case; QTEST_MAIN runs them in order with a fresh fixture
// built inside each.
class TstCheckContrWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void contr2tRunShowsTheResults()
    {
        RulesFixture f;
        // Two institutions report column 5: 101 with -3 and 201 with 2, so each of the two rules
        // below fails for exactly one of them.
        f.report(2025, 12, {RulesFixture::row(101, 1000, 5, {"-3"}), RulesFixture::row(201, 1000, 5, {"2"})});
        f.dir.writeRecords<dict::Contr2t>(f.relative(f.year(2025).Contr2t), {rowRule(1, 2), rowRule(2, 5)});
        MessageDouble boxes;
        contr2t::CheckContr2tWindow w(settingsOf(f), 2025);
        QCOMPARE(w.listView()->rowCount(), 2);
        // The first cell joins the rule's id, a kind word and its form on three lines; the third
        // cell shows the rule as an expression.
        QCOMPARE(w.listView()->item(0, 0)->text(), QStringLiteral("1\nмежтабличн\n12"));
        QCOMPARE(w.listView()->item(0, 2)->text(), QStringLiteral("+ф12т1000г4 > 0"));
        QCOMPARE(w.levels()->level(), 2);

        // Marks alone are not enough: run() needs a current row, and without one it neither opens
        // a window nor shows a box.
        w.markAll();
        w.run(); // no rule chosen yet: nothing runs
        QCOMPARE(boxes.count(), 0);

        // Row 1 holds the rule written second, so chosen() gives its UNICOD, 2.
        w.listView()->setCurrentCell(1, 1);
        QCOMPARE(w.chosen(), 2);
        bool seen = false;
        QStringList sums;
        QString kol;
        closeNextWindow<contr2t::Contr2tResultWindow>(
            [&](contr2t::Contr2tResultWindow* r) {
                // Column 5 of the result list holds each failing institution's value, read before
                // the window closes.
                sums = column(r->listView(), 5);
                kol = r->detail(QStringLiteral("?KOL"))->text();
                // Moving the current result row to the second failure refreshes the detail text to
                // that failure's expression with its value, here 2.
                r->listView()->setCurrentCell(1, 0);
                QCOMPARE(r->detail(QStringLiteral("?QS11:S"))->text(), QStringLiteral("+ф12т1000г4(2)<=0"));
            },
            seen);
        w.run();
        QVERIFY(seen);
        QCOMPARE(sums, (QStringList{"-3", "2"})); // rule 1 fails for 101, rule 2 for 201
        QCOMPARE(kol, QStringLiteral("1"));
        // A run that produced results leaves the status text empty.
        QCOMPARE(w.message()->text(), QString());
        QCOMPARE(boxes.count(), 0);
    }

    void contr2tWithoutResultsSaysSo()
    {
        RulesFixture f;
        // The value 3 here passes rule 1, which failed on -3 above, so the run yields no failures.
        f.report(2025, 12, {RulesFixture::row(101, 1000, 5, {"3"})});
        f.dir.writeRecords<dict::Contr2t>(f.relative(f.year(2025).Contr2t), {rowRule(1, 2)});
        MessageDouble boxes;
        contr2t::CheckContr2tWindow w(settingsOf(f), 2025);
        w.setMark(0, true);
        w.listView()->setCurrentCell(0, 1);
        w.run();
        // With no failures, a message box replaces the result window.
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Ошибок нет")});
    }

    void contr2tResultsGoToTheSpreadsheet()
    {
        RulesFixture f;
        // The export needs the RAS_new.xlsx template under XLS in the folder handed to the result
        // window, so it is copied from the sample before the click.
        QDir(f.dir.path()).mkdir(QStringLiteral("XLS"));
        QVERIFY(QFile::copy(QStringLiteral(KELVARO_SOURCE_DIR "/sample/XLS/RAS_new.xlsx"),
                            f.dir.filePath(QStringLiteral("XLS/RAS_new.xlsx"))));
        QStringList shown;
        // The second hook records the path of the finished workbook instead of opening it; the
        // previous hooks are returned so they can be put back.
        const auto previous =
            platform::setSpreadsheetHooks({{}, [&](const QString& path) { shown << path; }});
        MessageDouble boxes;
        // The result window is built directly from one failure row, without running any rule.
        contr2t::Contr2tResultWindow r(
            {{1, 101, QStringLiteral("Береговой ЦРБ один"), QStringLiteral("1.0"), QStringLiteral("Строка"),
              platform::Decimal(-3), QStringLiteral("+ф12т1000г4(-3)> 0")}},
            1, 2, f.dir.path());
        r.findChild<QPushButton*>(QStringLiteral("?EXCEL"))->click();
        // The hooks are restored before any check, so a failing comparison cannot leave them in
        // place for later tests.
        platform::setSpreadsheetHooks(previous);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Выгрузка в Excel завершена")});
        QCOMPARE(shown.size(), 1);
    }

    void newRuleSetListAndStatus()
    {
        // One year with the inter-form tables; the two controls below go to different lists,
        // picked by the last constructor argument.
        RulesFixture f({2025}, Forms::InterForm);
        f.control(2025, 1, QStringLiteral("Формы 12 и 30"));
        f.control(2025, 2, QStringLiteral("Форма 12: графы"));
        f.terms(2025, {RulesFixture::term(1, 0, 0, 1), RulesFixture::term(1, 12, 5, 1),
                       RulesFixture::term(2, 0, 0, 1), RulesFixture::term(2, 12, 5, 2)});
        f.report(2025, 12, {RulesFixture::row(101, 1000, 5, {"4"})});
        MessageDouble boxes;
        contrmf::ContrMFListWindow w(settingsOf(f), 2025, contrmf::RuleSet::New, 1);
        QCOMPARE(w.windowTitle(), QStringLiteral("Список межформенных контролей"));
        QCOMPARE(w.listView()->rowCount(), 0); // built on request only
        // No control of this list involves form 30, so building the list shows the "not found" box
        // and leaves the list empty.
        w.entry(QStringLiteral("?LOCCODFORM"))->setText(QStringLiteral("30"));
        w.buildList();
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Контроли не найдены.2")});
        // With the form field at 0 the list holds control 1 only; control 2 appears in the other
        // list built further down.
        w.entry(QStringLiteral("?LOCCODFORM"))->setText(QStringLiteral("0"));
        w.buildList();
        QCOMPARE(w.listView()->rowCount(), 1);
        // The record count and the current control's name are shown in labels beside the list.
        QCOMPARE(w.label(QStringLiteral("?QSPIS_RECORDS"))->text(), QStringLiteral("1"));
        QCOMPARE(w.label(QStringLiteral("?G1:2"))->text(), QStringLiteral("Формы 12 и 30"));

        // Running with nothing marked sets the status text instead of opening a window or a box.
        w.run();
        QCOMPARE(w.label(QStringLiteral("?STR_MESSAGE"))->text(), QStringLiteral("Нет отмеченных контролей"));
        // Toggling the mark writes "V" into column 1 of that row.
        w.toggleMark(0);
        QCOMPARE(w.listView()->item(0, 1)->text(), QStringLiteral("V"));
        bool seen = false;
        QStringList names;
        closeNextWindow<contrmf::ContrMFResultWindow>(
            [&](contrmf::ContrMFResultWindow* r) {
                // The one reported institution is the only one with a report: 101, which has 4 in
                // column 5.
                names = column(r->listView(), 2);
                QCOMPARE(r->label(QStringLiteral("?QS11:NAMECONTR"))->text(),
                         QStringLiteral("Формы 12 и 30"));
                // The detail shows the failing term with its value, 4, in brackets.
                QCOMPARE(r->label(QStringLiteral("?QS11:S"))->text(), QStringLiteral("+ф12т1000с5г1(4)"));
                QCOMPARE(r->listView()->item(0, 3)->text(), QStringLiteral("ОШИБКА"));
            },
            seen);
        w.run();
        QVERIFY(seen);
        QCOMPARE(names, QStringList{QStringLiteral("Береговой ЦРБ один")});
        // A run that opened the result window clears the earlier status text.
        QCOMPARE(w.label(QStringLiteral("?STR_MESSAGE"))->text(), QString());

        contrmf::ContrMFListWindow others(settingsOf(f), 2025, contrmf::RuleSet::New, 0);
        QCOMPARE(others.windowTitle(), QStringLiteral("Дополнительные внутриформенные контроли"));
        others.buildList();
        QCOMPARE(others.listView()->rowCount(), 1);
        QCOMPARE(others.listView()->item(0, 2)->text(), QStringLiteral("Форма 12: графы"));
        // find() looks up the control number typed in the search field and makes its row current;
        // control 2 is the only row here, row 0.
        others.entry(QStringLiteral("?POISK_N"))->setText(QStringLiteral("2"));
        others.find();
        QCOMPARE(others.listView()->currentRow(), 0);
        others.markAll();
        boxes.clear();
        others.run(); // 4 in column 1, nothing in column 2: 0 = 0 holds
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Ошибок нет")});
    }

    // The old rule set uses the years before 2017 and the terms written by oldTerms.
    void oldRuleSetOpensAnEmptyResultWindowWithNothingMarked()
    {
        RulesFixture f({2016}, Forms::InterForm);
        f.control(2016, 1, QStringLiteral("Ф.12 = ф.30"));
        f.control(2016, 2, QStringLiteral("Формы 12"));
        f.oldTerms(2016, {RulesFixture::term(1, 0, 0, 1), RulesFixture::term(1, 12, 5, 3)});
        MessageDouble boxes;
        dict::Settings s = settingsOf(f);
        // The factory picks the window for the year and returns it without a parent, so the test
        // deletes it at the end.
        QWidget* window = CheckOtchetContrMF(s, 2016);
        auto* w = qobject_cast<contrmf::ContrMFListWindow*>(window);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Список межформенных контролей"));
        QCOMPARE(w->listView()->rowCount(), 2); // built at once, every control
        QCOMPARE(w->listView()->columnCount(), 4);
        // The old list has neither the build button nor the status label; both lookups return
        // null.
        QVERIFY(!w->button(QStringLiteral("?OK_SPISOKMF")));
        QVERIFY(!w->label(QStringLiteral("?STR_MESSAGE")));
        bool seen = false;
        int rows = -1;
        // In the old set, a run with nothing marked still opens the result window, empty, and
        // shows no box.
        closeNextWindow<contrmf::ContrMFResultWindow>(
            [&](contrmf::ContrMFResultWindow* r) { rows = r->listView()->rowCount(); }, seen);
        w->run();
        QVERIFY(seen);
        QCOMPARE(rows, 0);
        QCOMPARE(boxes.count(), 0); // no "Ошибок нет"
        delete w;
    }

    void sampleWindowsAsUsersSeeThem()
    {
        // The lists and result windows on the sample installation, with its long names; each
        // column's text is whole in the list.
        QTemporaryDir dir;
        // The sample installation is copied into a temporary folder so the windows can read it
        // without touching the source tree.
        const QString program = QDir(dir.path()).filePath(QStringLiteral("sample"));
        copySampleInstallation(program);
        dict::Settings s;
        s.programFolder = program;
        s.GLOBYEAR = 2026;
        MessageDouble boxes;

        contr2t::CheckContr2tWindow rows(s, 2026);
        // The sample holds six row rules for 2026.
        QCOMPARE(rows.listView()->rowCount(), 6);
        // shoot saves a picture of the window under the given name.
        shoot(rows, QStringLiteral("contr2t-list"));
        rows.markAll();
        rows.listView()->setCurrentCell(0, 1);
        bool seen = false;
        closeNextWindow<contr2t::Contr2tResultWindow>(
            [&](contr2t::Contr2tResultWindow* r) {
                QVERIFY(r->listView()->rowCount() > 0);
                r->listView()->setCurrentCell(0, 0);
                shoot(*r, QStringLiteral("contr2t-result"));
            },
            seen);
        rows.run();
        QVERIFY(seen);

        contrmf::ContrMFListWindow forms(s, 2026, contrmf::RuleSet::New, 1);
        forms.buildList();
        QCOMPARE(forms.listView()->rowCount(), 6);
        // Level 4 is chosen before marking and running, so the run works at that level.
        forms.levels()->setLevel(4);
        forms.markAll();
        forms.listView()->setCurrentCell(0, 2);
        shoot(forms, QStringLiteral("contrmf-list"));
        seen = false;
        closeNextWindow<contrmf::ContrMFResultWindow>(
            [&](contrmf::ContrMFResultWindow* r) {
                QCOMPARE(r->listView()->rowCount(), 1);
                r->listView()->setCurrentCell(0, 0);
                shoot(*r, QStringLiteral("contrmf-result"));
            },
            seen);
        forms.run();
        QVERIFY(seen);

        // The old list reads the working year from the settings, so it is switched to 2016 before
        // the factory is called.
        s.GLOBYEAR = 2016;
        auto* old = qobject_cast<contrmf::ContrMFListWindow*>(CheckOtchetContrMF(s, 2016));
        QVERIFY(old);
        old->levels()->setLevel(4);
        old->markAll();
        shoot(*old, QStringLiteral("contrmf-old-list"));
        seen = false;
        closeNextWindow<contrmf::ContrMFResultWindow>(
            [&](contrmf::ContrMFResultWindow* r) {
                QCOMPARE(r->listView()->rowCount(), 1);
                r->listView()->setCurrentCell(0, 0);
                shoot(*r, QStringLiteral("contrmf-old-result"));
            },
            seen);
        old->run();
        QTRY_VERIFY_WITH_TIMEOUT(seen, 20000); // the run is on a worker thread
        // The window came from the factory without a parent, so it is deleted here.
        delete old;
    }

    void listsFitTheDefaultFrame()
    {
        // "Межформенные контроли до 2017" opened from the frame at its default size, on the
        // sample: the sub-window stands inside the frame's area, the level choice whole beside
        // the list, every button reachable.
        QTemporaryDir dir;
        const QString program = QDir(dir.path()).filePath(QStringLiteral("sample"));
        copySampleInstallation(program);
        // The frame takes its year range and working year from the context; 2016 picks the old
        // rule set for the action below.
        app::ProgramContext context;
        context.settings.programFolder = program;
        context.settings.GLOBYEAR_S = 2013;
        context.settings.GLOBYEAR_E = 2026;
        context.settings.GLOBYEAR = 2016;
        // The context keeps only a raw pointer, so D is declared before the frame and outlives it.
        auto D = dict::InitDictionary(program);
        context.dictionary = D.get();
        MessageDouble boxes;
        app::MainFrame frame(context);
        // The frame opens at its default size of 1024 by 700, the size this layout check is about.
        QCOMPARE(frame.size(), QSize(1024, 700));
        frame.show();
        // Geometry is checked only once the frame is really shown, since sizes before that are not
        // final.
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        // Triggering the action opens the old list as the one sub-window of the MDI area.
        frame.action(QStringLiteral("?CONTRMF1"))->trigger();
        const QList<QMdiSubWindow*> subs = frame.mdiArea()->subWindowList();
        QCOMPARE(subs.size(), 1);
        auto* w = qobject_cast<contrmf::ContrMFListWindow*>(subs.front()->widget());
        QVERIFY(w);
        QVERIFY(w->listView()->rowCount() > 0);
        // A short wait lets queued layout and paint events run before the picture and the geometry
        // checks.
        QTest::qWait(50);
        shoot(frame, QStringLiteral("contrmf-old-frame"));
        QWidget* area = frame.mdiArea()->viewport();
        // Maps a widget's rectangle into the viewport's coordinates, so widgets nested at any
        // depth can be compared with the area and with each other.
        const auto placed = [area](QWidget* widget) {
            return QRect(widget->mapTo(area, QPoint(0, 0)), widget->size());
        };
        QVERIFY2(area->rect().contains(placed(subs.front())), "the sub-window leaves the area");
        QVERIFY(w->size().width() >= w->minimumSizeHint().width());
        QVERIFY(w->size().height() >= w->minimumSizeHint().height());
        const QRect list = placed(w->listView());
        const QRect levels = placed(w->levels());
        QVERIFY(!list.intersects(levels));
        QList<QWidget*> shown{w->levels()};
        // Each of the five level radio buttons must be visible as well as their group.
        for (int level = 1; level <= 5; ++level)
            shown << w->levels()->radio(level);
        for (QPushButton* b : w->findChildren<QPushButton*>())
            shown << b;
        for (QWidget* c : shown) {
            QVERIFY2(c->isVisible() && area->rect().contains(placed(c)), qPrintable(c->objectName()));
            QVERIFY2(!list.intersects(placed(c)), qPrintable(c->objectName()));
        }

        // The other lists and result windows of these controls need no more room either: their
        // columns scroll.
        const QSize room = area->size();
        // A window fits when its minimum size fits in the viewport and its whole frame, title bar
        // included, fits in the frame.
        const auto fits = [room, &frame](QWidget& window) {
            const QSize least = window.minimumSizeHint();
            const QSize size = window.frameGeometry().size();
            return least.width() <= room.width() && least.height() <= room.height() &&
                   size.width() <= frame.width() && size.height() <= frame.height();
        };
        contrmf::ContrMFListWindow forms(context.settings, 2026, contrmf::RuleSet::New, 1, &frame);
        QVERIFY(fits(forms));
        contr2t::CheckContr2tWindow rows(context.settings, 2026, &frame);
        QVERIFY(fits(rows));
        const contrmf::QS11 failure{7,
                                    101,
                                    QStringLiteral("Береговой ЦРБ один"),
                                    QStringLiteral("ОШИБКА"),
                                    platform::Decimal(-4),
                                    QStringLiteral("+ф12т1000с5г1(4)"),
                                    QStringLiteral("Формы"),
                                    QStringLiteral("+ф12т1000с5г1> 0")};
        // A result window built from one old-set failure; both trailing containers are left empty.
        contrmf::ContrMFResultWindow failures({failure}, QString(), contrmf::RuleSet::Old, {}, {}, &frame);
        QVERIFY(fits(failures));
        contr2t::Contr2tResultWindow results(
            {{1, 101, QStringLiteral("Береговой ЦРБ один"), QStringLiteral("1.0"), QStringLiteral("Строка"),
              platform::Decimal(-3), QStringLiteral("+ф12т1000г4(-3)> 0")}},
            1, 2, program, &frame);
        QVERIFY(fits(results));
        frame.close();
    }

    // 2011 lies below the first accepted year, 2012.
    void yearsBefore2012AreRefused()
    {
        RulesFixture f({2011});
        MessageDouble boxes;
        const dict::Settings s = settingsOf(f);
        // The factory refuses the year by showing a box and returning null; CheckContrMF shows the
        // same box, giving two boxes.
        QVERIFY(!CheckOtchetContrMF(s, 2011));
        CheckContrMF(s, 2011, 0, 1);
        QCOMPARE(boxes.texts(),
                 (QStringList{QStringLiteral("Только с 2012 года"), QStringLiteral("Только с 2012 года")}));
    }

    // Each row pairs a rule set with texts its printout must contain: the new layout has column
    // headings and the control's code, 7; the old one puts "!! " before the rule and omits the
    // code.
    void printoutOfTheFailures_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("new") << int(contrmf::RuleSet::New)
                             << QStringList{"+ф12т1000с5г1> 0",   "Код", "Учреждение",      "Отклонение", "7",
                                            "Береговой ЦРБ один", "-4",  "+ф12т1000с5г1(4)"};
        QTest::newRow("old") << int(contrmf::RuleSet::Old)
                             << QStringList{"!! +ф12т1000с5г1> 0", "Береговой ЦРБ один", "-4",
                                            "+ф12т1000с5г1(4)"};
    }
    void printoutOfTheFailures()
    {
        QFETCH(int, set);
        QFETCH(QStringList, lines);
        // One failure of control 7 for institution 101, with deviation -4.
        const std::vector<contrmf::QS11> failures{
            {7, 101, QStringLiteral("Береговой ЦРБ один"), QStringLiteral("ОШИБКА"), platform::Decimal(-4),
             QStringLiteral("+ф12т1000с5г1(4)"), QStringLiteral("Формы"),
             QStringLiteral("+ф12т1000с5г1> 0")}};
        // The same failures are composed twice: here with the fixed measurer and a fixed time for
        // the text check, later with the font measurer and the current time for the PDF.
        const platform::FixedTextMeasurer measurer;
        const platform::PrintDocument doc =
            contrmf::composeFailures(QStringLiteral("+ф12т1000с5г1> 0"), failures, contrmf::RuleSet(set),
                                     measurer, QDateTime(QDate(2025, 3, 5), QTime(9, 0)));
        QCOMPARE(doc.pageCount(), 1);
        QStringList texts;
        // All text lines of the only page are pooled, so the checks do not depend on where each
        // text is placed.
        for (const platform::PrintText& t : doc.pages[0].texts)
            texts << t.lines;
        for (const QString& line : lines)
            QVERIFY2(texts.contains(line), qPrintable(line + " in " + texts.join(" | ")));
        // The code 7 is printed only in the new layout.
        QCOMPARE(texts.contains(QStringLiteral("7")), set == int(contrmf::RuleSet::New));

        // The pages as a printer gets them, read by a PDF reader.
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        // The PDF check needs the external pdftotext tool and is skipped when it is not on the
        // path.
        if (pdftotext.isEmpty())
            QSKIP("pdftotext is not installed");
        QTemporaryDir out;
        const platform::FontTextMeasurer fonts;
        QVERIFY(platform::writePdf(contrmf::composeFailures(QStringLiteral("+ф12т1000с5г1> 0"), failures,
                                                            contrmf::RuleSet(set), fonts,
                                                            QDateTime::currentDateTime()),
                                   out.filePath(QStringLiteral("f.pdf"))));
        QProcess p;
        // -layout keeps the page arrangement, and "-" makes pdftotext write the text to standard
        // output.
        p.start(pdftotext,
                {QStringLiteral("-layout"), out.filePath(QStringLiteral("f.pdf")), QStringLiteral("-")});
        // The wait is capped at 30 seconds so a stuck reader fails the test instead of hanging it.
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains(QStringLiteral("Береговой ЦРБ один")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("+ф12т1000с5г1(4)")), qPrintable(text));
    }
};

// QTEST_MAIN creates the application and runs every slot; the moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TstCheckContrWindows)
#include "tst_checkcontrwindows.moc"
