// Set-based copies between table files: the records a request keeps, in its order; what the
// target's checks and unique keys refuse; a stop between stretches; the source attached by a
// bound path and only as its own open checked it.

#include "platform/Table.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QTest>
#include <cstdio>

using namespace platform;

namespace {

// The target: a report row with a unique and a duplicate key.
struct Row
{
    int CODREG = 0;
    int CODUCH = 0;
    int UNICODSTR = 0;
    Decimal DATA[2];
    enum Key { KEYCODREG, KEYCODUCH };
    static const Layout& layout()
    {
        static const Layout L = LayoutOf<Row>("Row", "ROW", Driver::Dat)
                                    .field("CODREG", &Row::CODREG, Byte)
                                    .field("CODUCH", &Row::CODUCH, Long)
                                    .field("UNICODSTR", &Row::UNICODSTR, Short)
                                    .field("DATA", &Row::DATA, Dec(15, 2))
                                    .key(Row::KEYCODREG, "KEYCODREG", {"CODREG", "UNICODSTR"}, Dup)
                                    .key(Row::KEYCODUCH, "KEYCODUCH", {"CODUCH", "UNICODSTR"})
                                    .build();
        return L;
    }
};

// The source: the same fields without keys, its district wider than the target's.
struct Sent
{
    int CODREG = 0;
    int CODUCH = 0;
    int UNICODSTR = 0;
    Decimal DATA[2];
    static const Layout& layout()
    {
        static const Layout L = LayoutOf<Sent>("Sent", "SNT", Driver::Dat)
                                    .field("CODREG", &Sent::CODREG, Long)
                                    .field("CODUCH", &Sent::CODUCH, Long)
                                    .field("UNICODSTR", &Sent::UNICODSTR, Short)
                                    .field("DATA", &Sent::DATA, Dec(15, 2))
                                    .build();
        return L;
    }
};

// "district institution row value" of each record.
template <class R> R record(const QString& text)
{
    const QStringList w = text.split(QLatin1Char(' '));
    R r;
    r.CODREG = w[0].toInt();
    r.CODUCH = w[1].toInt();
    r.UNICODSTR = w[2].toInt();
    r.DATA[0] = Decimal::parse(w[3]);
    return r;
}

template <class R> std::vector<R> records(const QStringList& texts)
{
    std::vector<R> all;
    for (const QString& t : texts)
        all.push_back(record<R>(t));
    return all;
}

QStringList texts(const std::vector<Row>& rows)
{
    QStringList all;
    for (const Row& r : rows)
        all << QStringLiteral("%1 %2 %3 %4")
                   .arg(r.CODREG)
                   .arg(r.CODUCH)
                   .arg(r.UNICODSTR)
                   .arg(r.DATA[0].toPlain());
    return all;
}

const QStringList SentRows{"2 201 1 1.5", "1 101 2 2", "1 102 1 3", "1 101 1 4", "2 0 1 5"};

} // namespace

class TstTableCopy : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void copiesWhatTheRequestKeeps_data();
    void copiesWhatTheRequestKeeps();
    void repeatedKeyValues_data();
    void repeatedKeyValues();
    void valueTheTargetRefusesFailsTheCopy();
    void stopBetweenStretchesInATransaction();
    void sourcePathIsNoPartOfTheStatement();
    void sourceReplacedSinceItsOpenIsRefused();
    void fileRenamedOverTheSourceIsNotRead_data();
    void fileRenamedOverTheSourceIsNotRead();
    void sourceGoneFromItsNameIsRefusedAndNotMade_data();
    void sourceGoneFromItsNameIsRefusedAndNotMade();
    void groupsOfTheRecordsACopyTakes_data();
    void groupsOfTheRecordsACopyTakes();
    void oneTransactionReadsOneSource();
};

void TstTableCopy::copiesWhatTheRequestKeeps_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("equal");
    QTest::addColumn<int>("value");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("file order, institution not 0")
        << -1 << "CODUCH" << false << 0 << QStringList{"2 201 1 1.5", "1 101 2 2", "1 102 1 3", "1 101 1 4"};
    QTest::newRow("an institution by its key")
        << int(Row::KEYCODUCH) << "CODUCH" << true << 101 << QStringList{"1 101 1 4", "1 101 2 2"};
    QTest::newRow("a district by its key")
        << int(Row::KEYCODREG) << "CODREG" << true << 1 << QStringList{"1 102 1 3", "1 101 1 4", "1 101 2 2"};
}

