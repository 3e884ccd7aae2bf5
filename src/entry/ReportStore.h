#pragma once
// The stored report of one institution in the report-data file of one form and year.
//
// Every write group is one transaction: a whole-report save (delete the stored rows, add
// the new ones), a table save and a report delete either reach the file whole or not at
// all, so a failure half-way leaves the report that was stored before. Values are stored
// rounded to 2 places in decimal; a row whose stored values are all 0 is never stored.
// Every statement that fails throws platform::FileError.

#include "data/Report.h"
#include "data/Reports.h"
#include "entry/EntryTypes.h"
#include "platform/Progress.h"

#include <QString>
#include <functional>
#include <optional>

namespace entry {

class ReportStore
{
public:
    // `path` is the report-data file (YearFiles::otchetPath).
    explicit ReportStore(QString path);

    const QString& path() const { return m_path; }

    // The institution's stored rows, sorted by row id, with 3-place values (positions 31 to
    // 35 are 0), as one state of the file. A file not made yet holds none (reading makes none).
    dict::ReportRows load(int institution) const;

    // Replaces the institution's stored report with `rows`: returns the rows added.
    int saveWhole(int institution, int district, const dict::ReportRows& rows,
                  platform::Progress* progress = nullptr) const;
    // Writes the grid rows of one table row by row: added or replaced when any stored value
    // is not 0, deleted when all are.
    void saveTable(int institution, int district, platform::Decimal table, const GridRows& grid) const;
    // Deletes every stored row of the institution; returns how many there were.
    int deleteReport(int institution, platform::Progress* progress = nullptr) const;

    // One stored row (entry by rows).
    std::optional<dict::otchet> readRow(int institution, int rowId) const;
    // Adds the row when it is missing, else replaces the first `columns` values of it and
    // keeps the others.
    void writeRow(const dict::otchet& row, int columns) const;

    // A test stands in here for a file that fails half-way: called before every record is
    // added or replaced; what it throws aborts the write group.
    using WriteHook = std::function<void(const dict::otchet&)>;
    void setWriteHook(WriteHook hook) { m_hook = std::move(hook); }

    // The record that stores `row`: values rounded to 2 places.
    static dict::otchet recordOf(int institution, int district, platform::Decimal table, int rowId,
                                 const platform::Decimal* values, int count);

private:
    QString m_path;
    WriteHook m_hook;
};

} // namespace entry
