/*
 * Runs the import of report files from a folder. ImportOtchet asks for the password and opens the
 * path window. Its continue step, openImportList, scans the chosen folder on a worker thread,
 * shows what the scan reported, and opens ImportListWindow as a modal dialog over the path window.
 * In the list window the user marks files and picks a mode and a target. The marks are stored in
 * place in `m_scan`. "Загрузить" runs the controls and then loadImportFiles on a worker, and each
 * load replaces `m_done`. `m_running` blocks a second load and blocks closing the window while a
 * load runs.
 */
#include "exchange/ImportOtchetWindow.h"

#include "controls/ListWidgets.h"
#include "exchange/ExportOtchet.h"
#include "exchange/ExportOtchetWindow.h"
#include "platform/ErrorReporter.h"
#include "platform/FrameHost.h"
#include "platform/Messages.h"
#include "platform/WorkerRun.h"
#include "shell/AskPassword.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

using platform::message;

namespace exchange {

namespace {

const QString Caption = QStringLiteral("Загрузка отчетов ");

} // namespace

ImportListWindow::ImportListWindow(const dict::Settings& settings, int year, const QString& path,
                                   bool noControl, ImportScan scan, Controls controls, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_year(year), m_path(path), m_noControl(noControl),
      m_scan(std::move(scan)), m_controls(std::move(controls))
{
    // A new window starts in "choose from list" mode, aimed at the files' common district. That
    // district is 0 when the files come from several districts.
    m_targetState.mode = ImportTarget::Chosen;
    m_targetState.CODREG = m_scan.commonDistrict;
    buildWindow();
    showFiles();
    showInstitutions();
    showResults();
    // When the scan found exactly one institution, it becomes the target at once and its row is
    // selected.
    if (m_scan.institutions.size() == 1) {
        takeRow(0);
        m_institutions->selectRow(0);
    }
    showTarget();
}

void ImportListWindow::buildWindow()
{
    setWindowTitle(Caption);
    auto* pathLabel = controls::batch::valueLabel(this);
    pathLabel->setText(m_path);
    auto* yearLabel = controls::batch::valueLabel(this);
    yearLabel->setText(QString::number(m_year));
    m_common = controls::batch::valueLabel(this);
    m_target = controls::batch::valueLabel(this);

    m_files = controls::batch::makeList(this, {QStringLiteral("Форма"), QStringLiteral("Год"),
                                               QStringLiteral("файл"), QStringLiteral("Форма"),
                                               QStringLiteral("отметка")});
    m_files->horizontalHeader()->setStretchLastSection(false);
    m_files->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    m_institutions = controls::batch::makeList(
        this, {QStringLiteral("Район"), QStringLiteral("Регион"), QStringLiteral("Код"),
               QStringLiteral("ЛПУ"), QStringLiteral("КодРег"), QStringLiteral("Не по имени файла")});
    m_results = controls::batch::makeList(
        this, {QStringLiteral("Код"), QStringLiteral("Число записей"), QStringLiteral("наименование")});
    m_markAll = new QCheckBox(QStringLiteral("Отметить все"), this);

    auto* modeBox = new QGroupBox(QStringLiteral("Загрузить"), this);
    auto* modeLayout = new QHBoxLayout(modeBox);
    m_modes = new QButtonGroup(this);
    const QStringList texts{QStringLiteral("все ЛПУ"), QStringLiteral("Выбрать из списка")};
    for (int i = 0; i < texts.size(); ++i) {
        auto* radio = new QRadioButton(texts[i], modeBox);
        m_modes->addButton(radio, i);
        modeLayout->addWidget(radio);
    }
    // The button ids come from the loop index in the order of `texts`, so id 0 and id 1 match
    // ImportTarget::AllInstitutions and ImportTarget::Chosen. This default agrees with the mode
    // set in the constructor.
    m_modes->button(ImportTarget::Chosen)->setChecked(true);
    m_consolidated = new QCheckBox(
        QStringLiteral("Загрузка файла выгруженного из \"Свода\"(суммарный отчет по нескольким ЛПУ)"), this);
    m_load = new QPushButton(QStringLiteral("Загрузить"), this);
    auto* exit = new QPushButton(QStringLiteral("Выход"), this);
    // Neither button is auto-default, so pressing Enter in a list starts no load and closes
    // nothing.
    for (QPushButton* b : {m_load, exit})
        b->setAutoDefault(false);

    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("Путь:"), this), 0, 0);
    head->addWidget(pathLabel, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Год:"), this), 0, 2);
    head->addWidget(yearLabel, 0, 3);
    head->setColumnStretch(1, 1);

    auto* filesHead = new QHBoxLayout;
    filesHead->addWidget(new QLabel(QStringLiteral("Отметте загружаемые формы"), this));
    filesHead->addStretch();
    filesHead->addWidget(m_markAll);

    auto* who = new QGridLayout;
    who->addWidget(new QLabel(QStringLiteral("Регион файлов:"), this), 0, 0);
    who->addWidget(m_common, 0, 1);
    who->addWidget(new QLabel(QStringLiteral("Загрузить в:"), this), 1, 0);
    who->addWidget(m_target, 1, 1);
    who->setColumnStretch(1, 1);

    auto* options = new QHBoxLayout;
    options->addWidget(modeBox);
    options->addWidget(m_consolidated, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_load);
    buttons->addStretch();
    buttons->addWidget(exit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(filesHead);
    layout->addWidget(m_files, 3);
    layout->addWidget(new QLabel(QStringLiteral("ЛПУ в файлах"), this));
    layout->addWidget(m_institutions, 3);
    layout->addLayout(who);
    layout->addLayout(options);
    layout->addWidget(new QLabel(QStringLiteral("Результат копирования"), this));
    layout->addWidget(m_results, 2);
    layout->addLayout(buttons);
    resize(1000, 760);

    connect(m_files, &QTableWidget::cellClicked, this, [this](int row, int) { toggleMark(row); });
    connect(m_markAll, &QCheckBox::toggled, this, &ImportListWindow::markAllFiles);
    connect(m_institutions, &QTableWidget::cellClicked, this,
            [this](int row, int) { chooseInstitution(row); });
    // The clicked id is stored as the mode unchanged, which depends on the ids matching the Mode
    // values.
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int id) {
        m_targetState.mode = id;
        showTarget();
    });
    connect(m_load, &QPushButton::clicked, this, &ImportListWindow::load);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

// Rebuilds every row from `m_scan` and is called again after each change of a mark. The table
// holds no state of its own.
void ImportListWindow::showFiles()
{
    m_files->setRowCount(int(m_scan.files.size()));
    for (int r = 0; r < int(m_scan.files.size()); ++r) {
        const ImportFile& f = m_scan.files[size_t(r)];
        m_files->setItem(r, 0, controls::batch::listCell(f.UNICODFOR.toPlain(), true));
        // A year of 0 is shown as a blank cell.
        m_files->setItem(r, 1, controls::batch::listCell(f.YEAR ? QString::number(f.YEAR) : QString(), true));
        m_files->setItem(r, 2, controls::batch::listCell(QFileInfo(f.PATH).fileName()));
        m_files->setItem(r, 3, controls::batch::listCell(f.NAMEFOR));
        m_files->setItem(r, 4, controls::batch::listCell(f.MARK ? QStringLiteral("1") : QString(), true));
        controls::batch::showMarked(m_files, r, f.MARK != 0);
    }
    // Column widths are fitted to these sample texts; the stretched form-name column gets none.
    controls::batch::fitColumns(m_files,
                                {QStringLiteral("Форма"), QStringLiteral("00000"),
                                 QStringLiteral("W0000000.dat  "), QString(), QStringLiteral("отметка")});
}

void ImportListWindow::showInstitutions()
{
    m_institutions->setRowCount(int(m_scan.institutions.size()));
    for (int r = 0; r < int(m_scan.institutions.size()); ++r) {
        const FoundInstitution& u = m_scan.institutions[size_t(r)];
        m_institutions->setItem(r, 0, controls::batch::listCell(QString::number(u.CODREG), true));
        m_institutions->setItem(r, 1, controls::batch::listCell(u.NAMEREG));
        m_institutions->setItem(r, 2, controls::batch::listCell(QString::number(u.COD), true));
        m_institutions->setItem(r, 3, controls::batch::listCell(u.NAMEUCH));
        m_institutions->setItem(
            r, 4, controls::batch::listCell(u.BCODREG ? QString::number(u.BCODREG) : QString(), true));
        m_institutions->setItem(r, 5, controls::batch::listCell(u.offName.join(QStringLiteral(", "))));
    }
    controls::batch::fitColumns(m_institutions, {QStringLiteral("0000"), QString(22, QLatin1Char('x')),
                                                 QStringLiteral("000000"), QString(32, QLatin1Char('x')),
                                                 QStringLiteral("КодРег")});
    // The district name is shown only when every file came from one district.
    m_common->setText(m_scan.commonDistrict > 0 ? m_scan.commonDistrictName : QString());
}

// Example: CODREG 12, district "Center", CODUCH 0 gives "район 12 Center". The institution part is
// added only when CODUCH is not 0.
void ImportListWindow::showTarget()
{
    const ImportTarget& t = m_targetState;
    QString text = QStringLiteral("район %1 %2").arg(t.CODREG).arg(t.districtName.trimmed());
    if (t.CODUCH != 0)
        text += QStringLiteral(", ЛПУ %1 %2").arg(t.CODUCH).arg(t.institutionName.trimmed());
    m_target->setText(text);
}

void ImportListWindow::showResults()
{
    m_results->setRowCount(int(m_done.size()));
    for (int r = 0; r < int(m_done.size()); ++r) {
        const ImportResult& e = m_done[size_t(r)];
        m_results->setItem(r, 0, controls::batch::listCell(e.UNICODFOR.toPlain(), true));
        m_results->setItem(r, 1, controls::batch::listCell(QString::number(e.KOL), true));
        m_results->setItem(r, 2, controls::batch::listCell(e.NAMEFOR));
    }
    controls::batch::fitColumns(m_results, {QStringLiteral("0000"), QStringLiteral("Число записей")});
}

// Rows outside the file list are ignored; otherwise the mark flips between 0 and 1.
void ImportListWindow::toggleMark(int row)
{
    if (row < 0 || row >= int(m_scan.files.size()))
        return;
    ImportFile& f = m_scan.files[size_t(row)];
    f.MARK = f.MARK ? 0 : 1;
    showFiles();
}

// Sets all marks, including those of files whose form code is zero; load leaves such files out of
// its "anything marked" test.
void ImportListWindow::markAllFiles(bool on)
{
    for (ImportFile& f : m_scan.files)
        f.MARK = on ? 1 : 0;
    showFiles();
}

void ImportListWindow::takeRow(int row)
{
    const FoundInstitution& u = m_scan.institutions[size_t(row)];
    m_targetState.CODUCH = u.COD;
    m_targetState.CODREG = u.CODREG;
    m_targetState.districtName = u.NAMEREG;
    m_targetState.institutionName = u.NAMEUCH;
}

// Clicks on a row change the target only in "choose from list" mode. In "all institutions" mode
// the previous target stays.
void ImportListWindow::chooseInstitution(int row)
{
    if (m_targetState.mode != ImportTarget::Chosen || row < 0 || row >= int(m_scan.institutions.size()))
        return;
    takeRow(row);
    showTarget();
}

void ImportListWindow::load()
{
    // A second click while a load runs does nothing.
    if (m_running)
        return;
    // In "choose from list" mode the current row is taken again, so the target is the highlighted
    // row even if it was clicked while the other mode was on. A row with institution code 0 is
    // refused.
    if (m_targetState.mode == ImportTarget::Chosen) {
        const int row = m_institutions->currentRow();
        if (row < 0 || m_scan.institutions[size_t(row)].COD == 0) {
            message(QStringLiteral("Вы не выбрали ЛПУ"));
            return;
        }
        takeRow(row);
        showTarget();
    }
    m_targetState.consolidated = m_consolidated->isChecked();
    // Controls run only if at least one marked file has a nonzero form code.
    const bool anyMarked = std::any_of(m_scan.files.begin(), m_scan.files.end(), [](const ImportFile& f) {
        return f.MARK == 1 && !f.UNICODFOR.isZero();
    });
    // A consolidated load with no target institution skips the controls but still goes on to
    // loadImportFiles.
    const bool refused = m_targetState.consolidated && m_targetState.CODUCH == 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool go = true;
    // When "Без контроля" was ticked in the path window, the controls are skipped.
    if (anyMarked && !refused && !m_noControl) {
        // NoErrors goes ahead and Cancelled stops. Any other outcome asks a question, and answer 1
        // is the first button, "ДА".
        switch (m_controls(importCheckRequest(m_scan, m_targetState))) {
        case controls::batch::CheckOutcome::NoErrors:
            break;
        case controls::batch::CheckOutcome::Cancelled:
            go = false;
            break;
        default:
            go = message(QStringLiteral("Ошибки в формах! Продолжить загрузку?"), {},
                         platform::Icon::Question, QStringLiteral("&ДА|&НЕТ")) == 1;
        }
    }
    // The window is disabled and `m_running` is set so that closeEvent refuses to close it while
    // the worker runs.
    if (go) {
        m_running = true;
        setEnabled(false);
        const YearFiles files = SetYearFileNames(m_settings.programFolder, m_year);
        platform::Progress progress;
        try {
            // `m_done` is assigned only if loadImportFiles returns. After an exception the
            // previous results stay and are shown again.
            platform::runOnWorker(progress, Caption, this,
                                  [&] { m_done = loadImportFiles(m_scan, m_targetState, files, progress); });
        } catch (const std::exception& e) {
            message(QStringLiteral("Загрузка не выполнена: ") + QString::fromStdString(e.what()), {},
                    platform::Icon::Critical);
        }
        setEnabled(true);
        m_running = false;
        showResults();
    }
    // The wait cursor was set before the controls, so it is restored on every path, including a
    // refusal.
    QApplication::restoreOverrideCursor();
    // "ГОТОВО" is shown whenever the load was attempted, even after the failure message.
    if (go)
        message(QStringLiteral("ГОТОВО"));
}

// A close while a load runs is ignored; otherwise the dialog closes as usual.
void ImportListWindow::closeEvent(QCloseEvent* event)
{
    if (m_running)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

// ---- the procedure -----------------------------------------------------------------------

namespace {

// "Продолжить": the folder's files in the list window, over the path window, which is active
// again when the list closes.
void openImportList(const dict::Settings& settings, int year, ExchangePathWindow& path)
{
    // The scan runs on a worker with a progress display over the path window. If the form list
    // cannot be read, the error is reported and the path window stays open.
    const YearFiles files = SetYearFileNames(settings.programFolder, year);
    platform::Progress progress;
    ImportScan scan;
    try {
        platform::runOnWorker(progress, Caption, &path,
                              [&] { scan = scanImportFolder(path.chosenPath(), files, progress); });
    } catch (const platform::FileError& e) {
        platform::reportFileError(e);
        return;
    }
    // Names that are not exchange names are listed, at most the first 20.
    if (!scan.strangers.isEmpty())
        message(QStringLiteral("Эти файлы не названы как файлы обмена и не загружаются: ") +
                scan.strangers.mid(0, 20).join(QStringLiteral(", ")));
    for (const QString& m : scan.messages)
        message(m);
    // The several-districts warning appears only when institutions were found and they do not
    // share one district.
    if (scan.commonDistrict == 0 && !scan.institutions.empty())
        message(
            QStringLiteral("Внимание на дискете отчеты из нескольких регионов. !!! Просмотрите список ЛПУ"));
    // The scan's messages have already been shown. With no exchange files listed, no list window
    // opens.
    if (scan.listed == 0) {
        message(QStringLiteral("УКАЖИТЕ ПУТЬ"));
        return;
    }
    // The controls callback holds `settings` and `path` by reference. This is valid because the
    // list is modal and ends inside this function.
    ImportListWindow list(
        settings, year, path.chosenPath(), path.noControl()->isChecked(), std::move(scan),
        [&settings, year, &path](controls::batch::CheckRequest r) {
            return controls::batch::CheckOtchetContr(settings, year, r, &path);
        },
        &path);
    platform::execModal(list);
}

} // namespace

void ImportOtchet(const dict::Settings& settings, int year, QWidget* parent)
{
    // Nothing opens unless the password check returns 1.
    if (shell::AskPassword(settings, year, QDate::currentDate(), parent) != 1)
        return;
    // value() gives an empty string for any missing entry, so a shorter folder list still builds
    // the path window.
    const QStringList own = settingsFolders(settings.programFolder);
    ExchangePathWindow path(
        {QStringLiteral("Загрузка отчетов c дискеты"), QStringLiteral("Выбор директории "),
         QStringLiteral("Без контроля"), QStringLiteral("Продолжить")},
        exchangeFolders(own.value(0), own.value(1), defaultExchangeFolder(settings.programFolder)), year,
        true, parent);
    // The continue step captures `path` by reference and runs only while `path` is shown modally
    // below.
    path.setNext([&] { openImportList(settings, year, path); });
    platform::execModal(path);
}

} // namespace exchange
