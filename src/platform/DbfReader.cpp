/*
 * Checks a dBase file in two passes before handing it to shapelib. readHeader parses the fixed 32
 * bytes and the field descriptors, then checks them against the header length, the record length
 * and the file size. checkRecords then reads every counted record's deleted flag and looks for an
 * uncounted record after them. Only then is shapelib opened, through hooks that pin it to the
 * checked path, and its own view of the layout is compared with the checked one. Each step returns
 * a Problem, which open turns into a FileError; on success the reader keeps the handle, the fields
 * and the code page chosen from the language-driver byte.
 */
#include "platform/DbfReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <limits>
#include <shapefil.h>

namespace platform {

namespace {

constexpr int FileHeaderSize = 32;
constexpr int DescriptorSize = 32;
constexpr int FoxProBacklinkSize = 263;
constexpr char Terminator = 0x0D;

// What is wrong with a file; empty text when nothing is.
struct Problem
{
    FileErrorCode code = FileErrorCode::None;
    QString text;
    // The conversion is true only when code is set, which lets each step be written as if (Problem
    // p = ...) return p.
    explicit operator bool() const { return code != FileErrorCode::None; }
};

Problem damaged(const QString& text)
{
    return {FileErrorCode::InvalidDataFile, text};
}

struct Header
{
    unsigned char version = 0;
    qint64 fileSize = 0;
    int headerLength = 0;
    int recordLength = 0;
    qint64 recordCount = 0;
    unsigned char languageDriver = 0;
    qsizetype terminatorAt = 0;
    std::vector<DbfReader::Field> fields;
};

unsigned char byteAt(const QByteArray& b, qsizetype i)
{
    return static_cast<unsigned char>(b[i]);
}

unsigned littleEndian(const QByteArray& b, qsizetype at, int bytes)
{
    // Bytes are read from the highest address down: 0x10 0x02 at at with bytes = 2 give 0x0210 =
    // 528; four bytes still fit in unsigned.
    unsigned v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | byteAt(b, at + i);
    return v;
}

QString hex(unsigned v)
{
    // The value is padded to two digits, so 5 gives 0x05.
    return QStringLiteral("0x") + QString::number(v, 16).toUpper().rightJustified(2, u'0');
}

enum class Family { None, DBase3, DBase4, VisualFoxPro };

Family familyOf(unsigned char version)
{
    switch (version) {
    case 0x03: // dBase III
    case 0x83: // dBase III with memo
    case 0xF5: // FoxPro 2 with memo
    case 0xFB: // FoxBASE
        return Family::DBase3;
    case 0x04: // dBase IV
    case 0x7B: // dBase IV with memo
    case 0x8B: // dBase IV with memo
    case 0x8E: // dBase IV with SQL table
    case 0xCB: // dBase IV SQL table with memo
        return Family::DBase4;
    case 0x30: // Visual FoxPro
    case 0x31: // Visual FoxPro with autoincrement
        return Family::VisualFoxPro;
    default:
        return Family::None;
    }
}

bool knownFieldType(char t)
{
    // The t != 0 test is needed because strchr also finds the string's own terminating NUL when
    // searching for '\0'.
    return t != 0 && std::strchr("CNFDLMIBYTGP0@+O", t) != nullptr;
}

// The fixed 32 bytes: version, counts and lengths, the status bytes and the code page.
Problem parseFixedPart(const QByteArray& b, Header& h)
{
    h.version = byteAt(b, 0);
    const Family family = familyOf(h.version);
    if (family == Family::None)
        return damaged(
            QStringLiteral("это не файл dBase III или dBase IV (признак версии %1)").arg(hex(h.version)));
    // Byte 15 is checked only for the dBase IV family.
    if (family == Family::DBase4 && byteAt(b, 15) != 0)
        return damaged(QStringLiteral("файл dBase IV зашифрован"));
    h.recordCount = littleEndian(b, 4, 4);
    h.headerLength = int(littleEndian(b, 8, 2));
    h.recordLength = int(littleEndian(b, 10, 2));
    h.languageDriver = byteAt(b, 29);
    // b holds at most 65535 bytes, the largest value a 2-byte header length can take, so a header
    // that passes this test always lies inside b.
    if (h.headerLength > b.size())
        return damaged(QStringLiteral("заголовок длиной %1 байт длиннее самого файла").arg(h.headerLength));
    return {};
}

// One 32-byte field descriptor; `offset` is where the field starts in the record.
Problem parseDescriptor(const QByteArray& b, qsizetype at, int offset, DbfReader::Field& f)
{
    // The name is the first 11 bytes, cut at the first NUL; the type is byte 11, the length byte
    // 16 and decimals byte 17, which is read only for N and F, so every other type gets 0.
    QByteArray name = b.mid(at, 11);
    if (const qsizetype nul = name.indexOf('\0'); nul >= 0)
        name.truncate(nul);
    f.type = char(byteAt(b, at + 11));
    f.length = byteAt(b, at + 16);
    f.decimals = (f.type == 'N' || f.type == 'F') ? byteAt(b, at + 17) : 0;
    f.offset = offset;
    f.name = QString::fromLatin1(name);
    bool nameOk = !name.isEmpty();
    // Bytes of 0x80 and above pass because the test uses the unsigned value; only control bytes,
    // space and DEL are refused.
    for (char c : name)
        nameOk = nameOk && static_cast<unsigned char>(c) > 0x20 && c != 0x7F;
    if (!nameOk)
        return damaged(
            QStringLiteral("у поля %1 неверное имя").arg((at - FileHeaderSize) / DescriptorSize + 1));
    if (!knownFieldType(f.type))
        return damaged(QStringLiteral("у поля %1 неизвестный тип %2").arg(f.name, hex(byteAt(b, at + 11))));
    // The length is a single byte, so 1..255 is accepted, and decimals may not exceed it.
    if (f.length == 0 || f.decimals > f.length)
        return damaged(
            QStringLiteral("у поля %1 неверная длина %2.%3").arg(f.name).arg(f.length).arg(f.decimals));
    return {};
}

// The descriptors up to the terminator, which must lie inside the header.
Problem parseDescriptors(const QByteArray& b, Header& h)
{
    int offset = 1; // byte 0 of a record is its deleted flag
    for (qsizetype at = FileHeaderSize;; at += DescriptorSize) {
        // The terminator is looked for first, so a header with no descriptors also stops here and
        // checkLayout refuses it later; because at < headerLength ≤ b.size(), the read stays
        // inside b.
        if (at < h.headerLength && b[at] == Terminator) {
            h.terminatorAt = at;
            return {};
        }
        // A descriptor must end before the header's last byte, leaving room for the terminator:
        // with a 97-byte header, descriptors sit at 32 and 64 and the terminator at 96.
        if (at + DescriptorSize >= h.headerLength)
            return damaged(
                QStringLiteral("описание полей не умещается в заголовок длиной %1 байт").arg(h.headerLength));
        DbfReader::Field f;
        if (Problem p = parseDescriptor(b, at, offset, f))
            return p;
        // Offsets accumulate from 1, so fields of 10 and 5 bytes start at 1 and 11.
        offset += f.length;
        h.fields.push_back(f);
    }
}

// After the descriptors: the header's spare bytes, the record length and the file size
// must all agree with what the descriptors say.
Problem checkLayout(const QByteArray& b, const Header& h)
{
    if (h.fields.empty())
        return damaged(QStringLiteral("в файле не описано ни одного поля"));
    const qsizetype spareFrom = h.terminatorAt + 1, spare = h.headerLength - spareFrom;
    // Visual FoxPro must leave exactly the backlink area after the terminator, and its contents
    // are not checked; the other families must fill the spare bytes with zeros.
    const bool spareOk = familyOf(h.version) == Family::VisualFoxPro
                             ? spare == FoxProBacklinkSize
                             : b.mid(spareFrom, spare).count('\0') == spare;
    if (!spareOk)
        return damaged(
            QStringLiteral("длина заголовка %1 байт не согласуется с описанием полей").arg(h.headerLength));
    // Fields of 10 and 5 bytes end at 16, which must equal the record length; every field is at
    // least one byte long, so recordLength is at least 2 here and the division below is never by
    // zero.
    const int fieldsEnd = h.fields.back().offset + h.fields.back().length;
    if (fieldsEnd != h.recordLength)
        return damaged(QStringLiteral("длина записи в заголовке %1 байт, а поля занимают %2")
                           .arg(h.recordLength)
                           .arg(fieldsEnd));
    // Room is rounded down, so a tail shorter than one record is tolerated; the int bound matches
    // m_recordCount.
    const qint64 room = (h.fileSize - h.headerLength) / h.recordLength;
    if (h.recordCount > room || h.recordCount > std::numeric_limits<int>::max())
        return damaged(
            QStringLiteral(
                "файл обрезан: в заголовке %1 записей по %2 байт, а в файле есть место только для %3")
                .arg(h.recordCount)
                .arg(h.recordLength)
                .arg(room));
    return {};
}

Problem readHeader(const QString& path, Header& h)
{
    const QFileInfo info(path);
    // FileNotFound is used when the folder exists, PathNotFound when the folder is missing too.
    if (!info.exists())
        return {info.absoluteDir().exists() ? FileErrorCode::FileNotFound : FileErrorCode::PathNotFound,
                QStringLiteral("файл не найден")};
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly))
        return {FileErrorCode::AccessDenied, QStringLiteral("файл не открывается для чтения")};
    h.fileSize = file.size();
    // fileSize is taken first for checkLayout; because the header length is a 2-byte value, this
    // many bytes always cover the whole header.
    const QByteArray b = file.read(std::numeric_limits<quint16>::max());
    if (b.size() < FileHeaderSize)
        return damaged(QStringLiteral("файл короче заголовка dBase"));
    if (Problem p = parseFixedPart(b, h))
        return p;
    if (Problem p = parseDescriptors(b, h))
        return p;
    return checkLayout(b, h);
}

