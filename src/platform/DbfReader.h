#pragma once
// Read-only access to dBase III and IV files (also the FoxPro variants of them), the output
// of the invoicing program. The file comes from elsewhere, so its header is checked before
// any record is used: the version byte, the field descriptors against the header length
// and the record length, and the record count against the file size. A file that fails a
// check is refused with FileError InvalidDataFile and a Russian sentence saying what is
// wrong; a record is never read from a place the header does not account for.
//
// Code page of the texts, from the language-driver byte (offset 29):
//   0x03, 0x57, 0x58, 0x59 (Windows ANSI), 0xC8 (Windows Eastern Europe),
//   0xC9 (Windows Cyrillic)                                          -> Windows-1251
//   0x26, 0x65 (DOS Cyrillic), 0x00 (none: the dBase default is DOS),
//   0x01, 0x02, 0x64 and every other mark                            -> CP866
// A Russian program that wrote a Windows or a DOS mark wrote Cyrillic in that family's
// Russian page; only these two exist here. Numbers and Latin names read right either way.
//
// Records are read through shapelib; not for use from two threads at once.

#include "platform/Codepage.h"
#include "platform/FileError.h"

#include <QString>
#include <vector>

namespace platform {

Codepage codepageOfLanguageDriver(unsigned char mark);

class DbfReader
{
public:
    struct Field
    {
        QString name;    // as in the file, without its padding
        char type = 'C'; // 'C' character, 'N' numeric, 'F', 'D', 'L', 'M', ...
        int length = 0;
        int decimals = 0;
        int offset = 0; // inside the record; the deleted flag is byte 0
    };

    DbfReader();
    ~DbfReader();
    DbfReader(const DbfReader&) = delete;
    DbfReader& operator=(const DbfReader&) = delete;

    // Checks and opens the file; `label` names the table in error messages.
    void open(const QString& path, const QString& label = QStringLiteral("DBF"));
    void close();
    bool isOpen() const { return m_handle != nullptr; }
    const QString& path() const { return m_path; }

    int version() const { return m_version; } // byte 0 of the file
    int languageDriver() const { return m_languageDriver; }
    Codepage codepage() const { return m_codepage; }

    const std::vector<Field>& fields() const { return m_fields; }
    int fieldIndex(const QString& name) const; // ignoring case; -1 when absent
    int recordCount() const { return m_recordCount; }

    bool isDeleted(int record) const; // flagged '*'
    // The field's bytes as stored (padding kept), decoded with the file's code page.
    // A field that is not in the file is LayoutMismatch; a record out of range RecordNotFound.
    QString text(int record, int field) const;
    QString text(int record, const QString& fieldName) const;

private:
    [[noreturn]] void fail(FileErrorCode code, const QString& detail) const;
    const char* record(int index) const;

    QString m_path, m_label;
    void* m_handle = nullptr; // shapelib's DBFHandle
    int m_version = 0;
    int m_languageDriver = 0;
    Codepage m_codepage = Codepage::Oem866;
    int m_recordCount = 0;
    std::vector<Field> m_fields;
};

} // namespace platform
