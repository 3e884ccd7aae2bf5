/*
 * Drives the settings window (RekvizitWindow) and the user selection window (SelectUserWindow)
 * through their named child controls. The tests check what is shown, what a save writes to the
 * USER1 table and what is applied to the global settings. The Program fixture writes an optional
 * USER1 record, applies it to the settings as start-up would, and opens a Dictionary on the
 * folder; addUsers adds two TOVRUSER entries. EditRekvizit and SelectUser are driven through
 * onNextWindow, whose callback receives the window they open and closes it. MessageDouble captures
 * message boxes, and folder snapshots show that rejected, failed or cancelled actions write
 * nothing.
 */
#include "app/EditRekvizitWindow.h"
#include "data/Password.h"
#include "support/MessageDouble.h"
#include "support/ModalWindows.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

using namespace app;

namespace {

// qFatal stops the run with the missing control's name instead of letting the test go on with a
// null pointer.
template <class T> T* control(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QLatin1String(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

dict::user1 districtRecord()
{
    dict::user1 USE;
    USE.NAMEOBL = QStringLiteral("Заозерный");
    USE.NAMEUSER = QStringLiteral("Управление здравоохранения Заозерного района");
    USE.TIPUSER = 1;
    USE.CODREG = platform::Decimal(2);
    USE.KODUSER = 2;
    USE.TEMP = QStringLiteral("\\TEMP1\\");
    USE.OFFICE = QStringLiteral("D:\\Office\\");
    USE.S1 = QStringLiteral("D:\\Обмен\\");
    return USE;
}

struct Program
{
    TempFolder dir;
    dict::Settings settings;
    std::unique_ptr<dict::Dictionary> D;

    explicit Program(std::optional<dict::user1> USE)
    {
        settings.programFolder = dir.path();
        if (USE) {
            dir.writeRecords<dict::user1>(QStringLiteral("USER1"), {*USE});
            // ApplyUserSettings fills defaults into the record it is given, so it works on a copy.
            dict::user1 applied = *USE;
            ApplyUserSettings(settings, applied);
        }
        D = std::make_unique<dict::Dictionary>(dir.path());
    }
    // Reads every USER1 record back from disk, so a test sees what a save actually wrote.
    std::vector<dict::user1> stored() const { return dir.readRecords<dict::user1>(QStringLiteral("USER1")); }
    // IDs 3 and 1 are written out of order. The built list sorts them, so entry 1 is ID 1 and
    // entry 2 is ID 3 with password "333".
    void addUsers() const
    {
        dict::TovrUser a, b;
        a.ID = 3;
        a.FIO = QStringLiteral("Сидорова");
        dict::setPassword(a, QStringLiteral("333"));
        b.ID = 1;
        b.FIO = QStringLiteral("Иванова");
        dict::setPassword(b, QStringLiteral("111"));
        dir.writeRecords<dict::TovrUser>(QStringLiteral("TOVRUSER"), {a, b});
    }
};

} // namespace

class TestSettingsWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<MessageDouble> m_boxes;
private Q_SLOTS:
    void init() { m_boxes = std::make_unique<MessageDouble>(); }
    void cleanup() { m_boxes.reset(); }

    void showsTheRecord();
    void newRecordGetsTheDefaultFolders();
    void kindChangeClearsTheSubject_data();
    void kindChangeClearsTheSubject();
    void subjectButtonFillsTheSubject();
    void tempFolderMustEndInBackslash();
    void saveStoresAndApplies();
    void saveKeepsTheUsersFolder_data();
    void saveKeepsTheUsersFolder();
    void failedSaveIsReportedAndWindowStays();
    void closeButtonChangesNothing();
    void closeBoxAppliesForThisRun();
    void editRekvizitOpensTheWindow();
    void userWindowLists();
    void selectUser_data();
    void selectUser();
    void closingTheUserWindowTakesNobody();
    void privilegedStartupAsksForTheUser();
    void typingTheOldCodeGrantsNothing();
};

// A kind-1 record checks the TIPUSER1 button and shows the REG button. The title keeps its
// trailing blank and all labels are compared verbatim.
void TestSettingsWindow::showsTheRecord()
{
    Program p(districtRecord());
    RekvizitWindow w(p.settings, *p.D);
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("Реквизиты "));
    QVERIFY(control<QRadioButton>(&w, "TIPUSER1")->isChecked());
    QCOMPARE(control<QRadioButton>(&w, "TIPUSER0")->text(), QStringLiteral("Область"));
    QCOMPARE(control<QRadioButton>(&w, "TIPUSER2")->text(), QStringLiteral("ЛПУ"));
    QCOMPARE(control<QLineEdit>(&w, "KODUSER")->text(), QStringLiteral("2"));
    QCOMPARE(control<QLineEdit>(&w, "NAMEOBL")->text(), QStringLiteral("Заозерный"));
    QCOMPARE(control<QLineEdit>(&w, "S1")->text(), QStringLiteral("D:\\Обмен\\"));
    QVERIFY(control<QPushButton>(&w, "REG")->isVisible());
    QCOMPARE(control<QPushButton>(&w, "OKBUTTON")->text(), QStringLiteral("Сохранить"));
    QCOMPARE(control<QPushButton>(&w, "CANCELBUTTON")->text(), QStringLiteral("Закрыть"));
    QStringList texts;
    for (const QLabel* l : w.findChildren<QLabel*>())
        texts << l->text();
    QVERIFY(texts.contains(
        QStringLiteral("!! Все ЦРБ  выбирают регион, затем нажимают на кнопку <Выборсубьекта>")));
    QVERIFY(texts.contains(QStringLiteral("По умолчанию: \\TEMP1\\")));
    QVERIFY(texts.contains(QStringLiteral("Kod ")));
}

