/*
 * Builds the parts that the control list and result windows share: the five-level choice, the side
 * column of year, level and buttons, the mark display and the result window layout. pickLevelUnit
 * turns the chosen level into a district and institution by asking the user through the shell
 * selection dialogs. Buttons come from windowButton with an object name that the windows later
 * find them by.
 */
#include "controls/CheckContrWindows.h"

#include "controls/ListWidgets.h"
#include "shell/SelectBoln.h"
#include "shell/SelectList.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace controls {

LevelGroup::LevelGroup(QWidget* parent) : QGroupBox(parent)
{
    setObjectName(QStringLiteral("?OPTION1"));
    auto* layout = new QVBoxLayout(this);
    // Levels 1 to 5 follow this order; the group starts on level 2.
    const char* texts[] = {"ВЫБОР   ЛПУ", "Разрез ЛПУ", "РАЙОН", "Разрез  районы", "СВОД"};
    for (int i = 0; i < 5; ++i) {
        m_radios[i] = new QRadioButton(QString::fromUtf8(texts[i]), this);
        m_radios[i]->setObjectName(QStringLiteral("?OPTION1:RADIO%1").arg(i + 1));
        layout->addWidget(m_radios[i]);
    }
    setLevel(2);
}

int LevelGroup::level() const
{
    for (int i = 0; i < 5; ++i)
        if (m_radios[i]->isChecked())
            return i + 1;
    // With no radio checked the level falls back to 2, the starting level.
    return 2;
}

void LevelGroup::setLevel(int level)
{
    if (level >= 1 && level <= 5)
        m_radios[level - 1]->setChecked(true);
}

QRadioButton* LevelGroup::radio(int level) const
{
    return level >= 1 && level <= 5 ? m_radios[level - 1] : nullptr;
}

std::optional<LevelUnit> pickLevelUnit(const dict::Settings& settings, int year, int level)
{
    LevelUnit unit;
    // Only levels 1 and 3 ask: level 3 for a district, level 1 for a district and then an
    // institution in it; other levels return an empty unit at once. A cancelled pick or code 0
    // beeps and returns nothing, which run() takes as a stop.
    if (level != 1 && level != 3)
        return unit;
    const shell::Pick district = shell::SelectList(settings, year, shell::ListType::Districts);
    if (!district.picked || district.code == 0) {
        QApplication::beep();
        return std::nullopt;
    }
    unit.district = district.code;
    unit.districtName = district.name;
    if (level == 3)
        return unit;
    shell::BolnQuery query;
    query.district = district.code;
    const shell::Pick institution = shell::SelectBoln(settings, query, district.name);
    if (!institution.picked || institution.code == 0) {
        QApplication::beep();
        return std::nullopt;
    }
    unit.institution = institution.code;
    unit.institutionName = institution.name;
    return unit;
}

void showListMark(QTableWidget* list, int row, bool marked, int markColumn)
{
    // A mark column below 0, as in the old rule set, skips the V text; the row highlight from
    // batch::showMarked is set either way.
    if (markColumn >= 0)
        if (QTableWidgetItem* item = list->item(row, markColumn))
            item->setText(marked ? QStringLiteral("V") : QString());
    batch::showMarked(list, row, marked);
}

QPushButton* windowButton(QWidget* parent, const QString& text, const QString& useName)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(useName);
    // With auto-default off, Enter in a field such as the form or search entry does not also click
    // a button of the dialog.
    b->setAutoDefault(false);
    return b;
}

ListSide::ListSide(QDialog* window, int year, LevelGroup* levels)
    : layout(new QVBoxLayout),
      markAll(windowButton(window, QStringLiteral("Отметить все"), QStringLiteral("?ALLES"))),
      clearMarks(windowButton(window, QStringLiteral("Cброс отметки"), QStringLiteral("?SBROS"))),
      run(windowButton(window, QStringLiteral("Контроль"), QStringLiteral("?OK"))),
      exit(windowButton(window, QStringLiteral("Выход"), QStringLiteral("?CANCEL")))
{
    // The layout has no parent until the window adds it to its own; exit rejects the dialog.
    QObject::connect(exit, &QPushButton::clicked, window, &QDialog::reject);
    QLabel* shown = batch::valueLabel(window, QString::number(year));
    shown->setObjectName(QStringLiteral("?GLOBYEAR"));
    auto* yearRow = new QHBoxLayout;
    yearRow->addWidget(new QLabel(QStringLiteral("Год:"), window));
    yearRow->addWidget(shown);
    yearRow->addStretch();
    layout->addLayout(yearRow);
    layout->addWidget(levels);
    layout->addWidget(markAll);
    layout->addWidget(clearMarks);
}

void ListSide::finish()
{
    // Called after any extra rows, so the stretch pushes run and exit to the bottom of the column.
    layout->addStretch();
    layout->addWidget(run);
    layout->addWidget(exit);
}

QLabel* addDetail(QGridLayout* details, QWidget* parent, const QString& useName, const QString& caption)
{
    QLabel* value = batch::valueLabel(parent);
    value->setObjectName(useName);
    value->setWordWrap(true);
    // Each call appends the caption and value as the next grid row; column 1 takes the spare
    // width.
    const int line = details->rowCount();
    details->addWidget(new QLabel(caption, parent), line, 0, Qt::AlignTop);
    details->addWidget(value, line, 1);
    details->setColumnStretch(1, 1);
    return value;
}

void layOutResultWindow(QDialog* window, QTableWidget* list, QGridLayout* details, QPushButton* action)
{
    QPushButton* close = windowButton(window, QStringLiteral("Выход"), QStringLiteral("?CLOSE"));
    QObject::connect(close, &QPushButton::clicked, window, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(action);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(list, 1);
    layout->addLayout(details);
    layout->addLayout(buttons);
    // Selecting row 0 fires currentCellChanged, so the details of the first row show at once.
    if (list->rowCount() > 0)
        list->setCurrentCell(0, 0);
    // The last column (the formula with values) as wide as its longest text, and the window as
    // wide as the columns need, within the window it opens over.
    list->resizeColumnToContents(list->columnCount() - 1);
    // Adds both frames, the row header, a scroll bar and 40 pixels to the sum of the columns;
    // frame 1, header 30, scroll bar 16 and columns of 1400 give 1488, while any sum under 1250 is
    // raised to 1250.
    int width = 2 * list->frameWidth() + list->verticalHeader()->sizeHint().width() +
                list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 40;
    for (int c = 0; c < list->columnCount(); ++c)
        width += list->columnWidth(c);
    batch::resizeWithin(window, {std::max(1250, width), 640});
}

} // namespace controls
