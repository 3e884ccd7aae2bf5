#pragma once
// The past-year password. Reports of a closed year are entered and corrected only by one who
// types the installation's own subject code; the caller passes the year it works on (its
// clamped copy), never a value read elsewhere, so the check and the work agree on the year.
// The code is no secret (it is on every report of the installation): the password guards
// against a correction made by a slip, not against an intruder.

#include "data/Settings.h"

#include <QDate>
#include <QString>

class QWidget;

namespace shell {

// A year is open for editing when it is not earlier than today's year, and in January of the
// year after it (the yearly reports are finished then).
bool yearIsOpen(int year, const QDate& today);

// The typed text read as a number against the subject code. Blanks around it do not count;
// an empty entry reads as 0, anything that is not plain digits matches nothing.
bool passwordMatches(const QString& typed, int kodUser);

// 1 when editing `year` is allowed, 0 when not. A closed year asks for the password in the
// window "Пароль"; a wrong one is told with "Пароль не верен".
int AskPassword(const dict::Settings& settings, int year, const QDate& today = QDate::currentDate(),
                QWidget* parent = nullptr);

} // namespace shell
