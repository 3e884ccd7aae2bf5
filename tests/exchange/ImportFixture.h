#pragma once
// Exchange files and report-data files written and read back in compact texts:
//   "1 101 1000 1 10 4 3 1"  district, institution, table, row, then the values.

#include "MaintFixture.h"
#include "data/Exchange.h"
#include "data/Reports.h"
#include "platform/Table.h"

#include <QDir>
#include <QStringList>
#include <vector>

namespace importfixture {

inline dict::Otchet2 record(const QString& text)
{
    const QStringList w = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    dict::Otchet2 r;
    r.CODREG = w[0].toInt();
    r.CODUCH = w[1].toInt();
    r.CODTAB = w[2].toInt();
    r.UNICODSTR = w[3].toInt();
    for (int i = 4; i < w.size(); ++i)
        r.DATA[i - 4] = platform::Decimal::parse(w[i]);
    return r;
}

// Writes an exchange file of these records, in this order.
inline void writeExchange(const QString& path, const QStringList& records)
{
    QDir().mkpath(QFileInfo(path).path());
    platform::Table<dict::Otchet2> t(path);
    t.open();
    platform::Transaction tx(t);
    for (const QString& r : records)
        t.add(record(r));
    tx.commit();
    t.close();
}

inline QString text(const dict::otchet& r)
{
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(r.CODREG)
        .arg(r.CODUCH)
        .arg(r.CODTAB.toPlain())
        .arg(r.UNICODSTR)
        .arg(maintfixture::valuesOf(r))
        .trimmed();
}

// Every record of a report-data file by institution and row.
inline QStringList reports(const QString& path)
{
    platform::Table<dict::otchet> t(path);
    t.setMayCreate(false);
    t.open();
    t.setKey(dict::otchet::KEYCODUCH);
    QStringList all;
    dict::otchet r;
    while (t.next(r))
        all << text(r);
    t.close();
    return all;
}

// The records of one institution.
inline QStringList reportOf(const QString& path, int institution)
{
    QStringList mine;
    for (const QString& r : reports(path))
        if (r.section(QLatin1Char(' '), 1, 1).toInt() == institution)
            mine << r;
    return mine;
}

} // namespace importfixture
