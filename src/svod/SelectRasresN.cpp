/*
 * Lets the user either pick a saved slice header from a list or add a new one under the next free
 * number, and returns its number and name. SelectRasresN chooses the mode from the incoming
 * number, runs one of the two dialogs modally and only then reads or writes the slice file.
 * RasresNListWindow keeps the headers it was given, so picked() can map the current table row back
 * to one of them. RasresNAddWindow only collects the typed name, and SelectRasresN passes it to
 * addRasresN.
 */
#include "svod/SelectRasresN.h"

#include "platform/ErrorReporter.h"
#include "platform/FrameHost.h"
#include "shell/SelectListTables.h"
#include "svod/DesignSlices.h"
#include "svod/SwodWidgets.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace svod {

// Row i of the table shows m_headers[i]. picked() relies on this one-to-one order, so rows must
// not be sorted or filtered.
RasresNListWindow::RasresNListWindow(std::vector<dict::RasresN> headers, QWidget* parent)
    : QDialog(parent), m_headers(std::move(headers))
{
    setWindowTitle(QStringLiteral("Список"));
    m_list = new QTableWidget(int(m_headers.size()), 2, this);
    m_list->setObjectName(QStringLiteral("LIST"));
    m_list->setHorizontalHeaderLabels({QStringLiteral("код"), QStringLiteral("наименование")});
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < int(m_headers.size()); ++i) {
        const dict::RasresN& h = m_headers[std::size_t(i)];
        m_list->setItem(i, 0, new QTableWidgetItem(QString::number(h.IDQW)));
        // The name is cut to its first 120 characters and then passed through cutRight for display
        // only; picked() still returns the full header.
        m_list->setItem(i, 1, new QTableWidgetItem(shell::cutRight(h.NAME.left(120))));
    }
    // Preselecting row 0 lets Enter accept the first header at once. An empty list keeps the
    // current row at -1, so picked() gives nullptr.
    if (!m_headers.empty())
        m_list->selectRow(0);
    connect(m_list, &QTableWidget::cellActivated, this, &QDialog::accept);
    connect(m_list, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    auto* l = new QVBoxLayout(this);
    l->addWidget(m_list);
    resize(520, 360);
}

const dict::RasresN* RasresNListWindow::picked() const
{
    const int row = m_list->currentRow();
    // The pointer points into m_headers, so it is only valid while the window lives; SelectRasresN
    // copies the fields out before the window goes out of scope.
    return row >= 0 && row < int(m_headers.size()) ? &m_headers[std::size_t(row)] : nullptr;
}

RasresNAddWindow::RasresNAddWindow(int number, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Название разреза"));
    auto* l = new QVBoxLayout(this);
    auto* n =
        namedLabel(QStringLiteral("Номер: ") + QString::number(number), QStringLiteral("RAN:IDQW"), this);
    l->addWidget(n);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("RAN:NAME"));
    m_name->setMaxLength(20);
    l->addWidget(new QLabel(QStringLiteral("Название:"), this));
    l->addWidget(m_name);
    QPushButton* add = namedButton(QStringLiteral("Добавить"), QStringLiteral("INS"), this);
    connect(add, &QPushButton::clicked, this, &QDialog::accept);
    l->addWidget(add, 0, Qt::AlignRight);
    resize(320, 140);
}

bool SelectRasresN(const dict::Settings& settings, QString& name, int& number, QWidget* parent)
{
    // The mode is taken before the outputs are cleared. Any early return false then leaves number
    // 0 and a blank name.
    const bool pick = number != 0;
    name.clear();
    number = 0;
    try {
        if (pick) {
            RasresNListWindow w(readRasresN(settings.programFolder), parent);
            // Both a rejected dialog and an accepted one with no current row (an empty list) count
            // as nothing picked.
            if (platform::execModal(w) != QDialog::Accepted || !w.picked())
                return false;
            number = w.picked()->IDQW;
            name = w.picked()->NAME;
            return true;
        }
        // The number shown is only a preview from nextRasresN. The number reported back is the one
        // addRasresN returns.
        RasresNAddWindow w(nextRasresN(settings.programFolder), parent);
        if (platform::execModal(w) != QDialog::Accepted)
            return false;
        const dict::RasresN added = addRasresN(settings.programFolder, w.name()->text());
        number = added.IDQW;
        name = added.NAME;
        return true;
    } catch (const platform::FileError& e) {
        platform::reportFileError(e);
    }
    name.clear();
    number = 0;
    return false;
}

} // namespace svod
