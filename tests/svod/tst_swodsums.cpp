// The sums of a consolidated report over the three scopes, the previous year's deviation
// through the column map, and the sums against an independent SQL query.

#include "data/Reports.h"
#include "support/TempFolder.h"
#include "svod/SwodSums.h"

#include <QRandomGenerator>
#include <QTest>
#include <sqlite3.h>

using namespace svod;
using platform::Decimal;

namespace {

dict::otchet rec(int district, int institution, int table, int row, std::initializer_list<const char*> values)
{
    // Values fill DATA from index 0 in the order given; entries past them keep their default
    // value, so rec(..., {"7"}) sets only DATA[0].
    dict::otchet r;
    r.CODREG = district;
    r.CODUCH = institution;
    r.CODTAB = table;
    r.UNICODSTR = row;
    int k = 0;
    for (const char* v : values)
        r.DATA[k++] = Decimal::parse(QString::fromLatin1(v));
    return r;
}

// Row id: the first values of its sum as text ("1:15 4.75").
QString describe(const SwodSums& sums, int columns = 2)
{
    QStringList out;
    for (const QSUM& s : sums) {
        QStringList values;
        for (int k = 0; k < columns; ++k)
            values << s.DATA[k].toPlain();
        // One sum reads as its row id, a colon, then its first values separated by spaces, for
        // example "1:15 4.75"; sums are listed in the order SumSwodOtchet returns them.
        out << QString::number(s.UNSTR) + ":" + values.join(' ');
    }
    return out.join(", ");
}

// A form file of 2025 shared by the summing tests.
//   101 (district 1): row 1 [10 4.5], row 2 [1 1], row -3 [7]
//   102 (district 1): row 1 [5 0.25]
//   201 (district 2): row 1 [100], row 5 (table 2000) [3]
//   20000 (250): row 1 [1000]
//   institution 0 (district 2): row 1 [0.01]
//   301 (district 0): row 2 [2]
const std::vector<dict::otchet>& thisYear()
{
    // Static, so the records are built once and shared by initTestCase and the expected sums in
    // scopes_data and deviation_data.
    static const std::vector<dict::otchet> records{
        rec(1, 101, 1000, 1, {"10", "4.5"}), rec(1, 101, 1000, 2, {"1", "1"}), rec(1, 101, 1000, -3, {"7"}),
        rec(1, 102, 1000, 1, {"5", "0.25"}), rec(2, 201, 1000, 1, {"100"}),    rec(2, 201, 2000, 5, {"3"}),
        rec(250, 20000, 1000, 1, {"1000"}),  rec(2, 0, 1000, 1, {"0.01"}),     rec(0, 301, 1000, 2, {"2"}),
    };
    return records;
}

} // namespace

// The fixture file written in initTestCase is read by scopes, missingFileIsNotCreated, deviation
// and previousYearMissing; the other tests write their own files in a TempFolder.
class TstSwodSums : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void scopes_data();
    void scopes();
    void zeroCodes_data();
    void zeroCodes();
    void missingFileIsNotCreated();
    void columnMap_data();
    void columnMap();
    void deviation_data();
    void deviation();
    void previousYearMissing();
    void previousCodes_data();
    void previousCodes();
    void sumsEqualSql();

private:
    TempFolder m_dir;
    QString m_file;
};

void TstSwodSums::initTestCase()
{
    // The year folder is created before the records are written into it.
    m_dir.yearFolder(2025);
    m_dir.writeRecords<dict::otchet>("2025/F0012.dat", thisYear());
    m_file = m_dir.filePath("2025/F0012.dat");
}

void TstSwodSums::scopes_data()
{
    QTest::addColumn<QString>("institutions");
    QTest::addColumn<int>("region");
    QTest::addColumn<QString>("sums");
    QTest::addColumn<bool>("zeroCode");
    // Row 1 adds 101 and 102: 10+5 = 15 and 4.5+0.25 = 4.75. Row -3 is kept for marked
    // institutions, and its missing second value shows as 0. The sums come sorted by row id: -3,
    // 1, 2.
    QTest::newRow("two institutions: a shared row, one's own row, its row -3")
        << "101 102" << 0 << "-3:7 0, 1:15 4.75, 2:1 1" << false;
    QTest::newRow("one institution") << "102" << 0 << "1:5 0.25" << false;
    // A code with no records gives an empty list and no zero-code flag.
    QTest::newRow("an institution without a report") << "777" << 0 << "" << false;
    // Institution 201 is in district 2, yet with region 1 it is summed by itself: marked
    // institutions take precedence over the region.
    QTest::newRow("institutions before a district") << "201" << 1 << "1:100 0, 5:3 0" << false;
    QTest::newRow("district 1: row -3 dropped") << "" << 1 << "1:15 4.75, 2:1 1" << false;
    // Row 1 is 100 from 201 plus 0.01 from institution 0, and that record raises the zero-code
    // flag.
    QTest::newRow("district 2 with institution 0") << "" << 2 << "1:100.01 0, 5:3 0" << true;
    // Row 1 is 10+5+100+1000+0.01 = 1115.01 and row 2 is 1+2 = 3, so institution 20000 and
    // district 0 are both summed. Row -3 is dropped as in a district.
    QTest::newRow("the whole file, 20000 included") << "" << 0 << "1:1115.01 4.75, 2:3 1, 5:3 0" << true;
}

