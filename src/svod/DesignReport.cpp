/*
 * Runs the report designer window. The user picks a form, year and table, and double-clicks grid
 * cells to mark them into the model's cell list. A breakdown, optional sub-totals and a saved cell
 * slice complete the choice. The filters and the directory are fixed when the window opens from
 * the hand-off. Each action changes the model and then calls refresh(), which rebuilds the labels,
 * button states, grid columns and cell list from the model. "Продолжить" computes on a worker
 * thread over a copy of the cells and hands the result to the result window. File errors in model
 * steps are reported through guarded() and leave the window open.
 */
#include "svod/DesignReport.h"

#include "platform/ErrorReporter.h"
#include "platform/FrameHost.h"
#include "platform/Messages.h"
#include "platform/WorkerRun.h"
#include "shell/SelectList.h"
#include "shell/SelectListTables.h"
#include "shell/ShowHelp.h"
#include "svod/DesignResult.h"
#include "svod/DesignSlices.h"
#include "svod/SelectRasresN.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

using shell::cutRight;

namespace svod {

namespace {

const QString Caption = QStringLiteral("Конструктор отчетов.");
// A grid column index minus this, plus one, gives the model's 1-based data column. Grid column 3
// is the model's column 1.
constexpr int DescriptiveColumns = 3; // row code, short name, sex/diagnosis text

// Entry b-1 labels the breakdown button whose id is b (1–5).
const char* const BreakdownTexts[] = {"по районам", "по ЛПУ", "вид ЛПУ", "город/село", "по юр.лицам"};
// The combo index of each text is taken as the SubTotals value in subTotals().
const char* const GruppaTexts[] = {"нет группир-ки", "по районам", "по видам ЛПУ", "по юр.лицам"};

QString cityVillageFilter(int flag)
{
    // Any flag other than city or village shows both.
    return flag == CityVillage::City      ? QStringLiteral("Город")
           : flag == CityVillage::Village ? QStringLiteral("Село")
                                          : QStringLiteral("Город+Село");
}

// The texts of the cell list's columns: the first eleven fields of a cell.
QString cellText(const QW& c, int column)
{
    switch (column) {
    case 0:
        return QString::number(c.NN);
    case 1:
        return QString::number(c.YEAR);
    case 2:
        return QString::number(c.FORMA);
    case 3:
        return QString::number(c.CODTABL);
    case 4:
        return QString::number(c.NUMBER);
    case 5:
        return c.CODSTR;
    case 6:
        return QString::number(c.UNICODSTR);
    case 7:
        return QString::number(c.CODGR);
    case 8:
        return c.NAMESTR;
    case 9:
        return c.POL;
    // Column 10 and any column beyond it show the column name.
    default:
        return c.NAMEGR;
    }
}

} // namespace

std::vector<ListColumn> designCellColumns()
{
    return {{QStringLiteral("N"), 4, Qt::AlignRight | Qt::AlignVCenter},
            {QStringLiteral("Год"), 5},
            {QStringLiteral("Форма"), 5},
            {QStringLiteral("Таблица"), 6},
            {QStringLiteral("Ncтроки"), 6},
            {QStringLiteral("КодСтроки"), 8},
            {QStringLiteral("УникодСтр"), 8},
            {QStringLiteral("Графы"), 5},
            {QStringLiteral("Строка"), 40, Qt::AlignLeft | Qt::AlignVCenter, true},
            {QStringLiteral("мкб"), 10},
            {QStringLiteral("Графа"), 30}};
}

QString designCellListText(const QW& cell, int column)
{
    return cellText(cell, column);
}

std::vector<std::pair<QString, QString>> designFilterList(const SwodHandOff& h)
{
    std::vector<std::pair<QString, QString>> list;
    // With a selection, the list holds one code/name pair per chosen institution and nothing else.
    if (!h.QSU.empty()) {
        for (const QSU& u : h.QSU)
            list.emplace_back(QString::number(u.CODUCH), u.NAME);
        return list;
    }
    // Without a selection, six rows alternate blanks with the region, the city/village flag and
    // the kinds text, in that order.
    list.emplace_back(QString(), QString());
    list.emplace_back(h.CodRegGroup == 0 ? QStringLiteral("Все регионы") : h.regionName, QString());
    list.emplace_back(QString(), QString());
    list.emplace_back(cityVillageFilter(h.cityVillage), QString());
    list.emplace_back(QString(), QString());
    list.emplace_back(h.kindsText, QString());
    return list;
}

void DesignReport(dict::Settings& settings, const SwodHandOff& handOff, QWidget* parent)
{
    DesignReportWindow w(settings, handOff, parent);
    platform::execModal(w);
}

DesignReportWindow::DesignReportWindow(dict::Settings& settings, const SwodHandOff& handOff, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_handOff(handOff)
{
    setWindowTitle(Caption);
    setObjectName(QStringLiteral("DesignReport"));
    // The directory is read first because the filters need it. The filters are computed once here
    // and reused by every compute().
    m_directory = readSwodDirectory(settings.programFolder);
    platform::Diagnostics diagnostics;
    m_filters = designFilters(handOff, m_directory, diagnostics);
    platform::showDiagnostics(diagnostics);
    m_filterList = designFilterList(handOff);
    m_forms = std::make_unique<DesignForms>(settings.programFolder);
    m_model = std::make_unique<DesignModel>(*m_forms, handOff.year, handOff.form, handOff.formName);
    // The pickers and the result display are held as callable members, so compute() and the slice
    // actions call through them.
    pickForm = [this] { return shell::SelectList(m_settings, m_model->year(), shell::ListType::Forms); };
    pickSlice = [this](QString& name, int& number) { return SelectRasresN(m_settings, name, number, this); };
    showResult = [this](DesignComputed& result, DesignCells& cells) {
        DesignResultContext c;
        c.formName = m_model->formName();
        c.title = m_handOff.title;
        c.breakdown = breakdown();
        c.subTotals = subTotals();
        return ShowDesignReport(m_settings, result, cells, c, this);
    };
    // build() must run before setBreakdown(), which checks a button of the group build() creates
    // and shows or hides the sub-total combo.
    build();
    setBreakdown(startBreakdown(handOff, m_filters));
    // A file error while loading the tables is reported, and the window still opens with whatever
    // the model holds.
    guarded([this] { m_model->loadTables(); });
    refresh();
    resize(1200, 820);
}

DesignReportWindow::~DesignReportWindow() = default;

QPushButton* DesignReportWindow::addButton(const QString& text, const QString& useName,
                                           void (DesignReportWindow::*slot)())
{
    QPushButton* b = namedButton(text, useName, this);
    // A null slot leaves the button unconnected, for callers that connect a lambda themselves.
    if (slot)
        connect(b, &QPushButton::clicked, this, slot);
    // Buttons are kept by their use name so refresh() and buildTop() can enable or connect them
    // later.
    m_buttons.insert(useName, b);
    return b;
}

QString DesignReportWindow::label(const QString& useName) const
{
    const QLabel* l = m_labels.value(useName);
    // An unknown use name gives an empty text.
    return l ? l->text() : QString();
}

QRadioButton* DesignReportWindow::breakdownButton(Breakdown b) const
{
    return qobject_cast<QRadioButton*>(m_breakdowns->button(int(b)));
}

Breakdown DesignReportWindow::breakdown() const
{
    return Breakdown(m_breakdowns->checkedId());
}

SubTotals DesignReportWindow::subTotals() const
{
    // Breakdowns 1 and 3 never have sub-totals, whatever the combo shows. This matches
    // showGruppa() hiding the combo for them.
    if (breakdown() == Breakdown::Districts || breakdown() == Breakdown::Kinds)
        return SubTotals::None;
    return SubTotals(m_gruppa->currentIndex());
}

void DesignReportWindow::setBreakdown(Breakdown b)
{
    breakdownButton(b)->setChecked(true);
    showGruppa();
}

void DesignReportWindow::showGruppa()
{
    const bool shown = breakdown() != Breakdown::Districts && breakdown() != Breakdown::Kinds;
    m_gruppa->setVisible(shown);
    m_labels.value(QStringLiteral("GRUPPA"))->setVisible(shown);
}

QWidget* DesignReportWindow::buildTop()
{
    auto* top = new QWidget(this);
    auto* layout = new QHBoxLayout(top);
    layout->setContentsMargins(0, 0, 0, 0);

    // The selection flag is captured in the data lambda below, so the column layout is fixed for
    // the window's life.
    const bool selection = !m_handOff.QSU.empty();
    std::vector<ListColumn> filterColumns;
    if (selection)
        filterColumns = {
            {QStringLiteral("Код"), 7},
            {QStringLiteral("Выборка ") + QString::number(m_handOff.QSU.size()) + QStringLiteral("ЛПУ "), 30,
             Qt::AlignLeft | Qt::AlignVCenter, true}};
    else
        filterColumns = {{QStringLiteral("Фильтр отчета"), 30, Qt::AlignLeft | Qt::AlignVCenter, true}};
    auto* filterRows = new RowsModel(
        filterColumns, [this] { return int(m_filterList.size()); },
        [this, selection](int row, int column) {
            const auto& e = m_filterList[std::size_t(row)];
            // With a selection, column 1 shows the institution name and column 0 the code. Without
            // one, the single column shows the first text.
            return selection && column == 1 ? e.second : e.first;
        },
        this);
    QTableView* filters = makeList(filterRows, QStringLiteral("LIST_QPARAM"), top);
    filters->setMaximumWidth(340);
    filters->setMaximumHeight(150);
    layout->addWidget(filters);

    auto* controls = new QGridLayout;
    auto* formLabel = namedLabel(QString(), QStringLiteral("FORM"), top);
    formLabel->setStyleSheet(QStringLiteral("font-weight: bold"));
    formLabel->setWordWrap(true);
    m_labels.insert(QStringLiteral("FORM"), formLabel);
    controls->addWidget(new QLabel(QStringLiteral("Форма:"), top), 0, 0);
    controls->addWidget(formLabel, 0, 1, 1, 4);
    controls->addWidget(addButton(QStringLiteral("Выбор отчетной  формы"), QStringLiteral("NEWFORM"),
                                  &DesignReportWindow::chooseForm),
                        0, 5);

    m_year = new QLineEdit(top);
    m_year->setObjectName(QStringLiteral("LOCYEAR"));
    // The validator keeps the year within 0–9999. chooseYear() runs when editing finishes.
    m_year->setValidator(new QIntValidator(0, 9999, m_year));
    m_year->setMaximumWidth(m_year->fontMetrics().averageCharWidth() * 8);
    connect(m_year, &QLineEdit::editingFinished, this, &DesignReportWindow::chooseYear);
    controls->addWidget(new QLabel(QStringLiteral("Год:"), top), 1, 0);
    controls->addWidget(m_year, 1, 1);
    auto* tableLabel = namedLabel(QString(), QStringLiteral("TEXT1"), top);
    m_labels.insert(QStringLiteral("TEXT1"), tableLabel);
    tableLabel->setWordWrap(true);
    controls->addWidget(tableLabel, 1, 2, 1, 4);
    auto* tables = new QHBoxLayout;
    tables->addWidget(addButton(QStringLiteral("Выбор таблицы"), QStringLiteral("NEWTABL"),
                                &DesignReportWindow::chooseTable));
    tables->addWidget(addButton(QStringLiteral("Предыдущая таблица"), QStringLiteral("UPTABL"), nullptr));
    tables->addWidget(addButton(QStringLiteral("Следующая таблица"), QStringLiteral("DNTABL"), nullptr));
    // Previous and next step through the model's table index. refresh() disables each button at
    // the ends of the list.
    connect(m_buttons.value(QStringLiteral("UPTABL")), &QPushButton::clicked, this, [this] {
        guarded([this] { m_model->gotoTable(m_model->currentTable() - 1); });
        refresh();
    });
    connect(m_buttons.value(QStringLiteral("DNTABL")), &QPushButton::clicked, this, [this] {
        guarded([this] { m_model->gotoTable(m_model->currentTable() + 1); });
        refresh();
    });
    tables->addStretch();
    controls->addLayout(tables, 2, 0, 1, 6);

    auto* marks = new QHBoxLayout;
    marks->addWidget(new QLabel(QStringLiteral("Отметка:"), top));
    m_modes = new QButtonGroup(this);
    for (const auto& [text, mode] : {std::pair{"Ячейка", MarkMode::Cell}, std::pair{"Строка", MarkMode::Row},
                                     std::pair{"Графа", MarkMode::Column}}) {
        auto* r = new QRadioButton(QString::fromUtf8(text), top);
        m_modes->addButton(r, int(mode));
        marks->addWidget(r);
    }
    // Checking the button in code does not emit idClicked, so the model's mark mode is not set by
    // this line.
    m_modes->button(int(MarkMode::Cell))->setChecked(true);
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int id) { m_model->setMarkMode(MarkMode(id)); });
    marks->addSpacing(20);
    m_search = new QLineEdit(top);
    m_search->setObjectName(QStringLiteral("POISKSTR"));
    m_search->setMaxLength(50);
    marks->addWidget(m_search, 1);
    marks->addWidget(
        addButton(QStringLiteral("Найти"), QStringLiteral("POISK_STR"), &DesignReportWindow::findRow));
    controls->addLayout(marks, 3, 0, 1, 6);

