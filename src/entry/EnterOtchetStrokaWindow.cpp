/*
 * Two dialogs for correcting a report row by row, sharing one RowEntry. The RowEntry holds the
 * chosen report, the current table's layout and the values. EnterOtchetStrokaWindow shows the
 * current table, row and institution, and lets the user pick a row from a list or by its code. It
 * then opens RowStrokaWindow on that row modally, and it can also switch the institution or the
 * table. RowStrokaWindow reads the row's values and lays them out as captions, numbers and edits
 * in two blocks. On F2 it writes them back through the RowEntry.
 */
#include "entry/EnterOtchetStrokaWindow.h"

#include "entry/EntryGridView.h"
#include "entry/EntryRowWindow.h"
#include "platform/FrameHost.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace platform;

namespace entry {

RowStrokaWindow::RowStrokaWindow(RowEntry& entry, int row, QWidget* parent)
    : QDialog(parent), m_entry(entry), m_row(row)
{
    setWindowTitle(QString::number(entry.choice().form) + QLatin1Char(' ') +
                   entry.choice().formName.trimmed());
    auto* lay = new QVBoxLayout(this);
    m_rowCode = new QLineEdit(entry.layout().rows.at(row).CODSTR.trimmed(), this);
    m_rowCode->setReadOnly(true);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("Строка"), this));
    head->addWidget(m_rowCode);
    head->addWidget(new QLabel(entry.layout().rows.at(row).S.trimmed(), this), 1);
    lay->addLayout(head);
    auto* grid = new QGridLayout;
    const RowValues values = entry.readRow(row);
    for (int k = 1; k <= entry.columns(); ++k) {
        const GridColumn& c = entry.layout().columns[k - 1];
        const int block = k <= 13 ? 0 : 1;
        const int line = k <= 13 ? k - 1 : k - 14;
        QLabel* caption = makeCaptionLabel(c.caption, this);
        QLineEdit* edit = makeValueEdit(this);
        // A zero value is shown as an empty field rather than as 0.
        edit->setText(values[k - 1].isZero() ? QString() : values[k - 1].toPlain());
        // The value edits and the row code all get this window's filter, which handles F2 and the
        // Up, Down and Enter moves.
        edit->installEventFilter(this);
        grid->addWidget(caption, line, block * 3);
        grid->addWidget(new QLabel(QString::number(c.number), this), line, block * 3 + 1);
        grid->addWidget(edit, line, block * 3 + 2);
        m_values.push_back(edit);
    }
    lay->addLayout(grid);
    auto* save = new QPushButton(QStringLiteral("F2-сохранить"), this);
    save->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &RowStrokaWindow::store);
    lay->addWidget(save);
    m_rowCode->installEventFilter(this);
    // Focus starts on the first value; with no columns it is left where Qt puts it.
    if (!m_values.empty())
        m_values.front()->setFocus();
}

void RowStrokaWindow::store()
{
    // Values start zeroed and are filled from the edits in column order; when readTypedValues
    // returns false nothing is written and the window stays open.
    RowValues v{};
    if (!readTypedValues(m_values, v.data()))
        return;
    // accept comes only after a successful write, so a failed write leaves the typed values on
    // screen.
    if (m_entry.writeRow(m_row, v))
        accept();
}

bool RowStrokaWindow::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(object, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // `at` is end() when the key came from the row code, which is not among the value edits.
    const auto at = std::find(m_values.begin(), m_values.end(), object);
    if (key == Qt::Key_F2) {
        store();
        return true;
    }
    // Up from the first value goes to the row code; Up on the row code itself falls through to the
    // default handling.
    if (key == Qt::Key_Up && at != m_values.end()) {
        (at == m_values.begin() ? static_cast<QWidget*>(m_rowCode) : *(at - 1))->setFocus();
        return true;
    }
    // Enter and Down move forward. With 3 values, focus goes value 1, value 2, value 3, then the
    // row code. On the row code itself they keep the focus there.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) {
        // Past the last entry the focus goes back to the row code.
        (at == m_values.end() || at + 1 == m_values.end() ? static_cast<QWidget*>(m_rowCode) : *(at + 1))
            ->setFocus();
        return true;
    }
    return QDialog::eventFilter(object, event);
}