void TstSwodSums::scopes()
{
    QFETCH(QString, institutions);
    QFETCH(int, region);
    QFETCH(QString, sums);
    QFETCH(bool, zeroCode);
    SwodScope scope;
    for (const QString& c : institutions.split(' ', Qt::SkipEmptyParts))
        scope.institutions.push_back(c.toInt());
    scope.region = region;
    const SwodSumResult r = SumSwodOtchet(m_file, scope);
    QCOMPARE(describe(r.sums), sums);
    QCOMPARE(r.zeroCode, zeroCode);
    for (const QSUM& s : r.sums)
        QCOMPARE(s.CODTAB, Decimal(s.UNSTR == 5 ? 2000 : 1000));
    if (!r.sums.empty())
        QCOMPARE(findSum(r.sums, r.sums.back().UNSTR), &r.sums.back());
    QCOMPARE(findSum(r.sums, 4), nullptr);
}

void TstSwodSums::zeroCodes_data()
{
    QTest::addColumn<int>("district"); // of the record with a zero code
    QTest::addColumn<int>("institution");
    QTest::addColumn<int>("region"); // summed
    QTest::addColumn<bool>("zeroCode");
    // A record of district 0 is noted only when the whole file is summed, not in district 3.
    QTest::newRow("district 0, the whole file") << 0 << 401 << 0 << true;
    QTest::newRow("district 0, district 3") << 0 << 401 << 3 << false;
    QTest::newRow("institution 0, the whole file") << 3 << 0 << 0 << true;
    QTest::newRow("institution 0, its district") << 3 << 0 << 3 << true;
    // Institution 0 is noted in its own district and in the whole file, but not in another
    // district.
    QTest::newRow("institution 0, another district") << 3 << 0 << 1 << false;
    QTest::newRow("institution 0 of row -1, its district") << 3 << 0 << 3 << true;
}

// A zero code anywhere in the district's or the whole file's records is noted, also in a row
// that is not summed.
void TstSwodSums::zeroCodes()
{
    QFETCH(int, district);
    QFETCH(int, institution);
    QFETCH(int, region);
    QFETCH(bool, zeroCode);
    // Only the row -1 case places the zero-code record in a row that is not summed; every other
    // case uses row 2.
    const int row = QByteArray(QTest::currentDataTag()).contains("row -1") ? -1 : 2;
    TempFolder dir;
    dir.yearFolder(2025);
    dir.writeRecords<dict::otchet>("2025/F0012.dat",
                                   {rec(1, 101, 1000, 1, {"1"}), rec(3, 301, 1000, 1, {"2"}),
                                    rec(district, institution, 1000, row, {"4"})});
    SwodScope scope;
    scope.region = region;
    QCOMPARE(SumSwodOtchet(dir.filePath("2025/F0012.dat"), scope).zeroCode, zeroCode);
}

void TstSwodSums::missingFileIsNotCreated()
{
    // Summing a file that does not exist reports FileNotFound and leaves the folder's snapshot as
    // it was, so no file is created on the way.
    const auto before = m_dir.snapshot();
    const platform::FileErrorCode code =
        fileErrorCodeOf([&] { SumSwodOtchet(m_dir.filePath("2025/F0030.dat"), {}); });
    QCOMPARE(code, platform::FileErrorCode::FileNotFound);
    QCOMPARE(m_dir.snapshot(), before);
}

namespace {

// A line of IzmGraf.txt: form in 1-3, table in 20-27, this year's column in 30-34, last
// year's in 40-42.
QString izm(int form, const QString& table, int column, int previous)
{
    // Form left-justified to 19 characters, table to 10, this year's column right-justified in 5,
    // five spaces, then last year's column in 3. For example, izm(12, "1000", 3, 2) maps column 3
    // of table 1000 to last year's 2.
    return QString::number(form).leftJustified(19) + table.leftJustified(10) +
           QString::number(column).rightJustified(5) + QString(5, ' ') +
           QString::number(previous).rightJustified(3);
}

} // namespace

