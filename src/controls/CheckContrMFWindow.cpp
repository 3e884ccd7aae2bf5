/*
 * Shows the inter-form controls of one rule set, lets the user mark them and pick a level, runs
 * them and shows what failed. ContrMFListWindow keeps the loaded controls in m_list and draws them
 * with fill(). setMark() keeps each control's MARK in step with its table row. The new rule set
 * fills the list when buildList() is asked; the old one fills it in the constructor. run() gets a
 * district or institution from pickLevelUnit, runs runMarked on a worker and hands the failures to
 * ContrMFResultWindow, which shows the details of the current row and prints through
 * composeFailures.
 */
#include "controls/CheckContrMFWindow.h"

#include "controls/CheckOtchetContrMF.h"
#include "controls/ListWidgets.h"
#include "platform/ErrorReporter.h"
#include "platform/FrameHost.h"
#include "platform/Messages.h"
#include "platform/PreviewReport.h"
#include "platform/WorkerRun.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace controls {
namespace contrmf {

namespace {

const QString ListCaption = QStringLiteral("Список межформенных контролей");
const QString OtherCaption = QStringLiteral("Дополнительные внутриформенные контроли");
const QString Failed = QStringLiteral("ОШИБКА");

// Makes a value label that is later found with findChild under useName; wrap lets a long control
// name take two lines.
QLabel* namedLabel(QWidget* parent, const QString& useName, bool wrap = false)
{
    QLabel* l = batch::valueLabel(parent);
    l->setObjectName(useName);
    l->setWordWrap(wrap);
    return l;
}

} // namespace

// m_files names the year's files for this rule set, built from the program folder; every load and
// run reads through it.
ContrMFListWindow::ContrMFListWindow(const dict::Settings& settings, int year, RuleSet set, int mode,
                                     QWidget* parent)
    : QDialog(parent), m_settings(settings), m_year(year), m_set(set), m_mode(mode),
      m_files(MFFiles::of(SetYearFileNames(settings.programFolder, year), set))
{
    setObjectName(set == RuleSet::New ? QStringLiteral("CheckContrMF")
                                      : QStringLiteral("CheckOtchetContrMF"));
    // Only the new rule set with mode 0 gets the caption of the extra intra-form controls; every
    // other case, the old set included, gets the list caption.
    setWindowTitle(set == RuleSet::New && mode == 0 ? OtherCaption : ListCaption);
    build();
    // The old rule set lists every control once, when the window opens.
    if (set == RuleSet::Old) {
        // The empty filter loads the whole list, and its diagnostics are kept in m_loadDiagnostics
        // for CheckOtchetContrMF to show after construction. On a file error the list stays empty,
        // and fill() still runs so the table matches it.
        try {
            m_list = loadList(m_files, set, {}, m_loadDiagnostics).list;
        } catch (const platform::FileError& e) {
            platform::reportFileError(e);
        }
        fill();
    }
}

void ContrMFListWindow::build()
{
    const bool isNew = m_set == RuleSet::New;
    m_levels = new controls::LevelGroup(this);
    // The new rule set inserts a mark column at index 1, so its columns are code, mark, name,
    // form, formula instead of code, name, form, formula; fill() and markColumn() use the same
    // one-column shift.
    QStringList headings{QStringLiteral("Код"), QStringLiteral("Наименование"), QStringLiteral("Форма"),
                         QStringLiteral("Формула")};
    if (isNew)
        headings.insert(1, QStringLiteral("Отметка"));
    m_view = batch::makeList(this, headings);
    m_view->setObjectName(QStringLiteral("?LIST1"));
    // Names wrap onto a second line; the whole name shows below the list.
    m_view->setWordWrap(true);
    // Each row is two text lines plus 8 pixels high; with a 16-pixel font that is 40.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() * 2 + 8);
    m_view->setToolTip(QStringLiteral("Можно отметить несколько контролей мышью"));
    // The sample texts set the starting widths of every column but the formula, which fill() sizes
    // to its contents.
    batch::fitColumns(m_view, isNew ? QStringList{QStringLiteral("00000"), QStringLiteral("Отметка"),
                                                  QString(44, QLatin1Char('n')), QStringLiteral("Форма")}
                                    : QStringList{QStringLiteral("00000"), QString(44, QLatin1Char('n')),
                                                  QStringLiteral("Форма")});
    // The columns scroll inside the list, so that the window fits the frame beside its side.
    m_view->setMinimumSize(520, 300);
    // A click on any cell of a row flips that row's mark.
    connect(m_view, &QTableWidget::cellClicked, this, [this](int row) { toggleMark(row); });
    // Puts the current control's full name into the label below the list; row -1, as when the
    // table is emptied, clears it.
    connect(m_view, &QTableWidget::currentCellChanged, this, [this](int row) {
        label(QStringLiteral("?G1:2"))
            ->setText(row >= 0 && row < int(m_list.size()) ? m_list[size_t(row)].NAME : QString());
    });

    auto* name = namedLabel(this, QStringLiteral("?G1:2"), true);
    name->setMinimumHeight(name->fontMetrics().height() * 2);

    // ListSide builds the column with the year, the levels and the mark buttons, all parented to
    // this window; finish() comes after the search row is added, so run and exit end the column.
    controls::ListSide side(this, m_year, m_levels);
    connect(side.markAll, &QPushButton::clicked, this, &ContrMFListWindow::markAll);
    connect(side.clearMarks, &QPushButton::clicked, this, &ContrMFListWindow::clearMarks);
    connect(side.run, &QPushButton::clicked, this, &ContrMFListWindow::run);

    auto* layout = new QVBoxLayout(this);
    if (isNew) {
        auto* filter = new QHBoxLayout;
        auto* formLabel = new QLabel(QStringLiteral("Форма"), this);
        formLabel->setObjectName(QStringLiteral("?STRING_1"));
        auto* form = new QLineEdit(QStringLiteral("0"), this);
        form->setObjectName(QStringLiteral("?LOCCODFORM"));
        // Form codes 0 to 999; 0 means every form, as the button text says.
        form->setValidator(new QIntValidator(0, 999, form));
        form->setMaximumWidth(form->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
        formLabel->setBuddy(form);
        QPushButton* build = controls::windowButton(
            this,
            QStringLiteral("Сформировать список контролей   (0-по всем формам; для 121-125 форм ставим12)"),
            QStringLiteral("?OK_SPISOKMF"));
        connect(build, &QPushButton::clicked, this, &ContrMFListWindow::buildList);
        connect(form, &QLineEdit::returnPressed, this, &ContrMFListWindow::buildList);
        // Only the new rule set has this count label and the status label, so fill() looks the
        // count up by name and tests it before use.
        auto* count = namedLabel(this, QStringLiteral("?QSPIS_RECORDS"));
        filter->addWidget(formLabel);
        filter->addWidget(form);
        filter->addWidget(build);
        filter->addStretch();
        filter->addWidget(new QLabel(QStringLiteral("Контролей:"), this));
        filter->addWidget(count);
        layout->addLayout(filter);

        auto* search = new QHBoxLayout;
        auto* number = new QLineEdit(this);
        number->setObjectName(QStringLiteral("?POISK_N"));
        number->setValidator(new QIntValidator(number));
        number->setMaximumWidth(number->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 16);
        QPushButton* find = controls::windowButton(this, QStringLiteral("Найти"), QStringLiteral("?POISK"));
        connect(find, &QPushButton::clicked, this, &ContrMFListWindow::find);
        connect(number, &QLineEdit::returnPressed, this, &ContrMFListWindow::find);
        search->addWidget(new QLabel(QStringLiteral("Номер контроля:"), this));
        search->addWidget(number);
        search->addWidget(find);
        side.layout->addLayout(search);
    }
    side.finish();

    auto* top = new QHBoxLayout;
    top->addWidget(m_view, 1);
    top->addLayout(side.layout);
    layout->addLayout(top, 1);
    layout->addWidget(name);
    if (isNew)
        layout->addWidget(namedLabel(this, QStringLiteral("?STR_MESSAGE")));
    layout->addWidget(new QLabel(controls::ControlListHint, this));
    batch::resizeWithin(this, {1250, 660});
}

// Widgets are looked up by object name on each call, so a name the window does not hold gives
// nullptr.
QLabel* ContrMFListWindow::label(const QString& useName) const
{
    return findChild<QLabel*>(useName);
}

QLineEdit* ContrMFListWindow::entry(const QString& useName) const
{
    return findChild<QLineEdit*>(useName);
}

QPushButton* ContrMFListWindow::button(const QString& useName) const
{
    return findChild<QPushButton*>(useName);
}

void ContrMFListWindow::buildList()
{
    platform::Diagnostics diagnostics;
    ListBuild build;
    // The filter is the window's mode and the typed form code; an empty field gives 0 from toInt,
    // which is the same as all forms.
    try {
        build = loadList(m_files, m_set, {m_mode, entry(QStringLiteral("?LOCCODFORM"))->text().toInt()},
                         diagnostics);
    } catch (const platform::FileError& e) {
        // On a file error the old list is dropped too, so the table never keeps controls from an
        // earlier build.
        platform::reportFileError(e);
        m_list.clear();
        fill();
        return;
    }
    m_list = std::move(build.list);
    fill();
    // Diagnostics come after the table is refilled; an empty result then gets a message built from
    // what was read.
    platform::showDiagnostics(diagnostics, windowTitle());
    if (m_list.empty())
        platform::message(noControlsText(build.read));
}

// Rebuilds every row from m_list, so the table's marks follow each control's MARK. Selecting the
// first row at the end fires currentCellChanged, which puts its name into ?G1:2.
void ContrMFListWindow::fill()
{
    m_view->setRowCount(int(m_list.size()));
    const int shift = m_set == RuleSet::New ? 1 : 0;
    for (int row = 0; row < int(m_list.size()); ++row) {
        const QSP& q = m_list[size_t(row)];
        m_view->setItem(row, 0, batch::listCell(QString::number(q.COD), true));
        // The mark cell starts blank; showListMark below writes its text from q.MARK.
        if (shift)
            m_view->setItem(row, 1, batch::listCell(QString(), false));
        m_view->setItem(row, 1 + shift, batch::listCell(q.NAME));
        m_view->setItem(row, 2 + shift, batch::listCell(QString::number(q.CODFORM), true));
        m_view->setItem(row, 3 + shift, batch::listCell(q.FORMA));
        controls::showListMark(m_view, row, q.MARK, markColumn());
    }
    // The formula column as wide as its longest text.
    m_view->resizeColumnToContents(3 + shift);
    if (QLabel* count = label(QStringLiteral("?QSPIS_RECORDS")))
        count->setText(QString::number(m_list.size()));
    if (!m_list.empty())
        m_view->setCurrentCell(0, 0);
}

// Rows outside the list are ignored, so a row can come straight from a signal.
void ContrMFListWindow::setMark(int row, bool marked)
{
    if (row < 0 || row >= int(m_list.size()))
        return;
    m_list[size_t(row)].MARK = marked;
    controls::showListMark(m_view, row, marked, markColumn());
}

void ContrMFListWindow::toggleMark(int row)
{
    if (row >= 0 && row < int(m_list.size()))
        setMark(row, !m_list[size_t(row)].MARK);
}

void ContrMFListWindow::markAll()
{
    for (int row = 0; row < int(m_list.size()); ++row)
        setMark(row, true);
}

void ContrMFListWindow::clearMarks()
{
    for (int row = 0; row < int(m_list.size()); ++row)
        setMark(row, false);
}

// Selects the first control whose code equals the typed number; an empty field searches for 0.
// Without a match it beeps and leaves the selection alone.
void ContrMFListWindow::find()
{
    const int number = entry(QStringLiteral("?POISK_N"))->text().toInt();
    for (int row = 0; row < int(m_list.size()); ++row) {
        if (m_list[size_t(row)].COD == number) {
            m_view->setCurrentCell(row, 0);
            m_view->scrollToItem(m_view->item(row, 0));
            return;
        }
    }
    QApplication::beep();
}

void ContrMFListWindow::run()
{
    const int level = m_levels->level();
    // Levels 1 and 3 ask for a district and, for level 1, an institution; a cancelled pick ends
    // the run with nothing changed.
    const std::optional<controls::LevelUnit> unit = controls::pickLevelUnit(m_settings, m_year, level);
    if (!unit)
        return;
    QLabel* status = label(QStringLiteral("?STR_MESSAGE"));
    const bool anyMarked = std::any_of(m_list.begin(), m_list.end(), [](const QSP& q) { return q.MARK; });
    // Only the new rule set requires at least one mark; the old one runs its list as it stands.
    if (m_set == RuleSet::New && !anyMarked) {
        status->setText(QStringLiteral("Нет отмеченных контролей"));
        return;
    }
    // The current row is saved here and set again after the result window or message has closed.
    const int selected = m_view->currentRow();
    if (status)
        status->setText(QStringLiteral("Идет проверка! Ждите."));
    const Choice choice{level, unit->district, unit->districtName, unit->institution, unit->institutionName};
    platform::Progress progress;
    platform::Diagnostics diagnostics;
    std::vector<QS11> failures;
    try {
        // The lambda captures by reference, so failures and diagnostics are filled in place while
        // progress is shown under the window title.
        platform::runOnWorker(progress, windowTitle(), this, [&] {
            failures = runMarked(m_list, m_files, choice, m_set, progress, diagnostics);
        });
    } catch (const platform::FileError& e) {
        if (status)
            status->clear();
        platform::reportFileError(e);
        return;
    }
    platform::showDiagnostics(diagnostics, windowTitle());
    if (status)
        status->setText(QStringLiteral("Готово"));
    // With the new rule set a clean run shows only a message; the old set opens the result window
    // even with no failures.
    if (m_set == RuleSet::New && failures.empty()) {
        platform::message(QStringLiteral("Ошибок нет"));
    } else {
        // The printout heads with the formula of the list's current row, the last one after a run.
        const QString formula = m_list.empty() ? QString() : m_list.back().FORMA;
        ContrMFResultWindow window(std::move(failures), formula, m_set, unit->districtName,
                                   unit->institutionName, this);
        platform::execModal(window);
    }
    if (status)
        status->clear();
    if (selected >= 0)
        m_view->setCurrentCell(selected, 0);
}

// Takes the failures by value and keeps them; table row i shows m_failures[i], which showRow()
// relies on.
ContrMFResultWindow::ContrMFResultWindow(std::vector<QS11> failures, QString formula, RuleSet set,
                                         const QString& districtName, const QString& institutionName,
                                         QWidget* parent)
    : QDialog(parent), m_failures(std::move(failures)), m_formula(std::move(formula)), m_set(set)
{
    setObjectName(QStringLiteral("ContrMFResult"));
    setWindowTitle(QStringLiteral("Результат межформенного контроля"));
    // Column 3 has no heading and shows each failure's O text; fitColumns sizes it by the Failed
    // text.
    m_view = batch::makeList(this, {QStringLiteral("Контроль"), QStringLiteral("код"),
                                    QStringLiteral("Название"), QString(), QStringLiteral("Отклонение"),
                                    QStringLiteral("Расчет (слагаемые=0 пропущены)")});
    m_view->setObjectName(QStringLiteral("?LIST2"));
    m_view->setRowCount(int(m_failures.size()));
    for (int row = 0; row < int(m_failures.size()); ++row) {
        const QS11& f = m_failures[size_t(row)];
        m_view->setItem(row, 0, batch::listCell(QString::number(f.CODCONTR), true));
        m_view->setItem(row, 1, batch::listCell(QString::number(f.CODUCH), true));
        m_view->setItem(row, 2, batch::listCell(f.UCH));
        m_view->setItem(row, 3, batch::listCell(f.O));
        m_view->setItem(row, 4, batch::listCell(f.SUM1.toPlain(), true));
        m_view->setItem(row, 5, batch::listCell(f.S));
    }
    batch::fitColumns(m_view, {QStringLiteral("Контроль"), QStringLiteral("00000"),
                               QString(35, QLatin1Char('n')), Failed, QStringLiteral("-99999999.99")});
    m_view->setMinimumSize(600, 300); // its columns scroll

    auto* grid = new QGridLayout;
    // addDetail appends each caption and value label as a new grid row; showRow() refills the
    // first three, and the last three are set once here.
    controls::addDetail(grid, this, QStringLiteral("?QS11:NAMECONTR"), QStringLiteral("Контроль:"));
    controls::addDetail(grid, this, QStringLiteral("?QS11:NAMECONTR1"), QStringLiteral("Формула:"));
    controls::addDetail(grid, this, QStringLiteral("?QS11:S"), QStringLiteral("Расчет:"));
    controls::addDetail(grid, this, QStringLiteral("?LOCNAZVREG"), QStringLiteral("Район:"))
        ->setText(districtName);
    controls::addDetail(grid, this, QStringLiteral("?LOCNAZVUCH"), QStringLiteral("ЛПУ:"))
        ->setText(institutionName);
    controls::addDetail(grid, this, QStringLiteral("?QS11_RECORDS"), QStringLiteral("Ошибок:"))
        ->setText(QString::number(m_failures.size()));
    auto* print = controls::windowButton(this, QStringLiteral("Печать"), QStringLiteral("?PRNT"));
    connect(print, &QPushButton::clicked, this, &ContrMFResultWindow::print);
    // Connected before layOutResultWindow selects row 0, so the first failure's details show as
    // the window opens.
    connect(m_view, &QTableWidget::currentCellChanged, this, [this](int row) { showRow(row); });
    controls::layOutResultWindow(this, m_view, grid, print);
}

QLabel* ContrMFResultWindow::label(const QString& useName) const
{
    return findChild<QLabel*>(useName);
}

void ContrMFResultWindow::showRow(int row)
{
    // A row of -1 or past the end leaves the detail labels as they are.
    if (row < 0 || row >= int(m_failures.size()))
        return;
    const QS11& f = m_failures[size_t(row)];
    label(QStringLiteral("?QS11:NAMECONTR"))->setText(f.NAMECONTR);
    label(QStringLiteral("?QS11:NAMECONTR1"))->setText(f.NAMECONTR1);
    label(QStringLiteral("?QS11:S"))->setText(f.S);
}

platform::PrintDocument ContrMFResultWindow::printout() const
{
    const platform::FontTextMeasurer measurer;
    // The document is composed anew on each call and stamped with the current date and time.
    return composeFailures(m_formula, m_failures, m_set, measurer, QDateTime::currentDateTime());
}

void ContrMFResultWindow::print()
{
    platform::PreviewReport(printout(), this);
}

} // namespace contrmf

void CheckContrMF(const dict::Settings& settings, int year, int unused, int mode, QWidget* parent)
{
    // The third argument is ignored; a year that refuseYear rejects opens nothing, and the modal
    // window lives on the stack until it closes.
    Q_UNUSED(unused);
    if (contrmf::refuseYear(year))
        return;
    contrmf::ContrMFListWindow window(settings, year, contrmf::RuleSet::New, mode, parent);
    platform::execModal(window);
}

QWidget* CheckOtchetContrMF(const dict::Settings& settings, int year)
{
    // Returns nullptr for a refused year; otherwise a window with no parent that the caller shows
    // and that deletes itself on close. The diagnostics kept by the constructor are shown before
    // it is returned.
    if (contrmf::refuseYear(year))
        return nullptr;
    auto* window = new contrmf::ContrMFListWindow(settings, year, contrmf::RuleSet::Old, 0);
    window->setAttribute(Qt::WA_DeleteOnClose);
    platform::showDiagnostics(window->loadDiagnostics(), window->windowTitle());
    return window;
}

} // namespace controls
