#pragma once
// A DBF file written byte by byte, as dBase lays it out: header, field descriptors, records
// (each with its deleted flag) and the end-of-file mark. Tests make the invoicing program's
// files with it, broken ones included.
//
//   DbfImage img;
//   img.fields = {{"FORMA", 'C', 10, 0}, {"NUMBSTR", 'C', 10, 0}};
//   img.records = {{false, {"12", "5"}}, {true, {"12", "6"}}}; // the second one deleted
//   file.write(img.bytes());

#include <QByteArray>
#include <QList>
#include <utility>
#include <vector>

struct FieldSpec
{
    QByteArray name;
    char type;
    int length;
    int decimals;
};

// A DBF file written byte by byte, as dBase lays it out.
struct DbfImage
{
    unsigned char version = 0x03;
    unsigned char languageDriver = 0x65;
    std::vector<FieldSpec> fields;
    std::vector<std::pair<bool, QList<QByteArray>>> records; // deleted, field values
    bool endOfFileMark = true;

    int recordLength() const
    {
        int n = 1;
        for (const FieldSpec& f : fields)
            n += f.length;
        return n;
    }
    int headerLength() const { return 32 + 32 * int(fields.size()) + 1 + (version == 0x30 ? 263 : 0); }

    QByteArray bytes() const
    {
        QByteArray b(32, '\0');
        b[0] = char(version);
        b[1] = char(124), b[2] = char(3), b[3] = char(15);
        put(b, 4, quint32(records.size()), 4);
        put(b, 8, quint32(headerLength()), 2);
        put(b, 10, quint32(recordLength()), 2);
        b[29] = char(languageDriver);
        for (const FieldSpec& f : fields) {
            QByteArray d(32, '\0');
            d.replace(0, f.name.size(), f.name);
            d[11] = f.type;
            d[16] = char(f.length);
            d[17] = char(f.decimals);
            b += d;
        }
        b += '\r';
        if (version == 0x30)
            b += QByteArray(263, '\0');
        for (const auto& [deleted, values] : records) {
            b += deleted ? '*' : ' ';
            for (std::size_t i = 0; i < fields.size(); ++i) {
                const QByteArray v = i < std::size_t(values.size()) ? values[i] : QByteArray();
                const int len = fields[i].length;
                b += fields[i].type == 'C' ? v.leftJustified(len, ' ', true)
                                           : v.rightJustified(len, ' ', true);
            }
        }
        if (endOfFileMark)
            b += '\x1A';
        return b;
    }

    static void put(QByteArray& b, int at, quint32 v, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xFF);
    }
};