// Without a stored record the window offers the default temp and office folders and kind 0; REG
// stays hidden for kind 0.
void TestSettingsWindow::newRecordGetsTheDefaultFolders()
{
    Program p(std::nullopt);
    RekvizitWindow w(p.settings, *p.D);
    w.show();
    QCOMPARE(control<QLineEdit>(&w, "TEMP")->text(), QStringLiteral("\\TEMP1\\"));
    QCOMPARE(control<QLineEdit>(&w, "OFFICE")->text(),
             QStringLiteral("C:\\Program Files\\Microsoft Office\\OFFICE11\\"));
    QVERIFY(control<QRadioButton>(&w, "TIPUSER0")->isChecked());
    QVERIFY(!control<QPushButton>(&w, "REG")->isVisible());
}

void TestSettingsWindow::kindChangeClearsTheSubject_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("button");
    QTest::newRow("to ЛПУ") << 2 << true;
    QTest::newRow("back to Область") << 0 << false;
}

// Switching kind clears the subject: name, code and region. REG is visible for kind 2 but not for
// kind 0, while the other fields keep the record's values.
void TestSettingsWindow::kindChangeClearsTheSubject()
{
    QFETCH(int, kind);
    QFETCH(bool, button);
    Program p(districtRecord());
    RekvizitWindow w(p.settings, *p.D);
    w.show();
    control<QRadioButton>(&w, kind == 2 ? "TIPUSER2" : "TIPUSER0")->click();
    const dict::user1 USE = w.record();
    QCOMPARE(USE.TIPUSER, kind);
    QVERIFY(USE.NAMEOBL.isEmpty());
    QCOMPARE(USE.KODUSER, 0);
    QVERIFY(USE.CODREG.isZero());
    QCOMPARE(control<QLineEdit>(&w, "NAMEOBL")->text(), QString());
    QCOMPARE(control<QPushButton>(&w, "REG")->isVisible(), button);
    // The rest of the record stays as it was.
    QCOMPARE(USE.NAMEUSER, districtRecord().NAMEUSER);
    QCOMPARE(USE.S1, districtRecord().S1);
}

