/*
 * Shows the per-kind bed counts in a read-only dialog: one table row per kind, with the code, the
 * name, the entity total and one column per bed range, headed by bedsCountHeaders. The constructor
 * fills and sizes the columns, puts a bold title over the counting columns, and sizes the dialog
 * to fit the columns, bounded by room(). ReportBedsByVid computes the list first. On a file error
 * it reports the error and makes no window; otherwise it shows the diagnostics and returns the
 * dialog.
 */
#include "svod/ReportBedsByVidWindow.h"

#include "platform/ErrorReporter.h"
#include "platform/FileError.h"

#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace svod {

namespace {

const QColor Background(0xFF, 0xFF, 0xD5); // 0D5FFFFH

QTableWidgetItem* cell(const QString& text, bool right)
{
    auto* item = new QTableWidgetItem(text);
    // Without Qt::ItemIsEditable the cells can be selected but not edited.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setTextAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    item->setBackground(Background);
    return item;
}

} // namespace

QStringList bedsCountHeaders()
{
    QStringList h{QStringLiteral("всего"), QStringLiteral("до 25")};
    // One header per pair of adjacent starts, each ending one below the next: 26-49 through
    // 900-999. With "всего", "до 25" and "1000 и более" that makes 15 headers, matching WSEGO and
    // the 14 ranges.
    for (std::size_t n = 0; n + 1 < BedRangeStarts.size(); ++n)
        h << QStringLiteral("%1-%2").arg(BedRangeStarts[n]).arg(BedRangeStarts[n + 1] - 1);
    h << QStringLiteral("1000 и более");
    return h;
}

ReportBedsByVidWindow::ReportBedsByVidWindow(std::vector<BedsKind> list, QWidget* parent)
    : QDialog(parent), m_list(std::move(list))
{
    setObjectName(QStringLiteral("P45$SCRL1"));
    setWindowTitle(QStringLiteral("форма47 2000"));
    const QStringList counts = bedsCountHeaders();
    // Two columns for code and name, then the 15 count columns.
    m_table = new QTableWidget(int(m_list.size()), 2 + int(counts.size()), this);
    m_table->setObjectName(QStringLiteral("LIST2"));
    m_table->setHorizontalHeaderLabels(QStringList{QStringLiteral("код ЛПУ"), QStringLiteral("ЛПУ")} +
                                       counts);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setHighlightSections(false);
    for (int r = 0; r < int(m_list.size()); ++r) {
        const BedsKind& k = m_list[std::size_t(r)];
        // Code 0 shows as blank, which leaves the total row without a code.
        m_table->setItem(r, 0, cell(k.COD ? QString::number(k.COD) : QString(), true));
        m_table->setItem(r, 1, cell(k.NAMEVID, false));
        m_table->setItem(r, 2, cell(QString::number(k.WSEGO), true));
        for (int n = 0; n < BedRanges; ++n)
            m_table->setItem(r, 3 + n, cell(QString::number(k.DATA[std::size_t(n)]), true));
    }
    const QFontMetrics fm = m_table->fontMetrics();
    m_table->setColumnWidth(0, fm.horizontalAdvance(QStringLiteral("код ЛПУ")) + 16);
    int nameWidth = fm.horizontalAdvance(QStringLiteral("ЛПУ"));
    for (const BedsKind& k : m_list)
        nameWidth = std::max(nameWidth, fm.horizontalAdvance(k.NAMEVID));
    // The name column fits the widest name but is never wider than 50 average characters.
    m_table->setColumnWidth(1, std::min(nameWidth, fm.averageCharWidth() * 50) + 16);
    for (int c = 2; c < m_table->columnCount(); ++c)
        m_table->setColumnWidth(c, fm.horizontalAdvance(m_table->horizontalHeaderItem(c)->text()) + 16);
    if (!m_list.empty())
        m_table->selectRow(0);

    auto* group = new QLabel(QStringLiteral("Число ЛПУ  по кол-ву коек"), this);
    group->setAlignment(Qt::AlignCenter);
    group->setStyleSheet(QStringLiteral("font-weight: bold"));
    // Over the counting columns only.
    group->setContentsMargins(m_table->columnWidth(0) + m_table->columnWidth(1), 0, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(m_table, 1);
    int width = 0;
    for (int c = 0; c < m_table->columnCount(); ++c)
        width += m_table->columnWidth(c);
    // As wide as the columns where there is room; the list scrolls where there is not.
    const QSize wanted(width + 48, std::clamp(120 + int(m_list.size() + 2) * (fm.height() + 10), 320, 700));
    resize(wanted.boundedTo(room()));
}

QSize ReportBedsByVidWindow::room() const
{
    // Within the frame it opens over, its title bar and borders left aside; without a frame,
    // within the screen.
    const QSize decoration(40, 60);
    // frame->window() is the parent's top-level window, so the dialog is bounded by the whole
    // frame and not by the parent widget alone.
    if (const QWidget* frame = parentWidget())
        return frame->window()->size() - decoration;
    const QScreen* s = screen();
    // With no screen known, 1024×700 is assumed.
    return (s ? s->availableGeometry().size() : QSize(1024, 700)) - decoration;
}

} // namespace svod

QWidget* ReportBedsByVid(const QString& programFolder, int year, QWidget* parent)
{
    platform::Diagnostics diagnostics;
    std::vector<svod::BedsKind> list;
    try {
        list = svod::ReportBedsByVidList(programFolder, year, diagnostics);
    } catch (const platform::FileError& e) {
        // A file error ends the report: the error is reported and no window is made.
        platform::reportFileError(e);
        return nullptr;
    }
    // Lookup messages are shown before the window is created, and the list is still displayed
    // after them.
    platform::showDiagnostics(diagnostics);
    return new svod::ReportBedsByVidWindow(std::move(list), parent);
}
