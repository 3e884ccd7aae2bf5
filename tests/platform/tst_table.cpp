// Record statements of the keyed tables: positions, reads, writes, keys and their flags.

#include "platform/Table.h"
#include "platform/TableFile.h"

#include "support/TempFolder.h"
#include <sqlite3.h>

#include <QSet>
#include <QTest>
#include <functional>

using namespace platform;

namespace {

// Each field's trailing comment gives its stored type, matching the field() calls in layout(). The
// five keys cover the flag combinations: KEYREG is DUP, KEYUCH is unique, KEYNAME is DUP and
// NOCASE, KEYTAB is DUP and OPT over two components, and KEYCODE is unique with OPT and NOCASE.
struct Rep
{
    int REG = 0;    // BYTE
    int UCH = 0;    // LONG
    Decimal TAB;    // DECIMAL(5,0)
    int STR = 0;    // SHORT
    QString NAME;   // STRING(8)
    QString CODE;   // STRING(5)
    // VAL is an array field of three elements. Error details number its elements from 1, so a bad
    // value in VAL[1] is reported as VAL2.
    Decimal VAL[3]; // DECIMAL(15,2)
    // The enumerators are the key numbers passed to get, setKey, setKeyFrom and removeGroup. Each
    // must equal the key's place among the .key() calls below, which keyNumbersAreTheirPlaces
    // checks.
    enum Key { KEYREG, KEYUCH, KEYNAME, KEYTAB, KEYCODE };

    static const Layout& layout()
    {
        // The layout is built once, on the first call, and later calls return the same object.
        static const Layout L = LayoutOf<Rep>("Rep", "REP", Driver::Dat)
                                    .field("REG", &Rep::REG, Byte)
                                    .field("UCH", &Rep::UCH, Long)
                                    .field("TAB", &Rep::TAB, Dec(5, 0))
                                    .field("STR", &Rep::STR, Short)
                                    .field("NAME", &Rep::NAME, Str(8))
                                    .field("CODE", &Rep::CODE, Str(5))
                                    .field("VAL", &Rep::VAL, Dec(15, 2))
                                    .key(Rep::KEYREG, "KEYREG", {"REG", "STR"}, Dup)
                                    .key(Rep::KEYUCH, "KEYUCH", {"UCH", "STR"})
                                    .key(Rep::KEYNAME, "KEYNAME", {"NAME"}, Dup | NoCase)
                                    .key(Rep::KEYTAB, "KEYTAB", {"TAB", "NAME"}, Dup | Opt)
                                    .key(Rep::KEYCODE, "KEYCODE", {"CODE"}, Opt | NoCase)
                                    .build();
        return L;
    }
};

// A key put in front of the others without its number moved in the enum.
struct Renumbered
{
    int A = 0, B = 0;
    enum Key { KEYA, KEYB };
    // Unlike Rep, this layout is built anew on every call. It is expected to throw at build(),
    // because KEYB, numbered 1, is declared at place 0.
    static Layout layout()
    {
        return LayoutOf<Renumbered>("Renumbered", "REN", Driver::Dat)
            .field("A", &Renumbered::A, Long)
            .field("B", &Renumbered::B, Long)
            .key(Renumbered::KEYB, "KEYB", {"B"})
            .key(Renumbered::KEYA, "KEYA", {"A"})
            .build();
    }
};

Rep rep(int reg, int uch, int str, const QString& name = {}, int tab = 0)
{
    // CODE stays empty. fill adds five such records without a duplicate-key error, so the unique
    // KEYCODE, being OPT, leaves blank records out. VAL[0] always gets the same non-zero raw
    // value, so round trips also cover a set decimal.
    Rep r;
    r.REG = reg;
    r.UCH = uch;
    r.STR = str;
    r.NAME = name;
    r.TAB = tab;
    r.VAL[0] = Decimal::fromRaw(1250);
    return r;
}

bool same(const Rep& a, const Rep& b)
{
    // Every field is compared, including all three VAL elements. Tests use this where a whole
    // record must round-trip or stay untouched.
    return a.REG == b.REG && a.UCH == b.UCH && a.TAB == b.TAB && a.STR == b.STR && a.NAME == b.NAME &&
           a.CODE == b.CODE && a.VAL[0] == b.VAL[0] && a.VAL[1] == b.VAL[1] && a.VAL[2] == b.VAL[2];
}

// The names of the records a scan hands out from its current position on.
QStringList names(Table<Rep>& t, bool forward)
{
    // The caller must place the scan first with set, setKey, setKeyFrom or setFromPointer. The
    // loop ends at the first false from next or previous, so an exhausted scan gives an empty
    // list.
    QStringList all;
    Rep r;
    while (forward ? t.next(r) : t.previous(r))
        all << r.NAME;
    return all;
}

// These tests write record by record; waiting for the disk at every commit would only make
// them slow (the killed-writer test covers durability).
void withoutDiskWaits(TableBase& t)
{
    sqlite3_exec(t.file()->db(), "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
}

} // namespace

Q_DECLARE_METATYPE(platform::FileErrorCode)

class TstTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void fileOrder();
    void keyOrderTiesByRecordNumber();
    void setKeyFrom_data();
    void setKeyFrom();
    void getByKeyAndPointer();
    void getNotFoundLeavesBuffer();
    void putAndRemoveActOnPointer();
    void putOfRecordDeletedElsewhere();
    void recordsAndRemoveAll();
    void removeGroup_data();
    void removeGroup();
    void duplicateKeyWritesNothing();
    void valueOutOfRangeWritesNothing_data();
    void valueOutOfRangeWritesNothing();
    void limitsRoundTrip();
    void stringsCutAndTrimmed_data();
    void stringsCutAndTrimmed();
    void optKeyLeavesBlankRecordsOut();
    void nocaseOrdersAndFindsCyrillic();
    void nocaseUniqueKey();
    void scanWhileWriting_data();
    void scanWhileWriting();
    void writesOfAnotherTableObjectAreSeen();
    void transactions();
    void statementsNeedOpenFile();
    void keyNumbersAreTheirPlaces();

private:
    void fill();
    std::unique_ptr<TempFolder> m_dir;
    std::unique_ptr<Table<Rep>> m_t;
};

