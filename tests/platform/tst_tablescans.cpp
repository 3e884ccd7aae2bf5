// What a scan guarantees while the file changes: each record served once, whatever is put
// meanwhile; one state of the file inside a snapshot, also while another program writes; a
// seek that reads one row.
//
// The test program runs itself as the other program ("--writer <file>"): it changes records
// in one transaction, says "ready" and commits, which waits until the snapshot ends.

#include "platform/Table.h"
#include "platform/TableFile.h"
#include "support/TempFolder.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QMap>
#include <QProcess>
#include <QTest>
#include <cstdio>
#include <stdexcept>

using namespace platform;

namespace {

struct Rec
{
    int REG = 0; // BYTE
    int UCH = 0; // LONG
    int STR = 0; // SHORT
    QString NAME;
    enum Key { KEYUCH, KEYREG };
    static const Layout& layout()
    {
        static const Layout L = LayoutOf<Rec>("Rec", "REC", Driver::Dat)
                                    .field("REG", &Rec::REG, Byte)
                                    .field("UCH", &Rec::UCH, Long)
                                    .field("STR", &Rec::STR, Short)
                                    .field("NAME", &Rec::NAME, Str(8))
                                    .key(Rec::KEYUCH, "KEYUCH", {"UCH"})
                                    .key(Rec::KEYREG, "KEYREG", {"REG", "STR"}, Dup)
                                    .build();
        return L;
    }
};

constexpr int N = 50;

void withoutDiskWaits(TableBase& t)
{
    sqlite3_exec(t.file()->db(), "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
}

void fill(Table<Rec>& t, int n = N)
{
    Transaction tx(t);
    for (int i = 0; i < n; ++i) {
        Rec r;
        r.REG = i % 3 + 1;
        r.UCH = i;
        r.STR = i;
        r.NAME = QStringLiteral("r%1").arg(i);
        t.add(r);
    }
    tx.commit();
}

QStringList scan(Table<Rec>& t, int key)
{
    QStringList names;
    t.setKey(key);
    Rec r;
    while (t.next(r))
        names << r.NAME;
    return names;
}

// Changes four records and adds one in one transaction; commits after "ready".
int writer(const QString& path)
{
    Table<Rec> t(path);
    t.open();
    Transaction tx(t);
    Rec r;
    for (int uch : {3, 10, 20, 40}) {
        r.UCH = uch;
        if (!t.get(Rec::KEYUCH, r))
            return 2;
        r.NAME = QStringLiteral("new%1").arg(uch);
        t.put(r);
    }
    r.UCH = 1000;
    r.NAME = QStringLiteral("added");
    t.add(r);
    std::puts("ready");
    std::fflush(stdout);
    tx.commit();
    return 0;
}

int rowsStepped = 0;

int countRows(unsigned, void*, void*, void*)
{
    ++rowsStepped;
    return 0;
}

} // namespace

class TstTableScans : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void servedOncePerScan_data();
    void servedOncePerScan();
    void seekReadsOneRow();
    void snapshotWhileAnotherProgramWrites();
    void writesInsideASnapshot();

private:
    std::unique_ptr<TempFolder> m_dir;
    std::unique_ptr<Table<Rec>> m_t;
};

void TstTableScans::init()
{
    m_dir = std::make_unique<TempFolder>();
    m_t = std::make_unique<Table<Rec>>(m_dir->filePath(QStringLiteral("REC")));
    m_t->open();
    withoutDiskWaits(*m_t);
    fill(*m_t);
}

void TstTableScans::cleanup()
{
    m_t.reset();
    m_dir.reset();
}

void TstTableScans::servedOncePerScan_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("move");       // +1 ahead of the scan, -1 behind it, 0 the key stays
    QTest::addColumn<bool>("elsewhere"); // the put goes through another table object
    for (const int key : {int(Rec::KEYUCH), int(Rec::KEYREG)}) {
        const QString k = key == Rec::KEYUCH ? QStringLiteral("unique key") : QStringLiteral("DUP key");
        for (const int direction : {1, -1}) {
            const QString d = direction > 0 ? QStringLiteral("forward") : QStringLiteral("backward");
            QTest::addRow("%s %s, moved ahead", qPrintable(k), qPrintable(d))
                << key << direction << 1 << false;
            QTest::addRow("%s %s, moved behind", qPrintable(k), qPrintable(d))
                << key << direction << -1 << false;
            QTest::addRow("%s %s, key kept", qPrintable(k), qPrintable(d)) << key << direction << 0 << false;
        }
    }
    QTest::newRow("moved ahead by another table object") << int(Rec::KEYUCH) << 1 << 1 << true;
    QTest::newRow("file order, put through another table object") << -1 << 1 << 0 << true;
}

