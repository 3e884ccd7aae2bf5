/*
 * Builds and drives the two windows of the report export. The path window lets the user pick or
 * type the exchange folder. The list window shows the year's forms, lets the user mark them,
 * choose the subject (one institution, one district or the whole region) and run the export.
 * ExportOtchet opens the path window modally, reads the forms, marks which ones hold data of the
 * installation's own subject, and then opens the list window on the chosen path. The list window
 * keeps its forms, subject and last results as members, and each change to them is followed by
 * showForms, showMode or showResults to redraw. Pick lists, controls and help come through
 * ExportServices, which are set after the list window exists so that their windows can be parented
 * to it.
 */
#include "exchange/ExportOtchetWindow.h"

#include "controls/ListWidgets.h"
#include "platform/ErrorReporter.h"
#include "platform/FrameHost.h"
#include "platform/Messages.h"
#include "platform/WorkerRun.h"
#include "shell/SelectBoln.h"
#include "shell/ShowHelp.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

using platform::message;

namespace exchange {

namespace {

// Ends with a blank. It is the list window's title and the title of the export's progress, and
// ExportOtchet passes it to the path window as its caption.
const QString Caption = QStringLiteral("Выгрузка отчетов ");
const QString Hint = QStringLiteral("Отметте мышкой  формы, которые нужно скопировать");

// Stacks Qt's override cursor for the lifetime of a scope. The destructor undoes the one set, so
// the wait cursor also goes away when an exception leaves the scope.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// ---- the path window ---------------------------------------------------------------------

ExchangePathWindow::ExchangePathWindow(const Texts& texts, const QStringList& folders, int year,
                                       bool showNoControl, QWidget* parent)
    : QDialog(parent), m_texts(texts), m_dialog([this](const QString& title, const QString& start) {
          // The default folder dialog; an empty string stands for a cancelled dialog, and
          // setFolderDialog can replace it.
          return platform::chooseFolder(this, title, start);
      })
{
    setWindowTitle(texts.caption);
    m_path = new QComboBox(this);
    m_path->setEditable(true);
    m_path->addItems(folders);
    // The first entry is preselected; exchangeFolders puts the settings' folders first and the
    // default folder last.
    m_path->setCurrentIndex(0);
    // Wide enough for about 48 characters, so a typical exchange path shows whole.
    m_path->setMinimumWidth(m_path->fontMetrics().horizontalAdvance(QString(48, QLatin1Char('x'))));
    m_folder = new QPushButton(this);
    m_folder->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_folder->setToolTip(texts.dialogTitle);
    // Without autoDefault, Enter in the combo box goes to the default button m_next and does not
    // open the folder dialog.
    m_folder->setAutoDefault(false);
    m_noControl = new QCheckBox(texts.noControl, this);
    // ExportOtchet passes settings.privileged, so only a privileged user sees the "без контроля"
    // box.
    m_noControl->setVisible(showNoControl);
    m_next = new QPushButton(texts.next, this);
    m_next->setDefault(true);
    auto* yearLabel = controls::batch::valueLabel(this);
    yearLabel->setText(QString::number(year));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("ПУТЬ :"), this), 0, 0);
    grid->addWidget(m_path, 0, 1);
    grid->addWidget(m_folder, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Год:"), this), 1, 0);
    grid->addWidget(yearLabel, 1, 1);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_noControl);
    buttons->addStretch();
    buttons->addWidget(m_next);
    auto* hint = new QLabel(Hint, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(m_folder, &QPushButton::clicked, this, &ExchangePathWindow::chooseFolder);
    connect(m_next, &QPushButton::clicked, this, &ExchangePathWindow::goOn);
}

void ExchangePathWindow::goOn()
{
    // The normalised path is written back before going on, so the user sees the separator and any
    // later chosenPath call returns the same text. With a next step set the window stays open;
    // otherwise it is accepted.
    m_path->setEditText(chosenPath());
    if (m_nextStep)
        m_nextStep();
    else
        accept();
}

QString ExchangePathWindow::chosenPath() const
{
    // Surrounding blanks are dropped before the separator is added, so "  D:\obmen " and
    // "D:\obmen" give the same path.
    return withSeparator(m_path->currentText().trimmed());
}

void ExchangePathWindow::chooseFolder()
{
    // The dialog starts in the typed folder turned into a path of this machine, since the typed
    // text may use "\" separators.
    const QString chosen = m_dialog(m_texts.dialogTitle, folderPath(m_path->currentText()));
    // On a cancelled dialog the combo box keeps what was typed.
    if (chosen.isEmpty()) {
        message(QStringLiteral("Путь не выбран"));
        return;
    }
    // Native separators plus the final separator make a chosen folder look like a typed one.
    m_path->setEditText(withSeparator(QDir::toNativeSeparators(chosen)));
}

// ---- the list window ---------------------------------------------------------------------

ExportServices shellExportServices(const dict::Settings& settings, int year, QWidget* list)
{
    // The lambdas hold `settings` by reference and `list` by pointer, so both must outlive the
    // list window's use of the services; `year` is copied.
    ExportServices s;
    // A pick with code 0 means no district; chooseDistrict handles it.
    s.district = [&settings, year] { return shell::SelectList(settings, year, shell::ListType::Districts); };
    s.institution = [&settings, year](int district, const QString& title) {
        shell::BolnQuery q;
        q.district = district;
        q.year = year;
        return shell::SelectBoln(settings, q, title);
    };
    // The controls get the list window as parent, so their windows stay over it while it waits.
    s.controls = [&settings, year, list](controls::batch::CheckRequest r) {
        return controls::batch::CheckOtchetContr(settings, year, std::move(r), list);
    };
    // nullopt asks for the institutions of the whole region, a district for that district's only.
    s.institutions = [&settings, year](std::optional<int> district) {
        return controls::batch::openInstitutions(settings, year, district);
    };
    s.help = [&settings, list] { shell::ShowHelp(settings, 8, 0, list); };
    return s;
}

ExportListWindow::ExportListWindow(const dict::Settings& settings, int year, const QString& path,
                                   bool noControl, std::vector<ExportForm> forms, const ExportStart& start,
                                   ExportServices services, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_year(year), m_path(path), m_noControl(noControl),
      m_forms(std::move(forms)), m_services(std::move(services)), m_district(start.subject.district),
      m_districtName(start.districtName), m_institution(start.subject.institution),
      m_institutionText(start.institutionText)
{
    // buildWindow must come first: setMode needs the button group, and showMode needs the labels.
    // The results table starts empty because m_done is empty.
    buildWindow();
    // The mode comes from exportStart. A mode without a button checks nothing, and mode() then
    // returns -1.
    setMode(start.subject.mode);
    showForms();
    showResults();
}

void ExportListWindow::buildWindow()
{
    setWindowTitle(Caption);
    auto* pathLabel = controls::batch::valueLabel(this);
    pathLabel->setText(m_path);
    auto* yearLabel = controls::batch::valueLabel(this);
    yearLabel->setText(QString::number(m_year));

    auto* modeBox = new QGroupBox(this);
    auto* modeLayout = new QHBoxLayout(modeBox);
    // Ids 1, 2 and 3 are the mode numbers defaultExportMode gives to institution, district and
    // region, so checkedId is the export mode itself.
    m_modes = new QButtonGroup(this);
    const QStringList texts{QStringLiteral("1 ЛПУ"), QStringLiteral("1 Регион"),
                            QStringLiteral("Все регионы (область)")};
    for (int i = 0; i < texts.size(); ++i) {
        auto* radio = new QRadioButton(texts[i], modeBox);
        m_modes->addButton(radio, i + 1);
        modeLayout->addWidget(radio);
    }
    modeLayout->addStretch();

    m_reg = new QPushButton(QStringLiteral("Регион"), this);
    m_regName = controls::batch::valueLabel(this);
    m_lpu = new QPushButton(QStringLiteral("ЛПУ"), this);
    m_lpuName = controls::batch::valueLabel(this);
    m_markAll = new QCheckBox(QStringLiteral("отметить все формы"), this);
    m_export = new QPushButton(QStringLiteral("Выгрузить"), this);
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    auto* exit = new QPushButton(QStringLiteral("Выход"), this);
    // No push button takes Enter as an autodefault, so Enter cannot start an export or close the
    // window by accident.
    for (QPushButton* b : {m_reg, m_lpu, m_export, help, exit})
        b->setAutoDefault(false);
    m_count = controls::batch::valueLabel(this);

    m_list = controls::batch::makeList(this, {QStringLiteral("Код"), QStringLiteral("Наличие"),
                                              QStringLiteral("наименование"), QStringLiteral("отметка")});
    m_list->horizontalHeader()->setStretchLastSection(false);
    // Only the name column takes the spare width; the code, availability and mark columns are
    // fitted in showForms.
    m_list->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_results = controls::batch::makeList(this, {QStringLiteral("Код"), QStringLiteral("наименование"),
                                                 QStringLiteral("КолЗаписей"), QStringLiteral("Файл")});
    m_results->horizontalHeader()->setStretchLastSection(true);

    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("Путь:"), this), 0, 0);
    head->addWidget(pathLabel, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Год:"), this), 0, 2);
    head->addWidget(yearLabel, 0, 3);
    head->addWidget(modeBox, 1, 0, 1, 4);
    head->addWidget(m_reg, 2, 0);
    head->addWidget(m_regName, 2, 1, 1, 3);
    head->addWidget(m_lpu, 3, 0);
    head->addWidget(m_lpuName, 3, 1, 1, 3);
    head->setColumnStretch(1, 1);

    auto* formsHead = new QHBoxLayout;
    formsHead->addWidget(new QLabel(QStringLiteral("Формы"), this));
    formsHead->addStretch();
    formsHead->addWidget(m_markAll);
    auto* resultsHead = new QHBoxLayout;
    resultsHead->addWidget(new QLabel(QStringLiteral("Результат копирования"), this));
    resultsHead->addStretch();
    resultsHead->addWidget(new QLabel(QStringLiteral("Записей:"), this));
    resultsHead->addWidget(m_count);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_export);
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(exit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Hint, this));
    layout->addLayout(head);
    layout->addLayout(formsHead);
    layout->addWidget(m_list, 3);
    layout->addLayout(resultsHead);
    layout->addWidget(m_results, 2);
    layout->addLayout(buttons);
    resize(880, 640);

    // idClicked fires only on user clicks; setMode calls showMode itself.
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int) { showMode(); });
    // A click on any cell of a row toggles that form's mark.
    connect(m_list, &QTableWidget::cellClicked, this, [this](int row, int) { toggleMark(row); });
    // Both checking and unchecking act: checking marks every available form, unchecking clears
    // every mark.
    connect(m_markAll, &QCheckBox::toggled, this, &ExportListWindow::markAllForms);
    connect(m_reg, &QPushButton::clicked, this, &ExportListWindow::chooseDistrict);
    connect(m_lpu, &QPushButton::clicked, this, &ExportListWindow::chooseInstitution);
    connect(m_export, &QPushButton::clicked, this, &ExportListWindow::exportForms);
    connect(help, &QPushButton::clicked, this, [this] {
        // The services may be empty, because the constructor receives them before setServices is
        // called.
        if (m_services.help)
            m_services.help();
    });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

