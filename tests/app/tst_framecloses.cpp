// The frame's close box, clicked as the user does under a real window manager (Xvfb with openbox)
// while a procedure runs: the close is carried out whole or not at all. While a work runs it is
// refused, a box says why, and no question of the work is answered for the user; once only
// windows wait, each closes and the program ends, never only the innermost window.

#include "WindowManager.h"

#include "app/MainFrame.h"
#include "controls/CheckOtchetContrWindow.h"
#include "exchange/ExportOtchetWindow.h"
#include "exchange/ImportFixture.h"
#include "exchange/ImportOtchetWindow.h"
#include "platform/FrameHost.h"
#include "platform/TxtFile.h"
#include "shell/AskPasswordWindow.h"
#include "support/TempFolder.h"

#include <sqlite3.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

using namespace app;

namespace {

const char* const ChildMark = "KELVARO_FRAME_CLOSES";

const QString Refused = QStringLiteral("Программа не закрыта: ");

// Presses the button of `box` whose text, without its "&", is `text`.
void press(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* b : box->buttons())
        if (b->text().remove(QLatin1Char('&')) == text) {
            b->click();
            return;
        }
    QFAIL(qPrintable(QStringLiteral("\"%1\" has no button %2").arg(box->text(), text)));
}

// The first line of a box's text.
QString firstLine(const QMessageBox* box)
{
    return box->text().section(QLatin1Char('\n'), 0, 0);
}

// The sample's past-year password, where a procedure asks it.
void answerThePassword(Answers& answers)
{
    answers.on<shell::AskPasswordWindow>([](shell::AskPasswordWindow* ask) {
        ask->entry()->setText(QStringLiteral("9000"));
        ask->okButton()->click();
    });
}

// The report-data files of the working year held by another program that writes them, so that
// a reader waits for them (up to its lock wait, 10 s), until let go.
class HeldReports
{
public:
    explicit HeldReports(const QString& yearFolder)
    {
        for (const QString& name : QDir(yearFolder).entryList({QStringLiteral("F0*.dat")}, QDir::Files)) {
            sqlite3* db = nullptr;
            if (sqlite3_open_v2(QFile::encodeName(QDir(yearFolder).filePath(name)).constData(), &db,
                                SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK)
                m_held.push_back(db);
            else
                sqlite3_close(db);
        }
    }
    ~HeldReports() { letGo(); }
    HeldReports(const HeldReports&) = delete;
    HeldReports& operator=(const HeldReports&) = delete;
    qsizetype count() const { return qsizetype(m_held.size()); }
    void letGo()
    {
        for (sqlite3* db : m_held) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        m_held.clear();
    }

private:
    std::vector<sqlite3*> m_held;
};

// "Внутриформенные контроли" of every form, consolidated ("СВОД").
void runAllConsolidated(controls::batch::CheckOtchetContrWindow* list)
{
    list->markAllButton()->click(); // "Выделить все формы"
    for (QAbstractButton* b : list->modes()->buttons())
        if (b->text().trimmed() == QStringLiteral("СВОД"))
            b->click();
    list->runButton()->click(); // "Контроль": returns once the run and its result are over
}

} // namespace

// The cases, each run under the window manager in a child run of its own.
class FrameClosesUnderWindowManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void importQuestionOutlivesTheClose();
    void batchResultEndsWithTheProgram();
    void batchRunRefusesTheClose();
};

