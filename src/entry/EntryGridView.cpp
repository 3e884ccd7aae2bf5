/*
 * Provides the entry grid view, its cell editors and small helpers for value fields. The view lays
 * a second table (m_frozen) over its left edge that shows only the fixed columns; both share the
 * model and the selection model, and their vertical scrolling is linked. The horizontal scroll is
 * reworked so that values scroll under that overlay and stay visible right of it. m_placing marks
 * scrolls the view makes itself, so followScroll only reacts to the user's scrolls, moving the
 * current cell to the nearest value still in sight. The delegate turns Enter and the arrow keys in
 * an open editor into row moves.
 */
#include "entry/EntryGridView.h"

#include "entry/EntryGridModel.h"
#include "entry/TypedValue.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScrollBar>

namespace entry {

QValidator::State ValueValidator::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos);
    // Commas are turned into dots before matching, so typing "1,5" leaves "1.5" in the field.
    input.replace(QLatin1Char(','), QLatin1Char('.'));
    // The pattern allows an optional minus, up to TypedWholeDigits whole digits, an optional dot
    // with up to TypedPlaces places, and spaces around them. Any other text is Invalid and the
    // keystroke is refused.
    static const QRegularExpression full(
        QStringLiteral("^\\s*-?\\d{0,%1}(\\.\\d{0,%2})?\\s*$").arg(TypedWholeDigits).arg(TypedPlaces));
    if (!full.match(input).hasMatch())
        return Invalid;
    const QString t = input.trimmed();
    // A lone "-", "." or "-." is Intermediate so that typing can go on. Empty input also matches
    // the pattern and is Acceptable.
    return t == QLatin1String("-") || t == QLatin1String(".") || t == QLatin1String("-.") ? Intermediate
                                                                                          : Acceptable;
}

QLineEdit* makeValueEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    // The validator has the edit as its parent, so it goes away with the edit.
    edit->setValidator(new ValueValidator(edit));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return edit;
}

// The values array must hold at least edits.size() entries. At the first refused text, the values
// before it are already written, that edit gets focus with its text selected, and false is
// returned.
bool readTypedValues(const std::vector<QLineEdit*>& edits, platform::Decimal* values)
{
    for (size_t k = 0; k < edits.size(); ++k) {
        const std::optional<platform::Decimal> d = parseTypedValue(edits[k]->text());
        if (!d) {
            showRefusedValue(edits[k]->text());
            edits[k]->setFocus();
            edits[k]->selectAll();
            return false;
        }
        values[k] = *d;
    }
    return true;
}

QLabel* makeCaptionLabel(const QString& caption, QWidget* parent)
{
    auto* label = new QLabel(caption.trimmed(), parent);
    label->setToolTip(caption.trimmed());
    label->setWordWrap(true);
    // A fixed width: a wrapping label given a range is laid out at one width and drawn at
    // another, which cuts its last words.
    label->setFixedWidth(label->fontMetrics().averageCharWidth() * 42);
    return label;
}

bool pressFocusedButton(QWidget* window, QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    if (auto* b = qobject_cast<QPushButton*>(window->focusWidget()); b && b->isEnabled())
        b->click();
    event->accept();
    return true;
}

EntryGridDelegate::EntryGridDelegate(EntryGridView* view) : QStyledItemDelegate(view), m_view(view) {}

QWidget* EntryGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex&) const
{
    QLineEdit* edit = makeValueEdit(parent);
    edit->setFrame(false);
    // m_editor follows the newest editor. The destroyed hook clears it only if it still points at
    // that edit, so deleting an older editor does not forget a newer one.
    m_editor = edit;
    connect(edit, &QObject::destroyed, this, [this, edit] {
        if (m_editor == edit)
            m_editor = nullptr;
    });
    return edit;
}

void EntryGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setText(index.data(Qt::EditRole).toString());
}

