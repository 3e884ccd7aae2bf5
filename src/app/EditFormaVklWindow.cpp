/*
 * Shows the forms of one year in a read-only three-column table, lets a double click flip a row's
 * switch, and writes every line when "Сохранить" is pressed. The dialog holds its own copy of the
 * lines and refers to the forma table that EditFormaVkl opened. EditFormaVkl runs the dialog
 * modally and closes the table only after it returns, so save() writes to the open table.
 */
#include "app/EditFormaVklWindow.h"

#include "data/YearFiles.h"
#include "platform/ErrorReporter.h"
#include "platform/FileError.h"
#include "platform/FrameHost.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace app {

namespace {

enum Column { CodeColumn, VklColumn, NameColumn };

QTableWidgetItem* cell(const QString& text, Qt::Alignment alignment)
{
    auto* item = new QTableWidgetItem(text);
    // Qt::ItemIsEditable is left out, so a cell cannot be edited in place and the switch changes
    // only through toggleRow.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    return item;
}

} // namespace

EditFormaVklWindow::EditFormaVklWindow(int year, std::vector<FormaVklLine> lines,
                                       platform::Table<dict::forma>& forma, QWidget* parent)
    : QDialog(parent), m_lines(std::move(lines)), m_forma(forma), m_list(new QTableWidget(this)),
      m_put(new QPushButton(QStringLiteral("Сохранить"), this)),
      m_year(new QLabel(QString::number(year), this))
{
    setWindowTitle(QStringLiteral("Полный список форм"));
    m_list->setObjectName(QStringLiteral("BROWSE:1"));
    m_put->setObjectName(QStringLiteral("PUT"));
    m_year->setObjectName(QStringLiteral("GLOBYEAR"));
    auto* top = new QHBoxLayout;
    top->addWidget(m_year);
    top->addWidget(new QLabel(QStringLiteral("0-форма доступна     1- не доступна"), this));
    top->addWidget(new QLabel(QStringLiteral("(работаем мышкой)"), this));
    top->addStretch(1);
    top->addWidget(m_put);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);

    m_list->setColumnCount(3);
    m_list->setHorizontalHeaderLabels(
        {QStringLiteral("Код"), QStringLiteral("Доступ"), QStringLiteral("наименование")});
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->verticalHeader()->hide();
    m_list->setWordWrap(false);
    m_list->horizontalHeader()->setStretchLastSection(true);
    // The row count is set before fillRow runs, because setItem on a row outside the count does
    // nothing.
    m_list->setRowCount(int(m_lines.size()));
    for (int row = 0; row < int(m_lines.size()); ++row)
        fillRow(row);
    // Only the code and switch columns are sized to their contents; the name column stretches over
    // the rest.
    m_list->resizeColumnToContents(CodeColumn);
    m_list->resizeColumnToContents(VklColumn);
    if (!m_lines.empty())
        m_list->selectRow(0);

    // The column is ignored: a double click anywhere in a row flips that row's switch.
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { toggleRow(row); });
    connect(m_put, &QPushButton::clicked, this, &EditFormaVklWindow::save);
    resize(900, 560);
}

void EditFormaVklWindow::fillRow(int row)
{
    const FormaVklLine& line = m_lines[row];
    m_list->setItem(row, CodeColumn, cell(QString::number(line.code), Qt::AlignRight));
    // Example: after a line with vkl 0 is toggled, fillRow replaces all three items of its row and
    // the switch column shows 1 in red.
    QTableWidgetItem* vkl = cell(QString::number(line.vkl), Qt::AlignCenter);
    vkl->setForeground(Qt::red);
    m_list->setItem(row, VklColumn, vkl);
    m_list->setItem(row, NameColumn, cell(line.name, Qt::AlignLeft));
}

void EditFormaVklWindow::toggleRow(int row)
{
    // Rejects a row outside m_lines, such as -1.
    if (row < 0 || row >= int(m_lines.size()))
        return;
    toggleFormaVkl(m_lines[row]);
    fillRow(row);
}

void EditFormaVklWindow::save()
{
    try {
        // On a FileError the transaction is not committed, so nothing is written; the error is
        // shown and the dialog stays open with its edits for another try.
        saveFormaVkl(m_forma, m_lines);
    } catch (const platform::FileError& e) {
        platform::reportFileError(e);
        return;
    }
    accept();
}

void EditFormaVkl(const dict::Settings& settings, dict::Dictionary& D, int year, QWidget* parent)
{
    const YearFiles Y = SetYearFileNames(settings.programFolder, year);
    D.forma.setName(Y.PATHFORMA);
    if (!QFileInfo(D.forma.path()).isFile()) {
        // The year's forms arrive with its folder: an empty list made here would hide them.
        platform::reportFileError(
            platform::FileError(platform::FileErrorCode::FileNotFound, D.forma.label(), D.forma.path()));
        return;
    }
    // A nonzero result from openTable ends the procedure without showing the window.
    if (platform::openTable(D.forma) != 0)
        return;
    try {
        // A FileError from loadFormaVkl ends the run before the window opens; in both cases the
        // table is closed below.
        EditFormaVklWindow window(year, loadFormaVkl(D.forma), D.forma, parent);
        platform::execModal(window);
    } catch (const platform::FileError& e) {
        platform::reportFileError(e);
    }
    platform::closeTable(D.forma);
}

} // namespace app
