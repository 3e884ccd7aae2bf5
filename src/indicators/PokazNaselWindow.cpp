/*
 * Shows the population-health indicator list in a modal dialog and lets the user recompute it for
 * another year or send it to the "pokaz" sheet. BrowsePokazNasel reads the reference data when it
 * is needed and opens the window. The window keeps one PokazRun, replaces it only when a recompute
 * succeeds, and fills an eight-column table from its list. Choosing a row shows its id and name
 * above the list. Column widths and the window size are fitted once, for the first list shown.
 */
#include "indicators/PokazNaselWindow.h"

#include "indicators/PokasStore.h"
#include "platform/Decimal.h"
#include "platform/ErrorReporter.h"
#include "platform/FileError.h"
#include "platform/FrameHost.h"
#include "platform/Messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace indicators::nasel {

namespace {

// The list's columns: header, width in dialog units (a quarter of an average character).
struct Column
{
    const char* header;
    int width;
};
// The three nullptr headers are year columns, named when the list is shown. Column c gets the year
// of index 5 - c, so columns 2, 3 and 4 show Y-2, Y-1 and Y above G1, G2 and G3.
constexpr Column Columns[] = {{"№", 13},          {"Наименование", 140}, {nullptr, 40},
                              {nullptr, 38},      {nullptr, 36},         {"Темп прир.", 47},
                              {"по области", 38}, {"по р-нам обл.", 38}};

// The recompute button's cross.
QIcon crossIcon()
{
    // A transparent 16 by 16 pixmap with two red round-capped diagonals drawn on it.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xC0, 0x20, 0x20), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
    return QIcon(pixmap);
}

QLabel* field(const QString& useName, int characters, QWidget* parent)
{
    // The QLabel acts as a framed read-only field and is found later by its object name. With 4
    // characters of average width 7, its minimum is 36 px.
    auto* l = new QLabel(parent);
    l->setObjectName(useName);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(l->fontMetrics().averageCharWidth() * characters + 8);
    return l;
}

QTableWidgetItem* cell(const QString& text)
{
    auto* i = new QTableWidgetItem(text);
    // ItemIsEditable is left out, so cells can be selected but not edited.
    i->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return i;
}

} // namespace

QString pokazValueText(double value)
{
    return platform::plainNumber(value);
}

void BrowsePokazNasel(dict::Settings& settings, const svod::SwodHandOff& handOff, QWidget* parent)
{
    PokasReference reference;
    try {
        // Only the group of category 3 reads the institutions.
        if (handOff.CodRegGroup == svod::RegionGroup::Category1)
            reference = readPokasReference(settings.programFolder);
    } catch (const platform::FileError& e) {
        // A failed read is reported, and the window still opens with an empty reference.
        platform::reportFileError(e);
    }
    PokazNaselWindow window(settings, reference, handOff.title, handOff.CodRegGroup, handOff.year, parent);
    platform::execModal(window);
}