int ExportListWindow::mode() const
{
    return m_modes->checkedId();
}

void ExportListWindow::setMode(int mode)
{
    // A mode outside 1..3 has no button and leaves the previous check as it was.
    if (QAbstractButton* b = m_modes->button(mode))
        b->setChecked(true);
    showMode();
}

ExportSubject ExportListWindow::subject() const
{
    return {mode(), m_district, m_institution};
}

void ExportListWindow::showMode()
{
    const int m = mode();
    // The district button is shown for modes 1 and 2, the institution button only for mode 1. The
    // labels are refreshed even when hidden, so they are current when shown again.
    m_reg->setVisible(m != WholeRegion);
    m_regName->setVisible(m != WholeRegion);
    m_lpu->setVisible(m == OneInstitution);
    m_lpuName->setVisible(m == OneInstitution);
    m_regName->setText(m_districtName);
    m_lpuName->setText(m_institutionText);
}

void ExportListWindow::showForms()
{
    // Each call rebuilds every row from m_forms, so the table never keeps marks the vector does
    // not hold.
    m_list->setRowCount(int(m_forms.size()));
    for (int r = 0; r < int(m_forms.size()); ++r) {
        const ExportForm& f = m_forms[size_t(r)];
        m_list->setItem(r, 0, controls::batch::listCell(f.UNICODFOR.toPlain(), true));
        m_list->setItem(r, 1, controls::batch::listCell(f.OTM));
        m_list->setItem(r, 2, controls::batch::listCell(f.NAMEFOR));
        // The mark column shows "1" or nothing; showMarked highlights the whole row as well.
        m_list->setItem(r, 3, controls::batch::listCell(f.MARK ? QStringLiteral("1") : QString(), true));
        controls::batch::showMarked(m_list, r, f.MARK != 0);
    }
    controls::batch::fitColumns(
        m_list, {QStringLiteral("0000"), QStringLiteral("Наличие"), QString(), QStringLiteral("отметка")});
}

