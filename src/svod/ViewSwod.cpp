/*
 * Shows a consolidated report. `ViewSwod` opens a `SwodView` and, if that succeeds, runs
 * `ViewSwodWindow` modally over it. The window lists the current table's rows through a
 * `RowsModel` whose columns come from the view's format, with a header of labels above and buttons
 * that switch tables, compute the deviation, run controls, print, export and build rank tables.
 * Each action changes the `SwodView` and then calls `refresh`, which rewrites the labels, rebuilds
 * columns only when the table or the deviation mode changed, and reselects the first row. Control,
 * printing, table choice, rank and Word go through replaceable `std::function` members.
 */
#include "svod/ViewSwod.h"

#include "controls/ControlOtchet.h"
#include "entry/PrintOtchet.h"
#include "platform/FrameHost.h"
#include "platform/Messages.h"
#include "platform/PrintPicture.h"
#include "shell/SelectListTables.h"
#include "svod/ViewRang.h"
#include "svod/WordExport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

using shell::cutRight;

namespace svod {

namespace {

// The override cursor is restored when the guard leaves scope, even if the action throws.
struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

void controlSums(SwodView& v, QWidget* parent)
{
    controls::ReportView report;
    for (const QSUM& s : v.sums())
        report.add(s.UNSTR, s.CODTAB, s.DATA.data(), SwodColumns);
    controls::ControlOtchet(v.handOff().year, platform::Decimal(v.handOff().form),
                            controls::ControlFiles::of(v.files()), report, v.tables(), parent);
}

void printSums(SwodView& v, QWidget* parent)
{
    const dict::QST& t = v.table();
    entry::PrintOtchet(v.files(), v.handOff().formName, platform::Decimal(v.handOff().form), v.handOff().year,
                       v.outputTitle(), t.CODTABL, v.reportRows(), t.TYPE, t.A, t.SM, v.tables(), parent);
}

} // namespace

int chooseSwodTable(const dict::FormTables& tables, int current, QWidget* parent)
{
    // Returns the index of the chosen table, or -1 when the dialog closes without a choice.
    QDialog d(parent);
    d.setObjectName(QStringLiteral("P1$SCRL1"));
    d.setWindowTitle(QStringLiteral("Выбор таблицы"));
    d.setToolTip(QStringLiteral("Enter-выбор из списка"));
    int taken = -1;
    // The callbacks capture `tables` and `d` by reference. This holds only because the dialog runs
    // modally and ends inside this function.
    auto* model = new RowsModel(
        {{QStringLiteral("Код"), 7, Qt::AlignRight | Qt::AlignVCenter}, {QStringLiteral("Таблица"), 90}},
        [&] { return int(tables.size()); },
        [&](int r, int c) {
            const dict::QST& t = tables[std::size_t(r)];
            return c == 0 ? t.CODTABL.toPlain() : cutRight(t.NAME);
        },
        &d);
    // Enter on a row records it and accepts the dialog.
    QTableView* list = makeList(model, QStringLiteral("BROWSE:2"), &d, [&](int row) {
        taken = row;
        d.accept();
    });
    // A double click chooses in the same way as Enter.
    QObject::connect(list, &QTableView::doubleClicked, &d, [&](const QModelIndex& i) {
        taken = i.row();
        d.accept();
    });
    auto* layout = new QVBoxLayout(&d);
    layout->addWidget(new QLabel(QStringLiteral("Enter-выбор из списка"), &d));
    layout->addWidget(list);
    d.resize(820, 420);
    // Preselects the current table; an out-of-range index is clamped by `selectRow`.
    selectRow(list, current);
    platform::execModal(d);
    return taken;
}

ViewSwodWindow::ViewSwodWindow(SwodView& view, QWidget* parent)
    : QDialog(parent), runControl(controlSums), runPrint(printSums), runChooseTable(chooseSwodTable),
      runRank([this](const RangSource& s, QWidget* owner) {
          ViewRang(m_view.programFolder(), m_view.globTemp(), s, owner);
      }),
      m_view(view)
{
    setObjectName(QStringLiteral("P1$SCRL"));
    setWindowTitle(m_view.caption());
    build();
    refresh();
}

QPushButton* ViewSwodWindow::addButton(const QString& text, const QString& useName, const QString& tip,
                                       std::function<void()> act)
{
    QPushButton* b = namedButton(text, useName, this);
    b->setToolTip(tip);
    // The action is copied into the connection and runs on each click.
    connect(b, &QPushButton::clicked, this, [act] { act(); });
    m_buttons.insert(useName, b);
    return b;
}

QString ViewSwodWindow::label(const QString& useName) const
{
    const QLabel* l = m_labels.value(useName);
    // An unknown use name gives an empty string.
    return l ? l->text() : QString();
}

std::vector<ListColumn> ViewSwodWindow::listColumns() const
{
    std::vector<ListColumn> out;
    const auto& columns = m_view.format().columns;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // The format's widths are dialog units (a quarter of a character); the name takes the
        // width the window has to spare.
        ListColumn c{columns[i].caption, std::max(2, columns[i].width / 4)};
        // Value columns, from `Descriptive` on, are right-aligned. A width of 40 units gives 10
        // characters, and a width of 5 gives max(2, 1) = 2.
        if (i >= std::size_t(SwodListFormat::Descriptive))
            c.align = Qt::AlignRight | Qt::AlignVCenter;
        c.stretch = i == 2;
        out.push_back(c);
    }
    return out;
}

