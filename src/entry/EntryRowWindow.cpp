/*
 * A dialog for one grid row, with one line edit per data column, plus two list pickers for tables
 * and rows. The constructor builds the widgets and shows the starting row. typedValues reads the
 * edits into a copy of the row, and the stores go through ReportEntry::putRow. storeUnchecked
 * saves changed values without the checks and runs before each row switch, each Up and each close.
 * putRow saves with the checks and shows their marks. A table switch sets m_requestedTable and
 * closes, and done calls storeTablRows only when something was stored while the window was open.
 */
#include "entry/EntryRowWindow.h"

#include "entry/EntryGridModel.h"
#include "entry/EntryGridView.h"
#include "entry/RashRules.h"
#include "entry/TypedValue.h"
#include "platform/FieldText.h"
#include "platform/FrameHost.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace platform;

namespace entry {

namespace {

// A list window of two columns; Enter or a double click picks, closing picks none.
int chooseFromList(const QString& title, const QStringList& headers, const QList<QStringList>& lines,
                   int current, QWidget* parent)
{
    // picked stays -1 unless a row is activated, so closing the list returns -1. The lambda writes
    // picked and accepts d by reference, which works because execModal returns before this
    // function does.
    QDialog d(parent);
    d.setWindowTitle(title);
    auto* list = new QTableWidget(int(lines.size()), 2, &d);
    list->setHorizontalHeaderLabels(headers);
    list->verticalHeader()->setVisible(false);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // value(c) gives an empty string when a line has fewer than two entries, so short lines still
    // fill both cells.
    for (int i = 0; i < lines.size(); ++i)
        for (int c = 0; c < 2; ++c)
            list->setItem(i, c, new QTableWidgetItem(lines[i].value(c)));
    list->horizontalHeader()->setStretchLastSection(true);
    list->resizeColumnToContents(0);
    int picked = -1;
    QObject::connect(list, &QTableWidget::activated, &d, [&](const QModelIndex& i) {
        picked = i.row();
        d.accept();
    });
    auto* lay = new QVBoxLayout(&d);
    lay->addWidget(list);
    d.resize(640, 420);
    // The current entry is selected only when it is in range; for example, a current of -1 selects
    // nothing.
    if (current >= 0 && current < lines.size())
        list->selectRow(current);
    list->setFocus();
    platform::execModal(d);
    return picked;
}

} // namespace

int chooseTableFromList(const dict::FormTables& tables, int current, QWidget* parent)
{
    QList<QStringList> lines;
    for (const dict::QST& t : tables)
        lines << QStringList{t.CODTABL.toPlain(), platform::cutRight(t.NAME)};
    return chooseFromList(QStringLiteral("Таблицы"), {QStringLiteral("Код"), QStringLiteral("Название")},
                          lines, current, parent);
}

int chooseRowFromList(const std::vector<QS>& rows, int current, QWidget* parent)
{
    QList<QStringList> lines;
    // Only the first 8 characters of the row code are shown, with spaces trimmed.
    for (const QS& r : rows)
        lines << QStringList{r.CODSTR.left(8).trimmed(), platform::cutRight(r.NAMEL)};
    return chooseFromList(QStringLiteral("Строки"), {QStringLiteral("Nстроки"), QStringLiteral("Название")},
                          lines, current, parent);
}

EntryRowWindow::EntryRowWindow(ReportEntry& entry, int row, QWidget* parent)
    : QDialog(parent), m_entry(entry), m_row(row)
{
    setWindowTitle(m_entry.table().CODTABL.toPlain() + QLatin1Char(' ') +
                   m_entry.choice().formName.trimmed());
    build();
    // m_row already equals row here, so showRow skips storeUnchecked: nothing is stored on the
    // first show.
    showRow(row);
}

void EntryRowWindow::build()
{
    auto* top = new QGridLayout;
    m_tableCode = new QLineEdit(this); // ?LOCCODTABL
    m_rowCode = new QLineEdit(this);   // ?QT:CODSTR
    // The code entries are as wide as seven and eleven zero digits, plus 12 pixels for the frame.
    m_tableCode->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    m_rowCode->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00000000000")) + 12);
    m_tableName = new QLabel(this); // ?QST:NAME
    m_rowName = new QLabel(this);   // ?QTSS
    m_pol = new QLabel(this);       // ?QTTTPOL
    m_tableName->setWordWrap(true);
    m_rowName->setWordWrap(true);
    top->addWidget(new QLabel(QStringLiteral("Таблица"), this), 0, 0);
    top->addWidget(m_tableCode, 0, 1);
    top->addWidget(m_tableName, 0, 2);
    top->addWidget(new QLabel(QStringLiteral("Строка"), this), 1, 0);
    top->addWidget(m_rowCode, 1, 1);
    top->addWidget(m_rowName, 1, 2);
    top->addWidget(m_pol, 2, 2);
    top->setColumnStretch(2, 1);

    auto* buttons = new QHBoxLayout;
    auto* rows = new QPushButton(QStringLiteral("Стр/F5"), this); // ?BUTTONSTR
    m_save =
        new QPushButton(QStringLiteral("F2-сохранить(на любой графе);  (разделитель дробной части ТОЧКА )"),
                        this);                                      // ?BUTTONOK
    auto* tables = new QPushButton(QStringLiteral("Таб/F4"), this); // ?BUTTONTAB
    for (QPushButton* b : {rows, m_save, tables}) {
        // Without auto-default, Enter typed in an entry does not press a focused or default
        // button. The event filter and returnPressed handle Enter instead.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(rows, &QPushButton::clicked, this, &EntryRowWindow::chooseRow);
    connect(m_save, &QPushButton::clicked, this, &EntryRowWindow::putRow);
    connect(tables, &QPushButton::clicked, this, &EntryRowWindow::chooseTable);

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(buildValues());
    lay->addLayout(buttons);
    lay->addWidget(new QLabel(
        QStringLiteral("Вводить удобно на цифровой клавиатуре,Enter-ввод. на английском регистре."), this));

    // The filter routes F2, F4, F5, Up, Enter and Down from the code entries and the value entries
    // to eventFilter.
    m_rowCode->installEventFilter(this);
    m_tableCode->installEventFilter(this);
    connect(m_rowCode, &QLineEdit::returnPressed, this, &EntryRowWindow::rowCodeEntered);
    connect(m_tableCode, &QLineEdit::returnPressed, this, &EntryRowWindow::tableCodeEntered);
}

QWidget* EntryRowWindow::buildValues()
{
    auto* group = new QGroupBox(QStringLiteral("Графы"), this);
    auto* grid = new QGridLayout(group);
    const auto& columns = m_entry.layout().columns;
    for (int k = 1; k <= int(columns.size()); ++k) {
        const int block = k <= 13 ? 0 : k <= 25 ? 1 : 2;
        const int line = k <= 13 ? k - 1 : k <= 25 ? k - 14 : k - 26;
        QLabel* caption = makeCaptionLabel(columns[k - 1].caption, group); // ?GR_k
        auto* number = new QLabel(QString::number(columns[k - 1].number), group);
        QLineEdit* edit = makeValueEdit(group); // ?QT:DATAk
        edit->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00000000000000")) + 12);
        auto* mark = new QLabel(group);
        mark->setStyleSheet(QStringLiteral("color: red"));
        grid->addWidget(caption, line, block * 4);
        grid->addWidget(number, line, block * 4 + 1);
        grid->addWidget(edit, line, block * 4 + 2);
        grid->addWidget(mark, line, block * 4 + 3);
        edit->installEventFilter(this);
        // m_values and m_marks are filled in step, so index k-1 of each belongs to data column k.
        m_values.push_back(edit);
        m_marks.push_back(mark);
    }
    return group;
}

void EntryRowWindow::showRow(int row)
{
    // A row outside the grid is ignored and the shown row stays.
    if (row < 0 || row >= int(m_entry.grid().size()))
        return;
    // Changes on the shown row are stored without checks before switching. If a value is refused,
    // the window stays on the old row with the focus on that value.
    if (row != m_row && !storeUnchecked())
        return;
    m_row = row;
    const QT& r = m_entry.grid()[row];
    m_tableCode->setText(m_entry.table().CODTABL.toPlain());
    m_tableName->setText(platform::cutRight(m_entry.table().NAME));
    m_rowCode->setText(r.CODSTR.trimmed());
    m_rowName->setText(platform::cutRight(r.S));
    m_pol->setText(r.POL.trimmed());
    for (int k = 1; k <= int(m_values.size()); ++k)
        m_values[k - 1]->setText(r.DATA[k - 1].isZero() ? QString() : r.DATA[k - 1].toPlain());
    colorColumns();
    // On opening and on every move the row is checked as on storing, with its box.
    showMarks(m_entry.checkRowControls(row));
    m_rowCode->setFocus();
    m_rowCode->selectAll();
}

void EntryRowWindow::colorColumns()
{
    const auto& rules = m_entry.layout().rash.rules;
    // On a calculated row every entry is colored; otherwise only the calculated columns are.
    const bool row = isCalculatedRow(rules, m_entry.grid()[m_row].NUMBER);
    for (int k = 1; k <= int(m_values.size()); ++k) {
        const bool calculated = row || isCalculatedColumn(rules, k);
        m_values[k - 1]->setStyleSheet(calculated ? QStringLiteral("background: rgb(204,255,153)")
                                                  : QString());
    }
}

void EntryRowWindow::showMarks(const RowCheck& check)
{
    for (int k = 1; k <= int(m_marks.size()); ++k) {
        const auto it = check.marks.find(k);
        // Marks are keyed by 1-based data column, and a column with no mark has its old text
        // cleared.
        m_marks[k - 1]->setText(it == check.marks.end() ? QString() : it->second);
    }
}

std::optional<std::array<Decimal, GridColumns>> EntryRowWindow::typedValues()
{
    // The copy starts from the stored row, so columns that have no edit keep their stored values.
    // On refusal the partly filled copy is thrown away.
    std::array<Decimal, GridColumns> v = m_entry.grid()[m_row].DATA;
    if (!readTypedValues(m_values, v.data()))
        return std::nullopt;
    return v;
}

bool EntryRowWindow::storeUnchecked()
{
    const auto typed = typedValues();
    if (!typed)
        return false;
    // Only a real change is stored, so opening and leaving an unchanged row leaves m_storedAny
    // false and done skips storeTablRows.
    if (*typed != m_entry.grid()[m_row].DATA) {
        m_entry.putRow(m_row, *typed, false);
        m_storedAny = true;
    }
    return true;
}

void EntryRowWindow::putRow()
{
    const auto typed = typedValues();
    if (!typed)
        return;
    // Unlike storeUnchecked, this stores even an unchanged row, so that the checks run and their
    // marks are shown.
    const RowCheck check = m_entry.putRow(m_row, *typed, true);
    m_storedAny = true;
    showMarks(check);
    m_rowCode->setFocus();
    m_rowCode->selectAll();
}

void EntryRowWindow::rowCodeEntered()
{
    const int found = m_entry.findRowByCode(m_rowCode->text());
    // An unknown row code opens the rows list instead.
    if (found < 0) {
        chooseRow();
        return;
    }
    showRow(found);
    if (!m_values.empty())
        m_values.front()->setFocus();
}

void EntryRowWindow::tableCodeEntered()
{
    const std::optional<Decimal> code = parseTypedValue(m_tableCode->text());
    // Text that does not parse gives -1, which opens the tables list below. Entering the current
    // table's code does nothing.
    const int found = code ? m_entry.findTable(*code) : -1;
    if (found == m_entry.currentTable())
        return;
    if (found < 0) {
        chooseTable();
        return;
    }
    // done stores the row before closing, and the caller then reads requestedTable to switch
    // tables.
    m_requestedTable = found;
    done(QDialog::Accepted);
}

void EntryRowWindow::chooseRow()
{
    const int picked = chooseRowFromList(m_entry.layout().list, m_row, this);
    if (picked >= 0)
        showRow(picked);
}

void EntryRowWindow::chooseTable()
{
    const int picked = chooseTableFromList(m_entry.tables(), m_entry.currentTable(), this);
    // Cancelling the list or picking the current table keeps the window open.
    if (picked < 0 || picked == m_entry.currentTable())
        return;
    m_requestedTable = picked;
    done(QDialog::Accepted);
}

// A refused value keeps the window open on it: nothing typed is dropped unseen.
void EntryRowWindow::done(int result)
{
    // accept and reject both end here, so each close first stores typed changes. A refused value
    // cancels the close.
    if (!storeUnchecked())
        return;
    // Tables and rows are written once per window, and only when some store happened while it was
    // open.
    if (m_storedAny)
        m_entry.storeTablRows();
    QDialog::done(result);
}

bool EntryRowWindow::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(object, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // For objects that are not line edits, edit is null and the find fails, so isValue is false.
    auto* edit = qobject_cast<QLineEdit*>(object);
    const auto at = std::find(m_values.begin(), m_values.end(), edit);
    const bool isValue = at != m_values.end();
    switch (key->key()) {
    case Qt::Key_F2:
        putRow();
        return true;
    case Qt::Key_F4:
        chooseTable();
        return true;
    case Qt::Key_F5:
        chooseRow();
        return true;
    case Qt::Key_Up:
        if (isValue) {
            // A refused value keeps the focus where readTypedValues put it, and the key is
            // consumed.
            if (!storeUnchecked())
                return true;
            (at == m_values.begin() ? static_cast<QWidget*>(m_rowCode) : *(at - 1))->setFocus();
            return true;
        }
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        if (isValue && at + 1 == m_values.end()) {
            // putRow also returns the focus to the row code, which gives the wrap after the last
            // entry.
            putRow(); // past the last entry
            return true;
        }
        // Down on a code entry moves on. Enter on a code entry is let through so that
        // returnPressed fires.
        if (isValue || key->key() == Qt::Key_Down) {
            focusNextChild();
            return true;
        }
        return false; // the row and table codes act on Enter
    default:
        return QDialog::eventFilter(object, event);
    }
}

} // namespace entry