// Key repair and conversion put every record of a scan with a new key: the loop ends, and
// each record comes once.
void TstTableScans::servedOncePerScan()
{
    QFETCH(int, key);
    QFETCH(int, direction);
    QFETCH(int, move);
    QFETCH(bool, elsewhere);
    Table<Rec> other(m_t->path());
    other.open();
    withoutDiskWaits(other);
    if (key < 0)
        m_t->set();
    else
        m_t->setKey(key);
    QMap<QString, int> served;
    Rec r;
    int reads = 0;
    while ((direction > 0 ? m_t->next(r) : m_t->previous(r)) && ++reads <= 3 * N) {
        ++served[r.NAME];
        const int shift = move * direction * 1000;
        if (key == Rec::KEYREG)
            r.STR += shift;
        else
            r.UCH += shift;
        r.NAME += QLatin1Char('+');
        if (elsewhere) {
            Rec found = r;
            found.UCH -= key == Rec::KEYUCH ? shift : 0;
            QVERIFY(other.get(Rec::KEYUCH, found));
            other.put(r);
        } else {
            m_t->put(r);
        }
        served[r.NAME] += 0;
    }
    QVERIFY2(reads <= N, qPrintable(QStringLiteral("%1 reads").arg(reads)));
    for (int i = 0; i < N; ++i)
        QCOMPARE(served.value(QStringLiteral("r%1").arg(i)), 1);
    for (auto it = served.cbegin(); it != served.cend(); ++it)
        QVERIFY2(!it.key().endsWith(QLatin1Char('+')) || it.value() == 0, qPrintable(it.key()));
}

// A seek hands over the record it finds having read that one row.
void TstTableScans::seekReadsOneRow()
{
    sqlite3_trace_v2(m_t->file()->db(), SQLITE_TRACE_ROW, countRows, nullptr);
    rowsStepped = 0;
    Rec r;
    r.UCH = 17;
    m_t->setKeyFrom(Rec::KEYUCH, r);
    QVERIFY(m_t->next(r));
    QCOMPARE(r.NAME, QStringLiteral("r17"));
    QCOMPARE(rowsStepped, 1);
    // A scan that goes on reads ahead again.
    QVERIFY(m_t->next(r));
    QVERIFY(m_t->next(r));
    QCOMPARE(r.NAME, QStringLiteral("r19"));
    QVERIFY(rowsStepped > 3);
    sqlite3_trace_v2(m_t->file()->db(), 0, nullptr, nullptr);
}

// Another program's transaction waits for the snapshot: every read inside it sees the file
// as it was, and the commit comes through once the snapshot ends.
void TstTableScans::snapshotWhileAnotherProgramWrites()
{
    const QStringList before = scan(*m_t, Rec::KEYUCH);
    QProcess child;
    {
        Snapshot one(*m_t);
        m_t->setKey(Rec::KEYUCH);
        Rec r;
        QVERIFY(m_t->next(r));
        QStringList seen{r.NAME};
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--writer"), m_t->path()});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(10000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));
        while (m_t->next(r))
            seen << r.NAME;
        QCOMPARE(seen, before);
        QCOMPARE(scan(*m_t, Rec::KEYREG).size(), qsizetype(N));
        QCOMPARE(child.state(), QProcess::Running); // its commit waits
    }
    QVERIFY(child.waitForFinished(15000));
    QCOMPARE(child.exitCode(), 0);
    const QStringList after = scan(*m_t, Rec::KEYUCH);
    QCOMPARE(after.size(), qsizetype(N + 1));
    QVERIFY(after.contains(QStringLiteral("new20")) && after.contains(QStringLiteral("added")));
}

// A write inside a snapshot would commit only when it ends: refused. Inside a transaction a
// snapshot only counts, and the transaction's writes go on.
void TstTableScans::writesInsideASnapshot()
{
    Rec r;
    r.UCH = 500;
    {
        Snapshot one(*m_t);
        Snapshot nested(*m_t);
        QVERIFY_THROWS_EXCEPTION(std::logic_error, m_t->add(r));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, Transaction tx(*m_t));
        QCOMPARE(scan(*m_t, Rec::KEYUCH).size(), qsizetype(N));
    }
    {
        Transaction tx(*m_t);
        Snapshot one(*m_t);
        m_t->add(r);
        QCOMPARE(scan(*m_t, Rec::KEYUCH).size(), qsizetype(N + 1));
        tx.commit();
    }
    m_t->add(Rec{1, 501, 1, QStringLiteral("after")}); // the snapshot has ended
    QCOMPARE(m_t->records(), std::int64_t(N + 2));
    Table<Rec> closed(m_t->path());
    QCOMPARE(fileErrorCodeOf([&] { Snapshot s(closed); }), FileErrorCode::FileNotOpen);
}

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--writer") == 0)
        return writer(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TstTableScans test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tablescans.moc"