void TestSettingsWindow::subjectButtonFillsTheSubject()
{
    Program p(districtRecord());
    RekvizitWindow w(p.settings, *p.D);
    QList<int> kinds;
    // The replacement lists return a fixed district (3) and institution (301) and record each kind
    // they are asked for.
    w.setSubjectLists([&](int kind) {
        kinds << kind;
        return std::pair<shell::Pick, std::optional<shell::Pick>>{
            shell::Pick{3, QStringLiteral("Лесной"), true, false},
            shell::Pick{301, QStringLiteral("Лесная ЦРБ"), true, false}};
    });
    w.show();
    control<QRadioButton>(&w, "TIPUSER2")->click();
    control<QPushButton>(&w, "REG")->click();
    // One click asks once, with the kind that is checked at that moment.
    QCOMPARE(kinds, QList<int>{2});
    QCOMPARE(control<QLineEdit>(&w, "KODUSER")->text(), QStringLiteral("301"));
    QCOMPARE(control<QLineEdit>(&w, "NAMEOBL")->text(), QStringLiteral("Лесной Лесная ЦРБ"));
    // The region comes from the district pick, while KODUSER and the joined name come from the
    // institution.
    QCOMPARE(int(w.record().CODREG.toScaled(0)), 3);
}

void TestSettingsWindow::tempFolderMustEndInBackslash()
{
    Program p(districtRecord());
    const auto before = p.dir.snapshot();
    RekvizitWindow w(p.settings, *p.D);
    w.show();
    // A temp folder without a final backslash must be rejected before anything is written or
    // applied.
    control<QLineEdit>(&w, "TEMP")->setText(QStringLiteral("C:\\TMP"));
    control<QPushButton>(&w, "OKBUTTON")->click();
    QCOMPARE(m_boxes->texts(), QStringList{QStringLiteral("Проверте путь-последний знак \\")});
    QVERIFY(w.isVisible());
    QCOMPARE(p.dir.snapshot(), before);
    QCOMPARE(p.settings.GLOBTEMP, QStringLiteral("\\TEMP1\\"));
}

void TestSettingsWindow::saveStoresAndApplies()
{
    Program p(districtRecord());
    RekvizitWindow w(p.settings, *p.D);
    w.show();
    control<QLineEdit>(&w, "ADRES")->setText(QStringLiteral("пос. Заозерный, ул. Мира, 3"));
    // An emptied office folder is stored as blank, but the settings receive the default office
    // folder.
    control<QLineEdit>(&w, "OFFICE")->setText(QString());
    control<QPushButton>(&w, "OKBUTTON")->click();
    QCOMPARE(m_boxes->texts(), QStringList{QStringLiteral("Записано")});
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    const auto stored = p.stored();
    QCOMPARE(stored.size(), 1u);
    QCOMPARE(stored[0].ADRES, QStringLiteral("пос. Заозерный, ул. Мира, 3"));
    QCOMPARE(stored[0].NAMEUSER, districtRecord().NAMEUSER);
    QCOMPARE(p.settings.GLOBOFFICE, QStringLiteral("C:\\Program Files\\Microsoft Office\\OFFICE11\\"));
}

// User 3 was taken at start-up, so the "3\" suffix is appended to whatever folder is saved. The
// record itself stores the folder without the suffix.
void TestSettingsWindow::saveKeepsTheUsersFolder_data()
{
    QTest::addColumn<QString>("temp");
    QTest::addColumn<QString>("globTemp");
    QTest::newRow("folder as it was") << "\\TEMP1\\"
                                      << "\\TEMP1\\3\\";
    QTest::newRow("another folder") << "D:\\TMP\\"
                                    << "D:\\TMP\\3\\";
}

void TestSettingsWindow::saveKeepsTheUsersFolder()
{
    QFETCH(QString, temp);
    QFETCH(QString, globTemp);
    Program p(districtRecord());
    p.settings.GLOBTEMP = QStringLiteral("\\TEMP1\\3\\"); // user 3 was taken at start-up
    RekvizitWindow w(p.settings, *p.D);
    w.show();
    control<QLineEdit>(&w, "TEMP")->setText(temp);
    control<QPushButton>(&w, "OKBUTTON")->click();
    QCOMPARE(p.settings.GLOBTEMP, globTemp);
    QCOMPARE(p.stored()[0].TEMP, temp);
}