void TstTableCopy::copiesWhatTheRequestKeeps()
{
    QFETCH(int, key);
    QFETCH(QString, column);
    QFETCH(bool, equal);
    QFETCH(int, value);
    QFETCH(QStringList, rows);
    TempFolder dir;
    dir.writeRecords<Sent>("SENT.DAT", records<Sent>(SentRows));
    // The source is read with a key of the target's layout: a report file copied by its key.
    dir.writeRecords<Row>("FROM.DAT", records<Row>(SentRows));
    Table<Row> from(dir.filePath("FROM.DAT")), to(dir.filePath("TO.DAT"));
    Table<Sent> sent(dir.filePath("SENT.DAT"));
    const Opened openFrom(from, Access::Read), openSent(sent, Access::Foreign), openTo(to, Access::Write);
    CopyRequest r;
    r.key = key;
    r.where = {{column, equal, value}};
    const TableBase::Copied copied = to.addFrom(key < 0 ? static_cast<TableBase&>(sent) : from, r);
    QCOMPARE(copied.added, qint64(rows.size()));
    QVERIFY(!copied.stopped);
    QCOMPARE(texts(dir.readRecords<Row>("TO.DAT")), rows); // in file order
}

void TstTableCopy::repeatedKeyValues_data()
{
    QTest::addColumn<bool>("skip");
    QTest::newRow("left out") << true;
    QTest::newRow("refused") << false;
}

// Institution 101 row 1 twice: the first is kept, or the copy fails and adds nothing.
void TstTableCopy::repeatedKeyValues()
{
    QFETCH(bool, skip);
    TempFolder dir;
    dir.writeRecords<Sent>("SENT.DAT", records<Sent>({"1 101 1 1", "1 102 1 2", "1 101 1 3", "1 101 2 4"}));
    dir.writeRecords<Row>("TO.DAT", records<Row>({"3 301 1 9"}));
    Table<Sent> sent(dir.filePath("SENT.DAT"));
    Table<Row> to(dir.filePath("TO.DAT"));
    const Opened openSent(sent, Access::Foreign), openTo(to, Access::Write);
    CopyRequest r;
    r.skipDuplicates = skip;
    if (skip) {
        const TableBase::Copied copied = to.addFrom(sent, r);
        QCOMPARE(copied.added, qint64(3));
        QCOMPARE(copied.taken, qint64(4));
        QCOMPARE(texts(dir.readRecords<Row>("TO.DAT")),
                 QStringList({"3 301 1 9", "1 101 1 1", "1 102 1 2", "1 101 2 4"}));
    } else {
        QCOMPARE(fileErrorOf([&] { to.addFrom(sent, r); }).code(), FileErrorCode::DuplicateKey);
        QCOMPARE(texts(dir.readRecords<Row>("TO.DAT")), QStringList{"3 301 1 9"});
    }
}

// A district beyond the target's BYTE is refused by its check, whatever the duplicates do;
// the transaction around the copy keeps the target as it was.
void TstTableCopy::valueTheTargetRefusesFailsTheCopy()
{
    TempFolder dir;
    dir.writeRecords<Sent>("SENT.DAT", records<Sent>({"1 101 1 1", "300 102 1 2"}));
    dir.writeRecords<Row>("TO.DAT", records<Row>({"3 301 1 9"}));
    Table<Sent> sent(dir.filePath("SENT.DAT"));
    Table<Row> to(dir.filePath("TO.DAT"));
    {
        const Opened openSent(sent, Access::Foreign), openTo(to, Access::Write);
        Transaction tx(to);
        to.removeAll();
        CopyRequest r;
        r.skipDuplicates = true;
        QCOMPARE(fileErrorOf([&] { to.addFrom(sent, r); }).code(), FileErrorCode::ValueOutOfRange);
    }
    QCOMPARE(texts(dir.readRecords<Row>("TO.DAT")), QStringList{"3 301 1 9"});
}

// A stop asked after the first stretch ends the copy; the transaction undoes it, and the
// source is let go with it, so that another copy may follow.
void TstTableCopy::stopBetweenStretchesInATransaction()
{
    TempFolder dir;
    std::vector<Sent> many;
    for (int i = 0; i < 40000; ++i)
        many.push_back(record<Sent>(QStringLiteral("1 %1 %2 1").arg(i / 100 + 1).arg(i % 100)));
    dir.writeRecords<Sent>("SENT.DAT", many);
    Table<Sent> sent(dir.filePath("SENT.DAT"));
    Table<Row> to(dir.filePath("TO.DAT"));
    const Opened openSent(sent, Access::Foreign), openTo(to, Access::Write);
    QList<qint64> asked;
    {
        Transaction tx(to);
        const TableBase::Copied copied = to.addFrom(sent, {}, [&asked](std::int64_t added) {
            asked << added;
            return false;
        });
        QVERIFY(copied.stopped);
        QCOMPARE(asked, QList<qint64>{32768});
    }
    QCOMPARE(to.records(), qint64(0));
    asked.clear();
    QCOMPARE(to.addFrom(sent, {},
                        [&asked](std::int64_t added) {
                            asked << added;
                            return true;
                        })
                 .added,
             qint64(40000));
    QCOMPARE(asked, (QList<qint64>{32768, 40000}));
}