    auto* title = namedLabel(m_handOff.title, QStringLiteral("LOCNAME"), top);
    title->setWordWrap(true);
    m_labels.insert(QStringLiteral("LOCNAME"), title);
    controls->addWidget(title, 4, 0, 1, 6);
    controls->setColumnStretch(4, 1);
    layout->addLayout(controls, 1);
    return top;
}

QWidget* DesignReportWindow::buildOptions()
{
    auto* box = new QWidget(this);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* breakdowns = new QGroupBox(QStringLiteral("Разрез"), box);
    auto* bl = new QVBoxLayout(breakdowns);
    m_breakdowns = new QButtonGroup(this);
    for (int b = 1; b <= 5; ++b) {
        auto* r = new QRadioButton(QString::fromUtf8(BreakdownTexts[b - 1]), breakdowns);
        m_breakdowns->addButton(r, b);
        bl->addWidget(r);
    }
    // A district of its own has no breakdown by districts.
    breakdownButton(Breakdown::Districts)->setVisible(m_handOff.CodRegGroup <= 0);
    connect(m_breakdowns, &QButtonGroup::idClicked, this, [this] { showGruppa(); });
    layout->addWidget(breakdowns);

    auto* right = new QGridLayout;
    auto* gruppaLabel = namedLabel(QStringLiteral("Подитоги:"), QStringLiteral("GRUPPA"), box);
    m_labels.insert(QStringLiteral("GRUPPA"), gruppaLabel);
    m_gruppa = new QComboBox(box);
    m_gruppa->setObjectName(QStringLiteral("GRUPPA"));
    for (const char* t : GruppaTexts)
        m_gruppa->addItem(QString::fromUtf8(t));
    right->addWidget(gruppaLabel, 0, 0);
    right->addWidget(m_gruppa, 0, 1);

    auto* series = new QGroupBox(QStringLiteral("Динамический ряд"), box);
    auto* sl = new QHBoxLayout(series);
    sl->addWidget(new QLabel(QStringLiteral("Год"), series));
    m_year1 = new QSpinBox(series);
    m_year1->setObjectName(QStringLiteral("YEAR1"));
    m_year1->setRange(1900, 9999);
    // The series year can be 1900–9999.
    m_year1->setValue(DefaultSeriesYear);
    sl->addWidget(m_year1);
    sl->addWidget(addButton(QStringLiteral("Построить ряд"), QStringLiteral("DINRJD"),
                            &DesignReportWindow::buildSeries));
    right->addWidget(series, 1, 0, 1, 2);

    auto* slice = namedLabel(QString(), QStringLiteral("SLICE"), box);
    m_labels.insert(QStringLiteral("SLICE"), slice);
    right->addWidget(slice, 2, 0, 1, 2);
    layout->addLayout(right);
    layout->addStretch();

    auto* buttons = new QGridLayout;
    QPushButton* ok =
        addButton(QStringLiteral("Продолжить"), QStringLiteral("OK"), &DesignReportWindow::compute);
    ok->setStyleSheet(QStringLiteral("font-weight: bold"));
    buttons->addWidget(ok, 0, 0);
    buttons->addWidget(
        addButton(QStringLiteral("Сброс выборки"), QStringLiteral("SBROS"), &DesignReportWindow::resetCells),
        0, 1);
    buttons->addWidget(
        addButton(QStringLiteral("Загрузить разрез"), QStringLiteral("RASR"), &DesignReportWindow::loadSlice),
        1, 0);
    buttons->addWidget(addButton(QStringLiteral("Сохранить набор "), QStringLiteral("PUTRASRES"),
                                 &DesignReportWindow::saveSlice),
                       1, 1);
    QPushButton* help = addButton(QStringLiteral("Help"), QStringLiteral("HELP1"), nullptr);
    connect(help, &QPushButton::clicked, this, [this] { shell::ShowHelp(m_settings, 3, 0, this); });
    buttons->addWidget(help, 2, 1);
    layout->addLayout(buttons);
    return box;
}

