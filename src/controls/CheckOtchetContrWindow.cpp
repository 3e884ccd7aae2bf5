/*
 * Holds the forms window, the result window and the code that runs a request between them.
 * CheckOtchetContr reads the year's forms and shows CheckOtchetContrWindow, which gets its
 * district and institution lists from the pickers made by shellCheckPickers. The user marks forms
 * and picks a mode. startRun then fills a CheckRequest through chooseSubject and passes it to
 * runAndShow. runAndShow runs runBatchControls through platform::runOnWorker, shows the notes, the
 * unreadable forms and any cancel, and, when errors were found, arranges them and opens a
 * CheckResultWindow. The caller-mode overload skips the forms window and forces mode 2. While a
 * run is under way, m_running blocks a second start and closing the window.
 */
#include "controls/CheckOtchetContrWindow.h"

#include "controls/ListWidgets.h"

#include "data/Installation.h"
#include "platform/ErrorReporter.h"
#include "platform/FrameHost.h"
#include "platform/Messages.h"
#include "platform/PrintSetup.h"
#include "platform/WorkerRun.h"
#include "shell/SelectBoln.h"
#include "shell/SelectListTables.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

using platform::Decimal;
using platform::message;

namespace controls::batch {

namespace {

const QString Caption = QStringLiteral("Внутриформенные контроли");

void printToPrinter(const platform::PrintDocument& doc)
{
    // A printer that cannot be used gives a warning only; the window stays open.
    if (!platform::printOnProgramPrinter(doc))
        message(QStringLiteral("Отчет не напечатан: принтер недоступен."), {}, platform::Icon::Warning);
}

std::map<int, QString> districtNames(const QString& programFolder)
{
    std::map<int, QString> names;
    for (const dict::region1& REG : shell::readInstallationTable<dict::region1>(programFolder, "region1"))
        names[int(REG.CODREG.toScaled(0))] = REG.NAME;
    return names;
}

void showRunMessages(const CheckRun& run, const platform::Diagnostics& diagnostics)
{
    platform::showDiagnostics(diagnostics, Caption);
    // Notes come first, then the unreadable forms. The icon is a warning only when some form could
    // not be read.
    const QStringList lines = run.notes + run.unreadable;
    if (!lines.isEmpty())
        message(lines.join(QLatin1Char('|')), Caption,
                run.unreadable.isEmpty() ? platform::Icon::Information : platform::Icon::Warning);
}

} // namespace

CheckPickers shellCheckPickers(const dict::Settings& settings, int year)
{
    CheckPickers p;
    // The lambdas hold `settings` by reference, so the pickers must not outlive it. The year is
    // copied.
    p.district = [&settings, year] { return shell::SelectList(settings, year, shell::ListType::Districts); };
    p.institution = [&settings, year](int district, const QString& title) {
        shell::BolnQuery q;
        q.district = district;
        q.year = year;
        return shell::SelectBoln(settings, q, title);
    };
    p.institutions = [&settings, year](std::optional<int> district) {
        return openInstitutions(settings, year, district);
    };
    // District entries carry CODUCH 0, the QU form of a district, and their code in CODREG.
    p.districts = [&settings] {
        std::vector<QU> list;
        for (const dict::region1& REG :
             shell::readInstallationTable<dict::region1>(settings.programFolder, "region1"))
            list.push_back({0, int(REG.CODREG.toScaled(0)), REG.NAME});
        return list;
    };
    return p;
}

CheckOutcome runAndShow(const dict::Settings& settings, int year, const CheckRequest& request,
                        ResultHeading heading, bool withDistrict, QWidget* parent,
                        const std::function<void(CheckResultWindow&)>& runResult,
                        const std::function<void(const QString&)>& showCurrent)
{
    // Progress, diagnostics and the result all live on this stack frame. The worker writes them
    // only inside runOnWorker.
    const YearFiles files = SetYearFileNames(settings.programFolder, year);
    platform::Progress progress;
    platform::Diagnostics diagnostics;
    CheckRun run;
    platform::ProgressWatcher watcher(progress);
    // The watcher passes each progress text, the code of the subject being checked, to
    // showCurrent.
    if (showCurrent)
        QObject::connect(&watcher, &platform::ProgressWatcher::changed,
                         [&](qint64, qint64, const QString& text) { showCurrent(text); });
    try {
        platform::runOnWorker(progress, Caption, parent,
                              [&] { run = runBatchControls(files, request, progress, diagnostics); });
    } catch (const std::exception& e) {
        message(QStringLiteral("Проверка не выполнена: ") + QString::fromStdString(e.what()), Caption,
                platform::Icon::Critical);
        return CheckOutcome::Cancelled;
    }
    showRunMessages(run, diagnostics);
    if (run.cancelled)
        message(QStringLiteral("Проверка прервана: проверены не все отчеты"), Caption,
                platform::Icon::Warning);
    // Without errors: a cancel wins. Otherwise an unreadable form gives Errors without "Ошибок
    // нет". For example, one unreadable form and no errors returns Errors.
    if (run.errors.empty()) {
        if (run.cancelled)
            return CheckOutcome::Cancelled;
        if (!run.failed())
            message(QStringLiteral("Ошибок нет"));
        return run.failed() ? CheckOutcome::Errors : CheckOutcome::NoErrors;
    }
    arrangeErrors(run.errors, withDistrict,
                  withDistrict ? districtNames(settings.programFolder) : std::map<int, QString>{});
    heading.year = year;
    // The errors move into the window; run.cancelled is still read below.
    CheckResultWindow window(settings.programFolder, heading, std::move(run.errors), parent);
    // runResult lets the forms window show the result its own way; without it the window is shown
    // modally.
    if (runResult)
        runResult(window);
    else
        platform::execModal(window);
    return run.cancelled ? CheckOutcome::Cancelled : CheckOutcome::Errors;
}

CheckOutcome CheckOtchetContr(const dict::Settings& settings, int year, CheckRequest request, QWidget* parent)
{
    // Caller mode always runs the institution slice, with an empty heading and the district in
    // front of each name.
    request.mode = InstitutionSlice;
    return runAndShow(settings, year, request, {}, true, parent);
}

// ---- the result window -------------------------------------------------------------------

CheckResultWindow::CheckResultWindow(const QString& programFolder, ResultHeading heading,
                                     std::vector<QS1> errors, QWidget* parent)
    : QDialog(parent), m_programFolder(programFolder), m_heading(std::move(heading)),
      m_errors(std::move(errors)), m_printer(printToPrinter),
      m_clock([] { return QDateTime::currentDateTime(); })
{
    buildWindow();
    fillList();
    // The first error is made current and its text shown, as a click on it would do.
    if (!m_errors.empty()) {
        m_list->setCurrentCell(0, 0);
        showError(m_list->model()->index(0, 0));
    }
}

void CheckResultWindow::buildWindow()
{
    setWindowTitle(Caption);
    auto* head = new QGridLayout;
    const auto value = [this](const QString& text) { return valueLabel(this, text); };
    head->addWidget(new QLabel(QStringLiteral("Район:"), this), 0, 0);
    head->addWidget(value(m_heading.district), 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Год:"), this), 0, 2);
    head->addWidget(value(QString::number(m_heading.year)), 0, 3);
    head->addWidget(new QLabel(QStringLiteral("ЛПУ:"), this), 1, 0);
    head->addWidget(value(m_heading.institution), 1, 1);
    head->addWidget(new QLabel(QStringLiteral("Ошибок:"), this), 1, 2);
    // The error count label is kept in m_count.
    m_count = value(QString::number(m_errors.size()));
    head->addWidget(m_count, 1, 3);
    head->setColumnStretch(1, 1);

    m_list = makeList(this, {QStringLiteral("контр"), QStringLiteral("код"), QStringLiteral("ЛПУ"),
                             QStringLiteral("Форма"), QStringLiteral("Откл"), QString()});
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    // The text of an error takes at most five lines of height; the list gets the rest.
    m_text->setMaximumHeight(m_text->fontMetrics().height() * 5);

    m_print = new QPushButton(QStringLiteral("Печать"), this);
    m_textFile = new QPushButton(QStringLiteral("Текстовый файл"), this);
    auto* close = new QPushButton(QStringLiteral("Выход"), this);
    // None of the buttons is pressed by Enter on its own.
    for (QPushButton* b : {m_print, m_textFile, close})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_print);
    buttons->addWidget(m_textFile);
    buttons->addStretch();
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_text);
    layout->addLayout(buttons);
    resize(1000, 600);