void TstTable::init()
{
    // Each test gets a fresh folder and a new, empty REP table. withoutDiskWaits comes after
    // open() because it works on the opened file's connection.
    m_dir = std::make_unique<TempFolder>();
    m_t = std::make_unique<Table<Rep>>(m_dir->filePath(QStringLiteral("REP")));
    m_t->open();
    withoutDiskWaits(*m_t);
}

void TstTable::cleanup()
{
    // The table is reset before the folder, so it lets go of its file before the folder holding it
    // goes.
    m_t.reset();
    m_dir.reset();
}

// Five records: KEYREG orders them e b d a c (b/d and a/c tie on (REG, STR)).
void TstTable::fill()
{
    // These are records 1 to 5, a to e, in file order. UCH 10 to 14 keep KEYUCH unique in the same
    // order. The (REG, STR) pairs are (2,1), (1,5), (2,1), (1,5) and (1,2), which gives KEYREG's
    // order e b d a c.
    m_t->add(rep(2, 10, 1, QStringLiteral("a")));
    m_t->add(rep(1, 11, 5, QStringLiteral("b")));
    m_t->add(rep(2, 12, 1, QStringLiteral("c")));
    m_t->add(rep(1, 13, 5, QStringLiteral("d")));
    m_t->add(rep(1, 14, 2, QStringLiteral("e")));
}

void TstTable::fileOrder()
{
    fill();
    // After add() the pointer names the last record added, here 5. set() with no key scans by
    // record number, and it is called again before each scan because names() exhausts it.
    QCOMPARE(m_t->pointer(), 5);
    m_t->set();
    QCOMPARE(names(*m_t, true), QStringList({"a", "b", "c", "d", "e"}));
    m_t->set();
    QCOMPARE(names(*m_t, false), QStringList({"e", "d", "c", "b", "a"}));
    // setFromPointer(3) includes record 3 in both directions: forward gives c d e, backward gives
    // c b a.
    m_t->setFromPointer(3);
    QCOMPARE(names(*m_t, true), QStringList({"c", "d", "e"}));
    m_t->setFromPointer(3);
    QCOMPARE(names(*m_t, false), QStringList({"c", "b", "a"}));

    // Reading turns round where it stands.
    m_t->set();
    Rep r;
    // Three nexts stop at c, with pointer 3. previous then gives b, not c again: a change of
    // direction steps on from the current record instead of rereading it.
    QVERIFY(m_t->next(r) && m_t->next(r) && m_t->next(r));
    QCOMPARE(r.NAME, "c");
    QCOMPARE(m_t->pointer(), 3);
    QVERIFY(m_t->previous(r));
    QCOMPARE(r.NAME, "b");
}

void TstTable::keyOrderTiesByRecordNumber()
{
    fill();
    // b and d tie on (1,5), and a and c tie on (2,1). Each pair comes in record-number order going
    // forward and reversed going backward. KEYUCH then orders by UCH 10 to 14, which is a to e.
    m_t->setKey(Rep::KEYREG);
    QCOMPARE(names(*m_t, true), QStringList({"e", "b", "d", "a", "c"}));
    m_t->setKey(Rep::KEYREG);
    QCOMPARE(names(*m_t, false), QStringList({"c", "a", "d", "b", "e"}));
    m_t->setKey(Rep::KEYUCH);
    QCOMPARE(names(*m_t, true), QStringList({"a", "b", "c", "d", "e"}));
}

void TstTable::setKeyFrom_data()
{
    QTest::addColumn<int>("reg");
    QTest::addColumn<int>("str");
    QTest::addColumn<QStringList>("forward");
    QTest::addColumn<QStringList>("backward");
    // On a group: (1,5) is held by b and d. Forward starts at the group's first record and
    // backward at its last, so both directions read the whole group. Between groups: no record
    // holds (1,3), so forward starts at the next greater value (b) and backward at the next
    // smaller one (e).
    QTest::newRow("on a group") << 1 << 5 << QStringList{"b", "d", "a", "c"} << QStringList{"d", "b", "e"};
    QTest::newRow("between groups") << 1 << 3 << QStringList{"b", "d", "a", "c"} << QStringList{"e"};
    // A value below or above every key gives the whole file in one direction and nothing in the
    // other.
    QTest::newRow("before all") << 0 << 0 << QStringList{"e", "b", "d", "a", "c"} << QStringList{};
    QTest::newRow("after all") << 3 << 0 << QStringList{} << QStringList{"c", "a", "d", "b", "e"};
    QTest::newRow("last group") << 2 << 1 << QStringList{"a", "c"} << QStringList{"c", "a", "d", "b", "e"};
}

