#pragma once
// User passwords are kept as a salted PBKDF2-HMAC-SHA256 hash, never in the clear.
// As typed, only the first five characters of a password count, trailing blanks aside.

#include "data/Installation.h"

#include <QString>

namespace dict {

inline constexpr int PasswordLength = 5;

// Gives the user a fresh random salt and the hash of the password.
void setPassword(TovrUser& user, const QString& password);
// True when the password matches the stored hash; a user without a stored hash matches nothing.
bool checkPassword(const TovrUser& user, const QString& password);

} // namespace dict
