// The windows of the batch controls: the forms window and its runs, the result window with its
// printout and text file, and the caller mode that the export and the import use.

#include "BatchFixture.h"
#include "controls/CheckOtchetContrWindow.h"
#include "data/Exchange.h"
#include "support/MessageDouble.h"
#include "support/ModalWindows.h"

#include "platform/TxtFile.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace controls;

using batch::CheckOtchetContrWindow;
using batch::CheckResultWindow;
using platform::Decimal;

namespace {

using batchfixture::shoot;

// The district picker returns the given code and name, with its third field true only when the
// code is nonzero. The institution picker ignores its arguments and returns the given institution
// code with a fixed name.
batch::CheckPickers pickers(int district, const QString& name, int institution = 0)
{
    batch::CheckPickers p;
    p.district = [=] { return shell::Pick{district, name, district != 0, false}; };
    p.institution = [=](int, const QString&) {
        return shell::Pick{institution, QStringLiteral("Устьинская участковая больница"), institution != 0,
                           false};
    };
    // Returns three fixed institutions; when a district is given, only those with that CODREG are
    // returned.
    p.institutions = [](std::optional<int> d) {
        std::vector<batch::QU> all{
            {101, 1, "Береговая ЦРБ"}, {102, 1, "Устьинская участковая больница"}, {201, 2, "Заозерная ЦРБ"}};
        std::vector<batch::QU> list;
        for (const batch::QU& u : all)
            if (!d || u.CODREG == *d)
                list.push_back(u);
        return list;
    };
    p.districts = [] { return std::vector<batch::QU>{{0, 1, "Береговой"}, {0, 2, "Заозерный"}}; };
    return p;
}

struct Window
{
    batchfixture::Installation inst;
    dict::Settings settings = inst.settings();
    std::unique_ptr<CheckOtchetContrWindow> w;
    std::vector<QStringList> shown; // the rows of each result window
    QString state;                  // ?STR_MESSAGE while the result window is open
    explicit Window(batch::CheckPickers p)
    {
        // The window gets the same forms list that readCheckForms gives for the installation's
        // year 2025.
        w = std::make_unique<CheckOtchetContrWindow>(
            settings, 2025, batch::readCheckForms(inst.path(), SetYearFileNames(inst.path(), 2025)),
            std::move(p));
        // The runner is called with the result window in place of showing it. The state label is
        // read at that moment, because it is empty again once the run is over.
        w->setResultRunner([this](CheckResultWindow& r) {
            state = w->state()->text();
            QStringList rows;
            for (int i = 0; i < r.list()->rowCount(); ++i) {
                QStringList cells;
                // Only the first five columns of each row are read.
                for (int c = 0; c < 5; ++c)
                    cells << r.list()->item(i, c)->text();
                rows << cells.join('|');
            }
            shown.push_back(rows);
        });
    }
    // Emitting cellClicked on column 2 of the form's row stands for a user click. A second click
    // unmarks the form again.
    void mark(int code)
    {
        for (int r = 0; r < int(w->formList().size()); ++r)
            if (w->formList()[size_t(r)].COD == Decimal(code))
                Q_EMIT w->forms()->cellClicked(r, 2);
    }
};

} // namespace

class TestCheckOtchetContrWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void formsAndMarks();
    void districtRunShowsTheResult();
    void cleanRunSaysSo();
    void nothingChosenStartsNothing();
    void institutionSliceNamesTheDistrict_data();
    void institutionSliceNamesTheDistrict();
    void resultWindowPrintsAndWritesItsFile();
    void callerMode_data();
    void callerMode();
};

void TestCheckOtchetContrWindow::formsAndMarks()
{
    // A district code of 0 means no district is picked; here that only matters if the test runs.
    Window t(pickers(0, {}));
    QCOMPARE(t.w->windowTitle(), QString("Список внутриформенные контроли"));
    // The window opens in one-district mode with the three forms of the list.
    QCOMPARE(t.w->mode(), int(batch::OneDistrict));
    QCOMPARE(t.w->forms()->rowCount(), 3);
    QCOMPARE(t.w->forms()->item(0, 0)->text(), QString("12"));
    QCOMPARE(t.w->forms()->item(0, 2)->text(), QString("Сведения о числе заболеваний"));
    QCOMPARE(t.w->clearButton()->text(), QString("Cброс отметки"));
    QVERIFY(t.w->clearButton()->text().startsWith(QLatin1Char('C'))); // the Latin letter
    // A marked row shows "1" in column 1 and a bold name in column 2.
    t.mark(30);
    QCOMPARE(t.w->forms()->item(1, 1)->text(), QString("1"));
    QVERIFY(t.w->forms()->item(1, 2)->font().bold());
    t.mark(30);
    QCOMPARE(t.w->forms()->item(1, 1)->text(), QString("0"));
    t.w->markAllButton()->click();
    for (const batch::QF& f : t.w->formList())
        QCOMPARE(f.MARK, 1);
    t.w->clearButton()->click();
    for (const batch::QF& f : t.w->formList())
        QCOMPARE(f.MARK, 0);
    shoot(*t.w, "checkotchetcontr-forms");
}

