/*
 * A dialog that checks one year folder for files in the layouts used before 2015 and shows the
 * result: status lines for forma and stroka, and one table row per report-data file. The check
 * runs when the window opens, and again when the year field finishes editing with a year other
 * than the one checked. The convert button runs RunConvert2015 on a worker. A progress watcher
 * copies the records written into the counter label while it runs. The table is then redrawn from
 * the check the run updated.
 */
#include "exchange/ConvertTo2015Window.h"

#include "platform/FrameHost.h"
#include "platform/Messages.h"
#include "platform/Progress.h"
#include "platform/ProgressDialog.h"
#include "platform/WorkerRun.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace exchange {

namespace {

const QString Caption = QStringLiteral("Конвертор базы данных  за прошлые годы (до 2015 года)");

// Cells are selectable but not editable, since the flags leave out Qt::ItemIsEditable; number
// cells are right-aligned.
QTableWidgetItem* cell(const QString& text, bool number = false)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setTextAlignment(number ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    return item;
}

// A count is left blank only when the entry has no new name and the count is zero. A file not
// converted ("" and 0) shows nothing, while a converted file with no records ("F0030.dat" and 0)
// shows "0".
QString count(const QString& name, int records)
{
    return name.isEmpty() && records == 0 ? QString() : QString::number(records);
}

} // namespace

ConvertTo2015Window::ConvertTo2015Window(const dict::Settings& settings, int year, QWidget* parent)
    : QDialog(parent), m_settings(settings)
{
    setWindowTitle(Caption);
    auto* layout = new QVBoxLayout(this);
    auto* yearLine = new QHBoxLayout;
    m_year = new QSpinBox;
    // Years outside 1990..2099 cannot be entered, so the check never runs on them.
    m_year->setRange(1990, 2099);
    m_year->setValue(year);
    auto* yearCaption = new QLabel(QStringLiteral("ГОД"));
    yearCaption->setBuddy(m_year);
    yearLine->addWidget(yearCaption);
    yearLine->addWidget(m_year);
    yearLine->addStretch();
    layout->addLayout(yearLine);
    m_forma = new QLabel;
    m_stroka = new QLabel;
    layout->addWidget(m_forma);
    layout->addWidget(m_stroka);
    m_list = new QTableWidget(0, 6);
    // The "C" of "Cтарый" is a Latin letter, as the users have always seen it.
    m_list->setHorizontalHeaderLabels(
        {QStringLiteral("err"), QStringLiteral("код формы"), QStringLiteral("Cтарый формат\nимя файла"),
         QStringLiteral("Cтарый формат\nКол.записей"), QStringLiteral("Новый формат\nимя файла"),
         QStringLiteral("Новый формат\nКол.записей")});
    m_list->verticalHeader()->hide();
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_list->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_list->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    layout->addWidget(m_list, 1);
    auto* bottom = new QHBoxLayout;
    m_written = new QLabel(QStringLiteral("0"));
    m_written->setFrameShape(QFrame::StyledPanel);
    m_written->setMinimumWidth(80);
    m_written->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bottom->addWidget(new QLabel(QStringLiteral("Записей записано:")));
    bottom->addWidget(m_written);
    bottom->addStretch();
    m_convert = new QPushButton(QStringLiteral(" Конвертировать данные в новый формат"));
    // Enter in the year field takes the year; only a click converts.
    m_convert->setAutoDefault(false);
    bottom->addWidget(m_convert);
    layout->addLayout(bottom);
    auto* status = new QLabel(QStringLiteral("Enter-выбор из списка"));
    status->setEnabled(false);
    layout->addWidget(status);
    // editingFinished also fires when focus leaves the field. Checking again only for a different
    // year keeps an equal year from discarding the counts a conversion just filled in.
    connect(m_year, &QSpinBox::editingFinished, this, [this] {
        if (m_year->value() != m_check.year)
            checkYear();
    });
    connect(m_convert, &QPushButton::clicked, this, &ConvertTo2015Window::convert);
    resize(720, 420);
    // The first check runs here, so the window opens already showing the folder's state.
    checkYear();
}

void ConvertTo2015Window::checkYear()
{
    // The new check replaces everything, including the counts of an earlier conversion, so the
    // counter goes back to "0" with it.
    m_check = CheckFormat2015(m_settings.programFolder, m_year->value());
    m_written->setText(QStringLiteral("0"));
    showCheck();
}

void ConvertTo2015Window::showCheck()
{
    m_forma->setText(m_check.formaStatus);
    m_stroka->setText(m_check.strokaStatus);
    m_list->setRowCount(int(m_check.files.size()));
    for (int r = 0; r < int(m_check.files.size()); ++r) {
        const ConvertEntry& e = m_check.files[r];
        m_list->setItem(r, 0, cell(QString::number(e.errorCode), true));
        m_list->setItem(r, 1, cell(QString::number(e.form), true));
        // Column 2 shows oldName. After a conversion it holds the name under Temp15; for a file
        // not converted it holds the error text.
        m_list->setItem(r, 2, cell(e.oldName));
        // Both count columns use newName to decide between blank and a number.
        m_list->setItem(r, 3, cell(count(e.newName, e.oldRecords), true));
        m_list->setItem(r, 4, cell(e.newName));
        m_list->setItem(r, 5, cell(count(e.newName, e.newRecords), true));
    }
}

void ConvertTo2015Window::convert()
{
    platform::Progress progress;
    // The watcher's changed signal shows only the done count; the total and text it also carries
    // are ignored.
    platform::ProgressWatcher watcher(progress);
    connect(&watcher, &platform::ProgressWatcher::changed, this,
            [this](qint64 done, qint64, const QString&) { m_written->setText(QString::number(done)); });
    bool done = false;
    try {
        // The lambda captures done and m_check by reference, and both are read right after this
        // call.
        platform::runOnWorker(progress, Caption, this, [&] { done = RunConvert2015(m_check, progress); });
    } catch (const std::exception& e) {
        platform::message(QString::fromUtf8(e.what()), Caption, platform::Icon::Critical);
    }
    // The final figure comes from m_check.written, the total the run recorded, not from the last
    // progress signal.
    m_written->setText(QString::number(m_check.written));
    showCheck();
    // done stays false when the run threw or returned false (stopped before converting anything);
    // then no "Готово" is shown.
    if (done)
        platform::message(QStringLiteral("Готово")); // over the counts written
}

} // namespace exchange

void ConvertTo2015(const dict::Settings& settings, int year, QWidget* parent)
{
    // The folder checked first is that of the previous year: working year 2016 opens the window on
    // 2015.
    exchange::ConvertTo2015Window window(settings, year - 1, parent);
    platform::execModal(window);
}
