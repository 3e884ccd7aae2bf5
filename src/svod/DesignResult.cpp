/*
 * Shows the table that the report designer computed for one form and breakdown, and lets the user
 * sort, mark, rank, print or export it to Excel. ShowDesignReport wraps the caller's
 * DesignComputed and DesignCells in a DesignResultWindow, runs it modally and reports whether the
 * user asked to go back to the designer. The window works on the caller's rows in place: sorting,
 * marking and keeping marked rows change m_result.rows, and refresh rebuilds the column set after
 * each such step. A sparse result keeps only row names in big.rows, so the window drops value
 * columns, sorting, marks and printing and exports to Excel at once. Printing, Excel and ranking
 * go through the preview, excel and rank function members that the constructor sets.
 */
#include "svod/DesignResult.h"

#include "platform/FrameHost.h"
#include "platform/Messages.h"
#include "platform/PreviewReport.h"
#include "platform/PrintMeasure.h"
#include "platform/PrintPicture.h"
#include "shell/SelectListTables.h"
#include "svod/DesignReport.h"
#include "svod/ViewRang.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

using shell::cutRight;

namespace svod {

namespace {

const QString Caption = QStringLiteral("Просмотр отчетов");

// Picks the one-name layout: these breakdowns show a single name column, the others show region
// and institution.
bool byDistrictsOrKinds(Breakdown b)
{
    return b == Breakdown::Districts || b == Breakdown::Kinds;
}

} // namespace

// Returns the window's backToDesigner() once its modal run ends; only the "Вернуться к разрезу"
// button sets m_back before closing.
bool ShowDesignReport(dict::Settings& settings, DesignComputed& result, DesignCells& cells,
                      const DesignResultContext& context, QWidget* parent)
{
    DesignResultWindow w(settings, result, cells, context, parent);
    // A sparse result cannot be shown cell by cell, so the window is put on screen first, the
    // message tells the user the report goes to Excel, and the export runs before the modal loop
    // starts.
    if (result.sparse) {
        // It stands behind its box and the spreadsheet's before its run begins: shown as the
        // run shows it, within the screen, over the window it belongs to.
        QWidget* owner = platform::ownerOf(w);
        platform::showWindow(w, owner ? owner->window() : nullptr);
        // Its box and the spreadsheet's belong to it: it takes no click while they wait.
        const platform::OwnedBy boxes(&w);
        platform::message(QStringLiteral("Число выбрааных ячеек >120. ОТЧЕТ выгружается в EXCEL."));
        w.toExcel();
    }
    platform::execModal(w);
    return w.backToDesigner();
}

DesignResultWindow::DesignResultWindow(dict::Settings& settings, DesignComputed& result, DesignCells& cells,
                                       const DesignResultContext& context, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_result(result), m_cells(cells), m_context(context)
{
    setWindowTitle(Caption);
    setObjectName(QStringLiteral("ShowDesignReport"));
    // Numbering runs once, before the list or the status line first reads N; a sparse result keeps
    // its own NN numbers in big.rows.
    if (!m_result.sparse)
        numberDesignRows(m_result.rows, m_context.breakdown);
    preview = [this](const platform::PrintDocument& doc) { platform::PreviewReport(doc, this); };
    // The checkboxes are read when the export runs, not here: build() creates them after this
    // lambda is set, and the user may change them before pressing Excel.
    excel = [this] {
        DesignSheet s;
        s.formName = m_context.formName;
        s.title = m_context.title;
        s.breakdown = m_context.breakdown;
        s.subTotals = m_context.subTotals;
        s.header = m_result.header;
        s.codes = m_checks.value(QStringLiteral("LOCCODUCH"))->isChecked();
        s.zeros = m_checks.value(QStringLiteral("WIGEXCEL_0"))->isChecked();
        s.programDir = m_settings.programFolder;
        s.globTemp = m_settings.GLOBTEMP;
        if (m_result.sparse)
            ExcelBigDesignReport(m_result.big, m_cells, s);
        else
            ExcelDesignReport(m_result.rows, m_cells, s);
    };
    rank = [this](const RangSource& s) { ViewRang(m_settings.programFolder, m_settings.GLOBTEMP, s, this); };
    build();
    refresh();
    resize(1200, 780);
}

QString DesignResultWindow::label(const QString& useName) const
{
    const QLabel* l = m_labels.value(useName);
    return l ? l->text() : QString();
}

QPushButton* DesignResultWindow::addButton(const QString& text, const QString& useName)
{
    QPushButton* b = namedButton(text, useName, this);
    m_buttons.insert(useName, b);
    return b;
}

QCheckBox* DesignResultWindow::addCheck(const QString& text, const QString& useName)
{
    auto* c = new QCheckBox(text, this);
    c->setObjectName(useName);
    m_checks.insert(useName, c);
    return c;
}

// Value columns follow the number column and two name columns, one further right when the mark
// column is shown; with marks on, the first value sits in column 4.
int DesignResultWindow::firstValueColumn() const
{
    return (m_marks ? 1 : 0) + 3;
}

void DesignResultWindow::build()
{
    const bool twoNames = !byDistrictsOrKinds(m_context.breakdown);
    // Columns start empty and refresh() fills them; the text callback first drops the optional
    // mark column so the rest maps the same way with or without it.
    m_rows = new RowsModel(
        {}, [this] { return m_result.sparse ? int(m_result.big.rows.size()) : int(m_result.rows.size()); },
        [this](int row, int column) -> QString {
            if (m_marks) {
                if (column == 0)
                    return m_result.rows[std::size_t(row)].MARK ? QStringLiteral("V") : QString();
                --column;
            }
            if (m_result.sparse) {
                const QS_S& r = m_result.big.rows[std::size_t(row)];
                return column == 0   ? QString::number(r.NN)
                       : column == 1 ? r.REG
                       : column == 2 ? r.UCH
                                     : QString();
            }
            const QAC& r = m_result.rows[std::size_t(row)];
            if (column == 0)
                return QString::number(r.N);
            if (column == 1)
                return r.REG;
            if (column == 2)
                return r.UCH;
            // Past the three text columns, a view column indexes the same position in DATA and in
            // m_cells, so each value uses its own cell's picture; without marks, column 5 is cell
            // 2.
            const int cell = column - 3;
            return platform::formatPicture(r.DATA[std::size_t(cell)], m_cells[std::size_t(cell)].FORMATGR)
                .trimmed();
        },
        this);
    m_list = makeList(m_rows, QStringLiteral("BROWSE:QAC"), this);
    m_list->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Mouse tracking makes entered fire on hover, so pointing at a value column shows its cell
    // description without a click.
    m_list->setMouseTracking(true);
    connect(m_list, &QTableView::entered, this, [this](const QModelIndex& i) { pointAt(i.column(), true); });
    // A click in the mark column flips that row's mark; a click elsewhere pins the pointed cell as
    // a hover would.
    connect(m_list, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (m_marks && i.column() == 0)
            toggleMark(i.row());
        else
            pointAt(i.column(), false);
    });
    (void)twoNames;

    auto* status = namedLabel(QStringLiteral("Для формирования отчета, выполните выгрузку в EXCEL"),
                              QStringLiteral("STRING1_1"), this);
    status->setStyleSheet(QStringLiteral("font-weight: bold"));
    m_labels.insert(QStringLiteral("STRING1_1"), status);
    auto* text = namedLabel(QString(), QStringLiteral("TEXT1_1"), this);
    text->setWordWrap(true);
    text->setMinimumHeight(text->fontMetrics().height() * 2);
    m_labels.insert(QStringLiteral("TEXT1_1"), text);

    auto* sortBox = new QGroupBox(QStringLiteral("Сортировка"), this);
    sortBox->setObjectName(QStringLiteral("OPTIONS"));
    auto* sl = new QHBoxLayout(sortBox);
    m_sorts = new QButtonGroup(this);
    // Button ids are the DesignSort values, so idClicked hands the chosen sort straight to sortBy.
    for (const auto& [t, s] :
         {std::pair{"по районам", DesignSort::Districts}, std::pair{"по ЛПУ", DesignSort::Institutions},
          std::pair{"вид ЛПУ", DesignSort::Kinds}, std::pair{"город/село", DesignSort::CityVillage}}) {
        auto* r = new QRadioButton(QString::fromUtf8(t), sortBox);
        m_sorts->addButton(r, int(s));
        sl->addWidget(r);
    }
    connect(m_sorts, &QButtonGroup::idClicked, this, &DesignResultWindow::sortBy);

    QCheckBox* marks = addCheck(QStringLiteral("Включить отметку строк"), QStringLiteral("OTM_STROK"));
    connect(marks, &QCheckBox::toggled, this, &DesignResultWindow::showMarks);
    addCheck(QStringLiteral("Выгружать Код ЛПУ"), QStringLiteral("LOCCODUCH"));
    addCheck(QStringLiteral("Выгружать нули"), QStringLiteral("WIGEXCEL_0"));
    // This option is created hidden and never placed in the layout.
    addCheck(QStringLiteral("Полный список ЛПУ"), QStringLiteral("POLNSPIS"))->hide();

    connect(addButton(QStringLiteral("Оставить только отмеч.строки"), QStringLiteral("BUTTONOTM_STROK")),
            &QPushButton::clicked, this, &DesignResultWindow::keepMarked);
    connect(addButton(QStringLiteral("Ранг"), QStringLiteral("RANG")), &QPushButton::clicked, this,
            &DesignResultWindow::showRank);
    // Raising m_back before accept() is what makes ShowDesignReport return true.
    connect(addButton(QStringLiteral("Вернуться к разрезу"), QStringLiteral("BUTTON5")),
            &QPushButton::clicked, this, [this] {
                m_back = true;
                accept();
            });
    connect(addButton(QStringLiteral("Печать"), QStringLiteral("PRNT1")), &QPushButton::clicked, this,
            &DesignResultWindow::print);
    connect(addButton(QStringLiteral("Excel"), QStringLiteral("EXCEL")), &QPushButton::clicked, this,
            &DesignResultWindow::toExcel);

    m_cellRows = new RowsModel(
        designCellColumns(), [this] { return int(m_cells.size()); },
        [this](int row, int column) { return designCellListText(m_cells[std::size_t(row)], column); }, this);
    QTableView* cellList = makeList(m_cellRows, QStringLiteral("LIST2_1"), this);
    cellList->setMaximumHeight(170);
    auto* count = namedLabel(QString::number(m_cells.size()), QStringLiteral("KOLQWWW"), this);
    m_labels.insert(QStringLiteral("KOLQWWW"), count);

    auto* layout = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    head->addWidget(status);
    // A long form name takes a second line on a small screen.
    auto* name = new QLabel(cutRight(m_context.formName) + QLatin1Char(' ') + m_context.title, this);
    name->setWordWrap(true);
    name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    head->addWidget(name, 1);
    layout->addLayout(head);
    layout->addWidget(m_list, 3);
    layout->addWidget(text);
    auto* options = new QHBoxLayout;
    options->addWidget(sortBox);
    auto* checks = new QVBoxLayout;
    for (const char* use : {"OTM_STROK", "LOCCODUCH", "WIGEXCEL_0"})
        checks->addWidget(m_checks.value(QString::fromLatin1(use)));
    options->addLayout(checks);
    options->addStretch();
    auto* buttons = new QGridLayout;
    buttons->addWidget(m_buttons.value(QStringLiteral("BUTTONOTM_STROK")), 0, 0, 1, 2);
    buttons->addWidget(m_buttons.value(QStringLiteral("RANG")), 1, 0);
    buttons->addWidget(m_buttons.value(QStringLiteral("PRNT1")), 1, 1);
    buttons->addWidget(m_buttons.value(QStringLiteral("EXCEL")), 2, 0);
    buttons->addWidget(m_buttons.value(QStringLiteral("BUTTON5")), 2, 1);
    options->addLayout(buttons);
    layout->addLayout(options);
    auto* cellsHead = new QHBoxLayout;
    cellsHead->addWidget(new QLabel(QStringLiteral("Ячейки:"), this));
    cellsHead->addWidget(count);
    cellsHead->addStretch();
    layout->addLayout(cellsHead);
    layout->addWidget(cellList, 1);

    // What each breakdown offers.
    const bool districtsOrKinds = byDistrictsOrKinds(m_context.breakdown);
    // Sorting is offered only for the two-name breakdowns with real rows; the institutions sort
    // stays hidden in every case.
    sortBox->setVisible(!districtsOrKinds && !m_result.sparse);
    m_sorts->button(int(DesignSort::Institutions))->setVisible(false);
    // For kinds the button is shown but stays disabled.
    m_buttons.value(QStringLiteral("RANG"))->setVisible(districtsOrKinds);
    // Only districts have codes to rank and map by.
    m_buttons.value(QStringLiteral("RANG"))
        ->setEnabled(m_context.breakdown == Breakdown::Districts && !m_result.sparse);
    // The keep-marked button waits hidden until showMarks turns marks on.
    m_buttons.value(QStringLiteral("BUTTONOTM_STROK"))->hide();
    // A sparse result has no values to export with codes or zeros, and printing works from
    // m_result.rows rather than big.rows.
    if (m_result.sparse) {
        m_checks.value(QStringLiteral("LOCCODUCH"))->hide();
        m_checks.value(QStringLiteral("WIGEXCEL_0"))->hide();
        marks->hide();
        m_buttons.value(QStringLiteral("PRNT1"))->setEnabled(false);
    }
}

// Rebuilds the column set from the mark state and breakdown; it must follow every change of
// m_marks or of the rows, because the model's text callback assumes this layout.
void DesignResultWindow::refresh()
{
    std::vector<ListColumn> columns;
    if (m_marks)
        columns.push_back({QStringLiteral("V"), 2, Qt::AlignCenter});
    const bool twoNames = !byDistrictsOrKinds(m_context.breakdown);
    columns.push_back({QStringLiteral("Nстроки"), 6, Qt::AlignRight | Qt::AlignVCenter});
    // Both branches add exactly two name columns, which keeps firstValueColumn's offset of 3; in
    // the one-name layout the second column has a blank title but still shows UCH.
    if (twoNames) {
        columns.push_back({QStringLiteral("Регион"), 27});
        columns.push_back({m_result.header.isEmpty() ? QStringLiteral("ЛПУ") : m_result.header, 44});
    } else {
        columns.push_back(
            {m_context.breakdown == Breakdown::Kinds ? QStringLiteral("Вид") : QStringLiteral("Регион"), 36});
        columns.push_back({QStringLiteral(" "), 6});
    }
    // One value column per cell, titled from 1; three cells add "1", "2" and "3".
    if (!m_result.sparse)
        for (std::size_t c = 0; c < m_cells.size(); ++c)
            columns.push_back({QString::number(c + 1), 12, Qt::AlignRight | Qt::AlignVCenter});
    m_rows->setColumns(std::move(columns));
    resetList(m_list);
    applyWidths(m_list);
    // The values keep their widths: the last one does not take the rest of the list.
    m_list->horizontalHeader()->setStretchLastSection(false);
    // A sparse result keeps the initial status asking for an Excel export.
    if (!m_result.sparse)
        m_labels.value(QStringLiteral("STRING1_1"))->setText(designTotalText(m_result.rows));
}

// Ignores the mark, number and name columns and any column past the last cell; otherwise remembers
// the cell for showRank and shows its description, with pointed true for a hover and false for a
// click.
void DesignResultWindow::pointAt(int column, bool pointed)
{
    const int cell = column - firstValueColumn();
    if (m_result.sparse || cell < 0 || cell >= int(m_cells.size()))
        return;
    m_pointed = cell;
    m_labels.value(QStringLiteral("TEXT1_1"))->setText(designCellText(m_cells[std::size_t(cell)], pointed));
}

// Composes the printout from the current row order, stamped with the current time, and hands it to
// preview; the description line is replaced by the form name and title.
void DesignResultWindow::print()
{
    DesignPrint p;
    p.formName = m_context.formName;
    p.title = m_context.title;
    p.breakdown = m_context.breakdown;
    p.header = m_result.header;
    m_labels.value(QStringLiteral("TEXT1_1"))->setText(cutRight(p.formName) + QLatin1Char(' ') + p.title);
    const platform::FontTextMeasurer measurer;
    preview(composeDesignPrint(m_result.rows, m_cells, p, measurer, QDateTime::currentDateTime()));
}

void DesignResultWindow::toExcel()
{
    excel();
}

// Reorders the caller's rows in place, so the order also holds for a later print or export.
void DesignResultWindow::sortBy(int sort)
{
    sortDesignResult(m_result.rows, DesignSort(sort), m_context.breakdown);
    refresh();
}

// Adding or removing the V column shifts every value column by one, so the column set is rebuilt.
void DesignResultWindow::showMarks(bool on)
{
    m_marks = on;
    m_buttons.value(QStringLiteral("BUTTONOTM_STROK"))->setVisible(on);
    refresh();
}

// The row count may shrink, so the list is reset through refresh.
void DesignResultWindow::keepMarked()
{
    keepMarkedRows(m_result.rows);
    refresh();
}

// Rows out of range are ignored; a mark is stored as 0 or 1, and only a repaint is needed since
// neither rows nor columns change.
void DesignResultWindow::toggleMark(int row)
{
    if (row < 0 || row >= int(m_result.rows.size()))
        return;
    QAC& r = m_result.rows[std::size_t(row)];
    r.MARK = r.MARK ? 0 : 1;
    m_list->viewport()->update();
}

// Runs only for districts with real rows, matching the button's enabled state, and only after a
// value column was pointed at; the pointed cell and the description line's text go to the ranking
// view.
void DesignResultWindow::showRank()
{
    if (m_context.breakdown != Breakdown::Districts || m_result.sparse)
        return;
    if (m_pointed < 0) {
        platform::message(QStringLiteral("Выберите мышкой колонку|(двойное нажатие левой кнопки мыши)"));
        return;
    }
    rank(designRangSource(m_result.rows, m_cells, m_pointed, label(QStringLiteral("TEXT1_1"))));
}

} // namespace svod
