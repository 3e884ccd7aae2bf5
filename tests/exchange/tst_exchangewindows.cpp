// The windows of the export and the import: the path window, the export's list with its
// controls before an export, and the import's list with the target of a load.

#include "ImportFixture.h"
#include "controls/BatchFixture.h"
#include "exchange/ExportOtchetWindow.h"
#include "exchange/ImportOtchetWindow.h"
#include "shell/AskPasswordWindow.h"
#include "support/MessageDouble.h"
#include "support/ModalWindows.h"
#include "support/TempFolder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using exchange::ExportListWindow;
using exchange::ImportListWindow;
using platform::Decimal;

namespace {

using batchfixture::shoot;

// Path window with two preset folders, the first shown as current; privileged decides whether the
// no-control box is visible.
std::unique_ptr<exchange::ExchangePathWindow> pathWindow(bool privileged)
{
    return std::make_unique<exchange::ExchangePathWindow>(
        exchange::ExchangePathWindow::Texts{"Выгрузка отчетов ", "Выбор директории для сохранения файла",
                                            "без контроля", "Продолжить"},
        QStringList{"C:\\OBMEN\\", "A:\\"}, 2025, privileged);
}

// The export's list over the fixture, with the controls answered by `outcome`.
struct Export
{
    batchfixture::Installation inst;
    TempFolder out;
    dict::Settings settings = inst.settings();
    // Counts the calls of the controls stub, so tests can prove an export stopped before the
    // controls ran.
    int controlRuns = 0;
    controls::batch::CheckRequest lastRequest;
    // What the controls stub returns; tests change it between clicks.
    controls::batch::CheckOutcome outcome = controls::batch::CheckOutcome::NoErrors;
    std::unique_ptr<ExportListWindow> w;

    // Stubs every chooser: the district is always 1, the institution always 101, and the region
    // has that one open institution; the forms' availability is computed once here for
    // start.subject.
    explicit Export(exchange::ExportStart start = {}, QString folder = {})
    {
        exchange::ExportServices s;
        s.district = [] { return shell::Pick{1, "Береговой", true, false}; };
        s.institution = [](int, const QString&) { return shell::Pick{101, "Береговая ЦРБ", true, false}; };
        s.controls = [this](controls::batch::CheckRequest r) {
            ++controlRuns;
            lastRequest = std::move(r);
            return outcome;
        };
        s.institutions = [](std::optional<int>) {
            return std::vector<controls::batch::QU>{{101, 1, "Береговая ЦРБ"}};
        };
        const YearFiles year = SetYearFileNames(inst.path(), 2025);
        std::vector<exchange::ExportForm> forms = exchange::readExportForms(year);
        exchange::markAvailable(forms, year, start.subject);
        // The folder defaults to out with a trailing slash, where files() looks for the written
        // exchange files.
        w = std::make_unique<ExportListWindow>(settings, 2025, folder.isEmpty() ? out.path() + "/" : folder,
                                               false, std::move(forms), start, std::move(s));
    }
    // Emits the first-column click of the row whose UNICODFOR equals code, as a user would; a code
    // absent from the list marks nothing.
    void mark(int code)
    {
        for (int r = 0; r < int(w->formList().size()); ++r)
            if (w->formList()[size_t(r)].UNICODFOR == Decimal(code))
                Q_EMIT w->forms()->cellClicked(r, 0);
    }
    QStringList files() const { return QDir(out.path()).entryList(QDir::Files); }
};

exchange::ExportStart region()
{
    exchange::ExportStart s;
    s.subject.mode = exchange::WholeRegion;
    return s;
}

} // namespace

class TestExchangeWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pathWindow_data();
    void pathWindow();
    void exportModesShowTheirChoices();
    void exportWithoutInstitutionEndsTheProcedure();
    void exportWithNothingMarked();
    void exportAfterTheControls_data();
    void exportAfterTheControls();
    void exportNotDoneKeepsTheResultBefore_data();
    void exportNotDoneKeepsTheResultBefore();
    void exportNamesThatDoNotFit();
    void exportIntoAMissingFolder();
    void importListTakesTheOnlyInstitution();
    void importAsksForAnInstitution();
    void importAfterTheControls_data();
    void importAfterTheControls();
    void importOfAClosedYearAsksThePassword();
};