// Every record must start with its deleted flag, and no whole record may follow the
// counted ones: a count that lies low would otherwise lose rows without a word.
Problem checkRecords(const QString& path, const Header& h)
{
    QFile file(path);
    // The file is opened again here, and the whole data area is read once, record by record,
    // before shapelib sees it.
    if (!file.open(QIODevice::ReadOnly) || !file.seek(h.headerLength))
        return {FileErrorCode::AccessDenied, QStringLiteral("файл не открывается для чтения")};
    for (qint64 i = 0; i < h.recordCount; ++i) {
        const QByteArray r = file.read(h.recordLength);
        if (r.size() != h.recordLength)
            return damaged(QStringLiteral("запись %1 не читается").arg(i + 1));
        if (r[0] != ' ' && r[0] != '*')
            return damaged(QStringLiteral("запись %1 повреждена: неверный признак удаления %2")
                               .arg(i + 1)
                               .arg(hex(static_cast<unsigned char>(r[0]))));
    }
    // Only a full extra record with a valid flag counts; a shorter tail, or one starting with any
    // other byte, passes.
    const QByteArray rest = file.read(h.recordLength);
    if (rest.size() == h.recordLength && (rest[0] == ' ' || rest[0] == '*'))
        return damaged(
            QStringLiteral("в файле больше записей, чем указано в заголовке (%1)").arg(h.recordCount));
    return {};
}

