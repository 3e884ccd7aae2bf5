#pragma once
// A small installation for the maintenance procedures, written table by table through the
// installation builder's text format:
//
//   districts 1 "Береговой", 2 "Лесной"; institutions 101, 102 (district 1), 201 (district 2)
//   year folders as asked, each with the forms 12 and 14 and their rows:
//     form 12: rows 1, 2, 3 of table 1000, row 10 of table 2000
//     form 14: rows 5, 6 of table 2000, rows 7, 2005 of table 1000
//
//   Installation inst({2015, 2016});
//   inst.table("2015/F0012.dat", "table otchet\nCODREG|CODUCH|CODTAB|UNICODSTR|DATA1\n1|101|1000|1|5\n");
//   inst.dbf("import/otchet2015.dbf", dbfRows(30, {{"12", "1", {"5"}}}));

#include "data/InstallBuilder.h"
#include "data/Reports.h"
#include "data/Settings.h"
#include "platform/Table.h"
#include "support/DbfImage.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <initializer_list>
#include <vector>

namespace maintfixture {

inline const char* const Boln = R"(table boln
UNICOD|CODREG|VID|NAZV|SEL
101|1|1|Береговая ЦРБ|1
102|1|2|Береговая участковая больница|2
201|2|1|Лесная ЦРБ|1
)";

inline const char* const Region = R"(table region1
CODREG|NAME
1|Береговой
2|Лесной
)";

inline const char* const Forma = R"(table forma
UNICOD|COD|NAME
12|12|Сведения о числе заболеваний
14|14|Сведения о деятельности стационара
)";

inline const char* const Stroka = R"(table stroka
UNICOD|CODFORM|CODTABL|NUMBER|CODSTR|NAME
1|12|1000|1|1.0|Всего
2|12|1000|2|2.0|Инфекционные
3|12|1000|3|3.0|Кровь
10|12|2000|1|1|Всего взрослых
5|14|2000|1|1|Терапевтические
6|14|2000|2|2|Хирургические
7|14|1000|1|1|Всего коек
2005|14|1000|2|2|Коек на конец года
)";

struct Installation : TempFolder
{
    explicit Installation(std::initializer_list<int> years = {2015})
    {
        table("BOLN", Boln);
        table("REGION1", Region);
        for (int y : years) {
            const QString year = QString::number(y);
            table(year + "/Forma", Forma);
            table(year + "/Stroka.dat", Stroka);
        }
    }

    QString file(const QString& relative) const { return filePath(relative); }

    // A table file from its text (the installation builder's format); replaces one that is there.
    void table(const QString& relative, const QByteArray& text) const
    {
        const QString p = file(relative);
        QDir().mkpath(QFileInfo(p).path());
        for (const QString& old : QDir(QFileInfo(p).path()).entryList({QFileInfo(p).fileName() + "*"}))
            QFile::remove(QDir(QFileInfo(p).path()).filePath(old));
        dict::writeTableText(text, relative, p);
    }

    void write(const QString& relative, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(file(relative)).path());
        writeFile(relative, bytes);
    }

    void dbf(const QString& relative, const DbfImage& image) const { write(relative, image.bytes()); }

    Settings settings(int workingYear = 2015) const
    {
        Settings s;
        s.programFolder = path();
        s.GLOBYEAR = workingYear;
        return s;
    }

    std::vector<dict::otchet> records(const QString& relative, int key = -1) const
    {
        return readRecords<dict::otchet>(relative, key);
    }
};

// One row of an invoicing program's file: form, row number, values from COL1 on.
struct DbfRowText
{
    QByteArray forma;
    QByteArray numbstr;
    QList<QByteArray> cols;
    bool deleted = false;
};

// A file of the 30-column (dBase IV) or the 25-column (dBase III) layout.
inline DbfImage dbfRows(int columns, const std::vector<DbfRowText>& rows)
{
    DbfImage img;
    img.version = columns == 30 ? 0x04 : 0x03;
    img.languageDriver = 0x65;
    img.fields = {{"FORMA", 'C', 10, 0}, {"NUMBSTR", 'C', 10, 0}};
    for (int i = 1; i <= columns; ++i)
        img.fields.push_back({"COL" + QByteArray::number(i), 'C', 12, 0});
    for (const DbfRowText& r : rows)
        img.records.push_back({r.deleted, QList<QByteArray>{r.forma, r.numbstr} + r.cols});
    return img;
}

// The record's first values as plain texts, the rest dropped when zero: "5 0 7".
inline QString valuesOf(const dict::otchet& r)
{
    int n = 30;
    while (n > 0 && r.DATA[n - 1].isZero())
        --n;
    QStringList parts;
    for (int i = 0; i < n; ++i)
        parts << r.DATA[i].toPlain();
    return parts.join(QLatin1Char(' '));
}

// "district/institution/table/row: values" of each record.
inline QStringList texts(const std::vector<dict::otchet>& records)
{
    QStringList out;
    for (const dict::otchet& r : records)
        out << QStringLiteral("%1/%2/%3/%4: %5")
                   .arg(r.CODREG)
                   .arg(r.CODUCH)
                   .arg(r.CODTAB.toPlain())
                   .arg(r.UNICODSTR)
                   .arg(valuesOf(r));
    return out;
}

} // namespace maintfixture
