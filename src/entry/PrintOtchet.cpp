/*
 * Shows the print options dialog, gathers the report and the form's description into one print
 * data set, and hands the composed pages to the preview. PrintOtchet runs the dialog modally and
 * stops unless it is accepted. It then copies the caller's rows and table queue, records the
 * caller's counts for the current table, and reads rows, columns and per-table counts from the
 * dictionary, where the counts read there replace the caller's. A FileError while reading ends
 * with a message and no preview. The options are read from the window after it has closed, so the
 * window lives until composition.
 */
#include "entry/PrintOtchet.h"

#include "entry/PrintOtchetData.h"
#include "platform/FileError.h"
#include "platform/FrameHost.h"
#include "platform/Messages.h"
#include "platform/PreviewReport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace entry {

PrintOtchetWindow::PrintOtchetWindow(const QString& title, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Параметры печати"));
    setObjectName(QStringLiteral("P1$SCRL"));

    auto* scope = new QGroupBox(QStringLiteral("Печатать"), this);
    scope->setObjectName(QStringLiteral("PRNTAB"));
    m_whole = new QRadioButton(QStringLiteral("Весь отчет"), scope);
    m_whole->setObjectName(QStringLiteral("PRNTAB:RADIO1"));
    m_table = new QRadioButton(QStringLiteral("Таблицу"), scope);
    m_table->setObjectName(QStringLiteral("PRNTAB:RADIO2"));
    // The whole report is the default scope, so options() gives PRNTAB 1 unless the user picks
    // "Таблицу".
    m_whole->setChecked(true);
    auto* scopeLayout = new QVBoxLayout(scope);
    scopeLayout->addWidget(m_whole);
    scopeLayout->addWidget(m_table);

    m_onlyFilled = new QCheckBox(QStringLiteral("Печатать только заполненные строки"), this);
    m_onlyFilled->setObjectName(QStringLiteral("TIP1"));

    auto* prompt = new QLabel(QStringLiteral("Вы можете название отчета"), this);
    // The title is offered trimmed, but options() returns the field's text as edited, up to 170
    // characters.
    m_title = new QLineEdit(title.trimmed(), this);
    m_title->setObjectName(QStringLiteral("LOCNAME"));
    m_title->setMaxLength(170);
    m_title->setMinimumWidth(420);
    prompt->setBuddy(m_title);

    auto* ok = new QPushButton(QStringLiteral("Продолжить"), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scope);
    layout->addWidget(m_onlyFilled);
    layout->addWidget(prompt);
    layout->addWidget(m_title);
    layout->addWidget(ok, 0, Qt::AlignRight);
}

PrintOtchetOptions PrintOtchetWindow::options() const
{
    PrintOtchetOptions o;
    // Only two buttons exist, so anything but "Таблицу" reads as 1.
    o.PRNTAB = m_table->isChecked() ? 2 : 1;
    o.TIP1 = m_onlyFilled->isChecked();
    o.LOCNAME = m_title->text();
    return o;
}

namespace {

// The current table's counts as the caller knows them; `tabl` overrides them.
void currentTableCounts(PrintOtchetData& data, int listMode, int dataColumns, int descriptiveColumns)
{
    // If the current table is not in the queue, it is appended with an empty name and zero counts,
    // so the counts below have a record to land on.
    auto it = std::find_if(data.tables.begin(), data.tables.end(),
                           [&](const dict::QST& t) { return t.CODTABL == data.currentTable; });
    if (it == data.tables.end())
        it = data.tables.insert(data.tables.end(),
                                dict::QST{data.currentTable, QString(), 0, 0, 0, QString()});
    it->SM = descriptiveColumns;
    it->A = dataColumns;
    it->TYPE = listMode;
}

} // namespace

void PrintOtchet(const YearFiles& files, const QString& formName, platform::Decimal formCode, int year,
                 const QString& title, platform::Decimal currentTable, const dict::ReportRows& rows,
                 int listMode, int dataColumns, int descriptiveColumns, const dict::FormTables& tables,
                 QWidget* parent)
{
    PrintOtchetWindow window(title, parent);
    if (platform::execModal(window) != QDialog::Accepted)
        return;
    PrintOtchetData data;
    data.formName = formName;
    data.formCode = formCode;
    data.year = year;
    data.currentTable = currentTable;
    data.rows = rows;
    data.tables = tables;
    // This is done before readFormDescription, so the counts from tabl, applied afterwards,
    // override these for any table tabl has.
    currentTableCounts(data, listMode, dataColumns, descriptiveColumns);
    try {
        dict::Dictionary D(files.programFolder);
        files.pointTables(D);
        readFormDescription(D, data);
    } catch (const platform::FileError& e) {
        platform::message(e.message(), QStringLiteral("Параметры печати"), platform::Icon::Critical);
        return;
    }
    const platform::FontTextMeasurer measurer;
    // The print time is taken here, after the dialog has closed, and the measurer lives on this
    // frame for the whole composition.
    platform::PreviewReport(composeOtchet(data, window.options(), measurer, QDateTime::currentDateTime()),
                            parent);
}

} // namespace entry
