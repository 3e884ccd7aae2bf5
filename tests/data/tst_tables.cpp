// Every table of the dictionary stores what its layout promises: values at their limits come
// back unchanged, values beyond them are refused, and the keys keep their flags.
#include "data/Catalogue.h"
#include "data/Reports.h"
#include "platform/Table.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <limits>
#include <optional>

using platform::Decimal;
using platform::FieldDef;
using platform::FieldType;
using platform::FileError;
using platform::FileErrorCode;

namespace {

// Ten to the power n by repeated multiplication, and 1 for n at or below zero; power10(5) is
// 100000. Results fit in int64 only up to n = 18.
std::int64_t power10(int n)
{
    std::int64_t v = 1;
    while (n-- > 0)
        v *= 10;
    return v;
}

// A text of exactly `length` characters, Cyrillic and Latin, not ending in a blank.
QString filled(int length, bool high)
{
    // The high pattern is mostly Cyrillic capitals; the low one mixes a lower-case ё, Latin
    // letters, a slash and both quote marks.
    const QString pattern =
        high ? QStringLiteral("Ёжик в тумане ЯЩЩЪ ") : QStringLiteral("ёz Пыль/\"Quote'; ");
    QString s;
    // Repeats the pattern past `length` and then truncates, so the result has exactly `length`
    // characters.
    while (s.size() < length)
        s += pattern;
    s.truncate(length);
    // Swapping a final blank for Ё keeps the length while the text no longer ends in a blank.
    if (s.endsWith(QLatin1Char(' ')))
        s[s.size() - 1] = QChar(0x0401); // Ё
    return s;
}

// Every element at the high (or low) end of its type; array elements differ from each other so
// that a shifted element shows.
void setLimit(const FieldDef& f, void* rec, int i, bool high)
{
    // The element index moves each value away from the limit, so the elements differ: a high BYTE
    // array holds 255, 254, 253 and a low one 0, 1, 2.
    const std::int64_t step = i;
    switch (f.type.type) {
    case FieldType::Byte:
        return f.access.setInt(rec, i, high ? 255 - step : step);
    case FieldType::Short:
        return f.access.setInt(rec, i, high ? 32767 - step : -32768 + step);
    case FieldType::Long:
        return f.access.setInt(rec, i,
                               high ? std::numeric_limits<std::int32_t>::max() - step
                                    : std::numeric_limits<std::int32_t>::min() + step);
    case FieldType::Real:
        // REAL ignores the index: high is the largest double and low is -0.1 in every element.
        return f.access.setReal(rec, i, high ? std::numeric_limits<double>::max() : -0.1);
    case FieldType::Decimal: {
        // All `size` digits at 9, less the index, read as a scaled integer with `places` digits
        // after the point: DECIMAL(5,0) element 1 gives 99998, and the low record stores the
        // negation.
        const std::int64_t max = power10(f.type.size) - 1 - step;
        return f.access.setDecimal(rec, i, Decimal::fromScaled(high ? max : -max, f.type.places));
    }
    case FieldType::String:
    case FieldType::Memo:
        return f.access.setString(rec, i, filled(f.type.size, high));
    }
}

// Lists every element where the two records differ, as prefix:field[index], comparing through the
// getter of its type; an empty string means the records agree. REAL values must match exactly.
QString differences(const platform::Layout& layout, const void* a, const void* b)
{
    QStringList out;
    for (const FieldDef& f : layout.fields) {
        for (int i = 0; i < f.count; ++i) {
            bool same = true;
            switch (f.type.type) {
            case FieldType::Byte:
            case FieldType::Short:
            case FieldType::Long:
                same = f.access.getInt(a, i) == f.access.getInt(b, i);
                break;
            case FieldType::Real:
                same = f.access.getReal(a, i) == f.access.getReal(b, i);
                break;
            case FieldType::Decimal:
                same = f.access.getDecimal(a, i) == f.access.getDecimal(b, i);
                break;
            case FieldType::String:
            case FieldType::Memo:
                same = f.access.getString(a, i) == f.access.getString(b, i);
                break;
            }
            if (!same)
                out << QStringLiteral("%1:%2[%3]").arg(layout.prefix, f.name).arg(i);
        }
    }
    return out.join(QLatin1String(", "));
}

// The error of an add that the table refuses; nothing when the record was stored.
template <class R> std::optional<FileError> refusal(platform::Table<R>& t, const R& rec)
{
    // Only FileError is caught; any other exception leaves the test function.
    try {
        t.add(rec);
    } catch (const FileError& e) {
        return e;
    }
    return std::nullopt;
}

} // namespace

