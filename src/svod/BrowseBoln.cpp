/*
 * Shows institution lines in a table backed by RowsModel, with sort buttons, legal-entity and
 * marked filters, a count, and Ok and Excel buttons. With no caller list, the lines are built at
 * once from the directory through FillBolnList. With a list, the view starts empty and "Ok" runs
 * FillBolnFromList with the current filter and sort settings. m_lines is the only data: the model
 * reads it through callbacks, and showLines must follow every change to it. A sort click re-sorts
 * m_lines in place and renumbers it.
 */
#include "svod/BrowseBoln.h"

#include "platform/FrameHost.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace svod {

BrowseBolnWindow::BrowseBolnWindow(const dict::Settings& settings, int form, const SwodList* list,
                                   SwodDirectory directory, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_list(list), m_directory(std::move(directory))
{
    setObjectName(QStringLiteral("P1$SCRL"));
    // The form number appears in the caption only when a list is given.
    setWindowTitle(bolnListCaption(list ? form : 0, settings.GLOBYEAR));
    setToolTip(QStringLiteral("Enter-выбор из списка"));
    // Holds no copy of the data; each cell is taken from bolnLineTexts of the current m_lines, so
    // the eight columns follow its order, and the column without a header shows the mark O.
    m_model = new RowsModel(
        {{QStringLiteral("N"), 5, Qt::AlignRight | Qt::AlignVCenter},
         {QStringLiteral("код"), 6, Qt::AlignRight | Qt::AlignVCenter},
         {QStringLiteral("Вход"), 6, Qt::AlignRight | Qt::AlignVCenter},
         {QString(), 2},
         {QStringLiteral("район"), 20},
         {QStringLiteral("вид"), 36},
         {QStringLiteral("село"), 5},
         {QStringLiteral("учреждение"), 44, Qt::AlignLeft | Qt::AlignVCenter, true}},
        [this] { return int(m_lines.size()); },
        [this](int r, int c) { return bolnLineTexts(m_lines[std::size_t(r)]).at(c); }, this);
    m_view = makeList(m_model, QStringLiteral("LIST1"), this);

    auto* sortBox = new QGroupBox(QStringLiteral("Сортировка"), this);
    sortBox->setObjectName(QStringLiteral("LOCSORT"));
    auto* sortLayout = new QHBoxLayout(sortBox);
    m_sort = new QButtonGroup(this);
    const char* const sorts[] = {"Район", "вид", "село"};
    // Button ids 1-3 are the sort codes handed to sortBolnList and FillBolnFromList.
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(sorts[i]), sortBox);
        m_sort->addButton(radio, i + 1);
        sortLayout->addWidget(radio);
    }
    // Re-sorts the lines already shown; changes to the check boxes take effect only with "Ok".
    connect(m_sort, &QButtonGroup::idClicked, this, [this](int id) {
        sortBolnList(m_lines, id);
        showLines();
    });
    m_legal = new QCheckBox(QStringLiteral("Юр.лица"), this);
    m_legal->setObjectName(QStringLiteral("CHECURLICA"));
    m_marked = new QCheckBox(QStringLiteral("Отмеченные в списке отчетов"), this);
    m_marked->setObjectName(QStringLiteral("CHECKOTM"));
    // The marked filter applies only to the caller's list.
    m_marked->setVisible(m_list != nullptr);
    m_count = namedLabel(QString(), QStringLiteral("KOL"), this);
    m_ok = namedButton(QStringLiteral("Ok"), QStringLiteral("OK"), this);
    m_excel = namedButton(QStringLiteral("Excel"), QStringLiteral("EXCEL"), this);
    connect(m_ok, &QPushButton::clicked, this, &BrowseBolnWindow::fill);
    // Exports m_lines as currently shown, in their current order.
    connect(m_excel, &QPushButton::clicked, this,
            [this] { ExportBolnExcel(m_lines, m_settings.programFolder, m_settings.GLOBTEMP); });

    auto* top = new QHBoxLayout;
    top->addWidget(sortBox);
    top->addWidget(m_legal);
    top->addWidget(m_marked);
    top->addStretch(1);
    top->addWidget(new QLabel(QStringLiteral("Всего:"), this));
    top->addWidget(m_count);
    top->addWidget(m_ok);
    top->addWidget(m_excel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_view, 1);
    resize(1180, 680);
    // With a list, showLines runs on the empty m_lines, so the count reads 0 until "Ok".
    if (!m_list)
        fill();
    else
        showLines();
}

QString BrowseBolnWindow::count() const
{
    return m_count->text();
}

void BrowseBolnWindow::fill()
{
    const bool legal = m_legal->isChecked();
    if (m_list)
        m_lines = FillBolnFromList(*m_list, legal, m_marked->isChecked(),
                                   m_sort->checkedId() < 0 ? 0 : m_sort->checkedId());
    else
        m_lines = FillBolnList(m_directory, m_settings.GLOBYEAR, legal);
    showLines();
}

void BrowseBolnWindow::showLines()
{
    resetList(m_view);
    m_count->setText(QString::number(m_lines.size()));
    selectRow(m_view, 0);
}

void BrowseBoln(dict::Settings& settings, QWidget* parent)
{
    // From the menu, the directory is read from the program folder for the window.
    BrowseBolnWindow window(settings, 0, nullptr, readSwodDirectory(settings.programFolder), parent);
    platform::execModal(window);
}

void BrowseBoln(dict::Settings& settings, int form, const SwodList& list, QWidget* parent)
{
    // The window keeps only a pointer to the list, so the list must outlive it.
    BrowseBolnWindow window(settings, form, &list, {}, parent);
    platform::execModal(window);
}

} // namespace svod
