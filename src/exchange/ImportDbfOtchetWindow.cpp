/*
 * A two-page dialog for loading DBF report files into one institution's report. The path page
 * shows the district and institution and takes a folder. The list page shows that folder's ".dbf"
 * files with check marks, the load button, the counts and the rows not loaded. The institution
 * picker, the past-year password and the folder chooser come in as functions through setAsks. The
 * window's own DbfImportSession keeps the replace and skip answers and the year answers for as
 * long as the window lives, so every load and every folder visited through "Продолжить загрузку"
 * shares them.
 */
#include "exchange/ImportDbfOtchetWindow.h"

#include "data/Installation.h"
#include "platform/FrameHost.h"
#include "platform/Messages.h"
#include "shell/AskPassword.h"
#include "shell/SelectBoln.h"
#include "shell/SelectListTables.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

using platform::message;

namespace exchange {

namespace {

// The window titles: showPath sets the first, showFiles the second.
const QString PathCaption = QStringLiteral("Загрузка отчетов из программы ОМС ");
const QString ListCaption = QStringLiteral("Загрузка отчетов из новой прогр. Тарикс ЛПУ");

// The list's column order. Columns follows the last column, so it is the column count the table is
// built with.
enum Column { Mark, Year, Name, Kind, Rows, Form, FormName, Columns };

// A framed label for a shown value (district, institution, counts). The user can select and copy
// its text but not edit it.
QLabel* boxed()
{
    auto* l = new QLabel;
    l->setFrameShape(QFrame::StyledPanel);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setMinimumWidth(60);
    return l;
}

// List cells can be selected but never edited. The mark cell adds the check box on top of these
// flags.
QTableWidgetItem* cell(const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setTextAlignment(align);
    return item;
}

// The wait cursor of a load, off while a box asks or tells something.
class WaitCursor : public platform::MessageSink
{
public:
    // Installs itself as the message sink and keeps the previous sink, so leaving the scope puts
    // back both the cursor and the sink, whichever way the load ends.
    WaitCursor() : m_previous(platform::installMessageSink(this))
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor() override
    {
        QApplication::restoreOverrideCursor();
        platform::installMessageSink(m_previous);
    }
    // The cursor and the previous sink are restored before the request is passed on, so the box
    // shows with the normal cursor. Without the sink swap, messageSink() would return this object
    // and show would call itself. Both are put back afterwards for the rest of the load.
    int show(const platform::MessageRequest& request) override
    {
        QApplication::restoreOverrideCursor();
        platform::installMessageSink(m_previous);
        const int answer = platform::messageSink()->show(request);
        platform::installMessageSink(this);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return answer;
    }

private:
    platform::MessageSink* m_previous;
};

// The exchange folders of the settings record.
std::pair<QString, QString> exchangeFolders(const QString& programFolder)
{
    // With no record, both folders come back empty, and dbfFolderList leaves blank ones out.
    const auto all = shell::readInstallationTable<dict::user1>(programFolder, "user1", -1,
                                                               platform::Access::ReadIfPresent);
    if (all.empty())
        return {};
    return {all.front().S1, all.front().S2};
}

} // namespace

// The lambdas hold their own copy of the settings. The year is allowed only when AskPassword
// returns 1 for it, checked against today's date. The current directory is restored after the
// folder chooser, so the chooser cannot move it for the rest of the program.
ImportDbfAsks shellImportDbfAsks(const dict::Settings& settings, int year, QWidget* parent)
{
    ImportDbfAsks asks;
    asks.institution = [settings, year](int district, const QString& name) {
        shell::BolnQuery q;
        q.district = district;
        q.year = year;
        return shell::SelectBoln(settings, q, name);
    };
    asks.yearAllowed = [settings, parent](int y) {
        return shell::AskPassword(settings, y, QDate::currentDate(), parent) == 1;
    };
    asks.folder = [parent] {
        const QString cwd = QDir::currentPath();
        const QString chosen = platform::chooseFolder(parent, QStringLiteral("Выбор директории "));
        QDir::setCurrent(cwd);
        return chosen;
    };
    return asks;
}

ImportDbfOtchetWindow::ImportDbfOtchetWindow(const dict::Settings& settings, int year,
                                             const shell::Pick& district, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_year(year)
{
    m_target.district = district.code;
    m_target.districtName = district.name;
    // The check reads m_asks when it is called, not when the session is built, so asks set later
    // through setAsks are used. With no yearAllowed ask, every year is allowed.
    m_session = std::make_unique<DbfImportSession>(
        settings, [this](int y) { return !m_asks.yearAllowed || m_asks.yearAllowed(y); });
    m_pages = new QStackedWidget;
    m_pages->addWidget(buildPathPage());
    m_pages->addWidget(buildListPage());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    // The path page comes first, already sized to its few lines.
    showTarget();
    showPath();
}

QWidget* ImportDbfOtchetWindow::buildPathPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    m_institutionCode = boxed();
    m_institutionText = boxed();
    m_districtName = boxed();
    m_lpu = new QPushButton(QStringLiteral("Выбор ЛПУ"));
    grid->addWidget(new QLabel(QStringLiteral("Год: %1").arg(m_year)), 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Район")), 1, 0);
    grid->addWidget(m_districtName, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("ЛПУ")), 2, 0);
    grid->addWidget(m_institutionCode, 2, 1);
    grid->addWidget(m_lpu, 2, 2);
    grid->addWidget(m_institutionText, 3, 1, 1, 2);
    m_path = new QComboBox;
    m_path->setEditable(true);
    m_path->setMinimumContentsLength(40);
    m_folderButton = new QPushButton(QStringLiteral("..."));
    m_folderButton->setToolTip(QStringLiteral("Выбор директории "));
    auto* pathCaption = new QLabel(QStringLiteral("ПУТЬ :"));
    pathCaption->setBuddy(m_path);
    grid->addWidget(pathCaption, 4, 0);
    auto* pathLine = new QHBoxLayout;
    pathLine->addWidget(m_path, 1);
    pathLine->addWidget(m_folderButton);
    grid->addLayout(pathLine, 4, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Пример: D:\\2\\")), 5, 1, 1, 2);
    auto* hint = new QLabel(QStringLiteral("Отметте мышкой  формы, которые нужно скопировать"));
    hint->setEnabled(false);
    grid->addWidget(hint, 6, 0, 1, 3);
    m_continue = new QPushButton(QStringLiteral("Продолжить"));
    m_continue->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_continue);
    grid->addLayout(buttons, 7, 0, 1, 3);
    grid->setRowStretch(8, 1);
    grid->setColumnStretch(1, 1);
    // Enter in the path takes the path and goes on; it never picks another institution.
    m_lpu->setAutoDefault(false);
    m_folderButton->setAutoDefault(false);
    // The institution button works only through m_asks.institution, so it does nothing until
    // setAsks has run.
    connect(m_lpu, &QPushButton::clicked, this, &ImportDbfOtchetWindow::chooseInstitution);
    connect(m_folderButton, &QPushButton::clicked, this, &ImportDbfOtchetWindow::chooseFolder);
    connect(m_continue, &QPushButton::clicked, this, &ImportDbfOtchetWindow::showFiles);
    return page;
}

QWidget* ImportDbfOtchetWindow::buildListPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    m_listHeading = new QLabel;
    m_listHeading->setWordWrap(true);
    m_listHeading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_listHeading);
    layout->addWidget(new QLabel(QStringLiteral("Отметте  файлы для загрузки")));
    m_list = new QTableWidget(0, Columns);
    m_list->setHorizontalHeaderLabels({QStringLiteral("Отметка"), QStringLiteral("Год"),
                                       QStringLiteral("Имя файла"), QStringLiteral("Тип загр"),
                                       QStringLiteral("Записей"), QStringLiteral("Форма"),
                                       QStringLiteral("Наименование формы")});
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    // Long form names shown whole, on as many lines as the name column's width needs.
    connect(m_list->horizontalHeader(), &QHeaderView::sectionResized, m_list,
            [this] { m_list->resizeRowsToContents(); });
    layout->addWidget(m_list, 3);
    auto* counts = new QHBoxLayout;
    m_load = new QPushButton(QStringLiteral("ЗАГРУЗИТЬ"));
    m_loaded = boxed();
    m_errors = boxed();
    counts->addWidget(m_load);
    counts->addSpacing(20);
    counts->addWidget(new QLabel(QStringLiteral("Загружено")));
    counts->addWidget(m_loaded);
    counts->addWidget(new QLabel(QStringLiteral("Ошибок")));
    counts->addWidget(m_errors);
    counts->addStretch();
    layout->addLayout(counts);
    layout->addWidget(new QLabel(QStringLiteral("Не загружены строки:")));
    m_notLoaded = new QPlainTextEdit;
    m_notLoaded->setReadOnly(true);
    layout->addWidget(m_notLoaded, 1);
    auto* buttons = new QHBoxLayout;
    m_more = new QPushButton(QStringLiteral("Продолжить загрузку"));
    m_exit = new QPushButton(QStringLiteral("Выход"));
    buttons->addStretch();
    buttons->addWidget(m_more);
    buttons->addWidget(m_exit);
    layout->addLayout(buttons);
    // Only a click loads.
    for (QPushButton* b : {m_load, m_more, m_exit})
        b->setAutoDefault(false);
    connect(m_load, &QPushButton::clicked, this, &ImportDbfOtchetWindow::loadMarked);
    connect(m_more, &QPushButton::clicked, this, &ImportDbfOtchetWindow::showPath);
    // Exit rejects the dialog, which ends the modal run.
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
    return page;
}