void ExportListWindow::showResults()
{
    m_results->setRowCount(int(m_done.size()));
    for (int r = 0; r < int(m_done.size()); ++r) {
        const ExportResult& e = m_done[size_t(r)];
        m_results->setItem(r, 0, controls::batch::listCell(e.UNICODFOR.toPlain(), true));
        m_results->setItem(r, 1, controls::batch::listCell(e.NAMEFOR));
        m_results->setItem(r, 2, controls::batch::listCell(QString::number(e.N), true));
        m_results->setItem(r, 3, controls::batch::listCell(e.FILE));
    }
    controls::batch::fitColumns(
        m_results, {QStringLiteral("0000"), QString(40, QLatin1Char('x')), QStringLiteral("КолЗаписей")});
}

void ExportListWindow::toggleMark(int row)
{
    // Ignores rows outside the list, such as -1.
    if (row < 0 || row >= int(m_forms.size()))
        return;
    ExportForm& f = m_forms[size_t(row)];
    // Any nonzero mark becomes 0 and 0 becomes 1.
    f.MARK = f.MARK ? 0 : 1;
    showForms();
}

void ExportListWindow::markAllForms(bool on)
{
    // Only forms whose availability is "+" take the box's value; the others get 0, so unavailable
    // forms are also unmarked when the box is checked.
    markAllAvailable(m_forms, on);
    showForms();
}