// shapelib opens by name, would look for a ".cpg" beside the file and would try only the
// ".dbf"/".DBF" spellings; these hooks make it open exactly the file we checked.
thread_local QByteArray t_openPath;
// Both values are per thread, so opens on different threads never see each other's path or
// message.
thread_local QString t_shapelibError;

SAFile openHook(const char* name, const char* access)
{
    const std::size_t n = std::strlen(name);
    // Refusing every .cpg name leaves shapelib without a code-page file, so the code page comes
    // only from codepageOfLanguageDriver.
    if (n >= 4 && (std::strcmp(name + n - 4, ".cpg") == 0 || std::strcmp(name + n - 4, ".CPG") == 0))
        return nullptr;
    SAHooks defaults;
    SASetupDefaultHooks(&defaults);
    // Whatever name shapelib built, the file opened is the one in t_openPath.
    return defaults.FOpen(t_openPath.constData(), access);
}

void errorHook(const char* message)
{
    // The message is kept so open and record can add shapelib's own words to their errors; it is
    // cleared before each call that may set it.
    t_shapelibError = QString::fromLocal8Bit(message);
}

DBFHandle openShapelib(const QString& path)
{
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.FOpen = openHook;
    hooks.Error = errorHook;
    // The path is cleared again after the call, so openHook has a path only while DBFOpenLL runs.
    t_openPath = QFile::encodeName(path);
    t_shapelibError.clear();
    DBFHandle dbf = DBFOpenLL(t_openPath.constData(), "rb", &hooks);
    t_openPath.clear();
    return dbf;
}

// The file may have changed since it was checked; what shapelib reads must be what we checked.
bool sameAsChecked(DBFHandle dbf, const Header& h)
{
    // The record count, field count, record length and header length, then each field's offset,
    // size and type, must all match what the checks accepted.
    bool same = DBFGetRecordCount(dbf) == h.recordCount && DBFGetFieldCount(dbf) == int(h.fields.size()) &&
                dbf->nRecordLength == h.recordLength && dbf->nHeaderLength == h.headerLength;
    for (int i = 0; same && i < int(h.fields.size()); ++i)
        same = dbf->panFieldOffset[i] == h.fields[i].offset && dbf->panFieldSize[i] == h.fields[i].length &&
               dbf->pachFieldType[i] == h.fields[i].type;
    return same;
}

