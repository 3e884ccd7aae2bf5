/*
 * Builds the dialog that lists the inter-table row controls and the dialog that shows their
 * results. The list window loads the rule list once, in its constructor, and gives each entry one
 * row with a check box in column 0. It keeps each entry's MARK in step with that check box and
 * records the control number of the current row. A run needs a chosen control and a picked level
 * unit; it then evaluates the marked rules on a worker and either says there are no errors or
 * opens the result window modally. The result window lists the QS11 records, shows the current
 * one's row code, row name and formula in labels below the list, and can export the list to a
 * spreadsheet.
 */
#include "controls/CheckContr2tWindow.h"

#include "controls/ListWidgets.h"
#include "platform/ErrorReporter.h"
#include "platform/FrameHost.h"
#include "platform/Messages.h"
#include "platform/WorkerRun.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace controls {
namespace contr2t {

namespace {

const QString Caption = QStringLiteral("Список контролей по строкам между таблицами");
const QColor FormulaColour(0, 0, 139); // dark blue
// The itemChanged handler and setMark compare against this index, while fill writes the check box
// into column 0 directly, so the two must stay equal.
constexpr int Mark = 0;                // the column whose check box marks a rule

} // namespace

CheckContr2tWindow::CheckContr2tWindow(const dict::Settings& settings, int year, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_year(year),
      m_files(Contr2tFiles::of(SetYearFileNames(settings.programFolder, year)))
{
    setObjectName(QStringLiteral("CheckContr2t"));
    setWindowTitle(Caption);
    // If loading throws a FileError, it is reported and m_list stays default-constructed. The
    // window then opens with no rows instead of failing.
    try {
        m_list = loadContr2tList(m_files, m_loadDiagnostics);
    } catch (const platform::FileError& e) {
        platform::reportFileError(e);
    }
    // build has to come first because fill writes into m_view, which build creates.
    build();
    fill();
}

void CheckContr2tWindow::build()
{
    m_levels = new controls::LevelGroup(this);
    m_message = batch::valueLabel(this);
    m_message->setObjectName(QStringLiteral("?STR_MESSAGE"));

    m_view = batch::makeList(this, {QStringLiteral("Контроль\nТип\nФорма"),
                                    QStringLiteral("Название контроля"), QStringLiteral("Формула")});
    m_view->setObjectName(QStringLiteral("?LIST1"));
    m_view->setWordWrap(true);
    // Each row is three text lines plus 8 pixels tall, because the head cell puts the number, kind
    // and form on separate lines. The minimum height below is six such rows.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() * 3 + 8);
    m_view->setColumnWidth(0, m_view->fontMetrics().horizontalAdvance(QStringLiteral("межтабличн")) + 48);
    m_view->setColumnWidth(1, m_view->fontMetrics().horizontalAdvance(QLatin1Char('m')) * 34);
    m_view->setToolTip(controls::ControlListHint);
    m_view->setMinimumWidth(520); // its columns scroll
    m_view->setMinimumHeight(m_view->verticalHeader()->defaultSectionSize() * 6);
    // Only rows in range update m_chosen. A current cell of -1 keeps the last choice.
    connect(m_view, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0 && row < int(m_list.entries.size()))
            m_chosen = m_list.entries[size_t(row)].COD;
    });
    // This handler runs for edits in any column, but only the Mark column changes MARK. fill and
    // setMark block signals while they set check states, so only the user's toggles reach it.
    connect(m_view, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == Mark && item->row() < int(m_list.entries.size()))
            m_list.entries[size_t(item->row())].MARK = item->checkState() == Qt::Checked;
    });

    controls::ListSide side(this, m_year, m_levels);
    connect(side.markAll, &QPushButton::clicked, this, &CheckContr2tWindow::markAll);
    connect(side.clearMarks, &QPushButton::clicked, this, &CheckContr2tWindow::clearMarks);
    connect(side.run, &QPushButton::clicked, this, &CheckContr2tWindow::run);
    side.finish();

    auto* top = new QHBoxLayout;
    top->addWidget(m_view, 1);
    top->addLayout(side.layout);
    auto* hint = new QLabel(controls::ControlListHint, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(m_message);
    layout->addWidget(hint);
    batch::resizeWithin(this, {1200, 640});
}