void TstTable::setKeyFrom()
{
    QFETCH(int, reg);
    QFETCH(int, str);
    QFETCH(QStringList, forward);
    QFETCH(QStringList, backward);
    fill();
    // Only REG and STR belong to KEYREG, so the probe's UCH 0 and empty NAME play no part.
    const Rep from = rep(reg, 0, str);
    m_t->setKeyFrom(Rep::KEYREG, from);
    QCOMPARE(names(*m_t, true), forward);
    m_t->setKeyFrom(Rep::KEYREG, from);
    QCOMPARE(names(*m_t, false), backward);
}

void TstTable::getByKeyAndPointer()
{
    fill();
    Rep r = rep(0, 12, 1);
    // (12, 1) is c's KEYUCH value. get fills the whole buffer from the found record (REG 2 and the
    // VAL[0] that rep sets) and moves the pointer to record 3.
    QVERIFY(m_t->get(Rep::KEYUCH, r));
    QCOMPARE(r.NAME, "c");
    QCOMPARE(r.REG, 2);
    QCOMPARE(r.VAL[0], Decimal::fromRaw(1250));
    QCOMPARE(m_t->pointer(), 3);

    // A DUP key finds the first record of the group.
    r = rep(1, 0, 5);
    // The probe's UCH 0 is ignored because it is not part of KEYREG. Of b and d, which share
    // (1,5), the lower record number comes first.
    QVERIFY(m_t->get(Rep::KEYREG, r));
    QCOMPARE(r.NAME, "b");
    QCOMPARE(m_t->pointer(), 2);

    // getByPointer reads by record number and also sets the pointer.
    QVERIFY(m_t->getByPointer(4, r));
    QCOMPARE(r.NAME, "d");
    QCOMPARE(m_t->pointer(), 4);

    // A get leaves the scan where it was.
    m_t->setKey(Rep::KEYREG);
    QVERIFY(m_t->next(r));
    // The scan has read e in KEYREG order. The get of a by KEYUCH moves the pointer, yet the next
    // scan step still gives b, the record after e.
    QVERIFY(m_t->get(Rep::KEYUCH, r = rep(0, 10, 1)));
    QVERIFY(m_t->next(r));
    QCOMPARE(r.NAME, "b");
}

void TstTable::getNotFoundLeavesBuffer()
{
    fill();
    // The probe differs from every stored record in every field, so a failed get that wrote any
    // part of the buffer would show up in same().
    Rep probe = rep(7, 99, 3, QStringLiteral("zz"), 17);
    probe.CODE = QStringLiteral("Q");
    probe.VAL[2] = Decimal::fromRaw(-5);
    const Rep before = probe;
    QVERIFY(!m_t->get(Rep::KEYUCH, probe));
    QVERIFY(same(probe, before));
    QVERIFY(!m_t->getByPointer(42, probe));
    QVERIFY(same(probe, before));
    // A key value beyond its field finds nothing instead of failing.
    probe.REG = 300;
    // 300 cannot be stored in a BYTE, yet get returns false instead of throwing, and the buffer
    // keeps the 300.
    QVERIFY(!m_t->get(Rep::KEYREG, probe));
    QCOMPARE(probe.REG, 300);
}

void TstTable::putAndRemoveActOnPointer()
{
    fill();
    Rep r = rep(0, 11, 5);
    // (11, 5) finds b by KEYUCH, so the pointer is 2 and the put below rewrites record 2.
    QVERIFY(m_t->get(Rep::KEYUCH, r));
    r.NAME = QStringLiteral("B2");
    r.VAL[1] = Decimal::parse(QStringLiteral("-12.5"));
    // put writes the whole buffer back to the record at the pointer: NAME and VAL[1] change, and
    // everything else is stored as read.
    m_t->put(r);
    Rep back;
    QVERIFY(m_t->getByPointer(2, back));
    QVERIFY(same(back, r));

    // A put that would duplicate a unique key changes nothing.
    Rep dup = back;
    // UCH 10 with STR 1 is a's KEYUCH value, so the put is refused and record 2 keeps UCH 11.
    dup.UCH = 10, dup.STR = 1;
    QCOMPARE(fileErrorCodeOf([&] { m_t->put(dup); }), FileErrorCode::DuplicateKey);
    QVERIFY(m_t->getByPointer(2, back));
    QCOMPARE(back.UCH, 11);

    // remove deletes record 2 and clears the pointer to 0. With no current record, the remove and
    // put that follow fail with RecordNotAvailable instead of touching any record.
    m_t->remove();
    QCOMPARE(m_t->pointer(), 0);
    QCOMPARE(m_t->records(), 4);
    QVERIFY(!m_t->getByPointer(2, back));
    QCOMPARE(fileErrorCodeOf([&] { m_t->remove(); }), FileErrorCode::RecordNotAvailable);
    QCOMPARE(fileErrorCodeOf([&] { m_t->put(r); }), FileErrorCode::RecordNotAvailable);

    // add() points at the new record.
    m_t->add(rep(9, 50, 1, QStringLiteral("new")));
    // Here the new record gets a number above 5, even though record 2 has been freed.
    const std::int64_t added = m_t->pointer();
    QVERIFY(added > 5);
    m_t->remove();
    QVERIFY(!m_t->getByPointer(added, back));
}

