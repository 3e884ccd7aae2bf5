/*
 * Runs the settings window and the user choice window, and sends EditRekvizit either to the window
 * or to the start-up load. RekvizitWindow reads the first `user1` record, or a new one, into
 * `m_USE`, shows it in its controls, and `record()` lays the controls back over `m_USE`, so fields
 * without a control survive. A change of kind clears the subject, the subject button fills it
 * through `m_lists`, and Save checks the temporary folder, stores the record and applies it for
 * this run. SelectUser shows the user list and hands the pick and password to `takeUser`.
 */
#include "app/EditRekvizitWindow.h"

#include "data/Password.h"
#include "platform/FrameHost.h"
#include "platform/Messages.h"
#include "shell/SelectBoln.h"
#include "shell/SelectListTables.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace app {

using shell::cutRight;

namespace {

QLabel* text(const QString& s, QWidget* parent)
{
    auto* label = new QLabel(s, parent);
    label->setTextFormat(Qt::PlainText); // "<Выборсубьекта>" is no tag
    return label;
}

// The district list of all districts and, for an institution, the institutions of the
// district picked.
std::pair<shell::Pick, std::optional<shell::Pick>> pickSubject(const dict::Settings& settings, int kind)
{
    // The districts are listed for the working year `GLOBYEAR`.
    const shell::Pick district =
        shell::SelectList(settings, settings.GLOBYEAR, shell::ListType::AllDistricts);
    // Kind 2 is "ЛПУ", the third radio button; only it goes on to the institution list, and only
    // when a district was picked.
    if (!district.picked || kind != 2)
        return {district, std::nullopt};
    return {district, shell::SelectBoln(settings, shell::BolnQuery{district.code, {}, {}}, district.name)};
}

} // namespace

RekvizitWindow::RekvizitWindow(dict::Settings& settings, dict::Dictionary& D, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_D(D),
      m_lists([&settings](int kind) { return pickSubject(settings, kind); })
{
    setWindowTitle(QStringLiteral("Реквизиты "));
    const SettingsRecord rec = readSettingsRecord(D);
    // An empty or unopened table gives a blank record with the default folders, so Save adds the
    // first record.
    m_USE = rec.exists ? rec.USE : newSettingsRecord();
    // Taken before any edit: with `GLOBTEMP` "\TEMP1\3\" and TEMP "\TEMP1\", the suffix is "3\",
    // which applyForThisRun appends again so the chosen user keeps his folder.
    m_userSuffix = userFolderSuffix(settings.GLOBTEMP, m_USE);
    // The kind the window last acted on is the record's own: switching back to "Область"
    // must hide the subject button and clear the district's values too.
    m_lastKind = m_USE.TIPUSER;
    buildControls();
    showRecord(m_USE);
    // showRecord checks the radio button with signals blocked, so the button's visibility is set
    // here by hand.
    m_reg->setVisible(m_USE.TIPUSER != 0);
}

QLineEdit* RekvizitWindow::addEntry(const char* name, int size)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(size);
    return e;
}

QWidget* RekvizitWindow::kindBox()
{
    auto* box = new QGroupBox(QStringLiteral("Тип Субьекта"), this);
    box->setObjectName(QStringLiteral("USE:TIPUSER"));
    auto* layout = new QHBoxLayout(box);
    m_kind = new QButtonGroup(this);
    const char* kinds[] = {"Область", "Регион", "ЛПУ"};
    // The button id equals the `TIPUSER` value, which showRecord and record() both rely on.
    for (int k = 0; k < 3; ++k) {
        auto* radio = new QRadioButton(QString::fromUtf8(kinds[k]), box);
        radio->setObjectName(QStringLiteral("TIPUSER%1").arg(k));
        m_kind->addButton(radio, k);
        layout->addWidget(radio);
    }
    // The group signals both the button turned off and the one turned on; only the latter is acted
    // on.
    connect(m_kind, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            kindAccepted(id);
    });
    return box;
}