void CheckContr2tWindow::fill()
{
    // Blocks itemChanged while the rows are built, so setting check states does not write back
    // into entries halfway through the fill.
    const QSignalBlocker block(m_view);
    m_view->setRowCount(int(m_list.entries.size()));
    for (int row = 0; row < int(m_list.entries.size()); ++row) {
        const QSP& q = m_list.entries[size_t(row)];
        // The head cell holds COD, MF and CODFORM on three lines. For example, COD 12, MF "2" and
        // form 5 give "12\n2\n5".
        QTableWidgetItem* head = batch::listCell(QString::number(q.COD) + QLatin1Char('\n') + q.MF +
                                                 QLatin1Char('\n') + QString::number(q.CODFORM));
        head->setFlags(head->flags() | Qt::ItemIsUserCheckable);
        head->setCheckState(q.MARK ? Qt::Checked : Qt::Unchecked);
        m_view->setItem(row, 0, head);
        m_view->setItem(row, 1, batch::listCell(q.PRIM));
        QTableWidgetItem* formula = batch::listCell(q.FORMA);
        formula->setForeground(FormulaColour);
        m_view->setItem(row, 2, formula);
        controls::showListMark(m_view, row, q.MARK);
    }
}

QPushButton* CheckContr2tWindow::button(const QString& useName) const
{
    return findChild<QPushButton*>(useName);
}

// Rows out of range are ignored. The entry is updated first. The check box is then set with
// signals blocked so itemChanged does not write MARK a second time, and finally the row mark is
// redrawn.
void CheckContr2tWindow::setMark(int row, bool marked)
{
    if (row < 0 || row >= int(m_list.entries.size()))
        return;
    m_list.entries[size_t(row)].MARK = marked;
    const QSignalBlocker block(m_view);
    // The range check above keeps this item in place, because fill creates one row per entry.
    m_view->item(row, Mark)->setCheckState(marked ? Qt::Checked : Qt::Unchecked);
    controls::showListMark(m_view, row, marked);
}

void CheckContr2tWindow::markAll()
{
    for (int row = 0; row < int(m_list.entries.size()); ++row)
        setMark(row, true);
}

void CheckContr2tWindow::clearMarks()
{
    for (int row = 0; row < int(m_list.entries.size()); ++row)
        setMark(row, false);
}

void CheckContr2tWindow::run()
{
    // m_chosen stays 0 until some row has been current. Until then a run only beeps, even when
    // rules are marked, because the run itself evaluates the marked rules and not the chosen one.
    if (m_chosen == 0) {
        QApplication::beep();
        return;
    }
    const int level = m_levels->level();
    const std::optional<controls::LevelUnit> unit = controls::pickLevelUnit(m_settings, m_year, level);
    // With no unit picked, the run is dropped without a message.
    if (!unit)
        return;
    runWith({level, unit->district, unit->institution});
}

void CheckContr2tWindow::runWith(const Choice& choice)
{
    m_message->setText(QStringLiteral("Идет проверка! Ждите."));
    platform::Progress progress;
    platform::Diagnostics diagnostics;
    RunResult result;
    // The lambda writes result and diagnostics by reference. A FileError caught here clears the
    // message and is reported, and nothing after it is shown.
    try {
        platform::runOnWorker(progress, Caption, this,
                              [&] { result = runMarked(m_list, m_files, choice, progress, diagnostics); });
    } catch (const platform::FileError& e) {
        m_message->clear();
        platform::reportFileError(e);
        return;
    }
    // Diagnostics from the run are shown before the result window or the "Ошибок нет" message.
    platform::showDiagnostics(diagnostics, Caption);
    m_message->setText(QStringLiteral("Готово"));
    if (result.results.empty()) {
        platform::message(QStringLiteral("Ошибок нет"));
    } else {
        // The results are moved into the window, so result.results must not be read after this.
        // lastCount feeds the "?KOL" label.
        Contr2tResultWindow window(std::move(result.results), result.lastCount, choice.level,
                                   m_settings.programFolder, this, m_settings.GLOBTEMP);
        platform::execModal(window);
    }
    // Runs once the result window is closed or the message has been dismissed.
    m_message->clear();
}

