/*
 * Builds the column-choice dialog as a read-only four-column table of the given columns, with a
 * label under it that shows the current row's title and a search box below that. "Найти" or Enter
 * in the search box moves the current row through findColumnTitle. A double click stores the row's
 * code, format and title in m_choice and accepts. If the window is closed any other way, m_choice
 * keeps its default value.
 */
#include "indicators/SelectPokasGrafaWindow.h"

#include "shell/SelectListTables.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace indicators {

namespace {

// Only the space character is skipped, not tabs or other whitespace. "  Abc" gives "Abc", and an
// all-blank string gives an empty one.
QString withoutLeadingBlanks(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] == QLatin1Char(' '))
        ++i;
    return s.mid(i);
}

// The cell is selectable and enabled but not editable, because ItemIsEditable is left out of the
// flags.
QTableWidgetItem* cell(const QString& text)
{
    auto* i = new QTableWidgetItem(text);
    i->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return i;
}

} // namespace

// Both the search text and each title lose their leading blanks, so " Всего" matches "  Всего
// больных". An empty or all-blank search text matches the first row at or after from. A negative
// from counts as 0, and a from past the end returns -1 at once. startsWith is used with its
// default, so letter case must match.
int findColumnTitle(const std::vector<dict::grafa>& columns, int from, const QString& text)
{
    const QString wanted = withoutLeadingBlanks(text);
    for (int r = std::max(from, 0); r < int(columns.size()); ++r)
        if (withoutLeadingBlanks(columns[r].NAME).startsWith(wanted))
            return r;
    return -1;
}

SelectPokasGrafaWindow::SelectPokasGrafaWindow(std::vector<dict::grafa> columns, int workingYear,
                                               QWidget* parent)
    : QDialog(parent), m_columns(std::move(columns))
{
    setWindowTitle(QStringLiteral("Показатели"));
    auto* top = new QVBoxLayout(this);
    auto* year = new QLabel(QStringLiteral("Год: %1").arg(workingYear));
    year->setObjectName(QStringLiteral("?GLOBYEAR"));
    top->addWidget(year);
    // There is one table row per column, in the given order, so table row r is always
    // m_columns[r]; the title label, find and chooseCurrent all index by that.
    m_table = new QTableWidget(int(m_columns.size()), 4);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Форма"), QStringLiteral("Показатель"),
                                        QStringLiteral("Графа"), QStringLiteral("наименование показателя")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    for (int r = 0; r < int(m_columns.size()); ++r) {
        const dict::grafa& g = m_columns[r];
        m_table->setItem(r, 0, cell(QString::number(intOf(g.CODFORM))));
        m_table->setItem(r, 1, cell(QString::number(intOf(g.CODTABL))));
        m_table->setItem(r, 2, cell(QString::number(g.COD)));
        m_table->setItem(r, 3, cell(shell::cutRight(g.NAME)));
    }
    m_table->resizeColumnsToContents();
    // The title column is stretched only after the fit, so it takes whatever width the three
    // number columns leave.
    m_table->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    top->addWidget(m_table, 1);
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("?STR2"));
    m_title->setWordWrap(true);
    top->addWidget(m_title);
    auto* search = new QHBoxLayout;
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("?POISK"));
    auto* find = new QPushButton(QStringLiteral("Найти"));
    find->setObjectName(QStringLiteral("?POISK_"));
    search->addWidget(m_search, 1);
    search->addWidget(find);
    top->addLayout(search);
    connect(find, &QPushButton::clicked, this, &SelectPokasGrafaWindow::find);
    connect(m_search, &QLineEdit::returnPressed, this, &SelectPokasGrafaWindow::find);
    connect(m_table, &QTableWidget::cellDoubleClicked, this, &SelectPokasGrafaWindow::chooseCurrent);
    // The row is -1 when there is no current row, for example after a search that found nothing.
    // In that case the label is cleared.
    connect(m_table, &QTableWidget::currentCellChanged, this, [this](int row) {
        m_title->setText(row >= 0 && row < int(m_columns.size()) ? shell::cutRight(m_columns[row].NAME)
                                                                 : QString());
    });
    // This runs after the currentCellChanged connection, so the title label is filled for row 0 at
    // once.
    if (!m_columns.empty())
        m_table->setCurrentCell(0, 3);
    resize(720, 480);
}

int SelectPokasGrafaWindow::currentRow() const
{
    return m_table->currentRow();
}

void SelectPokasGrafaWindow::find()
{
    // The search starts at the current row itself, not the row after it. Repeating the same search
    // therefore stays on the row it already found.
    const int row = findColumnTitle(m_columns, std::max(m_table->currentRow(), 0), m_search->text());
    // A miss leaves no current row, so the next search starts from row 0 and chooseCurrent does
    // nothing until a row is picked.
    if (row < 0) {
        m_table->clearSelection();
        m_table->setCurrentCell(-1, -1);
        return;
    }
    m_table->setCurrentCell(row, 3);
}

void SelectPokasGrafaWindow::chooseCurrent()
{
    const int row = m_table->currentRow();
    if (row < 0 || row >= int(m_columns.size()))
        return;
    m_choice = {m_columns[row].COD, m_columns[row].FORMAT, shell::cutRight(m_columns[row].NAME)};
    accept();
}

} // namespace indicators
