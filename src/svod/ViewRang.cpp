/*
 * Shows a caller's column as a rank table in a dialog that holds a `RankTable`. The dialog lists
 * the table's rows through a `RowsModel` whose columns depend on which codes the source supplies,
 * and it edits the ranges in a side panel. Every action button first copies hand-typed bounds and
 * the minimum into the table through `takeTypedBounds`, then runs the table operation, then
 * `refresh` rewrites every field and the list from the table. The map button opens
 * `ShowKartaWindow`, whose options, with the table's bounds and rows, become a page written in the
 * program folder and then opened.
 */
#include "svod/ViewRang.h"

#include "platform/FrameHost.h"
#include "platform/Launcher.h"
#include "platform/Messages.h"
#include "platform/PrintPicture.h"
#include "shell/SelectListTables.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

using platform::Decimal;

namespace svod {

namespace {

// The caption of the button that runs `mergeCities`.
const QString CitiesText = QStringLiteral("Ольховоск+Ольх.р-н Верхнеград+Верх.р-н");

// The list's columns: the row code and the district code only where the caller gave them.
enum class RankColumn { Code, Name, Value, Rank, Range, District };

// This order fixes the list's column indices, and `cellText` maps an index back through this same
// function. With row codes but no districts the list gets Code, Name, Value, Rank, Range, so
// column 0 is the code; without row codes column 0 is the name.
std::vector<RankColumn> shownColumns(const RangSource& s)
{
    std::vector<RankColumn> out;
    if (s.rowCodes)
        out.push_back(RankColumn::Code);
    out.insert(out.end(), {RankColumn::Name, RankColumn::Value, RankColumn::Rank, RankColumn::Range});
    if (s.districts)
        out.push_back(RankColumn::District);
    return out;
}

// Widths are in average characters, and Name is the only column that stretches. Code keeps the
// default left alignment.
ListColumn listColumn(RankColumn c)
{
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    switch (c) {
    case RankColumn::Code:
        return {QStringLiteral("Стр"), 6};
    case RankColumn::Name:
        return {QStringLiteral("Название"), 50, Qt::AlignLeft | Qt::AlignVCenter, true};
    case RankColumn::Value:
        return {QStringLiteral("Данные"), 14, right};
    case RankColumn::Rank:
        return {QStringLiteral("Ранг"), 6, right};
    case RankColumn::Range:
        return {QStringLiteral("Диапазон"), 8, right};
    case RankColumn::District:
        return {QStringLiteral("рег"), 5, right};
    }
    // Returned only for a value outside the enumerators.
    return {};
}

QString shown(Decimal v, const char* picture)
{
    // Formats the value with the given picture and trims the padding it leaves.
    return platform::formatPicture(v, QString::fromLatin1(picture)).trimmed();
}

// A number typed into a field; the field keeps its old value when the text is not one.
bool typed(const QLineEdit* field, Decimal& value)
{
    bool ok = false;
    Decimal v;
    try {
        // A number too large for `Decimal` throws, and the handler below treats that like text
        // that is not a number.
        v = Decimal::parse(field->text().trimmed(), &ok);
    } catch (const platform::DecimalOverflow&) {
        ok = false;
    }
    // On failure `value` is left as the caller set it, so callers can preload the fallback.
    if (ok)
        value = v;
    return ok;
}

// The swatches of a colour scheme side by side, from its legend pictures.
QIcon schemeIcon(const QString& programFolder, int scheme)
{
    constexpr int Side = 16;
    // One 16-pixel square per range, laid side by side, so n ranges make a strip of 16n by 16
    // pixels.
    QPixmap strip(Side * RangMaxRanges, Side);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    bool any = false;
    for (int k = 1; k <= RangMaxRanges; ++k) {
        const QString path =
            QDir(programFolder).filePath(QStringLiteral("Images/%1/%2/legend.gif").arg(scheme).arg(k));
        QPixmap swatch;
        // A missing or unreadable picture leaves a transparent gap at its position.
        if (!QFileInfo::exists(path) || !swatch.load(path))
            continue;
        p.drawPixmap(QRect((k - 1) * Side, 0, Side, Side), swatch);
        any = true;
    }
    p.end();
    // Returns a null icon when no swatch loaded, so the radio button shows no picture.
    return any ? QIcon(strip) : QIcon();
}

std::map<int, QString> districtNames(const QString& programFolder)
{
    std::map<int, QString> names;
    for (const dict::region1& r : shell::readInstallationTable<dict::region1>(programFolder, "region1"))
        names[int(r.CODREG.toScaled(0))] = r.NAME;
    return names;
}

} // namespace

void ViewRang(const QString& programFolder, const QString& globTemp, const RangSource& source,
              QWidget* parent)
{
    // The window lives on the stack, and `execModal` returns only after it closes.
    ViewRangWindow window(programFolder, globTemp, source, parent);
    platform::execModal(window);
}

ViewRangWindow::ViewRangWindow(const QString& programFolder, const QString& globTemp,
                               const RangSource& source, QWidget* parent)
    : QDialog(parent), m_programFolder(programFolder), m_globTemp(globTemp), m_table(source)
{
    setObjectName(QStringLiteral("ViewRang"));
    setWindowTitle(QStringLiteral("Ранговая таблица"));
    showMap = [this](RankTable& t) {
        // `ShowKarta` takes the count by reference, but here it receives this local copy, so the
        // table's own count stays as it was.
        int count = t.count();
        ShowKarta(m_programFolder, t.mapBounds(), t.regional(), count, t.source().title, t.rows(), this);
    };
    excel = [this](const RankTable& t) { ExportRangToExcel(t, m_programFolder, m_globTemp); };
    // `build` must run first, because `refresh` looks up the fields, spin box and list that it
    // creates.
    build();
    refresh();
}

QPushButton* ViewRangWindow::addButton(const QString& text, const QString& useName)
{
    QPushButton* b = namedButton(text, useName, this);
    // Registered under its use name, so `button()` and `build` can find it again.
    m_buttons.insert(useName, b);
    return b;
}

QLineEdit* ViewRangWindow::addField(const QString& useName, bool editable)
{
    auto* f = new QLineEdit(this);
    f->setObjectName(useName);
    f->setAlignment(Qt::AlignRight);
    f->setReadOnly(!editable);
    // Limits each field to about 18 average characters of width.
    f->setMaximumWidth(fontMetrics().averageCharWidth() * 18);
    m_fields.insert(useName, f);
    return f;
}

QString ViewRangWindow::cellText(int row, int column) const
{
    // Row and column stay in range because the model's counts come from the same table and
    // `shownColumns`.
    const RangRow& q = m_table.rows()[std::size_t(row)];
    switch (shownColumns(m_table.source())[std::size_t(column)]) {
    case RankColumn::Code:
        return q.CODSTR;
    case RankColumn::Name:
        return q.S;
    case RankColumn::Value:
        // The value is formatted with the table's own picture.
        return platform::formatPicture(q.DATES, m_table.picture()).trimmed();
    case RankColumn::Rank:
        return QString::number(q.RANG);
    case RankColumn::Range:
        return QString::number(q.D);
    case RankColumn::District:
        return QString::number(q.CODREG);
    }
    return {};
}

void ViewRangWindow::build()
{
    const RangSource& s = m_table.source();
    auto* title = namedLabel(s.title, QStringLiteral("PNAME"), this);
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("font-weight: bold"));
    auto* year = namedLabel(QStringLiteral("Год: %1").arg(s.year), QStringLiteral("PYEAR"), this);
    auto* column = namedLabel(s.columnTitle, QStringLiteral("PNAMEGR"), this);
    column->setWordWrap(true);