// "Загрузка отчетов" of forms 12, 13, 17 and 30 of institution 101, which has reports of them:
// while "УДАЛИТЬ СТАРЫЙ ОТЧЕТ 17 ..." waits, the frame's close box. The close is refused and
// said; the question still waits, and "ДА" to it loads form 17.
void FrameClosesUnderWindowManager::importQuestionOutlivesTheClose()
{
    SampleFrame f;
    MainFrame* frame = f.frame.get();
    f.context.settings.GLOBKODUSER = 9000;
    const QString year = QDir(f.context.settings.programFolder).filePath(QStringLiteral("2025"));
    TempFolder exchange;
    QStringList sent17; // the records of form 17 that the exchange file brings, changed
    for (const int form : {12, 13, 17, 30}) {
        const QString file = QStringLiteral("F%1.dat").arg(form, 4, 10, QLatin1Char('0'));
        QStringList records = importfixture::reportOf(QDir(year).filePath(file), 101);
        QVERIFY2(!records.isEmpty(), qPrintable(file));
        QStringList first = records[0].split(QLatin1Char(' '));
        first[4] = QString::number(first[4].toInt() + 1000);
        records[0] = first.join(QLatin1Char(' '));
        importfixture::writeExchange(
            exchange.filePath(QStringLiteral("U1015%1.dat").arg(form, 3, 10, QLatin1Char('0'))), records);
        if (form == 17)
            sent17 = records;
    }
    QVERIFY(QTest::qWaitForWindowActive(frame, 10000));

    QStringList asked, refusals, results;
    bool keptMeanwhile = false;
    Answers answers;
    answerThePassword(answers);
    answers.on<exchange::ExchangePathWindow>([&](exchange::ExchangePathWindow* path) {
        path->path()->setCurrentText(exchange.path());
        path->noControl()->setChecked(true); // "Без контроля"
        path->nextButton()->click();         // "Продолжить": returns once the list is closed
    });
    answers.on<exchange::ImportListWindow>([&](exchange::ImportListWindow* list) {
        list->markAll()->setChecked(true);                              // "Отметить все"
        list->modes()->button(exchange::ImportTarget::Chosen)->click(); // "Выбрать из списка"
        QTableWidget* institutions = list->institutions();
        for (int r = 0; r < institutions->rowCount(); ++r)
            if (institutions->item(r, 2)->text().trimmed() == QStringLiteral("101")) {
                institutions->setCurrentCell(r, 0);
                Q_EMIT institutions->cellClicked(r, 0);
            }
        QCOMPARE(list->target().CODUCH, 101);
        list->loadButton()->click(); // "Загрузить": returns once the load is over
        for (int r = 0; r < list->results()->rowCount(); ++r)
            results << list->results()->item(r, 0)->text().trimmed();
    });
    answers.on<QMessageBox>([&](QMessageBox* box) {
        if (box->text().startsWith(Refused)) {
            refusals << box->text();
            press(box, QStringLiteral("OK"));
            return;
        }
        asked << firstLine(box);
        if (!box->text().startsWith(QStringLiteral("УДАЛИТЬ СТАРЫЙ ОТЧЕТ 17 "))) {
            press(box, box->buttons().size() > 1 ? QStringLiteral("ДА") : QStringLiteral("OK"));
            return;
        }
        clickFrameCloseBox(frame);
        keptMeanwhile = box->isVisible() && frame->isVisible() && !platform::modalWindows().isEmpty();
        QVERIFY2(keptMeanwhile, qPrintable(QStringLiteral("the question was closed by the frame's close")));
        press(box, QStringLiteral("ДА"));
    });
    frame->action(QStringLiteral("?СЕРВИСЗАГРУЗКАОТЧЕТОВСДИСКЕТЫ"))->trigger();

    QVERIFY2(asked.size() == 5 && asked.last() == QStringLiteral("ГОТОВО"),
             qPrintable(asked.join(QLatin1Char('|'))));
    QVERIFY(keptMeanwhile);
    QCOMPARE(refusals.size(), 1);
    QVERIFY2(refusals[0].contains(QStringLiteral("идет работа \"Загрузка отчетов\"")) &&
                 refusals[0].contains(QStringLiteral("\"Прервать\"")),
             qPrintable(refusals[0]));
    QVERIFY(frame->isVisible());
    QCOMPARE(importfixture::reportOf(QDir(year).filePath(QStringLiteral("F0017.dat")), 101), sent17);
    QVERIFY2(results.contains(QStringLiteral("17")), qPrintable(results.join(QLatin1Char('|'))));
    platform::TxtFile protocol;
    protocol.setName(QDir(year).filePath(QStringLiteral("ProtZagr.txt")));
    protocol.open();
    QStringList lines;
    for (QString line; protocol.next(line);)
        lines << line;
    protocol.close();
    QVERIFY2(lines.filter(QStringLiteral(" форма17записей")).size() == 1,
             qPrintable(lines.join(QLatin1Char('|'))));
}