void TestCheckOtchetContrWindow::districtRunShowsTheResult()
{
    // District 2 fails one control of form 12, with deviation 1. The row shows the padded code and
    // empty institution columns.
    Window t(pickers(2, "Заозерный"));
    t.mark(12);
    MessageDouble boxes;
    boxes.setStrict(true);
    t.w->runButton()->click();
    QCOMPARE(t.shown.size(), 1u);
    QCOMPARE(t.shown[0], QStringList{"c5   |||12|1"});
    // "Готово" is shown while the result window is open. The label is cleared afterwards, and the
    // window is enabled again.
    QCOMPARE(t.state, QString("Готово"));
    QVERIFY(t.w->state()->text().isEmpty());
    QVERIFY(t.w->isEnabled());
}

void TestCheckOtchetContrWindow::cleanRunSaysSo()
{
    // District 1 is clean: the user gets a box saying "Ошибок нет", and no result window is
    // opened.
    Window t(pickers(1, "Береговой"));
    t.mark(12);
    MessageDouble boxes;
    t.w->runButton()->click();
    QCOMPARE(boxes.texts(), QStringList{"Ошибок нет"});
    QVERIFY(t.shown.empty());
}

void TestCheckOtchetContrWindow::nothingChosenStartsNothing()
{
    Window t(pickers(0, {}));
    t.mark(12);
    MessageDouble boxes;
    boxes.setStrict(true);
    // The pickers pick nothing, so neither mode starts a run or shows a box.
    for (int mode : {batch::OneInstitution, batch::OneDistrict}) {
        t.w->setMode(mode);
        t.w->runButton()->click();
    }
    QVERIFY(t.shown.empty());
    QCOMPARE(boxes.count(), 0);
}

void TestCheckOtchetContrWindow::institutionSliceNamesTheDistrict_data()
{
    QTest::addColumn<bool>("oneDistrict");
    QTest::addColumn<QStringList>("rows");
    // In the every-district row, each name gets its district's name in front, and the list is
    // sorted by the name before the district is added (Заозерная before Устьинская). With the
    // one-district box checked, only district 1's institution 102 is checked, and names appear
    // without the district.
    QTest::newRow("every district: sorted by name, then the district before it")
        << false
        << QStringList{"c5   |201|Заозерный Заозерная ЦРБ|12|1",
                       "гр1|102|Береговой Устьинская участковая больница|12|-1",
                       "гр1|102|Береговой Устьинская участковая больница|12|-1"};
    QTest::newRow("one district: the name alone")
        << true
        << QStringList{"гр1|102|Устьинская участковая больница|12|-1",
                       "гр1|102|Устьинская участковая больница|12|-1"};
}

void TestCheckOtchetContrWindow::institutionSliceNamesTheDistrict()
{
    QFETCH(bool, oneDistrict);
    QFETCH(QStringList, rows);
    Window t(pickers(1, "Береговой"));
    t.w->setMode(batch::InstitutionSlice);
    t.w->oneDistrict()->setChecked(oneDistrict);
    t.mark(12);
    MessageDouble boxes;
    t.w->runButton()->click();
    QCOMPARE(t.shown.size(), 1u);
    QCOMPARE(t.shown[0], rows);
}

