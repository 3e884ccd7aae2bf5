/*
 * Builds the key-rebuild dialog for one year and runs its three actions: rebuilding one form's
 * keys, repairing that form's report data, and rebuilding the keys of the ticked groups of files.
 * The constructor resolves the year's file names once into m_files, which every action reads. Each
 * button handler gathers its input from the widgets, hands a closure to runWork, and updates
 * labels or shows a message only when runWork reports success. The whole window is disabled while
 * a run lasts, so two actions cannot overlap.
 */
#include "exchange/RestoreKeysWindow.h"

#include "exchange/RepairOtchet.h"
#include "exchange/RestoreKeys.h"
#include "platform/Diagnostics.h"
#include "platform/Messages.h"
#include "platform/Progress.h"
#include "platform/WorkerRun.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using platform::message;

namespace exchange {

namespace {

// One caption serves as the window title, the progress run's title and the title of every message
// box, so changing it changes all of them.
const QString Caption = QStringLiteral("Восстановление ключей");

// A framed, mouse-selectable number box, right-aligned, used for both counters; the minimum width
// keeps it from shrinking to a sliver when it holds a single digit.
QLabel* valueLabel()
{
    auto* l = new QLabel;
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(80);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

} // namespace

// The year's file names are fixed here, so a window stays bound to the year it was opened for;
// another year needs another window.
RestoreKeysWindow::RestoreKeysWindow(const dict::Settings& settings, int year, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_files(SetYearFileNames(settings.programFolder, year))
{
    buildWindow(year);
}

void RestoreKeysWindow::buildWindow(int year)
{
    setWindowTitle(Caption);
    auto* layout = new QVBoxLayout(this);
    auto* yearLine = new QLabel(QStringLiteral("Год: %1").arg(year));
    layout->addWidget(yearLine);

    auto* one = new QGroupBox(QStringLiteral("Одна форма"));
    auto* oneLayout = new QVBoxLayout(one);
    auto* formLine = new QHBoxLayout;
    m_form = new QSpinBox;
    // 0 is both the lower bound and the starting value, and rebuildForm treats it as "no form
    // chosen".
    m_form->setRange(0, 999);
    m_form->setMinimumWidth(70);
    auto* formCaption = new QLabel(QStringLiteral("Код формы"));
    formCaption->setBuddy(m_form);
    formLine->addWidget(formCaption);
    formLine->addWidget(m_form);
    m_formKeys = new QPushButton(QStringLiteral("Восстановление ключей"));
    m_repair = new QPushButton(QStringLiteral("Исправление базы"));
    formLine->addWidget(m_formKeys);
    formLine->addWidget(m_repair);
    formLine->addStretch();
    oneLayout->addLayout(formLine);
    auto* hint = new QLabel(
        QStringLiteral("Исправление базы  выполняется  если при выгрузке в WORD макрос выдает ошибку."));
    hint->setWordWrap(true);
    oneLayout->addWidget(hint);
    layout->addWidget(one);

    auto* groups = new QGroupBox(QStringLiteral("Группы файлов"));
    auto* groupsLayout = new QVBoxLayout(groups);
    m_allForms = new QCheckBox(QStringLiteral("Все формы"));
    m_formsAndRules = new QCheckBox(QStringLiteral("Справочники форм, контролей"));
    m_installation = new QCheckBox(QStringLiteral("Справочники ЛПУ, показатели"));
    m_groups = new QPushButton(QStringLiteral("Восстановление ключей(индексов)"));
    for (QWidget* w : std::initializer_list<QWidget*>{m_allForms, m_formsAndRules, m_installation})
        groupsLayout->addWidget(w);
    auto* groupsButtonLine = new QHBoxLayout;
    groupsButtonLine->addWidget(m_groups);
    groupsButtonLine->addStretch();
    groupsLayout->addLayout(groupsButtonLine);
    layout->addWidget(groups);

    auto* state = new QFormLayout;
    // Keeps the counters at their minimum width instead of stretching them across the window.
    state->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    m_done = valueLabel();
    m_deleted = valueLabel();
    state->addRow(QStringLiteral("Восстановлено файлов:"), m_done);
    state->addRow(QStringLiteral("Удалено записей с нулевым кодом ЛПУ:"), m_deleted);
    layout->addLayout(state);
    // The repair's report runs to 100 characters: a box of its own across the window.
    layout->addWidget(new QLabel(QStringLiteral("Исправления:")));
    m_report = new QLabel;
    m_report->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_report->setFrameShape(QFrame::StyledPanel);
    m_report->setWordWrap(true);
    m_report->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for two lines of report text plus the frame's margin, so the box does not collapse
    // while it is still empty.
    m_report->setMinimumHeight(2 * fontMetrics().lineSpacing() + 8);
    layout->addWidget(m_report);
    layout->addStretch();
    // Wide enough for the hint and the report on few lines.
    setMinimumWidth(fontMetrics().horizontalAdvance(hint->text()) + 60);

    // Enter in the form code rebuilds or repairs nothing: only a click does.
    for (QPushButton* b : {m_formKeys, m_repair, m_groups})
        b->setAutoDefault(false);
    connect(m_formKeys, &QPushButton::clicked, this, &RestoreKeysWindow::rebuildForm);
    connect(m_repair, &QPushButton::clicked, this, &RestoreKeysWindow::repair);
    connect(m_groups, &QPushButton::clicked, this, &RestoreKeysWindow::rebuildTicked);
}

// Disabling the dialog blocks every button and input until the work returns. It is re-enabled on
// both the success and the failure path. Only std::exception is caught: its what() text is shown
// as a critical message and false is returned, so the caller leaves its labels untouched.
bool RestoreKeysWindow::runWork(platform::Progress& progress, const std::function<void()>& work)
{
    setEnabled(false);
    bool ok = true;
    try {
        platform::runOnWorker(progress, Caption, this, work);
    } catch (const std::exception& e) {
        message(QString::fromUtf8(e.what()), Caption, platform::Icon::Critical);
        ok = false;
    }
    setEnabled(true);
    return ok;
}

void RestoreKeysWindow::rebuildForm()
{
    const int form = m_form->value();
    // The spin box starts at 0, so a click with no form entered prompts for one instead of
    // rebuilding.
    if (form == 0) {
        message(QStringLiteral("Форма ?"));
        return;
    }
    platform::Progress progress;
    std::optional<platform::FileError> error;
    // The closure captures `error` by reference; the value it stores during the run is read right
    // after runWork returns.
    if (!runWork(progress, [&] { error = rebuildFormKeys(m_files, form); }))
        return;
    // The message puts the file's own wording and the error number first, then a bar and the error
    // text.
    if (error)
        message(QStringLiteral("Форма ?errorcode()=%1|").arg(error->number()) + error->message(), Caption,
                platform::Icon::Warning);
    else
        message(QStringLiteral("Готово"));
}

// Shows the repair's outcome: the count of deleted records with a zero institution code and the
// repair's text report. Both keep their previous contents when the run fails.
void RestoreKeysWindow::repair()
{
    platform::Progress progress;
    RepairResult result;
    const int form = m_form->value();
    // The same progress object goes to runWork and into the repair, so the repair reports its own
    // steps on the window that runWork shows.
    if (!runWork(progress, [&] { result = RepairOtchetBase(m_files, form, progress); }))
        return;
    m_deleted->setText(QString::number(result.counts.noInstitution));
    m_report->setText(result.report);
}

void RestoreKeysWindow::rebuildTicked()
{
    RestoreKeysGroups groups;
    groups.allForms = m_allForms->isChecked();
    groups.formsAndRules = m_formsAndRules->isChecked();
    groups.installation = m_installation->isChecked();
    // Reset before the run, so a run that throws leaves 0 here rather than the count of an earlier
    // run.
    m_done->setText(QStringLiteral("0"));
    platform::Progress progress;
    RestoreKeysResult result;
    if (!runWork(progress, [&] { result = rebuildGroups(m_files, groups, progress); }))
        return;
    m_done->setText(QString::number(result.rebuilt));
    platform::Diagnostics failures;
    for (const QString& f : result.failures)
        failures.add(f);
    // Failures are collected one line per file and shown under their own title before the final
    // message, which tells a cancelled run apart from a finished one.
    platform::showDiagnostics(failures, QStringLiteral("Ключи не восстановлены"));
    message(result.cancelled ? QStringLiteral("Прервано") : QStringLiteral("Готово"));
}

} // namespace exchange

// The caller decides whether to show the window modally or not; WA_DeleteOnClose frees it when it
// closes, so the returned pointer must not be used after that.
QWidget* RestoreKeys(const dict::Settings& settings, int year, QWidget* parent)
{
    auto* window = new exchange::RestoreKeysWindow(settings, year, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}