    std::vector<ListColumn> columns;
    for (RankColumn c : shownColumns(s))
        columns.push_back(listColumn(c));
    m_rows = new RowsModel(
        std::move(columns), [this] { return int(m_table.rows().size()); },
        [this](int r, int c) { return cellText(r, c); }, this);
    // No Enter callback is given, so Enter has no special action here.
    m_list = makeList(m_rows, QStringLiteral("BROWSE:1"), this);

    // The ranges: minimum, maximum, their number, the step and the bounds of each.
    auto* ranges = new QGroupBox(QStringLiteral("Диапазоны"), this);
    auto* grid = new QGridLayout(ranges);
    grid->addWidget(new QLabel(QStringLiteral("Минимум"), ranges), 0, 0);
    // Only the minimum is editable; the maximum is read-only, and `takeTypedBounds` reads back
    // only the minimum.
    grid->addWidget(addField(QStringLiteral("LOCMIN:2"), true), 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Максимум"), ranges), 1, 0);
    grid->addWidget(addField(QStringLiteral("LOCMAX:2"), false), 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Число диапазонов"), ranges), 2, 0);
    m_count = new QSpinBox(ranges);
    m_count->setObjectName(QStringLiteral("KOLDIAP"));
    // The range matches the number of bound rows built below.
    m_count->setRange(1, RangMaxRanges);
    m_count->setValue(m_table.count());
    // Changing the spin box sets the table's count at once, with no recomputation. `refresh`
    // blocks this signal while it writes the count back.
    connect(m_count, &QSpinBox::valueChanged, this, [this](int n) { m_table.setCount(n); });
    grid->addWidget(m_count, 2, 1, 1, 3, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("Шаг диапазона"), ranges), 3, 0);
    QLineEdit* step = addField(QStringLiteral("DI:2"), true);
    // The step goes to the table on every edit that parses. `textEdited` is not emitted by
    // `setText`, so `refresh` does not feed its own text back.
    connect(step, &QLineEdit::textEdited, this, [this, step] {
        Decimal v;
        if (typed(step, v))
            m_table.setStep(v);
    });
    grid->addWidget(step, 3, 1, 1, 3);
    // Grid row 3 + i holds range i: a number, its lower field `D1_i`, a dash and its upper field
    // `D2_i`.
    for (int i = 1; i <= RangMaxRanges; ++i) {
        grid->addWidget(new QLabel(QString::number(i), ranges), 3 + i, 0, Qt::AlignRight);
        grid->addWidget(addField(QStringLiteral("D1_%1").arg(i), true), 3 + i, 1);
        grid->addWidget(new QLabel(QStringLiteral("–"), ranges), 3 + i, 2);
        grid->addWidget(addField(QStringLiteral("D2_%1").arg(i), true), 3 + i, 3);
    }
    m_regional = namedLabel(QString(), QStringLiteral("SRPOK"), this);
    grid->addWidget(new QLabel(QStringLiteral("По области"), ranges), 9, 0);
    grid->addWidget(m_regional, 9, 1, 1, 3);
    // The regional value and its caption show only when the source has districts. The caption is
    // found again through `itemAtPosition(9, 0)` so it can be hidden with the value.
    m_regional->setVisible(s.districts);
    grid->itemAtPosition(9, 0)->widget()->setVisible(s.districts);

    connect(addButton(QStringLiteral("Расчет"), QStringLiteral("RASH1")), &QPushButton::clicked, this,
            &ViewRangWindow::compute);
    connect(addButton(QStringLiteral("Распределить по диапазонам"), QStringLiteral("RASHDIAP")),
            &QPushButton::clicked, this, &ViewRangWindow::assign);
    connect(addButton(CitiesText, QStringLiteral("BUTTON6")), &QPushButton::clicked, this,
            &ViewRangWindow::mergeCities);
    connect(addButton(QStringLiteral("Excel"), QStringLiteral("EXCEL")), &QPushButton::clicked, this, [this] {
        // Excel and the map take the typed bounds first but do not call `refresh`, so the fields
        // keep the user's text.
        takeTypedBounds();
        excel(m_table);
    });
    connect(addButton(QStringLiteral("Карта"), QStringLiteral("KARTA")), &QPushButton::clicked, this, [this] {
        takeTypedBounds();
        showMap(m_table);
    });
    connect(addButton(QStringLiteral("Закрыть"), QStringLiteral("CLOSE")), &QPushButton::clicked, this,
            &QDialog::reject);
    // The map needs district codes and is no map of table rows.
    m_buttons.value(QStringLiteral("KARTA"))->setVisible(m_table.hasMap());

    auto* side = new QVBoxLayout;
    side->addWidget(ranges);
    // The action buttons stack in this order under the ranges, and Close is pushed to the bottom
    // by the stretch.
    for (const char* use : {"RASH1", "RASHDIAP", "BUTTON6", "EXCEL", "KARTA"})
        side->addWidget(m_buttons.value(QString::fromLatin1(use)));
    side->addStretch(1);
    side->addWidget(m_buttons.value(QStringLiteral("CLOSE")));

    auto* head = new QHBoxLayout;
    head->addWidget(year);
    head->addSpacing(20);
    head->addWidget(column, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(m_list, 1);
    body->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(head);
    layout->addLayout(body, 1);
    resize(1060, 680);
}

void ViewRangWindow::refresh()
{
    // Every field is rewritten from the table; `setText` also clears each field's modified flag.
    m_fields.value(QStringLiteral("LOCMIN:2"))->setText(shown(m_table.minimum(), "@n15.3"));
    m_fields.value(QStringLiteral("LOCMAX:2"))->setText(shown(m_table.maximum(), "@n15.3"));
    m_fields.value(QStringLiteral("DI:2"))->setText(shown(m_table.step(), "@n_15.3"));
    for (int i = 1; i <= RangMaxRanges; ++i) {
        m_fields.value(QStringLiteral("D1_%1").arg(i))->setText(shown(m_table.lower(i), "@N_14.2"));
        m_fields.value(QStringLiteral("D2_%1").arg(i))->setText(shown(m_table.upper(i), "@N_14.2"));
    }
    m_regional->setText(shown(m_table.regional(), "@n15.3"));
    {
        // The blocker keeps `valueChanged` from calling `setCount` with the value just read from
        // the table.
        const QSignalBlocker block(m_count);
        m_count->setValue(m_table.count());
    }
    // The list's widths are set anew only when the number of rows changed.
    resetList(m_list);
}

// Bounds typed by hand replace the computed ones; a bound left as shown keeps its exact value.
void ViewRangWindow::takeTypedBounds()
{
    // Each range is written back even when neither field was touched. An untouched field
    // contributes the table's exact value, not the rounded text shown, and a touched field that
    // does not parse also keeps the old bound.
    for (int i = 1; i <= RangMaxRanges; ++i) {
        Decimal low = m_table.lower(i), high = m_table.upper(i);
        const QLineEdit* l = m_fields.value(QStringLiteral("D1_%1").arg(i));
        const QLineEdit* h = m_fields.value(QStringLiteral("D2_%1").arg(i));
        if (l->isModified())
            typed(l, low);
        if (h->isModified())
            typed(h, high);
        m_table.setBounds(i, low, high);
    }
    // The minimum is taken only when it was edited and parses; the read-only maximum never is.
    Decimal min = m_table.minimum();
    const QLineEdit* m = m_fields.value(QStringLiteral("LOCMIN:2"));
    if (m->isModified() && typed(m, min))
        m_table.setMinimum(min);
    // Clearing the flags stops Excel or the map, which do not refresh, from applying the same text
    // again on the next action.
    for (QLineEdit* f : std::as_const(m_fields))
        f->setModified(false);
}

void ViewRangWindow::compute()
{
    // Typed bounds must reach the table before it computes, otherwise `refresh` would overwrite
    // them.
    takeTypedBounds();
    m_table.compute();
    refresh();
}

void ViewRangWindow::assign()
{
    takeTypedBounds();
    // Uses the bounds just taken from the fields, so the rows go into the ranges exactly as typed.
    m_table.assign();
    refresh();
}

void ViewRangWindow::mergeCities()
{
    takeTypedBounds();
    // Same order: typed bounds, the table operation, then a full redisplay.
    m_table.mergeCities();
    refresh();
}

ShowKartaWindow::ShowKartaWindow(const QString& programFolder, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("P1$SCRL"));
    setWindowTitle(QStringLiteral("Карта"));
    auto* layout = new QVBoxLayout(this);
    // Each check box is registered under its use name, so `options` and `check()` can read it.
    layout->addWidget(addCheck(QStringLiteral("таблица со значениями"), QStringLiteral("T1"), false));
    layout->addWidget(addCheck(QStringLiteral("название показателя"), QStringLiteral("T2"), true));
    auto* fontBox = new QGroupBox(QStringLiteral("шрифт"), this);
    fontBox->setObjectName(QStringLiteral("T3"));
    auto* fontRow = new QHBoxLayout(fontBox);
    m_fonts = new QButtonGroup(this);
    for (const auto& [text, value] :
         {std::pair{"мелкий", 1}, std::pair{"средний", 2}, std::pair{"крупный", 3}}) {
        auto* r = new QRadioButton(QString::fromUtf8(text), fontBox);
        r->setChecked(value == 1);
        m_fonts->addButton(r, value);
        fontRow->addWidget(r);
    }
    layout->addWidget(fontBox);
    layout->addWidget(addCheck(QStringLiteral("Легенда"), QStringLiteral("LEG"), true));
    // The colour schemes show their swatches, as the page's legend will.
    auto* schemeRow = new QHBoxLayout;
    m_schemes = new QButtonGroup(this);
    // Four schemes with ids 1 to 4, scheme 1 checked by default. Each icon is built from the
    // legend pictures under `Images/<scheme>/<range>`.
    for (int scheme = 1; scheme <= 4; ++scheme) {
        auto* r = new QRadioButton(this);
        r->setObjectName(QStringLiteral("LEG1_%1").arg(scheme));
        r->setIcon(schemeIcon(programFolder, scheme));
        r->setIconSize(QSize(16 * RangMaxRanges, 16));
        r->setToolTip(QStringLiteral("Цветовая схема %1").arg(scheme));
        r->setChecked(scheme == 1);
        m_schemes->addButton(r, scheme);
        schemeRow->addWidget(r);
    }
    schemeRow->addStretch(1);
    layout->addLayout(schemeRow);
    layout->addWidget(addCheck(QStringLiteral("Показатель по области"), QStringLiteral("SRPOK"), false));
    auto* buttons = new QHBoxLayout;
    m_ok = namedButton(QStringLiteral("&OK"), QStringLiteral("OKBUTTON"), this);
    m_cancel = namedButton(QStringLiteral("&Cancel"), QStringLiteral("CANCELBUTTON"), this);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    // Only this button sets the flag. OK and closing the window both leave it false.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_cancelled = true;
        reject();
    });
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
}

