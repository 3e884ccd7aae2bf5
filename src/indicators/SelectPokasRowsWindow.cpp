/*
 * Shows the indicator's rows in a read-only table, with the current row's MKB and name repeated in
 * labels below. With the marking box off, a double click, Enter or "Ok" on a valid row sets
 * m_chosen and accepts. With it on, a double click or Enter toggles that row's MARK and its "o"
 * instead, and "Отметить все" marks every row. choice() then builds the result from m_rows and the
 * two check boxes. It stays empty unless m_chosen was set.
 */
#include "indicators/SelectPokasRowsWindow.h"

#include "platform/Messages.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace indicators {

namespace {

QTableWidgetItem* cell(const QString& text)
{
    auto* i = new QTableWidgetItem(text);
    i->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return i;
}

// Enter on the list chooses its current row.
class RowList : public QTableWidget
{
public:
    using QTableWidget::QTableWidget;
    // This is filled in by the window. While it is empty, Enter goes to the normal table handling.
    std::function<void()> onEnter;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // Both the main Return key and the keypad Enter choose. The base handler is not called, so
        // the key press does not also reach the dialog's own Enter handling.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && onEnter) {
            onEnter();
            return;
        }
        QTableWidget::keyPressEvent(e);
    }
};

} // namespace

SelectPokasRowsWindow::SelectPokasRowsWindow(std::vector<QS> rows, const QST& entry, QWidget* parent)
    : QDialog(parent), m_rows(std::move(rows))
{
    // Only the first 80 characters of the entry's name go into the title.
    setWindowTitle(QStringLiteral("Строки показателя: ") + entry.NAME.left(80));
    setObjectName(QStringLiteral("P1$SCRV"));
    auto* top = new QVBoxLayout(this);
    // The object is kept as a RowList so that onEnter can be set further down; m_table points to
    // the same object through its base type.
    auto* list = new RowList(int(m_rows.size()), 5);
    m_table = list;
    m_table->setObjectName(QStringLiteral("?QSTR"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Код строки"), QStringLiteral("o"), QString(),
                                        QStringLiteral("."), QStringLiteral("Строка")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const QS& q = m_rows[r];
        m_table->setItem(r, 0, cell(q.CODSTR));
        m_table->setItem(r, 1, cell(q.O));
        m_table->item(r, 1)->setForeground(Qt::red);
        m_table->setItem(r, 2, cell(q.POL));
        m_table->setItem(r, 3, cell(q.MKB));
        m_table->setItem(r, 4, cell(q.NAME));
        m_table->item(r, 4)->setToolTip(q.NAME);
    }
    m_table->resizeColumnsToContents();
    // After the fit, the MKB column is capped at 160 px so a long code list cannot crowd out the
    // name column. The full MKB text is still shown in the label below.
    m_table->setColumnWidth(3, std::min(m_table->columnWidth(3), 160));
    m_table->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    top->addWidget(m_table, 1);

    m_mkb = new QLabel;
    m_mkb->setObjectName(QStringLiteral("?QSTR:MKB"));
    m_name = new QLabel;
    m_name->setObjectName(QStringLiteral("?QSTR:NAME"));
    m_name->setWordWrap(true);
    top->addWidget(m_mkb);
    top->addWidget(m_name);

    auto* bottom = new QHBoxLayout;
    m_marking = new QCheckBox(QStringLiteral("печать показателей по отмеченным строкам"));
    m_marking->setObjectName(QStringLiteral("?MARKSTR"));
    m_markAll = new QPushButton(QStringLiteral("Отметить все"));
    m_markAll->setObjectName(QStringLiteral("?MARKSTRALL"));
    // The button starts disabled, because markingToggled enables it only while marking is on.
    m_markAll->setEnabled(false);
    m_skipEmpty = new QCheckBox(QStringLiteral("Пустые в Excel не выгружать"));
    m_skipEmpty->setObjectName(QStringLiteral("?EXCEL_STR"));
    auto* ok = new QPushButton(QStringLiteral("Ok"));
    ok->setObjectName(QStringLiteral("?OK2"));
    bottom->addWidget(m_marking);
    bottom->addWidget(m_markAll);
    bottom->addWidget(m_skipEmpty);
    bottom->addStretch();
    bottom->addWidget(ok);
    top->addLayout(bottom);

    list->onEnter = [this] { chooseCurrent(); };
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this] { chooseCurrent(); });
    connect(m_table, &QTableWidget::currentCellChanged, this, [this](int row) { showRow(row); });
    connect(m_marking, &QCheckBox::toggled, this, &SelectPokasRowsWindow::markingToggled);
    connect(m_markAll, &QPushButton::clicked, this, &SelectPokasRowsWindow::markAll);
    connect(ok, &QPushButton::clicked, this, &SelectPokasRowsWindow::accept);
    // Making row 0 current fills the two labels through showRow.
    if (!m_rows.empty())
        m_table->setCurrentCell(0, 0);
    resize(860, 560);
}

