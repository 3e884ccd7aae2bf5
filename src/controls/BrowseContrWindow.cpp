/*
 * Shows a form's control rules in four tabs: column rules, row rules, inter-table rules and table
 * calculations. The widgets are built once. load then reads the chosen form's source, builds
 * m_lists, applies the chosen sort and calls fill, which rebuilds every table from m_lists and
 * reads m_federal to decide on the extra federal-code columns. showChosen copies the current row's
 * formula into the box above the tabs. The sort radios and the federal button only change m_lists
 * or m_federal and re-fill. The print dialog sends the same m_source and m_lists to a preview or a
 * text file. BrowseContr at the end picks a form before the window exists.
 */
#include "controls/BrowseContrWindow.h"

#include "controls/ListWidgets.h"
#include "platform/ErrorReporter.h"
#include "platform/FrameHost.h"
#include "platform/Messages.h"
#include "platform/PreviewReport.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace controls {

namespace {

// The caption has two spaces. It is used as the window title and as the title of the messages this
// window shows.
const QString Caption = QStringLiteral("Список  контролей");
const QColor Green(0, 128, 0);
const QColor Blue(0, 0, 192);

// These indices follow the order the tabs are added and index both m_list and the headings array.
enum Tab { Columns, Rows, Tables, Calculations };

// A default (invalid) colour leaves the foreground as listCell set it.
QTableWidgetItem* cell(const QString& text, const QColor& color = {}, bool right = false)
{
    QTableWidgetItem* item = batch::listCell(text, right);
    if (color.isValid())
        item->setForeground(color);
    return item;
}

QTableWidgetItem* number(qint64 value)
{
    return cell(QString::number(value), {}, true);
}

// Items go into columns 0 onward, and the table takes ownership of each one.
void setRow(QTableWidget* list, int row, const std::vector<QTableWidgetItem*>& items)
{
    for (int c = 0; c < int(items.size()); ++c)
        list->setItem(row, c, items[size_t(c)]);
}

// The note label is added only when the note is non-empty; the inter-table tab has none.
QWidget* tabPage(const QString& note, QTableWidget* list)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    if (!note.isEmpty())
        layout->addWidget(new QLabel(note, page));
    layout->addWidget(list);
    return page;
}

shell::Pick pickForm(const dict::Settings& settings, const YearFiles& files)
{
    return shell::SelectList(settings, files, shell::ListType::Forms);
}

} // namespace

