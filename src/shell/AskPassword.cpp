/*
 * Two checks behind AskPassword, needing no window: whether a year is still open for editing, and
 * whether typed text equals the subject code.
 */
#include "shell/AskPassword.h"

namespace shell {

bool yearIsOpen(int year, const QDate& today)
{
    if (year >= today.year())
        return true;
    // Example for 2023: a today in January 2024 keeps it open, and February 2024 closes it.
    return today.month() == 1 && today.year() == year + 1;
}

bool passwordMatches(const QString& typed, int kodUser)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return kodUser == 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    return ok && value == kodUser;
}

} // namespace shell