void TestExchangeWindows::pathWindow_data()
{
    QTest::addColumn<bool>("privileged");
    QTest::newRow("privileged installation") << true;
    QTest::newRow("any other") << false;
}

void TestExchangeWindows::pathWindow()
{
    QFETCH(bool, privileged);
    std::unique_ptr<exchange::ExchangePathWindow> window = ::pathWindow(privileged);
    exchange::ExchangePathWindow& w = *window;
    QCOMPARE(w.path()->count(), 2);
    QCOMPARE(w.path()->currentText(), QString("C:\\OBMEN\\"));
    // The no-control box shows only in a privileged installation.
    QCOMPARE(w.noControl()->isVisibleTo(&w), privileged);
    MessageDouble boxes;
    // A dialog stub that returns nothing must give the box about no chosen path.
    w.setFolderDialog([](const QString&, const QString&) { return QString(); });
    w.folderButton()->click();
    QCOMPARE(boxes.texts(), QStringList{"Путь не выбран"});
    // This stub answers only for the window's own title, proving the title is passed to the
    // dialog.
    w.setFolderDialog([](const QString& title, const QString&) {
        return title == "Выбор директории для сохранения файла" ? QString("/media/obmen") : QString();
    });
    w.folderButton()->click();
    QCOMPARE(w.chosenPath(), QDir::toNativeSeparators("/media/obmen") + QDir::separator());
    // A typed path without a trailing separator gets one when Next accepts the window.
    w.path()->setEditText("obmen");
    w.nextButton()->click();
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(w.path()->currentText(), "obmen" + QString(QDir::separator()));
    if (privileged)
        shoot(w, "export-path");
}

void TestExchangeWindows::exportModesShowTheirChoices()
{
    Export e(region());
    e.w->show();
    QCOMPARE(e.w->windowTitle(), QString("Выгрузка отчетов "));
    // Two digits for the district and institution buttons, 1 when visible: "10" means only the
    // district button shows.
    const auto shown = [&] {
        return QString("%1%2")
            .arg(e.w->districtButton()->isVisible())
            .arg(e.w->institutionButton()->isVisible());
    };
    QCOMPARE(shown(), QString("00"));
    e.w->modes()->button(exchange::OneDistrict)->click();
    QCOMPARE(shown(), QString("10"));
    e.w->modes()->button(exchange::OneInstitution)->click();
    QCOMPARE(shown(), QString("11"));
    // With no district yet the click asks for the district first, so the label carries institution
    // 101 after district 1's name.
    e.w->institutionButton()->click(); // no district yet: the district first
    QCOMPARE(e.w->institutionLabel()->text(), QString("101  Береговой Береговая ЦРБ"));
    QCOMPARE(e.w->subject().district, 1);
    QCOMPARE(e.w->subject().institution, 101);
    // Marking all sets MARK only on available forms, shown as "+1"; the other two stay "-0"
    // because availability was reckoned for the region, not the chosen institution.
    e.w->markAll()->setChecked(true); // "Наличие" was computed for the region when the list opened
    QStringList marks;
    for (const exchange::ExportForm& f : e.w->formList())
        marks << f.OTM + QString::number(f.MARK);
    QCOMPARE(marks, QStringList({"+1", "+1", "-0", "-0"}));
    shoot(*e.w, "export-list");
}

void TestExchangeWindows::exportWithoutInstitutionEndsTheProcedure()
{
    exchange::ExportStart start;
    start.subject.mode = exchange::OneInstitution;
    Export e(start);
    e.mark(12);
    MessageDouble boxes;
    // Without a chosen institution the export ends: one box, the window rejected, no file written
    // and no controls run.
    e.w->exportButton()->click();
    QCOMPARE(boxes.texts(), QStringList{"Для выбора ЛПУ, нажмите кнопку [ ЛПУ ]"});
    QCOMPARE(e.w->result(), int(QDialog::Rejected));
    QVERIFY(e.files().isEmpty());
    QCOMPARE(e.controlRuns, 0);
}