Contr2tResultWindow::Contr2tResultWindow(std::vector<QS11> results, int lastCount, int level,
                                         QString programFolder, QWidget* parent, QString globTemp)
    : QDialog(parent), m_results(std::move(results)), m_level(level),
      m_programFolder(std::move(programFolder)), m_globTemp(std::move(globTemp))
{
    setObjectName(QStringLiteral("Contr2tResult"));
    setWindowTitle(QStringLiteral("Контроль"));
    m_view =
        batch::makeList(this, {QStringLiteral("Контроль"), QStringLiteral("кодЛПУ"), QStringLiteral("ЛПУ"),
                               QStringLiteral("КодСтроки"), QStringLiteral("строкаНаим"),
                               QStringLiteral("Отклонение"), QStringLiteral("Контроль")});
    m_view->setObjectName(QStringLiteral("?LIST2"));
    m_view->setRowCount(int(m_results.size()));
    for (int row = 0; row < int(m_results.size()); ++row) {
        const QS11& r = m_results[size_t(row)];
        m_view->setItem(row, 0, batch::listCell(QString::number(r.CODCONTR), true));
        m_view->setItem(row, 1, batch::listCell(QString::number(r.CODUCH), true));
        m_view->setItem(row, 2, batch::listCell(r.NAMEUCH));
        m_view->setItem(row, 3, batch::listCell(r.CODSTR));
        m_view->setItem(row, 4, batch::listCell(r.NAMESTR));
        QTableWidgetItem* sum = batch::listCell(r.SUM2.toPlain(), true);
        sum->setForeground(Qt::red);
        m_view->setItem(row, 5, sum);
        m_view->setItem(row, 6, batch::listCell(r.S));
    }
    // Column widths come from sample texts. NAMEUCH gets 35 'n's, matching its 35-character field,
    // and the deviation column gets the width of "-99999999.99".
    batch::fitColumns(m_view, {QStringLiteral("Контроль"), QStringLiteral("кодЛПУ"),
                               QString(35, QLatin1Char('n')), QStringLiteral("КодСтроки"),
                               QString(40, QLatin1Char('n')), QStringLiteral("-99999999.99")});
    m_view->setMinimumSize(600, 300); // its columns scroll

    auto* grid = new QGridLayout;
    controls::addDetail(grid, this, QStringLiteral("?QS11:CODSTR"), QStringLiteral("Код строки:"));
    controls::addDetail(grid, this, QStringLiteral("?QS11:NAMESTR"), QStringLiteral("Строка:"));
    controls::addDetail(grid, this, QStringLiteral("?QS11:S"), QStringLiteral("Формула:"));
    // The "?KOL" label is set once here; showRow never changes it.
    controls::addDetail(grid, this, QStringLiteral("?KOL"), QStringLiteral("Ошибок в последнем контроле:"))
        ->setText(QString::number(lastCount));
    auto* excel = controls::windowButton(this, QStringLiteral("Excel"), QStringLiteral("?EXCEL"));
    excel->setToolTip(QStringLiteral("Выгрузка таблицы в Excel"));
    connect(excel, &QPushButton::clicked, this, &Contr2tResultWindow::exportToSheet);
    // showRow ignores the -1 row passed when the current cell is cleared.
    connect(m_view, &QTableWidget::currentCellChanged, this, [this](int row) { showRow(row); });
    controls::layOutResultWindow(this, m_view, grid, excel);
}

QLabel* Contr2tResultWindow::detail(const QString& useName) const
{
    return findChild<QLabel*>(useName);
}

void Contr2tResultWindow::showRow(int row)
{
    if (row < 0 || row >= int(m_results.size()))
        return;
    // Looks up the labels by the object names that addDetail gave them in the constructor.
    const QS11& r = m_results[size_t(row)];
    detail(QStringLiteral("?QS11:S"))->setText(r.S);
    detail(QStringLiteral("?QS11:NAMESTR"))->setText(r.NAMESTR);
    detail(QStringLiteral("?QS11:CODSTR"))->setText(r.CODSTR);
}

void Contr2tResultWindow::exportToSheet()
{
    // The bool result is dropped here; the function reports a failure itself.
    contr2t::exportToSheet(m_results, m_level, m_programFolder, m_globTemp);
}

} // namespace contr2t

void CheckContr2t(const dict::Settings& settings, int year, QWidget* parent)
{
    // The constructor loads the list, so its diagnostics are shown before the modal loop starts.
    contr2t::CheckContr2tWindow window(settings, year, parent);
    platform::showDiagnostics(window.loadDiagnostics(), window.windowTitle());
    platform::execModal(window);
}

} // namespace controls