void SelectPokasRowsWindow::showRow(int row)
{
    // With row -1 (no current row) or an index out of range, both labels are cleared.
    const bool valid = row >= 0 && row < int(m_rows.size());
    m_mkb->setText(valid ? m_rows[row].MKB : QString());
    m_name->setText(valid ? m_rows[row].NAME : QString());
}

// row must be a valid index, since it is used without a check. Every caller passes either a loop
// index or a current row it has already checked. The "o" is written into m_rows as well as the
// cell, so rows() reflects the marks.
void SelectPokasRowsWindow::showMark(int row)
{
    m_rows[row].O = m_rows[row].MARK ? QStringLiteral("o") : QString();
    m_table->item(row, 1)->setText(m_rows[row].O);
}

void SelectPokasRowsWindow::chooseCurrent()
{
    const int row = m_table->currentRow();
    if (row < 0 || row >= int(m_rows.size()))
        return;
    // In marking mode choosing toggles the row and keeps the window open; double-clicking the same
    // row twice leaves it unmarked.
    if (m_marking->isChecked()) {
        m_rows[row].MARK = !m_rows[row].MARK;
        showMark(row);
        return;
    }
    m_chosen = true;
    QDialog::accept();
}

void SelectPokasRowsWindow::accept()
{
    const int row = m_table->currentRow();
    // With marking on, "Ok" accepts even with no current row and no marks. choice() then reports
    // marked with an empty row list.
    if (!m_marking->isChecked() && (row < 0 || row >= int(m_rows.size()))) {
        platform::message(QStringLiteral("Укажите строку"));
        return;
    }
    m_chosen = true;
    QDialog::accept();
}

void SelectPokasRowsWindow::markAll()
{
    for (int r = 0; r < int(m_rows.size()); ++r) {
        m_rows[r].MARK = 1;
        showMark(r);
    }
}

void SelectPokasRowsWindow::markingToggled(bool on)
{
    m_markAll->setEnabled(on);
    // Turning marking off clears every mark, so no old marks remain when marking is switched on
    // again.
    if (!on)
        for (int r = 0; r < int(m_rows.size()); ++r) {
            m_rows[r].MARK = 0;
            showMark(r);
        }
}

RowChoice SelectPokasRowsWindow::choice() const
{
    RowChoice c;
    if (!m_chosen)
        return c;
    // Both flags are read from the check boxes as they stood when the window closed.
    c.marked = m_marking->isChecked();
    c.skipEmpty = m_skipEmpty->isChecked();
    if (c.marked) {
        for (const QS& q : m_rows)
            if (q.MARK)
                c.rows.push_back(q);
    } else {
        // This is reached only when m_chosen was set with marking off. Both places that set it
        // first check that the current row is in range.
        c.rows.push_back(m_rows[m_table->currentRow()]);
    }
    return c;
}

} // namespace indicators
