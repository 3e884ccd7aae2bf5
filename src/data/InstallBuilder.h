#pragma once
// Builds an installation folder from its source texts:
//  - "<name>.tbl" is a table file in text, written as the table file <name>;
//  - "<name>.utf8" is a UTF-8 text, written as <name> in Windows-1251 with CRLF line ends;
//  - "<name>.oem" is a UTF-8 text, written as <name> in the OEM code page (CP866), likewise;
//  - any other file is copied as it is.
// A table text starts with "table <label>" ("table <label> old" for the layout a table had in
// the year folders before 2015, data/OldLayouts.h), then a line of column names separated by "|"
// (field names without the prefix; an array element as NAME<n>, 1-based, or the whole array
// as NAME with ";"-separated elements), then one line of values per record. '#' starts a
// comment line; blank lines are ignored. For `TovrUser` a column PAROL carries the password
// in the clear; it is stored salted and hashed. The label may also name an exchange file
// ("Otchet2", "Otchet2_"), which is no dictionary table.
//
// Every value is checked against its field; the first bad one stops the build with an
// InstallError naming the file, the line and the field, and nothing of the build is left:
// the build goes into a temporary folder beside the target, which replaces the target
// only at the end.

#include "platform/Codepage.h"

#include <QByteArray>
#include <QString>
#include <stdexcept>
#include <vector>

namespace dict {

class InstallError : public std::runtime_error
{
public:
    InstallError(QString file, int line, QString field, QString problem);
    const QString& file() const { return m_file; }
    int line() const { return m_line; }              // 0 when the problem is not on a line
    const QString& field() const { return m_field; } // empty when no field is concerned
    const QString& problem() const { return m_problem; }
    // "sample/BOLN.tbl, line 12, field NAZV: ..."
    QString message() const;

private:
    QString m_file;
    int m_line;
    QString m_field;
    QString m_problem;
};

struct BuiltTable
{
    QString path; // relative to the target folder, as written ("BOLN.DAT", "2025/F0012.dat")
    qint64 records = 0;
};

// Builds `target` from `source`; returns the table files written, in path order.
// Throws InstallError; `target` is then as it was.
std::vector<BuiltTable> buildInstallation(const QString& source, const QString& target);

// Writes one table text into the table file `tablePath` (created; it must not exist yet)
// in one transaction. `fileName` names the text in messages. Returns the records written.
qint64 writeTableText(const QByteArray& text, const QString& fileName, const QString& tablePath);

// A UTF-8 text in a single-byte code page with CRLF line ends.
QByteArray convertText(const QByteArray& utf8, const QString& fileName,
                       platform::Codepage codepage = platform::Codepage::Windows1251);

} // namespace dict
