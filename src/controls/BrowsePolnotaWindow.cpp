/*
 * Provides the report-completeness dialog over `countPolnotaTable`. Two radio buttons choose
 * between the district and institution views. The spin box is bound to `dict::Settings::GLOBYEAR`
 * through a reference, so every change of year is written into the program's settings at once and
 * announced through `m_yearChanged`. "OK" runs the count, keeps the result in `m_table` and fills
 * the list: five fixed columns, then a pair of columns per form, this year's count next to last
 * year's count on a shaded background. On activation `event` pulls the program's year back into
 * the spin box, and if the count fails the list goes back to its empty headings.
 */
#include "controls/BrowsePolnotaWindow.h"

#include "controls/ListWidgets.h"
#include "platform/ErrorReporter.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace controls {

namespace {

// Colours of the list, as the list format gives them (red, then blue, green, red).
const QColor CodeText(0xFF, 0x00, 0x00);
// `PreviousTotal` shades the previous year's total, and `PreviousCount` shades every previous-year
// count and the "Предыдущий год" legend.
const QColor PreviousTotal(0xFF, 0xC0, 0xC0);
const QColor PreviousCount(0xFF, 0xEE, 0xEE);
// The code, name, comment and two total columns come first. Form number n then gets columns 5 + 2n
// (this year) and 6 + 2n (the year before): with forms {12, 30}, form 30 sits in columns 7 and 8.
constexpr int FixedColumns = 5;

// A default, invalid colour leaves the item's background as the list draws it.
QTableWidgetItem* cell(const QString& text, bool right = false, const QColor& background = {})
{
    QTableWidgetItem* item = batch::listCell(text, right);
    if (background.isValid())
        item->setBackground(background);
    return item;
}

QTableWidgetItem* number(int n, const QColor& background = {})
{
    return cell(QString::number(n), true, background);
}

QLabel* legend(const QString& text, const QColor& background, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setContentsMargins(6, 2, 6, 2);
    if (background.isValid())
        l->setStyleSheet(QStringLiteral("background: %1").arg(background.name()));
    return l;
}

} // namespace

BrowsePolnotaWindow::BrowsePolnotaWindow(dict::Settings& settings, std::function<void()> yearChanged,
                                         QWidget* parent)
    : QDialog(parent), m_settings(settings), m_yearChanged(std::move(yearChanged))
{
    setWindowTitle(QStringLiteral("Полнота отчета "));
    buildWindow();
    showEmptyList();
}

void BrowsePolnotaWindow::buildWindow()
{
    m_byDistrict = new QRadioButton(QStringLiteral("по районам"), this);
    m_byInstitution = new QRadioButton(QStringLiteral("по ЛПУ"), this);
    // The district view is checked at first, and the button ids equal the `PolnotaView` values.
    m_byDistrict->setChecked(true);
    auto* view = new QButtonGroup(this);
    view->setObjectName(QStringLiteral("REG"));
    view->addButton(m_byDistrict, int(PolnotaView::Districts));
    view->addButton(m_byInstitution, int(PolnotaView::Institutions));

    m_year = new QSpinBox(this);
    m_year->setObjectName(QStringLiteral("GLOBYEAR"));
    // A typed year outside `GLOBYEAR_S`..`GLOBYEAR_E` is corrected to the nearest end of that
    // range rather than rejected.
    m_year->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    m_year->setRange(m_settings.GLOBYEAR_S, m_settings.GLOBYEAR_E);
    m_year->setValue(m_settings.GLOBYEAR);
    m_year->setMinimumWidth(m_year->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 36);
    // Every change of the spin box goes to `takeYear`, so the program's working year changes even
    // if "OK" is never pressed.
    connect(m_year, &QSpinBox::valueChanged, this, &BrowsePolnotaWindow::takeYear);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &BrowsePolnotaWindow::count);

    auto* top = new QHBoxLayout;
    top->addWidget(m_byDistrict);
    top->addWidget(m_byInstitution);
    top->addSpacing(24);
    top->addWidget(new QLabel(QStringLiteral("Год:"), this));
    top->addWidget(m_year);
    top->addWidget(ok);
    top->addStretch(1);
    top->addWidget(legend(QStringLiteral("Текущий"), {}, this));
    top->addWidget(legend(QStringLiteral("Предыдущий год"), PreviousCount, this));

    m_list = batch::makeList(this, {});
    m_list->setObjectName(QStringLiteral("BROWSE:1"));
    // The last form column is not stretched, so all count columns keep the widths `showTable`
    // gives them.
    m_list->horizontalHeader()->setStretchLastSection(false);
    m_list->setToolTip(QStringLiteral("Enter-редактирование строки"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);
    batch::resizeWithin(this, {1100, 620});
}

void BrowsePolnotaWindow::setView(PolnotaView view)
{
    (view == PolnotaView::Districts ? m_byDistrict : m_byInstitution)->setChecked(true);
}

void BrowsePolnotaWindow::takeYear(int year)
{
    // Writes straight into the settings this window holds by reference, and only then tells the
    // program through the optional callback.
    m_settings.GLOBYEAR = year;
    if (m_yearChanged)
        m_yearChanged();
}

bool BrowsePolnotaWindow::event(QEvent* event)
{
    // The toolbar may have changed the program's year while another window was in front.
    if (event->type() == QEvent::WindowActivate && m_year->value() != m_settings.GLOBYEAR) {
        // The blocker keeps this sync from emitting `valueChanged`, so it does not run `takeYear`
        // and announce a change that came from the program itself.
        const QSignalBlocker quiet(m_year);
        // The range is set before the value because the program's first and last years may also
        // have changed; `setValue` clamps to whatever range is in force.
        m_year->setRange(m_settings.GLOBYEAR_S, m_settings.GLOBYEAR_E);
        m_year->setValue(m_settings.GLOBYEAR);
    }
    return QDialog::event(event);
}