QString ViewSwodWindow::cellText(int row, int column) const
{
    const QT& q = m_view.rows()[std::size_t(row)];
    // Columns below `Descriptive` are the row's text fields. The rest read `DATA` offset by
    // `Descriptive`: if that constant is 4, column 6 shows `DATA[2]` with column 6's picture.
    switch (column) {
    case 0:
        return q.CODSTR;
    case 1:
        return q.ERROR;
    case 2:
        return q.S;
    case 3:
        return q.POL;
    default: {
        const int k = column - SwodListFormat::Descriptive;
        return platform::formatPicture(q.DATA[std::size_t(k)],
                                       m_view.format().columns[std::size_t(column)].picture)
            .trimmed();
    }
    }
}

void ViewSwodWindow::build()
{
    auto* head = new QGridLayout;
    const std::pair<const char*, const char*> strings[] = {
        {"LOCGLOBYEAR", "Год:"}, {"LOCCODTABL", "Таблица:"}, {"KOL_STR_QTABL#", "Строк:"}};
    int column = 0;
    // Row 0 holds pairs of a caption and a bold value label, so the three pairs fill grid columns
    // 0 to 5.
    for (const auto& [use, caption] : strings) {
        head->addWidget(new QLabel(QString::fromUtf8(caption), this), 0, column++);
        QLabel* l = namedLabel(QString(), QString::fromLatin1(use), this);
        l->setStyleSheet(QStringLiteral("font-weight: bold"));
        m_labels.insert(QString::fromLatin1(use), l);
        head->addWidget(l, 0, column++);
    }
    for (const char* use : {"LOCNAME", "TEXT1", "NOTE"}) {
        // These labels are created empty and filled by `refresh`.
        QLabel* l = namedLabel(QString(), QString::fromLatin1(use), this);
        l->setWordWrap(true);
        m_labels.insert(QString::fromLatin1(use), l);
    }
    m_labels.value(QStringLiteral("LOCNAME"))->setStyleSheet(QStringLiteral("font-weight: bold"));
    m_labels.value(QStringLiteral("NOTE"))
        ->setStyleSheet(QStringLiteral("color: #a00000; font-weight: bold"));
    // The name follows the pairs and takes the spare width. The header and the note span the full
    // width on rows 1 and 2.
    head->addWidget(m_labels.value(QStringLiteral("LOCNAME")), 0, column, 1, 1);
    head->setColumnStretch(column, 1);
    head->addWidget(m_labels.value(QStringLiteral("TEXT1")), 1, 0, 1, column + 1);
    head->addWidget(m_labels.value(QStringLiteral("NOTE")), 2, 0, 1, column + 1);

    m_rows = new RowsModel(
        listColumns(), [this] { return int(m_view.rows().size()); },
        [this](int r, int c) { return cellText(r, c); }, this);
    m_list = makeList(m_rows, QStringLiteral("BROWSE:1"), this);
    // Moving the current row updates the two detail labels below the list.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) { showRow(i.row()); });
    for (auto signal : {&QTableView::clicked, &QTableView::doubleClicked})
        connect(m_list, signal, this, [this](const QModelIndex& i) { m_clicked = i.column(); });
    for (const char* use : {"QT:S", "QT:POL"}) {
        QLabel* l = namedLabel(QString(), QString::fromLatin1(use), this);
        l->setWordWrap(true);
        m_labels.insert(QString::fromLatin1(use), l);
    }

    auto* previous = addButton(QStringLiteral("Предыдущая таблица"), QStringLiteral("UPTABL"), {}, [this] {
        // `showTable` receives the neighbouring index, and `refresh` disables this button and the
        // next one at the ends.
        m_view.showTable(m_view.current() - 1);
        refresh();
    });
    auto* next = addButton(QStringLiteral("Следующая таблица"), QStringLiteral("DNTABL"), {}, [this] {
        m_view.showTable(m_view.current() + 1);
        refresh();
    });
    auto* choose = addButton(QStringLiteral("Выбор таблицы"), QStringLiteral("NEWTABL"), {}, [this] {
        // A result of -1 keeps the current table, but the window is still refreshed.
        const int t = runChooseTable(m_view.tables(), m_view.current(), this);
        if (t >= 0)
            m_view.showTable(t);
        refresh();
    });
    auto* rank = addButton(QStringLiteral("Ранг"), QStringLiteral("RANG1"),
                           QStringLiteral("Построение ранговых таблиц"), [this] { this->rank(); });
    auto* word = addButton(QStringLiteral(" Word  "), QStringLiteral("WORD"), {}, [this] {
        // Does nothing until `runWord` is set; `ViewSwod` sets it.
        if (runWord)
            runWord(m_view, this);
    });
    auto* deviation = addButton(QStringLiteral("Отклонение"), QStringLiteral("OTKL"),
                                QStringLiteral("Отклонение к прошлому году"), [this] {
                                    // Shows the wait cursor for the duration of the deviation
                                    // computation.
                                    const WaitCursor wait;
                                    m_view.computeDeviation();
                                    refresh();
                                });
    auto* control = addButton(QStringLiteral("КОНТРОЛЬ"), QStringLiteral("CONTRS"),
                              QStringLiteral("Внутриформенные контроли"), [this] {
                                  runControl(m_view, this);
                                  refresh();
                              });
    auto* print = addButton(QStringLiteral("Печать"), QStringLiteral("PRNT1"), {}, [this] {
        runPrint(m_view, this);
        refresh();
    });
    auto* excel = addButton(QStringLiteral("  Excel   "), QStringLiteral("EXCEL"), {}, [this] {
        // The export changes nothing shown, so no refresh follows.
        const WaitCursor wait;
        m_view.exportExcel();
    });
    m_zeros = new QCheckBox(QStringLiteral("Выгружать нули"), this);
    m_zeros->setObjectName(QStringLiteral("WIGEXCEL_0"));
    // The flag goes straight to the view and affects only what is exported.
    connect(m_zeros, &QCheckBox::toggled, this, [this](bool on) { m_view.setZeros(on); });
    m_onlyFilled = new QCheckBox(QStringLiteral("только заполненные строки"), this);
    m_onlyFilled->setObjectName(QStringLiteral("CHECK2"));
    connect(m_onlyFilled, &QCheckBox::toggled, this, [this](bool on) {
        // This skips a refresh when the view already holds this value.
        if (on == m_view.onlyFilled())
            return;
        m_view.setOnlyFilled(on);
        refresh();
    });

    auto* tables = new QHBoxLayout;
    // Table navigation sits on one row and the outputs on another, each with its check box.
    for (QWidget* w :
         {static_cast<QWidget*>(choose), static_cast<QWidget*>(previous), static_cast<QWidget*>(next)})
        tables->addWidget(w);
    tables->addStretch(1);
    tables->addWidget(m_onlyFilled);
    auto* outputs = new QHBoxLayout;
    for (QWidget* w : {deviation, control, print, excel, rank, word})
        outputs->addWidget(w);
    outputs->addWidget(m_zeros);
    outputs->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_labels.value(QStringLiteral("QT:S")));
    layout->addWidget(m_labels.value(QStringLiteral("QT:POL")));
    layout->addLayout(tables);
    layout->addLayout(outputs);
    resize(1240, 800);
}