void TstTable::putOfRecordDeletedElsewhere()
{
    fill();
    // other is a second table object on the same file. Both read record 3, then other deletes it.
    Table<Rep> other(m_t->path());
    other.open();
    withoutDiskWaits(other);
    Rep r;
    QVERIFY(m_t->getByPointer(3, r));
    QVERIFY(other.getByPointer(3, r));
    other.remove();
    // m_t's pointer still names record 3, but that record is gone. put and remove both report
    // RecordNotFound, which differs from the RecordNotAvailable given for a zero pointer, and the
    // count stays at 4.
    QCOMPARE(fileErrorCodeOf([&] { m_t->put(r); }), FileErrorCode::RecordNotFound);
    QCOMPARE(fileErrorCodeOf([&] { m_t->remove(); }), FileErrorCode::RecordNotFound);
    QCOMPARE(m_t->records(), 4);
}

void TstTable::recordsAndRemoveAll()
{
    QCOMPARE(m_t->records(), 0);
    fill();
    QCOMPARE(m_t->records(), 5);
    // removeAll empties the file and clears the pointer, so a scan placed afterwards reads
    // nothing.
    m_t->removeAll();
    QCOMPARE(m_t->records(), 0);
    QCOMPARE(m_t->pointer(), 0);
    m_t->set();
    QCOMPARE(names(*m_t, true), QStringList());
}

void TstTable::removeGroup_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("reg");
    QTest::addColumn<int>("uch");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("left");
    // The eight names are in UCH order, which is also file order. The empty name belongs to the
    // record that is blank in both KEYTAB components.
    const QStringList all{"a", "b", "c", "d", "e", "ёж", "tab", ""};
    const auto without = [&](const QStringList& gone) {
        QStringList l = all;
        for (const QString& g : gone)
            l.removeAll(g);
        return l;
    };
    // The final 1 passed to removeGroup makes only the key's first component count, as these rows
    // show. REG 1 alone takes b, d and e whatever their STR, and TAB 0 takes every record in
    // KEYTAB with TAB 0.
    QTest::newRow("dup key") << int(Rep::KEYREG) << 1 << 0 << QString() << 0 << without({"b", "d", "e"});
    QTest::newRow("dup key, other value")
        << int(Rep::KEYREG) << 2 << 0 << QString() << 0 << without({"a", "c", "ёж"});
    QTest::newRow("unique key") << int(Rep::KEYUCH) << 0 << 12 << QString() << 0 << without({"c"});
    // UCH 99 matches nothing, so removeGroup returns 0 and all eight records remain.
    QTest::newRow("no such value") << int(Rep::KEYUCH) << 0 << 99 << QString() << 0 << all;
    // NOCASE: a value in other case is the same value.
    QTest::newRow("nocase") << int(Rep::KEYNAME) << 0 << 0 << QStringLiteral("ЁЖ") << 0 << without({"ёж"});
    // OPT: a record blank in every component is not among the key's records.
    QTest::newRow("opt key, 0") << int(Rep::KEYTAB) << 0 << 0 << QString() << 0
                                << without({"a", "b", "c", "d", "e", "ёж"});
    QTest::newRow("opt key, 7") << int(Rep::KEYTAB) << 0 << 0 << QString() << 7 << without({"tab"});
}

void TstTable::removeGroup()
{
    QFETCH(int, key);
    QFETCH(int, reg);
    QFETCH(int, uch);
    QFETCH(QString, name);
    QFETCH(int, tab);
    QFETCH(QStringList, left);
    fill();
    // ёж joins REG 2, "tab" is the only record with TAB 7, and the last record has an empty NAME
    // and TAB 0, so OPT leaves it out of KEYTAB.
    m_t->add(rep(2, 15, 3, QStringLiteral("ёж")));
    m_t->add(rep(3, 16, 1, QStringLiteral("tab"), 7));
    m_t->add(rep(3, 17, 2, QString(), 0));
    const int before = int(m_t->records());

    // A scan that stands in the middle of the records goes on past the deleted ones.
    m_t->setKey(Rep::KEYUCH);
    Rep r;
    // The scan stands on a, the first record in KEYUCH. Whether or not the group includes a, later
    // reads go on with the survivors after it, so the expected rest is left without a.
    QVERIFY(m_t->next(r));
    // removeGroup returns the number of records it deleted.
    QCOMPARE(m_t->removeGroup(key, rep(reg, uch, 0, name, tab), 1), before - left.size());
    QStringList rest;
    while (m_t->next(r))
        rest << r.NAME;
    QStringList expected = left;
    expected.removeAll(QStringLiteral("a"));
    QCOMPARE(rest, expected);
    m_t->set();
    // A fresh file-order scan shows exactly the survivors.
    QCOMPARE(names(*m_t, true), left);

    // Inside a transaction that does not commit, nothing was deleted.
    m_t->add(rep(1, 20, 9, QStringLiteral("z")));
    {
        Transaction tx(*m_t);
        // The group is z alone (UCH 20). The transaction is destroyed without commit(), so the
        // deletion is undone and z is counted again.
        QVERIFY(m_t->removeGroup(Rep::KEYUCH, rep(0, 20, 0), 1) == 1);
    }
    QCOMPARE(m_t->records(), left.size() + 1);
}