void TestExchangeWindows::exportWithNothingMarked()
{
    Export e(region());
    MessageDouble boxes;
    // With no form marked the run shows both boxes and writes nothing.
    e.w->exportButton()->click();
    QCOMPARE(boxes.texts(), QStringList({"ГОТОВО", "УКАЖИТЕ ПУТЬ, либо Вы не отметили формы"}));
    QCOMPARE(e.controlRuns, 0); // nothing to check is never "no errors"
    QVERIFY(e.files().isEmpty());
}

void TestExchangeWindows::exportAfterTheControls_data()
{
    // answer is the button every box returns: 1 goes on after errors, 2 declines; texts and files
    // are the boxes and exchange files expected.
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("no errors") << int(controls::batch::CheckOutcome::NoErrors) << 1 << QStringList{"ГОТОВО"}
                               << QStringList{"00355012.dat"};
    QTest::newRow("errors, go on") << int(controls::batch::CheckOutcome::Errors) << 1
                                   << QStringList{"Ошибки в формах! Продолжить выгрузку?", "ГОТОВО"}
                                   << QStringList{"00355012.dat"};
    QTest::newRow("errors, declined")
        << int(controls::batch::CheckOutcome::Errors) << 2
        << QStringList{"Ошибки в формах! Продолжить выгрузку?", "УКАЖИТЕ ПУТЬ, либо Вы не отметили формы"}
        << QStringList{};
    // A run the user stopped is no clean run: nothing is written.
    QTest::newRow("controls stopped")
        << int(controls::batch::CheckOutcome::Cancelled) << 1
        << QStringList{"УКАЖИТЕ ПУТЬ, либо Вы не отметили формы"} << QStringList{};
}

void TestExchangeWindows::exportAfterTheControls()
{
    QFETCH(int, outcome);
    QFETCH(int, answer);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, files);
    // Each row builds a fresh region export, so controlRuns starts at 0 before form 12 is marked.
    Export e(region());
    e.outcome = controls::batch::CheckOutcome(outcome);
    e.mark(12);
    MessageDouble boxes;
    boxes.setDefaultAnswer(answer);
    e.w->exportButton()->click();
    QCOMPARE(boxes.texts(), texts);
    QCOMPARE(e.files(), files);
    QCOMPARE(e.controlRuns, 1);
    QCOMPARE(e.lastRequest.subjects.size(), 1u); // the region's open institutions
    // The results table gets one row per written file, its third column reading 9.
    QCOMPARE(e.w->results()->rowCount(), files.size());
    if (!files.isEmpty())
        QCOMPARE(e.w->results()->item(0, 2)->text(), QString("9"));
    // A rejected window must also be hidden.
    QVERIFY(e.w->result() != int(QDialog::Rejected) || !e.w->isVisible());
}

void TestExchangeWindows::exportNotDoneKeepsTheResultBefore_data()
{
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("errors, declined")
        << int(controls::batch::CheckOutcome::Errors)
        << QStringList{"Ошибки в формах! Продолжить выгрузку?", "УКАЖИТЕ ПУТЬ, либо Вы не отметили формы"};
    QTest::newRow("controls stopped") << int(controls::batch::CheckOutcome::Cancelled)
                                      << QStringList{"УКАЖИТЕ ПУТЬ, либо Вы не отметили формы"};
}

