/*
 * Builds and runs the rule form. A list of Field entries, each pairing a line edit with a getter
 * and a setter for one member of dict::Contr2t, drives showing a record (showRule), collecting the
 * entries (record) and the ditto copy. The constructor builds the entries, fills them from the
 * opened record (a default record for an insert), makes them read-only for view and delete, and
 * opens the form's own table. accept writes according to the request; a refused write is reported
 * and the form stays open, otherwise the outcome is kept and the form closes. closeEvent closes
 * the table and emits finished, once.
 */
#include "ruleeditor/UpdateContr2t.h"

#include "platform/ErrorReporter.h"
#include "platform/Messages.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>
#include <functional>
#include <limits>

using platform::Decimal;

namespace zorv {

QString formTitle(Request request)
{
    // Delete has no title of its own and falls through to the generic form title.
    switch (request) {
    case Request::View:
        return QStringLiteral("View Record");
    case Request::Insert:
        return QStringLiteral("Record Will Be Added");
    case Request::Change:
        return QStringLiteral("Record Will Be Changed");
    case Request::Delete:
        break;
    }
    return QStringLiteral("Form Contr2t");
}

// One entry of the form and the field it is bound to.
struct UpdateContr2t::Field
{
    QString useName;
    QLineEdit* edit = nullptr;
    bool ditto = false; // registered for the history key
    // get renders the member as entry text; set parses the entry text back into the member through
    // assign.
    std::function<QString(const dict::Contr2t&)> get;
    std::function<void(dict::Contr2t&, const QString&)> set;
};

namespace {

// Entry ranges for the 16-bit and 32-bit fields, given to QIntValidator.
constexpr int ShortMin = std::numeric_limits<std::int16_t>::min();
constexpr int ShortMax = std::numeric_limits<std::int16_t>::max();
constexpr int LongMin = std::numeric_limits<std::int32_t>::min();
constexpr int LongMax = std::numeric_limits<std::int32_t>::max();

// An entry holding a number of the field's range; an empty entry is 0.
QLineEdit* numberEntry(int min, int max, int width)
{
    auto* e = new QLineEdit;
    // The validator still lets an entry be left empty or hold only a sign, which is why number
    // turns text it cannot parse into 0.
    e->setValidator(new QIntValidator(min, max, e));
    e->setAlignment(Qt::AlignRight);
    e->setMaxLength(width);
    // Width is the advance of one digit times width plus two, plus 12 pixels; for width 5 that is
    // seven digit widths plus 12.
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (width + 2) + 12);
    return e;
}

int number(const QString& text)
{
    bool ok = false;
    // Surrounding spaces are trimmed: " 42 " gives 42, while "" or "-" fail to parse and give 0.
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

QString text(int v)
{
    return QString::number(v);
}

QString text(Decimal v)
{
    return v.toPlain();
}

QString text(const QString& v)
{
    return v;
}

void assign(int& member, const QString& t)
{
    member = number(t);
}

void assign(Decimal& member, const QString& t)
{
    // Decimal members take whole values only, since the text goes through number; a text such as
    // "12.5" would not parse and would become 0.
    member = Decimal(number(t));
}

void assign(QString& member, const QString& t)
{
    member = t;
}

// `member` reaches the bound field of a record.
template <class M> UpdateContr2t::Field bound(const QString& useName, M member, bool ditto)
{
    return {useName, nullptr, ditto,
            [member](const dict::Contr2t& r) {
                // The member accessors take a non-const record, so the getter reads through a
                // copy; one accessor per field serves both directions.
                dict::Contr2t copy = r;
                return text(member(copy));
            },
            [member](dict::Contr2t& r, const QString& t) { assign(member(r), t); }};
}

// Term 2 gives "?CON1:SM_2", term 4 gives "?CON1:SM_1:3"; entry must be asked with exactly these
// names.
QString shiftUseName(int term)
{
    // The entry of the fourth row carries a use name of its own.
    return term == 4 ? QStringLiteral("?CON1:SM_1:3") : QStringLiteral("?CON1:SM_%1").arg(term);
}

} // namespace

UpdateContr2t::UpdateContr2t(const QString& path, Request request, const std::optional<StoredRule>& opened,
                             const std::optional<dict::Contr2t>& history, QWidget* parent)
    : QWidget(parent), m_file(path), m_request(request), m_opened(opened), m_history(history)
{
    setObjectName(QStringLiteral("UpdateContr2t"));
    setWindowTitle(formTitle(request));
    // For an insert, or when no record was opened, m_base stays a default-constructed record, so
    // the entries start from its values and the fields without an entry keep them.
    if (request != Request::Insert && m_opened)
        m_base = m_opened->rule;
    build();
    showRule(m_base);
    // View and Delete lock every entry; ditto and handles refuse these two requests as well.
    const bool readOnly = request == Request::View || request == Request::Delete;
    for (Field& f : m_fields)
        f.edit->setReadOnly(readOnly);
    // The table is opened after the entries are built; closeEvent closes it.
    m_file.open();
}

UpdateContr2t::~UpdateContr2t() = default;

void UpdateContr2t::build()
{
    using R = dict::Contr2t;
    // Order matters: the seven head fields come first, then four per term (form, table, column,
    // shift), which is what make(7 + 4 * i + c) relies on; the shift of term 2 is 7 + 4 * 1 + 3 =
    // 14.
    m_fields = {
        bound(
            QStringLiteral("?CON1:UNICOD"), [](R& r) -> int& { return r.UNICOD; }, true),
        bound(
            QStringLiteral("?CON1:CODFORM"), [](R& r) -> int& { return r.CODFORM; }, true),
        bound(
            QStringLiteral("?CON1:CODTABL"), [](R& r) -> Decimal& { return r.CODTABL; }, true),
        bound(
            QStringLiteral("?CON1:CODGR"), [](R& r) -> int& { return r.CODGR; }, true),
        bound(
            QStringLiteral("?CON1:SNAK"), [](R& r) -> int& { return r.SNAK; }, true),
        bound(
            QStringLiteral("?CON1:MF"), [](R& r) -> QString& { return r.MF; }, true),
        bound(
            QStringLiteral("?CON1:TEXT"), [](R& r) -> QString& { return r.TEXT; }, true),
    };
    // Only indices below FormTerms get entries; record starts from m_base, so any array elements
    // beyond them keep their stored values.
    for (int i = 0; i < FormTerms; ++i) {
        const QString n = QString::number(i + 1);
        m_fields.push_back(bound(
            QStringLiteral("?CON1:S1_FORM_") + n, [i](R& r) -> int& { return r.S1_FORM[i]; }, false));
        m_fields.push_back(bound(
            QStringLiteral("?CON1:S1_TABL_") + n, [i](R& r) -> Decimal& { return r.S1_TABL[i]; }, false));
        m_fields.push_back(bound(
            QStringLiteral("?CON1:S1_GR_") + n, [i](R& r) -> int& { return r.S1_GR[i]; }, false));
        m_fields.push_back(bound(
            shiftUseName(i + 1), [i](R& r) -> int& { return r.SM[i]; }, false));
    }

    // The entry takes its field's use name as object name and is bound to the field at the same
    // index, so index and m_fields order must agree.
    auto make = [this](int index, QLineEdit* e) {
        e->setObjectName(m_fields[size_t(index)].useName);
        m_fields[size_t(index)].edit = e;
        return e;
    };
    auto* general = new QWidget;
    auto* form = new QFormLayout(general);
    const char* prompts[] = {"&unicod:",
                             "&номер формы:",
                             "&код таблицы:",
                             "&номер столбца:",
                             "&1=, 2>, 3>=, 4<, 5<=",
                             "1-контроль межформенный",
                             "TEXT:"};
    // These follow the head field order of m_fields: a 32-bit field, a 16-bit one, 0 to 99999, a
    // 16-bit one, 0 to 255, then two plain text entries limited to 20 and 100 characters.
    QLineEdit* head[] = {numberEntry(LongMin, LongMax, 14),
                         numberEntry(ShortMin, ShortMax, 7),
                         numberEntry(0, 99999, 5),
                         numberEntry(ShortMin, ShortMax, 7),
                         numberEntry(0, 255, 3),
                         new QLineEdit,
                         new QLineEdit};
    head[5]->setMaxLength(20);
    head[6]->setMaxLength(100);
    head[6]->setMinimumWidth(head[6]->fontMetrics().horizontalAdvance(QLatin1Char('m')) * 40);
    head[3]->setToolTip(QStringLiteral("номер столбца:0-все графы"));
    head[5]->setToolTip(QStringLiteral("если CodForm<>s1_Form to межформенный"));
    for (int i = 0; i < 7; ++i) {
        auto* label = new QLabel(QString::fromUtf8(prompts[i]));
        // The buddy makes the & mnemonic of each prompt move the focus to its entry.
        label->setBuddy(make(i, head[i]));
        form->addRow(label, head[i]);
    }

    auto* terms = new QGridLayout;
    const char* captions[] = {"Форма + -", "Таблица", "Графа без смещения",
                              "Смещение унисода строк в данной таблице + -"};
    for (int c = 0; c < 4; ++c) {
        auto* caption = new QLabel(QString::fromUtf8(captions[c]));
        caption->setWordWrap(true);
        terms->addWidget(caption, 0, c, Qt::AlignBottom);
    }
    for (int i = 0; i < FormTerms; ++i) {
        QLineEdit* row[] = {numberEntry(ShortMin, ShortMax, 7), numberEntry(0, 99999, 5),
                            numberEntry(0, 999, 3), numberEntry(LongMin, LongMax, 14)};
        for (int c = 0; c < 4; ++c)
            terms->addWidget(make(7 + 4 * i + c, row[c]), i + 1, c);
    }
    // The empty fifth column takes the spare width, keeping the four term columns packed to the
    // left.
    terms->setColumnStretch(4, 1);
    form->addRow(terms);

    auto* tabs = new QTabWidget;
    tabs->addTab(general, QStringLiteral("&1) General"));

    m_ok = new QPushButton(QStringLiteral("&OK"));
    m_ok->setToolTip(QStringLiteral("Accept data and close the window"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"));
    m_cancel->setToolTip(QStringLiteral("Cancel operation"));
    auto* help = new QPushButton(QStringLiteral("&Help"));
    help->setToolTip(QStringLiteral("See Help Window"));
    help->setEnabled(false); // no help file is set
    connect(m_ok, &QPushButton::clicked, this, &UpdateContr2t::accept);
    connect(m_cancel, &QPushButton::clicked, this, &UpdateContr2t::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(buttons);

    auto* dittoKey = new QShortcut(QKeySequence(QStringLiteral("Ctrl+H")), this);
    // With this context Ctrl+H fires only while the focus is inside this form, so several open
    // forms do not compete for it.
    dittoKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(dittoKey, &QShortcut::activated, this, &UpdateContr2t::ditto);
}

void UpdateContr2t::showRule(const dict::Contr2t& rule)
{
    for (Field& f : m_fields)
        f.edit->setText(f.get(rule));
}

dict::Contr2t UpdateContr2t::record() const
{
    // Starting from m_base lets fields without an entry pass through unchanged; each entry then
    // overwrites its own member.
    dict::Contr2t r = m_base;
    for (const Field& f : m_fields)
        f.set(r, f.edit->text());
    return r;
}

QLineEdit* UpdateContr2t::entry(const QString& useName) const
{
    // Linear search by use name; an unknown name yields nullptr.
    for (const Field& f : m_fields)
        if (f.useName == useName)
            return f.edit;
    return nullptr;
}

void UpdateContr2t::ditto()
{
    // Does nothing without a history record or when the entries are read-only.
    if (!m_history || m_request == Request::View || m_request == Request::Delete)
        return;
    const QWidget* focused = focusWidget();
    for (Field& f : m_fields) {
        // Only the head fields registered for ditto respond; with the focus on a term entry, or
        // outside the entries, nothing changes.
        if (f.ditto && f.edit == focused) {
            f.edit->setText(f.get(*m_history));
            f.edit->selectAll();
        }
    }
}

WriteResult UpdateContr2t::write(const dict::Contr2t& rule)
{
    // Change and Delete dereference m_opened; accept returns early when it is empty, before write
    // is reached.
    switch (m_request) {
    case Request::Insert:
        return m_file.insert(rule);
    case Request::Change:
        return m_file.change(*m_opened, rule);
    case Request::Delete:
        return m_file.remove(*m_opened);
    case Request::View:
        break;
    }
    // View writes nothing; the default result reads as Written with record number 0.
    return {};
}

// True when the write was refused; the form then stays open.
bool UpdateContr2t::tellRefused(const WriteResult& result)
{
    switch (result.outcome) {
    case WriteOutcome::Written:
        return false;
    case WriteOutcome::Duplicate:
        // The number shown is taken from the entries as they are now, the one the insert tried to
        // use.
        platform::message(QStringLiteral("Контроль с номером unicod %1 уже есть в таблице Contr2t.|"
                                         "Запись не добавлена: введите другой номер.")
                              .arg(record().UNICOD),
                          QStringLiteral("Contr2t"), platform::Icon::Warning);
        break;
    case WriteOutcome::ChangedMeanwhile:
        platform::message(QStringLiteral("Запись таблицы Contr2t изменена или удалена в другом окне, "
                                         "пока была открыта эта форма.|Ваши изменения не записаны: "
                                         "закройте форму и откройте запись заново."),
                          QStringLiteral("Contr2t"), platform::Icon::Warning);
        break;
    case WriteOutcome::Failed:
        // Failed always comes from failed(), which fills error, so the dereference has a value.
        platform::reportFileError(*result.error);
        break;
    }
    return true;
}

void UpdateContr2t::accept()
{
    if (m_request == Request::View) {
        closeChild(this);
        return;
    }
    // Change or Delete with no opened record leaves the form open and writes nothing.
    if ((m_request == Request::Change || m_request == Request::Delete) && !m_opened)
        return;
    // Only answer 1, the first button, goes on to delete; any other answer leaves the form open.
    if (m_request == Request::Delete &&
        platform::message(QStringLiteral("Удалить контроль %1?").arg(m_base.UNICOD),
                          QStringLiteral("Contr2t"), platform::Icon::Question,
                          QStringLiteral("&Да|&Нет")) != 1)
        return;
    const WriteResult result = write(record());
    if (tellRefused(result))
        return;
    // The outcome is stored before closeChild is called, so completed() and writtenRecno() hold it
    // from then on.
    m_completed = true;
    m_written = result.recno;
    closeChild(this);
}

void UpdateContr2t::reject()
{
    closeChild(this);
}

bool UpdateContr2t::handles(ToolButton button) const
{
    // Same conditions as ditto, so the toolbar's History button is enabled only when pressing it
    // could change an entry.
    return button == ToolButton::History && m_history && m_request != Request::View &&
           m_request != Request::Delete;
}

void UpdateContr2t::press(ToolButton button)
{
    if (button == ToolButton::History)
        ditto();
}

void UpdateContr2t::closeEvent(QCloseEvent* event)
{
    // m_done makes a second close event neither close the table again nor emit finished twice; the
    // event is always accepted, so the form never refuses to close.
    if (!m_done) {
        m_done = true;
        m_file.close();
        Q_EMIT finished(m_completed);
    }
    event->accept();
}

} // namespace zorv
