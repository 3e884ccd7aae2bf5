/*
 * Runs the main indicator list window. The constructor builds the widgets, installs the default
 * hooks, picks the starting breakdown and fills the list. rebuildList reads the catalogue for this
 * form or for all forms through FillPokasList, using the current options, marking mode and year;
 * fillList then redraws the table. Ok or a double click calls runCurrent. It copies the check
 * marks into m_list, runs one entry or all marked ones through a PokasRunner, and keeps the
 * runner's columns for the next run. The notes gathered during each rebuild and each run are shown
 * when it ends.
 */
#include "indicators/ViewPokasWindow.h"

#include "indicators/PokasExcel.h"
#include "indicators/PokasResultWindow.h"
#include "indicators/SelectPokasGrafaWindow.h"
#include "indicators/SelectPokasRowsWindow.h"
#include "platform/FrameHost.h"
#include "shell/ShowHelp.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace indicators {

namespace {

// Text i becomes the radio button with id i+1. breakdown() and setBreakdown cast between Breakdown
// and these ids directly, so the order of this array decides which button each Breakdown value
// selects.
const char* const BreakdownTexts[] = {"по районам", "по нозоологиям", "по ЛПУ", "по виду", "по Ю Л"};

QTableWidgetItem* item(const QString& text, bool number = false)
{
    auto* i = new QTableWidgetItem(text);
    i->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (number)
        i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

// A year of 0 means none was set and shows as an empty cell.
QString yearText(int year)
{
    return year ? QString::number(year) : QString();
}

} // namespace

ViewPokasWindow::ViewPokasWindow(const dict::Settings& settings, PokasStore& store,
                                 const PokasReference& reference, PokasContext context, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_store(store), m_reference(reference),
      m_context(std::move(context)), m_shownYear(m_context.year)
{
    setWindowTitle(QStringLiteral("Список показателей"));
    setObjectName(QStringLiteral("P1$SCRY"));
    buildWindow();
    defaultHooks();
    // Without marks, or with a region code, the rows of the indicator's table come first.
    const bool rows = m_context.selection.regionGroup > 0 || !m_context.selection.hasSelection();
    // The breakdown is set before rebuildList because options(), which that call reads, includes
    // it. Making a row current afterwards can still change it through entryChosen.
    setBreakdown(rows ? Breakdown::Rows : Breakdown::Districts);
    rebuildList();
    setCurrentIndex(0);
    fitToNames();
}

void ViewPokasWindow::fitToNames()
{
    // The window opens wide enough for the longest name of its list, within the screen.
    int names = m_table->horizontalHeader()->fontMetrics().horizontalAdvance(
                    m_table->horizontalHeaderItem(3)->text()) +
                16;
    for (int r = 0; r < m_table->rowCount(); ++r)
        names = std::max(names, m_table->fontMetrics().horizontalAdvance(m_table->item(r, 3)->text()) + 16);
    // The scroll bar and both frame edges are added, along with every other visible column. Column
    // 0 is counted only when marking has made it visible.
    int list = names + m_table->verticalScrollBar()->sizeHint().width() + 2 * m_table->frameWidth();
    for (int c = 0; c < m_table->columnCount(); ++c)
        if (c != 3 && !m_table->isColumnHidden(c))
            list += m_table->columnWidth(c);
    const QScreen* s = screen();
    // Without a screen, 1280 is used as its width. An 80 px margin is kept, so on a 1920 px screen
    // the table asks for at most 1840 px.
    const int room = (s ? s->availableGeometry().width() : 1280) - 80;
    m_table->setMinimumWidth(std::min(list, room));
    // The window only grows to fit here and never shrinks below its current width.
    resize(std::max(width(), minimumSizeHint().width()), height());
}

void ViewPokasWindow::buildWindow()
{
    auto* top = new QVBoxLayout(this);
    m_title = new QLabel(m_context.selectionTitle + QStringLiteral("   (") + QString::number(m_shownYear) +
                         QStringLiteral(" год)"));
    m_title->setObjectName(QStringLiteral("?LOCNAME"));
    m_title->setWordWrap(true);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    top->addWidget(m_title);

    m_table = new QTableWidget(0, 9);
    m_table->setObjectName(QStringLiteral("?LIST1"));
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("Отм."), QStringLiteral("Код"), QStringLiteral("Форма"),
         QStringLiteral("Наименование показателей"), QStringLiteral("C"), QStringLiteral("по"),
         QStringLiteral("Продолжение"), QStringLiteral("тип"), QStringLiteral("ДопСтр(mdv-9 mds-8)")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_table->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    m_table->setWordWrap(false);
    top->addWidget(m_table, 1);
    connect(m_table, &QTableWidget::currentCellChanged, this, [this] { entryChosen(); });
    // In marking mode a double click does not run anything; the runs start from "Ok".
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this] {
        if (!m_marking->isChecked())
            runCurrent();
    });