// Index 1 is the list page because the constructor adds it second.
bool ImportDbfOtchetWindow::showsList() const
{
    return m_pages->currentIndex() == 1;
}

// Institution 0, meaning none picked yet, shows as a blank code.
void ImportDbfOtchetWindow::showTarget()
{
    m_districtName->setText(m_target.districtName.trimmed());
    m_institutionCode->setText(m_target.institution ? QString::number(m_target.institution) : QString());
    m_institutionText->setText(m_target.institutionText);
}

// The window takes the size of the page shown: the few lines of the path window, the list
// window big enough for its list.
void ImportDbfOtchetWindow::showPage(int index)
{
    // Hidden pages get the Ignored size policy so their size does not count in the stack's size
    // hint.
    for (int i = 0; i < m_pages->count(); ++i)
        m_pages->widget(i)->setSizePolicy(i == index ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                          i == index ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    m_pages->setCurrentIndex(index);
    // The path page shrinks to its content at width 780. The list page grows to at least 780 by
    // 520 but keeps any larger size the user gave it.
    if (index == 0) {
        adjustSize();
        resize(780, sizeHint().height());
    } else
        resize(std::max(width(), 780), std::max(height(), 520));
}

// A cancelled pick keeps the institution already chosen.
void ImportDbfOtchetWindow::chooseInstitution()
{
    if (!m_asks.institution)
        return;
    const shell::Pick p = m_asks.institution(m_target.district, m_target.districtName);
    if (!p.picked)
        return;
    m_target.institution = p.code;
    m_target.institutionText = dbfInstitutionText(p.code, shell::cutRight(m_target.districtName), p.name);
    showTarget();
}

void ImportDbfOtchetWindow::chooseFolder()
{
    // A cancelled chooser, or no folder ask at all, gives an empty string. The path typed so far
    // then stays.
    const QString chosen = m_asks.folder ? m_asks.folder() : QString();
    if (chosen.isEmpty()) {
        message(QStringLiteral("Путь не выбран"));
        return;
    }
    // The added "/" becomes "\" under Windows separators, so "D:/2" shows as "D:\2\".
    m_path->setCurrentText(QDir::toNativeSeparators(chosen + QLatin1Char('/')));
}

void ImportDbfOtchetWindow::showPath()
{
    // The folder list is read again from the settings record on each visit.
    const auto [s1, s2] = exchangeFolders(m_settings.programFolder);
    const QString typed = m_path->currentText();
    m_path->clear();
    m_path->addItems(dbfFolderList(m_settings.programFolder, s1, s2));
    // clear() also wipes the edit text, so the text typed before it is put back.
    if (!typed.isEmpty())
        m_path->setCurrentText(typed);
    showPage(0);
    setWindowTitle(PathCaption);
}

void ImportDbfOtchetWindow::showFiles()
{
    // A path without a final separator gets the native one: "D:\2" becomes "D:\2\" on Windows. The
    // completed path is shown back in the box.
    QString typed = m_path->currentText().trimmed();
    if (!typed.endsWith(QLatin1Char('\\')) && !typed.endsWith(QLatin1Char('/')))
        typed += QDir::separator();
    m_path->setCurrentText(typed);
    const QString folder = dbfFolderPath(m_settings.programFolder, typed);
    // A folder that cannot be resolved or does not exist leaves the window on the path page with a
    // warning.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        message(QStringLiteral("Папка %1 не найдена").arg(typed), PathCaption, platform::Icon::Warning);
        return;
    }
    m_folder = folder;
    m_files = scanDbfFiles(folder, m_year);
    m_listHeading->setText(QStringLiteral("%1   Год: %2   ЛПУ: %3   %4 / %5")
                               .arg(QDir::toNativeSeparators(folder))
                               .arg(m_year)
                               .arg(m_target.institution)
                               .arg(m_target.districtName.trimmed(), m_target.institutionText));
    // A new folder starts with blank counts and a blank not-loaded list, so nothing from the
    // previous folder is left on screen.
    m_loaded->clear();
    m_errors->clear();
    m_notLoaded->clear();
    fillList();
    showPage(1);
    setWindowTitle(ListCaption);
}