void DesignReportWindow::build()
{
    // Columns 0–2 are the row code, name and sex/diagnosis text. Every further column shows "O"
    // where the model marks that cell.
    m_gridRows = new RowsModel(
        {}, [this] { return int(m_model->grid().size()); },
        [this](int row, int column) -> QString {
            const DesignGridRow& r = m_model->grid()[std::size_t(row)];
            switch (column) {
            case 0:
                return r.CODSTR;
            case 1:
                return r.S;
            case 2:
                return r.POL;
            default:
                return m_model->marked(row, column - DescriptiveColumns + 1) ? QStringLiteral("O")
                                                                             : QString();
            }
        },
        this);
    m_grid = makeList(m_gridRows, QStringLiteral("BROWSE"), this);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    // Double-clicking a grid cell marks or unmarks it through the model's current mark mode.
    connect(m_grid, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { toggleAt(i.row(), i.column()); });

    m_cellRows = new RowsModel(
        designCellColumns(), [this] { return int(m_model->cells().size()); },
        [this](int row, int column) { return cellText(m_model->cells()[std::size_t(row)], column); }, this);
    m_cells = makeList(m_cellRows, QStringLiteral("LIST2"), this);
    m_cells->setMaximumHeight(220);
    // Double-clicking a cell or a header sorts the cell list by that column. The model takes the
    // column 1-based.
    connect(m_cells, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { sortAt(i.column()); });
    connect(m_cells->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            &DesignReportWindow::sortAt);

    auto* count = namedLabel(QString(), QStringLiteral("KOLQW"), this);
    m_labels.insert(QStringLiteral("KOLQW"), count);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildTop());
    layout->addWidget(m_grid, 3);
    auto* cellsHead = new QHBoxLayout;
    cellsHead->addWidget(new QLabel(QStringLiteral("Выбранные ячейки:"), this));
    cellsHead->addWidget(count);
    cellsHead->addStretch();
    layout->addLayout(cellsHead);
    layout->addWidget(m_cells, 1);
    layout->addWidget(buildOptions());
}

