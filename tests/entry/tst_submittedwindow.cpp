/*
 * Tests the window that lists the institutions with a submitted report for one form, and the
 * procedure around it, against a fresh copy of the sample installation. Each test builds a Sample
 * and opens the window through windowOf, which loads the list from the form's file. The OpenReport
 * given is either a stub that records the entry and returns whether the report is kept, or
 * realEntry, which runs EnterOtchet. Modal windows raised during a call are answered by
 * ModalDriver handlers, which must be registered before the key or click that opens them. Message
 * boxes go to the MessageDouble made in init and dropped in cleanup.
 */
#include "data/Reports.h"
#include "entry/BrowseSubmitted.h"
#include "entry/BrowseSubmittedWindow.h"
#include "entry/EnterOtchet.h"
#include "entry/EnterOtchetWindow.h"
#include "shell/AskPasswordWindow.h"
#include "shell/SelectListView.h"
#include "support/MessageDouble.h"
#include "support/ModalWindows.h"
#include "support/SampleInstallation.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <set>

using namespace entry;

namespace {

// A fresh copy of the sample installation in a temporary folder.
struct Sample
{
    // The temporary folder and the copy inside it go away with the Sample, so no test sees
    // another's changes.
    QTemporaryDir dir;
    dict::Settings settings;

    // `year` only sets the working year; the allowed span stays 2024 to 2026 whatever is passed.
    explicit Sample(int year = 2025)
    {
        copySampleInstallation(path());
        settings.programFolder = path();
        settings.NAMEOBL = QStringLiteral("Заречная область");
        settings.GLOBKODUSER = 20000;
        settings.GLOBYEAR = year;
        settings.GLOBYEAR_S = 2024;
        settings.GLOBYEAR_E = 2026;
    }
    QString path() const { return dir.path() + QStringLiteral("/inst"); }
    // Uses its own year, 2025 by default, not settings.GLOBYEAR, so Sample(2024).files(f) still
    // names the 2025 files.
    YearFiles files(int form, int year = 2025) const { return SetYearFileNames(path(), year, form); }

    // The institutions with any record in the form's file, read plainly.
    std::set<int> institutionsInFile(int form) const
    {
        // Reads the file on disk apart from the window, so the window's list can be checked
        // against it; the set drops repeats when an institution has several records.
        platform::Table<dict::otchet> otchet(files(form).PATHOTCHET);
        otchet.setMayCreate(false);
        otchet.open();
        otchet.set();
        std::set<int> codes;
        dict::otchet OTC;
        while (otchet.next(OTC))
            codes.insert(OTC.CODUCH);
        otchet.close();
        return codes;
    }
};

// The past year asks for the subject code: type it.
void answerPassword(ModalDriver& driver, const dict::Settings& settings)
{
    // The code is captured by value, so the handler does not depend on `settings` still existing
    // when the password window appears.
    driver.on<shell::AskPasswordWindow>([code = settings.GLOBKODUSER](shell::AskPasswordWindow* w) {
        w->entry()->setText(QString::number(code));
        w->okButton()->click();
    });
}

// The forms list of the forms window of `SelectList`.
shell::SelectListView* formsOf(QWidget* formsWindow)
{
    // findChild gives nullptr when no list has this object name, and callers use the result
    // without checking.
    return formsWindow->findChild<shell::SelectListView*>(QStringLiteral("BROWSE:1:2"));
}

// The row of `form` in that list.
int formRow(shell::SelectListView* forms, int form)
{
    // Compares the trimmed text shown in column 0 with the form number and returns -1 when no row
    // matches.
    for (int r = 0; r < forms->rowCount(); ++r)
        if (forms->shownText(r, 0).trimmed() == QString::number(form))
            return r;
    return -1;
}

// Gives the index of the first entry of the institution, or -1; the deletion tests rely on -1 to
// prove the line is gone.
int rowOf(const std::vector<SubmittedEntry>& entries, int institution)
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].CODUCH == institution)
            return int(i);
    return -1;
}

QString shown(const BrowseSubmittedWindow& w, int row, int column)
{
    // Reads the display text through the view's model, so it checks what is shown rather than the
    // entries vector.
    return w.list()->model()->index(row, column).data().toString();
}

QString countText(const BrowseSubmittedWindow& w)
{
    // The label named STRING3 carries the count line.
    return w.findChild<QLabel*>(QStringLiteral("STRING3"))->text();
}

QPushButton* button(const BrowseSubmittedWindow& w, const char* name)
{
    return w.findChild<QPushButton*>(QLatin1String(name));
}