// An empty picker falls back to the form list of the year. buildWindow must run before load,
// because load writes the labels and tables and reads m_byCode.
BrowseContrWindow::BrowseContrWindow(const dict::Settings& settings, int year, const shell::Pick& form,
                                     FormPicker pick, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_files(SetYearFileNames(settings.programFolder, year)),
      m_pick(pick ? std::move(pick) : FormPicker(pickForm))
{
    setWindowTitle(Caption);
    buildWindow();
    load(form);
}

void BrowseContrWindow::buildWindow()
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* formButton = new QPushButton(QStringLiteral("Форма"), this);
    connect(formButton, &QPushButton::clicked, this, &BrowseContrWindow::chooseForm);
    top->addWidget(formButton);
    m_formCode = batch::valueLabel(this);
    top->addWidget(m_formCode);
    m_formName = batch::valueLabel(this);
    m_formName->setWordWrap(true);
    top->addWidget(m_formName, 1);
    top->addWidget(new QLabel(QStringLiteral("Год:"), this));
    top->addWidget(batch::valueLabel(this, QString::number(m_files.year)));
    layout->addLayout(top);

    m_formula = new QPlainTextEdit(this);
    m_formula->setReadOnly(true);
    // The box is sized for three lines of formula plus 12 for the frame.
    m_formula->setFixedHeight(m_formula->fontMetrics().lineSpacing() * 3 + 12);
    layout->addWidget(m_formula);

    m_tabs = new QTabWidget(this);
    const QStringList titles{QStringLiteral("По графам"), QStringLiteral("По строкам"),
                             QStringLiteral("Межтабличный"), QStringLiteral("Расчет таблиц")};
    const QStringList notes{
        QStringLiteral("строка=0 - по всем строкам таблицы"),
        QStringLiteral("графа=0 - по всем графам таблицы"), QString(),
        QStringLiteral("Нижеперечисленые строки и графы рассчитываются при вводе данных, при "
                       "нажатии кнопки <Расчет таблиц>")};
    for (int t = 0; t < 4; ++t) {
        m_list[t] = batch::makeList(this, {});
        m_tabs->addTab(tabPage(notes[t], m_list[t]), titles[t]);
        // The calculations tab has no formula to show, so its list is not connected, and
        // showChosen leaves the box empty for it.
        if (t != Calculations) {
            connect(m_list[t], &QTableWidget::currentCellChanged, this, [this, t] { showChosen(t); });
            connect(m_list[t], &QTableWidget::activated, this, [this, t] { showChosen(t); });
        }
    }
    // A tab switch shows the current row of the newly opened tab; index -1 clears the box.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int t) { showChosen(t); });
    layout->addWidget(m_tabs, 1);

    auto* bottom = new QHBoxLayout;
    m_federalButton = new QPushButton(QStringLiteral("Контроли Москвы"), this);
    m_federalButton->setToolTip(QStringLiteral("Формулы в кодах строк федеральной формы"));
    connect(m_federalButton, &QPushButton::clicked, this, &BrowseContrWindow::showFederal);
    bottom->addWidget(m_federalButton);
    auto* sort = new QGroupBox(QStringLiteral("Сортировка"), this);
    auto* sortLayout = new QHBoxLayout(sort);
    m_byCode = new QRadioButton(QStringLiteral("Код"), sort);
    m_byTable = new QRadioButton(QStringLiteral("таблица,стр,гр"), sort);
    // Table order is the default because buildBrowseContr already sorts by table, so load sorts
    // again only when "Код" is checked. The box is checked before its signal is connected, so no
    // sortBy runs while the window is being built.
    m_byTable->setChecked(true);
    sortLayout->addWidget(m_byCode);
    sortLayout->addWidget(m_byTable);
    // Switching the radio emits toggled twice, once off and once on; only the button turning on
    // acts, so each switch sorts once.
    connect(m_byCode, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            sortBy(BrowseSort::Code);
    });
    connect(m_byTable, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            sortBy(BrowseSort::Table);
    });
    bottom->addWidget(sort);
    auto* print = new QPushButton(QStringLiteral("Печать"), this);
    connect(print, &QPushButton::clicked, this, &BrowseContrWindow::printParameters);
    bottom->addWidget(print);
    bottom->addStretch(1);
    bottom->addWidget(new QLabel(QStringLiteral("Enter-выбор из списка"), this));
    layout->addLayout(bottom);
    resize(1000, 640);
}

// After a read failure the error is reported and the source becomes empty but keeps the year, form
// and name. The printout title and the text file name still work, and the lists are built from
// that empty source.
void BrowseContrWindow::load(const shell::Pick& form)
{
    m_formCode->setText(QString::number(form.code));
    m_formName->setText(form.name.trimmed());
    platform::Diagnostics diagnostics;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_source = readBrowseContrSource(m_files, form.code, form.name);
    } catch (const platform::FileError& e) {
        // The normal cursor is restored while the error message is shown, then the wait cursor is
        // set again for the rest of the load.
        QApplication::restoreOverrideCursor();
        platform::reportFileError(e);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_source = BrowseContrSource();
        m_source.year = m_files.year;
        m_source.form = form.code;
        m_source.formName = form.name;
    }
    m_lists = buildBrowseContr(m_source, diagnostics);
    // The current sort choice is kept when another form is loaded.
    if (m_byCode->isChecked())
        sortBrowseContr(m_lists, BrowseSort::Code);
    fill();
    QApplication::restoreOverrideCursor();
    platform::showDiagnostics(diagnostics, Caption);
}

