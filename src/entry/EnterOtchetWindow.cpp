/*
 * The main report-entry dialog over a ReportEntry. It holds a header with form, table, institution
 * and year, and a search line with the column-mode and checks-off switches. Below them are the
 * EntryGridView with its EntryGridModel over the current table, and two rows of buttons. Nearly
 * every action first commits the grid's open editor so that the typed value reaches the entry,
 * then calls the ReportEntry and redraws through reload or showTable. Changing the form or
 * institution leaves the current report, picks a new one and passes switchTo's load result to
 * afterLoad, which redraws or closes. Control, print and help go through replaceable function
 * members, set here to the shell's routines.
 */
#include "entry/EnterOtchetWindow.h"

#include "controls/ControlOtchet.h"
#include "entry/EntryGridModel.h"
#include "entry/EntryGridView.h"
#include "entry/EntryRowWindow.h"
#include "entry/PrintOtchet.h"
#include "platform/FieldText.h"
#include "platform/FrameHost.h"
#include "shell/ShowHelp.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

using namespace platform;

namespace entry {

namespace {

// Shows the busy cursor for its scope; the destructor restores it even when the guarded call
// throws.
struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The default control action: in-form control over the report's year, form, files, values and
// table list.
void defaultControl(ReportEntry& e, QWidget* parent)
{
    controls::ControlOtchet(e.choice().year, Decimal(e.choice().form), controls::ControlFiles::of(e.files()),
                            controls::ReportView(e.report()), e.tables(), parent);
}

// The default print: the current table's code and its other fields, together with the whole report
// and the table list.
void defaultPrint(ReportEntry& e, QWidget* parent)
{
    const dict::QST& t = e.table();
    PrintOtchet(e.files(), e.choice().formName, Decimal(e.choice().form), e.choice().year, e.title(),
                t.CODTABL, e.report(), t.TYPE, t.A, t.SM, e.tables(), parent);
}

} // namespace

EnterOtchetWindow::EnterOtchetWindow(dict::Settings& settings, ReportEntry& entry, bool interactive,
                                     EntryPickers pickers, QWidget* parent)
    : QDialog(parent), runControl(defaultControl), runPrint(defaultPrint),
      runHelp([](const dict::Settings& s, QWidget* p) { shell::ShowHelp(s, 1, 0, p); }), m_settings(settings),
      m_entry(entry), m_interactive(interactive), m_pickers(std::move(pickers))
{
    // build must come first, because showTable writes into the widgets and the model that build
    // creates.
    build();
    showTable();
}

QPushButton* EnterOtchetWindow::button(const QString& useName) const
{
    // value() gives null for a name that was never added.
    return m_buttons.value(useName);
}

QPushButton* EnterOtchetWindow::addButton(const QString& useName, const QString& text, const QString& tip,
                                          void (EnterOtchetWindow::*slot)())
{
    auto* b = new QPushButton(text, this);
    b->setToolTip(tip);
    // The buttons take keyboard focus, so keyPressEvent can press the focused one; autoDefault is
    // off, so no button becomes the default for Enter.
    b->setFocusPolicy(Qt::StrongFocus);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, slot);
    // Each button is kept under its use name (e.g. ?RT) for button() and for the enabling in
    // showTable.
    m_buttons.insert(useName, b);
    return b;
}