void BrowsePolnotaWindow::count()
{
    const PolnotaView view = m_byDistrict->isChecked() ? PolnotaView::Districts : PolnotaView::Institutions;
    // The busy cursor is restored on both paths before any table or message is shown.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    try {
        // The program's first year goes in as `firstYear`; that year has no year before it to
        // count.
        m_table = countPolnotaTable(m_settings.programFolder, m_year->value(), m_settings.GLOBYEAR_S, view);
        QApplication::restoreOverrideCursor();
    } catch (const platform::FileError& e) {
        QApplication::restoreOverrideCursor();
        // On a file error the previous result is dropped and the list returns to its empty
        // headings, so no stale counts stay on screen.
        m_table = {};
        showEmptyList();
        platform::reportFileError(e);
        return;
    }
    showTable();
}

void BrowsePolnotaWindow::showEmptyList()
{
    // The empty list has seven columns, including two "Ф" placeholders where the form pairs will
    // go; `showTable` replaces these headings.
    const QStringList headings{QString(),
                               QStringLiteral("Наименование"),
                               QStringLiteral("Комент"),
                               QStringLiteral("Всего"),
                               QStringLiteral("Всего"),
                               QStringLiteral("Ф"),
                               QStringLiteral("Ф")};
    m_list->clear();
    m_list->setRowCount(0);
    m_list->setColumnCount(int(headings.size()));
    m_list->setHorizontalHeaderLabels(headings);
    batch::fitColumns(m_list,
                      {QStringLiteral("00000"), QString(50, QLatin1Char('x')), QString(40, QLatin1Char('x')),
                       QStringLiteral("Всего"), QStringLiteral("Всего")});
}

void BrowsePolnotaWindow::showTable()
{
    QStringList headings{QString(), QStringLiteral("МО"), QStringLiteral("Разница в формах"),
                         QStringLiteral("Всего"), QStringLiteral("Всего")};
    for (const int form : m_table.forms)
        headings << QString::number(form) << QString::number(form);
    m_list->clear();
    m_list->setColumnCount(int(headings.size()));
    m_list->setHorizontalHeaderLabels(headings);
    m_list->setRowCount(int(m_table.rows.size()));
    for (int r = 0; r < int(m_table.rows.size()); ++r) {
        const PolnotaRow& row = m_table.rows[std::size_t(r)];
        // A zero code shows as an empty cell; every code is drawn in `CodeText`.
        QTableWidgetItem* code = cell(row.CODUCH ? QString::number(row.CODUCH) : QString(), true);
        code->setForeground(CodeText);
        m_list->setItem(r, 0, code);
        for (const auto& [c, text] : {std::pair{1, row.NAME}, std::pair{2, row.COMENT}}) {
            QTableWidgetItem* item = cell(text);
            // The tooltip carries the whole text where the column is narrower than the text.
            item->setToolTip(text); // the whole text where the column is narrower
            m_list->setItem(r, c, item);
        }
        m_list->setItem(r, 3, number(row.WSEGO));
        m_list->setItem(r, 4, number(row.WSEGO_, PreviousTotal));
        for (int n = 0; n < int(row.counts.size()); ++n) {
            // Uses the column formula at `FixedColumns`; `row.counts` is indexed like
            // `m_table.forms`, so each count lands under its own form number.
            m_list->setItem(r, FixedColumns + 2 * n, number(row.counts[std::size_t(n)].KOL));
            m_list->setItem(r, FixedColumns + 2 * n + 1,
                            number(row.counts[std::size_t(n)].KOL1, PreviousCount));
        }
    }
    const QFontMetrics fm = m_list->fontMetrics();
    m_list->setColumnWidth(0, fm.horizontalAdvance(QStringLiteral("00000")) + 16);
    // The names and comments whole, up to a width that leaves room for the counts.
    int name = fm.horizontalAdvance(QStringLiteral("МО")),
        comment = fm.horizontalAdvance(QStringLiteral("Разница в формах"));
    for (const PolnotaRow& row : m_table.rows) {
        name = std::max(name, fm.horizontalAdvance(row.NAME));
        comment = std::max(comment, fm.horizontalAdvance(row.COMENT));
    }
    // The name and comment columns are as wide as their widest text, capped at 50 and 45 average
    // characters, plus 16 pixels of padding. With an average character of 7 pixels, a name column
    // is never wider than 366.
    m_list->setColumnWidth(1, std::min(name, fm.averageCharWidth() * 50) + 16);
    m_list->setColumnWidth(2, std::min(comment, fm.averageCharWidth() * 45) + 16);
    // Every count column is as wide as the wider of "Всего" and its own header, plus padding.
    for (int c = 3; c < m_list->columnCount(); ++c)
        m_list->setColumnWidth(c, std::max(fm.horizontalAdvance(QStringLiteral("Всего")),
                                           fm.horizontalAdvance(m_list->horizontalHeaderItem(c)->text())) +
                                      16);
    if (!m_table.rows.empty())
        m_list->selectRow(0);
}

} // namespace controls

// The window is made as a child of `parent` and returned unshown, so the caller decides how to run
// it.
QWidget* BrowsePolnota(dict::Settings& settings, std::function<void()> yearChanged, QWidget* parent)
{
    return new controls::BrowsePolnotaWindow(settings, std::move(yearChanged), parent);
}
