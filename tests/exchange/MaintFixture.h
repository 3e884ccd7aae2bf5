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
#include "platform/TableSchema.h"
#include "support/DbfImage.h"
#include "support/TempFolder.h"

#include <sqlite3.h>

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
        removeTable(relative);
        dict::writeTableText(text, relative, file(relative));
    }

    // Removes the table file (whatever extension it got) and its journal; makes its folder.
    void removeTable(const QString& relative) const
    {
        const QFileInfo f(file(relative));
        QDir().mkpath(f.path());
        for (const QString& old : QDir(f.path()).entryList({f.fileName() + "*"}))
            QFile::remove(QDir(f.path()).filePath(old));
    }

    void write(const QString& relative, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(file(relative)).path());
        writeFile(relative, bytes);
    }

    void dbf(const QString& relative, const DbfImage& image) const { write(relative, image.bytes()); }

    dict::Settings settings(int workingYear = 2015) const
    {
        dict::Settings s;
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

// Another tool's connection to a table file.
inline int rawExec(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    platform::storage::registerFoldCase(db);
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc;
}

// The text of one value the query gives.
inline QString rawText(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
    const QString v = sqlite3_step(st) == SQLITE_ROW
                          ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))
                          : QString();
    sqlite3_finalize(st);
    sqlite3_close(db);
    return v;
}

inline QString sqlLiteral(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// Copies the file's first report record behind the layer's back while the key KEYCODUCH
// looks away: the key misses the copy, so the file's keys must be rebuilt. With `duplicate`
// the copy keeps its institution and row (only its table code differs), so that rebuilding
// the unique key must fail; without, its row becomes `row`.
inline void slipRecordPastKey(const QString& path, bool duplicate, int row = 0)
{
    const QString original =
        rawText(path, QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = 'KEYCODUCH'"));
    QVERIFY(!original.isEmpty());
    QCOMPARE(rawExec(path, QStringLiteral("PRAGMA writable_schema = ON; UPDATE sqlite_schema SET tbl_name = "
                                          "'meta', sql = 'CREATE UNIQUE INDEX \"KEYCODUCH\" ON "
                                          "\"meta\"(\"name\", \"value\")' WHERE name = 'KEYCODUCH'")),
             SQLITE_OK);
    const QString change =
        duplicate ? QStringLiteral("CODTAB = CODTAB + 1") : QStringLiteral("UNICODSTR = %1").arg(row);
    QCOMPARE(
        rawExec(path, QStringLiteral("CREATE TEMP TABLE r AS SELECT * FROM records ORDER BY recno LIMIT 1; "
                                     "UPDATE r SET recno = NULL, %1; INSERT INTO records SELECT * FROM r")
                          .arg(change)),
        SQLITE_OK);
    QCOMPARE(rawExec(path, QStringLiteral("PRAGMA writable_schema = ON; UPDATE sqlite_schema SET tbl_name = "
                                          "'records', sql = %1 WHERE name = 'KEYCODUCH'")
                               .arg(sqlLiteral(original))),
             SQLITE_OK);
}

} // namespace maintfixture
