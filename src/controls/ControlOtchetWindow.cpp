/*
 * Shows the control result of one report in window mode. ControlOtchet reads the form's rules; if
 * a file cannot be read, it reports the file error and returns 0. Otherwise it runs the engine,
 * shows each rule-data message, and then shows "Ошибок нет" or opens this modal dialog. The dialog
 * keeps the errors itself. Its table lists code, table, deviation and the shortened text. The pane
 * below shows the full text of the row that is activated or double-clicked. "Печать" composes the
 * printed list and passes it to m_printer.
 */
#include "controls/ControlOtchetWindow.h"

#include "controls/ControlOtchet.h"
#include "platform/ErrorReporter.h"
#include "platform/FrameHost.h"
#include "platform/Messages.h"
#include "platform/PrintSetup.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace controls {

namespace {

// The table cuts each text at this many characters; the pane shows the full text of the chosen
// row.
constexpr int ShownText = 220; // characters of the text column

void printToPrinter(const platform::PrintDocument& doc)
{
    // A false result means the program's printer could not take the document: the user gets a
    // warning and nothing is thrown.
    if (!platform::printOnProgramPrinter(doc))
        platform::message(QStringLiteral("Отчет не напечатан: принтер недоступен."), {},
                          platform::Icon::Warning);
}

QTableWidgetItem* cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    // Without ItemIsEditable, cells can be selected but never edited, on top of NoEditTriggers.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

ControlOtchetWindow::ControlOtchetWindow(int year, std::vector<ControlError> errors, QWidget* parent)
    : QDialog(parent), m_errors(std::move(errors)), m_printer(printToPrinter)
{
    buildWindow(year);
    fillList();
    // The first row is selected and its full text shown at once, so the pane is never empty while
    // there are errors.
    if (!m_errors.empty()) {
        m_list->setCurrentCell(0, 0);
        showError(m_list->model()->index(0, 0));
    }
}

void ControlOtchetWindow::buildWindow(int year)
{
    setWindowTitle(QStringLiteral("Список ошибок"));
    // The year is padded with zeros to 4 digits, so 5 shows as "0005".
    m_year = new QLabel(QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0')), this);
    m_count = new QLabel(QString::number(m_errors.size()), this);
    m_print = new QPushButton(QStringLiteral("Печать"), this);
    m_print->setAutoDefault(false); // Enter belongs to the list
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("Год"), this));
    head->addWidget(m_year);
    head->addSpacing(20);
    head->addWidget(new QLabel(QStringLiteral("Ошибок"), this));
    head->addWidget(m_count);
    head->addStretch();
    head->addWidget(m_print);

    m_list = new QTableWidget(0, 4, this);
    m_list->setHorizontalHeaderLabels({QStringLiteral("код"), QStringLiteral("Таблица"),
                                       QStringLiteral("Откл"), QStringLiteral("контроль не выполнен")});
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->setToolTip(QStringLiteral("Выбор из списка"));

    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    // A limit of 0 keeps every block, so a long rule text is never trimmed in the pane.
    m_text->setMaximumBlockCount(0);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(m_list, 3);
    layout->addWidget(m_text, 1);
    layout->addWidget(new QLabel(QStringLiteral("Enter-выбор из списка"), this));
    resize(900, 560);

    // activated covers the Enter key that the hint label names; doubleClicked fills the pane on a
    // mouse double-click as well.
    connect(m_list, &QAbstractItemView::activated, this, &ControlOtchetWindow::showError);
    connect(m_list, &QAbstractItemView::doubleClicked, this, &ControlOtchetWindow::showError);
    connect(m_print, &QPushButton::clicked, this, &ControlOtchetWindow::printList);
}

void ControlOtchetWindow::fillList()
{
    // Table row r is m_errors[r]; showError relies on this match.
    m_list->setRowCount(int(m_errors.size()));
    for (int r = 0; r < int(m_errors.size()); ++r) {
        const ControlError& e = m_errors[size_t(r)];
        m_list->setItem(r, 0, cell(e.KOD));
        QTableWidgetItem* table = cell(e.CODTABL.toPlain());
        // Only the table and deviation columns are coloured, which sets them apart from the code
        // and the text.
        table->setBackground(QColor(0xDE, 0xFD, 0xBD));
        m_list->setItem(r, 1, table);
        QTableWidgetItem* deviation = cell(e.OTKL.toPlain());
        deviation->setForeground(QColor(0x80, 0x00, 0x00));
        deviation->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_list->setItem(r, 2, deviation);
        m_list->setItem(r, 3, cell(e.S.left(ShownText)));
    }
    m_list->resizeColumnToContents(0);
    m_list->resizeColumnToContents(1);
    m_list->resizeColumnToContents(2);
}

void ControlOtchetWindow::showError(const QModelIndex& index)
{
    // Invalid indexes and rows past the list are ignored, so the pane keeps its last text.
    if (index.isValid() && index.row() < int(m_errors.size()))
        m_text->setPlainText(m_errors[size_t(index.row())].S);
}

void ControlOtchetWindow::printList()
{
    // The measurer uses Arial, the same font the PageWriter prints with, so the measured indent
    // and line wraps match the printed page.
    platform::FontTextMeasurer measurer(QStringLiteral("Arial"));
    m_printer(composeErrorList(m_errors, measurer, QDateTime::currentDateTime()));
}

int ControlOtchet(int year, platform::Decimal form, const ControlFiles& files, const ReportView& report,
                  const dict::FormTables& tables, QWidget* parent)
{
    ControlRules rules;
    try {
        rules = readControlRules(files, form);
    } catch (const platform::FileError& error) {
        platform::reportFileError(error);
        // The return is 0, as for a clean report, but the user has already seen the file error.
        return 0;
    }
    platform::Diagnostics diagnostics;
    ControlEngine engine(ControlPlan(form, rules, tables));
    std::vector<ControlError> errors = engine.run(report, diagnostics);
    // Rule-data messages come before the result, each in its own box.
    for (const QString& text : diagnostics.texts())
        platform::message(text);
    if (errors.empty()) {
        platform::message(QStringLiteral("Ошибок нет"));
        return 0;
    }
    // The count is taken before the errors are moved into the window.
    const int count = int(errors.size());
    ControlOtchetWindow window(year, std::move(errors), parent);
    // The dialog lives on the stack, and execModal blocks until the dialog is closed.
    platform::execModal(window);
    return count;
}

} // namespace controls