void TstTable::duplicateKeyWritesNothing()
{
    fill();
    // dup repeats c's KEYUCH value (12, 1). Its other keys are DUP or, for KEYCODE, blank, so only
    // KEYUCH can refuse it.
    Rep dup = rep(5, 12, 1, QStringLiteral("dup"));
    try {
        m_t->add(dup);
        QFAIL("a duplicate was added");
    } catch (const FileError& e) {
        // A refused duplicate carries error number 40. The detail names table and key as
        // REP:KEYUCH, and the message carries the file's path.
        QCOMPARE(e.number(), 40);
        QVERIFY2(e.detail().contains("REP:KEYUCH"), qPrintable(e.detail()));
        QVERIFY(e.message().contains(m_t->path()));
    }
    QCOMPARE(m_t->records(), 5);
    // A refused add neither counts as a record nor moves the pointer off record 5.
    QCOMPARE(m_t->pointer(), 3 + 2); // unchanged: still the last record added
    m_t->set();
    QCOMPARE(names(*m_t, true), QStringList({"a", "b", "c", "d", "e"}));

    // Inside a transaction the refused record leaves the others standing.
    {
        Transaction tx(*m_t);
        m_t->add(rep(1, 20, 1, QStringLiteral("f")));
        // A refused add inside a transaction does not abort it: f and g both persist after
        // commit(), making 7 records.
        QCOMPARE(fileErrorCodeOf([&] { m_t->add(dup); }), FileErrorCode::DuplicateKey);
        m_t->add(rep(1, 21, 1, QStringLiteral("g")));
        tx.commit();
    }
    QCOMPARE(m_t->records(), 7);
}

void TstTable::valueOutOfRangeWritesNothing_data()
{
    QTest::addColumn<std::function<void(Rep&)>>("change");
    QTest::addColumn<QString>("field");
    using F = std::function<void(Rep&)>;
    // Each row sets one field to a value its type cannot hold. The expected detail is the table,
    // the field and the given value, with array elements numbered from 1.
    QTest::newRow("BYTE 300") << F([](Rep& r) { r.REG = 300; }) << "REP:REG=300";
    QTest::newRow("BYTE -1") << F([](Rep& r) { r.REG = -1; }) << "REP:REG=-1";
    QTest::newRow("SHORT 32768") << F([](Rep& r) { r.STR = 32768; }) << "REP:STR=32768";
    QTest::newRow("SHORT -32769") << F([](Rep& r) { r.STR = -32769; }) << "REP:STR=-32769";
    // DECIMAL(5,0) holds at most five integer digits, so 100000 is refused. 99999.5 has no room
    // for its fraction, rounds up to 100000, and is refused as well.
    QTest::newRow("DECIMAL(5,0) 100000") << F([](Rep& r) { r.TAB = 100000; }) << "REP:TAB=100000";
    QTest::newRow("DECIMAL(5,0) rounds up past 99999")
        << F([](Rep& r) { r.TAB = Decimal::parse(QStringLiteral("99999.5")); }) << "REP:TAB=99999.5";
    // DECIMAL(15,2) leaves 13 integer digits, and 10^13 needs 14.
    QTest::newRow("DECIMAL(15,2) 10^13")
        << F([](Rep& r) { r.VAL[1] = Decimal::parse(QStringLiteral("10000000000000")); })
        << "REP:VAL2=10000000000000";
    QTest::newRow("DECIMAL(15,2) -10^13")
        << F([](Rep& r) { r.VAL[2] = Decimal::parse(QStringLiteral("-10000000000000")); })
        << "REP:VAL3=-10000000000000";
}

void TstTable::valueOutOfRangeWritesNothing()
{
    QFETCH(std::function<void(Rep&)>, change);
    QFETCH(QString, field);
    fill();
    // UCH 30 is not yet used, so only the changed field can make this add fail.
    Rep bad = rep(1, 30, 1, QStringLiteral("bad"));
    change(bad);
    try {
        m_t->add(bad);
        QFAIL("an out-of-range value was written");
    } catch (const FileError& e) {
        QCOMPARE(e.code(), FileErrorCode::ValueOutOfRange);
        QCOMPARE(e.detail(), field);
    }
    QCOMPARE(m_t->records(), 5);

    // The same through put: the stored record stays as it was.
    Rep r;
    // Record 1 (a) is changed in the buffer and put back. The refused put must leave the stored
    // record as it was.
    QVERIFY(m_t->getByPointer(1, r));
    const Rep before = r;
    change(r);
    QCOMPARE(fileErrorCodeOf([&] { m_t->put(r); }), FileErrorCode::ValueOutOfRange);
    QVERIFY(m_t->getByPointer(1, r));
    QVERIFY(same(r, before));
}