void TestExchangeWindows::exportNotDoneKeepsTheResultBefore()
{
    QFETCH(int, outcome);
    QFETCH(QStringList, texts);
    Export e(region());
    e.mark(12);
    // The first click is scripted to go on and writes the file whose bytes are kept for
    // comparison.
    MessageDouble boxes({1});
    e.w->exportButton()->click();
    QCOMPARE(boxes.texts(), QStringList{"ГОТОВО"});
    const QByteArray written = e.out.readFile("00355012.dat");
    boxes.clear();
    // The second click fails its controls or is declined; the results row and the file of the
    // first export must stay as they were.
    e.outcome = controls::batch::CheckOutcome(outcome);
    boxes.script({2});
    e.w->exportButton()->click();
    QCOMPARE(boxes.texts(), texts);
    QCOMPARE(e.w->results()->rowCount(), 1);
    QCOMPARE(e.w->results()->item(0, 2)->text(), QString("9"));
    QCOMPARE(e.out.readFile("00355012.dat"), written);
}

void TestExchangeWindows::exportNamesThatDoNotFit()
{
    Export e(region());
    // Set after the window was built, a change the test expects the window to see; a five-digit
    // region code cannot fit the name.
    e.settings.GLOBKODUSER = 20000; // the region's report code: five digits
    e.mark(12);
    MessageDouble boxes;
    e.w->exportButton()->click();
    // The name is checked before the controls: one box, no file and no controls run.
    QCOMPARE(boxes.count(), 1);
    QVERIFY(boxes.last().text.startsWith("Код 20000 не помещается в имя файла обмена"));
    QVERIFY(e.files().isEmpty());
    QCOMPARE(e.controlRuns, 0);
}

void TestExchangeWindows::exportIntoAMissingFolder()
{
    TempFolder gone;
    // A target folder that does not exist gives one box and a rejected window.
    Export e(region(), gone.filePath("no such folder") + "/");
    e.mark(12);
    MessageDouble boxes;
    e.w->exportButton()->click();
    QCOMPARE(boxes.count(), 1);
    QVERIFY(boxes.last().text.startsWith("ПОЧИСТИТЕ ДИСКЕТУ"));
    QCOMPARE(e.w->result(), int(QDialog::Rejected));
}

void TestExchangeWindows::importListTakesTheOnlyInstitution()
{
    batchfixture::Installation inst;
    TempFolder folder;
    // Two files of institution 101, form 12 with one record and form 30 empty, so the list offers
    // only that institution.
    importfixture::writeExchange(folder.filePath("U1015012.dat"), {"1 101 1000 1 1 1"});
    importfixture::writeExchange(folder.filePath("U1014030.dat"), {});
    platform::Progress progress;
    exchange::ImportScan scan =
        exchange::scanImportFolder(folder.path(), SetYearFileNames(inst.path(), 2025), progress);
    ImportListWindow w(inst.settings(), 2025, folder.path() + "/", false, scan,
                       [](controls::batch::CheckRequest) { return controls::batch::CheckOutcome::NoErrors; });
    QCOMPARE(w.windowTitle(), QString("Загрузка отчетов "));
    // With one institution in the files the target is taken without asking, district 1 included.
    QCOMPARE(w.target().CODUCH, 101);
    QCOMPARE(w.target().CODREG, 1);
    QCOMPARE(w.institutions()->currentRow(), 0);
    QCOMPARE(w.commonDistrict()->text(), QString("Береговой"));
    QCOMPARE(w.files()->rowCount(), 2);
    // The year column of U1014030.dat reads 2004 from its year digit 4.
    QCOMPARE(w.files()->item(1, 1)->text(), QString("2004"));
    w.markAll()->setChecked(true);
    // Marking all sets MARK to 1 on both files.
    QCOMPARE(w.scan().files[0].MARK + w.scan().files[1].MARK, 2);
    shoot(w, "import-list");
}