bool DesignReportWindow::guarded(const std::function<void()>& step)
{
    // Only file errors are caught, reported and turned into false. Any other exception goes on to
    // the caller.
    try {
        step();
        return true;
    } catch (const platform::FileError& e) {
        platform::reportFileError(e);
    }
    return false;
}

void DesignReportWindow::refreshGrid()
{
    // The grid's columns are rebuilt on every refresh, because a table change changes the model's
    // data columns.
    std::vector<ListColumn> columns{{QStringLiteral("Nстроки"), 8},
                                    {QStringLiteral("Название"), 40, Qt::AlignLeft | Qt::AlignVCenter},
                                    {QString(), 8}};
    for (const DesignColumn& c : m_model->columns())
        columns.push_back({c.header, 8, Qt::AlignCenter});
    m_gridRows->setColumns(std::move(columns));
    const int current = currentRow(m_grid);
    resetList(m_grid);
    applyWidths(m_grid);
    m_grid->horizontalHeader()->setStretchLastSection(false);
    // The selected row is restored only while it still exists in the new grid.
    if (current >= 0 && current < int(m_model->grid().size()))
        selectRow(m_grid, current);
}

void DesignReportWindow::refresh()
{
    m_labels.value(QStringLiteral("FORM"))
        ->setText(QString::number(m_model->form()) + QLatin1Char(' ') + cutRight(m_model->formName()));
    m_year->setText(QString::number(m_model->year()));
    m_labels.value(QStringLiteral("TEXT1"))->setText(m_model->tableText());
    m_labels.value(QStringLiteral("KOLQW"))->setText(QString::number(m_model->cells().size()));
    m_labels.value(QStringLiteral("SLICE"))
        ->setText(m_model->sliceNumber()
                      ? QStringLiteral("Разрез № ") + QString::number(m_model->sliceNumber())
                      : QString());
    const int t = m_model->currentTable();
    // Previous needs a table before the current one. Next needs a valid current table that is not
    // the last, so -1 disables both.
    m_buttons.value(QStringLiteral("UPTABL"))->setEnabled(t > 0);
    m_buttons.value(QStringLiteral("DNTABL"))->setEnabled(t >= 0 && t + 1 < int(m_model->tables().size()));
    m_buttons.value(QStringLiteral("DINRJD"))->setEnabled(m_model->seriesEnabled());
    refreshGrid();
    // Widths are reapplied only when reset() returns true. Otherwise only the view is repainted.
    const bool more = m_cellRows->reset();
    if (more)
        applyWidths(m_cells);
    else
        m_cells->viewport()->update();
    if (!m_model->cells().empty())
        m_cells->scrollToBottom();
}

