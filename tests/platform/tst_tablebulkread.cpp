// The bulk range read: the same records in the same order as a record scan over the same
// range, the chosen columns with their exact values, values checked, no write while a pass
// runs.

#include "platform/TableBulkRead.h"
#include "platform/TableFile.h"
#include "support/TempFolder.h"

#include <sqlite3.h>

#include <QTest>
#include <functional>
#include <stdexcept>

using namespace platform;

namespace {

// KEYUCH is unique on (UCH, STR), KEYREG is DUP on (REG, STR), KEYTAB is DUP and OPT on TAB alone,
// and KEYCODE is DUP and NOCASE. VAL has four DECIMAL(15,2) elements, read back as columns VAL1 to
// VAL4.
struct Row
{
    int REG = 0;     // BYTE
    int UCH = 0;     // LONG
    Decimal TAB;     // DECIMAL(5,0)
    int STR = 0;     // SHORT
    QString CODE;    // STRING(6), NOCASE key
    double RATE = 0; // REAL
    Decimal VAL[4];  // DECIMAL(15,2)
    enum Key { KEYUCH, KEYREG, KEYTAB, KEYCODE };
    static const Layout& layout()
    {
        static const Layout L = LayoutOf<Row>("Row", "ROW", Driver::Dat)
                                    .field("REG", &Row::REG, Byte)
                                    .field("UCH", &Row::UCH, Long)
                                    .field("TAB", &Row::TAB, Dec(5, 0))
                                    .field("STR", &Row::STR, Short)
                                    .field("CODE", &Row::CODE, Str(6))
                                    .field("RATE", &Row::RATE, Real)
                                    .field("VAL", &Row::VAL, Dec(15, 2))
                                    .key(Row::KEYUCH, "KEYUCH", {"UCH", "STR"})
                                    .key(Row::KEYREG, "KEYREG", {"REG", "STR"}, Dup)
                                    .key(Row::KEYTAB, "KEYTAB", {"TAB"}, Dup | Opt)
                                    .key(Row::KEYCODE, "KEYCODE", {"CODE"}, Dup | NoCase)
                                    .build();
        return L;
    }
};

// 4 institutions of 2 districts, 6 rows each; every third row has no table (left out of
// the OPT key); codes alternate in case.
std::vector<Row> rows()
{
    std::vector<Row> all;
    // This makes 24 records. The first written is row 6 of UCH 30, so file order is neither UCH
    // nor STR order.
    for (int row = 6; row >= 1; --row) // file order differs from key order
        for (int uch : {30, 10, 40, 20}) {
            Row r;
            // UCH 20 and 40 go to REG 2, and 10 and 30 to REG 1, so each REG holds 12 records.
            r.REG = uch % 20 == 0 ? 2 : 1;
            r.UCH = uch;
            r.STR = row;
            // Rows 3 and 6 get TAB 0, rows 1 and 5 get 2000, and rows 2 and 4 get 1000.
            r.TAB = row % 3 == 0 ? 0 : 1000 * (row % 2 + 1);
            // Odd rows take the mixed-case code and even rows the upper-case one, followed by
            // row%3. For example, row 1 gives Код1 and row 4 gives КОД1.
            r.CODE = (row % 2 ? QStringLiteral("Код") : QStringLiteral("КОД")) + QString::number(row % 3);
            // For example, UCH 10 on row 4 gives a RATE of 10.5.
            r.RATE = uch + row / 8.0;
            for (int k = 0; k < 4; ++k)
                r.VAL[k] = Decimal::fromRaw(std::int64_t(uch) * 100000 + row * 1000 + k * 10 - 5000);
            all.push_back(r);
        }
    return all;
}

using Match = std::function<bool(const Row&)>;

} // namespace

class TstTableBulkRead : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void sameRecordsAsAScan_data();
    void sameRecordsAsAScan();
    void chosenColumnsAndValues();
    void valueOutOfRangeEndsThePass();
    void noWriteWhileAPassRuns();
    void readerStopsThePassAndPassesNest();
    void statementsFollowTheOpenFile();
    void mistakesOfTheCaller();

private:
    std::unique_ptr<TempFolder> m_dir;
    std::unique_ptr<Table<Row>> m_t;
};

void TstTableBulkRead::init()
{
    m_dir = std::make_unique<TempFolder>();
    // The records are written before the table is opened with Access::Read, so every test starts
    // from the same 24 records.
    m_dir->writeRecords<Row>(QStringLiteral("ROWS"), rows());
    m_t = std::make_unique<Table<Row>>(m_dir->filePath(QStringLiteral("ROWS")));
    m_t->open(Access::Read);
}

