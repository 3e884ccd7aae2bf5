/*
 * Dialogs for institution sets read from the program folder. SelectNabor shows the set list, lets
 * "Сравнить" list a set's members without a report, and marks the members of the set taken in the
 * caller's rows. BrowseNabor shows the same list with delete, edit and add, and each edit runs the
 * editor window over a NaborEditor. The editor window passes every user action to the NaborEditor
 * through `after`, then redraws filters, counts and rows from it; `m_showing` keeps the redraw's
 * own widget signals from being taken as new actions. The list models read their vectors live, so
 * a change shows after resetList.
 */
#include "svod/BrowseNabor.h"

#include "platform/ErrorReporter.h"
#include "platform/FrameHost.h"
#include "platform/Messages.h"
#include "platform/PrintRender.h"
#include "platform/PrintSetup.h"
#include "svod/SelectSwod.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace svod {

namespace {

const QString Hint = QStringLiteral("Enter-выбор из списка");

// The model keeps a reference to `sets` and reads size and texts on each query, so the vector must
// outlive the model, and changes to it show once the view is reset.
RowsModel* setsModel(const NaborList& sets, QObject* parent)
{
    return new RowsModel(
        {{QStringLiteral("код"), 5, Qt::AlignRight | Qt::AlignVCenter}, {QStringLiteral("наименование"), 80}},
        [&sets] { return int(sets.size()); },
        [&sets](int r, int c) {
            // Column 0 is the set's ID as a number, column 1 its name.
            return c == 0 ? QString::number(sets[std::size_t(r)].ID) : sets[std::size_t(r)].NAME;
        },
        parent);
}

// Puts the list, with stretch, above the hint label in a new vertical layout of the window and
// hands that layout back through `layout`, so the caller can insert its buttons above the list.
QWidget* withHint(QWidget* list, QDialog* window, QVBoxLayout*& layout)
{
    window->setToolTip(Hint);
    layout = new QVBoxLayout(window);
    layout->addWidget(list, 1);
    auto* hint = new QLabel(Hint, window);
    layout->addWidget(hint);
    return list;
}

} // namespace

SelectNaborWindow::SelectNaborWindow(const NaborList& sets, QWidget* parent) : QDialog(parent), m_sets(sets)
{
    setObjectName(QStringLiteral("P1$SCRL"));
    setWindowTitle(QStringLiteral("Список наборов"));
    // The list's own choice (the Enter of the hint) takes the row and closes the window.
    m_list = makeList(setsModel(m_sets, this), QStringLiteral("BROWSE:1"), this, [this](int row) {
        m_taken = row;
        accept();
    });
    // A single click only records the row; SelectNabor reads `taken()` after the window closes
    // without checking whether it was accepted, so a clicked row counts as taken even when the
    // window is closed some other way.
    connect(m_list, &QTableView::clicked, this, [this](const QModelIndex& i) { m_taken = i.row(); });
    connect(m_list, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        m_taken = i.row();
        accept();
    });
    // "Сравнить" keeps the window open: it records the current row as taken, lets the caller show
    // that set's members without a report, and gives the focus back to the list; with no current
    // row nothing happens.
    m_compare = namedButton(QStringLiteral("Сравнить"), QStringLiteral("SR"), this);
    connect(m_compare, &QPushButton::clicked, this, [this] {
        const int row = currentRow(m_list);
        if (row < 0)
            return;
        m_taken = row;
        if (compare)
            compare(m_sets[std::size_t(row)], this);
        m_list->setFocus();
    });
    QVBoxLayout* layout = nullptr;
    withHint(m_list, this, layout);
    layout->insertWidget(0, m_compare, 0, Qt::AlignLeft);
    resize(720, 420);
    selectRow(m_list, 0);
}

