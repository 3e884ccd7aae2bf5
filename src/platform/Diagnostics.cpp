/*
 * Keeps distinct messages in a vector in order of first appearance, with a hash from text to
 * position, so a repeat only raises its count. Every member locks the same mutex. lines turns the
 * collection into box lines, and showDiagnostics shows them in one message.
 */
#include "platform/Diagnostics.h"

#include <QMutexLocker>

#include <algorithm>

namespace platform {

// A limit below 1 is raised to 1, so the first text is always kept.
Diagnostics::Diagnostics(int limit) : m_limit(std::max(limit, 1)) {}

void Diagnostics::add(const QString& text)
{
    QMutexLocker lock(&m_mutex);
    const auto found = m_index.constFind(text);
    // A text already kept is counted even after the limit is reached; only new texts go to
    // m_omitted.
    if (found != m_index.constEnd()) {
        ++m_items[size_t(*found)].count;
        return;
    }
    if (int(m_items.size()) >= m_limit) {
        ++m_omitted;
        return;
    }
    m_index.insert(text, int(m_items.size()));
    m_items.push_back(Item{text, 1});
}

int Diagnostics::size() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_items.size());
}

QStringList Diagnostics::texts() const
{
    QMutexLocker lock(&m_mutex);
    QStringList list;
    list.reserve(qsizetype(m_items.size()));
    for (const Item& item : m_items)
        list << item.text;
    return list;
}

std::vector<Diagnostics::Item> Diagnostics::items() const
{
    QMutexLocker lock(&m_mutex);
    return m_items;
}

int Diagnostics::omitted() const
{
    QMutexLocker lock(&m_mutex);
    return m_omitted;
}

void Diagnostics::clear()
{
    QMutexLocker lock(&m_mutex);
    m_items.clear();
    m_index.clear();
    m_omitted = 0;
}

QStringList Diagnostics::lines(int maxLines) const
{
    QMutexLocker lock(&m_mutex);
    const int total = int(m_items.size());
    const int shown = maxLines < 0 ? total : std::min(total, maxLines);
    QStringList list;
    int left = m_omitted;
    for (int i = 0; i < total; ++i) {
        const Item& item = m_items[size_t(i)];
        // Texts past maxLines add all their repeats to the left-out count. With 50 texts seen once
        // each, nothing omitted and maxLines 40, the last line says 10.
        if (i >= shown) {
            left += item.count;
            continue;
        }
        list << (item.count > 1 ? QStringLiteral("%1 (повторений: %2)").arg(item.text).arg(item.count)
                                : item.text);
    }
    if (left > 0)
        list << QStringLiteral("Не показано сообщений: %1").arg(left);
    return list;
}

void showDiagnostics(const Diagnostics& diagnostics, const QString& caption, Icon icon, int maxLines)
{
    const QStringList lines = diagnostics.lines(maxLines);
    if (!lines.isEmpty())
        message(lines.join(QLatin1Char('|')), caption, icon);
}

} // namespace platform