// The window over the sample's list of a form, with the entry and the print given.
std::unique_ptr<BrowseSubmittedWindow> windowOf(const Sample& s, int form,
                                                BrowseSubmittedWindow::OpenReport open,
                                                BrowseSubmittedWindow::PrintList print = {})
{
    // The list is read once, here; later changes to the window's entries come only from what
    // OpenReport returns.
    const SubmittedList list = LoadSubmittedList(s.settings, s.files(form));
    return std::make_unique<BrowseSubmittedWindow>(2025, form, QStringLiteral("Сведения"), list.entries,
                                                   std::move(open), std::move(print));
}

// The real entry of a listed report, as the list runs it.
BrowseSubmittedWindow::OpenReport realEntry(dict::Settings& settings, int form)
{
    // `settings` is captured by reference, so it must outlive every entry the window opens.
    return [&settings, form](const SubmittedEntry& e, QWidget* over) {
        int f = form;
        int district = e.CODREG;
        EnterOtchet(settings, e.CODUCH, false, false, 2025, f, district, QStringLiteral("Сведения"),
                    e.NAMEREG, e.NAZV, over);
        // A district left at zero after the entry is reported as false, which the window takes to
        // mean the report is gone and drops its line.
        return district != 0;
    };
}

} // namespace

class TestSubmittedWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<MessageDouble> m_boxes;
private Q_SLOTS:
    // A new double for each test, so count() and texts() start empty.
    void init() { m_boxes = std::make_unique<MessageDouble>(); }
    void cleanup() { m_boxes.reset(); }
    void listShowsTheInstitutionsWithReports_data();
    void listShowsTheInstitutionsWithReports();
    void deletingTheReportInTheEntryDropsItFromTheList();
    void rowReselectedAfterTheEntry();
    void rowAfterAnEntry_data();
    void rowAfterAnEntry();
    void enterAndDoubleClickOpenTheLine();
    void printTakesTheListAsItStands();
    void formButtonAsksForAnotherForm();
    void procedureShowsTheListOfTheChosenForm();
    void procedureWithoutReportsSaysSo();
};

void TestSubmittedWindow::listShowsTheInstitutionsWithReports_data()
{
    QTest::addColumn<int>("form");
    QTest::newRow("form 12") << 12;
    QTest::newRow("form 30") << 30;
    QTest::newRow("form 47") << 47;
}

// For each form, the list must hold one line per institution in the file, with no name beginning
// with '?', and the first line selected.
void TestSubmittedWindow::listShowsTheInstitutionsWithReports()
{
    QFETCH(int, form);
    Sample s;
    auto w = windowOf(s, form, {});
    const std::vector<SubmittedEntry>& entries = w->entries();
    std::set<int> listed;
    for (const SubmittedEntry& e : entries) {
        listed.insert(e.CODUCH);
        QVERIFY2(!e.NAMEREG.startsWith('?') && !e.NAMEUCH.startsWith('?') && !e.NAZV.startsWith('?'),
                 qPrintable(QString::number(e.CODUCH)));
    }
    // Equal sets and equal sizes together prove that the list has no repeated institution.
    QCOMPARE(listed, s.institutionsInFile(form));
    QCOMPARE(int(entries.size()), int(listed.size()));
    QCOMPARE(w->list()->model()->rowCount(), int(entries.size()));
    QCOMPARE(countText(*w), QStringLiteral("Всего отчетов: ") + QString::number(entries.size()));
    QCOMPARE(w->currentRow(), 0);

    const int row = rowOf(entries, 101);
    QVERIFY(row >= 0);
    // Columns 0 to 2 show the district, the institution's kind and the institution's name.
    QCOMPARE(shown(*w, row, 0), QStringLiteral("Береговой"));
    QCOMPARE(shown(*w, row, 1), QStringLiteral("Центральная рай"));
    QCOMPARE(shown(*w, row, 2), QStringLiteral("Береговая центральная районная больница"));
    const QAbstractItemModel* m = w->list()->model();
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Регион"));
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Вид ЛПУ"));
    QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Учреждение"));
}

