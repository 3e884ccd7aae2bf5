#pragma once
// Messages raised inside loops over records: collected instead of one box per record, and
// shown once when the run is over. Safe to fill from a worker thread.
//
// A text that comes again is counted, not kept twice; the order is that of first
// appearance. At most `limit` distinct texts are kept, so a run over many records never
// grows without bound; what comes after that is only counted.

#include "platform/Messages.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <vector>

namespace platform {

class Diagnostics
{
public:
    struct Item
    {
        QString text;
        int count = 0;
    };

    explicit Diagnostics(int limit = 1000);

    void add(const QString& text);
    int size() const; // distinct texts kept
    bool isEmpty() const { return size() == 0; }
    QStringList texts() const; // distinct texts kept, in order of first appearance
    std::vector<Item> items() const;
    int omitted() const; // additions left out once the limit was reached
    void clear();

    // One line per text ("(повторений: N)" after a repeated one), and a last line saying how
    // many were left out, when any; at most `maxLines` texts.
    QStringList lines(int maxLines = -1) const;

private:
    mutable QMutex m_mutex;
    int m_limit;
    std::vector<Item> m_items;
    QHash<QString, int> m_index; // text -> position in m_items
    int m_omitted = 0;
};

// Shows the collected texts in one box (nothing when there are none). A box holds at most
// `maxLines` of them; the rest are counted in its last line.
void showDiagnostics(const Diagnostics& diagnostics, const QString& caption = {}, Icon icon = Icon::Warning,
                     int maxLines = 40);

} // namespace platform
