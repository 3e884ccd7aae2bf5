/*
 * Shows the institutions in a modal list under the caller's text and turns the choice into a Pick.
 * The pick is kept as a row index into the same sorted vector that filled the rows, so the rows
 * and the entries must stay in the same order.
 */
#include "shell/SelectBolnWindow.h"

#include "platform/FrameHost.h"
#include "platform/Messages.h"
#include "shell/SelectListView.h"

#include <QLabel>
#include <QVBoxLayout>

namespace shell {

namespace {
constexpr int TextSize = 30;
}

SelectBolnWindow::SelectBolnWindow(const QString& text, const std::vector<BolnEntry>& entries,
                                   QWidget* parent)
    : QDialog(parent),
      m_list(new SelectListView({QStringLiteral("код"), QStringLiteral("наименование")}, 1, this))
{
    setWindowTitle(QStringLiteral("Учреждения УЗ Заречной области"));
    m_list->setObjectName(QStringLiteral("BROWSE:1"));
    // A text longer than 30 characters is cut to fit.
    auto* caption = new QLabel(text.left(TextSize), this);
    caption->setObjectName(QStringLiteral("STRING_1"));
    QFont f = caption->font();
    f.setBold(true);
    caption->setFont(f);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(m_list, 1);
    std::vector<QVariantList> rows;
    for (const BolnEntry& e : entries)
        rows.push_back({e.code, e.name});
    m_list->setRows(rows);
    // Only a pick request stores the row. Any other way of closing leaves m_picked at -1, which
    // SelectBoln reads as nothing picked.
    connect(m_list, &SelectListView::pickRequested, this, [this] {
        m_picked = m_list->currentEntry();
        accept();
    });
    resize(720, 560);
}

Pick SelectBoln(const dict::Settings& settings, const BolnQuery& query, const QString& title)
{
    std::vector<BolnEntry> entries = buildSelectBolnEntries(settings, query, false);
    if (entries.empty()) {
        platform::message(QStringLiteral("Введите дерево ЛПУ"));
        return Pick{0, {}, false, true};
    }
    // Sorted before the window is built, so row i shows entries[i].
    sortForWindow(entries);
    SelectBolnWindow w(title, entries);
    platform::execModal(w);
    if (w.pickedEntry() < 0)
        return {};
    const BolnEntry& e = entries[w.pickedEntry()];
    return Pick{e.code, e.name, true, false};
}

} // namespace shell