    // Keyboard activation and a mouse click both show the error's full text.
    connect(m_list, &QAbstractItemView::activated, this, &CheckResultWindow::showError);
    connect(m_list, &QAbstractItemView::clicked, this, &CheckResultWindow::showError);
    connect(m_print, &QPushButton::clicked, this, &CheckResultWindow::printList);
    connect(m_textFile, &QPushButton::clicked, this, &CheckResultWindow::writeTextFile);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void CheckResultWindow::fillList()
{
    const QColor code(0x00, 0x00, 0x80), deviation(0x80, 0x00, 0x00), who(0xFF, 0xFF, 0xD5);
    m_list->setRowCount(int(m_errors.size()));
    for (int r = 0; r < int(m_errors.size()); ++r) {
        const QS1& e = m_errors[size_t(r)];
        QTableWidgetItem* c = listCell(e.COD);
        c->setForeground(code);
        m_list->setItem(r, 0, c);
        // An error without an institution code shows an empty code cell.
        QTableWidgetItem* u = listCell(e.CODUCH > 0 ? QString::number(e.CODUCH) : QString(), true);
        u->setBackground(who);
        m_list->setItem(r, 1, u);
        QTableWidgetItem* n = listCell(e.UCH);
        n->setBackground(who);
        m_list->setItem(r, 2, n);
        m_list->setItem(r, 3, listCell(e.CODFORM.toPlain(), true));
        QTableWidgetItem* d = listCell(e.OTKL.toPlain(), true);
        d->setForeground(deviation);
        m_list->setItem(r, 4, d);
        m_list->setItem(r, 5, listCell(e.S));
    }
    // The institution's column holds its district and name (50 characters) mostly whole.
    fitColumns(m_list, {QStringLiteral("мт0000"), QStringLiteral("00000"), QString(42, QLatin1Char('x')),
                        QStringLiteral("Форма"), QStringLiteral("-000000.00")});
}

void CheckResultWindow::showError(const QModelIndex& index)
{
    // An invalid index or a row past the errors leaves the text as it is.
    if (index.isValid() && index.row() < int(m_errors.size()))
        m_text->setPlainText(m_errors[size_t(index.row())].S);
}

void CheckResultWindow::printList()
{
    platform::FontTextMeasurer measurer(QStringLiteral("Arial"));
    // m_printer is printToPrinter unless changed, so the printout can go somewhere other than the
    // printer.
    m_printer(composeBatchErrors(m_errors, measurer, QDateTime::currentDateTime()));
}

void CheckResultWindow::writeTextFile()
{
    const QStringList lines =
        controlTextLines(m_errors, m_heading.year, m_heading.district, m_heading.institution);
    try {
        // m_clock supplies the time that names the file. By default it is the current time.
        const QString path = writeControlTextFile(m_programFolder, lines, m_clock());
        message(QStringLiteral("Файл: ") + QDir::toNativeSeparators(path) + QStringLiteral(" сформирован "));
    } catch (const platform::FileError& e) {
        platform::reportFileError(e);
    }
}

// ---- the forms window --------------------------------------------------------------------

CheckOtchetContrWindow::CheckOtchetContrWindow(const dict::Settings& settings, int year,
                                               std::vector<QF> forms, CheckPickers pickers, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_year(year), m_forms(std::move(forms)),
      m_pickers(std::move(pickers))
{
    buildWindow();
    // The window opens in mode 3, the one district as one sum.
    setMode(OneDistrict);
}

void CheckOtchetContrWindow::buildWindow()
{
    setWindowTitle(QStringLiteral("Список внутриформенные контроли"));
    auto* modeBox = new QGroupBox(this);
    auto* modeLayout = new QVBoxLayout(modeBox);
    m_modes = new QButtonGroup(this);
    const QStringList texts{QStringLiteral("ВЫБОР   ЛПУ"), QStringLiteral("Разрез ЛПУ"),
                            QStringLiteral("1 Район сводом "), QStringLiteral("Разрез  районы"),
                            QStringLiteral("СВОД")};
    for (int i = 0; i < texts.size(); ++i) {
        auto* radio = new QRadioButton(texts[i], modeBox);
        // Button ids 1 to 5 equal the Mode values, so checkedId() is the request's mode.
        m_modes->addButton(radio, i + 1);
        modeLayout->addWidget(radio);
    }
    // The "1 Район" box is read only in the institution slice, to limit it to one picked district.
    m_oneDistrict = new QCheckBox(QStringLiteral("1 Район"), modeBox);
    modeLayout->addWidget(m_oneDistrict);
    modeLayout->addStretch();

    m_all = new QPushButton(QStringLiteral("Выделить все формы "), this);
    m_clear = new QPushButton(QStringLiteral("Cброс отметки"), this);
    m_run = new QPushButton(QStringLiteral("Контроль"), this);
    m_exit = new QPushButton(QStringLiteral("Выход"), this);
    // "Контроль" is left out here, so it keeps its auto-default.
    for (QPushButton* b : {m_all, m_clear, m_exit})
        b->setAutoDefault(false);
    m_current = new QLabel(this);
    m_state = new QLabel(this);
    QFont bold = m_state->font();
    bold.setBold(true);
    m_state->setFont(bold);

    auto* side = new QVBoxLayout;
    side->addWidget(modeBox);
    side->addWidget(m_all);
    side->addWidget(m_clear);
    side->addSpacing(12);
    side->addWidget(m_run);
    side->addWidget(m_current);
    side->addWidget(m_state);
    side->addStretch();
    side->addWidget(m_exit);

    m_list = makeList(this, {QStringLiteral("Код"), QStringLiteral("марк"), QStringLiteral("Наименование")});
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setRowCount(int(m_forms.size()));
    for (int r = 0; r < int(m_forms.size()); ++r) {
        m_list->setItem(r, 0, listCell(m_forms[size_t(r)].COD.toPlain(), true));
        m_list->setItem(r, 1, listCell(QString(), true));
        m_list->setItem(r, 2, listCell(m_forms[size_t(r)].NAME));
    }
    // showMarks fills the mark column and the bold rows from each form's MARK.
    fitColumns(m_list, {QStringLiteral("0000"), QStringLiteral("марк")});
    showMarks();

    auto* hint =
        new QLabel(QStringLiteral("Установите курсор на нужный контроль и нажмите кнопку < Контроль>"), this);
    hint->setWordWrap(true);
    auto* main = new QHBoxLayout;
    main->addWidget(m_list, 1);
    main->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(main, 1);
    layout->addWidget(hint);
    resize(900, 520);

    // A click on any cell of a row toggles that form's mark.
    connect(m_list, &QTableWidget::cellClicked, this, [this](int row, int) { toggleMark(row); });
    connect(m_all, &QPushButton::clicked, this, &CheckOtchetContrWindow::markAll);
    connect(m_clear, &QPushButton::clicked, this, &CheckOtchetContrWindow::clearMarks);
    connect(m_run, &QPushButton::clicked, this, &CheckOtchetContrWindow::startRun);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
}

int CheckOtchetContrWindow::mode() const
{
    // checkedId() is -1 when no radio button is checked; the constructor checks mode 3.
    return m_modes->checkedId();
}

void CheckOtchetContrWindow::setMode(int mode)
{
    if (QAbstractButton* b = m_modes->button(mode))
        b->setChecked(true);
}

void CheckOtchetContrWindow::showMarks()
{
    for (int r = 0; r < int(m_forms.size()); ++r) {
        const bool marked = m_forms[size_t(r)].MARK != 0;
        // The mark column shows MARK itself, 0 or 1.
        m_list->item(r, 1)->setText(QString::number(m_forms[size_t(r)].MARK));
        showMarked(m_list, r, marked);
    }
}

void CheckOtchetContrWindow::toggleMark(int row)
{
    if (row < 0 || row >= int(m_forms.size()))
        return;
    QF& f = m_forms[size_t(row)];
    // Any nonzero mark becomes 0, and 0 becomes 1.
    f.MARK = f.MARK ? 0 : 1;
    showMarks();
}

void CheckOtchetContrWindow::markAll()
{
    for (QF& f : m_forms)
        f.MARK = 1;
    showMarks();
}

void CheckOtchetContrWindow::clearMarks()
{
    for (QF& f : m_forms)
        f.MARK = 0;
    showMarks();
}

bool CheckOtchetContrWindow::chooseSubject(CheckRequest& request, ResultHeading& heading)
{
    // Returns false when the user leaves a picker without a choice. The request's subject and the
    // result heading are filled for the mode; modes 4 and 5 pick nothing.
    switch (request.mode) {
    case OneInstitution: {
        const shell::Pick d = m_pickers.district();
        if (!d.picked)
            return false;
        const shell::Pick i = m_pickers.institution(d.code, d.name);
        if (!i.picked)
            return false;
        // In mode 1 the heading takes the district's name as the picker gave it, not
        // districtDisplayName.
        request.chosen = {i.code, d.code, i.name};
        heading.district = d.name;
        heading.institution = i.name;
        return true;
    }
    case InstitutionSlice:
        if (m_oneDistrict->isChecked()) {
            const shell::Pick d = m_pickers.district();
            if (!d.picked)
                return false;
            heading.district = districtDisplayName(d.code, d.name);
            // Every open institution of the picked district; without the box, every open
            // institution of the region.
            request.subjects = m_pickers.institutions(d.code);
        } else {
            request.subjects = m_pickers.institutions(std::nullopt);
        }
        return true;
    case OneDistrict: {
        const shell::Pick d = m_pickers.district();
        if (!d.picked)
            return false;
        request.chosen = {0, d.code, districtDisplayName(d.code, d.name)};
        heading.district = request.chosen.NAME;
        return true;
    }
    case DistrictSlice:
        request.subjects = m_pickers.districts();
        return true;
    default:
        return true;
    }
}

void CheckOtchetContrWindow::startRun()
{
    // Guards against a second start while a run is under way.
    if (m_running)
        return;
    CheckRequest request;
    request.mode = mode();
    // Every form is copied with its mark; runBatchControls checks only the marked ones.
    request.forms = m_forms;
    ResultHeading heading;
    if (!chooseSubject(request, heading)) {
        QApplication::beep();
        return;
    }
    m_running = true;
    setEnabled(false);
    m_state->setText(QStringLiteral("Идет проверка! Ждите."));
    // The district prefix is added only for the whole-region slice. With one district it is
    // already in the heading.
    const bool withDistrict = request.mode == InstitutionSlice && !m_oneDistrict->isChecked();
    runAndShow(
        m_settings, m_year, request, heading, withDistrict, this,
        [this](CheckResultWindow& w) {
            m_state->setText(QStringLiteral("Готово"));
            // The window is enabled again before the result window is shown.
            setEnabled(true);
            if (m_runResult)
                m_runResult(w);
            else
                platform::execModal(w);
        },
        [this](const QString& text) { m_current->setText(text); });
    // Reached after the result window closes, or directly when there was nothing to show.
    setEnabled(true);
    m_state->clear();
    m_current->clear();
    m_running = false;
}

void CheckOtchetContrWindow::closeEvent(QCloseEvent* event)
{
    // A close during a run is ignored, so the window outlives the run that uses it.
    if (m_running)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void CheckOtchetContr(const dict::Settings& settings, int year, QWidget* parent)
{
    std::vector<QF> forms;
    try {
        // A forms file that cannot be read is reported, and no window opens.
        forms = readCheckForms(settings.programFolder, SetYearFileNames(settings.programFolder, year));
    } catch (const platform::FileError& e) {
        platform::reportFileError(e);
        return;
    }
    CheckOtchetContrWindow window(settings, year, std::move(forms), shellCheckPickers(settings, year),
                                  parent);
    platform::execModal(window);
}

} // namespace controls::batch
