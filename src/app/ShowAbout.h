#pragma once
// The about window: the version notes of the program and the support contacts of the
// installation. It stands beside the frame; several may be open at once.

#include <QString>
#include <QStringList>

class QWidget;

inline constexpr int AboutNoteLength = 250;

// The three version notes, newest first, each at most 250 characters.
QStringList aboutNotes();
// The support contacts, one a line.
QStringList aboutContacts();

// Opens the about window (deleted when it closes) and returns it at once.
QWidget* ShowAbout(QWidget* parent = nullptr);