// All cases of one run share m_dir, so files written by one case stay for the next. Each case
// therefore uses its own file name or clears the table first.
class TestTables : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before each test function; it stops the case if the temporary folder
    // could not be made.
    void init() { QVERIFY(m_dir.isValid()); }
    void roundTrip_data();
    void roundTrip();
    void outOfRangeRefused_data();
    void outOfRangeRefused();
    void reportRowUniquePerInstitution();
    void optKeyLeavesZeroOut();
    void rowCodesCompareWithoutCase_data();
    void rowCodesCompareWithoutCase();

private:
    QString path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }
    QTemporaryDir m_dir;
};

void TestTables::roundTrip_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("high");
    // Adds one high row and one low row per catalogue entry. Entries without a layout are skipped,
    // which roundTrip relies on when it dereferences layoutOf.
    for (const dict::CatalogueEntry& e : dict::catalogue()) {
        if (!e.layout)
            continue;
        QTest::addRow("%s high", qPrintable(e.label)) << e.label << true;
        QTest::addRow("%s low", qPrintable(e.label)) << e.label << false;
    }
}

void TestTables::roundTrip()
{
    QFETCH(QString, label);
    QFETCH(bool, high);
    const platform::Layout& layout = *dict::layoutOf(label);
    const std::shared_ptr<void> written = layout.makeRecord();
    for (const FieldDef& f : layout.fields)
        for (int i = 0; i < f.count; ++i)
            setLimit(f, written.get(), i, high);
    {
        platform::TableBase t(layout);
        // High and low rows of one label get separate files, because all cases share m_dir.
        t.setName(path(label + (high ? "-high" : "-low")));
        t.open();
        t.addRaw(written.get());
        t.close();
    }
    platform::TableBase t(layout);
    t.setName(path(label + (high ? "-high" : "-low")));
    t.open();
    QCOMPARE(t.records(), 1);
    const std::shared_ptr<void> read = layout.makeRecord();
    t.set();
    QVERIFY(t.nextRaw(read.get()));
    QCOMPARE(differences(layout, written.get(), read.get()), QString());
    // Found again by each of its keys (an OPT key may leave the low record out).
    for (int k = 0; k < int(layout.keys.size()); ++k) {
        // getRaw looks up by key k using the key values held in read, which equal the written
        // ones. When an OPT key finds nothing, read keeps the record from before, and the
        // comparison below still holds.
        QVERIFY2(t.getRaw(k, read.get()) || layout.keys[k].opt(), qPrintable(layout.keys[k].name));
        QCOMPARE(differences(layout, written.get(), read.get()), QString());
    }
    t.close();
}

void TestTables::outOfRangeRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("element");
    QTest::addColumn<QString>("value");
    QTest::newRow("BYTE 300") << "CODREG" << 0 << "300";
    QTest::newRow("BYTE -1") << "CODREG" << 0 << "-1";
    QTest::newRow("SHORT 32768") << "UNICODSTR" << 0 << "32768";
    QTest::newRow("BYTE 256") << "CODREG" << 0 << "256";
    // CODTAB is DECIMAL(5,0), whose largest value is 99999.
    QTest::newRow("DECIMAL(5,0) 100000") << "CODTAB" << 0 << "100000";
    // 10^13 has 14 digits before the point, so 16 with the two places, one more than 15; element
    // 29 puts the value in an element past the first.
    QTest::newRow("DECIMAL(15,2) 10^13") << "DATA" << 29 << "10000000000000";
    QTest::newRow("DECIMAL(15,2) -10^13") << "DATA" << 0 << "-10000000000000";
}

void TestTables::outOfRangeRefused()
{
    QFETCH(QString, field);
    QFETCH(int, element);
    QFETCH(QString, value);
    // Each row writes its own file, named after the data tag, so a stored record cannot leak into
    // the next row's count.
    platform::Table<dict::otchet> t(path(QStringLiteral("%1.dat").arg(QTest::currentDataTag())));
    t.open();
    dict::otchet OTC;
    // Valid key values, so the only value out of range is the one set next.
    OTC.CODREG = 5;
    OTC.CODUCH = 1001;
    OTC.UNICODSTR = 1;
    const platform::Layout& layout = dict::otchet::layout();
    const FieldDef& f = layout.fields[layout.fieldIndex(field)];
    // DECIMAL text goes through Decimal::parse and integers through toLongLong, so 300 reaches
    // setInt whole and the refusal is expected from add, not from the setter.
    if (f.type.type == FieldType::Decimal)
        f.access.setDecimal(&OTC, element, Decimal::parse(value));
    else
        f.access.setInt(&OTC, element, value.toLongLong());
    const std::optional<FileError> e = refusal(t, OTC);
    QVERIFY2(e, "the value was stored");
    QCOMPARE(e->code(), FileErrorCode::ValueOutOfRange);
    QVERIFY2(e->message().contains(QStringLiteral("OTC:") + field), qPrintable(e->message()));
    QCOMPARE(t.records(), 0);
    t.close();
}