void EnterOtchetWindow::build()
{
    m_form = new QLabel(this);  // ?STRING2
    m_table = new QLabel(this); // ?STRING1
    m_uch = new QLabel(this);   // ?LOCCODUCH
    m_year = new QLabel(this);  // ?LOCGLOBYEAR
    QFont bold = m_form->font();
    bold.setBold(true);
    m_form->setFont(bold);
    m_table->setFont(bold);
    m_table->setWordWrap(true);
    m_form->setWordWrap(true); // a long form name takes a second line on a small screen
    auto* head = new QGridLayout;
    head->addWidget(m_form, 0, 0);
    head->addWidget(m_year, 0, 1, Qt::AlignRight);
    head->addWidget(m_uch, 0, 2, Qt::AlignRight);
    head->addWidget(m_table, 1, 0, 1, 3);
    head->setColumnStretch(0, 1);

    m_search = new QLineEdit(this); // ?POISKSTR
    m_search->setMaxLength(50);
    m_columnMode = new QCheckBox(QStringLiteral("Ввод по колонкам (разделитель дробной части точка)"), this);
    m_checksOff = new QCheckBox(QStringLiteral("ОтключитьКонтроль при вводе данных"), this);
    auto* find = addButton(QStringLiteral("?POISK_STR"), QStringLiteral("Найти строку по контексту"),
                           QString(), &EnterOtchetWindow::search);
    auto* searchLine = new QHBoxLayout;
    searchLine->addWidget(m_search, 1);
    searchLine->addWidget(find);
    searchLine->addWidget(m_columnMode);
    searchLine->addWidget(m_checksOff);
    connect(m_search, &QLineEdit::returnPressed, this, &EnterOtchetWindow::search);
    // Turning column mode on moves the cursor to the first data column of the current row, or of
    // row 0 when there is no current row (-1).
    connect(m_columnMode, &QCheckBox::toggled, this, [this](bool on) {
        m_grid->setColumnMode(on);
        if (on)
            m_grid->setCurrentIndex(
                m_model->index(std::max(0, m_grid->currentIndex().row()), EntryGridModel::FirstDataColumn));
        m_grid->setFocus();
    });
    // The box acts on the entry directly; showTable sets it back from the entry without firing
    // this.
    connect(m_checksOff, &QCheckBox::toggled, this, [this](bool on) { m_entry.setChecksOff(on); });

    m_grid = new EntryGridView(this); // ?BROWSE:1
    m_model = new EntryGridModel(m_entry, this);
    m_grid->setModel(m_model);
    connect(m_grid, &EntryGridView::rowWindowRequested, this, &EnterOtchetWindow::openRowWindow);
    // A double click opens the row window only outside column mode.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        if (!m_grid->columnMode())
            openRowWindow(i.row());
    });
    connect(m_grid, &EntryGridView::tablesRequested, this, &EnterOtchetWindow::selectTable);
    connect(m_grid, &EntryGridView::rowsRequested, this, &EnterOtchetWindow::selectRow);

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(head);
    lay->addLayout(searchLine);
    lay->addWidget(m_grid, 1);
    lay->addWidget(buildButtons());
    setWindowTitle(m_entry.title());
    resize(1240, 820);
    // F4 and F5 work anywhere in the window; the grid asks for the same actions through its own
    // signals.
    for (auto [key, slot] : {std::pair{Qt::Key_F4, &EnterOtchetWindow::selectTable},
                             std::pair{Qt::Key_F5, &EnterOtchetWindow::selectRow}}) {
        auto* s = new QShortcut(QKeySequence(key), this);
        connect(s, &QShortcut::activated, this, slot);
    }
}

QWidget* EnterOtchetWindow::buildButtons()
{
    auto* box = new QWidget(this);
    auto* g = new QGridLayout(box);
    g->setContentsMargins(0, 0, 0, 0);
    using W = EnterOtchetWindow;
    const QList<QPushButton*> first{
        addButton("?LPU", "ЛПУ", "ВЫБОР УЧРЕЖДЕНИЯ", &W::newInstitution),
        addButton("?NEWFORM", "Форма", "ВЫБОР ФОРМЫ", &W::newForm),
        addButton("?NEWTABL", "Таблица", "ВЫБОР ТАБЛИЦЫ - F4", &W::selectTable),
        addButton("?UPTABL", "Предыдущая таблица", QString(), &W::previousTable),
        addButton("?DNTABL", "Следующая таблица", QString(), &W::nextTable),
        addButton("?CLEARTABL", "Очистить таблицу", "Очистить данную таблицу", &W::clearTable),
        addButton("?RT", "Расчет таблиц", "Расчет данной таблицы", &W::calculate),
    };
    const QList<QPushButton*> second{
        addButton("?PUTTABL", "СохранитьТаблицу", QString(), &W::saveTable),
        addButton("?SAVEOTH", "Сохранить отчет", QString(), &W::saveReport),
        addButton("?DEL1", "Удалить отчет", "Удалить весь отчет", &W::deleteReport),
        addButton("?CONTRS", "Контроль", "Внутриформенный контроль  отчета", &W::control),
        addButton("?PRNT1", "Printer", QString(), &W::print),
        addButton("?EXCEL", "  Excel     ", QString(), &W::exportExcel),
        addButton("?HELP_", "Справка", QString(), &W::help),
    };
    for (int i = 0; i < first.size(); ++i)
        g->addWidget(first[i], 0, i);
    for (int i = 0; i < second.size(); ++i)
        g->addWidget(second[i], 1, i);
    // Form and institution can be changed only in an interactive run.
    button("?LPU")->setEnabled(m_interactive);
    button("?NEWFORM")->setEnabled(m_interactive);
    return box;
}

