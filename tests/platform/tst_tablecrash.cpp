// A writer killed in the middle of a transaction leaves the file as it was before.
//
// The test program runs itself as the writer ("--crash-writer <file>"): it adds 10,000
// records in one transaction, says "half" after 5,000 and goes on slowly, and is killed.

#include "platform/Table.h"
#include "platform/TableFile.h"
#include "support/TempFolder.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <cstdio>

using namespace platform;

namespace {

struct Row
{
    int CODUCH = 0;    // LONG
    int UNICODSTR = 0; // SHORT
    Decimal DATA[30];  // DECIMAL(15,2)
    enum Key { KEYCODUCH };
    static const Layout& layout()
    {
        static const Layout L = LayoutOf<Row>("Row", "ROW", Driver::Dat)
                                    .field("CODUCH", &Row::CODUCH, Long)
                                    .field("UNICODSTR", &Row::UNICODSTR, Short)
                                    .field("DATA", &Row::DATA, Dec(15, 2))
                                    .key(Row::KEYCODUCH, "KEYCODUCH", {"CODUCH", "UNICODSTR"})
                                    .build();
        return L;
    }
};

Row row(int uch, int str)
{
    Row r;
    r.CODUCH = uch;
    r.UNICODSTR = str;
    for (int i = 0; i < 30; ++i)
        r.DATA[i] = Decimal::fromRaw(std::int64_t(uch) * 1000 + str * 10 + i);
    return r;
}

std::vector<Row> rows(int from, int n)
{
    std::vector<Row> all;
    for (int i = 0; i < n; ++i)
        all.push_back(row(from + i / 100, i % 100 + 1));
    return all;
}

int crashWriter(const QString& path)
{
    Table<Row> t(path);
    t.open();
    // A small page cache makes SQLite write pages into the file before the commit, so the
    // kill finds the file itself half changed, not only the cache.
    sqlite3_exec(t.file()->db(), "PRAGMA cache_size = 10", nullptr, nullptr, nullptr);
    Transaction tx(t);
    int n = 0;
    for (const Row& r : rows(1000, 10000)) {
        t.add(r);
        if (++n == 5000) {
            std::fputs("half\n", stdout);
            std::fflush(stdout);
        }
        if (n > 5000 && n % 10 == 0)
            QThread::msleep(2);
    }
    std::fputs("commit\n", stdout);
    std::fflush(stdout);
    tx.commit();
    return 0;
}

QString text(const Row& r)
{
    QStringList parts{QString::number(r.CODUCH), QString::number(r.UNICODSTR)};
    for (const Decimal& d : r.DATA)
        parts << d.toPlain();
    return parts.join(QLatin1Char(' '));
}

QStringList texts(const std::vector<Row>& all)
{
    QStringList out;
    for (const Row& r : all)
        out << text(r);
    return out;
}

} // namespace

class TstTableCrash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedWriterLeavesFileAsBefore();
};

void TstTableCrash::killedWriterLeavesFileAsBefore()
{
    TempFolder dir;
    dir.writeRecords<Row>(QStringLiteral("F0012.dat"), rows(1, 300));
    const QString file = dir.filePath(QStringLiteral("F0012.dat"));
    const QByteArray bytesBefore = dir.readFile(QStringLiteral("F0012.dat"));
    const QStringList before = texts(dir.readRecords<Row>(QStringLiteral("F0012.dat")));
    QCOMPARE(before.size(), 300);

    QProcess writer;
    writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--crash-writer"), file});
    QVERIFY(writer.waitForStarted());
    QByteArray said;
    while (!said.contains("half") && writer.state() == QProcess::Running) {
        writer.waitForReadyRead(200);
        said += writer.readAllStandardOutput();
    }
    QVERIFY2(said.contains("half"), said.constData());
    writer.kill();
    QVERIFY(writer.waitForFinished(10000));
    said += writer.readAllStandardOutput();
    QVERIFY2(!said.contains("commit"), "the writer finished before it was killed");
    QVERIFY(QFileInfo::exists(file + QStringLiteral("-journal")));
    QVERIFY(dir.readFile(QStringLiteral("F0012.dat")) != bytesBefore);

    // The next open puts the file back from its journal.
    QCOMPARE(texts(dir.readRecords<Row>(QStringLiteral("F0012.dat"))), before);
    QCOMPARE(texts(dir.readRecords<Row>(QStringLiteral("F0012.dat"), Row::KEYCODUCH)), before);
    QVERIFY(!QFileInfo::exists(file + QStringLiteral("-journal")));
    QCOMPARE(dir.readFile(QStringLiteral("F0012.dat")), bytesBefore);
    TableBase::checkIntegrity(Row::layout(), file);

    Table<Row> t(file);
    t.open();
    t.add(row(5000, 1));
    QCOMPARE(t.records(), 301);
}

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--crash-writer") == 0)
        return crashWriter(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TstTableCrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tablecrash.moc"