void TestSubmittedWindow::deletingTheReportInTheEntryDropsItFromTheList()
{
    Sample s;
    auto w = windowOf(s, 12, realEntry(s.settings, 12));
    const std::vector<SubmittedEntry> before = w->entries();
    const int row = rowOf(before, 101);
    QVERIFY(row >= 0);
    w->show();
    w->setCurrentRow(row);

    ModalDriver driver;
    // Registered before the Return key, since the password window opens inside the keyClick call.
    answerPassword(driver, s.settings);
    QString entryTitle;
    driver.on<entry::EnterOtchetWindow>([&](entry::EnterOtchetWindow* e) {
        entryTitle = e->windowTitle();
        m_boxes->script({2}); // "УДАЛИТЬ ОТЧЕТ ?": "&ДА"
        e->button(QStringLiteral("?DEL1"))->click();
    });
    // Return on the list opens the selected line through realEntry; the handlers run inside this
    // call.
    QTest::keyClick(w->list(), Qt::Key_Return);

    // The entry's title names the institution, not its kind.
    QCOMPARE(entryTitle, QStringLiteral("Береговой р-н, Береговая центральная районная больница").left(50));
    QVERIFY(m_boxes->texts().contains(QStringLiteral("УДАЛИТЬ ОТЧЕТ ?")));
    QVERIFY(!s.institutionsInFile(12).count(101));
    QCOMPARE(rowOf(w->entries(), 101), -1);
    QCOMPARE(w->entries().size(), before.size() - 1);
    QCOMPARE(w->list()->model()->rowCount(), int(before.size()) - 1);
    QCOMPARE(countText(*w), QStringLiteral("Всего отчетов: ") + QString::number(before.size() - 1));
    // The next line takes the deleted one's place and is selected.
    QCOMPARE(w->currentRow(), row);
    // With row r deleted, the entry now at r is the one that was at r + 1.
    QCOMPARE(w->entries()[size_t(row)].CODUCH, before[size_t(row) + 1].CODUCH);
}

void TestSubmittedWindow::rowReselectedAfterTheEntry()
{
    Sample s;
    auto w = windowOf(s, 30, realEntry(s.settings, 30));
    const std::vector<SubmittedEntry> before = w->entries();
    const int row = rowOf(before, 7101);
    // row > 0, so keeping the selection cannot pass merely by falling back to the first line.
    QVERIFY(row > 0);
    w->show();
    w->setCurrentRow(row);

    ModalDriver driver;
    answerPassword(driver, s.settings);
    int entries = 0;
    driver.on<entry::EnterOtchetWindow>([&](entry::EnterOtchetWindow* e) {
        ++entries;
        e->reject(); // closed without a change: nothing asked, nothing written
    });
    QTest::keyClick(w->list(), Qt::Key_Return);

    QCOMPARE(entries, 1);
    QCOMPARE(w->entries().size(), before.size());
    QCOMPARE(w->currentRow(), row);
    QVERIFY(s.institutionsInFile(30).count(7101));
}

void TestSubmittedWindow::rowAfterAnEntry_data()
{
    QTest::addColumn<int>("row"); // -1: the last
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<int>("expected"); // -1: the last after the entry
    QTest::newRow("kept, first") << 0 << false << 0;
    QTest::newRow("kept, middle") << 5 << false << 5;
    QTest::newRow("kept, last") << -1 << false << -1;
    QTest::newRow("deleted, first") << 0 << true << 0;
    QTest::newRow("deleted, middle") << 5 << true << 5;
    QTest::newRow("deleted, last") << -1 << true << -1;
}

void TestSubmittedWindow::rowAfterAnEntry()
{
    QFETCH(int, row);
    QFETCH(bool, deleted);
    QFETCH(int, expected);
    Sample s;
    std::vector<SubmittedEntry> asked;
    auto w = windowOf(s, 12, [&](const SubmittedEntry& e, QWidget*) {
        asked.push_back(e);
        return !deleted;
    });
    const std::vector<SubmittedEntry> before = w->entries();
    // Example: with 10 entries, "deleted, last" selects row 9; after the deletion 9 entries
    // remain, so the selection is expected on the new last, row 8.
    if (row < 0)
        row = int(before.size()) - 1;
    w->setCurrentRow(row);
    // openCurrent calls OpenReport directly, so the window need not be shown or receive keys.
    w->openCurrent();

    // Exactly one call, carrying the selected entry's institution and name.
    QCOMPARE(asked.size(), 1u);
    QCOMPARE(asked[0].CODUCH, before[size_t(row)].CODUCH);
    QCOMPARE(asked[0].NAZV, before[size_t(row)].NAZV);
    QCOMPARE(w->entries().size(), before.size() - (deleted ? 1 : 0));
    if (expected < 0)
        expected = int(w->entries().size()) - 1;
    QCOMPARE(w->currentRow(), expected);
}