void ExportListWindow::chooseDistrict()
{
    const shell::Pick d = m_services.district();
    m_district = d.code;
    m_districtName = d.name;
    // Code 0 means no district was picked. The institution belongs to a district, so it and both
    // texts are cleared with it.
    if (d.code == 0) {
        m_institution = 0;
        m_districtName.clear();
        m_institutionText.clear();
    }
    showMode();
}

void ExportListWindow::chooseInstitution()
{
    // An institution is chosen within a district, so a missing district is asked first. If that
    // pick gives none too, nothing changes.
    if (m_district == 0)
        chooseDistrict();
    if (m_district == 0)
        return;
    const shell::Pick i = m_services.institution(m_district, m_districtName);
    // A cancelled pick keeps the institution chosen before.
    if (i.picked) {
        m_institution = i.code;
        m_institutionText = institutionText(i.code, m_districtName, i.name);
    }
    showMode();
}

bool ExportListWindow::controlsAllow()
{
    controls::batch::CheckRequest r;
    for (const ExportForm& f : m_forms)
        r.forms.push_back({f.UNICODFOR, f.MARK, f.NAMEFOR, {}});
    // In modes 2 and 3 the controls cover every institution of the district or of the region,
    // taken through the institutions service.
    if (mode() == OneInstitution)
        r.subjects = {{m_institution, m_district, m_institutionText}};
    else
        r.subjects =
            m_services.institutions(mode() == OneDistrict ? std::optional<int>(m_district) : std::nullopt);
    switch (m_services.controls(std::move(r))) {
    case controls::batch::CheckOutcome::NoErrors:
        return true;
    case controls::batch::CheckOutcome::Cancelled:
        return false;
    default:
        // Any outcome other than no errors or cancelled asks the user. The first button, "&ДА",
        // returns 1, so only "yes" goes on.
        return message(QStringLiteral("Ошибки в формах! Продолжить выгрузку?"), {}, platform::Icon::Question,
                       QStringLiteral("&ДА|&НЕТ")) == 1;
    }
}

