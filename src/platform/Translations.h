#pragma once
// Qt's own texts in Russian: the buttons of message boxes, the printer dialog, the context
// menus of text fields. Debian ships them in qt6-translations-l10n.

class QCoreApplication;

namespace platform {

// Loads Qt's Russian translations into the application; false when they are not installed
// (Qt's texts then stay in English, nothing else changes).
bool installQtTranslations(QCoreApplication& app);

} // namespace platform