void TstTableBulkRead::cleanup()
{
    m_t.reset();
    m_dir.reset();
}

void TstTableBulkRead::sameRecordsAsAScan_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("pass"); // all, equal, range
    QTest::addColumn<std::vector<KeyPart>>("low");
    QTest::addColumn<std::vector<KeyPart>>("high");
    QTest::addColumn<Match>("match");
    using V = std::vector<KeyPart>;
    const Match every = [](const Row&) { return true; };
    // Key -1 means file order. An equal pass may take a leading part of the key's components: {20}
    // matches the six rows of UCH 20, and {20, 4} only the one with STR 4.
    QTest::newRow("file order") << -1 << "all" << V{} << V{} << every;
    QTest::newRow("unique key, whole file") << int(Row::KEYUCH) << "all" << V{} << V{} << every;
    QTest::newRow("unique key, one institution")
        << int(Row::KEYUCH) << "equal" << V{20} << V{} << Match([](const Row& r) { return r.UCH == 20; });
    QTest::newRow("unique key, whole component list")
        << int(Row::KEYUCH) << "equal" << V{20, 4} << V{}
        << Match([](const Row& r) { return r.UCH == 20 && r.STR == 4; });
    // Range bounds are inclusive at both ends and may be partial. {15}..{30} takes every row of
    // UCH 20 and 30, while {10,5}..{30,2} starts inside UCH 10 and stops inside UCH 30.
    QTest::newRow("unique key, institutions 15 to 30")
        << int(Row::KEYUCH) << "range" << V{15} << V{30}
        << Match([](const Row& r) { return r.UCH >= 15 && r.UCH <= 30; });
    QTest::newRow("unique key, from one row to another")
        << int(Row::KEYUCH) << "range" << V{10, 5} << V{30, 2} << Match([](const Row& r) {
               return (r.UCH > 10 || (r.UCH == 10 && r.STR >= 5)) &&
                      (r.UCH < 30 || (r.UCH == 30 && r.STR <= 2));
           });
    QTest::newRow("DUP key, one district")
        << int(Row::KEYREG) << "equal" << V{2} << V{} << Match([](const Row& r) { return r.REG == 2; });
    // OPT keeps the TAB-0 rows out of KEYTAB even in a whole-file pass. 2000 is given as an
    // integer KeyPart for a decimal component.
    QTest::newRow("OPT key, whole file")
        << int(Row::KEYTAB) << "all" << V{} << V{} << Match([](const Row& r) { return !r.TAB.isZero(); });
    QTest::newRow("OPT key, one table, a decimal given as a number")
        << int(Row::KEYTAB) << "equal" << V{2000} << V{} << Match([](const Row& r) { return r.TAB == 2000; });
    // Under NOCASE, кОд1 matches both Код1 (row 1) and КОД1 (row 4) of each UCH.
    QTest::newRow("NOCASE key, either case")
        << int(Row::KEYCODE) << "equal" << V{"кОд1"} << V{}
        << Match([](const Row& r) { return r.CODE.compare("код1", Qt::CaseInsensitive) == 0; });
    // No UCH lies between 31 and 39, so the pass hands out nothing and returns 0.
    QTest::newRow("nothing in range")
        << int(Row::KEYUCH) << "range" << V{31} << V{39} << Match([](const Row&) { return false; });
}

// The record numbers of a pass are those a record scan of the same key gives, filtered.
void TstTableBulkRead::sameRecordsAsAScan()
{
    QFETCH(int, key);
    QFETCH(QString, pass);
    QFETCH(std::vector<KeyPart>, low);
    QFETCH(std::vector<KeyPart>, high);
    QFETCH(Match, match);
    // The expected list holds the record numbers a record scan over the same key gives, filtered
    // by match. The pass must give the same numbers in the same order.
    QList<std::int64_t> expected;
    if (key < 0)
        m_t->set();
    else
        m_t->setKey(key);
    Row r;
    while (m_t->next(r))
        if (match(r))
            expected << m_t->pointer();
    BulkRead read(*m_t, key, {"UCH"});
    QList<std::int64_t> got;
    const auto collect = [&](const BulkRow& row) { got << row.recno(); };
    // Each pass returns the number of rows it handed to the reader.
    const std::int64_t n = pass == "all"     ? read.all(collect)
                           : pass == "equal" ? read.equal(low, collect)
                                             : read.range(low, high, collect);
    QCOMPARE(got, expected);
    QCOMPARE(n, std::int64_t(expected.size()));
}