bool EntryGridDelegate::commitOpenEditor()
{
    // Returns false when no editor is open, so callers can tell whether anything was committed.
    if (!m_editor)
        return false;
    QWidget* editor = m_editor;
    // The commit is sent before closeEditor so that the text reaches setData while the editor
    // still exists.
    Q_EMIT commitData(editor);
    Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

bool EntryGridDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        int move = 0;
        // Return, Enter and Down move one row down, and Up moves one row up. The edit is committed
        // first, and the key is swallowed so that the editor never handles it.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Down)
            move = 1;
        else if (key->key() == Qt::Key_Up)
            move = -1;
        if (move != 0) {
            commitOpenEditor();
            m_view->moveRows(move, m_view->columnMode());
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

EntryGridView::EntryGridView(QWidget* parent) : QTableView(parent), m_delegate(new EntryGridDelegate(this))
{
    setItemDelegate(m_delegate);
    // This sets the starting edit triggers for row mode.
    setColumnMode(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setAlternatingRowColors(false);
    setWordWrap(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setStyleSheet(QStringLiteral("QTableView::item:focus { border: 2px solid #1f5fbf; }"));
    connect(horizontalScrollBar(), &QAbstractSlider::valueChanged, this, &EntryGridView::followScroll);
}

void EntryGridView::setColumnMode(bool on)
{
    m_columnMode = on;
    // Typing or the edit key starts editing in both modes; a double click also starts it, but only
    // in column mode.
    const EditTriggers keys = QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed;
    setEditTriggers(on ? keys | QAbstractItemView::DoubleClicked : keys);
}

void EntryGridView::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    // The overlay is built once. Later calls only attach it to the new model and selection model.
    if (!m_frozen) {
        m_frozen = new QTableView(this);
        m_frozen->setFocusPolicy(Qt::NoFocus);
        m_frozen->verticalHeader()->hide();
        m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_frozen->setWordWrap(false);
        m_frozen->setStyleSheet(
            QStringLiteral("QTableView { border: none; border-right: 2px solid #8a8a8a; }"));
        // The viewport is stacked under the overlay so the overlay is drawn on top of the scrolled
        // values.
        viewport()->stackUnder(m_frozen);
        // The two bars are linked both ways. QAbstractSlider::setValue emits nothing for an
        // unchanged value, so the link does not loop.
        connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(),
                &QAbstractSlider::setValue);
        // When the user resizes a fixed column in the main view, the overlay copies the width and
        // is placed again.
        connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
            if (section < EntryGridModel::FirstDataColumn) {
                m_frozen->setColumnWidth(section, size);
                placeFrozen();
            }
        });
        // A column widened by the user over the names widens its twin, so the values move along.
        connect(m_frozen->horizontalHeader(), &QHeaderView::sectionResized, this,
                [this](int section, int, int size) {
                    if (section < EntryGridModel::FirstDataColumn)
                        setColumnWidth(section, size);
                });
        // The columns that stay never scroll themselves, whatever cell of theirs is clicked.
        QScrollBar* still = m_frozen->horizontalScrollBar();
        // The overlay's bar is pushed back to 0 whenever it moves.
        connect(still, &QAbstractSlider::valueChanged, still, [still] { still->setValue(0); });
        // A double click on the overlay is passed on as the view's own doubleClicked.
        connect(m_frozen, &QAbstractItemView::doubleClicked, this, &QAbstractItemView::doubleClicked);
    }
    m_frozen->setModel(model);
    // Sharing the selection model keeps the current cell the same in both tables.
    m_frozen->setSelectionModel(selectionModel());
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        // After each reset, the overlay hides every value column. With FirstDataColumn 4 and 10
        // columns, columns 4 to 9 are hidden.
        for (int c = 0; c < this->model()->columnCount(); ++c)
            m_frozen->setColumnHidden(c, c >= EntryGridModel::FirstDataColumn);
        placeFrozen();
    });
    m_frozen->show();
}

int EntryGridView::frozenWidth() const
{
    int w = 0;
    // Sums the main view's widths of columns 0 to 3, or of fewer columns when the model has fewer.
    for (int c = 0; c < EntryGridModel::FirstDataColumn && model() && c < model()->columnCount(); ++c)
        w += columnWidth(c);
    return w;
}

void EntryGridView::placeFrozen()
{
    if (!m_frozen)
        return;
    m_frozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    m_frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    for (int c = 0; c < EntryGridModel::FirstDataColumn && model() && c < model()->columnCount(); ++c)
        m_frozen->setColumnWidth(c, columnWidth(c));
    // The overlay sits just right of the vertical header, inside the frame. It is tall enough to
    // cover both the header and the viewport.
    m_frozen->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), frozenWidth(),
                          viewport()->height() + horizontalHeader()->height());
}

void EntryGridView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    growNames();
    placeFrozen();
}