void TstSwodSums::columnMap_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("map"); // table: this year's column > last year's, where mapped
    QTest::addColumn<int>("errors");
    // A previous column of 0 leaves the column unmapped and is not an error.
    QTest::newRow("one table") << QStringList{izm(12, "1000", 3, 2), izm(12, "1000", 4, 0)} << "1000:3>2"
                               << 0;
    QTest::newRow("other forms skipped")
        << QStringList{izm(30, "1000", 3, 1), izm(12, "1000", 3, 2)} << "1000:3>2" << 0;
    // Column 25 counts as one error, yet the following line is still read.
    QTest::newRow("a column above 24")
        << QStringList{izm(12, "1000", 25, 1), izm(12, "1000", 3, 2)} << "1000:3>2" << 1;
    // Columns 0 and 99 are both errors; with no valid line table 2000 is left out of the map.
    QTest::newRow("a column 0, a bad one")
        << QStringList{izm(12, "2000", 0, 1), izm(12, "2000", 99, 1)} << "" << 2;
    QTest::newRow("two tables") << QStringList{izm(12, "1000", 3, 2), izm(12, "2000", 24, 30)}
                                << "1000:3>2|2000:24>30" << 0;
    // An empty line is skipped with no error.
    QTest::newRow("no lines of the form") << QStringList{izm(30, "1000", 3, 1), QString()} << "" << 0;
}

void TstSwodSums::columnMap()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, map);
    QFETCH(int, errors);
    platform::Diagnostics diagnostics;
    const IzmGraf parsed = parseIzmGraf(lines, 12, diagnostics);
    QStringList got;
    // Each entry holds 24 previous-column numbers indexed by this year's column minus one, with 0
    // meaning unmapped.
    for (const auto& [table, columns] : parsed) {
        QStringList pairs;
        for (int n = 1; n <= 24; ++n)
            if (columns[n - 1])
                pairs << QString("%1>%2").arg(n).arg(columns[n - 1]);
        got << table + ":" + pairs.join(' ');
    }
    QCOMPARE(got.join('|'), map);
    // All errors are gathered into one diagnostic whose count holds the number of bad lines.
    QCOMPARE(diagnostics.size(), errors ? 1 : 0);
    if (errors) {
        QCOMPARE(diagnostics.texts().front(), QString("Ошибка в IzmGraf.txt"));
        QCOMPARE(diagnostics.items().front().count, errors);
    }
}

void TstSwodSums::deviation_data()
{
    QTest::addColumn<QString>("institutions");
    // In the marked case, row 1 this year is [110 4.5] and last year is [11 22 33 44]. Column 3
    // takes last year's column 2, giving 0-22 = -22. Column 1 maps to 31 and keeps 110, and
    // columns 2 and 4 have no map. Row 9 exists only last year and gives -7 in column 3.
    QTest::addColumn<QString>("sums"); // the first four columns
    // Last year: 101 row 1 [1 2 3 4], row 9 (table 1000, only last year) [5 7], row 5 (table
    // 2000) [1 1 1 1], row 8 (table 2000, only last year) [6]; 201 row 1 [10 20 30 40]. The map
    // renumbers table 1000: this year's column 3 is last year's 2, column 1 maps past the
    // columns, the others have none; table 2000 has no map and keeps its columns.
    QTest::newRow("marked") << "101 201"
                            << "-3:7 0 0 0, 1:110 4.5 -22 0, 2:1 1 0 0, 5:2 -1 -1 -1, 8:-6 0 0 0, 9:0 0 -7 0";
    // Last year's file holds only 101 and 201, so the whole file gives the same deviations. Row 1
    // starts from this year's 1115.01, and row -3 is dropped.
    QTest::newRow("the whole file")
        << ""
        << "1:1115.01 4.75 -22 0, 2:3 1 0 0, 5:2 -1 -1 -1, 8:-6 0 0 0, 9:0 0 -7 0";
}