void ImportDbfOtchetWindow::fillList()
{
    // The table is rebuilt entirely from m_files, with row r showing m_files[r]. After a load it
    // shows the kind, row count and form that the session wrote into each entry.
    m_list->setRowCount(int(m_files.size()));
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    for (int r = 0; r < int(m_files.size()); ++r) {
        const DbfFileEntry& f = m_files[r];
        auto* mark = cell({});
        mark->setFlags(mark->flags() | Qt::ItemIsUserCheckable);
        mark->setCheckState(f.mark ? Qt::Checked : Qt::Unchecked);
        m_list->setItem(r, Mark, mark);
        m_list->setItem(r, Year, cell(QString::number(f.year), right));
        m_list->setItem(r, Name, cell(f.name));
        m_list->setItem(r, Kind, cell(QString::number(f.imp1or3), right));
        m_list->setItem(r, Rows, cell(QString::number(f.loaded), right));
        // Form 0, meaning not loaded, shows blank.
        m_list->setItem(r, Form, cell(f.form ? QString::number(f.form) : QString(), right));
        m_list->setItem(r, FormName, cell(f.formName));
        m_list->item(r, FormName)->setToolTip(f.formName);
    }
    m_list->resizeColumnsToContents();
    // The name column takes the rest of the width. The header's resize signal then refits the row
    // heights to the wrapped names.
    m_list->horizontalHeader()->setSectionResizeMode(FormName, QHeaderView::Stretch);
    m_list->resizeRowsToContents();
}