void TestSettingsWindow::failedSaveIsReportedAndWindowStays()
{
    Program p(std::nullopt);
    // A USER1 file holding region1 records cannot be opened as user1, which makes the save fail.
    p.dir.writeRecords<dict::region1>(QStringLiteral("USER1"), {dict::region1{}});
    const auto before = p.dir.snapshot();
    p.settings.GLOBTEMP = QStringLiteral("\\TEMP1\\");
    RekvizitWindow w(p.settings, *p.D);
    w.show();
    QCOMPARE(m_boxes->count(), 1); // the file that does not open, shown when the window opens
    m_boxes->clear();
    control<QLineEdit>(&w, "TEMP")->setText(QStringLiteral("D:\\TMP\\"));
    control<QPushButton>(&w, "OKBUTTON")->click();
    QCOMPARE(m_boxes->count(), 1);
    // The failure text starts with a fixed prefix followed by "|"; rawText is checked because it
    // keeps that separator.
    QVERIFY(m_boxes->last().rawText.startsWith(QStringLiteral("Реквизиты не записаны.|")));
    QVERIFY(!m_boxes->texts().contains(QStringLiteral("Записано")));
    QVERIFY(w.isVisible());
    QCOMPARE(p.settings.GLOBTEMP, QStringLiteral("\\TEMP1\\"));
    QCOMPARE(p.dir.snapshot(), before);
}

// The close button discards the edits: the settings, the files and the message boxes all stay
// untouched.
void TestSettingsWindow::closeButtonChangesNothing()
{
    Program p(districtRecord());
    const auto before = p.dir.snapshot();
    const dict::Settings was = p.settings;
    RekvizitWindow w(p.settings, *p.D);
    w.show();
    control<QLineEdit>(&w, "NAMEOBL")->setText(QStringLiteral("Другое"));
    control<QPushButton>(&w, "CANCELBUTTON")->click();
    QVERIFY(!w.isVisible());
    QCOMPARE(p.settings.NAMEOBL, was.NAMEOBL);
    QCOMPARE(p.dir.snapshot(), before);
    QCOMPARE(m_boxes->count(), 0);
}

// Closing by the window's close box, unlike the close button, applies the edits to the settings
// for this run without writing them. It also keeps the user's folder suffix.
void TestSettingsWindow::closeBoxAppliesForThisRun()
{
    Program p(districtRecord());
    p.settings.GLOBTEMP = QStringLiteral("\\TEMP1\\3\\");
    const auto before = p.dir.snapshot();
    RekvizitWindow w(p.settings, *p.D);
    w.show();
    control<QLineEdit>(&w, "NAMEOBL")->setText(QStringLiteral("Другое"));
    w.close();
    QVERIFY(!w.isVisible());
    QCOMPARE(p.settings.NAMEOBL, QStringLiteral("Другое"));
    QCOMPARE(p.settings.GLOBTEMP, QStringLiteral("\\TEMP1\\3\\"));
    QCOMPARE(p.dir.snapshot(), before);
}

// The callback presses the close button, so EditRekvizit returns, and the title shows that the
// window it opened was a RekvizitWindow.
void TestSettingsWindow::editRekvizitOpensTheWindow()
{
    Program p(districtRecord());
    QString title;
    onNextWindow<RekvizitWindow>([&](RekvizitWindow* w) {
        title = w->windowTitle();
        control<QPushButton>(w, "CANCELBUTTON")->click();
    });
    EditRekvizit(p.settings, *p.D, 1, 0);
    QCOMPARE(title, QStringLiteral("Реквизиты "));
}

// The list holds the guest plus two users, with the guest preselected; the password is masked and
// there are exactly two labels.
void TestSettingsWindow::userWindowLists()
{
    Program p(std::nullopt);
    p.addUsers();
    const std::vector<UserEntry> users = buildUserList(*p.D);
    SelectUserWindow w(users);
    w.show();
    QCOMPARE(w.userList()->count(), 3);
    QCOMPARE(w.userList()->itemText(0), QStringLiteral("Гость"));
    QCOMPARE(w.userList()->itemText(1), QStringLiteral("Иванова"));
    QCOMPARE(w.chosenEntry(), 0);
    QCOMPARE(w.passwordEntry()->echoMode(), QLineEdit::Password);
    QCOMPARE(control<QPushButton>(&w, "OK")->text(), QStringLiteral("Ok"));
    QStringList texts;
    for (const QLabel* l : w.findChildren<QLabel*>())
        texts << l->text();
    QCOMPARE(texts, (QStringList{QStringLiteral("Пользователь"), QStringLiteral("Пароль")}));
}

void TestSettingsWindow::selectUser_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("globTemp");
    QTest::newRow("guest") << 0 << ""
                           << "\\TEMP1\\";
    QTest::newRow("user 3, right password") << 2 << "333"
                                            << "\\TEMP1\\3\\";
    QTest::newRow("user 3, wrong password") << 2 << "111"
                                            << "\\TEMP1\\";
}

