#pragma once
// The window "Полный список форм" of `EditFormaVkl`: the forms of the year with their switch;
// a double click turns a switch over, "Сохранить" writes them all.

#include "app/EditFormaVkl.h"

#include <QDialog>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace app {

class EditFormaVklWindow : public QDialog
{
    Q_OBJECT
public:
    EditFormaVklWindow(int year, std::vector<FormaVklLine> lines, platform::Table<dict::forma>& forma,
                       QWidget* parent = nullptr);

    QTableWidget* list() const { return m_list; }     // ?BROWSE:1
    QPushButton* saveButton() const { return m_put; } // ?PUT
    QLabel* yearLabel() const { return m_year; }      // ?GLOBYEAR
    const std::vector<FormaVklLine>& lines() const { return m_lines; }

public Q_SLOTS:
    void toggleRow(int row);
    void save(); // closes the window when everything is written; a failure is shown and it stays

private:
    void fillRow(int row);

    std::vector<FormaVklLine> m_lines;
    platform::Table<dict::forma>& m_forma;
    QTableWidget* m_list;
    QPushButton* m_put;
    QLabel* m_year;
};

} // namespace app
