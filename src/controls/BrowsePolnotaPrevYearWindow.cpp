/*
 * Shows the result of `readPolnotaPrevYear` in a modal dialog. The free function
 * `BrowsePolnotaPrevYear` reads the lists first. If a file cannot be read, it reports the error
 * and opens no window at all. Otherwise the window holds two tables built from `QS` and `QO`, a
 * grid with each year and its count of institutions, and the help and print buttons. Printing
 * composes the pages at the current time and hands them to `m_print`, which sends them to the
 * program's printer unless a caller passed its own function.
 */
#include "controls/BrowsePolnotaPrevYearWindow.h"

#include "controls/ListWidgets.h"
#include "platform/ErrorReporter.h"
#include "platform/FrameHost.h"
#include "platform/Messages.h"
#include "platform/PrintSetup.h"
#include "shell/ShowHelp.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace controls {

namespace {

constexpr int HelpTopic = 5;

// Builds one read-only list of four columns, with the code right-aligned, fitted to sample widths
// for the first three columns. The first row is selected only when the list has rows.
QTableWidget* institutionList(const std::vector<PolnotaInstitution>& list, const char* name, QWidget* parent)
{
    QTableWidget* t = batch::makeList(parent, {QStringLiteral("Код"), QStringLiteral("Регион"),
                                               QStringLiteral("Вид ЛПУ"), QStringLiteral("Учреждение")});
    t->setObjectName(QLatin1String(name));
    t->setToolTip(QStringLiteral("Enter-редактирование строки"));
    t->setRowCount(int(list.size()));
    for (int r = 0; r < int(list.size()); ++r) {
        const PolnotaInstitution& q = list[std::size_t(r)];
        t->setItem(r, 0, batch::listCell(QString::number(q.CODUCH), true));
        t->setItem(r, 1, batch::listCell(q.NAMEREG));
        t->setItem(r, 2, batch::listCell(q.NAMEUCH));
        t->setItem(r, 3, batch::listCell(q.NAZV));
    }
    batch::fitColumns(
        t, {QStringLiteral("000000"), QString(24, QLatin1Char('x')), QString(15, QLatin1Char('x'))});
    if (!list.empty())
        t->selectRow(0);
    return t;
}

// Gives the value label an object name such as `PYEAR` or `KOLNEW`, so each shown number can be
// found by name.
QLabel* named(const QString& text, const QString& name, QWidget* parent)
{
    QLabel* l = batch::valueLabel(parent, text);
    l->setObjectName(name);
    return l;
}

void printToPrinter(const platform::PrintDocument& doc)
{
    // When the program's printer cannot be used, the user gets a warning and nothing else happens.
    if (!platform::printOnProgramPrinter(doc))
        platform::message(QStringLiteral("Отчет не напечатан: принтер недоступен."), {},
                          platform::Icon::Warning);
}

} // namespace

BrowsePolnotaPrevYearWindow::BrowsePolnotaPrevYearWindow(const dict::Settings& settings,
                                                         PolnotaPrevYear lists, Print print, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_lists(std::move(lists)),
      m_print(print ? std::move(print) : Print(printToPrinter))
{
    setWindowTitle(QStringLiteral("Полнота отчета в сравнении с предыдущим годом"));
    buildWindow();
}

void BrowsePolnotaPrevYearWindow::buildWindow()
{
    auto* title = new QLabel(QStringLiteral("Форма ") + QString::number(m_lists.form) + QLatin1Char(' ') +
                                 m_lists.formName.trimmed(),
                             this);
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("font-weight: bold"));
    m_new = institutionList(m_lists.QS, "BROWSE:1", this);
    m_dropped = institutionList(m_lists.QO, "BROWSE:2", this);

    auto* counts = new QGridLayout;
    // Row 0 holds the working year and its count, row 1 the year before and its count.
    const std::pair<QString, int> years[2] = {{QStringLiteral("PYEAR"), m_lists.year},
                                              {QStringLiteral("OLDYEAR"), m_lists.year - 1}};
    const std::pair<QString, int> totals[2] = {{QStringLiteral("KOLNEW"), m_lists.KOLNEW},
                                               {QStringLiteral("KOLOLD"), m_lists.KOLOLD}};
    for (int r = 0; r < 2; ++r) {
        counts->addWidget(new QLabel(QStringLiteral("Год"), this), r, 0);
        counts->addWidget(named(QString::number(years[r].second), years[r].first, this), r, 1);
        counts->addWidget(new QLabel(QStringLiteral("Всего отчетов"), this), r, 2);
        counts->addWidget(named(QString::number(totals[r].second), totals[r].first, this), r, 3);
    }
    // The empty fifth column takes all spare width, so the four label and value columns stay
    // packed on the left.
    counts->setColumnStretch(4, 1);

    auto* help = new QPushButton(QStringLiteral("Помощь"), this);
    help->setObjectName(QStringLiteral("HELP1"));
    auto* print = new QPushButton(QStringLiteral("Печать"), this);
    print->setObjectName(QStringLiteral("PRNT1"));
    // Neither button becomes a default button, so pressing Enter while a list has focus does not
    // press help or print.
    for (QPushButton* b : {help, print})
        b->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this, &BrowsePolnotaPrevYearWindow::help);
    connect(print, &QPushButton::clicked, this, &BrowsePolnotaPrevYearWindow::print);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(help);
    buttons->addWidget(print);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(new QLabel(QStringLiteral("Отчитались в ") + QString::number(m_lists.year) +
                                     QStringLiteral(" г. и не отчитывались в ") +
                                     QString::number(m_lists.year - 1) + QStringLiteral(" г.:"),
                                 this));
    // Both lists get stretch 1, so they share the spare height of the window equally.
    layout->addWidget(m_new, 1);
    layout->addWidget(new QLabel(QStringLiteral("Отчитывались в ") + QString::number(m_lists.year - 1) +
                                     QStringLiteral(" г. и не отчитались в ") +
                                     QString::number(m_lists.year) + QStringLiteral(" г.:"),
                                 this));
    layout->addWidget(m_dropped, 1);
    layout->addLayout(counts);
    layout->addLayout(buttons);
    resize(900, 640);
}

void BrowsePolnotaPrevYearWindow::print()
{
    // A new measurer is made for each print, and the pages are stamped with the moment the button
    // was pressed.
    const platform::FontTextMeasurer measurer;
    m_print(composePolnotaPrevYear(m_lists, measurer, QDateTime::currentDateTime()));
}

void BrowsePolnotaPrevYearWindow::help()
{
    shell::ShowHelp(m_settings, HelpTopic, 0, this);
}

} // namespace controls

// Reading happens before any window is made: on a `FileError` the error is reported and the
// function returns without showing a dialog.
void BrowsePolnotaPrevYear(const dict::Settings& settings, int year, const QString& formName, int form,
                           QWidget* parent)
{
    controls::PolnotaPrevYear lists;
    try {
        lists = controls::readPolnotaPrevYear(settings.programFolder, year, form, formName);
    } catch (const platform::FileError& e) {
        platform::reportFileError(e);
        return;
    }
    // The window lives on this function's stack for as long as the modal run lasts, and the empty
    // `Print` makes it print to the program's printer.
    controls::BrowsePolnotaPrevYearWindow window(settings, std::move(lists), {}, parent);
    platform::execModal(window);
}