PokazNaselWindow::PokazNaselWindow(const dict::Settings& settings, const PokasReference& reference,
                                   QString title, int territory, int year, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_reference(reference), m_title(std::move(title)),
      m_run(year, territory)
{
    setWindowTitle(QStringLiteral("Показатели здоровья населения"));
    // build must come before setValue because m_year is created there; recompute then makes the
    // first list.
    build();
    m_year->setValue(year);
    recompute();
}

void PokazNaselWindow::build()
{
    auto* top = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Год:"), this));
    m_year = new QSpinBox(this);
    m_year->setObjectName(QStringLiteral("?LOCGLOBYEAR"));
    // The year is typed by hand, with no arrows. A new value takes effect only through the cross
    // button.
    m_year->setRange(0, 9999);
    m_year->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_year->setMinimumWidth(fontMetrics().averageCharWidth() * 6 + 12);
    bar->addWidget(m_year);
    m_recompute = new QToolButton(this);
    m_recompute->setObjectName(QStringLiteral("?BUTTON2"));
    m_recompute->setIcon(crossIcon());
    m_recompute->setToolTip(QStringLiteral("Пересчитать за год"));
    connect(m_recompute, &QToolButton::clicked, this, &PokazNaselWindow::recompute);
    bar->addWidget(m_recompute);
    bar->addSpacing(16);
    bar->addWidget(new QLabel(QStringLiteral("Код:"), this));
    m_codreg = field(QStringLiteral("?CODREG"), 4, this);
    bar->addWidget(m_codreg);
    bar->addStretch();
    m_zeros = new QCheckBox(QStringLiteral("Выгружать нули"), this);
    m_zeros->setObjectName(QStringLiteral("?WIGEXCEL_0"));
    // Zeros are exported by default.
    m_zeros->setChecked(true);
    bar->addWidget(m_zeros);
    m_excel = new QPushButton(QStringLiteral("X"), this);
    m_excel->setObjectName(QStringLiteral("?EXCEL1"));
    m_excel->setToolTip(QStringLiteral("Выгрузка в Excel"));
    m_excel->setFixedWidth(fontMetrics().averageCharWidth() * 4 + 16);
    connect(m_excel, &QPushButton::clicked, this, &PokazNaselWindow::exportSheet);
    bar->addWidget(m_excel);
    top->addLayout(bar);

    m_titleLabel = new QLabel(m_title, this);
    m_titleLabel->setObjectName(QStringLiteral("?PNAMEREG"));
    QFont bold = m_titleLabel->font();
    bold.setBold(true);
    m_titleLabel->setFont(bold);
    m_titleLabel->setWordWrap(true);
    top->addWidget(m_titleLabel);

    auto* chosen = new QHBoxLayout;
    m_unicod = field(QStringLiteral("?QS:UNICOD"), 4, this);
    m_name = field(QStringLiteral("?QS:NAME"), 60, this);
    m_name->setWordWrap(true);
    chosen->addWidget(m_unicod);
    chosen->addWidget(m_name, 1);
    top->addLayout(chosen);

    m_list = new QTableWidget(0, 8, this);
    m_list->setObjectName(QStringLiteral("?BROWSE:1"));
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_list->setWordWrap(false);
    m_list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_list->setShowGrid(true);
    // The name column in the list's colours; the chosen row's name in yellow.
    m_list->setStyleSheet(
        QStringLiteral("QTableWidget::item:selected { background: #3a3a8c; color: #ffff80; }"));
    for (int c = 0; c < 8; ++c)
        m_list->setColumnWidth(c, Columns[c].width * fontMetrics().averageCharWidth() / 4 + 12);
    m_list->setMinimumHeight(fontMetrics().height() * 24);
    // Only the new current row is used; rowChosen fills the fields above the list.
    connect(m_list, &QTableWidget::currentCellChanged, this, [this](int row) { rowChosen(row); });
    top->addWidget(m_list, 1);
}

QString PokazNaselWindow::label(const QString& useName) const
{
    const QLabel* l = findChild<QLabel*>(useName);
    // Gives empty text when no QLabel has that object name.
    return l ? l->text() : QString();
}

void PokazNaselWindow::recompute()
{
    // The computation goes into a local run, so a FileError leaves m_run and the shown list as
    // they were. The territory comes from the previous run, and a 0 left there is read as the
    // region (250) again.
    PokazRun run(m_year->value(), m_run.territory);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // A new source each time means the year-folder checks and the open readers start fresh on
        // every recompute.
        PokazTableSource files(m_settings.programFolder);
        CalcPokazNasel(run, files, m_reference);
    } catch (const platform::FileError& e) {
        // The cursor is restored on both paths before any message is shown.
        QApplication::restoreOverrideCursor();
        platform::reportFileError(e);
        return;
    }
    QApplication::restoreOverrideCursor();
    m_run = std::move(run);
    showList();
    // Each note becomes its own message, shown after the list. The missing-ids message comes last.
    for (const QString& note : m_run.notes)
        platform::message(note);
    if (const QString ids = missingIdsText(m_run.missingIds); !ids.isEmpty())
        platform::message(ids);
}