// A folder whose name would end an SQL string and start a statement of its own.
void TstTableCopy::sourcePathIsNoPartOfTheStatement()
{
    TempFolder dir;
    const QString folder = dir.makeFolder("it's'; DETACH main; --");
    dir.writeRecords<Sent>(folder.mid(dir.path().size() + 1) + "/SENT.DAT", records<Sent>(SentRows));
    Table<Sent> sent(folder + "/SENT.DAT");
    Table<Row> to(dir.filePath("TO.DAT"));
    const Opened openSent(sent, Access::Foreign), openTo(to, Access::Write);
    QCOMPARE(to.addFrom(sent, {}).added, qint64(SentRows.size()));
}

// The file put in the source's place after its checks is not the file they passed.
void TstTableCopy::sourceReplacedSinceItsOpenIsRefused()
{
    TempFolder dir;
    dir.writeRecords<Sent>("SENT.DAT", records<Sent>(SentRows));
    dir.writeRecords<Row>("OTHER.DAT", records<Row>(SentRows));
    Table<Sent> sent(dir.filePath("SENT.DAT"));
    Table<Row> to(dir.filePath("TO.DAT"));
    const Opened openSent(sent, Access::Foreign), openTo(to, Access::Write);
    QVERIFY(QFile::remove(dir.filePath("SENT.DAT")));
    QVERIFY(QFile::rename(dir.filePath("OTHER.DAT"), dir.filePath("SENT.DAT")));
    const FileError e = fileErrorOf([&] { to.addFrom(sent, {}); });
    QCOMPARE(e.code(), FileErrorCode::InvalidDataFile);
    QCOMPARE(to.records(), qint64(0));
}

void TstTableCopy::fileRenamedOverTheSourceIsNotRead_data()
{
    QTest::addColumn<int>("access");
    QTest::newRow("own file") << int(Access::Read);
    QTest::newRow("from elsewhere, checked on its open") << int(Access::Foreign);
}

// A file of the same table renamed over the source's name after its open is another file than
// the source's: the copy is refused and adds nothing, also when asked again in one transaction,
// while the source still reads its own records.
void TstTableCopy::fileRenamedOverTheSourceIsNotRead()
{
    QFETCH(int, access);
    TempFolder dir;
    QStringList many;
    for (int i = 1; i <= 25; ++i)
        many << QStringLiteral("3 %1 1 1").arg(300 + i);
    dir.writeRecords<Sent>("SENT.DAT", records<Sent>(SentRows + SentRows));
    dir.writeRecords<Sent>("NEW.DAT", records<Sent>(many));
    Table<Sent> sent(dir.filePath("SENT.DAT"));
    Table<Row> to(dir.filePath("TO.DAT"));
    const Opened openSent(sent, Access(access)), openTo(to, Access::Write);
    QCOMPARE(sent.records(), qint64(10));
    QCOMPARE(std::rename(QFile::encodeName(dir.filePath("NEW.DAT")).constData(),
                         QFile::encodeName(sent.path()).constData()),
             0);
    QCOMPARE(sent.records(), qint64(10));
    const auto copy = [&] { return fileErrorOf([&] { to.addFrom(sent, {}); }); };
    std::vector<FileError> refusals{copy()};
    {
        Transaction tx(to);
        refusals.push_back(copy());
        refusals.push_back(copy());
        QCOMPARE(to.records(), qint64(0));
    }
    for (const FileError& e : refusals) {
        QCOMPARE(e.code(), FileErrorCode::InvalidDataFile);
        QVERIFY2(e.detail().contains(QStringLiteral("другой файл")), qPrintable(e.message()));
        QCOMPARE(e.path(), sent.path());
    }
    QCOMPARE(to.records(), qint64(0));
}

void TstTableCopy::sourceGoneFromItsNameIsRefusedAndNotMade_data()
{
    QTest::addColumn<bool>("targetThere");
    QTest::newRow("a target made by its open") << false;
    QTest::newRow("a target that was there") << true;
}

