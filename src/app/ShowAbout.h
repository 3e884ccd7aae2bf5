#pragma once
// The about window: the version notes of the program and the support contacts of the
// installation. It stands beside the frame, in its MDI area; several may be open at once.

#include <QString>
#include <QStringList>

class QWidget;

namespace app {

inline constexpr int AboutNoteLength = 250;

// The three version notes, newest first, each at most 250 characters.
QStringList aboutNotes();
// The support contacts, one a line.
QStringList aboutContacts();

// Makes the about window (deleted when it closes) and returns it, for the frame to show beside
// itself.
QWidget* ShowAbout(QWidget* parent = nullptr);

} // namespace app
