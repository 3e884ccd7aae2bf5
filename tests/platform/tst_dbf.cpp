/*
 * Tests DbfReader on dBase tables that DbfImage builds in memory, writes into a fresh temporary
 * folder and hands over by path. Most cases start from the sample table: five fields and three
 * records, the second of them deleted. reads checks the header, the field layout, the deleted
 * flags and the padded text across several versions and language-driver marks. refused damages
 * single header or record bytes and expects a FileError with a matching detail and a closed
 * reader. Further cases cover empty tables, missing files, out-of-range requests, a file written
 * by shapelib, and odd file names.
 */
#include "platform/DbfReader.h"
#include "support/DbfImage.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <shapefil.h>

using platform::Codepage;
using platform::DbfReader;
using platform::FileError;
using platform::FileErrorCode;

// Needed so Codepage can serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(platform::Codepage)

namespace {

// A small file of the invoicing program's kind: form, row number and two values.
DbfImage sample(unsigned char version, unsigned char languageDriver, Codepage cp)
{
    DbfImage img;
    img.version = version;
    img.languageDriver = languageDriver;
    // Field lengths 10+10+12+8+20 plus the one-byte deleted flag make a 61-byte record. The five
    // 32-byte descriptors plus the 32-byte head and a terminator make a 193-byte header, and
    // refused_data aims its patches with both numbers.
    img.fields = {{"FORMA", 'C', 10, 0},
                  {"NUMBSTR", 'C', 10, 0},
                  {"COL1", 'C', 12, 0},
                  {"SUMMA", 'N', 8, 2},
                  {"NAME", 'C', 20, 0}};
    // The name is stored in the bytes of the requested code page, so a reader that picks the wrong
    // code page fails the NAME comparison in reads.
    const QByteArray name = platform::encode(QStringLiteral("Больница №1"), cp);
    // Each record is a deleted flag followed by its values in field order; only the second record
    // is flagged.
    img.records = {{false, {"12", "5", "100.5", "12.50", name}},
                   {true, {"12", "6", "7", "-0.25", "old"}},
                   {false, {"12", "7", "", "0.00", ""}}};
    return img;
}

} // namespace

class TstDbf : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void reads_data();
    void reads();
    void languageDrivers_data();
    void languageDrivers();
    void refused_data();
    void refused();
    void emptyTable();
    void missingFile();
    void badRequests();
    void fileFromShapelib();
    void unusualFileNames();