void ExportListWindow::exportForms()
{
    const ExportSubject s = subject();
    // Without a chosen institution, mode 1 cannot export; the message is shown and the window
    // closes.
    if (s.mode == OneInstitution && s.institution == 0) {
        message(QStringLiteral("Для выбора ЛПУ, нажмите кнопку [ ЛПУ ]"));
        reject();
        return;
    }
    // The file names' prefix depends on the mode, the institution, the installation's own type and
    // code, and the year. When it cannot be made, the window stays open for another choice.
    const NamePrefix prefix =
        exportPrefix(s.mode, s.institution, m_settings.GLOBTIPUSER, m_settings.GLOBKODUSER, m_year);
    if (!prefix.ok()) {
        message(prefix.error, {}, platform::Icon::Warning);
        return;
    }
    // With nothing marked the controls are skipped, and the export writes no file.
    const bool anyMarked =
        std::any_of(m_forms.begin(), m_forms.end(), [](const ExportForm& f) { return f.MARK; });
    ExportRun run;
    bool declined = false;
    {
        // The cursor scope ends before any message, so the messages appear with the normal cursor.
        WaitCursor wait;
        declined = anyMarked && !m_noControl && !controlsAllow();
        if (!declined) {
            const YearFiles files = SetYearFileNames(m_settings.programFolder, m_year);
            platform::Progress progress;
            // The worker reads m_forms and m_path by reference, so the window is disabled for the
            // run so that marks and mode cannot change under it.
            setEnabled(false);
            try {
                platform::runOnWorker(progress, Caption, this, [&] {
                    run = exportMarkedForms(m_forms, m_path, prefix.prefix, s, files, progress);
                });
            } catch (const std::exception& e) {
                // Any exception that escapes the run becomes the failure text and is shown like a
                // failed run. The results kept are those run holds at that point.
                run.failure = QString::fromStdString(e.what());
            }
            setEnabled(true);
        }
    }
    if (declined) {
        // Nothing was written: the list keeps the result of the export before.
        message(QStringLiteral("УКАЖИТЕ ПУТЬ, либо Вы не отметили формы"));
        return;
    }
    // The result table shows this run's files, including those written before a failure.
    m_done = run.results;
    showResults();
    // Shows the record count of the last file written, not a total.
    m_count->setText(run.results.empty() ? QString() : QString::number(run.results.back().N));
    // Text after "|" is passed to message with the reason. A failed creation ends the whole
    // procedure by closing the window.
    if (run.createFailed) {
        message(QStringLiteral("ПОЧИСТИТЕ ДИСКЕТУ|") + run.failure, {}, platform::Icon::Critical);
        reject();
        return;
    }
    if (!run.failure.isEmpty()) {
        message(run.failure, {}, platform::Icon::Critical);
        return;
    }
    message(QStringLiteral("ГОТОВО"));
    // No results after a clean run means no form was marked.
    if (run.results.empty())
        message(QStringLiteral("УКАЖИТЕ ПУТЬ, либо Вы не отметили формы"));
}

// ---- the procedure -----------------------------------------------------------------------

void ExportOtchet(const dict::Settings& settings, int year, QWidget* parent)
{
    // value() gives an empty string when the settings have fewer than two folders; exchangeFolders
    // drops blank ones.
    const QStringList own = settingsFolders(settings.programFolder);
    ExchangePathWindow path(
        {Caption, QStringLiteral("Выбор директории для сохранения файла"), QStringLiteral("без контроля"),
         QStringLiteral("Продолжить")},
        exchangeFolders(own.value(0), own.value(1), defaultExchangeFolder(settings.programFolder)), year,
        settings.privileged, parent);
    // Closing the path window without "Продолжить" ends the procedure before any file is read.
    if (platform::execModal(path) != QDialog::Accepted)
        return;
    const YearFiles files = SetYearFileNames(settings.programFolder, year);
    std::vector<ExportForm> forms;
    try {
        forms = readExportForms(files);
    } catch (const platform::FileError& e) {
        platform::reportFileError(e);
        return;
    }
    const ExportStart start = exportStart(settings);
    // Wrong settings are only warned of; the list still opens with what exportStart found.
    if (start.settingsWrong)
        message(QStringLiteral("Неверные настройки пользователя (меню СЕРВИС)"));
    {
        WaitCursor wait;
        // Opens each form's report-data file for the subject, which can take a while, hence the
        // wait cursor.
        markAvailable(forms, files, start.subject);
    }
    // The box is checked against the privilege again, so no one else can skip the controls.
    const bool noControl = path.noControl()->isChecked() && settings.privileged;
    // The services start empty and are set once the window exists, because they need its address
    // as parent.
    ExportListWindow list(settings, year, path.chosenPath(), noControl, std::move(forms), start, {}, parent);
    list.setServices(shellExportServices(settings, year, &list));
    platform::execModal(list);
}

} // namespace exchange