// "Внутриформенные контроли" of every form, consolidated: once their result is up, the frame's
// close box ends the program, the frame closing last and the application's loop returning.
void FrameClosesUnderWindowManager::batchResultEndsWithTheProgram()
{
    SampleFrame f;
    MainFrame* frame = f.frame.get();
    f.context.settings.GLOBKODUSER = 9000;
    QVERIFY(QTest::qWaitForWindowActive(frame, 10000));
    bool resultShown = false, returned = false, timedOut = false;
    QStringList boxes;
    QTimer guard; // the program must end soon after the close
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&timedOut] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    Answers answers;
    answerThePassword(answers);
    answers.on<controls::batch::CheckOtchetContrWindow>(runAllConsolidated);
    answers.on<QMessageBox>([&](QMessageBox* box) {
        boxes << firstLine(box);
        press(box, QStringLiteral("OK"));
    });
    answers.on<controls::batch::CheckResultWindow>([&](controls::batch::CheckResultWindow* result) {
        resultShown = true;
        QCOMPARE(result->windowTitle(), QStringLiteral("Внутриформенные контроли"));
        guard.start(60000);
        clickFrameCloseBox(frame);
    });
    // From the application's loop, as the program runs it.
    QTimer::singleShot(0, frame, [&] {
        frame->action(QStringLiteral("?НАСТРОЙКИITEM18"))->trigger();
        returned = true;
    });
    const int code = QApplication::exec();
    QVERIFY2(!timedOut, qPrintable(QStringLiteral("the program did not end; windows: ") + displayState()));
    QCOMPARE(code, 0);
    QVERIFY(resultShown);
    QVERIFY(returned);
    QVERIFY(!frame->isVisible());
    QVERIFY(frame->frameClosed());
    QVERIFY2(boxes.filter(Refused).isEmpty(), qPrintable(boxes.join(QLatin1Char('|'))));
}

// The same run, the report files held by another program for a while: the frame's close box while
// the run waits for them is refused and said, and the run goes on to its result.
void FrameClosesUnderWindowManager::batchRunRefusesTheClose()
{
    SampleFrame f;
    MainFrame* frame = f.frame.get();
    f.context.settings.GLOBKODUSER = 9000;
    const QString year = QDir(f.context.settings.programFolder).filePath(QStringLiteral("2025"));
    QVERIFY(QTest::qWaitForWindowActive(frame, 10000));
    std::unique_ptr<HeldReports> held;
    QStringList refusals;
    bool resultShown = false;
    QPointer<QWidget> listWindow;
    // The run waits for the files: the frame's close box.
    OnProgressWindow closing([&](QProgressDialog*) {
        clickFrameCloseBox(frame);
        held->letGo(); // also where no box told of the refusal
    });
    Answers answers;
    answerThePassword(answers);
    answers.on<controls::batch::CheckOtchetContrWindow>([&](controls::batch::CheckOtchetContrWindow* list) {
        listWindow = list;
        held = std::make_unique<HeldReports>(year);
        QVERIFY(held->count() > 0);
        closing.start();
        runAllConsolidated(list);
    });
    answers.on<QMessageBox>([&](QMessageBox* box) {
        if (box->text().startsWith(Refused)) {
            refusals << box->text();
            held->letGo(); // the other program is done
        }
        press(box, QStringLiteral("OK"));
    });
    answers.on<controls::batch::CheckResultWindow>([&](controls::batch::CheckResultWindow* result) {
        resultShown = result->isVisible() && listWindow && listWindow->isVisible() && frame->isVisible();
    });
    frame->action(QStringLiteral("?НАСТРОЙКИITEM18"))->trigger();
    QVERIFY(closing.seen());
    QCOMPARE(refusals.size(), 1);
    QVERIFY2(refusals[0].contains(QStringLiteral("в окне \"Список внутриформенные контроли\" идет работа "
                                                 "\"Внутриформенные контроли\"")) &&
                 refusals[0].contains(QStringLiteral("\"Прервать\"")),
             qPrintable(refusals[0]));
    QVERIFY2(resultShown, "the result did not show after the refused close");
    QVERIFY(frame->isVisible() && !frame->frameClosed());
    QVERIFY(frame->menuBar()->isEnabled());
}

int main(int argc, char** argv)
{
    QTEST_SET_MAIN_SOURCE_PATH
    return windowManagerMain<FrameClosesUnderWindowManager>(argc, argv, ChildMark);
}

#include "moc_WindowManager.cpp"
#include "tst_framecloses.moc"