private:
    QString write(const QString& name, const QByteArray& bytes) const;
    // Replaced before every test function by init, so each test writes into its own empty folder.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstDbf::init()
{
    // QTest calls init before each test function; assigning a new directory destroys the previous
    // QTemporaryDir, which removes its folder.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TstDbf::write(const QString& name, const QByteArray& bytes) const
{
    const QString path = m_dir->filePath(name);
    QFile f(path);
    // qFatal ends the whole test run, not just the current test function.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TstDbf::reads_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("languageDriver");
    QTest::addColumn<Codepage>("cp");
    // Each row gives the version byte, the language-driver mark and the code page the reader must
    // choose from that mark; the sample's NAME is encoded in that same code page.
    QTest::newRow("dBase III, DOS Russian") << 0x03 << 0x65 << Codepage::Oem866;
    // A zero mark is expected to fall back to code page 866.
    QTest::newRow("dBase III with memo, no mark") << 0x83 << 0x00 << Codepage::Oem866;
    QTest::newRow("dBase IV, Windows Russian") << 0x04 << 0xC9 << Codepage::Windows1251;
    QTest::newRow("dBase IV with memo, ANSI") << 0x8B << 0x57 << Codepage::Windows1251;
    QTest::newRow("dBase IV 0x7B, DOS 866 mark 0x26") << 0x7B << 0x26 << Codepage::Oem866;
    QTest::newRow("Visual FoxPro, Windows Russian") << 0x30 << 0xC9 << Codepage::Windows1251;
}

void TstDbf::reads()
{
    QFETCH(int, version);
    QFETCH(int, languageDriver);
    QFETCH(Codepage, cp);
    const QString path = write("f.dbf", sample(version, languageDriver, cp).bytes());
    DbfReader dbf;
    // The second argument is a label that any FileError thrown by open carries, as refused checks.
    dbf.open(path, "import1");
    QCOMPARE(dbf.version(), version);
    QCOMPARE(dbf.codepage(), cp);
    QCOMPARE(dbf.recordCount(), 3);
    QCOMPARE(int(dbf.fields().size()), 5);
    const DbfReader::Field& summa = dbf.fields()[3];
    QCOMPARE(summa.name, QStringLiteral("SUMMA"));
    QCOMPARE(summa.type, 'N');
    QCOMPARE(summa.length, 8);
    QCOMPARE(summa.decimals, 2);
    // Each record starts with the one-byte deleted flag, so SUMMA sits after it and the three
    // earlier fields: 1 + 10 + 10 + 12 = 33.
    QCOMPARE(summa.offset, 1 + 10 + 10 + 12);
    // Lookup by name ignores case and gives -1 for an absent name.
    QCOMPARE(dbf.fieldIndex("numbstr"), 1);
    QCOMPARE(dbf.fieldIndex("COL2"), -1);

    QCOMPARE(dbf.isDeleted(0), false);
    QCOMPARE(dbf.isDeleted(1), true);
    QCOMPARE(dbf.isDeleted(2), false);
    // text takes a field index or name and returns the whole stored field with its padding: "12"
    // in the 10-wide FORMA comes back with eight trailing blanks, and SUMMA holds its value
    // right-aligned in 8 places.
    QCOMPARE(dbf.text(0, "FORMA"), QStringLiteral("12        "));
    QCOMPARE(dbf.text(0, 2), QStringLiteral("100.5       "));
    QCOMPARE(dbf.text(0, "summa"), QStringLiteral("   12.50"));
    QCOMPARE(dbf.text(1, "SUMMA"), QStringLiteral("   -0.25"));
    QCOMPARE(dbf.text(0, "NAME").trimmed(), QStringLiteral("Больница №1"));
    QCOMPARE(dbf.text(2, "NUMBSTR").trimmed(), QStringLiteral("7"));
}

void TstDbf::languageDrivers_data()
{
    QTest::addColumn<int>("mark");
    QTest::addColumn<Codepage>("cp");
    // Every mark in this list must map to code page 866, and every mark in the next list to
    // Windows-1251.
    for (int m : {0x00, 0x01, 0x02, 0x26, 0x64, 0x65, 0x66, 0x7A})
        QTest::addRow("DOS %02X", m) << m << Codepage::Oem866;
    for (int m : {0x03, 0x57, 0x58, 0x59, 0xC8, 0xC9})
        QTest::addRow("Windows %02X", m) << m << Codepage::Windows1251;
}

void TstDbf::languageDrivers()
{
    QFETCH(int, mark);
    QFETCH(Codepage, cp);
    QCOMPARE(platform::codepageOfLanguageDriver(static_cast<unsigned char>(mark)), cp);
}

void TstDbf::refused_data()
{
    using Patch = std::function<void(QByteArray&)>;
    QTest::addColumn<Patch>("patch");
    QTest::addColumn<QString>("detail");
    // set16 builds a patch that stores v little-endian in the two bytes at offset at, which is how
    // the dBase header keeps its 16-bit lengths.
    const auto set16 = [](int at, int v) {
        return Patch([=](QByteArray& b) { b[at] = char(v & 0xFF), b[at + 1] = char(v >> 8); });
    };
    // Taken from a fresh sample so that the patches below hit exact offsets.
    const int header = sample(0x03, 0x65, Codepage::Oem866).headerLength(); // 32 + 5*32 + 1 = 193
    const int record = sample(0x03, 0x65, Codepage::Oem866).recordLength(); // 61
    // One record is 61 bytes, so cutting 11 bytes off the end leaves the last record incomplete.
    QTest::newRow("truncated in the last record") << Patch([](QByteArray& b) { b.chop(11); }) << "обрезан";
    QTest::newRow("truncated in the header") << Patch([](QByteArray& b) { b.truncate(100); }) << "длиннее";
    QTest::newRow("shorter than 32 bytes") << Patch([](QByteArray& b) { b.truncate(20); }) << "короче";
    QTest::newRow("empty file") << Patch([](QByteArray& b) { b.clear(); }) << "короче";
    // Bytes 4 to 7 hold the record count. A count of 4 claims one record more than the file holds,
    // and 0xFF in the top byte at offset 7 claims billions.
    QTest::newRow("record count lying high") << Patch([](QByteArray& b) { b[4] = 4; }) << "обрезан";
    QTest::newRow("record count absurd") << Patch([](QByteArray& b) { b[7] = char(0xFF); }) << "обрезан";
    // A count of 1 leaves two records' worth of bytes past the counted data, and open must refuse
    // that.
    QTest::newRow("record count lying low") << Patch([](QByteArray& b) { b[4] = 1; }) << "больше записей";
    // Bytes 8-9 hold the header length. 254 points past the first record, 194 lies one byte past
    // the terminator, and 153 leaves too little room for the five descriptors.
    QTest::newRow("header length into the data") << set16(8, header + record) << "длина заголовка";
    QTest::newRow("header length one past") << set16(8, header + 1) << "длина заголовка";
    QTest::newRow("header length short of the fields") << set16(8, header - 40) << "описание полей";
    QTest::newRow("header length zero") << set16(8, 0) << "описание полей";
    QTest::newRow("header length beyond the file") << set16(8, 60000) << "длиннее";
    // Bytes 10-11 hold the record length; 62 and 0 disagree with the 61 that the field lengths add
    // up to.
    QTest::newRow("record length lying") << set16(10, record + 1) << "длина записи";
    QTest::newRow("record length zero") << set16(10, 0) << "длина записи";
    // Byte 0 is the version byte; 0x02 and 0x8C are both expected to be refused.
    QTest::newRow("not a dBase version") << Patch([](QByteArray& b) { b[0] = 0x02; }) << "признак версии";
    QTest::newRow("dBase 7") << Patch([](QByteArray& b) { b[0] = char(0x8C); }) << "признак версии";
    // Byte 15 is the dBase IV encryption flag; a nonzero value there must be refused.
    QTest::newRow("encrypted dBase IV")
        << Patch([](QByteArray& b) { b[0] = 0x04, b[15] = 1; }) << "зашифрован";
    // Offset 192, the last header byte, holds the descriptor terminator; overwriting it leaves the
    // field list unterminated.
    QTest::newRow("no terminator") << Patch([=](QByteArray& b) { b[header - 1] = 'X'; }) << "описание полей";
    // Descriptors are 32 bytes each from offset 32, with the name at +0, the type at +11 and the
    // length at +16, so these patches damage the first field only.
    QTest::newRow("field of zero length") << Patch([](QByteArray& b) { b[32 + 16] = 0; }) << "неверная длина";
    QTest::newRow("unknown field type")
        << Patch([](QByteArray& b) { b[32 + 11] = 'X'; }) << "неизвестный тип";
    QTest::newRow("field without a name") << Patch([](QByteArray& b) { b[32] = 0; }) << "неверное имя";
    // Offset 193 + 61 = 254 is the deleted flag of the second record.
    QTest::newRow("bad deleted flag")
        << Patch([=](QByteArray& b) { b[header + record] = 'Z'; }) << "признак удаления";
    // A terminator at offset 32 and a header length of 33 describe a header with no field
    // descriptors at all.
    QTest::newRow("no fields") << Patch([](QByteArray& b) {
        b[32] = '\r';
        b[8] = 33, b[9] = 0;
    }) << "ни одного поля";
}

void TstDbf::refused()
{
    using Patch = std::function<void(QByteArray&)>;
    QFETCH(Patch, patch);
    QFETCH(QString, detail);
    // Every row starts from the same valid DOS sample, so each failure comes from that row's
    // single patch.
    QByteArray bytes = sample(0x03, 0x65, Codepage::Oem866).bytes();
    patch(bytes);
    const QString path = write("bad.dbf", bytes);
    DbfReader dbf;
    try {
        dbf.open(path, "import3");
        QFAIL("a damaged file was opened");
    } catch (const FileError& e) {
        // The error must carry the label given to open and the path, and its detail must contain
        // the row's fragment; QVERIFY2 prints the full detail when it doesn't.
        QCOMPARE(e.code(), FileErrorCode::InvalidDataFile);
        QCOMPARE(e.label(), QStringLiteral("import3"));
        QCOMPARE(e.path(), path);
        QVERIFY2(e.detail().contains(detail), qPrintable(e.detail()));
    }
    // A refused file must leave the reader closed with no records.
    QVERIFY(!dbf.isOpen());
    QCOMPARE(dbf.recordCount(), 0);
}

void TstDbf::emptyTable()
{
    // The table must open with its five fields and no records, both with and without the
    // end-of-file mark.
    DbfImage img = sample(0x03, 0x65, Codepage::Oem866);
    img.records.clear();
    DbfReader dbf;
    dbf.open(write("empty.dbf", img.bytes()));
    QCOMPARE(dbf.recordCount(), 0);
    QCOMPARE(int(dbf.fields().size()), 5);
    img.endOfFileMark = false;
    // The same reader opens a second file without a close in between.
    dbf.open(write("empty2.dbf", img.bytes()));
    QCOMPARE(dbf.recordCount(), 0);
}

void TstDbf::missingFile()
{
    DbfReader dbf;
    try {
        dbf.open(m_dir->filePath("none.dbf"));
        QFAIL("a missing file was opened");
    } catch (const FileError& e) {
        QCOMPARE(e.code(), FileErrorCode::FileNotFound);
    }
    // A failed open must not create the file.
    QVERIFY(!QFile::exists(m_dir->filePath("none.dbf")));
}

void TstDbf::badRequests()
{
    DbfReader dbf;
    // Reading before any open throws a FileError.
    QVERIFY_THROWS_EXCEPTION(FileError, dbf.text(0, 0));
    dbf.open(write("f.dbf", sample(0x03, 0x65, Codepage::Oem866).bytes()));
    // Returns the FileError code that a call throws, or None when the call returns normally.
    const auto codeOf = [&](auto&& call) {
        try {
            call();
        } catch (const FileError& e) {
            return e.code();
        }
        return FileErrorCode::None;
    };
    // With three records, indexes 3 and -1 are out of range; with five fields, field index 5 is.
    QCOMPARE(codeOf([&] { dbf.text(3, 0); }), FileErrorCode::RecordNotFound);
    QCOMPARE(codeOf([&] { dbf.text(-1, 0); }), FileErrorCode::RecordNotFound);
    QCOMPARE(codeOf([&] { dbf.isDeleted(3); }), FileErrorCode::RecordNotFound);
    QCOMPARE(codeOf([&] { dbf.text(0, 5); }), FileErrorCode::LayoutMismatch);
    // An unknown name throws LayoutMismatch here, whereas fieldIndex only returns -1.
    QCOMPARE(codeOf([&] { dbf.text(0, "COL30"); }), FileErrorCode::LayoutMismatch);
    dbf.close();
    // After close, every request throws FileNotOpen rather than RecordNotFound.
    QCOMPARE(codeOf([&] { dbf.isDeleted(0); }), FileErrorCode::FileNotOpen);
}

// A file written by another dBase writer (shapelib's own), with a deleted record.
void TstDbf::fileFromShapelib()
{
    // encodeName gives the path in the local 8-bit file-name encoding that shapelib's C API takes.
    const QByteArray path = QFile::encodeName(m_dir->filePath("otchet2019.dbf"));
    // LDID/201 asks shapelib to write language driver 201, which is 0xC9, a mark that
    // languageDrivers maps to Windows-1251.
    DBFHandle h = DBFCreateEx(path.constData(), "LDID/201");
    QVERIFY(h);
    QCOMPARE(DBFAddField(h, "FORMA", FTString, 10, 0), 0);
    QCOMPARE(DBFAddField(h, "NUMBSTR", FTString, 10, 0), 1);
    QCOMPARE(DBFAddField(h, "COL1", FTString, 12, 0), 2);
    const QByteArray city = platform::encode(QStringLiteral("Ёлкино"), Codepage::Windows1251);
    for (int r = 0; r < 3; ++r) {
        DBFWriteStringAttribute(h, r, 0, "30");
        DBFWriteStringAttribute(h, r, 1, QByteArray::number(r + 1).constData());
        DBFWriteStringAttribute(h, r, 2, r == 1 ? city.constData() : "1.5");
    }
    // Only record 2 is flagged; the checks below compare it with record 1.
    DBFMarkRecordDeleted(h, 2, 1);
    DBFClose(h);

    DbfReader dbf;
    dbf.open(QFile::decodeName(path));
    QCOMPARE(dbf.codepage(), Codepage::Windows1251);
    QCOMPARE(dbf.recordCount(), 3);
    QCOMPARE(dbf.text(1, "COL1").trimmed(), QStringLiteral("Ёлкино"));
    QCOMPARE(dbf.text(0, "COL1").trimmed(), QStringLiteral("1.5"));
    QCOMPARE(dbf.isDeleted(2), true);
    QCOMPARE(dbf.isDeleted(1), false);
}

// Folders come from Windows machines: any spelling of the extension, or none, and a stray
// .cpg beside the file that must not decide the code page.
void TstDbf::unusualFileNames()
{
    const QByteArray bytes = sample(0x03, 0x65, Codepage::Oem866).bytes();
    // Mixed-case, missing and uppercase extensions and a Cyrillic name must all open the same
    // bytes by full path.
    for (const QString name : {"Data.Dbf", "noextension", "Ф14_2015.DBF"}) {
        DbfReader dbf;
        dbf.open(write(name, bytes));
        QCOMPARE(dbf.recordCount(), 3);
        QCOMPARE(dbf.text(0, "NAME").trimmed(), QStringLiteral("Больница №1"));
    }
    // A .cpg naming 1251 sits beside Data.Dbf, yet the code page must still come from the header
    // mark 0x65.
    write("Data.cpg", "1251");
    DbfReader dbf;
    dbf.open(m_dir->filePath("Data.Dbf"));
    QCOMPARE(dbf.codepage(), Codepage::Oem866);
}

QTEST_GUILESS_MAIN(TstDbf)
#include "tst_dbf.moc"