void TstSwodSums::deviation()
{
    QFETCH(QString, institutions);
    QFETCH(QString, sums);
    TempFolder dir;
    dir.yearFolder(2024);
    dir.writeRecords<dict::otchet>(
        "2024/F0012.dat", {rec(1, 101, 1000, 1, {"1", "2", "3", "4"}), rec(1, 101, 1000, 9, {"5", "7"}),
                           rec(1, 101, 2000, 5, {"1", "1", "1", "1"}), rec(1, 101, 2000, 8, {"6"}),
                           rec(2, 201, 1000, 1, {"10", "20", "30", "40"})});
    SwodScope scope;
    for (const QString& c : institutions.split(' ', Qt::SkipEmptyParts))
        scope.institutions.push_back(c.toInt());
    SwodSums s = SumSwodOtchet(m_file, scope).sums;
    platform::Diagnostics diagnostics;
    const IzmGraf map = parseIzmGraf({izm(12, "1000", 3, 2), izm(12, "1000", 1, 31)}, 12, diagnostics);
    // The sums are changed in place; the returned value only reports which case happened.
    QCOMPARE(ComputeSwodOtkl(s, dir.filePath("2024/F0012.dat"), scope, map), PreviousYear::Subtracted);
    QCOMPARE(describe(s, 4), sums);
    // A row found only last year takes its table from last year's record.
    QCOMPARE(findSum(s, 8)->CODTAB, Decimal(2000));
}

void TstSwodSums::previousYearMissing()
{
    TempFolder dir;
    SwodSums s = SumSwodOtchet(m_file, {}).sums;
    const SwodSums before = s;
    // Without a 2024 folder the result is NoFolder; once the folder exists but holds no file, it
    // is NoReports. In both cases the sums, compared over all 30 columns, are unchanged.
    QCOMPARE(ComputeSwodOtkl(s, dir.filePath("2024/F0012.dat"), {}, {}), PreviousYear::NoFolder);
    dir.yearFolder(2024);
    const auto snapshot = dir.snapshot();
    QCOMPARE(ComputeSwodOtkl(s, dir.filePath("2024/F0012.dat"), {}, {}), PreviousYear::NoReports);
    // Asking for the missing previous file creates nothing in the folder.
    QCOMPARE(dir.snapshot(), snapshot);
    QCOMPARE(describe(s, 30), describe(before, 30));
    // No map file: an empty map, nothing shown.
    platform::Diagnostics diagnostics;
    QVERIFY(LoadIzmGraf(dir.filePath("2024/IzmGraf.txt"), 12, diagnostics).empty());
    QVERIFY(diagnostics.isEmpty());
    // The file is found although the case of its name differs and its line ends with CRLF; index 2
    // is this year's column 3.
    dir.writeFile("2024/izmgraf.TXT", (izm(12, "1000", 3, 2) + "\r\n").toLatin1());
    QCOMPARE(LoadIzmGraf(dir.filePath("2024/IzmGraf.txt"), 12, diagnostics).at("1000")[2], 2);
}

void TstSwodSums::previousCodes_data()
{
    QTest::addColumn<QString>("codes");
    QTest::addColumn<QString>("previous");
    // 5006 and 5007 opened this year in place of 5004; 5011 opened this year with nothing
    // before it; 203 opened before, its old code 202 no longer counts; 888 is not in boln and
    // reads its own code, as this year reads it.
    QTest::newRow("each kind of institution") << "101 5006 5011 203 888"
                                              << "101 5004 203 888";
    // Two successors of 5004 yield 5004 once.
    QTest::newRow("two opened from one predecessor") << "5006 5007"
                                                     << "5004";
    // Each code appears once in the result, in the order first met: 5006 adds nothing because its
    // predecessor 5004 is already there.
    QTest::newRow("a new one marked with its predecessor") << "5004 101 5006"
                                                           << "5004 101";
    // Here 5006 comes first and gives 5004, so the later 5004 adds nothing.
    QTest::newRow("the predecessor after the new one") << "5006 5004"
                                                       << "5004";
}

void TstSwodSums::previousCodes()
{
    QFETCH(QString, codes);
    QFETCH(QString, previous);
    std::unordered_map<int, dict::boln> boln;
    const auto add = [&](int code, int syear, int idold) {
        dict::boln b;
        b.UNICOD = code, b.SYEAR = syear, b.IDOLD = idold;
        boln[code] = b;
    };
    add(5004, 2010, 0);
    add(5006, 2025, 5004);
    add(5007, 2025, 5004);
    add(5011, 2025, 0);
    add(203, 2024, 202);
    std::vector<int> given;
    for (const QString& c : codes.split(' '))
        given.push_back(c.toInt());
    QStringList got;
    for (int c : previousYearCodes(given, 2025, boln))
        got << QString::number(c);
    QCOMPARE(got.join(' '), previous);
}