// The federal view adds "контроль с кодами Москвы" as column 4 of row rules and an unheaded column
// 5 to inter-table rules. Without it, the inter-table tab has 5 columns, and column 4, with an
// empty heading, holds the formula.
void BrowseContrWindow::fill()
{
    const QString federalHeading = QStringLiteral("контроль с кодами Москвы");
    QStringList headings[4] = {
        {QStringLiteral("Код"), QStringLiteral("таблица"), QStringLiteral("строка"),
         QStringLiteral("контроль")},
        {QStringLiteral("Код контроля"), QStringLiteral("таблица"), QStringLiteral("графа"),
         QStringLiteral("контроль")},
        {m_federal ? QStringLiteral("Код") : QStringLiteral("Код контроля"), QStringLiteral("табл"),
         QStringLiteral("CodStr"), QStringLiteral("Nграфы"), QString()},
        {QStringLiteral("Код контроля"), QStringLiteral("табл"), QStringLiteral("Гр/стр"), QString()}};
    if (m_federal) {
        headings[Rows] << federalHeading;
        headings[Tables] << QString();
    }
    for (int t = 0; t < 4; ++t) {
        // clear drops both items and headers, so the column count and labels are set again on
        // every fill.
        m_list[t]->clear();
        m_list[t]->setColumnCount(int(headings[t].size()));
        m_list[t]->setHorizontalHeaderLabels(headings[t]);
    }
    QTableWidget* l = m_list[Columns];
    l->setRowCount(int(m_lists.columns.size()));
    for (int r = 0; r < l->rowCount(); ++r) {
        const Q_GR& q = m_lists.columns[size_t(r)];
        setRow(l, r, {number(q.UNICOD), number(q.CODTABL), cell(q.CODSTR, Green), cell(q.CONRIGHT, Blue)});
    }
    l = m_list[Rows];
    l->setRowCount(int(m_lists.rows.size()));
    for (int r = 0; r < l->rowCount(); ++r) {
        const QCS& q = m_lists.rows[size_t(r)];
        setRow(
            l, r,
            {number(q.UNICOD), number(q.CODTABL), cell(QString::number(q.CODGR), Green, true), cell(q.SS1)});
        if (m_federal)
            l->setItem(r, 4, cell(q.S_MOS));
    }
    l = m_list[Tables];
    l->setRowCount(int(m_lists.tables.size()));
    for (int r = 0; r < l->rowCount(); ++r) {
        const QCT& q = m_lists.tables[size_t(r)];
        setRow(l, r, {number(q.UNICOD), number(q.CODTABL), cell(q.CODSTR), number(q.CODGR), cell(q.USS1)});
        if (m_federal)
            l->setItem(r, 5, cell(q.S_MOS));
    }
    l = m_list[Calculations];
    l->setRowCount(int(m_lists.calculations.size()));
    for (int r = 0; r < l->rowCount(); ++r) {
        const BrowseRash& q = m_lists.calculations[size_t(r)];
        setRow(l, r, {cell(q.IDCONTR), number(q.CODTABL), cell(q.STRGR), cell(q.SS1)});
    }
    for (int t = 0; t < 4; ++t) {
        batch::fitColumns(m_list[t], {QStringLiteral("Код контроля"), QStringLiteral("таблица"),
                                      QStringLiteral("строка "), QStringLiteral("Nграфы  ")});
        // Only the federal inter-table tab has more than 5 columns (6), so its formula column 4
        // alone is widened to 420. The federal row tab has exactly 5 columns.
        if (m_list[t]->columnCount() > 5)
            m_list[t]->setColumnWidth(4, 420);
        // Setting the current cell fires currentCellChanged, and with it showChosen for each tab
        // in turn. That overwrites the box several times, which is why it is set once more for the
        // visible tab afterwards.
        if (m_list[t]->rowCount() > 0)
            m_list[t]->setCurrentCell(0, 0);
    }
    showChosen(m_tabs->currentIndex());
}

QString BrowseContrWindow::formula() const
{
    return m_formula->toPlainText();
}

