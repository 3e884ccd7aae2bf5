/*
 * Shows the blank-form documents of a year in a two-column list and opens a copy of the chosen
 * one. BlankiWindow fills its rows in the order of the document vector it is given. A double click
 * or Enter on the list calls openDocument with the current row. openDocument makes a temporary
 * folder and passes the row's file name to OpenWordDoc. PrintBlanki first applies the year gate,
 * then reads the documents and builds the window; it returns the window unshown.
 */
#include "svod/WordBlankiWindow.h"

#include "controls/ListWidgets.h"
#include "platform/ErrorReporter.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace svod {

namespace {

// Enter on the list opens the chosen document, as a double click does.
class EnterFilter : public QObject
{
public:
    // The filter's parent is the list, so it is deleted together with the list.
    EnterFilter(QTableWidget* list, BlankiWindow* window) : QObject(list), m_list(list), m_window(window) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Every event other than a key press passes on to the list unchanged.
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        // currentRow is -1 when no row is current; openDocument then does nothing.
        m_window->openDocument(m_list->currentRow());
        // Returning true keeps the Return or Enter key from reaching the table's own handling.
        return true;
    }

private:
    QTableWidget* m_list;
    BlankiWindow* m_window;
};

} // namespace

// The settings are copied into the window, and the documents are moved into it. The copy is needed
// because openDocument reads the program folder and the temporary-folder setting after the
// caller's objects may be gone.
BlankiWindow::BlankiWindow(const dict::Settings& settings, int year, std::vector<BlankDocument> documents,
                           StartProgram start, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_year(year), m_documents(std::move(documents)),
      m_start(std::move(start))
{
    setWindowTitle(QStringLiteral("Список"));
    auto* layout = new QVBoxLayout(this);
    auto* warning = new QLabel(
        QStringLiteral(
            "ВНИМАНИЕ !!!  Если ВЫ хотите заполнить бланки или их изменить, Вы должны  сначала сохранить  их "
            "в другой папке(директории), например в папке \"Мои документы\", для этого воспользуйтесь "
            "пунктом меню \"Сохранить как\"."),
        this);
    warning->setWordWrap(true);
    warning->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
    layout->addWidget(warning);
    layout->addWidget(new QLabel(QStringLiteral("Кнопку \"ЗАПОЛНИТЬ\" в бланке не нажимайте."), this));
    m_list = controls::batch::makeList(this, {QStringLiteral("имя файла"), QStringLiteral("Форма")});
    // Row r shows m_documents[r]; openDocument relies on this match between list rows and vector
    // positions.
    m_list->setRowCount(int(m_documents.size()));
    for (int r = 0; r < m_list->rowCount(); ++r) {
        m_list->setItem(r, 0, controls::batch::listCell(m_documents[size_t(r)].PATH));
        m_list->setItem(r, 1, controls::batch::listCell(m_documents[size_t(r)].NAME));
    }
    controls::batch::fitColumns(m_list, {QStringLiteral("имя файла  ")});
    // Making the first row current lets Enter open a document straight away, without a click.
    if (m_list->rowCount() > 0)
        m_list->setCurrentCell(0, 0);
    // The double-click signal also carries the column, which is ignored; any cell of the row opens
    // its document.
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this](int row) { openDocument(row); });
    m_list->installEventFilter(new EnterFilter(m_list, this));
    layout->addWidget(m_list, 1);
    resize(960, 540);
}

// This returns false for a row outside the list, for an empty temporary-folder result, or when
// OpenWordDoc fails. Each call asks makeTempFolder again, so every document opened gets its own
// call.
bool BlankiWindow::openDocument(int row)
{
    if (row < 0 || row >= int(m_documents.size()))
        return false;
    const QString temp = makeTempFolder(m_settings.programFolder, m_settings.GLOBTEMP);
    return !temp.isEmpty() &&
           OpenWordDoc(m_settings.programFolder, temp, docFolder(m_settings.programFolder, m_year),
                       m_documents[size_t(row)].PATH, m_start);
}

} // namespace svod

// The year gate comes first, so no folder is read for a year before 2006.
QWidget* PrintBlanki(const dict::Settings& settings, int year, const svod::StartProgram& start)
{
    if (svod::refuseBlankYear(year))
        return nullptr;
    std::vector<svod::BlankDocument> documents;
    try {
        documents = svod::readBlankDocuments(svod::docFolder(settings.programFolder, year));
    } catch (const platform::FileError& e) {
        platform::reportFileError(e);
        return nullptr;
    }
    auto* window = new svod::BlankiWindow(settings, year, std::move(documents), start);
    // The caller does not own the returned window; Qt deletes it when the user closes it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}