void EntryGridView::updateGeometries()
{
    {
        // m_placing is true only inside this block and is restored when the block ends, so the bar
        // changes made here are ignored by followScroll.
        const QScopedValueRollback placing(m_placing, true);
        QTableView::updateGeometries();
        QScrollBar* bar = horizontalScrollBar();
        // The bar ends where the last value is in sight (a value wider than the room right of
        // the columns that stay begins at their edge there); a page is that room.
        if (hasValues())
            bar->setMaximum(std::max(0, valueShowing(model()->columnCount() - 1, bar->maximum())));
        // A page is the room right of the overlay, and never less than 1.
        bar->setPageStep(std::max(1, viewport()->width() - frozenWidth()));
    }
    // After the layout changes, the current value column is brought back into sight.
    if (currentIndex().isValid())
        showColumn(currentIndex().column());
}

bool EntryGridView::hasValues() const
{
    // True only when the model has at least one value column.
    return model() && model()->columnCount() > EntryGridModel::FirstDataColumn;
}

QModelIndex EntryGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex at = QTableView::moveCursor(action, modifiers);
    // Moves that land on a value column, or on no cell, pass through unchanged.
    if (!at.isValid() || !hasValues() || at.column() >= EntryGridModel::FirstDataColumn)
        return at;
    if (action == MovePrevious) {
        // Back over the start of a row: the last value of the row before it.
        const int row = currentIndex().row() > 0 ? currentIndex().row() - 1 : model()->rowCount() - 1;
        return model()->index(row, model()->columnCount() - 1);
    }
    const bool horizontal = action == MoveLeft || action == MoveRight || action == MoveHome ||
                            action == MoveEnd || action == MoveNext;
    // Other sideways moves into a fixed column land on the same row's first value. Up and down
    // moves are kept as Qt gives them.
    return horizontal ? model()->index(at.row(), EntryGridModel::FirstDataColumn) : at;
}

bool EntryGridView::inSight(int column) const
{
    const int left = columnViewportPosition(column);
    // A column counts as in sight when it starts at or right of the overlay and either ends inside
    // the viewport or starts exactly at the overlay's edge. This lets a column wider than the room
    // count when it is aligned left.
    return left >= frozenWidth() &&
           (left + columnWidth(column) <= viewport()->width() || left == frozenWidth());
}

int EntryGridView::valueShowing(int column, int value) const
{
    // In the values' own coordinates: the room right of the columns that stay is
    // [value + frozen, value + viewport width).
    const int frozen = frozenWidth();
    // left is the scroll value that puts the column's start at the overlay edge, and right is the
    // value that puts its end at the viewport's right edge. For example, with frozen 300, viewport
    // 800, position 900 and width 100: left is 600 and right is 200. From value 0 the result is
    // min(600, 200) = 200, and from 700 it is 600.
    const int left = horizontalHeader()->sectionPosition(column) - frozen;
    const int right = left + columnWidth(column) - (viewport()->width() - frozen);
    if (left < value)
        return left;
    if (right > value)
        return std::min(left, right);
    return value;
}

void EntryGridView::showColumn(int column)
{
    // Fixed columns and out-of-range columns are ignored, because the overlay already shows the
    // fixed ones.
    if (column < EntryGridModel::FirstDataColumn || column >= model()->columnCount())
        return;
    const QScopedValueRollback placing(m_placing, true);
    QScrollBar* bar = horizontalScrollBar();
    bar->setValue(valueShowing(column, bar->value()));
}

void EntryGridView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    QScrollBar* bar = horizontalScrollBar();
    // The horizontal value is saved and restored around Qt's scroll, so only the vertical part of
    // that scroll is kept.
    const int columns = bar->value();
    {
        // Qt's own scroll places the rows; it would put a value at the viewport's left edge,
        // under the columns that stay.
        const QScopedValueRollback placing(m_placing, true);
        QTableView::scrollTo(index, hint);
        bar->setValue(columns);
    }
    showColumn(index.column());
}

void EntryGridView::followScroll()
{
    const QModelIndex at = currentIndex();
    // Nothing happens for the view's own scrolls, for no current cell, for a current cell in a
    // fixed column, or when the current value is still in sight.
    if (m_placing || !at.isValid() || at.column() < EntryGridModel::FirstDataColumn || inSight(at.column()))
        return;
    int nearest = -1;
    // Picks the in-sight value column closest to the current one. With the strict "<", a tie keeps
    // the column found first, which is the left one.
    for (int c = EntryGridModel::FirstDataColumn; c < model()->columnCount(); ++c)
        if (inSight(c) && (nearest < 0 || std::abs(c - at.column()) < std::abs(nearest - at.column())))
            nearest = c;
    if (nearest < 0) // a room narrower than any value: the one at its left edge
        nearest = std::max(int(EntryGridModel::FirstDataColumn), columnAt(frozenWidth()));
    setCurrentIndex(model()->index(at.row(), nearest));
}

