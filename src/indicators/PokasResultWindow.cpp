/*
 * Shows an indicator run's result in a dialog: a table of the result rows, a chart of the current
 * row for a series, and buttons for printing, spreadsheet export and ranking. The dialog owns its
 * PokasResult and rebuilds the whole table from it with fillTable whenever rows are filtered out,
 * which also hands a fresh PokasGraph to PokasGraphView. The table's current row drives the name
 * label under it and, while the graph is shown, its highlighted row. Marks ticked in column 0 are
 * written back into the result rows, which keepMarkedRows then filters on.
 */
#include "indicators/PokasResultWindow.h"

#include "indicators/PokasExcel.h"
#include "indicators/PokasPrint.h"
#include "platform/Messages.h"
#include "platform/PreviewReport.h"
#include "platform/PrintMeasure.h"
#include "shell/ShowHelp.h"
#include "svod/ViewRang.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

namespace indicators {

namespace {

QTableWidgetItem* cell(const QString& text, bool number)
{
    // Items get no ItemIsEditable flag, so the table is read-only apart from the mark check boxes
    // set in fillTable.
    auto* i = new QTableWidgetItem(text);
    i->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (number)
        i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

QLineSeries* line(const QPen& pen)
{
    auto* s = new QLineSeries;
    s->setPen(pen);
    return s;
}

} // namespace

PokasGraphView::PokasGraphView(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setLocale(QLocale(QLocale::Russian));
    chart->setLocalizeNumbers(true);
    chart->setMargins(QMargins(4, 4, 4, 4));
    m_view = new QChartView(chart);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumHeight(220);
    layout->addWidget(m_view);
    // Every change of the plot area redraws, since the point labels are placed from positions
    // mapped in it; draw blocks the chart's signals so that its own changes do not call it again.
    connect(chart, &QChart::plotAreaChanged, this, [this] { draw(); });
}

QChart* PokasGraphView::chart() const
{
    return m_view->chart();
}

void PokasGraphView::setGraph(PokasGraph graph)
{
    m_graph = std::move(graph);
    // A new graph resets the highlighted row to 0, so an index from an earlier, longer table
    // cannot point past the new rows.
    m_current = 0;
    draw();
}

void PokasGraphView::setCurrentRow(int row)
{
    m_current = row;
    draw();
}

void PokasGraphView::draw()
{
    QChart* c = chart();
    const QSignalBlocker block(c);
    c->removeAllSeries();
    // removeAxis hands the axis back: each redraw would leave two behind.
    for (QAbstractAxis* a : c->axes()) {
        c->removeAxis(a);
        delete a;
    }
    // Labels from the previous draw are recognised by the data(0) flag set below and deleted;
    // other child items of the chart are left alone.
    for (QGraphicsItem* label : c->childItems())
        if (label->data(0).toBool())
            delete label;
    const int n = int(m_graph.years.size());
    // Nothing is drawn for an empty range, no years, or a current row outside the rows; the chart
    // then stays cleared.
    if (m_graph.isEmpty() || n == 0 || m_current < 0 || m_current >= int(m_graph.values.size()))
        return;
    auto* x = new QBarCategoryAxis;
    x->append(m_graph.years);
    auto* y = new QValueAxis;
    // The range starts at 0 on the side where no value lies.
    y->setRange(m_graph.minimum, m_graph.maximum == m_graph.minimum ? m_graph.minimum + 1 : m_graph.maximum);
    y->applyNiceNumbers();
    // applyNiceNumbers may move both ends, so 0 is put back inside the range afterwards.
    y->setRange(std::min(0.0, y->min()), std::max(0.0, y->max()));
    c->addAxis(x, Qt::AlignBottom);
    c->addAxis(y, Qt::AlignLeft);
    auto add = [&](QLineSeries* s) {
        c->addSeries(s);
        s->attachAxis(x);
        s->attachAxis(y);
    };
    QLineSeries* zero = line(QPen(Qt::black, 1));
    zero->append(0, 0);
    // The zero line runs along the category positions 0 to n-1, under every year.
    zero->append(n - 1, 0);
    add(zero);
    auto rowSeries = [&](int r, const QPen& pen) {
        QLineSeries* s = line(pen);
        // Year i is drawn at x = i; years without a value are skipped, so the line joins the
        // neighbouring years across the gap.
        for (int i = 0; i < n; ++i)
            if (m_graph.values[r][i])
                s->append(i, *m_graph.values[r][i]);
        add(s);
        return s;
    };
    // The grey rows are added first so that the current row's series is always added last.
    if (m_graph.drawsOtherRows())
        for (int r = 0; r < int(m_graph.values.size()); ++r)
            if (r != m_current)
                rowSeries(r, QPen(QColor(128, 128, 128), 1));
    // The current line is 3 wide among grey rows and 2 when it is drawn alone.
    QLineSeries* current = rowSeries(m_current, QPen(Qt::red, m_graph.drawsOtherRows() ? 3 : 2));
    // The values at the points as the cells show them (decimal comma, the cell's digits).
    for (const QPointF& p : current->points()) {
        // p.x() is the year index, so it picks that year's cell text; each label is centred 4
        // pixels above its point and flagged through data(0) for removal on the next draw.
        auto* label = new QGraphicsSimpleTextItem(m_graph.texts[m_current][int(p.x())], c);
        label->setData(0, true);
        label->setBrush(Qt::red);
        const QPointF at = c->mapToPosition(p, current);
        label->setPos(at.x() - label->boundingRect().width() / 2,
                      at.y() - label->boundingRect().height() - 4);
    }
}

PokasResultWindow::PokasResultWindow(const dict::Settings& settings, PokasResult result,
                                     const QString& programFolder, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_result(std::move(result)), m_programFolder(programFolder)
{
    setWindowTitle(QStringLiteral("Медицинская статистика.Годовая отчетность: ") +
                   m_result.entry.NAME.left(80));
    // rank is public and defaults to opening ViewRang on the program folder and the settings'
    // GLOBTEMP; showRank only calls it.
    rank = [this](const svod::RangSource& s) {
        svod::ViewRang(m_programFolder, m_settings.GLOBTEMP, s, this);
    };
    // The widgets must exist before fillTable fills them and reads the marking box.
    buildWindow();
    fillTable();
}

void PokasResultWindow::buildWindow()
{
    auto* top = new QVBoxLayout(this);
    auto* title = new QLabel(m_result.windowTitle);
    title->setWordWrap(true);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    top->addWidget(title);
    auto* info = new QHBoxLayout;
    auto* year = new QLabel(QStringLiteral("Год: %1").arg(m_result.year));
    year->setObjectName(QStringLiteral("?LGLOBYEAR"));
    info->addWidget(year);
    if (m_result.isSeries()) {
        auto* column = new QLabel(QStringLiteral("Показатель: ") + m_result.chosenTitle);
        column->setObjectName(QStringLiteral("?TEXT1"));
        column->setWordWrap(true);
        info->addWidget(column, 1);
    }
    info->addStretch();
    top->addLayout(info);

    auto* split = new QSplitter(Qt::Vertical);
    m_table = new QTableWidget;
    m_table->setObjectName(QStringLiteral("?BROWSE:1"));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    // Rows are one text line high plus 6 pixels, matching the disabled word wrap.
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_table->setWordWrap(false);
    // Resize events of the viewport reach eventFilter, which refits the name column to the new
    // width.
    m_table->viewport()->installEventFilter(this);
    split->addWidget(m_table);
    m_graph = new PokasGraphView;
    m_graph->hide();
    split->addWidget(m_graph);
    top->addWidget(split, 1);
    m_rowName = new QLabel;
    m_rowName->setObjectName(QStringLiteral("?QTAB:REG:2"));
    m_rowName->setWordWrap(true);
    top->addWidget(m_rowName);

    // The options above the buttons, so that the window is no wider than a small screen.
    auto* options = new QHBoxLayout;
    auto* buttons = new QHBoxLayout;
    auto* print = new QPushButton(QStringLiteral("Печать"));
    print->setObjectName(QStringLiteral("?PRNT1"));
    auto* excel = new QPushButton(QStringLiteral("Excel"));
    excel->setObjectName(QStringLiteral("?EXCEL"));
    m_zeros = new QCheckBox(QStringLiteral("Выгружать нули"));
    m_zeros->setObjectName(QStringLiteral("?WIGEXCEL_0"));
    m_filled = new QCheckBox(QStringLiteral("только заполненные строки"));
    m_filled->setObjectName(QStringLiteral("?CHECK2"));
    m_marking = new QCheckBox(QStringLiteral("Отметка строк"));
    m_marking->setObjectName(QStringLiteral("?OTM_STROK"));
    m_keepMarked = new QPushButton(QStringLiteral("Оставить только отмеч.строки"));
    m_keepMarked->setEnabled(false);
    auto* rankButton = new QPushButton(QStringLiteral("Ранг"));
    rankButton->setObjectName(QStringLiteral("?RANG1"));
    // The rank button is hidden for the Rows and Kinds breakdowns.
    rankButton->setVisible(m_result.breakdown != Breakdown::Rows && m_result.breakdown != Breakdown::Kinds);
    m_graphShown = new QCheckBox(QStringLiteral("График"));
    m_graphShown->setObjectName(QStringLiteral("?GRAFIK"));
    m_graphShown->setVisible(m_result.isSeries());
    auto* help = new QPushButton(QStringLiteral("Help"));
    auto* close = new QPushButton(QStringLiteral("Закрыть"));
    for (QWidget* w : std::initializer_list<QWidget*>{m_zeros, m_filled, m_marking, m_graphShown})
        options->addWidget(w);
    options->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*>{print, excel, m_keepMarked, rankButton})
        buttons->addWidget(w);
    buttons->addStretch();
    buttons->addWidget(help);
    buttons->addWidget(close);
    top->addLayout(options);
    top->addLayout(buttons);

    connect(print, &QPushButton::clicked, this, &PokasResultWindow::print);
    connect(excel, &QPushButton::clicked, this, &PokasResultWindow::exportToExcel);
    // Only switching on filters; keepFilledRows also disables the box, so switching back cannot be
    // tried and the dropped rows stay gone.
    connect(m_filled, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            keepFilledRows();
    });
    connect(m_marking, &QCheckBox::toggled, this, &PokasResultWindow::setRowMarking);
    connect(m_keepMarked, &QPushButton::clicked, this, &PokasResultWindow::keepMarkedRows);
    connect(m_graphShown, &QCheckBox::toggled, this, &PokasResultWindow::setGraphShown);
    connect(rankButton, &QPushButton::clicked, this, &PokasResultWindow::showRank);
    // A click and a double click both remember the column; showRank ranks the last one.
    for (auto signal : {&QTableWidget::cellClicked, &QTableWidget::cellDoubleClicked})
        connect(m_table, signal, this, [this](int, int column) { m_clicked = column; });
    connect(help, &QPushButton::clicked, this, [this] { shell::ShowHelp(m_settings, 4, 0, this); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // currentCellChanged passes the new row first, the only argument used.
    connect(m_table, &QTableWidget::currentCellChanged, this, [this](int row) { rowChosen(row); });
    // A check in column 0 is written back to its result row; fillTable blocks the table's signals,
    // so filling the check boxes does not come through here.
    connect(m_table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* i) {
        if (i->column() == 0 && i->row() < int(m_result.rows.size()))
            m_result.rows[i->row()].MARK = i->checkState() == Qt::Checked;
    });
    resize(1120, 660);
}

void PokasResultWindow::fillTable()
{
    const QSignalBlocker block(m_table);
    const std::vector<ListColumn>& columns = m_result.listColumns;
    const int cells = m_result.cells();
    m_table->clear();
    // One column more than the list: column 0 holds the mark, so list column c is table column
    // c+1.
    m_table->setColumnCount(int(columns.size()) + 1);
    QStringList headings{QStringLiteral("o")};
    for (const ListColumn& c : columns)
        headings << c.caption;
    m_table->setHorizontalHeaderLabels(headings);
    m_table->setRowCount(int(m_result.rows.size()));
    for (int r = 0; r < int(m_result.rows.size()); ++r) {
        const QTAB& q = m_result.rows[r];
        auto* mark = cell(QString(), false);
        mark->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        mark->setCheckState(q.MARK ? Qt::Checked : Qt::Unchecked);
        m_table->setItem(r, 0, mark);
        m_table->setItem(r, 1, cell(q.CODSTR, false));
        m_table->setItem(r, 2, cell(q.REG, false));
        m_table->item(r, 2)->setToolTip(q.REG);
        // Values start at table column 3, after the mark, number and name; the c+3 bound keeps
        // them inside the list's columns, so a list of k columns shows at most k-2 values.
        for (int c = 0; c < cells && c + 3 <= int(columns.size()); ++c)
            m_table->setItem(r, c + 3, cell(q.DATA[c], true));
    }
    // The list's own widths, widened to what the headings and cells need; the name column
    // takes the room the others leave (fitNameColumn) and shows its full text as a tip.
    const int unit = std::max(2, fontMetrics().averageCharWidth());
    m_table->resizeColumnsToContents();
    for (int c = 0; c < int(columns.size()); ++c) {
        const int needed = m_table->columnWidth(c + 1);
        // List widths are in quarter characters with a floor of 4 characters: width 20 at a
        // 7-pixel unit gives 35 pixels, above the 28-pixel floor.
        const int listed = std::max(columns[c].width * unit / 4, 4 * unit);
        // List column 1 is the name (table column 2); its listed width covers its content up to 60
        // characters, and the full need is kept for fitNameColumn.
        if (c == 1) {
            m_nameListed = std::max(listed, std::min(needed, 60 * unit));
            m_nameNeeded = needed;
        }
        m_table->setColumnWidth(c + 1, std::max(listed, needed));
    }
    m_table->setColumnWidth(0, 3 * unit);
    // The mark column stays hidden unless marking is switched on.
    m_table->setColumnHidden(0, !m_marking->isChecked());
    fitNameColumn();
    // The graph is rebuilt from the rows that remain, with its highlight back on row 0.
    m_graph->setGraph(graphOf(m_result));
    if (!m_result.rows.empty())
        m_table->setCurrentCell(0, 2);
    // The table's signals are still blocked here, so rowChosen is called directly instead of
    // through currentCellChanged.
    rowChosen(m_table->currentRow());
}

// Names as long as the window allows: the list's width at least, their full length at most.
void PokasResultWindow::fitNameColumn()
{
    // With fewer than three columns there is no name column to fit.
    if (m_table->columnCount() < 3)
        return;
    int others = 0;
    for (int c = 0; c < m_table->columnCount(); ++c)
        if (c != 2 && !m_table->isColumnHidden(c))
            others += m_table->columnWidth(c);
    const int room = m_table->viewport()->width() - others;
    // With a listed width of 150, a need of 400 and room 300, the name gets 300; with room 100 it
    // keeps 150.
    m_table->setColumnWidth(2, std::max(m_nameListed, std::min(m_nameNeeded, room)));
}

bool PokasResultWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed: it is passed on, so the viewport still handles its resize.
    if (watched == m_table->viewport() && event->type() == QEvent::Resize)
        fitNameColumn();
    return QDialog::eventFilter(watched, event);
}

void PokasResultWindow::rowChosen(int row)
{
    const bool valid = row >= 0 && row < int(m_result.rows.size());
    m_rowName->setText(valid ? m_result.rows[row].REG : QString());
    // The graph follows the row only while it is visible; setGraphShown brings it up to date when
    // shown.
    if (valid && !m_graph->isHidden())
        m_graph->setCurrentRow(row);
}

void PokasResultWindow::showRank()
{
    // The table's columns are the list's: the mark, "N", the name, then the cells.
    const std::optional<RankColumn> column = rankColumn(m_result, m_clicked);
    // When rankColumn gives no column for m_clicked, including -1 before any click, the user is
    // told to pick one with the mouse.
    if (!column) {
        platform::message(QStringLiteral("Выберите мышкой колонку|(двойное нажатие левой кнопки мыши)"));
        return;
    }
    rank(pokasRangSource(m_result, *column));
}

void PokasResultWindow::keepFilledRows()
{
    // Disabled first, so the filter runs only once for this window.
    m_filled->setEnabled(false);
    const int cells = m_result.cells();
    auto& rows = m_result.rows;
    // A row is dropped when every one of its cells() values is blank after trimming; erase–remove
    // keeps the order of the rest.
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [&](const QTAB& q) {
                                  for (int c = 0; c < cells; ++c)
                                      if (!q.DATA[c].trimmed().isEmpty())
                                          return false;
                                  return true;
                              }),
               rows.end());
    fillTable();
}

void PokasResultWindow::keepMarkedRows()
{
    auto& rows = m_result.rows;
    // Unmarked rows go; the marks come from the table's check boxes through itemChanged.
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](const QTAB& q) { return !q.MARK; }), rows.end());
    fillTable();
}

void PokasResultWindow::setRowMarking(bool on)
{
    m_keepMarked->setEnabled(on);
    // Hiding or showing the mark column changes the free width, so the name column is refit.
    m_table->setColumnHidden(0, !on);
    fitNameColumn();
}

void PokasResultWindow::setGraphShown(bool on)
{
    m_graph->setVisible(on);
    if (on)
        m_graph->setCurrentRow(std::max(0, m_table->currentRow()));
}

void PokasResultWindow::print()
{
    const platform::FontTextMeasurer measurer;
    // Each print composes afresh, with the current time as the print stamp.
    platform::PreviewReport(composePokasTable(m_result, measurer, QDateTime::currentDateTime()), this);
}

void PokasResultWindow::exportToExcel()
{
    PokasSheet sheet(m_programFolder, m_zeros->isChecked(), false, {}, m_settings.GLOBTEMP);
    sheet.put(m_result);
}

} // namespace indicators