void TestSubmittedWindow::enterAndDoubleClickOpenTheLine()
{
    Sample s;
    QList<int> opened;
    auto w = windowOf(s, 47, [&](const SubmittedEntry& e, QWidget*) {
        opened << e.CODUCH;
        return true;
    });
    w->show();
    // Waiting for the window to be exposed gives the view real geometry, so visualRect and the
    // mouse positions are valid.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->setCurrentRow(2);
    QTest::keyClick(w->list(), Qt::Key_Enter);
    QTest::keyClick(w->list(), Qt::Key_Return);
    const QRect cell = w->list()->visualRect(w->list()->model()->index(3, 2));
    QTest::mouseClick(w->list()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(w->list()->viewport(), Qt::LeftButton, {}, cell.center());
    // Enter and Return each open row 2, and the double click opens row 3; the single click only
    // selects, adding nothing.
    QCOMPARE(opened, (QList<int>{w->entries()[2].CODUCH, w->entries()[2].CODUCH, w->entries()[3].CODUCH}));
    // Enter never reaches a button of the window.
    QVERIFY(w->isVisible());
    QVERIFY(!w->newFormRequested());
}

void TestSubmittedWindow::printTakesTheListAsItStands()
{
    Sample s;
    std::vector<std::vector<SubmittedEntry>> printed;
    // The stub returns false, so every opened line counts as deleted.
    auto w = windowOf(
        s, 12, [](const SubmittedEntry&, QWidget*) { return false; },
        [&](const std::vector<SubmittedEntry>& entries) { printed.push_back(entries); });
    w->setCurrentRow(0);
    w->openCurrent(); // the first line's report is deleted
    button(*w, "PRNT1")->click();
    QCOMPARE(printed.size(), 1u);
    // The print callback gets the list after the deletion, one line fewer, in the window's order.
    QCOMPARE(printed[0].size(), w->entries().size());
    for (size_t i = 0; i < printed[0].size(); ++i)
        QCOMPARE(printed[0][i].CODUCH, w->entries()[i].CODUCH);
    QVERIFY(!w->newFormRequested());
}

void TestSubmittedWindow::formButtonAsksForAnotherForm()
{
    Sample s;
    auto w = windowOf(s, 12, {});
    w->show();
    QCOMPARE(button(*w, "NEWFORM")->text(), QStringLiteral("ФОРМА"));
    // The button hides the window and sets the request for another form.
    button(*w, "NEWFORM")->click();
    QVERIFY(w->newFormRequested());
    QVERIFY(!w->isVisible());
}

// The procedure: the form is picked, the list of that form opens; "ФОРМА" brings the forms
// again, and closing them ends it all.
void TestSubmittedWindow::procedureShowsTheListOfTheChosenForm()
{
    Sample s;
    ModalDriver driver;
    int formsShown = 0;
    QList<int> listed;
    driver.onClass("shell::SelectFormWindow", [&](QWidget* f) {
        // On the first appearance the forms window picks form 30 and presses Return; on the second
        // it closes, which ends the procedure.
        if (++formsShown == 1) {
            formsOf(f)->setCurrentEntry(formRow(formsOf(f), 30));
            QTest::keyClick(formsOf(f), Qt::Key_Return);
        } else {
            f->close();
        }
    });
    driver.on<BrowseSubmittedWindow>([&](BrowseSubmittedWindow* w) {
        listed << int(w->entries().size());
        // The list window shows the chosen form and the working year in its labels.
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("LOCCODFORM"))->text(), QStringLiteral("30"));
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("LOCGLOBYEAR"))->text(), QStringLiteral("2025"));
        button(*w, "NEWFORM")->click();
    });
    // Blocks until the forms window closes; both handlers run inside the modal loops this call
    // starts.
    BrowseSubmitted(s.settings, s.settings.GLOBYEAR);
    QCOMPARE(formsShown, 2);
    QCOMPARE(listed, QList<int>{int(s.institutionsInFile(30).size())});
    // A full round with reports present shows no message.
    QCOMPARE(m_boxes->count(), 0);
}

void TestSubmittedWindow::procedureWithoutReportsSaysSo()
{
    Sample s(2024); // the sample has no reports of 2024
    ModalDriver driver;
    int lists = 0;
    // Return takes whatever form is selected in the list.
    driver.onClass("shell::SelectFormWindow",
                   [](QWidget* f) { QTest::keyClick(formsOf(f), Qt::Key_Return); });
    driver.on<BrowseSubmittedWindow>([&](BrowseSubmittedWindow* w) {
        ++lists;
        w->reject();
    });
    BrowseSubmitted(s.settings, s.settings.GLOBYEAR);
    // With no reports, no list window opens and the only message is the one shown.
    QCOMPARE(lists, 0);
    QCOMPARE(m_boxes->texts(), QStringList{"ОТЧЕТОВ НЕТ"});
}

QTEST_MAIN(TestSubmittedWindow)
#include "tst_submittedwindow.moc"
