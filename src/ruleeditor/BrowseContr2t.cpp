/*
 * A browse window over a Contr2t rule file: a table model holds every rule read from the file, and
 * the widget shows them with a locator field, buttons and toolbar handling. Each refresh replaces
 * the whole model and keeps the selection on the same record number when it is still there, else
 * on the old row. View, insert, change and delete all go through openForm, which allows one
 * UpdateContr2t form at a time and disables the body while it is open. When the form finishes, the
 * list is refreshed and moves to the written record. The file is opened in the constructor and
 * closed in closeEvent.
 */
#include "ruleeditor/BrowseContr2t.h"

#include "platform/ErrorReporter.h"
#include "ruleeditor/UpdateContr2t.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace zorv {

namespace {

// Column order of the table; ColumnCount is their number, and every column before Mf holds a
// number, which drives the alignment in data and headerData.
enum Column { Unicod, Codform, Codtabl, Codgr, Snak, Mf, Text, ColumnCount };

} // namespace

// A full reset rather than row inserts, so views drop every index they held into the old rule
// vector.
void Contr2tModel::setRules(std::vector<StoredRule> rules)
{
    beginResetModel();
    m_rules = std::move(rules);
    endResetModel();
}

int Contr2tModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_rules.size());
}

int Contr2tModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant Contr2tModel::data(const QModelIndex& index, int role) const
{
    // Guards against an index that outlives a reset with fewer rules.
    if (!index.isValid() || index.row() >= int(m_rules.size()))
        return {};
    const dict::Contr2t& r = m_rules[size_t(index.row())].rule;
    // Numeric columns (Unicod up to Snak) are right-aligned; MF and TEXT are left-aligned.
    if (role == Qt::TextAlignmentRole)
        return int((index.column() < Mf ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Unicod:
        return QString::number(r.UNICOD);
    case Codform:
        return QString::number(r.CODFORM);
    case Codtabl:
        return r.CODTABL.toPlain();
    case Codgr:
        return QString::number(r.CODGR);
    case Snak:
        return QString::number(r.SNAK);
    case Mf:
        return r.MF;
    case Text:
        return r.TEXT;
    }
    return {};
}

QVariant Contr2tModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(section < Mf ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
    if (role != Qt::DisplayRole)
        return {};
    // Order must match the Column enum; the Snak header lists the comparison codes 1 to 5.
    static const char* headers[] = {
        "unicod", "номер формы", "cod Tabl", "cod", "Знак :1=, 2>, 3>=, 4<, 5<=", "MF", "TEXT"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(headers[section]) : QVariant();
}

// Linear search by record number; -1 when the record is gone, which lets refresh fall back to the
// old row.
int Contr2tModel::rowOf(std::int64_t recno) const
{
    for (size_t i = 0; i < m_rules.size(); ++i)
        if (m_rules[i].recno == recno)
            return int(i);
    return -1;
}

// Binary search that needs m_rules sorted by UNICOD ascending, giving the first row with UNICOD >=
// unicod. With UNICODs 10, 20, 30, locating 15 gives row 1, and locating 40 gives row 2, the last
// row. An empty list gives -1, which setCurrentRow ignores.
int Contr2tModel::locate(int unicod) const
{
    const auto it = std::lower_bound(m_rules.begin(), m_rules.end(), unicod,
                                     [](const StoredRule& r, int v) { return r.rule.UNICOD < v; });
    if (it == m_rules.end())
        return int(m_rules.size()) - 1;
    return int(it - m_rules.begin());
}

BrowseContr2t::BrowseContr2t(const QString& path, OpenChild openChild, QWidget* parent)
    : QWidget(parent), m_file(path), m_path(path), m_openChild(std::move(openChild)), m_model(this)
{
    setObjectName(QStringLiteral("BrowseContr2t"));
    setWindowTitle(QStringLiteral("Browse the Contr2t file"));
    setStatusTip(QStringLiteral("Browsing the Contr2t file"));
    // build must come first, because refresh and setCurrentRow use m_list and the buttons.
    build();
    m_file.open();
    refresh();
    // Starts on the first rule when the file has any.
    if (m_model.rowCount() > 0)
        setCurrentRow(0);
}

BrowseContr2t::~BrowseContr2t() = default;

void BrowseContr2t::build()
{
    m_body = new QWidget;
    auto* tabs = new QTabBar;
    tabs->addTab(QStringLiteral("&1) KeyUnicod"));
    tabs->setObjectName(QStringLiteral("?TAB:2"));

    m_locator = new QLineEdit;
    m_locator->setObjectName(QStringLiteral("locator"));
    // Accepts only integer text, with an optional sign.
    m_locator->setValidator(new QIntValidator(m_locator));
    // Room for about 16 digits plus padding.
    m_locator->setMaximumWidth(m_locator->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 16 + 12);
    connect(m_locator, &QLineEdit::textEdited, this, &BrowseContr2t::locate);
    auto* locatorLabel = new QLabel(QStringLiteral("unicod:"));
    locatorLabel->setBuddy(m_locator);

    m_list = new QTableView;
    m_list->setObjectName(QStringLiteral("?BROWSE:1"));
    m_list->setModel(&m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 6);
    m_list->horizontalHeader()->setStretchLastSection(true);
    // Lets eventFilter turn digits and editing keys typed on the list into locator input and form
    // requests.
    m_list->installEventFilter(this);
    const int digit = m_list->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // Widths in digit widths for the first six columns; TEXT takes the rest as the stretching last
    // section.
    const int widths[] = {16, 12, 9, 8, 26, 20};
    // Each column as wide as its picture, and never narrower than its (bold) header.
    QFont bold = m_list->horizontalHeader()->font();
    bold.setBold(true);
    const QFontMetrics header(bold);
    // For example, with an 8-pixel digit the Snak column is max(208, bold header width + 16).
    for (int c = 0; c < 6; ++c)
        m_list->setColumnWidth(
            c, std::max(digit * widths[c],
                        header.horizontalAdvance(
                            m_model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) +
                            16));
    connect(m_list, &QTableView::doubleClicked, this, [this] { openForm(Request::Change); });
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { updateButtons(); });

    auto button = [](const QString& text, const QString& tip, const QString& name) {
        auto* b = new QPushButton(text);
        b->setToolTip(tip);
        b->setObjectName(name);
        return b;
    };
    m_view = button(QStringLiteral("&View"), QStringLiteral("View Record"), QStringLiteral("?VIEW:2"));
    auto* insert =
        button(QStringLiteral("&Insert"), QStringLiteral("Insert a Record"), QStringLiteral("?INSERT:3"));
    m_change =
        button(QStringLiteral("&Change"), QStringLiteral("Change the Record"), QStringLiteral("?CHANGE:3"));
    m_delete =
        button(QStringLiteral("&Delete"), QStringLiteral("Delete the Record"), QStringLiteral("?DELETE:3"));
    auto* closeButton =
        button(QStringLiteral("&Close"), QStringLiteral("Close Window"), QStringLiteral("?CLOSE"));
    auto* help = button(QStringLiteral("&Help"), QStringLiteral("See Help Window"), QStringLiteral("?HELP"));
    help->setEnabled(false); // no help file is set
    connect(m_view, &QPushButton::clicked, this, [this] { openForm(Request::View); });
    connect(insert, &QPushButton::clicked, this, [this] { openForm(Request::Insert); });
    connect(m_change, &QPushButton::clicked, this, [this] { openForm(Request::Change); });
    connect(m_delete, &QPushButton::clicked, this, [this] { openForm(Request::Delete); });
    connect(closeButton, &QPushButton::clicked, this, [this] { closeChild(this); });

    auto* top = new QHBoxLayout;
    top->addWidget(tabs);
    top->addStretch();
    top->addWidget(locatorLabel);
    top->addWidget(m_locator);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_view, insert, m_change, m_delete})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    buttons->addWidget(help);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->addLayout(top);
    body->addWidget(m_list, 1);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_body);
    // Starts about 110 digits wide and 24 text lines tall.
    resize(digit * 110, m_list->fontMetrics().height() * 24);
}

