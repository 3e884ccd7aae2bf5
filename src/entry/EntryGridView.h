#pragma once
// The grid of the entry window: a table view that types like a spreadsheet. Typing on a data
// cell replaces its value; Enter and Down store the cell and move to the next row, Up to the
// previous one; F2 edits the cell as it is; a comma typed is taken as the decimal point.
// The descriptive columns stay in place while the values scroll; whatever the keys, the
// clicks, the scroll bar and the window's size do, the current value stays in sight right of
// them, and the bar reaches from the first value to the last.

#include "platform/Decimal.h"

#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QValidator>
#include <vector>

namespace entry {

// Typing a value: at most the digits TypedValue.h allows before and after the point; a comma
// becomes the point.
class ValueValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// A line edit for one value (grid cell or row-window entry).
QLineEdit* makeValueEdit(QWidget* parent);
// The values typed into `edits`, into values[0..]; false at the first one refused by the
// typed-value rule (said, and the focus put on it), with `values` left incomplete.
bool readTypedValues(const std::vector<QLineEdit*>& edits, platform::Decimal* values);
// The caption of a value entry in a row window: long captions wrap at a fixed width, so that
// columns whose captions begin alike still read apart; the whole text is the tooltip.
QLabel* makeCaptionLabel(const QString& caption, QWidget* parent);

// Enter in a window of buttons: presses the button that has the focus and nothing else (the
// grid and the entries use Enter themselves). False for any other key.
bool pressFocusedButton(QWidget* window, QKeyEvent* event);

class EntryGridView;

class EntryGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit EntryGridDelegate(EntryGridView* view);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    // Stores what the open editor holds and closes it; false when none is open.
    bool commitOpenEditor();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    EntryGridView* m_view;
    mutable QWidget* m_editor = nullptr;
};

class EntryGridView : public QTableView
{
    Q_OBJECT
public:
    explicit EntryGridView(QWidget* parent = nullptr);

    // Column mode (`?WWODCOL`): a double click on a data cell opens the editor over it, Enter
    // moves on and the editor opens again on the next row; off, Enter or a double click on a
    // row that is not being edited opens the row window.
    void setColumnMode(bool on);
    bool columnMode() const { return m_columnMode; }
    EntryGridDelegate* entryDelegate() const { return m_delegate; }

    // Moves the current cell `rows` up or down, staying in its column.
    void moveRows(int rows, bool reopenEditor);
    // Column widths that fit the pictures and the headers.
    void fitColumns(int dataColumns, int descriptiveColumns);

    void setModel(QAbstractItemModel* model) override;
    // A value is brought into sight right of the columns that stay in place; a descriptive
    // cell, which is always in sight there, moves the rows alone.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QTableView* frozenView() const { return m_frozen; }

Q_SIGNALS:
    void rowWindowRequested(int row);
    void tablesRequested();
    void rowsRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    // The cursor keys move among the values: the descriptive columns stand beside them.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    void placeFrozen();
    void growNames();
    int frozenWidth() const;
    bool hasValues() const;
    // Whether data column `column` is seen whole right of the columns that stay in place (one
    // wider than that room: from its left edge on).
    bool inSight(int column) const;
    // The scroll value nearest to `value` that brings data column `column` into sight.
    int valueShowing(int column, int value) const;
    void showColumn(int column);
    // After the user scrolled the values: a current value scrolled out of sight moves to the
    // nearest one in sight.
    void followScroll();

    EntryGridDelegate* m_delegate;
    // The row code, mark, name and code columns stay in place while the values scroll, by
    // pixels: whole columns cannot line up with the edge of the columns that stay.
    QTableView* m_frozen = nullptr;
    bool m_columnMode = false;
    // The view itself moves the values (a scroll to a cell, a new size): no user scroll.
    bool m_placing = false;
};

} // namespace entry