void ImportDbfOtchetWindow::takeMarks()
{
    // Relies on the table having exactly one row per entry, which fillList ensures.
    for (int r = 0; r < int(m_files.size()); ++r)
        m_files[r].mark = m_list->item(r, Mark)->checkState() == Qt::Checked;
}

void ImportDbfOtchetWindow::loadMarked()
{
    // Nothing loads until some row is current, so an empty list never loads.
    if (m_list->currentRow() < 0)
        return;
    takeMarks();
    DbfLoadResult r;
    {
        // The cursor scope closes before the counts are shown, so the results appear with the
        // normal cursor.
        WaitCursor wait;
        r = m_session->load(m_files, m_target, nullptr);
    }
    m_loaded->setText(QString::number(r.loaded));
    m_errors->setText(QString::number(r.errors));
    m_notLoaded->setPlainText(r.notLoaded.join(QLatin1Char('\n')));
    fillList();
    // A refused load, one with no institution, shows its counts but no "ГОТОВО".
    if (!r.refused)
        message(QStringLiteral("ГОТОВО %1").arg(r.loaded)); // over the counts loaded
}

} // namespace exchange

void ImportDbfOtchet(const dict::Settings& settings, int year, QWidget* parent)
{
    // A cancelled district choice ends here without opening the window.
    const shell::Pick district = shell::SelectList(settings, year, shell::ListType::Districts);
    if (!district.picked)
        return;
    exchange::ImportDbfOtchetWindow window(settings, year, district, parent);
    // The asks are set after construction so the password and folder boxes can use the window as
    // their parent.
    window.setAsks(exchange::shellImportDbfAsks(settings, year, &window));
    // The institution is asked for before the window shows. A cancel leaves it at 0, the window
    // still opens, and the button can pick one later.
    window.chooseInstitution();
    platform::execModal(window);
}