void TstTableBulkRead::chosenColumnsAndValues()
{
    // Column names are matched case-insensitively, and an array field's name expands to all its
    // elements. STR is column 0, VAL1 to VAL4 are 1 to 4, TAB is 5, CODE 6, RATE 7, val3 repeats
    // VAL3 at 8, and REG is 9: ten columns in all.
    BulkRead read(*m_t, Row::KEYUCH, {"STR", "VAL", "TAB", "CODE", "RATE", "val3", "REG"});
    QCOMPARE(read.columnCount(), 10);
    QCOMPARE(read.position("VAL"), 1);
    // position gives the first column of a name, so VAL3 is 3, not its repeat at 8. A field that
    // was not chosen gives -1.
    QCOMPARE(read.position("VAL3"), 3);
    QCOMPARE(read.position("TAB"), 5);
    QCOMPARE(read.position("UCH"), -1);
    int seen = 0;
    // UCH 40 has six rows. Each is checked against the record read by its record number.
    read.equal({40}, [&](const BulkRow& row) {
        Row r;
        QVERIFY(m_t->getByPointer(row.recno(), r));
        QCOMPARE(row.integer(0), r.STR);
        for (int k = 0; k < 4; ++k)
            QCOMPARE(row.decimal(1 + k), r.VAL[k]);
        // scaled(2) gives VAL2 as an integer scaled by two places. Decimal and integer columns can
        // each be read either way, as TAB and REG show.
        QCOMPARE(row.scaled(2), r.VAL[1].toScaled(2));
        QCOMPARE(row.decimal(5), r.TAB);
        QCOMPARE(row.integer(5), int(r.TAB.toScaled(0)));
        QCOMPARE(row.text(6), r.CODE);
        QCOMPARE(row.real(7), r.RATE);
        QCOMPARE(row.decimal(8), r.VAL[2]);
        QCOMPARE(row.integer(9), r.REG);
        QCOMPARE(row.decimal(9), Decimal(r.REG));
        ++seen;
    });
    QCOMPARE(seen, 6);
}