void BrowseContrWindow::showChosen(int tab)
{
    // The row is also checked against the list sizes, so a signal fired while a table is being
    // rebuilt cannot index past m_lists.
    const int r = tab >= 0 && tab < 4 ? m_list[tab]->currentRow() : -1;
    QString text;
    if (r >= 0 && tab == Columns && r < int(m_lists.columns.size()))
        text = m_lists.columns[size_t(r)].CONRIGHT;
    else if (r >= 0 && tab == Rows && r < int(m_lists.rows.size()))
        text = m_lists.rows[size_t(r)].SS1;
    else if (r >= 0 && tab == Tables && r < int(m_lists.tables.size()))
        text = tableRuleFormula(m_lists.tables[size_t(r)]);
    m_formula->setPlainText(text);
}

void BrowseContrWindow::chooseForm()
{
    const shell::Pick form = m_pick(m_settings, m_files);
    // When nothing is picked, the current form and lists stay as they are.
    if (form.picked)
        load(form);
}

// The federal view only turns on. Once shown, the columns stay, the button is disabled, and
// repeated calls return at once.
void BrowseContrWindow::showFederal()
{
    if (m_federal)
        return;
    m_federal = true;
    m_federalButton->setEnabled(false);
    fill();
}

// Sorting re-fills, so every tab's current row goes back to the first.
void BrowseContrWindow::sortBy(BrowseSort sort)
{
    sortBrowseContr(m_lists, sort);
    fill();
}

// The dialog is modal. Closing it without a button leaves output None and does nothing. The
// printout and the file use the lists in their current sort order and the sections ticked in the
// dialog.
void BrowseContrWindow::printParameters()
{
    BrowseContrPrintWindow window(this);
    platform::execModal(window);
    if (window.output() == BrowseContrPrintWindow::Printer) {
        const platform::FontTextMeasurer measurer;
        platform::PreviewReport(
            composeBrowseContr(m_source, m_lists, window.sections(), measurer, QDateTime::currentDateTime()),
            this);
    } else if (window.output() == BrowseContrPrintWindow::TextFile) {
        writeBrowseContrText(m_settings.programFolder, m_source.form, m_files.year,
                             browseContrText(m_lists, window.sections()));
    }
}

// All checkboxes start unticked; with none ticked, the printout holds only the title and the text
// file has no section.
BrowseContrPrintWindow::BrowseContrPrintWindow(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Параметры печати"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Печатать контроли"), this);
    auto* checks = new QVBoxLayout(group);
    const QStringList texts{QStringLiteral(" по графам"), QStringLiteral(" по строкам"),
                            QStringLiteral("межтабличный")};
    for (int n = 0; n < 3; ++n) {
        m_checks[n] = new QCheckBox(texts[n], group);
        checks->addWidget(m_checks[n]);
    }
    layout->addWidget(group);
    m_printer = new QPushButton(QStringLiteral("на принтер"), this);
    m_file = new QPushButton(QStringLiteral("В текст.файл:  export\\contr.txt"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_printer);
    buttons->addWidget(m_file);
    layout->addLayout(buttons);
    // Each button records its choice before accept, so output() tells which button closed the
    // dialog.
    connect(m_printer, &QPushButton::clicked, this, [this] {
        m_output = Printer;
        accept();
    });
    connect(m_file, &QPushButton::clicked, this, [this] {
        m_output = TextFile;
        accept();
    });
}

BrowseSections BrowseContrPrintWindow::sections() const
{
    // The order is columns, rows, tables, matching the checkbox order.
    return {m_checks[0]->isChecked(), m_checks[1]->isChecked(), m_checks[2]->isChecked()};
}

} // namespace controls

// The same picker goes to the window, so its "Форма" button chooses forms the same way. The window
// has no parent and deletes itself on close.
QWidget* BrowseContr(const dict::Settings& settings, int year, const controls::FormPicker& pick)
{
    const YearFiles files = SetYearFileNames(settings.programFolder, year);
    const shell::Pick form =
        pick ? pick(settings, files) : shell::SelectList(settings, files, shell::ListType::Forms);
    if (!form.picked) {
        platform::message(QStringLiteral("Не заполнен справочник ФОРМ"), controls::Caption);
        return nullptr;
    }
    auto* window = new controls::BrowseContrWindow(settings, year, form, pick);
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}