void TstTable::limitsRoundTrip()
{
    // top puts every field at its upper limit: BYTE 255, LONG 2147483647, SHORT 32767, eight
    // letters for STRING(8), 99999 for DECIMAL(5,0), and 13 integer digits with 2 places for
    // DECIMAL(15,2). bottom takes the lower ends.
    Rep top = rep(255, 2147483647, 32767, QStringLiteral("ЯЯЯЯЯЯЯЯ"), 99999);
    top.VAL[0] = Decimal::parse(QStringLiteral("9999999999999.99"));
    top.VAL[1] = Decimal::parse(QStringLiteral("-9999999999999.99"));
    top.VAL[2] = Decimal::parse(QStringLiteral("0.01"));
    Rep bottom = rep(0, -2147483647 - 1, -32768, QStringLiteral("a"), -99999);
    bottom.VAL[0] = Decimal::parse(QStringLiteral("0.005")); // stored with 2 places: 0.01
    m_t->add(top);
    m_t->add(bottom);
    Rep r;
    QVERIFY(m_t->getByPointer(1, r));
    QVERIFY(same(r, top));
    QVERIFY(m_t->getByPointer(2, r));
    QCOMPARE(r.VAL[0], Decimal::parse(QStringLiteral("0.01")));
    // Once VAL[0] is replaced by the rounded value read back, everything else in bottom must
    // round-trip unchanged.
    bottom.VAL[0] = r.VAL[0];
    QVERIFY(same(r, bottom));
}

void TstTable::stringsCutAndTrimmed_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("stored");
    // NAME is STRING(8). Strings are cut to eight characters and trailing blanks are dropped,
    // while leading blanks stay. "Привет, мир" cut to eight is "Привет, ", whose trailing blank
    // then goes.
    QTest::newRow("trailing blanks") << "abc   "
                                     << "abc";
    QTest::newRow("leading blanks kept") << "  abc"
                                         << "  abc";
    QTest::newRow("cut to the length") << "ABCDEFGHIJKL"
                                       << "ABCDEFGH";
    QTest::newRow("cut, then blanks dropped") << "Привет, мир"
                                              << "Привет,";
    QTest::newRow("only blanks") << "     "
                                 << "";
}

void TstTable::stringsCutAndTrimmed()
{
    QFETCH(QString, given);
    QFETCH(QString, stored);
    m_t->add(rep(1, 1, 1, given));
    Rep r;
    QVERIFY(m_t->getByPointer(1, r));
    QCOMPARE(r.NAME, stored);
    // A lookup with the value as given finds it: keys compare stored forms.
    Rep probe = rep(0, 0, 0, given);
    // In the only-blanks row the probe is five blanks and the stored NAME is empty, yet get finds
    // it. KEYNAME has no OPT, so the blank record is in that key.
    QVERIFY(m_t->get(Rep::KEYNAME, probe));
}

void TstTable::optKeyLeavesBlankRecordsOut()
{
    // KEYTAB is (TAB, NAME) with OPT, so only records with some component set belong to it.
    m_t->add(rep(1, 1, 1, QString(), 0));           // blank in every component: left out
    m_t->add(rep(1, 2, 1, QStringLiteral("x"), 0)); // one component set
    m_t->add(rep(1, 3, 1, QString(), 5));
    m_t->add(rep(1, 4, 1, QStringLiteral("   "), 0)); // blanks are blank
    QStringList seen;
    Rep r;
    m_t->setKey(Rep::KEYTAB);
    while (m_t->next(r))
        seen << QString::number(r.UCH);
    // Forward gives UCH 2 before 3 because TAB 0 sorts below TAB 5. UCH 1 and 4 never appear.
    QCOMPARE(seen, QStringList({"2", "3"}));
    seen.clear();
    m_t->setKey(Rep::KEYTAB);
    while (m_t->previous(r))
        seen << QString::number(r.UCH);
    QCOMPARE(seen, QStringList({"3", "2"}));
    Rep probe = rep(0, 0, 0, QString(), 0);
    // A probe blank in every component finds nothing, even though two blank records exist.
    QVERIFY(!m_t->get(Rep::KEYTAB, probe));
    m_t->setKey(Rep::KEYREG);
    // KEYREG has no OPT, so all four records are in it.
    QCOMPARE(names(*m_t, true).size(), 4);
}

