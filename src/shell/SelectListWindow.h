#pragma once
// The windows of `SelectList`: the list window (districts, kinds) and the forms window with
// the tables of the highlighted form.

#include "shell/SelectList.h"

#include <QDialog>
#include <functional>

class QLabel;

namespace shell {
class SelectListView;

// A district or kind list: "id", "код", "наименование".
class SelectListWindow : public QDialog
{
    Q_OBJECT
public:
    SelectListWindow(const QString& title, int year, const std::vector<ListEntry>& entries,
                     QWidget* parent = nullptr);
    SelectListView* list() const { return m_list; }
    // The index into the entries of the pick; -1 when the window closed without one.
    int pickedEntry() const { return m_picked; }

private:
    SelectListView* m_list;
    int m_picked = -1;
};

// The forms of a year, and below them the tables of the highlighted form, read anew
// whenever the highlight moves.
class SelectFormWindow : public QDialog
{
    Q_OBJECT
public:
    using TablesOf = std::function<std::vector<FormTableEntry>(int form)>;
    SelectFormWindow(int year, const std::vector<ListEntry>& forms, TablesOf tablesOf,
                     QWidget* parent = nullptr);
    SelectListView* forms() const { return m_forms; }
    SelectListView* tables() const { return m_tables; }
    int pickedEntry() const { return m_picked; }

private:
    void showTablesOf(int entry);

    std::vector<ListEntry> m_entries;
    TablesOf m_tablesOf;
    SelectListView* m_forms;
    SelectListView* m_tables;
    int m_picked = -1;
};

} // namespace shell