// A source whose name leads to no file since its open: the copy is refused, adds nothing, and
// makes no file at the source's name, while the source still reads its own records.
void TstTableCopy::sourceGoneFromItsNameIsRefusedAndNotMade()
{
    QFETCH(bool, targetThere);
    TempFolder dir;
    dir.writeRecords<Sent>("SENT.DAT", records<Sent>(SentRows));
    if (targetThere)
        dir.writeRecords<Row>("TO.DAT", {});
    Table<Sent> sent(dir.filePath("SENT.DAT"));
    Table<Row> to(dir.filePath("TO.DAT"));
    const Opened openSent(sent, Access::Foreign), openTo(to, Access::Write);
    QVERIFY(QFile::remove(sent.path()));
    const FileError e = fileErrorOf([&] { to.addFrom(sent, {}); });
    QCOMPARE(dir.snapshot().keys(), QStringList{"TO.DAT"});
    QCOMPARE(e.code(), FileErrorCode::InvalidDataFile);
    QCOMPARE(e.detail(), QStringLiteral("после открытия файл удалён или переименован"));
    QCOMPARE(e.path(), sent.path());
    QCOMPARE(to.records(), qint64(0));
    QCOMPARE(sent.records(), qint64(SentRows.size()));
}

// "value value ... records" of each group.
QStringList groupTexts(const std::vector<CopyGroup>& groups)
{
    QStringList all;
    for (const CopyGroup& g : groups) {
        QStringList words;
        for (std::int64_t v : g.values)
            words << QString::number(v);
        all << words.join(' ') + QStringLiteral(" %1").arg(g.records);
    }
    all.sort();
    return all;
}

void TstTableCopy::groupsOfTheRecordsACopyTakes_data()
{
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<bool>("repeated");
    QTest::addColumn<QStringList>("groups");
    QTest::newRow("institutions") << QStringList{"CODUCH"} << false << QStringList{"101 3", "102 1", "201 1"};
    QTest::newRow("districts and institutions")
        << QStringList{"CODREG", "CODUCH"} << false << QStringList{"1 101 3", "1 102 1", "2 201 1"};
    QTest::newRow("repeated rows") << QStringList{"CODUCH", "UNICODSTR"} << true << QStringList{"101 1 2"};
}

// The records a copy takes (institution 0 left out), grouped as asked.
void TstTableCopy::groupsOfTheRecordsACopyTakes()
{
    QFETCH(QStringList, columns);
    QFETCH(bool, repeated);
    QFETCH(QStringList, groups);
    TempFolder dir;
    dir.writeRecords<Sent>("SENT.DAT", records<Sent>(SentRows + QStringList{"1 101 1 6"}));
    Table<Sent> sent(dir.filePath("SENT.DAT"));
    Table<Row> to(dir.filePath("TO.DAT"));
    const Opened openSent(sent, Access::Foreign), openTo(to, Access::Write);
    CopyRequest r;
    r.where = {{"CODUCH", false, 0}};
    QCOMPARE(groupTexts(to.groupsToCopy(sent, r, columns, repeated)), groups);
    QCOMPARE(to.records(), qint64(0));
}

// Inside one transaction the copies and the groups of one source read it as it was first read
// there, however often they read it; a copy from another source is refused, not served from
// the first one, and may follow once the transaction ends.
void TstTableCopy::oneTransactionReadsOneSource()
{
    TempFolder dir;
    dir.writeRecords<Sent>("SENT.DAT", records<Sent>(SentRows));
    dir.writeRecords<Sent>("OTHER.DAT", records<Sent>({"3 301 1 7", "3 302 1 8"}));
    Table<Sent> sent(dir.filePath("SENT.DAT")), other(dir.filePath("OTHER.DAT"));
    Table<Row> to(dir.filePath("TO.DAT"));
    const Opened openSent(sent, Access::Foreign), openOther(other, Access::Foreign),
        openTo(to, Access::Write);
    {
        Transaction tx(to);
        CopyRequest r;
        r.where = {{"CODUCH", true, 101}};
        QCOMPARE(to.addFrom(sent, r).added, qint64(2));
        r.where = {{"CODUCH", true, 201}};
        QCOMPARE(groupTexts(to.groupsToCopy(sent, r, {"CODUCH"})), QStringList{"201 1"});
        QCOMPARE(to.addFrom(sent, r).added, qint64(1));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, to.addFrom(other, {}));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, to.groupsToCopy(other, {}, {"CODUCH"}));
        tx.commit();
    }
    QCOMPARE(texts(dir.readRecords<Row>("TO.DAT")), QStringList({"1 101 2 2", "1 101 1 4", "2 201 1 1.5"}));
    QCOMPARE(to.addFrom(other, {}).added, qint64(2));
    QCOMPARE(texts(dir.readRecords<Row>("TO.DAT")),
             QStringList({"1 101 2 2", "1 101 1 4", "2 201 1 1.5", "3 301 1 7", "3 302 1 8"}));
}

QTEST_GUILESS_MAIN(TstTableCopy)
#include "tst_tablecopy.moc"