// A value another tool wrote past its field never reaches the caller.
void TstTableBulkRead::valueOutOfRangeEndsThePass()
{
    sqlite3* db = m_t->file()->db();
    // ignore_check_constraints lets the UPDATE store a value beyond DECIMAL(15,2) in column VAL2
    // of the row with UCH 20 and STR 3.
    QCOMPARE(sqlite3_exec(db,
                          "PRAGMA ignore_check_constraints = ON; "
                          "UPDATE records SET VAL2 = 1000000000000000000 WHERE UCH = 20 AND STR = 3",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    BulkRead read(*m_t, Row::KEYUCH, {"STR", "VAL"});
    QList<int> seen;
    const FileError e =
        fileErrorOf([&] { read.equal({20}, [&](const BulkRow& row) { seen << row.integer(0); }); });
    QCOMPARE(e.code(), FileErrorCode::InvalidDataFile);
    QVERIFY2(e.detail().contains("ROW:VAL2"), qPrintable(e.detail()));
    // The pass over UCH 20 in STR order handed over rows 1 and 2, then stopped at row 3 with
    // InvalidDataFile naming ROW:VAL2.
    QCOMPARE(seen, QList<int>({1, 2}));
    QCOMPARE(read.equal({10}, [](const BulkRow&) {}), std::int64_t(6)); // the next pass reads on
}

void TstTableBulkRead::noWriteWhileAPassRuns()
{
    BulkRead read(*m_t, Row::KEYREG, {"STR"});
    Row extra;
    extra.UCH = 99;
    // Adding to the table from inside a pass throws std::logic_error.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, read.all([&](const BulkRow&) { m_t->add(extra); }));
    // The pass that threw has ended: the table takes writes again, and get() works in a pass.
    m_t->add(extra);
    int found = 0;
    read.equal({1}, [&](const BulkRow& row) {
        Row r;
        // getByPointer works inside a pass. extra has REG 0, so the count is the 12 rows of REG 1
        // without it.
        found += m_t->getByPointer(row.recno(), r);
    });
    QCOMPARE(found, 12);
}

// The rows are handed over from inside the statement: what the reader throws ends the pass
// with the rows before it and comes out as thrown; a reader may run a pass of its own on the
// same table, of the same columns too; the statement's function serves no statement but a
// pass.
void TstTableBulkRead::readerStopsThePassAndPassesNest()
{
    BulkRead read(*m_t, Row::KEYUCH, {"UCH", "STR"});
    QList<int> seen;
    try {
        read.equal({20}, [&](const BulkRow& row) {
            // The reader throws at STR 3. The exception comes out unchanged, after the rows before
            // it were delivered.
            if (row.integer(1) == 3)
                throw std::runtime_error("enough");
            seen << row.integer(1);
        });
        QFAIL("the reader's exception did not come out");
    } catch (const std::runtime_error& e) {
        QCOMPARE(QByteArray(e.what()), QByteArray("enough"));
    }
    QCOMPARE(seen, QList<int>({1, 2}));
    BulkRead inner(*m_t, Row::KEYREG, {"UCH"});
    std::int64_t innerRows = 0;
    QCOMPARE(read.equal({10},
                        [&](const BulkRow& row) {
                            // Each of the six UCH 10 rows runs an inner pass on REG 1 (10 % 20 is
                            // not 0), which has 12 rows: 6 × 12 in all.
                            innerRows +=
                                inner.equal({row.integer(0) % 20 == 0 ? 2 : 1}, [](const BulkRow&) {});
                        }),
             std::int64_t(6));
    QCOMPARE(innerRows, std::int64_t(6 * 12));
    // A read of the same key and columns would run the same statement as the one under it.
    BulkRead twin(*m_t, Row::KEYUCH, {"UCH", "STR"});
    QList<int> pairs;
    QCOMPARE(read.equal({20},
                        [&](const BulkRow& row) {
                            int rows = 0;
                            // twin has the same key and columns as read. Its pass over UCH 40
                            // gives six rows each time, and the outer pass then goes on, so each
                            // pair is STR × 100 + 6.
                            twin.equal({40}, [&](const BulkRow& t) { rows += t.integer(0) == 40; });
                            pairs << row.integer(1) * 100 + rows;
                        }),
             std::int64_t(6));
    QCOMPARE(pairs, QList<int>({106, 206, 306, 406, 506, 606}));
    // Starting a BulkRead again from inside its own pass throws std::logic_error. Afterwards the
    // same object runs passes normally.
    QVERIFY_THROWS_EXCEPTION(
        std::logic_error, read.equal({10}, [&](const BulkRow&) { read.equal({20}, [](const BulkRow&) {}); }));
    QCOMPARE(read.equal({20}, [](const BulkRow&) {}), std::int64_t(6));
    char* error = nullptr;
    // kelvaro_bulk, called from an ordinary SELECT, gives SQLITE_ERROR. sqlite3_free releases the
    // message it wrote.
    QCOMPARE(
        sqlite3_exec(m_t->file()->db(), "SELECT kelvaro_bulk(1, 2) FROM records", nullptr, nullptr, &error),
        SQLITE_ERROR);
    sqlite3_free(error);
}

// A BulkRead outlives a close and a new open of its table.
void TstTableBulkRead::statementsFollowTheOpenFile()
{
    BulkRead read(*m_t, Row::KEYUCH, {"VAL"});
    Decimal before;
    // before sums VAL1 over the six UCH 10 rows.
    read.equal({10}, [&](const BulkRow& row) { before += row.decimal(0); });
    m_t->close();
    // While the table is closed a pass fails with FileNotOpen. After reopening, the same object
    // reads the same values.
    QCOMPARE(fileErrorCodeOf([&] { read.all([](const BulkRow&) {}); }), FileErrorCode::FileNotOpen);
    m_t->open(Access::Read);
    Decimal after;
    read.equal({10}, [&](const BulkRow& row) { after += row.decimal(0); });
    QCOMPARE(after, before);
    // before is non-zero, so the equal sums come from real reads.
    QVERIFY(!before.isZero());
}

void TstTableBulkRead::mistakesOfTheCaller()
{
    // An unknown column and key number 7 (Row's keys are 0 to 3) are both refused when the
    // BulkRead is built.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, BulkRead(*m_t, Row::KEYUCH, {"NOSUCH"}));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, BulkRead(*m_t, 7, {"UCH"}));
    BulkRead read(*m_t, Row::KEYUCH, {"UCH"});
    const auto none = [](const BulkRow&) {};
    // KEYUCH has two components, so three parts are too many. A range with one part against two, a
    // text part for the LONG UCH, and an equal pass in file order are refused too.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, read.equal({1, 2, 3}, none));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, read.range({1}, {1, 2}, none));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, read.equal({"text"}, none));
    BulkRead byFile(*m_t, -1, {"UCH"});
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, byFile.equal({1}, none));
}

QTEST_GUILESS_MAIN(TstTableBulkRead)
#include "tst_tablebulkread.moc"