EnterOtchetStrokaWindow::EnterOtchetStrokaWindow(dict::Settings& settings, RowEntry& entry,
                                                 EntryPickers pickers, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_entry(entry), m_pickers(std::move(pickers))
{
    setWindowTitle(QString::number(entry.choice().form) + QLatin1Char(' ') +
                   entry.choice().formName.trimmed());
    m_tableName = new QLabel(this);
    m_tableName->setWordWrap(true);
    m_tableCode = new QLabel(this);
    m_rowCode = new QLineEdit(this);
    m_rowName = new QLabel(this);
    m_uch = new QLabel(this);
    m_title = new QLabel(this);
    m_year = new QLabel(this);
    m_rowName->setWordWrap(true);
    m_title->setWordWrap(true);
    // The fields of the choice, each with its caption.
    auto* g = new QGridLayout;
    const QList<std::pair<QString, QList<QWidget*>>> lines{
        {QStringLiteral("Таблица"), {m_tableCode, m_tableName}},
        {QStringLiteral("Строка"), {m_rowCode, m_rowName}},
        {QStringLiteral("Учреждение"), {m_uch, m_title}},
        {QStringLiteral("Год"), {m_year}},
    };
    for (int i = 0; i < lines.size(); ++i) {
        g->addWidget(new QLabel(lines[i].first, this), i, 0);
        for (int c = 0; c < lines[i].second.size(); ++c)
            g->addWidget(lines[i].second[c], i, c + 1);
    }
    g->setColumnStretch(2, 1);
    m_rowCode->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00000000000")) + 12);
    auto* buttons = new QHBoxLayout;
    // Each button is connected to its slot; only Найти is kept, for findButton().
    auto add = [&](const QString& text, void (EnterOtchetStrokaWindow::*slot)()) {
        auto* b = new QPushButton(text, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    add(QStringLiteral("Строка"), &EnterOtchetStrokaWindow::chooseRow);
    m_find = add(QStringLiteral("Найти"), &EnterOtchetStrokaWindow::findRow);
    add(QStringLiteral("ЛПУ"), &EnterOtchetStrokaWindow::chooseInstitution);
    add(QStringLiteral("Таблица"), &EnterOtchetStrokaWindow::chooseTable);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(g);
    lay->addLayout(buttons);
    // Enter in the row code runs the same search as Найти.
    connect(m_rowCode, &QLineEdit::returnPressed, this, &EnterOtchetStrokaWindow::findRow);
    showState();
    resize(760, sizeHint().height());
}

void EnterOtchetStrokaWindow::showState()
{
    // at() needs currentTable to be a valid index, so the entry must already have a chosen table;
    // EnterOtchetStroka chooses one before building this window.
    const dict::QST& t = m_entry.tables().at(m_entry.currentTable());
    m_tableCode->setText(t.CODTABL.toPlain());
    m_tableName->setText(t.NAME.trimmed());
    const auto& rows = m_entry.layout().rows;
    // A row outside the layout, as on a table with no rows, leaves the row fields as they were.
    if (m_row >= 0 && m_row < int(rows.size())) {
        // Only the first 8 characters of the row code are shown.
        m_rowCode->setText(rows[m_row].CODSTR.left(8).trimmed());
        m_rowName->setText(m_entry.layout().list[m_row].NAMEL.trimmed());
    }
    m_uch->setText(QString::number(m_entry.choice().institution));
    m_title->setText(m_entry.title());
    m_year->setText(QString::number(m_entry.choice().year));
}

void EnterOtchetStrokaWindow::openRow(int row)
{
    // Any row outside the layout, such as a negative result from findRow, opens nothing.
    if (row < 0 || row >= int(m_entry.layout().rows.size()))
        return;
    m_row = row;
    // The main window shows the row before the modal row window opens over it.
    showState();
    RowStrokaWindow w(m_entry, row, this);
    platform::execModal(w);
}

void EnterOtchetStrokaWindow::chooseRow()
{
    const int picked = chooseRowFromList(m_entry.layout().list, m_row, this);
    // A cancelled list (negative pick) reopens the current row.
    openRow(picked >= 0 ? picked : m_row);
}

void EnterOtchetStrokaWindow::findRow()
{
    openRow(m_entry.findRow(m_rowCode->text()));
}

void EnterOtchetStrokaWindow::chooseInstitution()
{
    const auto c = entry::chooseInstitution(m_settings, m_entry.files(), m_entry.choice(), 2, m_pickers);
    // The window is refreshed only when a positive institution was chosen and switchTo succeeded;
    // otherwise the current report stays.
    if (c && c->institution > 0 && m_entry.switchTo(*c))
        showState();
}

void EnterOtchetStrokaWindow::chooseTable()
{
    const int picked = chooseTableFromList(m_entry.tables(), m_entry.currentTable(), this);
    if (picked >= 0 && m_entry.chooseTable(picked)) {
        // A new table starts at its first row.
        m_row = 0;
        showState();
    }
}

void EnterOtchetStrokaWindow::keyPressEvent(QKeyEvent* event)
{
    // Keys that pressFocusedButton does not take go on to QDialog's handling.
    if (!pressFocusedButton(this, event))
        QDialog::keyPressEvent(event);
}

} // namespace entry