void DesignReportWindow::toggleAt(int row, int gridColumn)
{
    // When the model refuses the toggle, the window beeps and refreshes nothing.
    if (!m_model->toggle(row, gridColumn - DescriptiveColumns + 1)) {
        QApplication::beep();
        return;
    }
    refresh();
    // After the refresh, the last cell is selected and the grid position restored, since resetting
    // the grid loses its current index.
    if (!m_model->cells().empty())
        selectRow(m_cells, int(m_model->cells().size()) - 1);
    m_grid->setCurrentIndex(m_gridRows->index(row, gridColumn));
}

void DesignReportWindow::sortAt(int column)
{
    m_model->sortCells(column + 1);
    refresh();
}

void DesignReportWindow::chooseYear()
{
    const int year = m_year->text().toInt();
    if (year != m_model->year()) {
        bool changed = false;
        guarded([&] { changed = m_model->setYear(year); });
        // When the year is not accepted or reading it fails, the field goes back to the model's
        // year.
        if (!changed)
            m_year->setText(QString::number(m_model->year()));
    }
    refresh();
}

void DesignReportWindow::chooseForm()
{
    const shell::Pick p = pickForm();
    // Nothing happens when the pick is cancelled or picks the form already shown.
    if (!p.picked || p.code == m_model->form())
        return;
    guarded([&] { m_model->setForm(p.code, p.name); });
    refresh();
}