void TstTable::nocaseOrdersAndFindsCyrillic()
{
    const QStringList given{"ёж", "Ёлка", "АБВ", "банка", "абв", "Яма", "Банка", "ZEBRA", "apple", "еж"};
    int i = 0;
    for (const QString& n : given)
        m_t->add(rep(1, ++i, 1, n));
    m_t->setKey(Rep::KEYNAME);
    // Latin comes before Cyrillic. Case variants (АБВ/абв, банка/Банка) keep record-number order.
    // еж stays apart from ёж, and ё sorts after я.
    QCOMPARE(names(*m_t, true),
             QStringList({"apple", "ZEBRA", "АБВ", "абв", "банка", "Банка", "еж", "Яма", "ёж", "Ёлка"}));
    m_t->setKey(Rep::KEYNAME);
    QCOMPARE(names(*m_t, false).first(), "Ёлка");

    Rep probe = rep(0, 0, 0, QStringLiteral("ЁЖ"));
    // ЁЖ finds ёж and not еж: case is ignored, but Ё and Е stay different letters.
    QVERIFY(m_t->get(Rep::KEYNAME, probe));
    QCOMPARE(probe.NAME, "ёж");
    probe = rep(0, 0, 0, QStringLiteral("БАНКА"));
    QVERIFY(m_t->get(Rep::KEYNAME, probe));
    QCOMPARE(probe.NAME, "банка");
    probe = rep(0, 0, 0, QStringLiteral("Б"));
    // Б sorts below every name starting with б, so the scan starts at банка, which comes before
    // Банка by record number.
    m_t->setKeyFrom(Rep::KEYNAME, probe);
    QVERIFY(m_t->next(probe));
    QCOMPARE(probe.NAME, "банка");
}

void TstTable::nocaseUniqueKey()
{
    // Each record gets its own UCH (1, 2, 3, 4), so only KEYCODE can refuse an add.
    Rep a = rep(1, 1, 1);
    a.CODE = QStringLiteral("Ёж");
    m_t->add(a);
    Rep b = rep(1, 2, 1);
    b.CODE = QStringLiteral("ёЖ");
    QCOMPARE(fileErrorCodeOf([&] { m_t->add(b); }), FileErrorCode::DuplicateKey);
    b.CODE = QStringLiteral("Еж"); // Е is not Ё
    m_t->add(b);
    b.UCH = 3, b.CODE = QStringLiteral("ab");
    m_t->add(b);
    b.UCH = 4, b.CODE = QStringLiteral("AB");
    QCOMPARE(fileErrorCodeOf([&] { m_t->add(b); }), FileErrorCode::DuplicateKey);
    // Of the five adds, the two that repeated a code in another case were refused.
    QCOMPARE(m_t->records(), 3);
}

void TstTable::scanWhileWriting_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("direction");
    QTest::newRow("file order, forward") << -1 << 1;
    QTest::newRow("file order, backward") << -1 << -1;
    QTest::newRow("DUP key, forward") << int(Rep::KEYREG) << 1;
    QTest::newRow("DUP key, backward") << int(Rep::KEYREG) << -1;
    QTest::newRow("unique key, forward") << int(Rep::KEYUCH) << 1;
    QTest::newRow("unique key, backward") << int(Rep::KEYUCH) << -1;
}

// While a scan reads, it deletes the record it read, another table object deletes records
// ahead of it, and records are added where the scan has still to come (or, in file order
// backward, behind it). No record comes twice, none deleted comes at all, none is skipped.
void TstTable::scanWhileWriting()
{
    QFETCH(int, key);
    QFETCH(int, direction);
    // Sixty records o0 to o59 have UCH i. REG cycles through 1 to 3 and STR through 0 to 3, so
    // KEYREG has many ties.
    constexpr int N = 60;
    for (int i = 0; i < N; ++i)
        m_t->add(rep(i % 3 + 1, i, i % 4, QStringLiteral("o%1").arg(i)));
    Table<Rep> other(m_t->path());
    other.open();
    withoutDiskWaits(other);

    // served holds every name read. deletedAhead holds names that other removed before the scan
    // reached them. added holds the records this loop wrote.
    QSet<QString> served, deletedAhead, added;
    if (key < 0)
        m_t->set();
    else
        m_t->setKey(key);
    Rep r;
    int extra = 0;
    while (direction > 0 ? m_t->next(r) : m_t->previous(r)) {
        QVERIFY2(!served.contains(r.NAME), qPrintable(r.NAME + " twice"));
        QVERIFY2(!deletedAhead.contains(r.NAME), qPrintable(r.NAME + " deleted"));
        served.insert(r.NAME);
        // Added records are named n…, so they never start with o and trigger no further writes.
        if (!r.NAME.startsWith('o'))
            continue;
        const int i = r.NAME.mid(1).toInt();
        // Every third original record deletes itself through the scanning table after it is read.
        if (i % 3 == 0)
            m_t->remove();
        // Every fifth original makes other delete the first original not yet read or deleted,
        // found by its unique KEYUCH value (j, j%4).
        if (i % 5 == 0) {
            for (int j = 0; j < N; ++j) {
                const QString n = QStringLiteral("o%1").arg(j);
                Rep victim = rep(0, j, j % 4);
                if (!served.contains(n) && !deletedAhead.contains(n) && other.get(Rep::KEYUCH, victim)) {
                    other.remove();
                    deletedAhead.insert(n);
                    break;
                }
            }
        }
        // Every fourth original adds a record placed where the scan has yet to reach. In file
        // order forward, a higher record number is enough. File order backward adds nothing,
        // because a new record would lie behind the scan.
        if (i % 4 == 0 && !(key < 0 && direction < 0)) {
            Rep more = rep(r.REG, 1000 + extra, r.STR, QStringLiteral("n%1").arg(extra));
            // For KEYUCH, a UCH above or below every other value puts the record at the far end in
            // the scan's direction. For KEYREG forward, the copied REG and STR tie with the
            // current record and follow it by record number. Backward, REG 0 sorts below all.
            if (key == Rep::KEYUCH)
                more.UCH = direction > 0 ? 100000 + extra : -100000 - extra;
            if (key == Rep::KEYREG && direction < 0)
                more.REG = 0;
            m_t->add(more);
            added.insert(more.NAME);
            ++extra;
        }
    }
    // Only file order backward may finish without adding anything.
    QVERIFY(extra > 0 || (key < 0 && direction < 0));
    // Each original was either read or deleted ahead of the scan, never both and never neither.
    for (int i = 0; i < N; ++i) {
        const QString n = QStringLiteral("o%1").arg(i);
        QVERIFY2(served.contains(n) != deletedAhead.contains(n), qPrintable(n));
    }
    for (const QString& n : added)
        QVERIFY2(served.contains(n), qPrintable(n + " added but not read"));
}