void TestTables::reportRowUniquePerInstitution()
{
    platform::Table<dict::otchet> t(path("F0030.dat"));
    t.open();
    dict::otchet OTC;
    OTC.CODREG = 3;
    OTC.CODUCH = 3001;
    OTC.CODTAB = 1000;
    OTC.UNICODSTR = 7;
    OTC.DATA[0] = Decimal::parse(QStringLiteral("12.5"));
    t.add(OTC);
    // The same row of the same institution, even filed under another table code.
    OTC.CODTAB = 2000;
    const std::optional<FileError> e = refusal(t, OTC);
    QVERIFY2(e, "a second record of one row of one institution was stored");
    QCOMPARE(e->code(), FileErrorCode::DuplicateKey);
    QCOMPARE(t.records(), 1);
    OTC.CODTAB = 1000;
    OTC.CODUCH = 3002;
    t.add(OTC); // the same row of another institution
    QCOMPARE(t.records(), 2);
    // The district key keeps both, in the order they were added.
    dict::otchet r;
    t.setKey(dict::otchet::KEYCODREG);
    QVERIFY(t.next(r));
    QCOMPARE(r.CODUCH, 3001);
    QVERIFY(t.next(r));
    QCOMPARE(r.CODUCH, 3002);
    QVERIFY(!t.next(r));
    t.close();
}

void TestTables::optKeyLeavesZeroOut()
{
    platform::Table<dict::tabl> t(path("Tabl.dat"));
    t.open();
    dict::tabl TAB;
    TAB.CODFORM = 12;
    TAB.CODTABL = 1000;
    TAB.UNICODT = 0;
    // UNICODT 0 is the value that an OPT key leaves out.
    t.add(TAB);
    TAB.CODTABL = 2000;
    TAB.UNICODT = 7;
    t.add(TAB);
    dict::tabl r;
    t.setKey(dict::tabl::KEYUNICODT);
    // KEYUNICODT yields only the record with UNICODT 7; the zero record is absent.
    QVERIFY(t.next(r));
    QCOMPARE(r.UNICODT, 7);
    QVERIFY(!t.next(r));
    t.setKey(dict::tabl::TAB1);
    QVERIFY(t.next(r));
    QCOMPARE(r.CODTABL, Decimal(1000));
    QCOMPARE(r.UNICODT, 0);
    QVERIFY(t.next(r));
    QCOMPARE(r.CODTABL, Decimal(2000));
    t.close();
}

void TestTables::rowCodesCompareWithoutCase_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("Latin") << "2a"
                           << "2A";
    QTest::newRow("Cyrillic") << "1.0б"
                              << "1.0Б";
    QTest::newRow("Ё") << "Ё1"
                       << "ё1";
}

void TestTables::rowCodesCompareWithoutCase()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    platform::Table<dict::stroka> t(path("Stroka.dat"));
    t.open();
    // Stroka.dat is shared by every data row in m_dir, so the previous row's records are cleared
    // first.
    t.removeAll();
    dict::stroka STR;
    STR.CODFORM = 12;
    STR.CODTABL = 1000;
    STR.UNICOD = 1;
    STR.NUMBER = 1;
    STR.CODSTR = first;
    t.add(STR);
    // The new UNICOD and NUMBER leave CODSTR as the only clash, and the codes differ only in case.
    STR.UNICOD = 2;
    STR.NUMBER = 2;
    STR.CODSTR = second;
    const std::optional<FileError> e = refusal(t, STR);
    QVERIFY2(e, "two rows of one table with codes that differ only in case were stored");
    QCOMPARE(e->code(), FileErrorCode::DuplicateKey);
    // Found by either spelling; the same code in another table is fine.
    dict::stroka key;
    key.CODFORM = 12;
    key.CODTABL = 1000;
    // Looking up with the second spelling finds the first record, UNICOD 1.
    key.CODSTR = second;
    QVERIFY(t.get(dict::stroka::STR1, key));
    QCOMPARE(key.UNICOD, 1);
    // CODTABL 2000 puts the same code in another table, which add accepts.
    STR.CODTABL = 2000;
    t.add(STR);
    QCOMPARE(t.records(), 2);
    t.close();
}

QTEST_GUILESS_MAIN(TestTables)
#include "tst_tables.moc"