void EnterOtchetWindow::showTable(int row)
{
    // Redraws everything that depends on the current table, then puts the cursor on `row`, clamped
    // to the rows present.
    const dict::QST& t = m_entry.table();
    m_form->setText(QString::number(m_entry.choice().form) + QLatin1Char(' ') +
                    platform::cutRight(m_entry.choice().formName));
    m_table->setText(t.CODTABL.toPlain() + QLatin1Char(' ') + platform::cutRight(t.NAME));
    m_uch->setText(QString::number(m_entry.choice().institution));
    m_year->setText(QString::number(m_entry.choice().year));
    setWindowTitle(m_entry.title());
    m_model->reload();
    m_grid->fitColumns(m_model->dataColumns(), t.SM);
    // Previous and next are enabled only where a neighbouring table exists: with 5 tables, table 0
    // enables only next and table 4 only previous.
    button("?UPTABL")->setEnabled(m_entry.currentTable() > 0);
    button("?DNTABL")->setEnabled(m_entry.currentTable() + 1 < int(m_entry.tables().size()));
    // Calculation is offered only when the table's layout has calculation rules.
    button("?RT")->setEnabled(!m_entry.layout().rash.rules.empty());
    {
        // The blocker keeps toggled from calling setChecksOff again while the box is set from the
        // entry.
        const QSignalBlocker block(m_checksOff);
        m_checksOff->setChecked(m_entry.checksOff());
    }
    // The cursor goes to the first data column, or to column 0 when the table has none. Row 40 on
    // a 30-row table becomes row 29, since the bound is max(0, 29); an empty table gives row 0,
    // since max(0, -1) = 0.
    const int column = m_model->dataColumns() > 0 ? int(EntryGridModel::FirstDataColumn) : 0;
    const QModelIndex at = m_model->index(std::clamp(row, 0, std::max(0, m_model->rowCount() - 1)), column);
    m_grid->setCurrentIndex(at);
    m_grid->scrollTo(at);
    m_grid->setFocus();
}

void EnterOtchetWindow::commitEdit()
{
    // Pushes the text of an editor still open in the grid into the model, so that the entry sees
    // it before the action runs.
    m_grid->entryDelegate()->commitOpenEditor();
}

void EnterOtchetWindow::changeTable(int index)
{
    commitEdit();
    // A negative index, one past either end (as next on the last table gives), or the current
    // table does nothing.
    if (index < 0 || index >= int(m_entry.tables().size()) || index == m_entry.currentTable())
        return;
    bool loaded = false;
    {
        WaitCursor wait;
        loaded = m_entry.gotoTable(index);
    }
    // A table that fails to load closes the window through reject, which also closes the entry.
    if (!loaded) {
        reject();
        return;
    }
    showTable();
}

void EnterOtchetWindow::openRowWindow(int row)
{
    commitEdit();
    EntryRowWindow w(m_entry, row, this);
    platform::execModal(w);
    // The row window may have changed values, so the grid is reloaded from the entry.
    m_model->reload();
    const int table = w.requestedTable();
    // When the row window asks for another table and the switch succeeds, that table's first row
    // opens in a new row window, so the walk goes on across tables.
    if (table >= 0) {
        changeTable(table);
        if (m_entry.currentTable() == table)
            openRowWindow(0);
        return;
    }
    // Otherwise the grid comes back on the row the row window last showed.
    showTable(w.row());
}

void EnterOtchetWindow::selectTable()
{
    commitEdit();
    changeTable(chooseTableFromList(m_entry.tables(), m_entry.currentTable(), this));
}

void EnterOtchetWindow::selectRow()
{
    commitEdit();
    const int row = chooseRowFromList(m_entry.layout().list, m_grid->currentIndex().row(), this);
    if (row >= 0)
        openRowWindow(row);
}

void EnterOtchetWindow::nextTable()
{
    // Past the last table changeTable does nothing, as for previous before the first.
    changeTable(m_entry.currentTable() + 1);
}