NaborMissingWindow::NaborMissingWindow(const QN& set, std::vector<QUN> members, QWidget* parent)
    : QDialog(parent), print(platform::printOnProgramPrinter), m_set(set), m_members(std::move(members))
{
    setObjectName(QStringLiteral("P1$SCRL1"));
    setWindowTitle(QStringLiteral("Нет отчетов"));
    auto* model = new RowsModel(
        {{QStringLiteral("код"), 6, Qt::AlignRight | Qt::AlignVCenter},
         {QStringLiteral("район"), 20},
         {QStringLiteral("наименование"), 60}},
        [this] { return int(m_members.size()); },
        [this](int r, int c) {
            const QUN& m = m_members[std::size_t(r)];
            return c == 0 ? QString::number(m.IDLPU) : c == 1 ? m.NAMER : m.NAME;
        },
        this);
    QTableView* list = makeList(model, QStringLiteral("BROWSE:2"), this);
    m_print = namedButton(QStringLiteral("Печать"), QStringLiteral("PRN"), this);
    connect(m_print, &QPushButton::clicked, this, [this] {
        // The page text is measured in this font and stamped with the current date and time; a
        // false result from `print` gives a warning, otherwise nothing is shown.
        const platform::FontTextMeasurer measurer(QStringLiteral("Arial Cyr"));
        if (!print(composeNaborMissing(m_set, m_members, measurer, QDateTime::currentDateTime())))
            platform::message(QStringLiteral("Список не напечатан: принтер недоступен."), {},
                              platform::Icon::Warning);
    });
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(m_set.NAME, this);
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("font-weight: bold"));
    layout->addWidget(title);
    layout->addWidget(list, 1);
    layout->addWidget(m_print, 0, Qt::AlignLeft);
    resize(760, 420);
    selectRow(list, 0);
}

std::optional<QString> SelectNabor(const dict::Settings& settings, int mode, SwodList& rows, QWidget* parent)
{
    // Only mode 2 picks a set; every other mode returns at once without reading anything.
    if (mode != 2)
        return std::nullopt;
    NaborList sets;
    try {
        sets = readNabor(settings.programFolder);
    } catch (const platform::FileError& e) {
        // A set file that cannot be read is reported and gives no result, as does an empty list
        // below.
        platform::reportFileError(e);
        return std::nullopt;
    }
    if (sets.empty()) {
        platform::message(QStringLiteral("Данные отсутствуют"));
        return std::nullopt;
    }
    SelectNaborWindow window(sets, parent);
    // Captures `settings` and `rows` by reference; the directory is read again on each "Сравнить",
    // and CompareNabor gets the caller's rows as they are then, before this call marks anything.
    window.compare = [&](const QN& set, QWidget* over) {
        NaborMissingWindow missing(
            set, CompareNabor(set, rows, readSwodDirectory(settings.programFolder), settings.GLOBYEAR), over);
        platform::execModal(missing);
    };
    platform::execModal(window);
    if (window.taken() < 0)
        return std::nullopt;
    const QN& set = sets[std::size_t(window.taken())];
    markSetMembers(rows, set);
    return set.NAME;
}

