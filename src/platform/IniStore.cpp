#include "platform/IniStore.h"

#include "platform/Table.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMutexLocker>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace platform {
namespace {

QString keyOf(const QString& section, const QString& key)
{
    return section + QLatin1Char('/') + key;
}

// A window at least this much of which shows on a screen can be caught and moved.
constexpr int kReachable = 50;

// Keeps a top-level window's rectangle on a screen: left alone when enough of it shows on
// one, else cut to the primary screen's free area and centred there.
QRect onScreen(const QRect& wanted)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* s : screens) {
        const QRect common = s->availableGeometry().intersected(wanted);
        if (common.width() >= kReachable && common.height() >= kReachable)
            return wanted;
    }
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return wanted;
    const QRect area = primary->availableGeometry();
    QRect fitted(QPoint(0, 0), wanted.size().boundedTo(area.size()));
    fitted.moveCenter(area.center());
    return fitted;
}

} // namespace

// Program folders arrive from Windows machines: "KELVARO.INI" is the same file.
IniStore::IniStore(const QString& path)
    : m_settings(std::make_unique<QSettings>(
          resolveCaseInsensitive(QFileInfo(path).path(), QFileInfo(path).fileName()), QSettings::IniFormat))
{
}

IniStore::~IniStore()
{
    m_settings->sync();
}

QString IniStore::path() const
{
    return m_settings->fileName();
}

QVariant IniStore::value(const QString& section, const QString& key, const QVariant& fallback) const
{
    QMutexLocker lock(&m_mutex);
    return m_settings->value(keyOf(section, key), fallback);
}

void IniStore::setValue(const QString& section, const QString& key, const QVariant& value)
{
    QMutexLocker lock(&m_mutex);
    m_settings->setValue(keyOf(section, key), value);
}

std::optional<WindowPlace> IniStore::place(const QString& section) const
{
    QMutexLocker lock(&m_mutex);
    WindowPlace p;
    bool ok[6] = {};
    p.maximized = value(section, QStringLiteral("Maximize"), 0).toInt(&ok[0]) != 0;
    p.minimized = value(section, QStringLiteral("Minimize"), 0).toInt(&ok[1]) != 0;
    p.x = value(section, QStringLiteral("XPos")).toInt(&ok[2]);
    p.y = value(section, QStringLiteral("YPos")).toInt(&ok[3]);
    p.width = value(section, QStringLiteral("Width")).toInt(&ok[4]);
    p.height = value(section, QStringLiteral("Height")).toInt(&ok[5]);
    for (bool b : ok) {
        if (!b)
            return std::nullopt;
    }
    if (p.width <= 0 || p.height <= 0)
        return std::nullopt;
    return p;
}

void IniStore::setPlace(const QString& section, const WindowPlace& p)
{
    QMutexLocker lock(&m_mutex);
    setValue(section, QStringLiteral("Maximize"), int(p.maximized));
    setValue(section, QStringLiteral("Minimize"), int(p.minimized));
    setValue(section, QStringLiteral("XPos"), p.x);
    setValue(section, QStringLiteral("YPos"), p.y);
    setValue(section, QStringLiteral("Width"), p.width);
    setValue(section, QStringLiteral("Height"), p.height);
}

bool IniStore::fetch(const QString& section, QWidget* window) const
{
    const std::optional<WindowPlace> p = place(section);
    if (!p || !window)
        return false;
    const QRect stored(p->x, p->y, p->width, p->height);
    window->setGeometry(window->isWindow() ? onScreen(stored) : stored);
    // A window that opened minimized would look as if it had not opened; only the
    // maximized state is brought back.
    if (p->maximized)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    return true;
}

void IniStore::update(const QString& section, const QWidget* window)
{
    if (!window)
        return;
    WindowPlace p;
    p.maximized = window->isMaximized();
    p.minimized = window->isMinimized();
    QRect r = window->geometry();
    if (p.maximized || p.minimized) {
        // Child windows have no normal geometry: keep the place they had before.
        const std::optional<WindowPlace> before = place(section);
        r = window->isWindow() ? window->normalGeometry()
                               : (before ? QRect(before->x, before->y, before->width, before->height) : r);
    }
    p.x = r.x();
    p.y = r.y();
    p.width = r.width();
    p.height = r.height();
    setPlace(section, p);
}

bool IniStore::sync()
{
    QMutexLocker lock(&m_mutex);
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

} // namespace platform