    auto* options = new QHBoxLayout;
    auto* bd = new QGroupBox(QStringLiteral("Разрез"));
    auto* bdLayout = new QVBoxLayout(bd);
    m_breakdown = new QButtonGroup(this);
    for (int i = 0; i < 5; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(BreakdownTexts[i]));
        b->setObjectName(QStringLiteral("?OPTION1:%1").arg(i + 1));
        m_breakdown->addButton(b, i + 1);
        bdLayout->addWidget(b);
    }
    options->addWidget(bd);

    auto* checks = new QVBoxLayout;
    m_twoYears = new QCheckBox(QStringLiteral("за 2 года"));
    m_twoYears->setObjectName(QStringLiteral("?TWO"));
    m_series = new QCheckBox(QStringLiteral("Динамический ряд"));
    m_series->setObjectName(QStringLiteral("?DINRJD"));
    m_gorsdrav = new QCheckBox(QStringLiteral("Горздрав"));
    m_gorsdrav->setObjectName(QStringLiteral("?GORSDRAV"));
    m_marking = new QCheckBox(QStringLiteral("Печать нескольких показателей"));
    m_marking->setObjectName(QStringLiteral("?LOCMARK"));
    m_allForms = new QCheckBox(QStringLiteral("показать список по всем формам"));
    m_allForms->setObjectName(QStringLiteral("?CHECK1"));
    for (QCheckBox* c : {m_twoYears, m_series, m_gorsdrav, m_marking, m_allForms})
        checks->addWidget(c);
    checks->addStretch();
    options->addLayout(checks);

    m_period = new QGroupBox(QStringLiteral("За период "));
    m_period->setObjectName(QStringLiteral("?PERIOD"));
    auto* period = new QHBoxLayout(m_period);
    m_year1 = new QSpinBox;
    m_year1->setObjectName(QStringLiteral("?YEAR1"));
    m_year2 = new QSpinBox;
    m_year2->setObjectName(QStringLiteral("?YEAR2"));
    for (QSpinBox* s : {m_year1, m_year2}) {
        s->setRange(1900, 2100);
        // With keyboard tracking off, valueChanged fires only once a typed year is committed, not
        // on each digit, so the list is not rebuilt mid-entry.
        s->setKeyboardTracking(false);
    }
    // These defaults are set before the valueChanged connections further down, so they do not
    // start a rebuild on the half-built window.
    m_year1->setValue(1996);
    m_year2->setValue(QDate::currentDate().year() - 1);
    period->addWidget(new QLabel(QStringLiteral("с")));
    period->addWidget(m_year1);
    period->addWidget(new QLabel(QStringLiteral("по")));
    period->addWidget(m_year2);
    m_period->hide();
    options->addWidget(m_period, 0, Qt::AlignTop);
    options->addStretch();

    auto* buttons = new QVBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("Ok"));
    ok->setObjectName(QStringLiteral("?OK"));
    ok->setDefault(true);
    auto* help = new QPushButton(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("?HELP1"));
    auto* close = new QPushButton(QStringLiteral("Закрыть"));
    buttons->addWidget(ok);
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(close);
    options->addLayout(buttons);
    top->addLayout(options);

    connect(ok, &QPushButton::clicked, this, &ViewPokasWindow::runCurrent);
    connect(help, &QPushButton::clicked, this, [this] { shell::ShowHelp(m_settings, 4, 0, this); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Switching between this form and all forms reloads the catalogue and always goes to the first
    // row, overriding rebuildList's attempt to keep the previous entry.
    connect(m_allForms, &QCheckBox::toggled, this, [this] {
        rebuildList();
        setCurrentIndex(0);
    });
    connect(m_marking, &QCheckBox::toggled, this, &ViewPokasWindow::markingToggled);
    connect(m_twoYears, &QCheckBox::toggled, this, &ViewPokasWindow::twoYearsToggled);
    connect(m_series, &QCheckBox::toggled, this, &ViewPokasWindow::seriesToggled);
    connect(m_year1, &QSpinBox::valueChanged, this, [this] { rebuildList(); });
    connect(m_year2, &QSpinBox::valueChanged, this, [this] { rebuildList(); });
    // Outside marking mode a new breakdown is not applied to the list; it only reaches the next
    // run through options().
    connect(m_breakdown, &QButtonGroup::idClicked, this, [this] {
        if (m_marking->isChecked())
            rebuildList();
    });

    // With marked institutions the list is of this form and no batch of indicators is made.
    if (m_context.selection.hasSelection()) {
        m_marking->hide();
        m_allForms->hide();
    }
    resize(980, 620);
}

void ViewPokasWindow::defaultHooks()
{
    // An indicator with no rows beeps and returns an empty RowChoice without opening the row
    // window.
    m_hooks.chooseRows = [this](const std::vector<QS>& rows, const QST& entry) {
        if (rows.empty()) {
            QApplication::beep();
            return RowChoice{};
        }
        SelectPokasRowsWindow w(rows, entry, this);
        platform::execModal(w);
        return w.choice();
    };
    m_hooks.chooseColumn = [this](const QST& entry) {
        std::vector<dict::grafa> columns;
        // Only columns whose code lies from 1 to the entry's A are offered; with A below 1 the
        // list is empty.
        for (const dict::grafa& g : m_store.columnsOf(entry.CODFORM, entry.UNICODT))
            if (g.COD >= 1 && g.COD <= entry.A)
                columns.push_back(g);
        SelectPokasGrafaWindow w(columns, m_settings.GLOBYEAR, this);
        platform::execModal(w);
        return w.choice();
    };
    m_hooks.show = [this](PokasResult& result) {
        PokasResultWindow w(m_settings, result, m_context.programFolder, this);
        platform::execModal(w);
    };
    m_hooks.batchOutput = [this]() {
        return std::make_unique<PokasSheetBatch>(m_context.programFolder, false, StartProgram{},
                                                 m_settings.GLOBTEMP);
    };
}

int ViewPokasWindow::currentIndex() const
{
    return m_table->currentRow();
}

void ViewPokasWindow::setCurrentIndex(int row)
{
    if (m_table->rowCount() == 0)
        return;
    // The row is clamped into range, so 7 with 5 rows becomes row 4 and -1 becomes 0. Column 3 is
    // used so the name cell is the current one.
    m_table->setCurrentCell(std::clamp(row, 0, m_table->rowCount() - 1), 3);
}

Breakdown ViewPokasWindow::breakdown() const
{
    // checkedId is -1 when no button is checked, and this falls back to id 1, the first button
    // ("по районам").
    return Breakdown(std::max(1, m_breakdown->checkedId()));
}

void ViewPokasWindow::setBreakdown(Breakdown b)
{
    m_breakdown->button(int(b))->setChecked(true);
}

PokasRunOptions ViewPokasWindow::options() const
{
    PokasRunOptions o;
    o.breakdown = breakdown();
    o.twoYears = m_twoYears->isChecked();
    o.series = m_series->isChecked();
    o.year1 = m_year1->value();
    o.year2 = m_year2->value();
    return o;
}

void ViewPokasWindow::rebuildList()
{
    const int current = m_table->currentRow();
    // The UNICODT of the current entry is remembered so that the same entry can be found again
    // after the reload; it is 0 when there is no current row.
    const int previousId = current >= 0 && current < int(m_list.size()) ? m_list[current].UNICODT : 0;
    PokasNotes notes;
    try {
        // When "показать список по всем формам" is on, 0 is passed in place of the form.
        m_list = FillPokasList(m_store.catalogue(m_allForms->isChecked() ? 0 : m_context.form, notes),
                               options(), m_shownYear, m_marking->isChecked(), notes);
    } catch (const platform::FileError& e) {
        // A file error leaves an empty list, and its message joins the notes shown at the end.
        m_list.clear();
        notes.add(e.message());
    }
    fillList();
    // The entry that was current stays current; else the first.
    int row = 0;
    // If the remembered entry appears more than once, the last match wins. If it is gone, row 0 is
    // used.
    for (int i = 0; i < int(m_list.size()); ++i)
        if (m_list[i].UNICODT == previousId)
            row = i;
    setCurrentIndex(row);
    notes.show();
}

void ViewPokasWindow::fillList()
{
    // Signals are blocked so that changing the row count and items does not call entryChosen for
    // rows that are half rebuilt. The setCurrentIndex in rebuildList runs after the blocker has
    // ended.
    const QSignalBlocker block(m_table);
    m_table->setRowCount(int(m_list.size()));
    for (int r = 0; r < int(m_list.size()); ++r) {
        const QST& e = m_list[r];
        auto* mark = item(QString());
        mark->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        mark->setCheckState(e.MARK ? Qt::Checked : Qt::Unchecked);
        m_table->setItem(r, 0, mark);
        m_table->setItem(r, 1, item(QString::number(e.UNICODT), true));
        m_table->setItem(r, 2, item(QString::number(e.CODFORM), true));
        m_table->setItem(r, 3, item(e.NAME));
        m_table->setItem(r, 4, item(yearText(e.YEAR1), true));
        m_table->setItem(r, 5, item(yearText(e.YEAR2), true));
        m_table->setItem(r, 6, item(e.TWO ? QString::number(e.TWO) : QString(), true));
        m_table->setItem(r, 7, item(QString::number(e.TYPE), true));
        m_table->setItem(r, 8, item(e.SM ? QString::number(e.SM) : QString(), true));
        m_table->item(r, 3)->setToolTip(e.NAME);
    }
    // The mark column is shown only in marking mode, which is also when runCurrent runs the
    // checked entries.
    m_table->setColumnHidden(0, !m_marking->isChecked());
    m_table->resizeColumnsToContents();
    // resizeColumnsToContents resets the name column's resize mode, so the stretch is set again.
    m_table->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
}

void ViewPokasWindow::entryChosen()
{
    const int r = m_table->currentRow();
    // In marking mode markingToggled has disabled every breakdown button, so the per-type rules
    // below are skipped.
    if (m_marking->isChecked() || r < 0 || r >= int(m_list.size()))
        return;
    auto enable = [this](Breakdown b, bool on) { m_breakdown->button(int(b))->setEnabled(on); };
    // Type 2 allows only the rows breakdown and forces it. Type 1 disallows rows, so a checked
    // Rows switches to Districts. Other types enable all three of these buttons. The two remaining
    // buttons are not touched here.
    const int type = m_list[r].TYPE;
    enable(Breakdown::Districts, type != 2);
    enable(Breakdown::Institutions, type != 2);
    enable(Breakdown::Rows, type != 1);
    if (type == 1 && breakdown() == Breakdown::Rows)
        setBreakdown(Breakdown::Districts);
    if (type == 2)
        setBreakdown(Breakdown::Rows);
}

void ViewPokasWindow::seriesToggled(bool on)
{
    // Series, two years and marking exclude one another. Unchecking the other boxes fires their
    // own handlers, which rebuild the list as well.
    m_period->setVisible(on);
    if (on) {
        m_marking->setChecked(false);
        m_twoYears->setChecked(false);
    }
    // The marking box stays hidden while a series is on, and it is always hidden when institutions
    // are marked.
    m_marking->setVisible(!on && !m_context.selection.hasSelection());
    rebuildList();
}

void ViewPokasWindow::twoYearsToggled(bool on)
{
    if (on)
        m_series->setChecked(false);
    rebuildList();
}

void ViewPokasWindow::markingToggled(bool on)
{
    // Every breakdown button is disabled while marking is on. Turning marking off re-enables them
    // according to the current entry's type through entryChosen.
    for (QAbstractButton* b : m_breakdown->buttons())
        b->setEnabled(!on);
    rebuildList();
    if (!on)
        entryChosen();
}

void ViewPokasWindow::runCurrent()
{
    // The marks live only in the table's check boxes until this point; fillList creates the column
    // 0 item for every row, so item(r, 0) is never null.
    for (int r = 0; r < int(m_list.size()); ++r)
        m_list[r].MARK = m_table->item(r, 0)->checkState() == Qt::Checked;
    PokasContext context = m_context;
    context.selection.gorsdrav = m_gorsdrav->isChecked();
    PokasRunner runner(m_store, m_reference, context, m_hooks);
    // The columns picked in the previous run are handed to the runner and taken back after it, so
    // a column choice carries over to later runs in this window.
    runner.columns() = m_columns;
    PokasRunOptions o = options();
    PokasNotes notes;
    try {
        if (m_marking->isChecked()) {
            runner.runMarked(m_list, o, notes);
        } else {
            const int r = currentIndex();
            // With no valid current row, a default QST is run.
            runner.run(r >= 0 && r < int(m_list.size()) ? m_list[r] : QST{}, o, notes);
        }
    } catch (const platform::FileError& e) {
        notes.add(e.message());
    }
    m_columns = runner.columns();
    // The period as the run adjusted it.
    const QSignalBlocker b1(m_year1), b2(m_year2);
    m_year1->setValue(o.year1);
    m_year2->setValue(o.year2);
    notes.show();
}

} // namespace indicators
