/*
 * Runs the consolidation choice: an outer loop over forms and years, and a modal window that edits
 * a shared SelectSwodModel. SelectSwod reads the institution directory once, asks for a form,
 * loads that form's submissions into the model and runs SelectSwodWindow. The window's outcome
 * then decides whether the loop ends, asks for another form or switches the year. Inside the
 * window every filter, mark or set event goes through after(), which changes the model and then
 * redraws everything with refresh(). m_showing keeps the signals that refresh itself triggers from
 * feeding back into the model. Report buttons go through start(), which turns the model's state
 * into a SwodHandOff and passes it to the callee with the same Settings.
 */
#include "svod/SelectSwod.h"

#include "controls/BrowsePolnotaPrevYearWindow.h"
#include "platform/Diagnostics.h"
#include "platform/FrameHost.h"
#include "platform/Messages.h"
#include "shell/SelectList.h"
#include "shell/SelectListTables.h"
#include "svod/BrowseBoln.h"
#include "svod/BrowseNabor.h"
#include "svod/DesignReport.h"
#include "svod/ViewSwod.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QVBoxLayout>

using shell::cutRight;

namespace svod {

namespace {

// Alignment used for the numeric columns of the institution list.
constexpr Qt::Alignment Right = Qt::AlignRight | Qt::AlignVCenter;

QString number(int n)
{
    return QString::number(n);
}

} // namespace

// Only viewSwod, designReport and polnota are filled here. viewPokas and pokazNasel stay empty,
// and buildButtons disables the buttons of empty callees.
SwodCallees swodCallees()
{
    SwodCallees c;
    c.viewSwod = [](dict::Settings& s, const SwodHandOff& h, QWidget* parent) { ViewSwod(s, h, parent); };
    c.designReport = [](dict::Settings& s, const SwodHandOff& h, QWidget* parent) {
        DesignReport(s, h, parent);
    };
    c.polnota = [](dict::Settings& s, const SwodHandOff& h, QWidget* parent) {
        // The completeness view gets only the year, form code and form name from the hand-off, not
        // the marked institutions.
        BrowsePolnotaPrevYear(s, h.year, h.formName, h.form, parent);
    };
    return c;
}

// The column order must match the case numbers in swodListText. Columns 9 and 10, the years, exist
// only when withYears is true.
std::vector<ListColumn> swodListColumns(bool withYears)
{
    std::vector<ListColumn> c{{QStringLiteral("N"), 4, Right},
                              {QStringLiteral("код"), 6, Right},
                              {QStringLiteral("входящие"), 8, Right},
                              {QString(), 2},
                              {QStringLiteral("район"), 20},
                              {QStringLiteral("вид"), 36},
                              {QStringLiteral("село"), 5},
                              {QStringLiteral("учреждение"), 44, Qt::AlignLeft | Qt::AlignVCenter, true},
                              {QStringLiteral("Тип"), 3, Right}};
    if (withYears) {
        c.push_back({QStringLiteral("Год открыти"), 10, Right});
        c.push_back({QStringLiteral("Год закрытия"), 10, Right});
    }
    return c;
}

QString swodListText(const QS& row, int column)
{
    // A year of 0 shows as an empty cell, not as "0".
    const auto year = [](int y) { return y ? QString::number(y) : QString(); };
    switch (column) {
    case 0:
        return number(row.N);
    case 1:
        return number(row.COD);
    case 2:
        return number(row.WHOD);
    case 3:
        // Column 3 is the unnamed two-wide mark column and shows row.O as it is.
        return row.O;
    case 4:
        return row.NAMER;
    case 5:
        return row.NAMEU;
    case 6:
        return row.NAMESEL;
    case 7:
        return row.NAME;
    case 8:
        return number(row.PODH);
    case 9:
        return year(row.SYEAR);
    case 10:
        return year(row.EYEAR);
    // Any column beyond the eleven gives empty text, so a list built with extra columns still
    // draws.
    default:
        return QString();
    }
}

SelectSwodWindow::SelectSwodWindow(dict::Settings& settings, SelectSwodModel& model, SwodCallees callees,
                                   QWidget* parent)
    : QDialog(parent), m_settings(settings), m_model(model), m_callees(std::move(callees))
{
    // These three actions are public members and are called through this, so reassigning them
    // after construction changes what the buttons do. The set pick runs through loadSet, which
    // first clears the marks and filters and then lets SelectNabor mark the rows in place.
    runSelectNabor = [this](SelectSwodModel& m, QWidget* over) {
        m.loadSet([&](SwodList& rows) { return SelectNabor(m_settings, 2, rows, over); });
    };
    runBrowseNabor = [this](QWidget* over) { BrowseNabor(m_settings, over); };
    runBrowseBoln = [this](const SelectSwodModel& m, QWidget* over) {
        BrowseBoln(m_settings, m.form(), m.rows(), over);
    };
    // build() must run before refresh(), which dereferences the controls and labels it creates.
    setObjectName(QStringLiteral("P1$SCRL"));
    build();
    refresh();
    selectRow(m_list, 0);
}

// Buttons are registered in m_buttons under useName. buildButtons and button() look them up by
// that name, so a misspelled name there yields nullptr.
QPushButton* SelectSwodWindow::addButton(const QString& text, const QString& useName,
                                         std::function<void()> act)
{
    QPushButton* b = namedButton(text, useName, this);
    connect(b, &QPushButton::clicked, this, [act] { act(); });
    m_buttons.insert(useName, b);
    return b;
}

// An unknown use name gives an empty string instead of failing.
QString SelectSwodWindow::label(const QString& useName) const
{
    const QLabel* l = m_labels.value(useName);
    return l ? l->text() : QString();
}

// refresh() calls setChecked on the check boxes, and that emits toggled. Without the m_showing
// check those signals would re-enter the model and refilter while it is being displayed.
void SelectSwodWindow::after(std::function<void()> change)
{
    if (m_showing)
        return;
    // The change runs synchronously, so the lambdas may capture the signal's arguments by
    // reference.
    change();
    refresh();
    m_list->setFocus();
}

QWidget* SelectSwodWindow::buildFilters()
{
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    m_regions = makeRegionsCombo(m_model.regions(), box);
    connect(m_regions, &QComboBox::activated, this,
            [this](int i) { after([&] { m_model.chooseRegion(i); }); });
    m_kinds = makeKindsCombo(box);
    connect(m_kinds, &QComboBox::activated, this, [this](int i) { after([&] { m_model.chooseKind(i); }); });
    m_gorod = new QCheckBox(QStringLiteral("Город"), box);
    m_gorod->setObjectName(QStringLiteral("LOCGOR"));
    connect(m_gorod, &QCheckBox::toggled, this, [this](bool on) { after([&] { m_model.setGorod(on); }); });
    m_selo = new QCheckBox(QStringLiteral("Село"), box);
    m_selo->setObjectName(QStringLiteral("LOCSEL"));
    connect(m_selo, &QCheckBox::toggled, this, [this](bool on) { after([&] { m_model.setSelo(on); }); });
    m_urlica = new QCheckBox(QStringLiteral("по юридическим лицам"), box);
    m_urlica->setObjectName(QStringLiteral("URLICA"));
    connect(m_urlica, &QCheckBox::toggled, this, [this](bool on) { after([&] { m_model.setUrlica(on); }); });
    m_arbitrary = new QCheckBox(QStringLiteral("Произвольная выборка"), box);
    m_arbitrary->setObjectName(QStringLiteral("MARK1"));
    connect(m_arbitrary, &QCheckBox::toggled, this,
            [this](bool on) { after([&] { m_model.setArbitrary(on); }); });

    grid->addWidget(new QLabel(QStringLiteral("Район, группа:"), box), 0, 0);
    grid->addWidget(m_regions, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Виды ЛПУ:"), box), 1, 0);
    grid->addWidget(m_kinds, 1, 1);
    auto* checks = new QHBoxLayout;
    checks->addWidget(m_gorod);
    checks->addWidget(m_selo);
    checks->addWidget(m_urlica);
    checks->addWidget(m_arbitrary);
    checks->addStretch(1);
    grid->addLayout(checks, 0, 2);
    auto* names = new QHBoxLayout;
    // These two bold labels show the model's region name and institution-kind name, and refresh()
    // fills them.
    for (const char* use : {"NAMEREG", "NAMEUCH"}) {
        QLabel* l = namedLabel(QString(), QString::fromLatin1(use), box);
        l->setStyleSheet(QStringLiteral("font-weight: bold"));
        m_labels.insert(QString::fromLatin1(use), l);
        names->addWidget(l);
    }
    names->addStretch(1);
    grid->addLayout(names, 1, 2);
    grid->setColumnStretch(2, 1);
    return box;
}

QWidget* SelectSwodWindow::buildButtons()
{
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    addButton(QStringLiteral("Выделить все"), QStringLiteral("ALLES"),
              [this] { after([&] { m_model.markAll(); }); });
    addButton(QStringLiteral("Сброс"), QStringLiteral("SBROS"), [this] { after([&] { m_model.reset(); }); });
    addButton(QStringLiteral("Выбрать набор"), QStringLiteral("WIBNAB"),
              [this] { after([&] { runSelectNabor(m_model, this); }); });
    addButton(QStringLiteral("Создать набор"), QStringLiteral("PUTNAB"),
              [this] { after([&] { runBrowseNabor(this); }); });
    addButton(QStringLiteral("Список ЛПУ (Юр.л)"), QStringLiteral("BUTTONURLICA"),
              [this] { after([&] { runBrowseBoln(m_model, this); }); });
    addButton(QStringLiteral("Сводный отчет F3"), QStringLiteral("SWOD1"),
              [this] { start(SwodButton::ViewSwod, m_callees.viewSwod); });
    addButton(QStringLiteral("Разрез NEW"), QStringLiteral("RASRESNEW"),
              [this] { start(SwodButton::DesignReport, m_callees.designReport); });
    addButton(QStringLiteral("Показатели"), QStringLiteral("POKAS"),
              [this] { start(SwodButton::ViewPokas, m_callees.viewPokas); });
    addButton(QStringLiteral("Комплексные показатели"), QStringLiteral("POKASK"),
              [this] { start(SwodButton::PokazNasel, m_callees.pokazNasel); });
    // The completeness button bypasses the model's handOff. It builds a hand-off with only year,
    // form and form name, so marks and filters do not matter to it. It refreshes afterwards
    // because the called dialog may run for a while.
    addButton(QStringLiteral("Полнота отчета"), QStringLiteral("POLOTH"), [this] {
        if (!m_callees.polnota)
            return;
        SwodHandOff h;
        h.year = m_model.year();
        h.form = m_model.form();
        h.formName = m_model.formName();
        m_callees.polnota(m_settings, h, this);
        refresh();
    });
    // A button whose callee is empty is disabled. start() also returns early on an empty callee,
    // so the check holds even if a button is enabled by other means.
    const std::pair<QString, const SwodCallee*> callees[] = {
        {QStringLiteral("SWOD1"), &m_callees.viewSwod},
        {QStringLiteral("RASRESNEW"), &m_callees.designReport},
        {QStringLiteral("POKAS"), &m_callees.viewPokas},
        {QStringLiteral("POKASK"), &m_callees.pokazNasel},
        {QStringLiteral("POLOTH"), &m_callees.polnota}};
    for (const auto& [use, callee] : callees)
        m_buttons.value(use)->setEnabled(bool(*callee));
    const QString marks[] = {QStringLiteral("ALLES"), QStringLiteral("SBROS"), QStringLiteral("WIBNAB"),
                             QStringLiteral("PUTNAB"), QStringLiteral("BUTTONURLICA")};
    const QString starts[] = {QStringLiteral("SWOD1"), QStringLiteral("RASRESNEW"), QStringLiteral("POKAS"),
                              QStringLiteral("POKASK"), QStringLiteral("POLOTH")};
    grid->addWidget(new QLabel(QStringLiteral("Отметки:"), box), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Отчет по отмеченным ЛПУ"), box), 1, 0);
    // Mark buttons fill row 0 and report buttons fill row 1, from column 1. Both arrays must stay
    // five long to match this loop.
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(m_buttons.value(marks[i]), 0, i + 1);
        grid->addWidget(m_buttons.value(starts[i]), 1, i + 1);
    }
    m_buttons.value(QStringLiteral("SWOD1"))->setStyleSheet(QStringLiteral("font-weight: bold"));
    return box;
}

void SelectSwodWindow::build()
{
    m_year = new QLineEdit(QString::number(m_model.year()), this);
    m_year->setObjectName(QStringLiteral("LOCGLOBYEAR"));
    // The validator only limits input to 0..9999. The real range check against
    // GLOBYEAR_S..GLOBYEAR_E is in chooseYear.
    m_year->setValidator(new QIntValidator(0, 9999, m_year));
    m_year->setMaximumWidth(m_year->fontMetrics().averageCharWidth() * 8);
    connect(m_year, &QLineEdit::editingFinished, this, &SelectSwodWindow::chooseYear);
    // Choosing a new form closes this window with the NewForm outcome; SelectSwod then asks for
    // the form and opens a fresh window.
    auto* forma = addButton(QStringLiteral("Форма"), QStringLiteral("FORMA"), [this] {
        m_outcome = Outcome::NewForm;
        accept();
    });
    forma->setToolTip(QStringLiteral("Выбор отчетной  формы"));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Год:"), this));
    top->addWidget(m_year);
    top->addWidget(forma);
    QLabel* caption = namedLabel(QString(), QStringLiteral("CAPTION"), this);
    caption->setWordWrap(true);
    caption->setStyleSheet(QStringLiteral("font-weight: bold"));
    m_labels.insert(QStringLiteral("CAPTION"), caption);
    top->addWidget(caption, 1);

    auto* counts = new QHBoxLayout;
    // KOLLPU, KOLOTM and KOLUL receive the model's row count, marked count and legal-entity count
    // in refresh().
    for (const auto& [use, text] : {std::pair{"KOLLPU", "Всего отчетов:"}, std::pair{"KOLOTM", "Отмечено  :"},
                                    std::pair{"KOLUL", "юр.лицa"}}) {
        counts->addWidget(new QLabel(QString::fromUtf8(text), this));
        QLabel* l = namedLabel(QString(), QString::fromLatin1(use), this);
        l->setMinimumWidth(l->fontMetrics().averageCharWidth() * 6);
        m_labels.insert(QString::fromLatin1(use), l);
        counts->addWidget(l);
    }
    counts->addSpacing(20);
    counts->addWidget(new QLabel(QStringLiteral("Набор:"), this));
    QLabel* set = namedLabel(QString(), QStringLiteral("NAMENAB"), this);
    m_labels.insert(QStringLiteral("NAMENAB"), set);
    counts->addWidget(set, 1);

    // RowsModel asks these lambdas for the row count and cell text on demand, straight from
    // m_model.rows(). After the model replaces or resizes its rows, the view must be reset;
    // refresh() does this with resetList.
    m_rows = new RowsModel(
        swodListColumns(false), [this] { return int(m_model.rows().size()); },
        [this](int r, int c) { return swodListText(m_model.rows()[std::size_t(r)], c); }, this);
    m_list = makeList(m_rows, QStringLiteral("BROWSE:1"), this);
    // The row is read before after(), because refresh() resets the list and its selection. The
    // same row is then selected again so the user keeps their place.
    connect(m_list, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        const int row = i.row();
        after([&] { m_model.toggleMark(row); });
        selectRow(m_list, row);
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buildFilters());
    layout->addLayout(counts);
    layout->addWidget(m_list, 1);
    layout->addWidget(buildButtons());
    resize(1180, 760);
}

void SelectSwodWindow::refresh()
{
    m_showing = true;
    setWindowTitle(m_model.caption());
    m_labels.value(QStringLiteral("CAPTION"))->setText(m_model.caption());
    m_regions->setCurrentIndex(m_model.regionIndex());
    showKinds(m_kinds, m_model.kinds(), m_model.kindsText());
    m_gorod->setChecked(m_model.gorod());
    m_selo->setChecked(m_model.selo());
    m_urlica->setChecked(m_model.urlica());
    m_arbitrary->setChecked(m_model.arbitrary());
    m_labels.value(QStringLiteral("KOLLPU"))->setText(number(m_model.KOLLPU()));
    m_labels.value(QStringLiteral("KOLOTM"))->setText(number(m_model.KOLOTM()));
    m_labels.value(QStringLiteral("KOLUL"))->setText(number(m_model.KOLUL()));
    m_labels.value(QStringLiteral("NAMENAB"))->setText(m_model.setName());
    m_labels.value(QStringLiteral("NAMEREG"))->setText(m_model.regionName());
    m_labels.value(QStringLiteral("NAMEUCH"))->setText(m_model.NAMEUCH());
    // The current row is kept across resetList. With no current row (-1) the first row is selected
    // instead.
    const int row = currentRow(m_list);
    resetList(m_list);
    selectRow(m_list, row < 0 ? 0 : row);
    m_showing = false;
}

// handOff may change the model: it clears the arbitrary flag, sets the title and can show the "no
// such reports" message. refresh() therefore runs before the callee and again after it. nullopt
// means nothing is started.
void SelectSwodWindow::start(SwodButton button, const SwodCallee& callee)
{
    if (!callee)
        return;
    const std::optional<SwodHandOff> h = m_model.handOff(button);
    refresh();
    if (h)
        callee(m_settings, *h, this);
    refresh();
}

// editingFinished also fires on focus loss with the text unchanged, so an unchanged year does
// nothing.
void SelectSwodWindow::chooseYear()
{
    const int year = m_year->text().toInt();
    if (year == m_model.year())
        return;
    // A year outside the configured period is refused, and the field goes back to the model's
    // year.
    if (year < m_settings.GLOBYEAR_S || year > m_settings.GLOBYEAR_E) {
        platform::message(QStringLiteral("Период с ") + number(m_settings.GLOBYEAR_S) +
                          QStringLiteral("г. по ") + number(m_settings.GLOBYEAR_E) + QStringLiteral("г."));
        m_year->setText(number(m_model.year()));
        return;
    }
    // The window only records the new year and closes; SelectSwod reloads the same form for that
    // year.
    m_newYear = year;
    m_outcome = Outcome::NewYear;
    accept();
}

void SelectSwod(dict::Settings& settings, int year, const SwodCallees& callees, QWidget* parent)
{
    // Here an out-of-range year is not refused: after the message it is clamped. For example, a
    // period 2015..2020 turns 2022 into 2020.
    if (year < settings.GLOBYEAR_S || year > settings.GLOBYEAR_E) {
        platform::message(QStringLiteral("Период с ") + number(settings.GLOBYEAR_S) +
                          QStringLiteral("г. по ") + number(settings.GLOBYEAR_E) + QStringLiteral("г."));
        year = std::clamp(year, settings.GLOBYEAR_S, settings.GLOBYEAR_E);
    }
    // The directory and the region list are read once and reused for every form and year picked in
    // the loop below.
    const SwodDirectory directory = readSwodDirectory(settings.programFolder);
    SelectSwodModel model(settings.NAMEOBL);
    model.setRegions(buildSwodRegions(directory.districts, settings.NAMEOBL));
    shell::Pick form =
        shell::SelectList(settings, SetYearFileNames(settings.programFolder, year), shell::ListType::Forms);
    // The loop ends when the form list is cancelled or gives a code of 0 or less.
    while (form.picked && form.code > 0) {
        const YearFiles files = SetYearFileNames(settings.programFolder, year, form.code);
        // A file error has already been reported by readSubmissions; it then counts as an empty
        // list, and the window opens with "Отчетов нет".
        const std::vector<Submission> submissions =
            readSubmissions(files.PATHOTCHET).value_or(std::vector<Submission>{});
        platform::Diagnostics wrongDistricts;
        // The same model object lives across iterations, so its region and remembered institution
        // carry into load() for the next form or year.
        model.setForm(year, form.code, form.name);
        model.load(buildSwodList(submissions, directory, settings.NAMEOBL, wrongDistricts));
        platform::showDiagnostics(wrongDistricts);
        if (model.rows().empty())
            platform::message(QStringLiteral("Отчетов нет"));
        // A new window is built for each load, so its controls start from the freshly loaded model
        // state.
        SelectSwodWindow window(settings, model, callees, parent);
        platform::execModal(window);
        switch (window.outcome()) {
        // Closed is the default outcome, so closing the dialog in any way other than the form
        // button or a year change ends the choice.
        case SelectSwodWindow::Outcome::Closed:
            return;
        case SelectSwodWindow::Outcome::NewForm:
            // rememberForReload runs before the reload, so a single marked institution is marked
            // again in the next form.
            model.rememberForReload();
            form = shell::SelectList(settings, SetYearFileNames(settings.programFolder, year),
                                     shell::ListType::Forms);
            break;
        case SelectSwodWindow::Outcome::NewYear:
            model.rememberForReload();
            // The form code stays the same: the loop reads the same form from the new year's
            // files.
            year = window.newYear();
            break;
        }
    }
}

} // namespace svod
