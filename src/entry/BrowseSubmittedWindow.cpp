/*
 * Shows a form's submitted reports as a read-only three-column table and lets the user open one
 * for entry, print the list, or close to pick another form. The constructor builds the widgets,
 * fills the model from the entries vector and selects the first line. m_entries is where the lines
 * live, and showEntries rebuilds the whole model from it. Enter, caught by an event filter on the
 * table, and a double click both go through openCurrent. openCurrent hands the line to the
 * OpenReport callback and drops the line when the callback says the report was deleted.
 * chooseNewForm sets the flag the caller reads once the dialog has closed.
 */
#include "entry/BrowseSubmittedWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace entry {

namespace {

// The columns and their widths in characters (pictures s20, s20, s50).
const int ColumnChars[3] = {20, 20, 50};

// The object name lets the label be looked up by name among the dialog's children.
QLabel* namedLabel(const QString& text, const char* objectName, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(objectName));
    return label;
}

QPushButton* namedButton(const QString& text, const char* objectName, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(objectName));
    // Enter belongs to the list: no button may take it.
    button->setAutoDefault(false);
    return button;
}

// Builds one model row of three non-editable, left-aligned cells in the order of the header
// labels: NAMEREG, NAMEUCH, NAZV; the model takes the items over when the row is appended.
QList<QStandardItem*> itemsOf(const SubmittedEntry& e)
{
    QList<QStandardItem*> items;
    for (const QString& text : {e.NAMEREG, e.NAMEUCH, e.NAZV}) {
        auto* item = new QStandardItem(text);
        item->setEditable(false);
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        items << item;
    }
    return items;
}

} // namespace

BrowseSubmittedWindow::BrowseSubmittedWindow(int year, int formCode, const QString& formName,
                                             std::vector<SubmittedEntry> entries, OpenReport openReport,
                                             PrintList printList, QWidget* parent)
    : QDialog(parent), m_entries(std::move(entries)), m_openReport(std::move(openReport)),
      m_printList(std::move(printList))
{
    setObjectName(QStringLiteral("P1$SCRL"));
    setWindowTitle(QStringLiteral("СПИСОК УЧРЕЖДЕНИЙ СДАВШИХ ОТЧЕТ"));
    buildWindow(year, formCode, formName);
    // Fill first, then select: setCurrentRow does nothing while there are no entries, so an empty
    // list is left with no current row.
    showEntries();
    setCurrentRow(0);
}

void BrowseSubmittedWindow::buildWindow(int year, int formCode, const QString& formName)
{
    // The model starts with zero rows; showEntries appends them.
    m_model = new QStandardItemModel(0, 3, this);
    m_model->setHorizontalHeaderLabels(
        {QStringLiteral("Регион"), QStringLiteral("Вид ЛПУ"), QStringLiteral("Учреждение")});
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("BROWSE:1"));
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setStyleSheet(QStringLiteral("QTableView::item { padding-left: 2px; }"));
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Widths follow the character counts, plus 8 pixels: with an average character width of 7
    // pixels the columns are 20*7+8 = 148, 148 and 50*7+8 = 358 pixels.
    const int charWidth = m_list->fontMetrics().averageCharWidth();
    for (int c = 0; c < 3; ++c)
        m_list->setColumnWidth(c, ColumnChars[c] * charWidth + 8);
    // The filter on the table turns Enter into openCurrent before the table handles the key itself
    // (see eventFilter).
    m_list->installEventFilter(this);
    connect(m_list, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // A double click that hits no line gives an invalid index and is ignored.
        if (index.isValid())
            openCurrent();
    });

    auto* formCodeLabel = namedLabel(QString::number(formCode), "LOCCODFORM", this);
    auto* yearLabel = namedLabel(QString::number(year), "LOCGLOBYEAR", this);
    auto* formNameLabel = namedLabel(formName.trimmed(), "LOCNAMEFORM", this);
    formNameLabel->setWordWrap(true);
    // The count text is written by showEntries, each time the lines change.
    m_count = namedLabel({}, "STRING3", this);
    auto* print = namedButton(QStringLiteral("Печать"), "PRNT1", this);
    auto* newForm = namedButton(QStringLiteral("ФОРМА"), "NEWFORM", this);
    connect(print, &QPushButton::clicked, this, &BrowseSubmittedWindow::printList);
    connect(newForm, &QPushButton::clicked, this, &BrowseSubmittedWindow::chooseNewForm);

    auto* top = new QHBoxLayout;
    top->addWidget(yearLabel);
    top->addWidget(formCodeLabel);
    top->addWidget(formNameLabel, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_count, 1);
    bottom->addWidget(print);
    bottom->addWidget(newForm);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);
    layout->addLayout(bottom);
    resize(820, 560);
}

void BrowseSubmittedWindow::showEntries()
{
    // Clears and refills the whole model so that it matches m_entries after a line is removed; the
    // count is the number of entries, e.g. "Всего отчетов: 12".
    m_model->removeRows(0, m_model->rowCount());
    for (const SubmittedEntry& e : m_entries)
        m_model->appendRow(itemsOf(e));
    m_count->setText(QStringLiteral("Всего отчетов: ") + QString::number(m_entries.size()));
}

int BrowseSubmittedWindow::currentRow() const
{
    const QModelIndex index = m_list->currentIndex();
    // -1 when there is no current index, as with an empty list.
    return index.isValid() ? index.row() : -1;
}

void BrowseSubmittedWindow::setCurrentRow(int row)
{
    // The clamp below needs at least one line; with none, its upper bound would be -1.
    if (m_entries.empty())
        return;
    // A row past the end lands on the last line: after the last of 5 lines (row 4) is removed, row
    // 4 becomes row 3.
    row = std::clamp(row, 0, int(m_entries.size()) - 1);
    m_list->setCurrentIndex(m_model->index(row, 0));
    m_list->scrollTo(m_model->index(row, 0));
}

void BrowseSubmittedWindow::openCurrent()
{
    const int row = currentRow();
    if (row < 0 || !m_openReport)
        return;
    const SubmittedEntry entry = m_entries[size_t(row)];
    // The callback runs the report entry over this window; false means the report was deleted
    // there, so its line goes and the model is rebuilt.
    const bool kept = m_openReport(entry, this);
    if (!kept) {
        m_entries.erase(m_entries.begin() + row);
        showEntries();
    }
    // The cursor goes back to the same position: the opened line, or after a removal the line that
    // moved into its place, or the new last line.
    setCurrentRow(row);
    m_list->setFocus();
}

void BrowseSubmittedWindow::printList()
{
    // Without a callback Print does nothing; the lines are passed as they stand, removals
    // included.
    if (m_printList)
        m_printList(m_entries);
}

void BrowseSubmittedWindow::chooseNewForm()
{
    // The flag is set before accept so that the caller, reading newFormRequested after the dialog
    // returns, can tell this close from the others.
    m_newForm = true;
    accept();
}

bool BrowseSubmittedWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses on the table are handled here; anything else, including keys on the
    // buttons, goes the default way.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            openCurrent();
            // Returning true consumes the key, so the table does not act on it as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace entry