void DesignReportWindow::chooseTable()
{
    QDialog d(this);
    d.setWindowTitle(QStringLiteral("Выбор таблицы"));
    auto* list = new QListWidget(&d);
    for (const dict::QST& t : m_model->tables())
        list->addItem(QString::number(int(t.CODTABL.toScaled(0))) + QLatin1Char(' ') + cutRight(t.NAME));
    // With no current table (-1), the first entry is preselected.
    list->setCurrentRow(std::max(m_model->currentTable(), 0));
    auto* l = new QVBoxLayout(&d);
    l->addWidget(list);
    connect(list, &QListWidget::itemActivated, &d, &QDialog::accept);
    d.resize(560, 360);
    if (platform::execModal(d) != QDialog::Accepted)
        return;
    // The table is changed only on accept, using the row current at that moment.
    guarded([&] { m_model->gotoTable(list->currentRow()); });
    refresh();
}

void DesignReportWindow::findRow()
{
    // The search starts from the grid's current row, or from 0 when none is selected. A result
    // below 0 leaves the selection as it is.
    const int row = m_model->findRow(std::max(currentRow(m_grid), 0), m_search->text());
    if (row >= 0)
        selectRow(m_grid, row);
}

void DesignReportWindow::buildSeries()
{
    int year1 = m_year1->value();
    m_model->buildDynamicSeries(year1);
    m_year1->setValue(year1);
    refresh();
}

