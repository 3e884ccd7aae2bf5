/*
 * Provides two modal pick dialogs and SelectList, their entry point. SelectList builds the
 * entries, lets pickWithoutWindow settle the pick when it can, and otherwise opens the forms
 * window for ListType::Forms and the list window for every other type. Each dialog stores the
 * entry index of the current row when pickRequested fires, then accepts. runWindow maps that index
 * back into the same entries through pickOf and returns an empty Pick when the dialog closed
 * without a pick.
 */
#include "shell/SelectListWindow.h"

#include "platform/FrameHost.h"
#include "shell/SelectListView.h"

#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

namespace shell {

namespace {

// Builds the bold year caption that heads both dialogs.
QLabel* yearLabel(int year, const char* objectName, QWidget* parent)
{
    auto* label = new QLabel(QString::number(year), parent);
    label->setObjectName(QLatin1String(objectName));
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

// Puts the values in the order of the view headers, so the name lands in column 2, which both
// dialogs pass as the typing column.
std::vector<QVariantList> listRows(const std::vector<ListEntry>& entries)
{
    std::vector<QVariantList> rows;
    for (const ListEntry& e : entries)
        rows.push_back({e.code, e.formCod, e.name});
    return rows;
}

} // namespace

SelectListWindow::SelectListWindow(const QString& title, int year, const std::vector<ListEntry>& entries,
                                   QWidget* parent)
    : QDialog(parent),
      m_list(new SelectListView({QStringLiteral("id"), QStringLiteral("код"), QStringLiteral("наименование")},
                                2, this))
{
    setWindowTitle(title);
    m_list->setObjectName(QStringLiteral("BROWSE:1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(yearLabel(year, "LOCGLOBYEAR1", this));
    layout->addWidget(m_list, 1);
    layout->addWidget(new QLabel(QStringLiteral("Enter-выбор из списка"), this));
    m_list->setRows(listRows(entries));
    connect(m_list, &SelectListView::pickRequested, this, [this] {
        // Stores the entry index rather than the view row, so a header sort does not change which
        // entry is picked.
        m_picked = m_list->currentEntry();
        accept();
    });
    resize(640, 520);
}

SelectFormWindow::SelectFormWindow(int year, const std::vector<ListEntry>& forms, TablesOf tablesOf,
                                   QWidget* parent)
    : QDialog(parent), m_entries(forms), m_tablesOf(std::move(tablesOf)),
      m_forms(new SelectListView(
          {QStringLiteral("N"), QStringLiteral("код"), QStringLiteral("наименование формы")}, 2, this)),
      m_tables(new SelectListView({QStringLiteral("Код"), QStringLiteral("наименование")}, 1, this))
{
    setWindowTitle(QStringLiteral("Формы"));
    m_forms->setObjectName(QStringLiteral("BROWSE:1:2"));
    m_tables->setObjectName(QStringLiteral("LIST2"));
    // ClickFocus keeps Tab from moving into the tables list, so keyboard work and type-ahead stay
    // on the forms.
    m_tables->setFocusPolicy(Qt::ClickFocus);

    auto* tablesBox = new QWidget(this);
    auto* tablesLayout = new QVBoxLayout(tablesBox);
    tablesLayout->setContentsMargins(0, 0, 0, 0);
    tablesLayout->addWidget(new QLabel(QStringLiteral("Таблицы выбранной формы"), tablesBox));
    tablesLayout->addWidget(m_tables, 1);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(m_forms);
    splitter->addWidget(tablesBox);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(yearLabel(year, "LGY1", this));
    layout->addWidget(splitter, 1);
    auto* hint = new QLabel(QStringLiteral("<Enter> или <Двойной щелчок мыши >- ВЫБОР ФОРМЫ"), this);
    hint->setTextFormat(Qt::PlainText);
    layout->addWidget(hint);

    // Connected before setRows, so the first row made current there already loads its tables.
    connect(m_forms, &SelectListView::currentEntryChanged, this, &SelectFormWindow::showTablesOf);
    connect(m_forms, &SelectListView::pickRequested, this, [this] {
        m_picked = m_forms->currentEntry();
        accept();
    });
    m_forms->setRows(listRows(m_entries));
    // Covers an empty form list: setRows then makes no row current and sends no signal, so entry
    // is -1 and the tables list is emptied.
    showTablesOf(m_forms->currentEntry());
    resize(860, 640);
}

void SelectFormWindow::showTablesOf(int entry)
{
    std::vector<QVariantList> rows;
    // Also guards against an empty TablesOf; m_entries is in the same order as the rows given to
    // setRows, so the entry indexes it directly.
    if (entry >= 0 && entry < int(m_entries.size()) && m_tablesOf)
        for (const FormTableEntry& t : m_tablesOf(m_entries[entry].code))
            rows.push_back({t.code, t.name});
    m_tables->setRows(rows);
}

namespace {

Pick runWindow(const ListSource& src, const YearFiles& files, int listType)
{
    if (listType == ListType::Forms) {
        FormTableReader tables(files);
        // w is declared after tables, so it is destroyed first, and the captured reference does
        // not outlive the reader.
        SelectFormWindow w(files.year, src.entries, [&tables](int form) { return tables.of(form); });
        platform::execModal(w);
        // pickedEntry indexes src.entries because the window was built from that same vector, in
        // the same order.
        return w.pickedEntry() >= 0 ? pickOf(src.entries[w.pickedEntry()]) : Pick{};
    }
    SelectListWindow w(listWindowTitle(listType), files.year, src.entries);
    platform::execModal(w);
    return w.pickedEntry() >= 0 ? pickOf(src.entries[w.pickedEntry()]) : Pick{};
}

} // namespace

Pick SelectList(const dict::Settings& settings, const YearFiles& files, int listType)
{
    const ListSource src = buildSelectListEntries(settings, files, listType);
    if (const std::optional<Pick> settled = pickWithoutWindow(src, files.year, listType))
        return *settled;
    return runWindow(src, files, listType);
}

} // namespace shell