void TestCheckOtchetContrWindow::resultWindowPrintsAndWritesItsFile()
{
    batchfixture::Installation inst;
    batch::QS1 e;
    e.COD = "гр1";
    e.CODUCH = 102;
    e.UCH = "Береговой Устьинская участковая больница";
    e.CODFORM = 12;
    e.OTKL = -1;
    e.S = "т1000с1.0 г4(5)>=(6)г5+г6";
    batch::QS1 f = e;
    f.S = "т1000с2.0 г4(5)>=(6)г5+г6";
    // The result window is built directly from two errors that differ only in S.
    CheckResultWindow w(inst.path(), {"Береговой р-н", "", 2025}, {e, f});
    QCOMPARE(w.windowTitle(), QString("Внутриформенные контроли"));
    QCOMPARE(w.countLabel()->text(), QString("2"));
    // The text box shows the first error's S at once; clicking row 1 shows the second error's S.
    QCOMPARE(w.text()->toPlainText(), e.S);
    Q_EMIT w.list()->clicked(w.list()->model()->index(1, 0));
    QCOMPARE(w.text()->toPlainText(), f.S);

    int printed = 0;
    // A printer is injected in place of a real one, so the test can count the print calls and
    // check the first text of the page.
    w.setPrinter([&](const platform::PrintDocument& doc) {
        ++printed;
        QCOMPARE(doc.pages[0].texts[0].text(), QString("Внутриформенные контроли"));
    });
    w.printButton()->click();
    QCOMPARE(printed, 1);

    // A fixed clock makes the file name "cont4090507.txt".
    w.setClock([] { return QDateTime(QDate(2025, 3, 4), QTime(9, 5, 7)); });
    MessageDouble boxes;
    w.textButton()->click();
    const QString path = inst.path() + "/export/cont4090507.txt";
    // The box names the file by its native path.
    QCOMPARE(boxes.texts(), QStringList{"Файл: " + QDir::toNativeSeparators(path) + " сформирован "});
    QCOMPARE(platform::readLines(path).first(), QString("Всего ошибок2 год 2025Береговой р-н "));
    shoot(w, "checkotchetcontr-result");
}

void TestCheckOtchetContrWindow::callerMode_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("box");
    QTest::newRow("errors: the result window") << "errors" << int(batch::CheckOutcome::Errors) << "";
    QTest::newRow("clean") << "clean" << int(batch::CheckOutcome::NoErrors) << "Ошибок нет";
    // A file that cannot be read is never a clean run.
    QTest::newRow("unreadable") << "damaged" << int(batch::CheckOutcome::Errors) << " Otchet2-err 36";
}

void TestCheckOtchetContrWindow::callerMode()
{
    QFETCH(QString, file);
    QFETCH(int, outcome);
    QFETCH(QString, box);
    batchfixture::Installation inst;
    // The exchange file is written into the installation folder. It holds either damaged bytes, or
    // rows 1 and 2 for institution 102, whose first column is 1 for "errors" and 9 for "clean".
    const QString path = inst.path() + "/R0015012.dat";
    if (file == "damaged") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("damaged");
    } else {
        platform::Table<dict::Otchet2> t(path);
        t.open();
        dict::Otchet2 r;
        r.CODREG = 1;
        r.CODUCH = 102;
        r.CODTAB = 1000;
        r.UNICODSTR = 1;
        r.DATA[0] = file == "errors" ? 1 : 9;
        r.DATA[1] = 3;
        r.DATA[2] = 3;
        t.add(r);
        r.UNICODSTR = 2;
        t.add(r);
        t.close();
    }
    batch::CheckRequest r;
    r.exchangeFiles = true;
    r.forms = {{Decimal(12), 1, "Сведения", path}};
    r.names = {{102, "Устьинская участковая больница"}};
    int windows = 0;
    // The result window is shown modally. The handler checks that the name carries the district
    // and accepts the window, so the call can return.
    if (file == "errors")
        onNextWindow<CheckResultWindow>([&](CheckResultWindow* w) {
            ++windows;
            QCOMPARE(w->list()->item(0, 2)->text(), QString("Береговой Устьинская участковая больница"));
            w->accept();
        });
    MessageDouble boxes;
    // The call's outcome is compared as an int with the expected CheckOutcome.
    QCOMPARE(int(batch::CheckOtchetContr(inst.settings(), 2025, r)), outcome);
    QCOMPARE(windows, file == "errors" ? 1 : 0);
    if (box.isEmpty())
        QCOMPARE(boxes.count(), 0);
    else
        QVERIFY2(boxes.texts().join('#').contains(box), qPrintable(boxes.texts().join('#')));
    // "Ошибок нет" may appear only for the clean file; an unreadable file must never be reported
    // as clean.
    QVERIFY(!boxes.texts().contains("Ошибок нет") || file == "clean");
}

QTEST_MAIN(TestCheckOtchetContrWindow)
#include "tst_checkotchetcontrwindow.moc"