BrowseNaborWindow::BrowseNaborWindow(dict::Settings& settings, NaborList sets, SwodList rows, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_sets(std::move(sets)), m_rows(std::move(rows))
{
    // By default an edit runs the editor window modally over `m_sets` by reference, so what it
    // saves lands in this list; a caller can replace `runEditor`.
    runEditor = [this](NaborEditor& editor, QWidget* over) {
        UpdateNaborWindow window(m_settings, editor, m_sets, over);
        platform::execModal(window);
    };
    // The regions are built once from the directory's districts and handed to every editor opened
    // from this window.
    m_regions = buildSwodRegions(readSwodDirectory(settings.programFolder).districts, settings.NAMEOBL);
    setObjectName(QStringLiteral("P1$SCRL"));
    setWindowTitle(QStringLiteral("Список наборов"));
    m_model = setsModel(m_sets, this);
    // The list's own choice closes the window; a double click edits the row instead.
    m_list = makeList(m_model, QStringLiteral("BROWSE:1"), this, [this](int) { accept(); });
    connect(m_list, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { edit(i.row()); });
    auto* buttons = new QHBoxLayout;
    const std::pair<const char*, const char*> names[] = {
        {"DEL", "Удалить"}, {"EDIT", "Редактировать"}, {"INS", "Добавить"}};
    // Buttons are kept by their use name so `button()` finds them; they sit in the order delete,
    // edit, add, above the list.
    for (const auto& [use, text] : names) {
        QPushButton* b = namedButton(QString::fromUtf8(text), QString::fromLatin1(use), this);
        m_buttons.insert(QString::fromLatin1(use), b);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    connect(m_buttons.value("DEL"), &QPushButton::clicked, this, [this] { remove(currentRow(m_list)); });
    connect(m_buttons.value("EDIT"), &QPushButton::clicked, this, [this] { edit(currentRow(m_list)); });
    connect(m_buttons.value("INS"), &QPushButton::clicked, this, [this] { add(); });
    QVBoxLayout* layout = nullptr;
    withHint(m_list, this, layout);
    layout->insertLayout(0, buttons);
    resize(720, 460);
    selectRow(m_list, 0);
}

void BrowseNaborWindow::openEditor(const QN& set)
{
    // `m_filters` and `m_regions` are the window's own members, given to each editor in turn.
    NaborEditor editor(m_rows, set, m_filters, m_regions, m_settings.NAMEOBL);
    runEditor(editor, this);
    // Reset after the editor has closed, because a save may have changed `m_sets`.
    resetList(m_list);
}

void BrowseNaborWindow::edit(int index)
{
    // An index outside the list, including -1 for no current row, does nothing; remove checks the
    // same.
    if (index < 0 || index >= int(m_sets.size()))
        return;
    openEditor(m_sets[std::size_t(index)]);
    selectRow(m_list, index);
}

void BrowseNaborWindow::add()
{
    openEditor(QN{});
    // Selects the last row of the list once the editor has closed.
    selectRow(m_list, int(m_sets.size()) - 1);
}

void BrowseNaborWindow::remove(int index)
{
    if (index < 0 || index >= int(m_sets.size()))
        return;
    try {
        // The set is deleted from the file first; only when that succeeds is it taken out of the
        // list, so a failed delete leaves both as they were.
        deleteNabor(m_settings.programFolder, m_sets[std::size_t(index)].ID);
    } catch (const platform::FileError& e) {
        platform::reportFileError(e);
        return; // the entry stays
    }
    m_sets.erase(m_sets.begin() + index);
    resetList(m_list);
    // Keeps the selection at the same index, which now holds the row that followed the deleted
    // one.
    selectRow(m_list, index);
}

UpdateNaborWindow::UpdateNaborWindow(dict::Settings& settings, NaborEditor& editor, NaborList& sets,
                                     QWidget* parent)
    : QDialog(parent), m_settings(settings), m_editor(editor), m_sets(sets)
{
    setObjectName(QStringLiteral("P1$SCRADD"));
    setWindowTitle(QStringLiteral("Учреждения УЗ Заречной области"));
    // The rows come from the editor on each query, so every change to them shows after refresh
    // resets the view.
    m_rows = new RowsModel(
        swodListColumns(true), [this] { return int(m_editor.rows().size()); },
        [this](int r, int c) { return swodListText(m_editor.rows()[std::size_t(r)], c); }, this);
    m_list = makeList(m_rows, QStringLiteral("BROWSE:2"), this);
    connect(m_list, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        const int row = i.row();
        // Toggles the mark of the double-clicked row, redraws, and puts the selection back on that
        // row.
        after([&] { m_editor.toggleMark(row); });
        selectRow(m_list, row);
    });
    m_name = new QLineEdit(m_editor.name, this);
    m_name->setObjectName(QStringLiteral("QN:NAME"));
    m_name->setMaxLength(200);
    // Each edit of the name goes straight to the editor; save takes the field's text once more.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& t) { m_editor.name = t; });
    m_regions = makeRegionsCombo(m_editor.regions(), this);
    // `activated` comes only from the user, so setting the index in refresh does not come back
    // here; the check boxes' `toggled` does fire from refresh, and `after` drops it while
    // `m_showing` is set.
    connect(m_regions, &QComboBox::activated, this,
            [this](int i) { after([&] { m_editor.chooseRegion(i); }); });
    m_kinds = makeKindsCombo(this);
    connect(m_kinds, &QComboBox::activated, this, [this](int i) { after([&] { m_editor.chooseKind(i); }); });
    m_gorod = new QCheckBox(QStringLiteral("Город"), this);
    m_gorod->setObjectName(QStringLiteral("LOCGOR"));
    connect(m_gorod, &QCheckBox::toggled, this, [this](bool on) { after([&] { m_editor.setGorod(on); }); });
    m_selo = new QCheckBox(QStringLiteral("Село"), this);
    m_selo->setObjectName(QStringLiteral("LOCSEL"));
    connect(m_selo, &QCheckBox::toggled, this, [this](bool on) { after([&] { m_editor.setSelo(on); }); });
    m_total = namedLabel(QString(), QStringLiteral("KOLLPU"), this);
    m_marked = namedLabel(QString(), QStringLiteral("KOLOTM"), this);
    const std::pair<const char*, const char*> names[] = {
        {"PUT", "Сохранить"}, {"SORTO", "Отсортировать по отметке"}, {"SBROS", "Сброс"}};
    for (const auto& [use, text] : names)
        m_buttons.insert(QString::fromLatin1(use),
                         namedButton(QString::fromUtf8(text), QString::fromLatin1(use), this));
    connect(m_buttons.value("PUT"), &QPushButton::clicked, this, &UpdateNaborWindow::save);
    connect(m_buttons.value("SORTO"), &QPushButton::clicked, this, [this] {
        after([&] { m_editor.sortByMark(); });
        selectRow(m_list, 0);
    });
    connect(m_buttons.value("SBROS"), &QPushButton::clicked, this,
            [this] { after([&] { m_editor.reset(); }); });

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Набор:"), this), 0, 0);
    grid->addWidget(m_name, 0, 1, 1, 3);
    grid->addWidget(m_buttons.value("PUT"), 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("Район, группа:"), this), 1, 0);
    grid->addWidget(m_regions, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Регионы добавляются"), this), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Виды ЛПУ:"), this), 2, 0);
    grid->addWidget(m_kinds, 2, 1);
    auto* checks = new QHBoxLayout;
    checks->addWidget(m_gorod);
    checks->addWidget(m_selo);
    checks->addStretch(1);
    grid->addLayout(checks, 2, 2);
    grid->setColumnStretch(3, 1);
    auto* counts = new QHBoxLayout;
    counts->addWidget(new QLabel(QStringLiteral("Всего учреждений:"), this));
    counts->addWidget(m_total);
    counts->addSpacing(20);
    counts->addWidget(new QLabel(QStringLiteral("Отмечено  :"), this));
    counts->addWidget(m_marked);
    counts->addStretch(1);
    counts->addWidget(m_buttons.value("SORTO"));
    counts->addWidget(m_buttons.value("SBROS"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(counts);
    layout->addWidget(m_list, 1);
    resize(1240, 720);
    refresh();
    selectRow(m_list, 0);
}

QString UpdateNaborWindow::counts() const
{
    // The total and marked counts as the labels show them, joined by one space, e.g. "12 3".
    return m_total->text() + QLatin1Char(' ') + m_marked->text();
}

// Every user action goes through here: while refresh is writing the widgets the change is dropped;
// otherwise it is applied to the editor, everything is redrawn from it, and the focus returns to
// the list.
void UpdateNaborWindow::after(std::function<void()> change)
{
    if (m_showing)
        return;
    change();
    refresh();
    m_list->setFocus();
}

void UpdateNaborWindow::refresh()
{
    m_showing = true;
    const NaborFilters& f = m_editor.filters();
    int region = 0;
    // The region shown is the last one whose CODREG equals the filter's region; with no match the
    // first entry is shown.
    for (int i = 0; i < int(m_editor.regions().size()); ++i)
        if (m_editor.regions()[std::size_t(i)].CODREG == f.region)
            region = i;
    m_regions->setCurrentIndex(region);
    showKinds(m_kinds, f.kinds.kinds, f.kinds.text);
    m_gorod->setChecked(f.gorod);
    m_selo->setChecked(f.selo);
    m_total->setText(QString::number(m_editor.KOLLPU()));
    m_marked->setText(QString::number(m_editor.KOLOTM()));
    // The current row is kept across the reset; with none, the first row is selected.
    const int row = currentRow(m_list);
    resetList(m_list);
    selectRow(m_list, row < 0 ? 0 : row);
    m_showing = false;
}

void UpdateNaborWindow::save()
{
    // The field is read again so that the name saved is the one shown.
    m_editor.name = m_name->text();
    try {
        m_editor.save(m_settings.programFolder, m_sets);
    } catch (const platform::FileError& e) {
        // A failed save is reported and the window stays open with the edits kept.
        platform::reportFileError(e);
    }
}

void BrowseNabor(dict::Settings& settings, QWidget* parent)
{
    NaborList sets;
    try {
        sets = readNabor(settings.programFolder);
    } catch (const platform::FileError& e) {
        platform::reportFileError(e);
        return;
    }
    // The window gets the sets read above and the rows built from the institution directory for
    // the region name.
    BrowseNaborWindow window(settings, std::move(sets),
                             buildNaborList(readSwodDirectory(settings.programFolder), settings.NAMEOBL),
                             parent);
    platform::execModal(window);
}

} // namespace svod