void RekvizitWindow::buildControls()
{
    m_reg = new QPushButton(QStringLiteral("Выбор субьекта (района)"), this);
    m_reg->setObjectName(QStringLiteral("REG"));
    m_kod = addEntry("KODUSER", dict::SubjectCodeDigits);
    // The validator allows 0 to 9999999, so no sign or letter reaches toInt.
    m_kod->setValidator(new QIntValidator(0, 9999999, m_kod)); // SubjectCodeDigits digits
    m_nameObl = addEntry("NAMEOBL", 70);
    m_nameUser = addEntry("NAMEUSER", 200);
    m_adres = addEntry("ADRES", 200);
    m_temp = addEntry("TEMP", 200);
    m_office = addEntry("OFFICE", 250);
    m_s1 = addEntry("S1", 200);
    m_s2 = addEntry("S2", 200);
    auto* ok = new QPushButton(QStringLiteral("Сохранить"), this);
    ok->setObjectName(QStringLiteral("OKBUTTON"));
    auto* cancel = new QPushButton(QStringLiteral("Закрыть"), this);
    cancel->setObjectName(QStringLiteral("CANCELBUTTON"));
    // Without auto-default, Enter in an entry presses neither Save nor Close.
    for (QPushButton* b : {ok, cancel})
        b->setAutoDefault(false);
    connect(m_reg, &QPushButton::clicked, this, &RekvizitWindow::chooseSubject);
    connect(ok, &QPushButton::clicked, this, &RekvizitWindow::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layOut(ok, cancel);
    resize(720, sizeHint().height());
}

// From top to bottom: the kind and the subject button, the code, then each entry under
// its explanation, the buttons last.
void RekvizitWindow::layOut(QPushButton* ok, QPushButton* cancel)
{
    auto* top = new QHBoxLayout;
    top->addWidget(kindBox());
    top->addWidget(m_reg);
    top->addStretch();
    auto* code = new QHBoxLayout;
    code->addWidget(text(QStringLiteral("Kod "), this));
    code->addWidget(m_kod);
    code->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(code);
    const std::pair<const char*, QWidget*> rows[] = {
        {"Название субьекта ( заполняется автоматически после нажатия кнопки )", m_nameObl},
        {"!! Все ЦРБ  выбирают регион, затем нажимают на кнопку <Выборсубьекта>", nullptr},
        {"Название учреждения сдающего отчет (Например: Управление здравоохранения Н-ского района)",
         m_nameUser},
        {"Адрес    (для районов на отчетах всех ЛПУ адрес ЦРБ либо Упр.здравоохранения)", m_adres},
        {"Путь к папке для временных файлов", m_temp},
        {"В папке для временных файлов  формируются файлы выгрузки в Excel ,", nullptr},
        {"которые затем удаляются", nullptr},
        {"По умолчанию: \\TEMP1\\", nullptr},
        {"Здесь ВЫ можете ввести пути (полные) для выгрузки /загрузки данных", m_s1},
        {nullptr, m_s2},
        {"Путь к Microsoft Office", m_office},
    };
    // A row without an explanation puts its entry straight under the previous one (S2 under S1); a
    // row without an entry is an explanation line only.
    for (const auto& [explanation, entry] : rows) {
        if (explanation)
            layout->addWidget(text(QString::fromUtf8(explanation), this));
        if (entry)
            layout->addWidget(entry);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

void RekvizitWindow::showRecord(const dict::user1& USE)
{
    // A kind outside 0 to 2 has no button and leaves the check as it was; the blocker keeps
    // kindAccepted from clearing the subject just shown.
    if (QAbstractButton* b = m_kind->button(USE.TIPUSER)) {
        const QSignalBlocker quiet(m_kind);
        b->setChecked(true);
    }
    m_kod->setText(QString::number(USE.KODUSER));
    m_nameObl->setText(cutRight(USE.NAMEOBL));
    m_nameUser->setText(cutRight(USE.NAMEUSER));
    m_adres->setText(cutRight(USE.ADRES));
    m_temp->setText(cutRight(USE.TEMP));
    m_office->setText(cutRight(USE.OFFICE));
    m_s1->setText(cutRight(USE.S1));
    m_s2->setText(cutRight(USE.S2));
}

dict::user1 RekvizitWindow::record() const
{
    dict::user1 USE = m_USE;
    // With no button checked, checkedId gives -1, stored as kind 0.
    USE.TIPUSER = std::max(0, m_kind->checkedId());
    // Empty text converts to 0.
    USE.KODUSER = m_kod->text().toInt();
    USE.NAMEOBL = m_nameObl->text();
    USE.NAMEUSER = m_nameUser->text();
    USE.ADRES = m_adres->text();
    USE.TEMP = m_temp->text();
    USE.OFFICE = m_office->text();
    USE.S1 = m_s1->text();
    USE.S2 = m_s2->text();
    return USE;
}

void RekvizitWindow::kindAccepted(int kind)
{
    // A toggle to the kind already acted on, for example re-checking it, must not clear the
    // subject.
    if (kind == m_lastKind)
        return;
    m_lastKind = kind;
    m_reg->setVisible(kind != 0);
    // The controls are read first so other unsaved edits are kept when the subject is cleared.
    m_USE = record();
    clearSubject(m_USE);
    showRecord(m_USE);
}

void RekvizitWindow::chooseSubject()
{
    m_USE = record();
    // The kind comes from the controls, so "ЛПУ" also opens the institution list.
    const auto [district, institution] = m_lists(m_USE.TIPUSER);
    applySubjectChoice(m_USE, district, institution);
    showRecord(m_USE);
}

void RekvizitWindow::save()
{
    const dict::user1 USE = record();
    if (!tempFolderEndsInBackslash(USE.TEMP)) {
        platform::message(QStringLiteral("Проверте путь-последний знак \\"));
        return;
    }
    // On a FileError the table is left as it was and the window stays open for another try.
    try {
        writeSettingsRecord(m_D, USE);
    } catch (const platform::FileError& e) {
        platform::message(QStringLiteral("Реквизиты не записаны.|") + e.message(),
                          QStringLiteral("Ошибка файла"), platform::Icon::Critical);
        return;
    }
    platform::message(QStringLiteral("Записано"));
    // The values take effect for this run only once they have been stored.
    applyForThisRun(USE);
    accept();
}

void RekvizitWindow::applyForThisRun(dict::user1 USE)
{
    ApplyUserSettings(m_settings, USE);
    // An empty suffix means no user was taken, and `GLOBTEMP` stays as the record gives it.
    if (!m_userSuffix.isEmpty())
        m_settings.GLOBTEMP = cutRight(m_settings.GLOBTEMP) + m_userSuffix;
}

// The close box: nothing stored, but the values as edited hold for this run.
void RekvizitWindow::closeEvent(QCloseEvent* event)
{
    // QDialog::closeEvent calls reject(); the flag lets reject() tell the close box from "Закрыть"
    // or Escape, which apply nothing.
    m_closeBox = true;
    QDialog::closeEvent(event);
    m_closeBox = false;
}

void RekvizitWindow::reject()
{
    if (m_closeBox)
        applyForThisRun(record());
    QDialog::reject();
}

SelectUserWindow::SelectUserWindow(const std::vector<UserEntry>& users, QWidget* parent)
    : QDialog(parent), m_users(new QComboBox(this)), m_password(new QLineEdit(this))
{
    m_users->setObjectName(QStringLiteral("QP:NAME"));
    for (const UserEntry& u : users)
        m_users->addItem(u.name);
    // Index 0 is "Гость", the first entry of buildUserList.
    m_users->setCurrentIndex(0);
    m_password->setObjectName(QStringLiteral("PAR"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(dict::PasswordLength);
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    auto* form = new QFormLayout;
    form->addRow(text(QStringLiteral("Пользователь"), this), m_users);
    form->addRow(text(QStringLiteral("Пароль"), this), m_password);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(ok, 0, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

int SelectUserWindow::chosenEntry() const
{
    return m_users->currentIndex();
}

QString SelectUserWindow::password() const
{
    return m_password->text();
}

void SelectUserWindow::reject()
{
    // A cancelled window keeps no typed password.
    m_password->clear();
    QDialog::reject();
}

void SelectUser(dict::Settings& settings, dict::Dictionary& D)
{
    const std::vector<UserEntry> users = buildUserList(D);
    SelectUserWindow w(users);
    // A closed or cancelled window leaves the settings unchanged.
    if (platform::execModal(w) != QDialog::Accepted)
        return;
    const int chosen = w.chosenEntry();
    // An empty combo box gives index -1, hence the range check.
    if (chosen >= 0 && chosen < int(users.size()))
        takeUser(settings, users[chosen], w.password());
}

void EditRekvizit(dict::Settings& settings, dict::Dictionary& D, int windowMode, int silent)
{
    // Mode 1 wins over `silent`; any other pair of values does nothing.
    if (windowMode == 1) {
        RekvizitWindow w(settings, D);
        platform::execModal(w);
    } else if (silent == 1) {
        loadSettingsAtStart(settings, D, QDate::currentDate());
    }
}

} // namespace app
