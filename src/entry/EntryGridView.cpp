#include "entry/EntryGridView.h"

#include "entry/EntryGridModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpression>

namespace entry {

QValidator::State ValueValidator::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos);
    input.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression full(QStringLiteral("^\\s*-?\\d{0,13}(\\.\\d{0,3})?\\s*$"));
    if (!full.match(input).hasMatch())
        return Invalid;
    const QString t = input.trimmed();
    return t == QLatin1String("-") || t == QLatin1String(".") || t == QLatin1String("-.") ? Intermediate
                                                                                           : Acceptable;
}

QLineEdit* makeValueEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setValidator(new ValueValidator(edit));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return edit;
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

QWidget* EntryGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    QLineEdit* edit = makeValueEdit(parent);
    edit->setFrame(false);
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
    if (!m_editor)
        return false;
    QWidget* editor = m_editor;
    Q_EMIT commitData(editor);
    Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

bool EntryGridDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        int move = 0;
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
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setAlternatingRowColors(false);
    setWordWrap(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setStyleSheet(QStringLiteral("QTableView::item:focus { border: 2px solid #1f5fbf; }"));
}

void EntryGridView::moveRows(int rows, bool reopenEditor)
{
    const QModelIndex at = currentIndex();
    if (!at.isValid())
        return;
    const int row = std::clamp(at.row() + rows, 0, model()->rowCount() - 1);
    const QModelIndex next = model()->index(row, at.column());
    setCurrentIndex(next);
    scrollTo(next);
    if (reopenEditor && row != at.row() && (model()->flags(next) & Qt::ItemIsEditable))
        edit(next);
}

void EntryGridView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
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
    const int nameChars = dataColumns <= 2 ? 55 : dataColumns <= 4 ? 40 : 24;
    setColumnWidth(EntryGridModel::NameColumn, fm.averageCharWidth() * nameChars);
    setColumnWidth(EntryGridModel::PolColumn, fm.averageCharWidth() * (descriptiveColumns >= 3 ? 9 : 3) + pad);
    // "@n_12": twelve digits; a header line may be wider.
    const int digits = fm.horizontalAdvance(QStringLiteral("000000000000")) + pad;
    for (int k = 1; k <= dataColumns; ++k) {
        const int column = EntryGridModel::modelColumnOf(k);
        const QStringList lines = model()->headerData(column, Qt::Horizontal).toString().split(QLatin1Char('\n'));
        int width = digits;
        for (const QString& line : lines)
            width = std::max(width, fm.horizontalAdvance(line) + pad);
        setColumnWidth(column, width);
    }
    horizontalHeader()->setMinimumHeight(2 * fm.height() + 8);
}

} // namespace entry
