#pragma once
// The frame's toolbar buttons and the child windows that act on them: the frame hands a
// press to the active child window, which does what the button means for it.

#include <QMdiSubWindow>
#include <QString>
#include <QWidget>

namespace zorv {

enum class ToolButton {
    First,       // "Go to the First Page"
    PriorPage,   // "Go to the Prior Page"
    PriorRecord, // "Go to the Prior Record"
    Locate,      // "Locate record"
    NextRecord,  // "Go to the Next Record"
    NextPage,    // "Go to the Next Page"
    Last,        // "Go to the Last Page"
    Select,      // "Select This Record"
    Insert,      // "Insert a New Record"
    Change,      // "Edit This Record"
    Delete,      // "Delete This Record"
    History,     // "Previous value"
    Help,        // "Get Help"
};

class ToolbarTarget
{
public:
    virtual ~ToolbarTarget() = default;
    virtual bool handles(ToolButton button) const = 0;
    virtual void press(ToolButton button) = 0;
};

// Closes a child window: its frame window when it stands in the frame's client area.
inline void closeChild(QWidget* window)
{
    if (auto* host = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        host->close();
    else
        window->close();
}

} // namespace zorv