// SelectUser takes the chosen entry only with the right password; otherwise GLOBTEMP stays
// "\TEMP1\".
void TestSettingsWindow::selectUser()
{
    QFETCH(int, entry);
    QFETCH(QString, password);
    QFETCH(QString, globTemp);
    Program p(std::nullopt);
    p.addUsers();
    p.settings.GLOBTEMP = QStringLiteral("\\TEMP1\\");
    onNextWindow<SelectUserWindow>([=](SelectUserWindow* w) {
        w->userList()->setCurrentIndex(entry);
        QTest::keyClicks(w->passwordEntry(), password);
        control<QPushButton>(w, "OK")->click();
    });
    SelectUser(p.settings, *p.D);
    QCOMPARE(p.settings.GLOBTEMP, globTemp);
}

// Closing the window empties the typed password, so nobody is taken even though the right password
// for user 3 was entered.
void TestSettingsWindow::closingTheUserWindowTakesNobody()
{
    Program p(std::nullopt);
    p.addUsers();
    p.settings.GLOBTEMP = QStringLiteral("\\TEMP1\\");
    QString passwordAfter = QStringLiteral("?");
    onNextWindow<SelectUserWindow>([&](SelectUserWindow* w) {
        w->userList()->setCurrentIndex(2);
        QTest::keyClicks(w->passwordEntry(), QStringLiteral("333"));
        w->close();
        passwordAfter = w->password();
    });
    SelectUser(p.settings, *p.D);
    QCOMPARE(passwordAfter, QString());
    QCOMPARE(p.settings.GLOBTEMP, QStringLiteral("\\TEMP1\\"));
}

// With Privileged=1 in the INI file, this call runs the start-up load, which asks for a user.
// Taking user 3 gives the "\TEMP1\3\" folder, and the only year folder, 2020, becomes the working
// year.
void TestSettingsWindow::privilegedStartupAsksForTheUser()
{
    Program p(districtRecord()); // its code plays no part
    p.dir.writeFile("kelvaro.INI", "[Settings]\nPrivileged=1\n");
    p.addUsers();
    p.dir.yearFolder(2020);
    bool asked = false;
    onNextWindow<SelectUserWindow>([&](SelectUserWindow* w) {
        asked = true;
        w->userList()->setCurrentIndex(2);
        QTest::keyClicks(w->passwordEntry(), QStringLiteral("333"));
        control<QPushButton>(w, "OK")->click();
    });
    EditRekvizit(p.settings, *p.D, 0, 1);
    QVERIFY(asked);
    QCOMPARE(p.settings.GLOBTEMP, QStringLiteral("\\TEMP1\\3\\"));
    QCOMPARE(p.settings.GLOBYEAR, 2020);
    // No message appears, because the record and a year folder both exist.
    QCOMPARE(m_boxes->count(), 0);
}

// Typing the code that once made an installation privileged, and saving it, grants nothing:
// neither the user choice at the next start nor the export without controls.
void TestSettingsWindow::typingTheOldCodeGrantsNothing()
{
    Program p(districtRecord());
    p.dir.yearFolder(2020);
    RekvizitWindow w(p.settings, *p.D);
    w.show();
    control<QLineEdit>(&w, "KODUSER")->setText(QStringLiteral("5738"));
    control<QPushButton>(&w, "OKBUTTON")->click();
    QCOMPARE(p.settings.GLOBKODUSER, 5738);
    QVERIFY(!p.settings.privileged);
    // next is a fresh Settings holding only the program folder, so everything it gets comes from
    // the saved record and the INI file. There is no INI file here, so privilege stays off.
    dict::Settings next;
    next.programFolder = p.dir.path();
    int choices = 0;
    loadSettingsAtStart(next, *p.D, QDate(2020, 12, 6),
                        [&](dict::Settings&, dict::Dictionary&) { ++choices; });
    QCOMPARE(next.GLOBKODUSER, 5738);
    QVERIFY(!next.privileged);
    QCOMPARE(choices, 0);
}

QTEST_MAIN(TestSettingsWindow)
#include "tst_settingswindow.moc"