void EnterOtchetWindow::previousTable()
{
    changeTable(m_entry.currentTable() - 1);
}

void EnterOtchetWindow::saveReport()
{
    commitEdit();
    WaitCursor wait;
    m_entry.saveOtchet();
    // The grid is reloaded from the entry after the save.
    m_model->reload();
}

void EnterOtchetWindow::saveTable()
{
    commitEdit();
    m_entry.saveTabl();
}

void EnterOtchetWindow::deleteReport()
{
    commitEdit();
    // The window closes only once the report is really deleted; reportDeleted then lets
    // EnterOtchet clear the caller's district.
    if (!m_entry.deleteOtchet())
        return;
    m_deleted = true;
    QDialog::accept();
}

void EnterOtchetWindow::clearTable()
{
    commitEdit();
    // The table is redrawn only when the clearing went through.
    if (m_entry.clearTabl())
        showTable();
}

void EnterOtchetWindow::calculate()
{
    commitEdit();
    // The row is read before calculating, so the cursor can return to it after the reload.
    const int row = m_grid->currentIndex().row();
    m_entry.calcTabl();
    m_model->reload();
    showTable(row);
}

void EnterOtchetWindow::control()
{
    commitEdit();
    // The grid's rows are stored into the report first, so that control works on what is on
    // screen; print does the same.
    m_entry.storeTablRows();
    if (runControl)
        runControl(m_entry, this);
}

void EnterOtchetWindow::print()
{
    commitEdit();
    m_entry.storeTablRows();
    if (runPrint)
        runPrint(m_entry, this);
}

void EnterOtchetWindow::exportExcel()
{
    commitEdit();
    m_entry.exportTablExcel();
}

void EnterOtchetWindow::search()
{
    // The search starts from the current row; on a hit the current column is kept, or column 0
    // when there is no current cell.
    const int found = m_entry.findRowByText(m_search->text(), m_grid->currentIndex().row());
    if (found < 0)
        return;
    const QModelIndex at = m_model->index(found, std::max(0, m_grid->currentIndex().column()));
    m_grid->setCurrentIndex(at);
    m_grid->scrollTo(at);
}

// Loaded redraws the window; NoRows closes the entry before the dialog closes; Refused only closes
// the dialog.
void EnterOtchetWindow::afterLoad(ReportEntry::Load load)
{
    if (load == ReportEntry::Load::Loaded) {
        showTable();
        return;
    }
    if (load == ReportEntry::Load::NoRows)
        m_entry.closeEntry();
    QDialog::accept();
}

void EnterOtchetWindow::newForm()
{
    commitEdit();
    // When leaveReport returns false the user stays on this report.
    if (!m_entry.leaveReport())
        return;
    const YearFiles files = SetYearFileNames(m_entry.programFolder(), m_entry.choice().year);
    const EntryPick form = m_pickers.selectList(m_settings, files, 1);
    // A cancelled pick or form 0 goes back to the same report by relocking it; when the relock
    // fails the window closes.
    if (!form.picked || form.code == 0) {
        if (!m_entry.relock())
            QDialog::accept();
        return;
    }
    EntryChoice c = m_entry.choice();
    c.form = form.code;
    c.formName = form.name;
    afterLoad(m_entry.switchTo(c));
}

void EnterOtchetWindow::newInstitution()
{
    commitEdit();
    if (!m_entry.leaveReport())
        return;
    const YearFiles files = SetYearFileNames(m_entry.programFolder(), m_entry.choice().year);
    const auto c = chooseInstitution(m_settings, files, m_entry.choice(), 2, m_pickers);
    // Unlike newForm, a cancelled institution pick closes the window without relocking the report
    // it left.
    if (!c || c->institution <= 0) {
        QDialog::accept();
        return;
    }
    afterLoad(m_entry.switchTo(*c));
}

void EnterOtchetWindow::help()
{
    if (runHelp)
        runHelp(m_settings, this);
}

void EnterOtchetWindow::keyPressEvent(QKeyEvent* event)
{
    if (!pressFocusedButton(this, event))
        QDialog::keyPressEvent(event);
}

void EnterOtchetWindow::reject()
{
    commitEdit();
    // Esc, the close button and a failed table load all come here; the open edit is committed
    // first, and the dialog stays open when closeEntry returns false.
    if (m_entry.closeEntry())
        QDialog::reject();
}

} // namespace entry
