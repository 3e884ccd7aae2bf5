#pragma once
// How the inter-table row and inter-form controls read their files: rule lists, form
// descriptions, report data and the installation tables are only read, so a file is opened
// without ever being made; a file that is not there (a report-data file no institution has
// written yet, the folder of a year that was never installed) counts as empty.

#include "data/Installation.h"
#include "data/Reports.h"
#include "platform/Decimal.h"
#include "platform/FieldText.h"
#include "platform/Table.h"
#include "shell/SelectListTables.h"

#include <QHash>
#include <QString>
#include <functional>
#include <vector>

namespace controls {

// Whether the folder of the table's file is there: a year that was never installed has none,
// and its files hold nothing, as a report-data file that nobody wrote yet.
bool folderIsThere(const platform::TableBase& table);

// What a missing file means to a reader: nothing stored yet (report data, descriptions), or an
// error (a rule file: an empty list would read as "no rules").
enum class Missing { Empty, Error };

// Every record of the file in file order (key -1) or in the order of a key; none when the file
// is not there, or FileError(FileNotFound or PathNotFound) with Missing::Error.
template <class R> std::vector<R> readAll(const QString& path, int key = -1, Missing missing = Missing::Empty)
{
    platform::Table<R> table(path);
    std::vector<R> all;
    const auto read = [&] {
        platform::Snapshot one(table);
        all = shell::scanAll(table, key);
    };
    if (missing == Missing::Error) {
        platform::Opened open(table, platform::Access::Read);
        read();
    } else if (folderIsThere(table)) {
        if (platform::Opened open(table, platform::Access::ReadIfPresent); open)
            read();
    }
    return all;
}

// The records from the buffer's key values on, in the order of `key`, while `match` holds;
// none when the file is not there.
template <class R, class Match>
std::vector<R> readFrom(const QString& path, int key, const R& from, Match match)
{
    platform::Table<R> table(path);
    std::vector<R> records;
    if (!folderIsThere(table))
        return records;
    platform::Opened open(table, platform::Access::ReadIfPresent);
    if (!open)
        return records;
    table.setKeyFrom(key, from);
    R rec;
    while (table.next(rec) && match(rec))
        records.push_back(rec);
    return records;
}

// Which records of a report-data file a reader wants.
struct ReportRange
{
    enum By { All, Institution, District, Row, InstitutionRow };
    By by = All;
    int value = 0; // the institution, district or row id
    int row = 0;   // InstitutionRow: the row of the institution `value`
};

// Hands every record of the range to `take`, in the order of the key the range uses (file
// order for All). A file that is not there hands nothing.
void readReportRecords(const QString& path, const ReportRange& range,
                       const std::function<void(const dict::otchet&)>& take);

// The names the results show: districts and institutions of the program folder, and the
// tables and rows of the forms of a year.
struct InstallationNames
{
    QHash<int, QString> districts; // REG:NAME without trailing blanks, by district code
    struct Institution
    {
        int district = 0;
        QString name;
    };
    QHash<int, Institution> institutions;
    std::vector<int> districtCodes; // every entry of `region1`, in code order

    static InstallationNames read(const QString& programFolder);
    QString districtName(int code) const { return districts.value(code); }
};

// The tables of the forms of a year, by (form, table).
class TableIndex
{
public:
    static TableIndex read(const QString& tablPath);
    const dict::tabl* find(int form, platform::Decimal table) const;

private:
    QHash<QPair<int, qint64>, dict::tabl> m_tables;
};

// The rows of one form of a year, by row id.
class RowIndex
{
public:
    static RowIndex read(const QString& strokaPath, int form);
    const dict::stroka* find(qint64 id) const;

private:
    QHash<int, dict::stroka> m_rows;
};

// The text without its trailing blanks.
using platform::cutRight;
int toInt(platform::Decimal value);

} // namespace controls