void DesignReportWindow::resetCells()
{
    m_model->clearCells();
    refresh();
}

void DesignReportWindow::loadSlice()
{
    QString name;
    int number = 1;
    // A cancelled pick or slice number 0 clears the slice number.
    if (!pickSlice(name, number) || number == 0) {
        m_model->setSliceNumber(0);
        refresh();
        return;
    }
    guarded([&] { m_model->loadSlice(readRasres(m_settings.programFolder, number), number); });
    m_labels.value(QStringLiteral("SLICE"))->setText(name);
    // refresh() shows only "Разрез № n", so the slice name is added to the label after it.
    refresh();
    m_labels.value(QStringLiteral("SLICE"))
        ->setText(QStringLiteral("Разрез № ") + QString::number(number) + QStringLiteral(": ") +
                  cutRight(name));
}

void DesignReportWindow::saveSlice()
{
    QString name;
    int number = m_model->sliceNumber();
    // An already loaded or saved slice is overwritten without asking. A number is picked only when
    // there is none.
    if (number == 0 && (!pickSlice(name, number) || number == 0))
        return;
    if (guarded([&] { SaveRasres(m_settings.programFolder, number, m_model->cells()); }))
        m_model->setSliceNumber(number);
    refresh();
    if (!name.isEmpty())
        m_labels.value(QStringLiteral("SLICE"))
            ->setText(QStringLiteral("Разрез № ") + QString::number(number) + QStringLiteral(": ") +
                      cutRight(name));
}

void DesignReportWindow::compute()
{
    if (m_model->cells().empty()) {
        platform::message(QStringLiteral("Нет отмеченных ячеек."));
        return;
    }
    // The computation numbers the cells it gets, so it works on a copy. The model renumbers its
    // own cells afterwards.
    DesignCells cells = m_model->cells();
    DesignComputed result;
    platform::Diagnostics diagnostics;
    platform::Progress progress;
    const Breakdown b = breakdown();
    const SubTotals s = subTotals();
    bool done = false;
    try {
        platform::runOnWorker(progress, Caption, this, [&] {
            // The file source is created and destroyed inside the worker run, so it lives only as
            // long as the computation.
            const auto source = designFileSource(m_settings.programFolder, diagnostics);
            result =
                ComputeDesignReport(cells, b, s, m_filters, m_directory, *source, diagnostics, &progress);
        });
        // A run stopped by the user counts as not done, and no result is shown.
        done = !result.cancelled;
    } catch (const platform::FileError& e) {
        platform::reportFileError(e);
    } catch (const platform::DecimalOverflow&) {
        platform::message(QStringLiteral("Сумма вне диапазона: отчет не построен."), Caption,
                          platform::Icon::Warning);
    }
    // Diagnostics are shown in every case, including after a caught error or a cancel.
    platform::showDiagnostics(diagnostics);
    m_model->renumber();
    refresh();
    if (!done)
        return;
    // When the result window returns false, the designer closes as accepted.
    if (!showResult(result, cells))
        accept();
}

} // namespace svod