// A copy of the rule on the current row, or nullopt when no row is current.
std::optional<StoredRule> BrowseContr2t::current() const
{
    const int row = currentRow();
    if (row < 0 || row >= m_model.rowCount())
        return std::nullopt;
    return m_model.rules()[size_t(row)];
}

int BrowseContr2t::currentRow() const
{
    const QModelIndex i = m_list->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void BrowseContr2t::setCurrentRow(int row)
{
    if (m_model.rowCount() == 0)
        return;
    // Clamping makes paging past either end land on the first or last row: with 30 rows, row 25
    // plus a page of 10 goes to row 29.
    row = std::clamp(row, 0, m_model.rowCount() - 1);
    const QModelIndex i = m_model.index(row, 0);
    m_list->setCurrentIndex(i);
    // Selects the whole row so the highlight matches the current index.
    m_list->selectionModel()->select(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_list->scrollTo(i);
}

void BrowseContr2t::refresh(std::int64_t recno)
{
    // Read before the reset, which invalidates the current index.
    const int row = currentRow();
    // A recno of 0 means follow the record that is selected now.
    if (recno == 0) {
        if (const auto c = current())
            recno = c->recno;
    }
    std::vector<StoredRule> rules;
    try {
        if (m_file.isOpen())
            rules = m_file.readAll();
    } catch (const platform::FileError& e) {
        // On a read error the list is shown empty after the report; a closed file also leaves it
        // empty.
        platform::reportFileError(e);
    }
    m_model.setRules(std::move(rules));
    const int found = m_model.rowOf(recno);
    setCurrentRow(found >= 0 ? found : row);
    updateButtons();
}

void BrowseContr2t::updateButtons()
{
    // View, Change and Delete need a current record; Insert stays enabled.
    const bool any = currentRow() >= 0;
    m_view->setEnabled(any);
    m_change->setEnabled(any);
    m_delete->setEnabled(any);
}

UpdateContr2t* BrowseContr2t::openForm(Request request)
{
    // Only one form at a time; later requests are ignored while one is open.
    if (m_form)
        return nullptr;
    const std::optional<StoredRule> opened = request == Request::Insert ? std::nullopt : current();
    // Every request but Insert needs a selected record.
    if (request != Request::Insert && !opened)
        return nullptr;
    // The form starts from the stored record as it is now, not as the list last read it.
    std::optional<StoredRule> fresh = opened;
    if (opened) {
        try {
            fresh = m_file.read(opened->recno);
        } catch (const platform::FileError& e) {
            platform::reportFileError(e);
            return nullptr;
        }
        // The record was removed from the file since the last read, so the list is reread instead
        // of opening a form.
        if (!fresh) {
            refresh();
            return nullptr;
        }
    }
    // m_history carries the last inserted or changed record into the new form.
    m_form = new UpdateContr2t(m_path, request, fresh, m_history);
    connect(m_form, &UpdateContr2t::finished, this, &BrowseContr2t::formFinished);
    // Stops navigation and a second request through the body while the form is open.
    m_body->setEnabled(false);
    // A host callback can embed the form; without one it opens as its own window.
    if (m_openChild)
        m_openChild(m_form, QStringLiteral("UpdateContr2t"), this);
    else
        m_form->show();
    return m_form;
}

void BrowseContr2t::formFinished(bool completed)
{
    UpdateContr2t* form = m_form;
    std::int64_t recno = 0;
    if (form && completed) {
        // Only a completed insert or change updates m_history and names a record to select. A
        // view, a delete or a cancel refreshes with 0, so the list keeps the current record or,
        // after a delete, the old row clamped.
        if (form->request() == Request::Insert || form->request() == Request::Change) {
            m_history = form->record();
            recno = form->writtenRecno();
        }
    }
    m_form = nullptr;
    m_body->setEnabled(true);
    refresh(recno);
    m_list->setFocus();
}

void BrowseContr2t::locate(const QString& text)
{
    bool ok = false;
    // Text that is no integer yet, such as "-" or empty, leaves the selection where it is.
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        setCurrentRow(m_model.locate(v));
}

int BrowseContr2t::pageRows() const
{
    // max(1, ...) keeps the division safe before rows have a height.
    const int rowHeight = std::max(1, m_list->verticalHeader()->defaultSectionSize());
    // One row less than fits, so a page move keeps one row of context: a 240-pixel viewport with
    // 24-pixel rows gives 9.
    return std::max(1, m_list->viewport()->height() / rowHeight - 1);
}

bool BrowseContr2t::handles(ToolButton button) const
{
    // While a form is open the toolbar reaches the form, not this browse.
    if (m_form)
        return false;
    switch (button) {
    case ToolButton::Select:
    case ToolButton::History:
    case ToolButton::Help:
        return false;
    case ToolButton::Insert:
    case ToolButton::Locate:
        return true;
    default:
        // Navigation, Change and Delete need at least one row.
        return m_model.rowCount() > 0;
    }
}

void BrowseContr2t::press(ToolButton button)
{
    if (!handles(button))
        return;
    // With no current row, moves count from the first row.
    const int row = std::max(0, currentRow());
    switch (button) {
    case ToolButton::First:
        setCurrentRow(0);
        break;
    case ToolButton::PriorPage:
        setCurrentRow(row - pageRows());
        break;
    case ToolButton::PriorRecord:
        setCurrentRow(row - 1);
        break;
    case ToolButton::Locate:
        m_locator->setFocus();
        m_locator->selectAll();
        break;
    case ToolButton::NextRecord:
        setCurrentRow(row + 1);
        break;
    case ToolButton::NextPage:
        setCurrentRow(row + pageRows());
        break;
    case ToolButton::Last:
        setCurrentRow(m_model.rowCount() - 1);
        break;
    case ToolButton::Insert:
        openForm(Request::Insert);
        break;
    case ToolButton::Change:
        openForm(Request::Change);
        break;
    case ToolButton::Delete:
        openForm(Request::Delete);
        break;
    default:
        break;
    }
}

bool BrowseContr2t::eventFilter(QObject* watched, QEvent* event)
{
    // Digits typed on the list go to the locator, as a browse's locator takes them.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString t = key->text();
        // A digit or minus sign starts new locator text, replacing the old, and seeks at once.
        if (t.size() == 1 && (t.at(0).isDigit() || t.at(0) == QLatin1Char('-'))) {
            m_locator->setFocus();
            m_locator->setText(t);
            locate(t);
            return true;
        }
        // Return or Enter on the list opens the current record for change, like a double click.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            openForm(Request::Change);
            return true;
        }
        if (key->key() == Qt::Key_Insert) {
            openForm(Request::Insert);
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            openForm(Request::Delete);
            return true;
        }
    }
    // Every other event goes on to the list unchanged.
    return QWidget::eventFilter(watched, event);
}

void BrowseContr2t::closeEvent(QCloseEvent* event)
{
    // The form belongs to its browse: it goes with it, unsaved.
    if (m_form)
        closeChild(m_form);
    // The file is closed after the form, so the form is gone before the file it came from is
    // closed.
    m_file.close();
    event->accept();
}

} // namespace zorv