DBFHandle handleOf(void* h)
{
    return static_cast<DBFHandle>(h);
}

} // namespace

Codepage codepageOfLanguageDriver(unsigned char mark)
{
    switch (mark) {
    case 0x03: // Windows ANSI
    case 0x57: // ANSI
    case 0x58: // Western European ANSI
    case 0x59: // Spanish ANSI
    case 0xC8: // Windows Eastern European
    case 0xC9: // Windows Russian
        return Codepage::Windows1251;
    default: // 0x26 and 0x65 are DOS Russian; no mark and the other DOS marks mean DOS too
        return Codepage::Oem866;
    }
}

DbfReader::DbfReader() = default;

DbfReader::~DbfReader()
{
    close();
}

void DbfReader::fail(FileErrorCode code, const QString& detail) const
{
    throw FileError(code, m_label, m_path, detail);
}

void DbfReader::open(const QString& path, const QString& label)
{
    // Any earlier file is closed first, and path and label are set before the checks so that every
    // error names the new file; after a failure the reader stays closed.
    close();
    m_path = path;
    m_label = label;
    Header h;
    if (Problem p = readHeader(path, h))
        fail(p.code, p.text);
    if (Problem p = checkRecords(path, h))
        fail(p.code, p.text);
    DBFHandle dbf = openShapelib(path);
    if (!dbf)
        fail(FileErrorCode::InvalidDataFile,
             QStringLiteral("файл не читается как dBase: ") + t_shapelibError);
    if (!sameAsChecked(dbf, h)) {
        // The handle is closed here before throwing, since m_handle is not yet set and close would
        // not reach it.
        DBFClose(dbf);
        fail(FileErrorCode::InvalidDataFile, QStringLiteral("файл изменился во время открытия"));
    }
    // This is reached only when every check passed; the cast to int holds because checkLayout
    // refused larger counts.
    m_handle = dbf;
    m_version = h.version;
    m_languageDriver = h.languageDriver;
    m_codepage = codepageOfLanguageDriver(h.languageDriver);
    m_recordCount = int(h.recordCount);
    m_fields = std::move(h.fields);
}

void DbfReader::close()
{
    // Path, label, version, language driver and code page are kept until the next open.
    if (m_handle)
        DBFClose(handleOf(m_handle));
    m_handle = nullptr;
    m_fields.clear();
    m_recordCount = 0;
}

int DbfReader::fieldIndex(const QString& name) const
{
    // When names differ only by case, the first match wins.
    for (int i = 0; i < int(m_fields.size()); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const char* DbfReader::record(int index) const
{
    // The checks run in this order: reader not open, then index out of range, then shapelib's own
    // read.
    if (!m_handle)
        fail(FileErrorCode::FileNotOpen, QStringLiteral("файл не открыт"));
    if (index < 0 || index >= m_recordCount)
        fail(FileErrorCode::RecordNotFound,
             QStringLiteral("нет записи %1, в файле их %2").arg(index + 1).arg(m_recordCount));
    t_shapelibError.clear();
    // The callers copy from this pointer at once; the class does not keep it.
    const char* r = DBFReadTuple(handleOf(m_handle), index);
    if (!r)
        fail(FileErrorCode::InvalidDataFile,
             QStringLiteral("запись %1 не читается %2").arg(index + 1).arg(t_shapelibError));
    return r;
}

bool DbfReader::isDeleted(int record) const
{
    // checkRecords allowed only a space or '*' in this byte.
    return this->record(record)[0] == '*';
}

QString DbfReader::text(int record, int field) const
{
    // The field index is checked before the record, so a bad field is reported even when the
    // record number is also bad.
    if (field < 0 || field >= int(m_fields.size()))
        fail(FileErrorCode::LayoutMismatch, QStringLiteral("в файле нет поля номер %1").arg(field + 1));
    const char* r = this->record(record);
    const Field& f = m_fields[field];
    // Decoding uses the file's code page, never fails and keeps the padding.
    return decode(QByteArray(r + f.offset, f.length), m_codepage);
}

QString DbfReader::text(int record, const QString& fieldName) const
{
    const int field = fieldIndex(fieldName);
    if (field < 0)
        fail(FileErrorCode::LayoutMismatch, QStringLiteral("в файле нет поля %1").arg(fieldName));
    return text(record, field);
}

} // namespace platform