QCheckBox* ShowKartaWindow::addCheck(const QString& text, const QString& useName, bool on)
{
    auto* c = new QCheckBox(text, this);
    c->setObjectName(useName);
    c->setChecked(on);
    m_checks.insert(useName, c);
    return c;
}

KartaOptions ShowKartaWindow::options() const
{
    KartaOptions o;
    o.table = m_checks.value(QStringLiteral("T1"))->isChecked();
    o.title = m_checks.value(QStringLiteral("T2"))->isChecked();
    // `checkedId` returns -1 when nothing is checked; the defaults set in the constructor prevent
    // that.
    o.font = m_fonts->checkedId();
    o.legend = m_checks.value(QStringLiteral("LEG"))->isChecked();
    o.scheme = m_schemes->checkedId();
    o.regional = m_checks.value(QStringLiteral("SRPOK"))->isChecked();
    return o;
}

void ShowKarta(const QString& programFolder, const std::vector<Decimal>& bounds, Decimal regional, int& count,
               const QString& title, const std::vector<RangRow>& rows, QWidget* parent)
{
    ShowKartaWindow window(programFolder, parent);
    platform::execModal(window);
    // Closed with its close box the window still writes the page; only "&Cancel" stops it.
    if (window.cancelled())
        return;
    const KartaOptions options = window.options();
    // The count goes on to `kartaValues` by reference.
    const KartaValues values = kartaValues(bounds, regional, count, title, rows);
    // District names are read from the installation table only when the page includes the value
    // table.
    const std::map<int, QString> names =
        options.table ? districtNames(programFolder) : std::map<int, QString>{};
    // When the page cannot be written, nothing is shown or opened.
    if (!writeKartaPage(programFolder, kartaPage(values, options, names)))
        return;
    platform::message(QStringLiteral("счас запустится explorer"));
    // Opens `index.html` in the program folder through the platform's document opener.
    platform::openDocument(QDir(programFolder).filePath(QStringLiteral("index.html")));
}

} // namespace svod
