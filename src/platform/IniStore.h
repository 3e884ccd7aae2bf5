#pragma once
// The INI file beside the program ("kelvaro.INI", "zorv.INI"): window places by section,
// and plain values. A missing or unreadable file is no error: every value then has its
// default and windows open where they would anyway. Values may be read and written from any
// thread; windows are placed on the GUI thread, as all widgets are.

#include <QRecursiveMutex>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class QSettings;
class QWidget;

namespace platform {

// Where a window stood when it closed, as the INI file keeps it in the window's section.
struct WindowPlace
{
    bool maximized = false;
    bool minimized = false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowPlace&) const = default;
};

class IniStore
{
public:
    explicit IniStore(const QString& path); // an existing file of another letter case is used
    ~IniStore();                            // writes out what it holds
    IniStore(const IniStore&) = delete;
    IniStore& operator=(const IniStore&) = delete;

    QString path() const;

    QVariant value(const QString& section, const QString& key, const QVariant& fallback = {}) const;
    void setValue(const QString& section, const QString& key, const QVariant& value);

    // The stored place of a window; none when the section is missing or its values are not
    // a usable place (not numbers, no size).
    std::optional<WindowPlace> place(const QString& section) const;
    void setPlace(const QString& section, const WindowPlace& place);

    // Puts a window where the section says, kept on a screen (an INI file from a machine with
    // another screen layout must not open it out of sight); false when there is nothing stored.
    bool fetch(const QString& section, QWidget* window) const;
    // Stores the window's place: its normal geometry while it is maximized or minimized.
    void update(const QString& section, const QWidget* window);

    // Writes out what it holds; false when the file cannot be written.
    bool sync();

private:
    mutable QRecursiveMutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
};

} // namespace platform