void EntryGridView::moveRows(int rows, bool reopenEditor)
{
    const QModelIndex at = currentIndex();
    if (!at.isValid())
        return;
    // The row is clamped, so Down on the last row stays on that row.
    const int row = std::clamp(at.row() + rows, 0, model()->rowCount() - 1);
    const QModelIndex next = model()->index(row, at.column());
    setCurrentIndex(next);
    scrollTo(next);
    // The editor is reopened only when the row really changed and the new cell is editable.
    if (reopenEditor && row != at.row() && (model()->flags(next) & Qt::ItemIsEditable))
        edit(next);
}

void EntryGridView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // In column mode Enter only moves down, without opening an editor. Otherwise it asks for
        // the row window of the current row.
        if (m_columnMode)
            moveRows(1, false);
        else if (currentIndex().isValid())
            Q_EMIT rowWindowRequested(currentIndex().row());
        event->accept();
        return;
    case Qt::Key_F4:
        Q_EMIT tablesRequested();
        event->accept();
        return;
    case Qt::Key_F5:
        Q_EMIT rowsRequested();
        event->accept();
        return;
    case Qt::Key_Delete:
        // Delete sends an empty text through setData, the same path an editor commit takes. On a
        // fixed column it falls through to Qt's handling.
        if (currentIndex().isValid() && (model()->flags(currentIndex()) & Qt::ItemIsEditable)) {
            model()->setData(currentIndex(), QString());
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QTableView::keyPressEvent(event);
}

void EntryGridView::fitColumns(int dataColumns, int descriptiveColumns)
{
    const QFontMetrics fm = fontMetrics();
    const int pad = 14;
    setColumnWidth(EntryGridModel::CodeColumn, fm.horizontalAdvance(QStringLiteral("Nстроки")) + pad);
    setColumnWidth(EntryGridModel::ErrorColumn, fm.horizontalAdvance(QStringLiteral("Ош.")) + pad);
    // The name column gets 55 characters for up to two data columns, 40 for three or four, and 24
    // for more.
    const int nameChars = dataColumns <= 2 ? 55 : dataColumns <= 4 ? 40 : 24;
    setColumnWidth(EntryGridModel::NameColumn, fm.averageCharWidth() * nameChars);
    // This column gets 13 characters when there are at least three descriptive columns, and 3
    // otherwise.
    setColumnWidth(EntryGridModel::PolColumn,
                   fm.averageCharWidth() * (descriptiveColumns >= 3 ? 13 : 3) + pad);
    // "@n_12": twelve digits; a header line may be wider.
    const int digits = fm.horizontalAdvance(QStringLiteral("000000000000")) + pad;
    for (int k = 1; k <= dataColumns; ++k) {
        const int column = EntryGridModel::modelColumnOf(k);
        const QStringList lines =
            model()->headerData(column, Qt::Horizontal).toString().split(QLatin1Char('\n'));
        // Each value column is as wide as twelve zeros or its widest header line, whichever is
        // wider, plus padding.
        int width = digits;
        for (const QString& line : lines)
            width = std::max(width, fm.horizontalAdvance(line) + pad);
        setColumnWidth(column, width);
    }
    horizontalHeader()->setMinimumHeight(2 * fm.height() + 8);
    // However small its window, the grid shows a few rows.
    setMinimumHeight(horizontalHeader()->minimumHeight() + 5 * verticalHeader()->defaultSectionSize() +
                     horizontalScrollBar()->sizeHint().height() + 2 * frameWidth());
    // growNames runs before placeFrozen so the overlay copies the final name width.
    growNames();
    placeFrozen();
}

// Room left over in the view goes to the row names.
void EntryGridView::growNames()
{
    if (!model())
        return;
    int used = 0;
    for (int c = 0; c < model()->columnCount(); ++c)
        used += columnWidth(c);
    // Only positive spare room is added, so the name column grows here but never shrinks. For
    // example, a viewport of 1000 with columns totalling 900 widens the names by 100.
    const int spare = viewport()->width() - used;
    if (spare > 0)
        setColumnWidth(EntryGridModel::NameColumn, columnWidth(EntryGridModel::NameColumn) + spare);
}

} // namespace entry