void TstTable::writesOfAnotherTableObjectAreSeen()
{
    fill();
    Table<Rep> other(m_t->path());
    other.open();
    withoutDiskWaits(other);
    Rep r;
    m_t->set();
    QVERIFY(m_t->next(r)); // "a"; the next ones are read ahead
    // other deletes b, which m_t's scan has not yet returned, and adds f. The scan must skip b and
    // still return f.
    QVERIFY(other.getByPointer(2, r));
    other.remove();
    other.add(rep(3, 40, 1, QStringLiteral("f")));
    QCOMPARE(names(*m_t, true), QStringList({"c", "d", "e", "f"}));
}

void TstTable::transactions()
{
    {
        // A committed transaction keeps its add, and one destroyed without commit() drops it.
        Transaction tx(*m_t);
        m_t->add(rep(1, 1, 1, QStringLiteral("kept")));
        tx.commit();
    }
    {
        Transaction tx(*m_t);
        m_t->add(rep(1, 2, 1, QStringLiteral("dropped")));
    }
    QCOMPARE(m_t->records(), 1);
    {
        // The inner transaction without commit() drops only "inner". inner2 commits into the outer
        // transaction, whose commit() then keeps "outer" and "inner2".
        Transaction outer(*m_t);
        m_t->add(rep(1, 3, 1, QStringLiteral("outer")));
        {
            Transaction inner(*m_t);
            m_t->add(rep(1, 4, 1, QStringLiteral("inner")));
        }
        {
            Transaction inner(*m_t);
            m_t->add(rep(1, 5, 1, QStringLiteral("inner2")));
            inner.commit();
        }
        outer.commit();
    }
    m_t->set();
    QCOMPARE(names(*m_t, true), QStringList({"kept", "outer", "inner2"}));
    try {
        // The second add repeats (6, 1) in KEYUCH and throws. The transaction is destroyed during
        // unwinding without commit(), so "lost" goes too and the count stays at 3.
        Transaction tx(*m_t);
        m_t->add(rep(1, 6, 1, QStringLiteral("lost")));
        m_t->add(rep(1, 6, 1, QStringLiteral("lost2"))); // duplicate: the step gives up
        tx.commit();
    } catch (const FileError& e) {
        QCOMPARE(e.code(), FileErrorCode::DuplicateKey);
    }
    QCOMPARE(m_t->records(), 3);
}

void TstTable::statementsNeedOpenFile()
{
    // This table object is constructed but never opened. set, next, add, records and starting a
    // transaction all fail with FileNotOpen.
    Table<Rep> closed(m_dir->filePath(QStringLiteral("OTHER")));
    Rep r;
    QCOMPARE(fileErrorCodeOf([&] { closed.set(); }), FileErrorCode::FileNotOpen);
    QCOMPARE(fileErrorCodeOf([&] { closed.next(r); }), FileErrorCode::FileNotOpen);
    QCOMPARE(fileErrorCodeOf([&] { closed.add(r); }), FileErrorCode::FileNotOpen);
    QCOMPARE(fileErrorCodeOf([&] { closed.records(); }), FileErrorCode::FileNotOpen);
    QCOMPARE(fileErrorCodeOf([&] { Transaction tx(closed); }), FileErrorCode::FileNotOpen);
    // None of these calls created the table's .DAT file.
    QVERIFY(!m_dir->exists(QStringLiteral("OTHER.DAT")));
}

// Records are found by key number: a number that is not the key's place in the declaration
// stops the layout before any file is opened with it.
void TstTable::keyNumbersAreTheirPlaces()
{
    try {
        // Renumbered declares KEYB (value 1) at place 0, so build() throws std::logic_error naming
        // KEYB.
        Renumbered::layout();
        QFAIL("a misnumbered key was declared");
    } catch (const std::logic_error& e) {
        QVERIFY2(QByteArray(e.what()).contains("KEYB"), e.what());
    }
    // In Rep every number matches its place, so layout().keys can be indexed by the enum.
    QCOMPARE(Rep::layout().keys[Rep::KEYTAB].name, QStringLiteral("KEYTAB"));
}

QTEST_GUILESS_MAIN(TstTable)
#include "tst_table.moc"