void ViewSwodWindow::showRow(int row)
{
    // An out-of-range row, such as -1 on an empty list, clears both labels.
    const bool valid = row >= 0 && row < int(m_view.rows().size());
    m_labels.value(QStringLiteral("QT:S"))->setText(valid ? m_view.rows()[std::size_t(row)].S : QString());
    m_labels.value(QStringLiteral("QT:POL"))
        ->setText(valid ? m_view.rows()[std::size_t(row)].POL : QString());
}

void ViewSwodWindow::refresh()
{
    // With no tables, the table-code label is left blank instead of reading a table.
    const bool any = !m_view.tables().empty();
    m_labels.value(QStringLiteral("LOCGLOBYEAR"))->setText(QString::number(m_view.handOff().year));
    m_labels.value(QStringLiteral("LOCCODTABL"))->setText(any ? m_view.table().CODTABL.toPlain() : QString());
    m_labels.value(QStringLiteral("KOL_STR_QTABL#"))->setText(QString::number(m_view.rows().size()));
    m_labels.value(QStringLiteral("LOCNAME"))->setText(m_view.outputTitle());
    m_labels.value(QStringLiteral("TEXT1"))->setText(m_view.header());
    m_labels.value(QStringLiteral("NOTE"))->setText(m_view.note());
    m_labels.value(QStringLiteral("NOTE"))->setVisible(!m_view.note().isEmpty());
    // Another table or format sets the columns anew; otherwise they stay as the user sized them.
    const std::pair<int, bool> shown{m_view.current(), m_view.deviation()};
    if (shown != m_shown) {
        // `setColumns` only resets the model, so the widths are applied explicitly afterwards.
        m_shown = shown;
        m_rows->setColumns(listColumns());
        applyWidths(m_list);
    } else {
        // The same table in the same mode keeps the user's column widths unless the row count
        // changed.
        resetList(m_list);
    }
    button(QStringLiteral("UPTABL"))->setEnabled(m_view.hasPrevious());
    button(QStringLiteral("DNTABL"))->setEnabled(m_view.hasNext());
    // In deviation mode the deviation, control and zeros controls are disabled.
    for (const char* use : {"OTKL", "CONTRS"})
        button(QString::fromLatin1(use))->setEnabled(!m_view.deviation());
    m_zeros->setEnabled(!m_view.deviation());
    // Every refresh moves the selection back to row 0, then shows that row's details (-1 on an
    // empty list clears them).
    selectRow(m_list, 0);
    showRow(currentRow(m_list));
}

void ViewSwodWindow::rank()
{
    // Builds the rank source from the last clicked column. When none fits, the user is asked to
    // pick a column with the mouse.
    const std::optional<RangSource> source = m_view.rangSource(m_clicked);
    if (!source) {
        platform::message(QStringLiteral("Выберите мышкой колонку|(двойное нажатие левой кнопки мыши)"));
        return;
    }
    runRank(*source, this);
}

void ViewSwod(dict::Settings& settings, const SwodHandOff& handOff, QWidget* parent)
{
    SwodView view(settings.programFolder, handOff, settings.GLOBTEMP);
    // When the view cannot open, no window is shown.
    if (!view.open())
        return;
    ViewSwodWindow window(view, parent);
    // The Word action captures `settings` by reference, which holds because the window runs
    // modally within this call.
    window.runWord = [&settings](SwodView& v, QWidget*) {
        ExportWord(settings, v.handOff().year, v.handOff().form, v.sums(), v.outputTitle());
    };
    platform::execModal(window);
}

} // namespace svod
