#pragma once
// The window of `SelectBoln`: the institutions of a district under the caller's text.

#include "shell/SelectBoln.h"

#include <QDialog>

namespace shell {

class SelectListView;

class SelectBolnWindow : public QDialog
{
    Q_OBJECT
public:
    SelectBolnWindow(const QString& text, const std::vector<BolnEntry>& entries, QWidget* parent = nullptr);
    SelectListView* list() const { return m_list; }
    // The index into the entries of the pick; -1 when the window closed without one.
    int pickedEntry() const { return m_picked; }

private:
    SelectListView* m_list;
    int m_picked = -1;
};

} // namespace shell