void TestExchangeWindows::importAsksForAnInstitution()
{
    batchfixture::Installation inst;
    TempFolder folder;
    // A district file with two institutions leaves the target empty until one is picked.
    importfixture::writeExchange(folder.filePath("R0015012.dat"), {"1 101 1000 1 1 1", "1 102 1000 1 1 1"});
    platform::Progress progress;
    exchange::ImportScan scan =
        exchange::scanImportFolder(folder.path(), SetYearFileNames(inst.path(), 2025), progress);
    int controls = 0;
    ImportListWindow w(inst.settings(), 2025, folder.path() + "/", false, scan,
                       [&](controls::batch::CheckRequest) {
                           ++controls;
                           return controls::batch::CheckOutcome::NoErrors;
                       });
    QCOMPARE(w.target().CODUCH, 0);
    MessageDouble boxes;
    // A load without a target stops at a box, before the controls.
    w.loadButton()->click();
    QCOMPARE(boxes.texts(), QStringList{"Вы не выбрали ЛПУ"});
    QCOMPARE(controls, 0);
    // Selecting and clicking row 1 makes 102 the target and puts it in the label.
    w.institutions()->setCurrentCell(1, 0);
    Q_EMIT w.institutions()->cellClicked(1, 0);
    QCOMPARE(w.target().CODUCH, 102);
    QVERIFY(w.targetLabel()->text().contains("102"));
}

void TestExchangeWindows::importAfterTheControls_data()
{
    QTest::addColumn<int>("outcome");
    // answer is the default box button: 1 goes on after errors, 2 declines; loaded tells whether
    // institution 556's report reaches F0012.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("no errors") << int(controls::batch::CheckOutcome::NoErrors) << 1 << true;
    QTest::newRow("errors, go on") << int(controls::batch::CheckOutcome::Errors) << 1 << true;
    QTest::newRow("errors, declined") << int(controls::batch::CheckOutcome::Errors) << 2 << false;
    QTest::newRow("controls stopped") << int(controls::batch::CheckOutcome::Cancelled) << 1 << false;
}

void TestExchangeWindows::importAfterTheControls()
{
    QFETCH(int, outcome);
    QFETCH(int, answer);
    QFETCH(bool, loaded);
    batchfixture::Installation inst;
    TempFolder folder;
    importfixture::writeExchange(folder.filePath("U5565012.dat"), {"1 556 1000 1 1"});
    platform::Progress progress;
    exchange::ImportScan scan =
        exchange::scanImportFolder(folder.path(), SetYearFileNames(inst.path(), 2025), progress);
    controls::batch::CheckRequest seen;
    ImportListWindow w(inst.settings(), 2025, folder.path() + "/", false, scan,
                       [&](controls::batch::CheckRequest r) {
                           seen = r;
                           return controls::batch::CheckOutcome(outcome);
                       });
    // Marking all marks the one file, so its form is the only one requested.
    w.markAll()->setChecked(true);
    MessageDouble boxes;
    boxes.setDefaultAnswer(answer);
    w.loadButton()->click();
    // The controls see the one marked form, FileReports::Target, and 556 as the target
    // institution.
    QCOMPARE(seen.forms.size(), 1u);
    QCOMPARE(int(seen.fileReports), int(controls::batch::FileReports::Target));
    QCOMPARE(seen.target.CODUCH, 556);
    QCOMPARE(importfixture::reportOf(inst.year() + "/F0012.dat", 556).size(), loaded ? 1 : 0);
    QCOMPARE(w.results()->rowCount(), loaded ? 1 : 0);
    // The finishing box shows only when the controls were not stopped and the errors box was not
    // declined.
    QCOMPARE(boxes.texts().contains("ГОТОВО"),
             outcome != int(controls::batch::CheckOutcome::Cancelled) && answer == 1);
}

void TestExchangeWindows::importOfAClosedYearAsksThePassword()
{
    batchfixture::Installation inst;
    dict::Settings s = inst.settings();
    // The password window that opens next gets 12 and OK; the import of the closed year 2020 then
    // shows only the wrong-password box.
    onNextWindow<shell::AskPasswordWindow>([](shell::AskPasswordWindow* w) {
        w->entry()->setText("12");
        w->okButton()->click();
    });
    MessageDouble boxes;
    exchange::ImportOtchet(s, 2020);
    QCOMPARE(boxes.texts(), QStringList{"Пароль не верен"});
}

// Unlike the GUI-less main of the name tests, QTEST_MAIN gives these windows a QApplication.
QTEST_MAIN(TestExchangeWindows)
#include "tst_exchangewindows.moc"