void PokazNaselWindow::showList()
{
    // Shows the territory as the run left it, so a region run shows 0.
    m_codreg->setText(QString::number(m_run.territory));
    QStringList headers;
    for (int c = 0; c < 8; ++c)
        headers << (Columns[c].header ? QString::fromUtf8(Columns[c].header)
                                      : QString::number(m_run.yearOf(5 - c)));
    m_list->setHorizontalHeaderLabels(headers);
    m_list->setRowCount(int(m_run.list.size()));
    const QBrush grey(QColor(0xC0, 0xC0, 0xC0)), slate(QColor(0x7A, 0x7A, 0xBC)), white(Qt::white);
    for (int r = 0; r < int(m_run.list.size()); ++r) {
        const QS& row = m_run.list[std::size_t(r)];
        QTableWidgetItem* code = cell(QString::number(row.CODSTR));
        code->setTextAlignment(Qt::AlignCenter);
        code->setBackground(grey);
        m_list->setItem(r, 0, code);
        QTableWidgetItem* name = cell(row.NAME);
        name->setBackground(slate);
        name->setForeground(white);
        name->setToolTip(row.NAME);
        m_list->setItem(r, 1, name);
        const double values[] = {row.G1, row.G2, row.G3, row.G4, row.G5, row.G6};
        for (int c = 0; c < 6; ++c)
            m_list->setItem(r, c + 2, cell(pokazValueText(values[c])));
    }
    // Widths are fitted only for the first list; later recomputes keep the widths the user set.
    if (!m_fitted)
        fitColumns();
    // Selecting the first row's name cell fires currentCellChanged, which fills the fields. An
    // empty list clears them directly.
    if (!m_run.list.empty())
        m_list->setCurrentCell(0, 1);
    else
        rowChosen(-1);
}

void PokazNaselWindow::fitColumns()
{
    // The names show whole and the values their whole headers; the window opens as wide as its
    // list and tall enough for some thirty rows, within the screen.
    m_fitted = true;
    const QFontMetrics names = m_list->fontMetrics(), headers = m_list->horizontalHeader()->fontMetrics();
    const QScreen* s = screen();
    // Without a screen, 1280 by 1024 is assumed.
    const QRect room = s ? s->availableGeometry() : QRect(0, 0, 1280, 1024);
    int width = 0;
    for (int c = 0; c < 8; ++c) {
        // A column never shrinks here. It takes the larger of its current width and its header
        // text plus 16; column 1 also takes its longest name plus 16.
        int w = std::max(m_list->columnWidth(c),
                         headers.horizontalAdvance(m_list->horizontalHeaderItem(c)->text()) + 16);
        if (c == 1)
            for (const QS& row : m_run.list)
                w = std::max(w, names.horizontalAdvance(row.NAME) + 16);
        m_list->setColumnWidth(c, w);
        width += w;
    }
    const int frame = m_list->verticalScrollBar()->sizeHint().width() + 2 * m_list->frameWidth();
    // The list's minimum width leaves 80 px of the screen free.
    m_list->setMinimumWidth(std::min(width + frame, room.width() - 80));
    const int rows = std::min(int(m_run.list.size()), 30);
    // With 10 rows, a 25 px header, 22 px rows and a 1 px frame, this gives 247. The result is
    // kept no smaller than the existing minimum and no larger than two thirds of the screen
    // height.
    const int tall = m_list->horizontalHeader()->sizeHint().height() +
                     rows * m_list->verticalHeader()->defaultSectionSize() + 2 * m_list->frameWidth();
    m_list->setMinimumHeight(std::min(std::max(tall, m_list->minimumHeight()), room.height() * 2 / 3));
    adjustSize();
}

void PokazNaselWindow::rowChosen(int row)
{
    // -1, from an empty list or no current cell, clears both fields.
    if (row < 0 || row >= int(m_run.list.size())) {
        m_unicod->clear();
        m_name->clear();
        return;
    }
    const QS& q = m_run.list[std::size_t(row)];
    m_unicod->setText(QString::number(q.UNICOD));
    m_name->setText(q.NAME);
}

void PokazNaselWindow::exportSheet()
{
    // Exports m_run, the run last shown, even if the year has been retyped since. Zeros follow the
    // checkbox, and the temp folder comes from the settings.
    ExportPokazExcel(m_settings.programFolder, m_run, m_title, m_zeros->isChecked(), m_settings.GLOBTEMP);
}

} // namespace indicators::nasel