// For random selections over a generated form file, every sum equals what one SQL query
// computes over the same file.
void TstSwodSums::sumsEqualSql()
{
    // The seed is fixed and printed, so the same selections repeat on every run.
    const quint32 seed = 20250614;
    qInfo("seed %u", seed);
    QRandomGenerator rng(seed);
    TempFolder dir;
    dir.yearFolder(2025);
    std::vector<dict::otchet> records;
    for (int uch = 1; uch <= 60; ++uch) {
        // Institutions 59 and 60 get codes 20000 and 20001 in districts 250 and 251; the others
        // get codes 101 to 158 in districts 1 to 7.
        const int code = uch == 59 ? 20000 : uch == 60 ? 20001 : 100 + uch;
        const int district = code >= 20000 ? 250 + (code - 20000) : 1 + uch % 7;
        for (int row = -2; row <= 40; ++row) {
            // About one row in three is skipped, so institutions hold different sets of rows.
            if (rng.bounded(3) == 0)
                continue;
            dict::otchet r;
            r.CODREG = district;
            r.CODUCH = code;
            // Integer division truncates toward zero, so rows -2 to 9 fall in table 1000, rows 10
            // to 19 in table 2000, and row 40 in table 5000.
            r.CODTAB = 1000 + row / 10 * 1000;
            r.UNICODSTR = row;
            for (int k = 0; k < 30; ++k)
                if (rng.bounded(4))
                    r.DATA[k] = Decimal::fromScaled(qint64(rng.bounded(20000000)) - 5000000, 2);
            records.push_back(r);
        }
    }
    dir.writeRecords<dict::otchet>("2025/F0012.dat", records);
    const QString path = dir.filePath("2025/F0012.dat");

    sqlite3* db = nullptr;
    // The same form file is opened read-only with SQLite, and the query reads its records table
    // directly.
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
             SQLITE_OK);
    QString sums;
    for (int k = 1; k <= 30; ++k)
        sums += QString(", SUM(DATA%1)").arg(k);
    const auto query = [&](const QString& where) {
        // An ordered map, so the expected rows come by ascending row id, the order in which the
        // sums are compared.
        std::map<int, std::array<qint64, 30>> out;
        sqlite3_stmt* st = nullptr;
        const QByteArray sql =
            ("SELECT UNICODSTR" + sums + " FROM records WHERE " + where + " GROUP BY UNICODSTR").toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            qFatal("%s", sqlite3_errmsg(db));
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int k = 0; k < 30; ++k)
                out[sqlite3_column_int(st, 0)][k] = sqlite3_column_int64(st, k + 1);
        sqlite3_finalize(st);
        return out;
    };
    for (int round = 0; round < 30; ++round) {
        SwodScope scope;
        QString where;
        switch (round % 3) {
        case 0: { // marked institutions, rows of every id
            QStringList codes;
            // Positions 61 and 62 give codes 161 and 162, which have no records, so absent
            // institutions are mixed into the selection.
            for (int uch = 1; uch <= 62; ++uch)
                if (rng.bounded(4) == 0) {
                    const int code = uch == 59 ? 20000 : uch == 60 ? 20001 : 100 + uch;
                    scope.institutions.push_back(code);
                    codes << QString::number(code);
                }
            // This keeps the institution list from ever being empty, so the scope always has
            // marked institutions and the IN list is never empty.
            if (codes.isEmpty())
                scope.institutions.push_back(101), codes << "101";
            where = "CODUCH IN (" + codes.join(',') + ")";
            break;
        }
        case 1: // a district: rows above 0
            // District 8 has no records, so that round expects an empty result.
            scope.region = 1 + int(rng.bounded(8));
            where = QString("CODREG = %1 AND UNICODSTR > 0").arg(scope.region);
            break;
        // With neither institutions nor a region set, every district is summed, 250 and 251
        // included, with rows above 0 only.
        default: // the whole file, 20000 and 20001 included
            where = "UNICODSTR > 0";
        }
        const auto expected = query(where);
        const SwodSums got = SumSwodOtchet(path, scope).sums;
        QCOMPARE(got.size(), expected.size());
        auto e = expected.begin();
        for (const QSUM& s : got) {
            QCOMPARE(s.UNSTR, e->first);
            for (int k = 0; k < 30; ++k)
                QCOMPARE(s.DATA[k].toScaled(2), e->second[k]);
            ++e;
        }
    }
    sqlite3_close(db);
}

QTEST_GUILESS_MAIN(TstSwodSums)
#include "tst_swodsums.moc"
